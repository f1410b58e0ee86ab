// The decoder context's configuration object: applying a configuration record, a configuration
// text or a trace file's configuration section makes a new object, which the context owns from
// then on and decodes with.
#include <cstdio>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "decoder_context.h"

namespace zept {

bool DecoderContext::apply_config(const zeptl_zeptc_st& record) {
    release_config();
    std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(record);
    if (made == nullptr) return false;
    config_ = std::move(made);
    return true;
}

bool DecoderContext::load_config(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                                 uint32_t* section, uint8_t store) {
    release_config();
    std::unique_ptr<CZeptConfigRegs> made;
    const bool result = load_zeptc(file, device_type, register_count, section, store, &made);
    if (made != nullptr) config_ = std::move(made);
    return result;
}

bool DecoderContext::load_file_config(std::FILE* file, uint32_t* device_type,
                                      uint32_t* register_count, uint32_t* section) {
    release_config();
    std::unique_ptr<CZeptConfigRegs> made;
    const bool result = load_trace_file_config(file, device_type, register_count, section, &made);
    if (made != nullptr) config_ = std::move(made);
    return result;
}

}  // namespace zept
