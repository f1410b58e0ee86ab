/*
 * Implements the Configurator methods over a table of library functions loaded from a path. Each
 * method that calls the library first takes a LibraryHold on the object's library lock and keeps
 * it for the whole call. Python records are read or written only inside a PythonSide, which holds
 * the interpreter lock and reports whether the call's objects still live. When an object has gone,
 * a set call returns ZEPTL_RET_FUNCTION_USED_WRONGLY without calling the library. A get call then
 * returns the library's code and leaves its object untouched. Get calls write their results back
 * only on ZEPTL_RET_SUCCESS.
 */
#include "configurator_class.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "call_scope.h"
#include "class_support.h"
#include "configurator_lib_table.h"
#include "control_conversion.h"
#include "library_lock.h"
#include "zeptc_conversion.h"

namespace zept_py {

// lock_ is made from the members of table_ after library_load has run on them, so it relies on
// table_ being initialized first.
Configurator::Configurator(const zept_path& dllPath)
    : table_(
          std::make_unique<ConfiguratorLibTable>(library_path(dllPath, "libzept_configurator.so"))),
      lock_(library_lock(library_load(table_->members()))) {}

Configurator::~Configurator() = default;

// Members with a null name are not counted, so the answer is false only when some named member is
// unbound; an empty table gives true.
bool Configurator::lib_loaded() {
    for (const ZeptLibCallbackBase* member : table_->members()) {
        if (member->name() != nullptr && !member->bound()) return false;
    }
    return true;
}

QString Configurator::zeptcl_get_error() {
    LibraryHold hold(*lock_);
    return error_text(table_->zeptcl_get_error());
}

zeptl_return_et Configurator::zeptcl_lib_init(uint8_t version_major) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_lib_init(version_major);
}

zeptl_version* Configurator::zeptcl_lib_version() {
    LibraryHold hold(*lock_);
    // new_version always makes a new object, and a null record from the library gives a zero
    // version rather than None.
    return new_version(table_->zeptcl_lib_version());
}

zeptl_return_et Configurator::zeptcl_init(uint32_t device_type) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_init(device_type);
}

uint32_t Configurator::zeptcl_get_init_device_type(mcd_core_con_info* con) {
    // The generic id of the generation-1 mini module; zeptcl_init turns it into the device's own.
    constexpr uint32_t qv1fx_mini_module = 0x0A00DD83;
    // No library function is called, so no library lock is taken. With con gone this returns 0,
    // and the deleted-object error is raised on return. A device text such as "qv1fx_a" matches
    // regardless of case and gives the mini module id; any other text gives con->device_type.
    PythonSide python;
    if (!python) return 0;
    return con->device.contains(QLatin1String("QV1Fx"), Qt::CaseInsensitive) ? qv1fx_mini_module
                                                                             : con->device_type;
}

zeptl_return_et Configurator::zeptcl_get_zeptconfig(zeptl_crsv_et crsv, zeptl_zeptc* zeptc,
                                                    zeptl_zeptc* zeptc_cleanup) {
    LibraryHold hold(*lock_);
    const ::zeptl_zeptc_st* record = nullptr;
    const ::zeptl_zeptc_st* cleanup = nullptr;
    const zeptl_return_et code = table_->zeptcl_get_zeptconfig(crsv, &record, &cleanup);
    // The records are the library's, rewritten by its next call: copied under the library lock.
    if (code == ZEPTL_RET_SUCCESS && record != nullptr && cleanup != nullptr) {
        // Reached only when both records are non-null. With an object gone, neither zeptc nor
        // zeptc_cleanup is filled, though the library's success code is still returned.
        if (PythonSide python{}) {
            fill_zeptc(*record, *zeptc);
            fill_zeptc(*cleanup, *zeptc_cleanup);
        }
    }
    return code;
}

