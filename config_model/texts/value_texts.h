// Words for the values of the trace-module control enumerations, and reading those words back.
//
// Every "to text" function returns a constant text that lives for the whole run and must not be
// freed; any value may be given and a value without a name of its own gets the enumeration's text
// for other values. Every "text to" function compares the whole text exactly (case matters) with
// the enumeration's texts in table order and returns the value of the first equal one. A text that
// matches none, and a null pointer, give the enumeration's complex value where the enumeration has
// one that stands for "not expressible" (dienc, acctp, recbuf, tritra, time, tgact, statecdtn:
// 255), and 0 for the others, which give their complex value only for the text "Complex" itself.
#pragma once

#include <cstdint>

namespace zept {

// Address qualification: the three range values (0, 1, 2) of zctrl_rqdop_et.
const char* addr_qual_to_text(uint32_t value);
uint32_t text_to_addr_qual(const char* text);

// zctrl_rqdop_et.
const char* rqdop_to_text(uint32_t value);
uint32_t text_to_rqdop(const char* text);

// zctrl_dienc_et.
const char* dienc_to_text(uint32_t value);
uint32_t text_to_dienc(const char* text);

// zctrl_acctp_et.
const char* acctp_to_text(uint32_t value);
uint32_t text_to_acctp(const char* text);

// zctrl_recbuf_et.
const char* recbuf_to_text(uint32_t value);
uint32_t text_to_recbuf(const char* text);

// zctrl_tritra_et.
const char* tritra_to_text(uint32_t value);
uint32_t text_to_tritra(const char* text);

// zctrl_time_et.
const char* time_to_text(uint32_t value);
uint32_t text_to_time(const char* text);

// zctrl_range_et read as the kind of a data comparison.
const char* comparison_to_text(uint32_t value);
uint32_t text_to_comparison(const char* text);

// zctrl_tgact_et.
const char* tgact_to_text(uint32_t value);
uint32_t text_to_tgact(const char* text);

// zctrl_statecdtn_et.
const char* statecdtn_to_text(uint32_t value);
uint32_t text_to_statecdtn(const char* text);

// zctrl_dtubmq_et.
const char* dtubmq_to_text(uint32_t value);
uint32_t text_to_dtubmq(const char* text);

// zctrl_opoint_et (also the points 148, 154 and 178, which the enumeration does not name).
const char* opoint_to_text(uint32_t value);
uint32_t text_to_opoint(const char* text);

// zctrl_busma_et; no master (0), the error master and unknown values give the empty text.
const char* busma_to_text(uint32_t value);
uint32_t text_to_busma(const char* text);

// zctrl_bmsub_et; 0 and unknown values give the empty text.
const char* bmsub_to_text(uint32_t value);
uint32_t text_to_bmsub(const char* text);

// zctrl_obdtm_et.
const char* obdtm_to_text(uint32_t value);
uint32_t text_to_obdtm(const char* text);

// zctrl_pobptm_et.
const char* pobptm_to_text(uint32_t value);
uint32_t text_to_pobptm(const char* text);

// zctrl_otgb_src_et; only the low 8 bits of the value count, and the value read back is 8 bits
// wide.
const char* otgb_src_to_text(uint32_t value);
uint8_t text_to_otgb_src(const char* text);

// zctrl_otgb_ts16_et; only the low 16 bits of the value count.
const char* otgb_ts16_to_text(uint32_t value);
uint32_t text_to_otgb_ts16(const char* text);

// Returns the zctrl_range_et of an address qualification zctrl_rqdop_et: 1 for 1 and 17 (in
// range), 2 for 2 and 18 (out of range), 0 for every other value.
uint32_t rqdop_to_range(uint32_t rqdop);

// Returns the name of the trace-memory kind of a recording buffer ("TCM", "XTM", "TRAM", "TBUF",
// "RAM"), "Unknown" for any other value. Constant text, never null.
const char* recbuf_memory_to_text(uint32_t memory);

// Returns the label of the observation point in the low 8 bits of the value: its opoint_to_text,
// or "??" when those bits are 0. Constant text, never null.
const char* opoint_label(uint32_t value);

}  // namespace zept
