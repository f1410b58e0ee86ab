// Version handshake, device choice, configuration records and .zeptc files.
#include "configurator_records.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zeptc_format.h"
#include "config_model/open_file.h"
#include "config_model/refusal_texts.h"
#include "config_model/register_database/register_database.h"
#include "configurator_state.h"

namespace zept::configurator {

namespace {

constexpr zeptl_version_st configurator_version = {ZEPTCLIB_VERSION_MAJOR, ZEPTCLIB_VERSION_MINOR,
                                                   ZEPTCLIB_VERSION_BUILD};

// The creation hook of the class that serves the device, or null when no class does: the kind of
// its main module chooses the full-module classes, else the kind of its mini module the
// mini-module class.
ConfigCreateFn creator_for_device(uint32_t device_type) {
    switch (const TraceModuleKind main = trace_module_kind(device_type, 0)) {
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k2g_full:
        case TraceModuleKind::k3g:
        case TraceModuleKind::k3g_a_step: return config_family_creator(config_family_of_kind(main));
        case TraceModuleKind::none:
        case TraceModuleKind::k1g_mini:
        case TraceModuleKind::k2g_mini: break;
    }
    const TraceModuleKind mini = trace_module_kind(device_type, 1);
    return trace_module_profile(mini).mini ? config_family_creator(config_family_of_kind(mini))
                                           : nullptr;
}

// Whether the record's family id names a module that its device has: a mini-module family id
// must be that of the device's mini module. Any other value leaves the choice to the device's main
// module, as every device id that a class serves is taken on this road.
bool family_fits_device(const zeptl_zeptc_st& record) {
    if (!is_mini_family_id(record.zept_device)) return true;
    const TraceModuleKind mini = trace_module_kind(record.device_type, 1);
    return trace_module_profile(mini).mini &&
           trace_module_profile(mini).family_id == record.zept_device;
}

// The configuration as an export sees it: a copy of the current object with its bus blocks read.
// The first read of an unused generation-1 bus block 1 claims the block (code 14 in ZEPT_MUX), as
// an applied record's refresh claims it: the copy takes the claim, so every export of a
// configuration lists the same and the object stays as it was.
std::unique_ptr<CZeptConfigRegs> export_copy(const CZeptConfigRegs& regs) {
    std::unique_ptr<CZeptConfigRegs> copy = regs.clone();
    for (uint32_t block = 0; block < copy->bus_block_count(); ++block) {
        uint32_t opoint = 0;
        copy->get_bus_block_opoint(block, &opoint);
    }
    return copy;
}

// The records handed out by zeptcl_get_zeptconfig: the configuration record, valid until the next
// call, and the clean-up record, valid until the next call that asks for one.
zeptl_zeptc_st g_configuration_record;
zeptl_zeptc_st g_cleanup_record;

}  // namespace

const zeptl_version_st* lib_version() { return &configurator_version; }

zeptl_return_et lib_init(unsigned int version_major) {
    if ((version_major & 0xFFu) != configurator_version.major) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_lib_version);
    }
    return succeed();
}

zeptl_return_et init(uint32_t device_type) {
    if (device_refused(device_type)) {
        set_current(nullptr);
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_a_step);
    }
    const ConfigCreateFn create = creator_for_device(device_type);
    if (create == nullptr) {
        set_current(nullptr);
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_device_not_supported);
    }
    // The new object is made and set up beside the current one, which it replaces once it is
    // whole: a call that runs out of memory leaves the configuration and the register names as
    // they were.
    RegisterNamesGuard names(g_register_database);
    std::unique_ptr<CZeptConfigRegs> fresh = create();
    if (fresh == nullptr) {
        set_current(nullptr);
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_device_not_supported);
    }

    // A family id that stands for a concrete device (the K1g mini-module id for the QV1Fx) is
    // configured as that device.
    set_up_afresh(*fresh, device_configured_as(device_type));
    set_current(std::move(fresh));
    names.keep();
    return succeed();
}

zeptl_return_et get_zeptconfig(uint32_t crsv, const zeptl_zeptc_st** zeptc,
                               const zeptl_zeptc_st** zeptc_cleanup) {
    if (zeptc != nullptr) *zeptc = nullptr;
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (zeptc == nullptr) return fail_null_pointer();
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    export_copy(*regs)->get_zeptconfig(crsv, &record,
                                       zeptc_cleanup != nullptr ? &cleanup : nullptr);
    g_configuration_record = *record;
    *zeptc = &g_configuration_record;
    if (zeptc_cleanup != nullptr) {
        g_cleanup_record = *cleanup;
        *zeptc_cleanup = &g_cleanup_record;
    }
    return succeed();
}

zeptl_return_et set_zeptconfig(const zeptl_zeptc_st* zeptc) {
    if (current() == nullptr) return fail_no_object();
    if (zeptc == nullptr) return fail_null_pointer();
    if (!zeptc_record_fits(*zeptc)) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_record_counts);
    }
    // A device that no class serves (unknown, or without a trace module) is refused as
    // zeptcl_init refuses it: the object it would make saves a file that names no device to load.
    // So is a family id that names a module the device lacks (a mini-module family on a device
    // without that mini module): the object made for it would be of another class than the
    // record's, and its file would load back as yet another.
    if (creator_for_device(zeptc->device_type) == nullptr || !family_fits_device(*zeptc))
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_device_not_supported);
    std::unique_ptr<CZeptConfigRegs> applied = apply_zeptc(*zeptc);
    if (applied == nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_device_not_supported);
    set_current(std::move(applied));
    return succeed();
}

zeptl_return_et load_zeptc_file(const char* path) {
    if (current() == nullptr) return fail_no_object();
    if (path == nullptr) return fail_null_pointer();
    const OpenFile file = open_file(path, "r");
    if (file == nullptr) {
        return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, "Could not open .zeptc file for reading");
    }
    uint32_t device = 0;
    uint32_t count = 0;
    uint32_t section = 0;
    std::unique_ptr<CZeptConfigRegs> made;
    const bool applied = load_zeptc(file.get(), &device, &count, &section, 1, &made);
    if (made != nullptr) set_current(std::move(made));

    if (device == 0) {
        return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, text_zeptc_no_device);
    }
    if (!applied) return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_device_not_supported);
    if (count == 0) {
        return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, text_zeptc_no_registers);
    }
    return succeed();
}

zeptl_return_et save_zeptc_file(uint32_t crsv, const char* path) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (path == nullptr) return fail_null_pointer();
    // The copy is made before the file is opened, and the file is closed however the call ends: a
    // call that runs out of memory, for the copy or for the writer's lists, leaves no descriptor
    // open.
    const std::unique_ptr<CZeptConfigRegs> copy = export_copy(*regs);
    OpenFile file = open_file(path, "w");
    if (file == nullptr) {
        return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, "Could not open .zeptc file for writing");
    }
    char tool[40];
    std::snprintf(tool, sizeof tool, "ZEPT library C%d.%d.%d", configurator_version.major,
                  configurator_version.minor, configurator_version.build);
    write_zeptc(file.get(), *copy, tool, crsv);
    // The writer does not look at its writes; a full disk shows in the stream's error mark or,
    // for the last buffered lines, in the close.
    const bool write_failed = std::ferror(file.get()) != 0;
    const bool close_failed = std::fclose(file.release()) != 0;
    if (write_failed || close_failed) {
        return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, "Could not write .zeptc file");
    }
    return succeed();
}

}  // namespace zept::configurator
