// Unwrapping of a full circular TDR trace buffer: when the trace memory ran as a circular buffer
// and filled up, the newest data overwrote the oldest, and the buffer must be rotated so that it
// reads from the oldest data on; a buffer that did not wrap is cut to its valid blocks.
#pragma once

#include <cstdint>

#include "config_model/catalogue/device_catalogue.h"

namespace zept {

// Returns the block size the trace memory of the device's trace module is organised in: 1024
// bytes for the mini modules (versions 0x320 and 0x420), else 4096. `descriptor` must not be null.
uint32_t circular_block_size(const DeviceDescriptor* descriptor);

// Rotates or shortens a full circular TDR buffer in place, `size` bytes at `data`, for the device
// `device_type` (its whole JTAG id chooses the message lengths and time counts, as for its
// decoder: the QV3Fx A-step's are not those of its catalogue record) of the catalogue record
// `descriptor` (its trace-module version chooses the block size). With the end-of-trace message in
// block k of n:
//  - k is the last block: nothing changes;
//  - the blocks after k hold another end of trace or an undecodable header: they are stale, and
//    `size` becomes (k + 1) blocks;
//  - otherwise the buffer wrapped: the blocks after k move to the front, blocks 0..k follow.
// Without an end of trace, an undecodable header in block j cuts `size` to j + 1 blocks; without
// either nothing changes. No result; cannot fail (the rotation is done in place). `descriptor`
// must not be null; `data` must hold size bytes (may be null when size is 0).
void unwrap_circular_buffer(const DeviceDescriptor* descriptor, uint32_t device_type, uint8_t* data,
                            uint32_t& size);

}  // namespace zept
