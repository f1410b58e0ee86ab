// The family factory and its creation hooks.
#include "config_factory.h"

#include "config_regs.h"
#include "config_regs_k12g.h"
#include "config_regs_k3g.h"
#include "config_regs_mz.h"
#include "device_catalogue.h"

namespace zept {

namespace {

// Creation hooks by family (index = ConfigFamily). A family whose class is not built into this
// library has no hook and is refused by the factory. To add a class, include its header and put
// its create function here, e.g. &CZeptConfigRegsK1g::create.
ConfigCreateFn g_family_creators[kConfigFamilyCount] = {
    &CZeptConfigRegsK1g::create,  // ConfigFamily::K1g
    &CZeptConfigRegsK2g::create,  // ConfigFamily::K2g
    &CZeptConfigRegsK3g::create,  // ConfigFamily::K3g
    &CZeptConfigRegsMz::create,  // ConfigFamily::Mz
};

uint32_t index_of(ConfigFamily family) { return static_cast<uint32_t>(family); }

}  // namespace

ConfigFamily config_family_of_version(uint32_t zept_version) {
    switch (zept_version) {
        case 0x310:
            return ConfigFamily::K1g;
        case 0x410:
            return ConfigFamily::K2g;
        case 0x320:
        case 0x420:
            return ConfigFamily::Mz;
        default:
            return ConfigFamily::K3g;
    }
}

ConfigCreateFn config_family_creator(ConfigFamily family) {
    const uint32_t i = index_of(family);
    return i < kConfigFamilyCount ? g_family_creators[i] : nullptr;
}

ConfigCreateFn set_config_family_creator(ConfigFamily family, ConfigCreateFn create) {
    const uint32_t i = index_of(family);
    if (i >= kConfigFamilyCount) return nullptr;
    ConfigCreateFn previous = g_family_creators[i];
    g_family_creators[i] = create;
    return previous;
}

bool create_config_regs_for_version(uint32_t zept_version) {
    ConfigCreateFn create = config_family_creator(config_family_of_version(zept_version));
    return create != nullptr && create();
}

bool apply_zeptc(const zeptl_zeptc_st& record) {
    // Callers may hand in records they built themselves: refuse any whose pairs would lie outside
    // the record before the current object is replaced.
    if (record.num_reg > kZeptcMaxRegs) return false;
    if (static_cast<uint64_t>(record.vsi) + record.num_reg > ZEPTL_ZEPTC_NUM_WORDS) return false;

    const bool mini =
        record.zept_device == zept_device_k1g_mini || record.zept_device == zept_device_k2g_mini;
    const DeviceDescriptor* descriptor = mini ? find_mini_device_descriptor(record.device_type)
                                              : find_device_descriptor(record.device_type);
    if (!create_config_regs_for_version(descriptor->zept_version)) return false;

    CZeptConfigRegs* regs = g_config_regs;
    regs->init_device(record.device_type);
    regs->reset_regs();
    regs->set_regs(&record.reg_data[0], &record.reg_data[record.vsi],
                   static_cast<uint16_t>(record.num_reg), nullptr);
    regs->refresh_from_registers();
    return true;
}

}  // namespace zept
