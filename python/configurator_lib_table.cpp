/*
 * Binds each export that the table declares from one library path, every member under its own
 * export name, and hands out the whole table as one array of base pointers. The initialiser list
 * follows the declaration order in the header, which is also the order in which C++ constructs the
 * members. members() repeats that same order, so code that walks the array meets each function in
 * table order.
 */
#include "configurator_lib_table.h"

namespace zept_py {

// Every member but unbound_tgact gets the path and an export name equal to its own member name;
// unbound_tgact is constructed with no arguments at all.
ConfiguratorLibTable::ConfiguratorLibTable(const std::string& path)
    : zeptcl_get_active_opoints(path, "zeptcl_get_active_opoints"),
      zeptcl_get_error(path, "zeptcl_get_error"),
      zeptcl_get_dcu(path, "zeptcl_get_dcu"),
      zeptcl_get_dtu_ctrl(path, "zeptcl_get_dtu_ctrl"),
      zeptcl_get_dtu_exclude_csa(path, "zeptcl_get_dtu_exclude_csa"),
      zeptcl_get_zeptconfig(path, "zeptcl_get_zeptconfig"),
      zeptcl_get_mcx_time(path, "zeptcl_get_mcx_time"),
      zeptcl_get_otgb_ctrl(path, "zeptcl_get_otgb_ctrl"),
      zeptcl_get_ptu_ctrl(path, "zeptcl_get_ptu_ctrl"),
      zeptcl_get_recbuf(path, "zeptcl_get_recbuf"),
      zeptcl_get_reg(path, "zeptcl_get_reg"),
      unbound_tgact(),
      zeptcl_get_tg(path, "zeptcl_get_tg"),
      zeptcl_init(path, "zeptcl_init"),
      zeptcl_lib_init(path, "zeptcl_lib_init"),
      zeptcl_lib_version(path, "zeptcl_lib_version"),
      zeptcl_load_zeptc_file(path, "zeptcl_load_zeptc_file"),
      zeptcl_release_opoint(path, "zeptcl_release_opoint"),
      zeptcl_save_zeptc_file(path, "zeptcl_save_zeptc_file"),
      zeptcl_set_dcu(path, "zeptcl_set_dcu"),
      zeptcl_set_dtu_ctrl(path, "zeptcl_set_dtu_ctrl"),
      zeptcl_set_dtu_exclude_csa(path, "zeptcl_set_dtu_exclude_csa"),
      zeptcl_set_zeptconfig(path, "zeptcl_set_zeptconfig"),
      zeptcl_set_mcx_time(path, "zeptcl_set_mcx_time"),
      zeptcl_set_otgb_ctrl(path, "zeptcl_set_otgb_ctrl"),
      zeptcl_set_ptu_ctrl(path, "zeptcl_set_ptu_ctrl"),
      zeptcl_set_recbuf(path, "zeptcl_set_recbuf"),
      zeptcl_set_reg(path, "zeptcl_set_reg"),
      zeptcl_set_tg(path, "zeptcl_set_tg"),
      zeptcl_setup_opoint(path, "zeptcl_setup_opoint")
{
}

// The array size must equal the number of members: 30 here, one pointer per declared callback with
// unbound_tgact included. A member added to the header therefore also needs a place in this list
// and a larger count.
std::array<const ZeptLibCallbackBase*, 30> ConfiguratorLibTable::members() const
{
    return {&zeptcl_get_active_opoints, &zeptcl_get_error, &zeptcl_get_dcu, &zeptcl_get_dtu_ctrl,
            &zeptcl_get_dtu_exclude_csa, &zeptcl_get_zeptconfig, &zeptcl_get_mcx_time,
            &zeptcl_get_otgb_ctrl, &zeptcl_get_ptu_ctrl, &zeptcl_get_recbuf, &zeptcl_get_reg,
            &unbound_tgact, &zeptcl_get_tg, &zeptcl_init, &zeptcl_lib_init, &zeptcl_lib_version,
            &zeptcl_load_zeptc_file, &zeptcl_release_opoint, &zeptcl_save_zeptc_file,
            &zeptcl_set_dcu, &zeptcl_set_dtu_ctrl, &zeptcl_set_dtu_exclude_csa,
            &zeptcl_set_zeptconfig, &zeptcl_set_mcx_time, &zeptcl_set_otgb_ctrl,
            &zeptcl_set_ptu_ctrl, &zeptcl_set_recbuf, &zeptcl_set_reg, &zeptcl_set_tg,
            &zeptcl_setup_opoint};
}

}  // namespace zept_py
