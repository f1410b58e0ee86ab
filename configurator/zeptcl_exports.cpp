// C exports of zept_configurator: each forwards to its body in configurator_records.cpp or
// configurator_opoints.cpp. Enum arguments are passed on as 32-bit words: the public enums have a
// fixed underlying type in C++, so any value a C caller passes is read as it is, and the bodies
// check the word against the enum's items before they use it.
#include "configurator_opoints.h"
#include "configurator_records.h"
#include "configurator_state.h"
#include "zept_configurator.h"

namespace cl = zept::configurator;

namespace {

template <typename E>
uint32_t word(E value) {
    return static_cast<uint32_t>(value);
}

}  // namespace

extern "C" {

zeptl_return_et zeptcl_lib_init(unsigned int version_major) { return cl::lib_init(version_major); }

const zeptl_version_st* zeptcl_lib_version(void) { return cl::lib_version(); }

const char* zeptcl_get_error(void) { return cl::last_error(); }

zeptl_return_et zeptcl_init(unsigned int device_type) { return cl::init(device_type); }

zeptl_return_et zeptcl_get_zeptconfig(zeptl_crsv_et crsv, const zeptl_zeptc_st** zeptc,
                                      const zeptl_zeptc_st** zeptc_cleanup) {
    return cl::get_zeptconfig(word(crsv), zeptc, zeptc_cleanup);
}

zeptl_return_et zeptcl_set_zeptconfig(const zeptl_zeptc_st* zeptc) {
    return cl::set_zeptconfig(zeptc);
}

zeptl_return_et zeptcl_load_zeptc_file(const char* zeptc_file_name) {
    return cl::load_zeptc_file(zeptc_file_name);
}

zeptl_return_et zeptcl_save_zeptc_file(zeptl_crsv_et crsv, const char* zeptc_file_name) {
    return cl::save_zeptc_file(word(crsv), zeptc_file_name);
}

zeptl_return_et zeptcl_setup_opoint(zctrl_opoint_et opoint) {
    return cl::setup_opoint(word(opoint));
}

zeptl_return_et zeptcl_release_opoint(zctrl_opoint_et opoint) {
    return cl::release_opoint(word(opoint));
}

zeptl_return_et zeptcl_get_dcu(zctrl_opoint_et opoint, zctrl_dienc_et* status_trace) {
    return cl::get_dcu(word(opoint), status_trace);
}

zeptl_return_et zeptcl_set_dcu(zctrl_opoint_et opoint, zctrl_dienc_et status_trace) {
    return cl::set_dcu(word(opoint), word(status_trace));
}

zeptl_return_et zeptcl_get_dtu_ctrl(zctrl_opoint_et opoint, zeptcl_dtu_ctrl_st* dtu_buf) {
    return cl::get_dtu_ctrl(word(opoint), dtu_buf);
}

zeptl_return_et zeptcl_set_dtu_ctrl(zctrl_opoint_et opoint, const zeptcl_dtu_ctrl_st* dtu_buf) {
    return cl::set_dtu_ctrl(word(opoint), dtu_buf);
}

zeptl_return_et zeptcl_get_dtu_exclude_csa(zctrl_opoint_et opoint,
                                           zctrl_addr_range_st* addr_range) {
    return cl::get_dtu_exclude_csa(word(opoint), addr_range);
}

zeptl_return_et zeptcl_set_dtu_exclude_csa(zctrl_opoint_et opoint,
                                           const zctrl_addr_range_st* addr_range) {
    return cl::set_dtu_exclude_csa(word(opoint), addr_range);
}

zeptl_return_et zeptcl_get_ptu_ctrl(zctrl_opoint_et opoint, zeptcl_ptu_ctrl_st* ptu_buf) {
    return cl::get_ptu_ctrl(word(opoint), ptu_buf);
}

zeptl_return_et zeptcl_set_ptu_ctrl(zctrl_opoint_et opoint, const zeptcl_ptu_ctrl_st* ptu_buf) {
    return cl::set_ptu_ctrl(word(opoint), ptu_buf);
}

zeptl_return_et zeptcl_get_otgb_ctrl(zctrl_otgb_ctrl_st* otgb_ctrl) {
    return cl::get_otgb_ctrl(otgb_ctrl);
}

zeptl_return_et zeptcl_set_otgb_ctrl(const zctrl_otgb_ctrl_st* otgb_ctrl) {
    return cl::set_otgb_ctrl(otgb_ctrl);
}

zeptl_return_et zeptcl_get_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl) {
    return cl::get_recbuf(recbuf_ctrl);
}

zeptl_return_et zeptcl_set_recbuf(const zctrl_recbuf_ctrl_st* recbuf_ctrl) {
    return cl::set_recbuf(recbuf_ctrl);
}

zeptl_return_et zeptcl_get_mcx_time(zctrl_time_et* ctrl_time) {
    return cl::get_mcx_time(ctrl_time);
}

zeptl_return_et zeptcl_set_mcx_time(zctrl_time_et ctrl_time) {
    return cl::set_mcx_time(word(ctrl_time));
}

zeptl_return_et zeptcl_get_tg(zeptcl_tg_type_et tg_type, void* param, zctrl_tgact_et* tgact) {
    (void)param;  // never read
    return cl::get_tg(word(tg_type), tgact);
}

zeptl_return_et zeptcl_set_tg(zeptcl_tg_type_et tg_type, const void* param, zctrl_tgact_et tgact) {
    (void)param;  // never read
    return cl::set_tg(word(tg_type), word(tgact));
}

zeptl_return_et zeptcl_get_reg(uint32_t addr, uint32_t* value) { return cl::get_reg(addr, value); }

zeptl_return_et zeptcl_set_reg(uint32_t addr, uint32_t value) { return cl::set_reg(addr, value); }

unsigned int zeptcl_get_active_opoints(const zctrl_opoint_et** opoints) {
    return cl::get_active_opoints(opoints);
}

}  // extern "C"
