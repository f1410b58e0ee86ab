// The decoder context's configuration object: applying a configuration record, a configuration
// text or a trace file's configuration section makes a new object, which the context owns from
// then on and decodes with.
#include <cstdio>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "decoder_context.h"

namespace zept {

template <class Make>
bool DecoderContext::replace_config(Make make) {
    release_config();
    // The configuration model's factories make their object in the model's current-object slot.
    // The slot is emptied for the call and the object made is taken out of it; whatever another
    // user of the model in this process (a tool, a test) keeps there is put back untouched, and
    // nothing of the context stays in the slot.
    CZeptConfigRegs* outside = take_current_config_regs();
    const bool result = make();
    if (CZeptConfigRegs* made = take_current_config_regs()) config_.reset(made);
    if (outside != nullptr) install_current_config_regs(outside);
    return result;
}

bool DecoderContext::apply_config(const zeptl_zeptc_st& record) {
    return replace_config([&record] { return apply_zeptc(record); });
}

bool DecoderContext::load_config(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                                 uint32_t* section, uint8_t store) {
    return replace_config(
        [&] { return load_zeptc(file, device_type, register_count, section, store); });
}

bool DecoderContext::load_file_config(std::FILE* file, uint32_t* device_type,
                                      uint32_t* register_count, uint32_t* section) {
    return replace_config(
        [&] { return load_trace_file_config(file, device_type, register_count, section); });
}

}  // namespace zept
