// Observation points and settings of zept_configurator: set-up and release of observation points,
// the getters and setters of their settings, the recording buffer, the time-stamp mode, the
// chip-level triggers, single registers and the list of active points. Each function is the body
// of the C export of the same name (zeptcl_ prefix) and follows its contract in
// zept_configurator.h. Enum values arrive as u32. Out pointers may be null (refused); records are
// read or filled during the call only.
#pragma once

#include <cstdint>

#include "zept_types.h"

namespace zept::configurator {

zeptl_return_et setup_opoint(uint32_t opoint);
zeptl_return_et release_opoint(uint32_t opoint);

// status_trace points to a 32-bit zctrl_dienc_et.
zeptl_return_et get_dcu(uint32_t opoint, zctrl_dienc_et* status_trace);
zeptl_return_et set_dcu(uint32_t opoint, uint32_t status_trace);

zeptl_return_et get_dtu_ctrl(uint32_t opoint, zeptcl_dtu_ctrl_st* dtu);
zeptl_return_et set_dtu_ctrl(uint32_t opoint, const zeptcl_dtu_ctrl_st* dtu);

zeptl_return_et get_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* range);
zeptl_return_et set_dtu_exclude_csa(uint32_t opoint, const zctrl_addr_range_st* range);

zeptl_return_et get_ptu_ctrl(uint32_t opoint, zeptcl_ptu_ctrl_st* ptu);
zeptl_return_et set_ptu_ctrl(uint32_t opoint, const zeptcl_ptu_ctrl_st* ptu);

zeptl_return_et get_otgb_ctrl(zctrl_otgb_ctrl_st* otgb);
zeptl_return_et set_otgb_ctrl(const zctrl_otgb_ctrl_st* otgb);

zeptl_return_et get_recbuf(zctrl_recbuf_ctrl_st* recbuf);
zeptl_return_et set_recbuf(const zctrl_recbuf_ctrl_st* recbuf);

// ctrl_time points to a 32-bit zctrl_time_et.
zeptl_return_et get_mcx_time(zctrl_time_et* ctrl_time);
zeptl_return_et set_mcx_time(uint32_t ctrl_time);

// tgact points to a 32-bit zctrl_tgact_et. The trigger parameter of the C interface is never
// read and therefore not passed on.
zeptl_return_et get_tg(uint32_t tg_type, zctrl_tgact_et* tgact);
zeptl_return_et set_tg(uint32_t tg_type, uint32_t tgact);

zeptl_return_et get_reg(uint32_t addr, uint32_t* value);
zeptl_return_et set_reg(uint32_t addr, uint32_t value);

// Fills the library's list of 16 active points (descending), stores its address in *opoints when
// opoints is not null and returns the count; an empty list and 0 without a current object. Does
// not touch the last-error text.
unsigned int get_active_opoints(const zctrl_opoint_et** opoints);

}  // namespace zept::configurator