zeptl_return_et Configurator::zeptcl_set_zeptconfig(zeptl_zeptc* zeptc) {
    LibraryHold hold(*lock_);
    // make_unique value-initializes the record, so fields that pack_zeptc does not set are zero.
    auto record = std::make_unique<::zeptl_zeptc_st>();
    // With zeptc gone, the library is not called, and the error set by PythonSide is raised when
    // the method returns.
    if (PythonSide python{})
        pack_zeptc(*zeptc, *record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    return table_->zeptcl_set_zeptconfig(record.get());
}

zeptl_return_et Configurator::zeptcl_print_zeptconfig(zeptl_zeptc* zeptc) {
    // The words are copied under the interpreter lock and printed after PythonSide ends, so
    // printing runs without it. No library lock is taken because the library is not called.
    std::vector<uint32_t> words;
    if (PythonSide python{})
        words = zeptc->words;
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    // Each word prints as eight hex digits, 255 as 0x000000ff. The flush makes the lines appear
    // before the call returns.
    for (uint32_t word : words) std::printf("0x%08x\n", word);
    std::fflush(stdout);
    return ZEPTL_RET_SUCCESS;
}

zeptl_return_et Configurator::zeptcl_load_zeptc_file(const zept_path& zeptc_file_name) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_load_zeptc_file(zeptc_file_name.bytes.c_str());
}

zeptl_return_et Configurator::zeptcl_save_zeptc_file(zeptl_crsv_et crsv,
                                                     const zept_path& zeptc_file_name) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_save_zeptc_file(crsv, zeptc_file_name.bytes.c_str());
}

zeptl_return_et Configurator::zeptcl_setup_opoint(zctrl_opoint_et opoint) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_setup_opoint(opoint);
}

zeptl_return_et Configurator::zeptcl_release_opoint(zctrl_opoint_et opoint) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_release_opoint(opoint);
}

QPair<zeptl_return_et, zctrl_dienc_et> Configurator::zeptcl_get_dcu(zctrl_opoint_et opoint,
                                                                    zctrl_dienc_et status_trace) {
    LibraryHold hold(*lock_);
    // value starts as the given status_trace, and the given value is returned again on any
    // failure. A failed read therefore yields (code, status_trace) whatever the library left in
    // value.
    zctrl_dienc_et value = status_trace;
    const zeptl_return_et code = table_->zeptcl_get_dcu(opoint, &value);
    return {code, code == ZEPTL_RET_SUCCESS ? value : status_trace};
}

zeptl_return_et Configurator::zeptcl_set_dcu(zctrl_opoint_et opoint, zctrl_dienc_et status_trace) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_set_dcu(opoint, status_trace);
}

QPair<zeptl_return_et, zctrl_time_et> Configurator::zeptcl_get_mcx_time(zctrl_time_et ctrl_time) {
    LibraryHold hold(*lock_);
    zctrl_time_et value = ctrl_time;
    const zeptl_return_et code = table_->zeptcl_get_mcx_time(&value);
    return {code, code == ZEPTL_RET_SUCCESS ? value : ctrl_time};
}

zeptl_return_et Configurator::zeptcl_set_mcx_time(zctrl_time_et ctrl_time) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_set_mcx_time(ctrl_time);
}

QPair<zeptl_return_et, uint32_t> Configurator::zeptcl_get_reg(uint32_t addr, uint32_t value) {
    LibraryHold hold(*lock_);
    // As in zeptcl_get_dcu: the given value is both what the library starts from and the answer on
    // failure.
    uint32_t read = value;
    const zeptl_return_et code = table_->zeptcl_get_reg(addr, &read);
    return {code, code == ZEPTL_RET_SUCCESS ? read : value};
}

zeptl_return_et Configurator::zeptcl_set_reg(uint32_t addr, uint32_t value) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_set_reg(addr, value);
}

QPair<zeptl_return_et, zctrl_tgact_et> Configurator::zeptcl_get_tg(zeptcl_tg_type_et tg_type,
                                                                   zept_runtime_address param,
                                                                   zctrl_tgact_et tgact) {
    LibraryHold hold(*lock_);
    zctrl_tgact_et value = tgact;
    // Only param's data is passed to the library.
    const zeptl_return_et code = table_->zeptcl_get_tg(tg_type, param.data, &value);
    return {code, code == ZEPTL_RET_SUCCESS ? value : tgact};
}

zeptl_return_et Configurator::zeptcl_set_tg(zeptcl_tg_type_et tg_type, zept_runtime_address param,
                                            zctrl_tgact_et tgact) {
    LibraryHold hold(*lock_);
    return table_->zeptcl_set_tg(tg_type, param.data, tgact);
}

