// Unwrapping of a full circular TDR trace buffer.
#include "buffer_unwrap.h"

#include <algorithm>

#include "config_model/catalogue/trace_module_kind.h"
#include "tdr_scanner.h"

namespace zept {

uint32_t circular_block_size(const DeviceDescriptor* descriptor) {
    return record_module_profile(*descriptor).mini ? 1024u : 4096u;
}

void unwrap_circular_buffer(const DeviceDescriptor* descriptor, uint32_t device_type, uint8_t* data,
                            uint32_t& size) {
    if (data == nullptr || size == 0) return;
    TdrScanner scanner;
    scanner.init(device_type);
    const uint32_t block = circular_block_size(descriptor);
    // Rounds up to whole blocks: 5000 bytes in 4096-byte blocks count as 2.
    const uint32_t blocks = size / block + (size % block != 0 ? 1 : 0);

    uint32_t end = 0;
    if (!scanner.find_end(data, size, end)) {
        const int64_t stop = scanner.stop_offset();
        if (stop >= 0 && stop < size) {
            // Cuts at the end of the block holding the stop offset: a stop at 5000 with 4096-byte
            // blocks gives 8192, which applies only when below size.
            const uint64_t cut = (static_cast<uint64_t>(stop) / block + 1) * block;
            if (cut < size) size = static_cast<uint32_t>(cut);
        }
        return;
    }
    const uint32_t k = end / block;
    // The end of trace in the last block means the buffer did not wrap.
    if (k + 1 >= blocks) return;
    const uint32_t head = (k + 1) * block;
    uint32_t later = 0;
    if (scanner.find_end(data + head, size - head, later) || scanner.stop_offset() >= 0) {
        size = head;  // the data after the end-of-trace block is stale
        return;
    }
    // Moves the blocks after k to the front, so the data reads from the oldest on.
    std::rotate(data, data + head, data + size);
}

}  // namespace zept
