// A long trace stream as a CPU's program and data trace looks, for benchmarks of decoding and
// post-processing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zept::test {

struct TraceStream {
    std::vector<uint8_t> bytes;
    uint32_t messages = 0;  // records the bytes decode to
};

// A stream of about `target` bytes for the device: mostly compressed instruction increments and
// data accesses near the previous ones, now and then a full address (rising from 0x80000000), a
// call or return, a status message and a time count. The same device and size give the same bytes.
TraceStream make_trace_stream(uint32_t device, std::size_t target);

}  // namespace zept::test
