// Constant tables that name every value of the trace-module control enumerations.
//
// Each table lists the named values of one enumeration in the order in which reading a text back
// searches them, the text given for any value the table does not list, and the value a text that
// matches no entry reads back as. The tables live for the whole run and are never modified.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// One named value.
struct ValueText {
    uint32_t value;
    const char* text;
};

// The vocabulary of one enumeration.
struct ValueTextTable {
    const ValueText* entries;  // named values, searched in this order in both directions
    std::size_t count;         // number of entries
    const char* other_text;    // text of a value that is not listed
    uint32_t unmatched_value;  // value of a text that matches no entry
};

extern const ValueTextTable addr_qual_text_table;      // the three range values of zctrl_rqdop_et
extern const ValueTextTable rqdop_text_table;          // zctrl_rqdop_et
extern const ValueTextTable dienc_text_table;          // zctrl_dienc_et
extern const ValueTextTable acctp_text_table;          // zctrl_acctp_et
extern const ValueTextTable recbuf_text_table;         // zctrl_recbuf_et
extern const ValueTextTable tritra_text_table;         // zctrl_tritra_et
extern const ValueTextTable time_text_table;           // zctrl_time_et
extern const ValueTextTable comparison_text_table;     // zctrl_range_et as a data comparison
extern const ValueTextTable tgact_text_table;          // zctrl_tgact_et
extern const ValueTextTable statecdtn_text_table;      // zctrl_statecdtn_et
extern const ValueTextTable dtubmq_text_table;         // zctrl_dtubmq_et
extern const ValueTextTable opoint_text_table;         // zctrl_opoint_et
extern const ValueTextTable busma_text_table;          // zctrl_busma_et
extern const ValueTextTable bmsub_text_table;          // zctrl_bmsub_et
extern const ValueTextTable obdtm_text_table;          // zctrl_obdtm_et
extern const ValueTextTable pobptm_text_table;         // zctrl_pobptm_et
extern const ValueTextTable otgb_src_text_table;       // zctrl_otgb_src_et (8-bit values)
extern const ValueTextTable otgb_ts16_text_table;      // zctrl_otgb_ts16_et (16-bit values)
extern const ValueTextTable recbuf_memory_text_table;  // trace-memory kind of a recording buffer

}  // namespace zept
