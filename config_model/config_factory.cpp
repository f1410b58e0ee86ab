// The family factory, its creation hooks and the loaders that apply a configuration text.
#include "config_factory.h"

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zeptc_format.h"
#include "config_model/config_object/zeptc_record.h"
#include "config_model/k12g/config_regs_k12g.h"
#include "config_model/k3g/config_regs_k3g.h"
#include "config_model/mini/config_regs_mz.h"
#include "config_model/register_database/register_database.h"

namespace zept {

namespace {

// Creation hooks by family (index = ConfigFamily). A family whose class is not built into this
// library has no hook and is refused by the factory. To add a class, include its header and put
// its create function here, e.g. &CZeptConfigRegsK1g::create.
ConfigCreateFn g_family_creators[config_family_count] = {
    &CZeptConfigRegsK1g::create,  // ConfigFamily::k1g
    &CZeptConfigRegsK2g::create,  // ConfigFamily::k2g
    &CZeptConfigRegsK3g::create,  // ConfigFamily::k3g
    &CZeptConfigRegsMz::create,   // ConfigFamily::mz
};

uint32_t index_of(ConfigFamily family) { return static_cast<uint32_t>(family); }

}  // namespace

ConfigFamily config_family_of_kind(TraceModuleKind kind) {
    switch (kind) {
        case TraceModuleKind::k1g_full: return ConfigFamily::k1g;
        case TraceModuleKind::k2g_full: return ConfigFamily::k2g;
        case TraceModuleKind::k1g_mini:
        case TraceModuleKind::k2g_mini: return ConfigFamily::mz;
        case TraceModuleKind::none:
        case TraceModuleKind::k3g:
        case TraceModuleKind::k3g_a_step: break;
    }
    return ConfigFamily::k3g;
}

ConfigFamily config_family_of_version(uint32_t zept_version) {
    return config_family_of_kind(trace_module_kind_of_version(zept_version));
}

ConfigCreateFn config_family_creator(ConfigFamily family) {
    const uint32_t i = index_of(family);
    return i < config_family_count ? g_family_creators[i] : nullptr;
}

ConfigCreateFn set_config_family_creator(ConfigFamily family, ConfigCreateFn create) {
    const uint32_t i = index_of(family);
    if (i >= config_family_count) return nullptr;
    ConfigCreateFn previous = g_family_creators[i];
    g_family_creators[i] = create;
    return previous;
}

std::unique_ptr<CZeptConfigRegs> make_config_regs_for_version(uint32_t zept_version) {
    return make_config_regs_for_kind(trace_module_kind_of_version(zept_version));
}

std::unique_ptr<CZeptConfigRegs> make_config_regs_for_kind(TraceModuleKind kind) {
    ConfigCreateFn create = config_family_creator(config_family_of_kind(kind));
    return create != nullptr ? create() : nullptr;
}

std::unique_ptr<CZeptConfigRegs> apply_zeptc(const zeptl_zeptc_st& record) {
    // Callers may hand in records they built themselves: refuse any whose pairs would lie outside
    // the record.
    if (!zeptc_record_fits(record)) return nullptr;

    const bool mini = is_mini_family_id(record.zept_device);
    // Setting the device selects its register names; an object that cannot be made whole leaves
    // the names selected before.
    RegisterNamesGuard names(g_register_database);
    std::unique_ptr<CZeptConfigRegs> regs =
        make_config_regs_for_kind(trace_module_kind(record.device_type, mini ? 1 : 0));
    if (regs == nullptr) return nullptr;
    regs->init_device(record.device_type);
    regs->reset_regs();
    regs->set_regs(&record.reg_data[0], &record.reg_data[record.vsi],
                   static_cast<uint16_t>(record.num_reg), nullptr);
    regs->refresh_from_registers();
    names.keep();
    return regs;
}

namespace {

// The body of load_zeptc and load_trace_file_config: with `keep_file_values` the file's register
// values are written again after the record was applied.
bool load_config_text(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                      uint32_t* section, uint8_t store, bool keep_file_values,
                      std::unique_ptr<CZeptConfigRegs>* made) {
    zeptl_zeptc_st record;
    double clock_mhz = 0.0;
    int64_t time = 0;
    *section = read_zeptc(file, &record, &clock_mhz, &time);
    *register_count = record.num_reg;
    *device_type = record.device_type;
    if (trace_module_kind(*device_type, 0) == TraceModuleKind::none) *device_type = 0;
    if (*device_type == 0) return true;

    RegisterNamesGuard names(g_register_database);
    g_register_database.select_device(*device_type);
    std::unique_ptr<CZeptConfigRegs> regs = apply_zeptc(record);
    if (regs == nullptr) return false;
    names.keep();
    if (keep_file_values) {
        // Rebuilding the derived settings may have changed a register (generation 1 claims an
        // unused bus block 1 in ZEPT_MUX); the derived settings stay, the values are the file's.
        regs->set_regs(&record.reg_data[0], &record.reg_data[record.vsi],
                       static_cast<uint16_t>(record.num_reg), nullptr);
    }
    if (store != 0) {
        regs->set_trace_clock_hz(trace_clock_hz_of_mhz(clock_mhz));
        regs->set_recording_time(time);
    }
    *made = std::move(regs);
    return true;
}

}  // namespace

bool load_zeptc(std::FILE* file, uint32_t* device_type, uint32_t* register_count, uint32_t* section,
                uint8_t store, std::unique_ptr<CZeptConfigRegs>* made) {
    return load_config_text(file, device_type, register_count, section, store, false, made);
}

bool load_trace_file_config(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                            uint32_t* section, std::unique_ptr<CZeptConfigRegs>* made) {
    return load_config_text(file, device_type, register_count, section, 1, true, made);
}

}  // namespace zept
