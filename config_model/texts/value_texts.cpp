// Value texts of the control enumerations: table look-ups in both directions.
#include "value_texts.h"

#include <cstring>

#include "value_text_tables.h"

namespace zept {
namespace {

// Scans the entries in table order and returns the text of the first entry whose value is equal,
// so a later entry with the same value is never reached. A value that no entry lists gets the
// table's other_text.
const char* value_to_text(const ValueTextTable& table, uint32_t value) {
    for (std::size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].value == value) return table.entries[i].text;
    }
    return table.other_text;
}

// A null text returns unmatched_value before any comparison, so strcmp never sees null. The search
// compares whole texts exactly, case included, and the first equal entry in table order gives the
// value.
uint32_t text_to_value(const ValueTextTable& table, const char* text) {
    if (text == nullptr) return table.unmatched_value;
    for (std::size_t i = 0; i < table.count; ++i) {
        if (std::strcmp(table.entries[i].text, text) == 0) return table.entries[i].value;
    }
    return table.unmatched_value;
}

}  // namespace

// Uses a table of its own rather than rqdop_text_table, so only the range values 0, 1 and 2 have
// names here.
const char* addr_qual_to_text(uint32_t value) { return value_to_text(addr_qual_text_table, value); }
uint32_t text_to_addr_qual(const char* text) { return text_to_value(addr_qual_text_table, text); }

const char* rqdop_to_text(uint32_t value) { return value_to_text(rqdop_text_table, value); }
uint32_t text_to_rqdop(const char* text) { return text_to_value(rqdop_text_table, text); }

const char* dienc_to_text(uint32_t value) { return value_to_text(dienc_text_table, value); }
uint32_t text_to_dienc(const char* text) { return text_to_value(dienc_text_table, text); }

const char* acctp_to_text(uint32_t value) { return value_to_text(acctp_text_table, value); }
uint32_t text_to_acctp(const char* text) { return text_to_value(acctp_text_table, text); }

const char* recbuf_to_text(uint32_t value) { return value_to_text(recbuf_text_table, value); }
uint32_t text_to_recbuf(const char* text) { return text_to_value(recbuf_text_table, text); }

const char* tritra_to_text(uint32_t value) { return value_to_text(tritra_text_table, value); }
uint32_t text_to_tritra(const char* text) { return text_to_value(tritra_text_table, text); }

const char* time_to_text(uint32_t value) { return value_to_text(time_text_table, value); }
uint32_t text_to_time(const char* text) { return text_to_value(time_text_table, text); }

const char* comparison_to_text(uint32_t value) {
    return value_to_text(comparison_text_table, value);
}
uint32_t text_to_comparison(const char* text) { return text_to_value(comparison_text_table, text); }

const char* tgact_to_text(uint32_t value) { return value_to_text(tgact_text_table, value); }
uint32_t text_to_tgact(const char* text) { return text_to_value(tgact_text_table, text); }

const char* statecdtn_to_text(uint32_t value) { return value_to_text(statecdtn_text_table, value); }
uint32_t text_to_statecdtn(const char* text) { return text_to_value(statecdtn_text_table, text); }

const char* dtubmq_to_text(uint32_t value) { return value_to_text(dtubmq_text_table, value); }
uint32_t text_to_dtubmq(const char* text) { return text_to_value(dtubmq_text_table, text); }

const char* opoint_to_text(uint32_t value) { return value_to_text(opoint_text_table, value); }
uint32_t text_to_opoint(const char* text) { return text_to_value(opoint_text_table, text); }

const char* busma_to_text(uint32_t value) { return value_to_text(busma_text_table, value); }
uint32_t text_to_busma(const char* text) { return text_to_value(busma_text_table, text); }

const char* bmsub_to_text(uint32_t value) { return value_to_text(bmsub_text_table, value); }
uint32_t text_to_bmsub(const char* text) { return text_to_value(bmsub_text_table, text); }

const char* obdtm_to_text(uint32_t value) { return value_to_text(obdtm_text_table, value); }
uint32_t text_to_obdtm(const char* text) { return text_to_value(obdtm_text_table, text); }

const char* pobptm_to_text(uint32_t value) { return value_to_text(pobptm_text_table, value); }
uint32_t text_to_pobptm(const char* text) { return text_to_value(pobptm_text_table, text); }

const char* otgb_src_to_text(uint32_t value) {
    // Only the low 8 bits are looked up: 0x1203 finds the entry for 0x03.
    return value_to_text(otgb_src_text_table, value & 0xFFu);
}
uint8_t text_to_otgb_src(const char* text) {
    // The table's value, or its unmatched value, is cut to 8 bits by the cast.
    return static_cast<uint8_t>(text_to_value(otgb_src_text_table, text));
}

const char* otgb_ts16_to_text(uint32_t value) {
    // Only the low 16 bits are looked up: 0x1ABCD finds the entry for 0xABCD.
    return value_to_text(otgb_ts16_text_table, value & 0xFFFFu);
}
uint32_t text_to_otgb_ts16(const char* text) { return text_to_value(otgb_ts16_text_table, text); }

// Worked cases: 17 gives 1, 18 gives 2, and 3 or 0 gives 0 through the default.
uint32_t rqdop_to_range(uint32_t rqdop) {
    switch (rqdop) {
        case 1:
        case 17: return 1;
        case 2:
        case 18: return 2;
        default: return 0;
    }
}

const char* recbuf_memory_to_text(uint32_t memory) {
    return value_to_text(recbuf_memory_text_table, memory);
}

const char* opoint_label(uint32_t value) {
    const uint32_t point = value & 0xFFu;
    if (point == 0) return "??";
    return opoint_to_text(point);
}

}  // namespace zept
