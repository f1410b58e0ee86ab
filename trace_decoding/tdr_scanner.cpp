// TdrScanner: message lengths and a light walk over a TDR stream.
#include "tdr_scanner.h"

#include "config_model/catalogue/message_lengths.h"
#include "config_model/catalogue/trace_module_kind.h"

namespace zept {

namespace {

// Little-endian word of up to four bytes at data[at], bytes at or beyond length read as zero.
uint32_t look_ahead(const uint8_t* data, uint32_t length, uint32_t at) {
    uint32_t w = 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (at + i < length) w |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return w;
}

}  // namespace

void TdrScanner::init(uint32_t device_type) {
    device_type_ = device_type;
    stop_offset_ = -1;
    last_header_ = -1;
    // The message lengths and time counts of the profile that serves the device (the QV2Fx
    // A-step's is the generation-1 full module), as its decoder reads the stream: a scan by other
    // lengths loses the message boundaries and takes a message for an undecodable header. A family
    // id or an unknown one names no chip and gets no table.
    table_ = nullptr;
    extended_counts_ = false;
    if (device_generation(device_type) != 0) {
        const TraceModuleProfile& profile =
            device_profile(*find_device_descriptor(device_type), device_type);
        table_ = profile.message_lengths;
        extended_counts_ = profile.extended_time_counts;
    }
}

uint8_t TdrScanner::message_nibbles(uint32_t word) const {
    if (table_ == nullptr) return 0;
    const uint32_t code = word & 0xF;
    if (code == 1) return 4;
    if (code == 15) {
        const uint32_t len = (word >> 4) & 0xFF;
        if (len == 255) return 3;
        if (len >= 1 && len <= 244 && len % 4 == 0) return static_cast<uint8_t>(len / 4 + 3);
        return 0;
    }
    const uint8_t entry = table_[code];
    return entry == 0 ? 0 : static_cast<uint8_t>(entry / 4 + 1);
}

bool TdrScanner::scan(const uint8_t* data, uint32_t length, uint32_t mask, uint32_t value,
                      uint32_t& position, uint32_t& word, uint8_t* nibbles) {
    stop_offset_ = -1;
    last_header_ = -1;
    if (table_ == nullptr || data == nullptr) return false;
    uint64_t nib = 0;  // nibble position; byte = nib / 2, parity = nib % 2
    const uint64_t end = static_cast<uint64_t>(length) * 2;
    while (nib < end) {
        const uint32_t at = static_cast<uint32_t>(nib / 2);
        const uint32_t parity = static_cast<uint32_t>(nib & 1);
        const uint8_t nibble =
            parity ? static_cast<uint8_t>(data[at] >> 4) : static_cast<uint8_t>(data[at] & 0xF);
        if (nibble == 0) {
            ++nib;
            continue;
        }
        if (length - at < 2) return false;
        const uint32_t w = look_ahead(data, length, at) >> (4 * parity);
        if (nibble == 0xE) {
            // A time count: 8 bits, or with extended counts 7 bits, or 15 when bit 0 of its first
            // count nibble is set.
            nib += extended_counts_ && ((w >> 4) & 1) != 0 ? 5 : 3;
            continue;
        }
        last_header_ = at;
        const uint8_t k = message_nibbles(w);
        if (k == 0) {
            stop_offset_ = at;
            return false;
        }
        if ((w & mask) == value) {
            position = at;
            word = w;
            if (nibbles != nullptr) *nibbles = k;
            return true;
        }
        nib += k;
    }
    return false;
}

bool TdrScanner::find_end(const uint8_t* data, uint32_t length, uint32_t& position) {
    uint32_t word = 0;
    return scan(data, length, 0xFFF, 0xFFF, position, word, nullptr);
}

}  // namespace zept
