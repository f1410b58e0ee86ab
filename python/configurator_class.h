// The Configurator class of the Python module: zept_configurator bound at run time.
#ifndef ZEPT_PY_CONFIGURATOR_CLASS_H
#define ZEPT_PY_CONFIGURATOR_CLASS_H

#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

#include "control_types.h"
#include "decoder_records.h"
#include "file_path.h"
#include "recorder_types.h"
#include "runtime_address.h"
#include "text_config_types.h"
#include "trigger_bus_types.h"
#include "zept_types.h"

namespace zept_py {

struct ConfiguratorLibTable;

// Each method runs under the lock of its library load; records are packed and filled next to the
// library call, with the interpreter lock held. The list records that a getter replaces are let go
// of after the lock: that can run script code (weak-reference callbacks, finalisers of their
// Python objects), which may then wait for another thread's call into the same library.
class Configurator {
public:
    // Binds the library at `dllPath`, exactly as given ("" binds nothing); no path (None) binds
    // libzept_configurator.so through the module's library search path. Never fails.
    explicit Configurator(const zept_path& dllPath = zept_path());
    ~Configurator();
    Configurator(const Configurator&) = delete;
    Configurator& operator=(const Configurator&) = delete;

    // True when every export of the table was found.
    bool lib_loaded();
    // The library's last-error text; the null text when it has none.
    QString zeptcl_get_error();
    zeptl_return_et zeptcl_lib_init(uint8_t version_major);
    // A new version object, owned by the caller.
    zeptl_version* zeptcl_lib_version();
    zeptl_return_et zeptcl_init(uint32_t device_type);
    // The device id for zeptcl_init: the generic mini-module id 0x0A00DD83 when con.device holds
    // "QV1Fx" in any case, else con.device_type. Calls no library function.
    uint32_t zeptcl_get_init_device_type(mcd_core_con_info* con);

    // Fills both objects from the library's records, only when the library returns success.
    zeptl_return_et zeptcl_get_zeptconfig(zeptl_crsv_et crsv, zeptl_zeptc* zeptc,
                                          zeptl_zeptc* zeptc_cleanup);
    zeptl_return_et zeptcl_set_zeptconfig(zeptl_zeptc* zeptc);
    // Prints each register word the object holds as "0x%08x" lines on the C standard output and
    // flushes it. Calls no library function; returns success.
    zeptl_return_et zeptcl_print_zeptconfig(zeptl_zeptc* zeptc);
    // Paths go to the library as the file system's bytes; no path (None) as an empty one.
    zeptl_return_et zeptcl_load_zeptc_file(const zept_path& zeptc_file_name);
    zeptl_return_et zeptcl_save_zeptc_file(zeptl_crsv_et crsv, const zept_path& zeptc_file_name);

    zeptl_return_et zeptcl_setup_opoint(zctrl_opoint_et opoint);
    zeptl_return_et zeptcl_release_opoint(zctrl_opoint_et opoint);

    // The getters of single values return the code and what the library wrote; on a failure the
    // value is the argument as given.
    QPair<zeptl_return_et, zctrl_dienc_et> zeptcl_get_dcu(zctrl_opoint_et opoint,
                                                          zctrl_dienc_et status_trace);
    zeptl_return_et zeptcl_set_dcu(zctrl_opoint_et opoint, zctrl_dienc_et status_trace);
    QPair<zeptl_return_et, zctrl_time_et> zeptcl_get_mcx_time(zctrl_time_et ctrl_time);
    zeptl_return_et zeptcl_set_mcx_time(zctrl_time_et ctrl_time);
    QPair<zeptl_return_et, uint32_t> zeptcl_get_reg(uint32_t addr, uint32_t value);
    zeptl_return_et zeptcl_set_reg(uint32_t addr, uint32_t value);
    // `param` is handed over unchanged (the library never reads it).
    QPair<zeptl_return_et, zctrl_tgact_et> zeptcl_get_tg(zeptcl_tg_type_et tg_type,
                                                         zept_runtime_address param,
                                                         zctrl_tgact_et tgact);
    zeptl_return_et zeptcl_set_tg(zeptcl_tg_type_et tg_type, zept_runtime_address param,
                                  zctrl_tgact_et tgact);

    // The record getters fill the object only when the library returns success.
    zeptl_return_et zeptcl_get_dtu_ctrl(zctrl_opoint_et opoint, zeptcl_dtu_ctrl* dtu_buf);
    zeptl_return_et zeptcl_set_dtu_ctrl(zctrl_opoint_et opoint, zeptcl_dtu_ctrl* dtu_buf);
    zeptl_return_et zeptcl_get_ptu_ctrl(zctrl_opoint_et opoint, zeptcl_ptu_ctrl* ptu_buf);
    zeptl_return_et zeptcl_set_ptu_ctrl(zctrl_opoint_et opoint, zeptcl_ptu_ctrl* ptu_buf);
    zeptl_return_et zeptcl_get_otgb_ctrl(zctrl_otgb_ctrl* otgb_ctrl);
    zeptl_return_et zeptcl_set_otgb_ctrl(zctrl_otgb_ctrl* otgb_ctrl);
    zeptl_return_et zeptcl_get_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl);
    zeptl_return_et zeptcl_set_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl);

    // The bound functions, for the binding's checks; no Python method.
    const ConfiguratorLibTable& table() const { return *table_; }

private:
    std::unique_ptr<ConfiguratorLibTable> table_;
    std::shared_ptr<std::recursive_mutex> lock_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_CONFIGURATOR_CLASS_H