zeptl_return_et Configurator::zeptcl_get_dtu_ctrl(zctrl_opoint_et opoint,
                                                  zeptcl_dtu_ctrl* dtu_buf) {
    ReplacedRecords replaced;  // let go of once the library is (see Configurator)
    LibraryHold hold(*lock_);
    ::zeptcl_dtu_ctrl_st record{};
    const zeptl_return_et code = table_->zeptcl_get_dtu_ctrl(opoint, &record);
    if (code == ZEPTL_RET_SUCCESS) {
        // replaced keeps what fill_dtu_ctrl returns until the method ends. With an object gone
        // nothing is filled, and the code is still returned.
        if (PythonSide python{}) replaced = fill_dtu_ctrl(record, *dtu_buf);
    }
    return code;
}

zeptl_return_et Configurator::zeptcl_set_dtu_ctrl(zctrl_opoint_et opoint,
                                                  zeptcl_dtu_ctrl* dtu_buf) {
    LibraryHold hold(*lock_);
    ::zeptcl_dtu_ctrl_st record;
    if (PythonSide python{})
        pack_dtu_ctrl(*dtu_buf, record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    return table_->zeptcl_set_dtu_ctrl(opoint, &record);
}

zeptl_return_et Configurator::zeptcl_get_ptu_ctrl(zctrl_opoint_et opoint,
                                                  zeptcl_ptu_ctrl* ptu_buf) {
    ReplacedRecords replaced;  // let go of once the library is (see Configurator)
    LibraryHold hold(*lock_);
    ::zeptcl_ptu_ctrl_st record{};
    const zeptl_return_et code = table_->zeptcl_get_ptu_ctrl(opoint, &record);
    if (code == ZEPTL_RET_SUCCESS) {
        // Same as zeptcl_get_dtu_ctrl: filled only on success while ptu_buf lives, with the
        // replaced records kept to the end of the method.
        if (PythonSide python{}) replaced = fill_ptu_ctrl(record, *ptu_buf);
    }
    return code;
}

zeptl_return_et Configurator::zeptcl_set_ptu_ctrl(zctrl_opoint_et opoint,
                                                  zeptcl_ptu_ctrl* ptu_buf) {
    LibraryHold hold(*lock_);
    ::zeptcl_ptu_ctrl_st record;
    // With ptu_buf gone, the library is not called.
    if (PythonSide python{})
        pack_ptu_ctrl(*ptu_buf, record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    return table_->zeptcl_set_ptu_ctrl(opoint, &record);
}

zeptl_return_et Configurator::zeptcl_get_otgb_ctrl(zctrl_otgb_ctrl* otgb_ctrl) {
    ReplacedRecords replaced;  // let go of once the library is (see Configurator)
    LibraryHold hold(*lock_);
    ::zctrl_otgb_ctrl_st record{};
    const zeptl_return_et code = table_->zeptcl_get_otgb_ctrl(&record);
    if (code == ZEPTL_RET_SUCCESS) {
        // Filled only on success while otgb_ctrl lives.
        if (PythonSide python{}) replaced = fill_otgb_ctrl(record, *otgb_ctrl);
    }
    return code;
}

zeptl_return_et Configurator::zeptcl_set_otgb_ctrl(zctrl_otgb_ctrl* otgb_ctrl) {
    LibraryHold hold(*lock_);
    ::zctrl_otgb_ctrl_st record;
    if (PythonSide python{})
        pack_otgb_ctrl(*otgb_ctrl, record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    return table_->zeptcl_set_otgb_ctrl(&record);
}

zeptl_return_et Configurator::zeptcl_get_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl) {
    // The object's record has the C layout; a copy is handed over so that a failing library call
    // leaves the object as it was (and the library never writes into a Python object).
    LibraryHold hold(*lock_);
    ::zctrl_recbuf_ctrl_st record;
    if (PythonSide python{})
        std::memcpy(&record, recbuf_ctrl, sizeof record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    const zeptl_return_et code = table_->zeptcl_get_recbuf(&record);
    if (code == ZEPTL_RET_SUCCESS) {
        // This second PythonSide check is needed because the object may have been deleted while
        // the library ran. Its record is overwritten only on success and only while it still
        // lives.
        if (PythonSide python{})
            std::memcpy(static_cast<void*>(recbuf_ctrl), &record, sizeof record);
    }
    return code;
}

zeptl_return_et Configurator::zeptcl_set_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl) {
    LibraryHold hold(*lock_);
    ::zctrl_recbuf_ctrl_st record;
    // Same copy as in zeptcl_get_recbuf, so the library reads a copy and never the Python object's
    // own record.
    if (PythonSide python{})
        std::memcpy(&record, recbuf_ctrl, sizeof record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    return table_->zeptcl_set_recbuf(&record);
}

}  // namespace zept_py
