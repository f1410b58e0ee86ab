/*
 * Looks up, on refresh, where the three ARTI trace variables lie in the program image and which
 * device descriptor the image's device has; format_write then matches a data access against those
 * addresses and writes the comment into the context's own buffer. Until refresh has run, device_
 * is null and every format_write answers false. Bit 29 is cleared both from the stored addresses
 * and from the accessed address, so an access through either alias matches the same variable.
 */
#include "arti_context.h"

#include <cstdio>

#include "config_model/catalogue/device_catalogue.h"
#include "program_image/program_image.h"

namespace zept {
namespace {

// Bit 29 selects the non-cached alias of an address; both aliases name the same variable.
constexpr uint32_t alias_bit = 1u << 29;

// Address segment argument of the symbol look-up: any segment.
constexpr uint8_t any_segment = 255;

}  // namespace

ArtiContext::ArtiContext(ProgramImage& image) : image_(&image) {}

uint32_t ArtiContext::variable_address(const char* name) const {
    uint32_t start = 0;
    uint32_t end = 0;
    if (!image_->find_symbol_range(false, name, &start, &end, any_segment)) return 0;
    // Cleared here so the stored address compares equal to the cleared access address in
    // format_write.
    return start & ~alias_bit;
}

void ArtiContext::refresh() {
    device_ = find_device_descriptor(image_->device());
    os_address_ = variable_address("arti_os_trace");
    rte_address_ = variable_address("arti_rte_trace");
    rteapi_address_ = variable_address("arti_rteapi_trace");
}

bool ArtiContext::format_write(const zeptdl_msg_st& msg, const char*& comment) {
    // A comment set by an earlier stage is kept; this context only fills an empty one.
    if (device_ == nullptr || comment == nullptr || comment[0] != '\0') return false;
    const uint32_t a = msg.mt_data.addr & ~alias_bit;
    // Both bounds are inclusive; the test uses the address with bit 29 cleared.
    if (a < device_->range_first || a > device_->range_last) return false;

    text_[0] = '\0';
    // Event word layout: bits 0 to 7 are the core. For the OS variable, bits 8 to 14 are the event
    // code and bits 16 to 31 the task; w = 0x00030105 gives "ARTI C5 T3 TASK_START".
    const uint32_t w = static_cast<uint32_t>(msg.mt_data.data);
    const unsigned core = w & 0xFFu;
    // Address 0 stands for a variable the program does not have: it never matches.
    if (a != 0 && a == os_address_) {
        std::snprintf(text_, sizeof text_, "ARTI C%u T%u %s", core, w >> 16,
                      arti_event_name(static_cast<uint8_t>((w >> 8) & 0x7Fu)));
    } else if (a != 0 && a == rte_address_) {
        std::snprintf(text_, sizeof text_, "ARTI C%u Runnable %u", core, w >> 8);
    } else if (a != 0 && a == rteapi_address_) {
        std::snprintf(text_, sizeof text_, "ARTI C%u RTEAPI %u", core, w >> 8);
    }
    // Also reached when no variable matched: the comment then points at the empty text, and the
    // answer is still true.
    comment = text_;
    return true;
}

const char* arti_event_name(uint8_t code) {
    switch (code) {
        case 0: return "TASK_ACTIVATE";
        case 1: return "TASK_START";
        case 2: return "TASK_WAIT";
        case 3: return "TASK_RELEASE";
        case 4: return "TASK_PREEMPT";
        case 5: return "TASK_TERMINATE";
        case 6: return "TASK_RESUME";
        case 7: return "TASK_CONTINUE";
        case 16: return "CAT2ISR_START";
        case 17: return "CAT2ISR_STOP";
        case 18: return "CAT2ISR_ACTIVATE";
        case 19: return "CAT2ISR_PREEMPT";
        case 20: return "CAT2ISR_RESUME";
        default: return "???";
    }
}

}  // namespace zept
