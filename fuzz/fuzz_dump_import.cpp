// Fuzz target of the memory-dump import: the data section of a trace file read by the sniffer and
// the reader it picks, and by each reader on its own, into buffers of small capacities.
//
// Input: capacity (u16), reader choice (u8), then the data section.
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "trace_decoding/dump_import.h"

namespace {

// A read-only stream over the bytes (seekable, as the sniffer needs).
std::FILE* open_bytes(const uint8_t* data, std::size_t size) {
    if (size == 0) return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    fuzz::Input in(data, size);
    uint32_t capacity = in.byte();
    capacity |= static_cast<uint32_t>(in.byte() & 0x1F) << 8;  // up to 8 KB
    const uint32_t reader = in.byte() % 8;
    std::FILE* file = open_bytes(in.rest(), in.rest_size());
    if (file == nullptr) return 0;
    // An exactly sized buffer: a write beyond the capacity is an error of the sanitizer.
    std::vector<uint8_t> buffer(capacity);
    uint8_t* out = buffer.empty() ? nullptr : buffer.data();
    uint32_t count = 0xFFFFFFFF;
    uint32_t address = 0;
    switch (reader) {
        case 0: {
            const uint32_t form = import_trace_data(file, out, capacity, count, address);
            fuzz::check(form == DUMP_HEX_ROWS || form == DUMP_ADDR_WORDS || form == DUMP_WINDOW_4 ||
                            form == DUMP_WINDOW_8 || form == DUMP_MONITOR_TEXT ||
                            form == DUMP_SOF_FRAMES || form == DUMP_RAW,
                        "unknown dump form");
            break;
        }
        case 1: read_dump_hex_rows(file, out, capacity, count); break;
        case 2: read_dump_monitor_text(file, out, capacity, count); break;
        case 3: read_dump_addr_words(file, out, capacity, count, address); break;
        case 4: read_dump_window(file, 4, out, capacity, count, address); break;
        case 5: read_dump_window(file, 8, out, capacity, count, address); break;
        case 6: read_dump_sof_frames(file, out, capacity, count); break;
        default: read_dump_raw(file, out, capacity, count); break;
    }
    std::fclose(file);
    fuzz::check(count <= capacity, "more bytes than the capacity");
    return 0;
}
