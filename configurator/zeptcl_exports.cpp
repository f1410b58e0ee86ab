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

// Converts an enum argument to its raw bits with no range check, so a value that no item names
// reaches the body unchanged: a C caller passing 99 as crsv arrives at get_zeptconfig as 99.
template <typename E>
uint32_t word(E value) {
    return static_cast<uint32_t>(value);
}

}  // namespace

extern "C" {

// Each export has a function-try-block, so no exception crosses the C boundary: any throw from the
// body becomes ZEPTL_RET_UNKNOWN_ERROR with the exception's text, and fail_by_exception is called
// only inside the catch handler, as it requires.
zeptl_return_et zeptcl_lib_init(unsigned int version_major) try {
    return cl::lib_init(version_major);
} catch (...) {
    return cl::fail_by_exception();
}

// This export has no try-block and forwards the library's version record unchanged.
const zeptl_version_st* zeptcl_lib_version(void) { return cl::lib_version(); }

// Reads the text that the last fail, succeed or fail_by_exception left; it sets nothing, so
// calling it does not change that text.
const char* zeptcl_get_error(void) { return cl::last_error(); }

// The functions that need a current configuration object fail with "Call zeptcl_init() first"
// until a call here has made one current.
zeptl_return_et zeptcl_init(unsigned int device_type) try {
    return cl::init(device_type);
} catch (...) {
    return cl::fail_by_exception();
}

// Only crsv goes through word; the two out-pointers are passed on unchecked, and the body decides
// what happens when either is null.
zeptl_return_et zeptcl_get_zeptconfig(zeptl_crsv_et crsv, const zeptl_zeptc_st** zeptc,
                                      const zeptl_zeptc_st** zeptc_cleanup) try {
    return cl::get_zeptconfig(word(crsv), zeptc, zeptc_cleanup);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_zeptconfig(const zeptl_zeptc_st* zeptc) try {
    return cl::set_zeptconfig(zeptc);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_load_zeptc_file(const char* zeptc_file_name) try {
    return cl::load_zeptc_file(zeptc_file_name);
} catch (...) {
    return cl::fail_by_exception();
}

// crsv is passed as a word here too, so the save checks its value as get_zeptconfig does.
zeptl_return_et zeptcl_save_zeptc_file(zeptl_crsv_et crsv, const char* zeptc_file_name) try {
    return cl::save_zeptc_file(word(crsv), zeptc_file_name);
} catch (...) {
    return cl::fail_by_exception();
}

// Setup and release take the opoint as a word, so an opoint outside zctrl_opoint_et is left for
// the body to refuse.
zeptl_return_et zeptcl_setup_opoint(zctrl_opoint_et opoint) try {
    return cl::setup_opoint(word(opoint));
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_release_opoint(zctrl_opoint_et opoint) try {
    return cl::release_opoint(word(opoint));
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_dcu(zctrl_opoint_et opoint, zctrl_dienc_et* status_trace) try {
    return cl::get_dcu(word(opoint), status_trace);
} catch (...) {
    return cl::fail_by_exception();
}

// Both enums become words here, so the body checks the dienc value as well as the opoint.
zeptl_return_et zeptcl_set_dcu(zctrl_opoint_et opoint, zctrl_dienc_et status_trace) try {
    return cl::set_dcu(word(opoint), word(status_trace));
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_dtu_ctrl(zctrl_opoint_et opoint, zeptcl_dtu_ctrl_st* dtu_buf) try {
    return cl::get_dtu_ctrl(word(opoint), dtu_buf);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_dtu_ctrl(zctrl_opoint_et opoint, const zeptcl_dtu_ctrl_st* dtu_buf) try {
    return cl::set_dtu_ctrl(word(opoint), dtu_buf);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_dtu_exclude_csa(zctrl_opoint_et opoint,
                                           zctrl_addr_range_st* addr_range) try {
    return cl::get_dtu_exclude_csa(word(opoint), addr_range);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_dtu_exclude_csa(zctrl_opoint_et opoint,
                                           const zctrl_addr_range_st* addr_range) try {
    return cl::set_dtu_exclude_csa(word(opoint), addr_range);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_ptu_ctrl(zctrl_opoint_et opoint, zeptcl_ptu_ctrl_st* ptu_buf) try {
    return cl::get_ptu_ctrl(word(opoint), ptu_buf);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_ptu_ctrl(zctrl_opoint_et opoint, const zeptcl_ptu_ctrl_st* ptu_buf) try {
    return cl::set_ptu_ctrl(word(opoint), ptu_buf);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_otgb_ctrl(zctrl_otgb_ctrl_st* otgb_ctrl) try {
    return cl::get_otgb_ctrl(otgb_ctrl);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_otgb_ctrl(const zctrl_otgb_ctrl_st* otgb_ctrl) try {
    return cl::set_otgb_ctrl(otgb_ctrl);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_recbuf(zctrl_recbuf_ctrl_st* recbuf_ctrl) try {
    return cl::get_recbuf(recbuf_ctrl);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_recbuf(const zctrl_recbuf_ctrl_st* recbuf_ctrl) try {
    return cl::set_recbuf(recbuf_ctrl);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_get_mcx_time(zctrl_time_et* ctrl_time) try {
    return cl::get_mcx_time(ctrl_time);
} catch (...) {
    return cl::fail_by_exception();
}

// Only the setter passes the time enum as a word; the getter gets a pointer of the enum type to
// fill.
zeptl_return_et zeptcl_set_mcx_time(zctrl_time_et ctrl_time) try {
    return cl::set_mcx_time(word(ctrl_time));
} catch (...) {
    return cl::fail_by_exception();
}

// param is cast to void only so that it raises no unused-parameter warning; only tg_type and tgact
// reach the body.
zeptl_return_et zeptcl_get_tg(zeptcl_tg_type_et tg_type, void* param, zctrl_tgact_et* tgact) try {
    (void)param;  // never read
    return cl::get_tg(word(tg_type), tgact);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_tg(zeptcl_tg_type_et tg_type, const void* param,
                              zctrl_tgact_et tgact) try {
    (void)param;  // never read
    return cl::set_tg(word(tg_type), word(tgact));
} catch (...) {
    return cl::fail_by_exception();
}

// Register addresses and values are plain 32-bit words and pass through without word.
zeptl_return_et zeptcl_get_reg(uint32_t addr, uint32_t* value) try {
    return cl::get_reg(addr, value);
} catch (...) {
    return cl::fail_by_exception();
}

zeptl_return_et zeptcl_set_reg(uint32_t addr, uint32_t value) try {
    return cl::set_reg(addr, value);
} catch (...) {
    return cl::fail_by_exception();
}

// This export returns a count, not a zeptl_return_et, so its catch handler cannot return the error
// code.
unsigned int zeptcl_get_active_opoints(const zctrl_opoint_et** opoints) try {
    return cl::get_active_opoints(opoints);
} catch (...) {
    // fail_by_exception sets the last-error text, but its return code is dropped; the caller gets
    // a count of 0, and the text set by fail_by_exception is what marks the failure.
    cl::fail_by_exception();
    return 0;
}

}  // extern "C"
