// The functions of zept_configurator that the Configurator class binds, in table order.
#ifndef ZEPT_PY_CONFIGURATOR_LIB_TABLE_H
#define ZEPT_PY_CONFIGURATOR_LIB_TABLE_H

#include <array>
#include <string>

#include "lib_callback.h"
#include "zept_configurator.h"

namespace zept_py {

// The C records are named with :: throughout: the module has value types of the same names.
struct ConfiguratorLibTable {
    // One path serves all members; the matching .cpp gives each member its export name as well,
    // and only unbound_tgact is built without either.
    explicit ConfiguratorLibTable(const std::string& path);

    // Returns an unsigned count instead of the zeptl_return_et that most members return. Its only
    // argument is a pointer to a pointer to const opoint values.
    ZeptLibCallback1<unsigned int, const ::zctrl_opoint_et**> zeptcl_get_active_opoints;
    // Returns text owned by the library. The Configurator turns it into a QString, which is the
    // null QString when there is no text.
    ZeptLibCallback0<const char*> zeptcl_get_error;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, ::zctrl_dienc_et*> zeptcl_get_dcu;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, ::zeptcl_dtu_ctrl_st*>
        zeptcl_get_dtu_ctrl;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, ::zctrl_addr_range_st*>
        zeptcl_get_dtu_exclude_csa;
    // Both outputs are pointers to const records, so the library hands back records it holds
    // rather than filling caller memory. The Configurator copies from them into both value
    // objects, and only on success.
    ZeptLibCallback3<::zeptl_return_et, ::zeptl_crsv_et, const ::zeptl_zeptc_st**,
                     const ::zeptl_zeptc_st**>
        zeptcl_get_zeptconfig;
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_time_et*> zeptcl_get_mcx_time;
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_otgb_ctrl_st*> zeptcl_get_otgb_ctrl;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, ::zeptcl_ptu_ctrl_st*>
        zeptcl_get_ptu_ctrl;
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_recbuf_ctrl_st*> zeptcl_get_recbuf;
    // Registers are reached by 32-bit address. The getter writes the value through the pointer,
    // and the setter takes the value directly.
    ZeptLibCallback2<::zeptl_return_et, uint32_t, uint32_t*> zeptcl_get_reg;
    // Declared and never bound: no export has this form.
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_tgact_et*> unbound_tgact;
    // The parameter travels as an untyped pointer, const in the setter; the Configurator passes
    // its runtime address through unchanged.
    ZeptLibCallback3<::zeptl_return_et, ::zeptcl_tg_type_et, void*, ::zctrl_tgact_et*>
        zeptcl_get_tg;
    // Both init functions take unsigned int, so the Configurator's uint8_t version and uint32_t
    // device id are widened on the call.
    ZeptLibCallback1<::zeptl_return_et, unsigned int> zeptcl_init;
    ZeptLibCallback1<::zeptl_return_et, unsigned int> zeptcl_lib_init;
    // Returns a const pointer to a version record of the library's own; the Configurator returns a
    // new object built from it.
    ZeptLibCallback0<const ::zeptl_version_st*> zeptcl_lib_version;
    // File names go in as C strings made of the path's file-system bytes.
    ZeptLibCallback1<::zeptl_return_et, const char*> zeptcl_load_zeptc_file;
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_opoint_et> zeptcl_release_opoint;
    ZeptLibCallback2<::zeptl_return_et, ::zeptl_crsv_et, const char*> zeptcl_save_zeptc_file;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, ::zctrl_dienc_et> zeptcl_set_dcu;
    // Each setter takes a const pointer to the same C record that its getter fills.
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, const ::zeptcl_dtu_ctrl_st*>
        zeptcl_set_dtu_ctrl;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, const ::zctrl_addr_range_st*>
        zeptcl_set_dtu_exclude_csa;
    ZeptLibCallback1<::zeptl_return_et, const ::zeptl_zeptc_st*> zeptcl_set_zeptconfig;
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_time_et> zeptcl_set_mcx_time;
    ZeptLibCallback1<::zeptl_return_et, const ::zctrl_otgb_ctrl_st*> zeptcl_set_otgb_ctrl;
    ZeptLibCallback2<::zeptl_return_et, ::zctrl_opoint_et, const ::zeptcl_ptu_ctrl_st*>
        zeptcl_set_ptu_ctrl;
    ZeptLibCallback1<::zeptl_return_et, const ::zctrl_recbuf_ctrl_st*> zeptcl_set_recbuf;
    ZeptLibCallback2<::zeptl_return_et, uint32_t, uint32_t> zeptcl_set_reg;
    ZeptLibCallback3<::zeptl_return_et, ::zeptcl_tg_type_et, const void*, ::zctrl_tgact_et>
        zeptcl_set_tg;
    ZeptLibCallback1<::zeptl_return_et, ::zctrl_opoint_et> zeptcl_setup_opoint;

    // Every member in table order.
    std::array<const ZeptLibCallbackBase*, 30> members() const;
};

}  // namespace zept_py

#endif  // ZEPT_PY_CONFIGURATOR_LIB_TABLE_H
