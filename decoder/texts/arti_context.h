// ARTI run-time events: the traced software reports task, ISR, runnable and RTE API events by
// writing one 32-bit word into one of three data variables (arti_os_trace, arti_rte_trace,
// arti_rteapi_trace). The context knows where those variables lie in the traced program and turns
// a data access into one of them into a readable comment ("ARTI C5 T3 TASK_START").
#pragma once

#include <cstdint>

#include "zept_decoder.h"

namespace zept {

class ProgramImage;
struct DeviceDescriptor;

// Capacity of the context's text, terminating zero included.
inline constexpr uint32_t arti_text_size = 64;

class ArtiContext {
public:
    // A context that looks its variables up in `image` (kept by pointer, not owned). It knows no
    // device and no variable until the first refresh.
    explicit ArtiContext(ProgramImage& image);

    // Looks the three variables up again as data symbols of the program image and takes the
    // descriptor of the image's current device. A variable that is not found has address 0.
    void refresh();

    // For a data access `msg` into the device's address range (bit 29 of the address ignored)
    // while `comment` is empty: `comment` is pointed at the context's text, the ARTI text when the
    // address is one of the three variables and the empty text otherwise, and the answer is true.
    // Otherwise (outside the range, a comment already there, no refresh yet) the answer is false
    // and `comment` is unchanged. The text stays valid until the next call that answers true.
    bool format_write(const zeptdl_msg_st& msg, const char*& comment);

    const DeviceDescriptor* device() const { return device_; }
    uint32_t os_address() const { return os_address_; }
    uint32_t rte_address() const { return rte_address_; }
    uint32_t rteapi_address() const { return rteapi_address_; }

private:
    uint32_t variable_address(const char* name) const;

    ProgramImage* image_;
    const DeviceDescriptor* device_ = nullptr;
    uint32_t os_address_ = 0;
    uint32_t rte_address_ = 0;
    uint32_t rteapi_address_ = 0;
    char text_[arti_text_size] = {};
};

// Name of an event code of arti_os_trace (bits 8 to 14 of the event word); "???" for a code that
// has none. Never null.
const char* arti_event_name(uint8_t code);

// The library's one ARTI context, over the library's program image; defined with the library's
// other global objects, after the program image and the decoder context.
extern ArtiContext g_arti_context;

}  // namespace zept
