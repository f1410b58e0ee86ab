// Lists of the public records and of the fields whose offsets callers rely on, shared by a C and
// a C++ translation unit so that both compilers' view of every layout can be compared.
#ifndef ZEPT_TEST_RECORD_LAYOUTS_H
#define ZEPT_TEST_RECORD_LAYOUTS_H

#include <stddef.h>

#include "zept_configurator.h"
#include "zept_decoder.h"
#include "zept_recorder_obx.h"
#include "zept_types.h"

// X(type) for every record of the public headers.
#define ZEPT_TEST_RECORDS(X)     \
    X(zeptl_version_st)          \
    X(zeptl_zeptc_st)            \
    X(zctrl_addr_range_st)       \
    X(zctrl_data_range_st)       \
    X(zctrl_recbuf_ctrl_st)      \
    X(zeptcl_dtu_ctrl_tq_st)     \
    X(zeptcl_dtu_ctrl_trig_st)   \
    X(zeptcl_dtu_ctrl_st)        \
    X(zeptcl_ptu_ctrl_st)        \
    X(zctrl_otgb_param)          \
    X(zctrl_otgb16_ctrl)         \
    X(zctrl_otgb32_ctrl)         \
    X(zctrl_otgb_ctrl_st)        \
    X(zeptdl_msg_st)             \
    X(zeptdl_msg_str_st)         \
    X(zeptdl_error_counter_st)   \
    X(zeptdl_trace_marker_st)    \
    X(zeptdl_device_callback_st) \
    X(zeptrl_trace_state_st)     \
    X(zeptrl_cplty_st)           \
    X(mcd_core_con_info_st)

// X(type, member designator) for fields reached through nested records and anonymous unions,
// where a C and a C++ compiler could disagree.
#define ZEPT_TEST_FIELDS(X)                                  \
    X(zeptl_zeptc_st, reg_data)                              \
    X(zctrl_data_range_st, start)                            \
    X(zeptcl_dtu_ctrl_st, tq.busma_sub)                      \
    X(zeptcl_dtu_ctrl_st, tq.ar_data[1].end)                 \
    X(zeptcl_dtu_ctrl_st, trig.dr.mask)                      \
    X(zeptcl_dtu_ctrl_st, trig.acctp)                        \
    X(zeptcl_ptu_ctrl_st, ar_ip_tg.ctrl)                     \
    X(zctrl_otgb_ctrl_st, otgb16[1].ts16)                    \
    X(zctrl_otgb_ctrl_st, otgb16[1].param.value[31])         \
    X(zctrl_otgb_ctrl_st, otgb16[0].param.int_is.mirq)       \
    X(zctrl_otgb_ctrl_st, otgb16[0].param.pms_evrcon.smcdbg) \
    X(zeptdl_msg_st, mt_time.is_tsa)                         \
    X(zeptdl_msg_st, mt_status.vm)                           \
    X(zeptdl_msg_st, mt_watch.ifsd)                          \
    X(zeptdl_msg_st, mt_counter.index)                       \
    X(zeptdl_msg_st, mt_data.sideband_valid)                 \
    X(zeptdl_msg_st, mt_otgb.otgb_sources)                   \
    X(zeptdl_msg_st, mt_ptu.vm)                              \
    X(zeptdl_msg_st, mt_ptu.mstp_cft_ret.target)             \
    X(zeptdl_msg_st, mt_ptu.mstp_cft_sample.sample)          \
    X(zeptdl_msg_st, mt_iftg.tb)                             \
    X(zeptdl_msg_str_st, tdr_msg_head)                       \
    X(zeptdl_device_callback_st, read_memory)                \
    X(mcd_core_con_info_st, core_id)

// X(enum type) for every enumeration of the public headers.
#define ZEPT_TEST_ENUMS(X)        \
    X(zept_lib_version_et)        \
    X(zeptcl_tg_type_et)          \
    X(zeptdl_decoding_mode_et)    \
    X(zeptdl_flow_instr_type_et)  \
    X(zeptdl_msg_str_option_et)   \
    X(zeptl_crsv_et)              \
    X(zeptl_return_et)            \
    X(zeptrl_cplty_et)            \
    X(zeptrl_recstate_et)         \
    X(zctrl_acctp_et)             \
    X(zctrl_bmsub_et)             \
    X(zctrl_busma_et)             \
    X(zctrl_dienc_et)             \
    X(zctrl_dtubmq_et)            \
    X(zctrl_msg_subtype_ptu_et)   \
    X(zctrl_msg_type_et)          \
    X(zctrl_obdtm_et)             \
    X(zctrl_opoint_et)            \
    X(zctrl_otgb_src_et)          \
    X(zctrl_otgb_ts16_et)         \
    X(zctrl_pobptm_et)            \
    X(zctrl_range_et)             \
    X(zctrl_recbuf_et)            \
    X(zctrl_rqdop_et)             \
    X(zctrl_statecdtn_et)         \
    X(zctrl_tgact_et)             \
    X(zctrl_time_et)              \
    X(zctrl_trace_data_format_et) \
    X(zctrl_tritra_et)            \
    X(jovt_device_type_t)         \
    X(zctrl_rcfd_et)

// One entry of a layout table: a record (or enum) or a record field, its size and alignment (or
// offset).
typedef struct zept_test_layout {
    const char* name;
    size_t size_or_offset;
    size_t align;
} zept_test_layout;

#ifdef __cplusplus
extern "C" {
#endif

// Tables computed by the C compiler (defined in the C translation unit of the test). Each table
// ends with an entry whose name is null.
extern const zept_test_layout c_record_layouts[];
extern const zept_test_layout c_field_offsets[];
extern const zept_test_layout c_enum_layouts[];

// UNKNOWN_ERROR as the C compiler sees it, and whether the C enum type is signed.
int c_unknown_error_value(void);
int c_return_enum_is_signed(void);

#ifdef __cplusplus
}
#endif

#endif  // ZEPT_TEST_RECORD_LAYOUTS_H
