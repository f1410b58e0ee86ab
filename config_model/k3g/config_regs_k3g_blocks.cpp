// Generation-3 configuration class: the CPU observation blocks. A block's multiplexer lane selects
// what it observes (a core, a core's bus or instruction-memory side, or one of a few bus and
// peripheral sources, as the device's source table allows); its trace core holds status trace,
// program trace and the instruction-pointer trigger.
#include <cstring>

#include "config_model/catalogue/k3g_opoint_table.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_ops.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_regs_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

namespace {

// The source table is read row by row with six entries per row. The entry for source code c on
// trace-core column k is at index 6*(c-8)+k, so code 10 on column 3 reads index 15. Codes below 8
// select no point in this model.
constexpr uint32_t source_rows = 8;     // source codes 8..15
constexpr uint32_t source_columns = 6;  // trace cores
constexpr uint32_t first_code = 8;

// Side (MUXTCRC field) and side class (PALTIMER field) of a lane observing the point.
void side_of(uint32_t opoint, uint32_t* side, uint32_t* side_class) {
    *side = 0;
    *side_class = 0;
    // Points 192..197 and 207 give side 0 and class 4. Points 224..229 and 239 give side 1 and
    // class 0. Points 208..213 and 223 give side 3 and class 16. Points 145..148, 154 and 191 give
    // side 0 and class 16. Any other point, 0 included, leaves both at zero.
    if ((opoint >= 192 && opoint <= 197) || opoint == 207) {
        *side_class = 4;
    } else if ((opoint >= 224 && opoint <= 229) || opoint == 239) {
        *side = 1;
    } else if ((opoint >= 208 && opoint <= 213) || opoint == 223) {
        *side = 3;
        *side_class = 16;
    } else if ((opoint >= 145 && opoint <= 148) || opoint == 154 || opoint == 191) {
        *side_class = 16;
    }
}

// Status trace of a block: the enabled pair of EVT10 and ACT0.
constexpr uint32_t dcu_event = 0xFDFFFFFFu;
// get_cpu_block_dcu reads only this exact pair as enabled and the all-zero pair as disabled. Any
// other contents of EVT10 and ACT0 read back as complex.
constexpr uint32_t dcu_action = 0xCA000000u;

// Program-trace actions and events.
constexpr uint32_t ptu_on = 0xC8000000u;
// encode_ptu writes this into ACT8 for flow mode. The reader also accepts an ACT8 of zero as flow.
constexpr uint32_t flow_action = 0xC600u;
// This is used as a mask. When ACT6..ACT8 are zero, an EVT8 of zero or one with all these bits set
// counts as program trace off. The all-ones value that encode_ptu writes first has all these bits
// set.
constexpr uint32_t ptu_disabled_event = 0xCFFFFD5Fu;
// EVT5 must contain all of these bits before its range and state fields are decoded. Otherwise the
// trigger reads as complex.
constexpr uint32_t ip_trigger_event = 0xCFFFFCFFu;
constexpr uint32_t ip_watch_action = 0xC5u;    // ACT17 and byte 0 of ACT19
constexpr uint32_t ip_timestamp_code = 0x45u;  // byte 0 of ACT23

// Maps a state condition to its two-bit field value. An unknown condition clears *ok, and the
// callers then leave the field as it is, so the 3 returned in that case is not used.
uint32_t statecdtn_to_field(uint32_t statecdtn, bool* ok) {
    *ok = true;
    switch (statecdtn) {
        case ZCTRL_STATECDTN_NOCO: return 3;
        case ZCTRL_STATECDTN_IN: return 2;
        case ZCTRL_STATECDTN_OO: return 1;
        default: *ok = false; return 3;
    }
}

// This is the inverse of statecdtn_to_field, except that field values 0 and 3 both read back as
// NOCO.
uint32_t field_to_statecdtn(uint32_t value) {
    if (value == 1) return ZCTRL_STATECDTN_OO;
    if (value == 2) return ZCTRL_STATECDTN_IN;
    return ZCTRL_STATECDTN_NOCO;
}

}  // namespace

// The table is chosen by device type. Its first row holds code 8 for every column, so indexing by
// the column alone gives a column's code-8 point, as vacate_block does.
const uint32_t* CZeptConfigRegsK3g::source_table() const { return k3g_opoint_table(device_type_); }

// ----- which point a block observes --------------------------------------------------------------

uint32_t CZeptConfigRegsK3g::lane_opoint(uint32_t block) const {
    // A block out of range reads as observing nothing, which is point 0.
    if (block >= block_count()) return 0;
    const BlockPlace p = place_of(block);
    // Each lane owns a byte of MUX, whose low four bits are the source code, and two bits of
    // MUXTCRC for the side. For example, lane 2 reads bits 16..19 of MUX and bits 4..5 of MUXTCRC.
    const uint32_t code = (reg(p.module + k3g_regs::zept4p_mux.number) >> (8 * p.lane)) & 0xF;
    const uint32_t side = (reg(p.module + k3g_regs::zept4p_muxtcrc.number) >> (2 * p.lane)) & 3;
    if (code < first_code) return 0;
    uint32_t opoint = source_table()[source_columns * (code - first_code) + p.column];
    // The table holds the side-0 form of a point. Side 1 turns 192..197 into 224..229 and 207 into
    // 239. Side 3 turns 192..197 into 208..213 and 207 into 223. This undoes side_of. Sides 0 and
    // 2 keep the table value.
    if (opoint == 207) {
        if (side == 1) opoint = 239;
        if (side == 3) opoint = 223;
    } else if (opoint >= 192 && opoint <= 197) {
        if (side == 1) opoint += 32;
        if (side == 3) opoint += 16;
    }
    return opoint;
}

// Besides returning the point, this records in core_flags_ whether the block now observes a CPU
// trace point. set_cpu_block_ptu_ctrl decides on that flag alone, so each read here affects what a
// later program-trace write does.
void CZeptConfigRegsK3g::get_cpu_block_opoint(uint32_t block, uint32_t* opoint) {
    *opoint = 0;
    if (block >= block_count()) return;
    *opoint = lane_opoint(block);
    core_flags_[block] = is_cpu_trace_opoint(*opoint) ? 1 : 0;
}

// Only this lane's slices are rewritten, by read-modify-write: 4 bits of MUX, 2 bits of MUXTCRC
// and 6 bits of PALTIMER. Other lanes and the data-read flags in bits 16 and up of MUXTCRC are
// kept. Inputs wider than a slice are masked to it.
void CZeptConfigRegsK3g::write_lane(uint32_t block, uint32_t code, uint32_t side,
                                    uint32_t side_class) {
    const BlockPlace p = place_of(block);
    const uint32_t mux = p.module + k3g_regs::zept4p_mux.number;
    const uint32_t crc = p.module + k3g_regs::zept4p_muxtcrc.number;
    const uint32_t pal = p.module + k3g_regs::zept4p_paltimer.number;
    put(mux, (reg(mux) & ~(0xFu << (8 * p.lane))) | ((code & 0xF) << (8 * p.lane)));
    put(crc, (reg(crc) & ~(3u << (2 * p.lane))) | ((side & 3) << (2 * p.lane)));
    put(pal, (reg(pal) & ~(0x3Fu << (8 * p.lane))) | ((side_class & 0x3F) << (8 * p.lane)));
}

// Read-only configurations and blocks out of range are ignored. The cpu_trace_ bookkeeping below
// runs before the source search at the end.
void CZeptConfigRegsK3g::set_cpu_block_opoint(uint32_t block, uint32_t opoint) {
    if (is_read_only() || block >= block_count()) return;
    begin_set();
    // Read through the getter: it also refreshes the block's core flag to the point it leaves, so
    // a program-trace setter that follows without a read of its own sees the flag of that point.
    uint32_t old = 0;
    get_cpu_block_opoint(block, &old);
    if (opoint != old) {
        // Only a real change of point releases the old one. Setting the current point again keeps
        // its cpu_trace_ entry and exclusion setting.
        if (is_cpu_opoint(old)) cpu_trace_.clear(old);
        // The exclusion of the core's context-save-area accesses is a setting of its CPU point.
        if (is_cpu_trace_opoint(static_cast<int>(old)) && cpu_trace_.has_core(old))
            cpu_trace_.set_exclude_csa(old, false);
        if (old == opoint_otgb) cpu_trace_.otgb_removed();
    }
    // Each selection of a core point sets its source to 0xFF, including a repeat of the current
    // point. get_cpu_block_ptu_ctrl inverts that source and reports a core trace mask of 0.
    if (is_cpu_opoint(opoint)) cpu_trace_.set_source(opoint, 0xFF);
    if (opoint == opoint_otgb) cpu_trace_.otgb_added();
    // Point 0 releases the block: its trace core goes back to defaults, keeping a TCX block's
    // reset trigger, and the lane is then written with code 0.
    if (opoint == 0) reset_trace_core(block);

    uint32_t side = 0;
    uint32_t side_class = 0;
    side_of(opoint, &side, &side_class);
    uint32_t code = 0;
    if (opoint != 0) {
        // A core point is searched in the table in its base form from cpu_opoint. The variant is
        // carried by the side and class that side_of computed above.
        const uint32_t wanted = is_cpu_opoint(opoint) ? cpu_opoint(opoint) : opoint;
        const uint32_t column = place_of(block).column;
        const uint32_t* table = source_table();
        // row starts one past the end, so a failed search is detectable. The first matching row
        // wins; for example, a match in row 3 gives code 11.
        uint32_t row = source_rows;
        for (uint32_t r = 0; r < source_rows; ++r) {
            if (table[source_columns * r + column] == wanted) {
                row = r;
                break;
            }
        }
        if (row == source_rows) return;  // the block cannot select it: the lane stays as it is
        code = row + first_code;
    }
    write_lane(block, code, side, side_class);
}

// Every per-core register below the offset of IPRNG5 is restored to its default. IPRNG5 and
// anything after it are left unchanged.
void CZeptConfigRegsK3g::reset_trace_core(uint32_t block) {
    const uint32_t evt13 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(13)));
    const uint32_t act16 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(16)));
    const uint32_t act19 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(19)));
    const uint32_t keep_evt13 = reg(evt13);
    const uint32_t keep_act16 = reg(act16);
    // Only bits 16..23 of ACT19 are kept for a TCX block. Its other bytes, including byte 0 that
    // the trace-record setting uses, return to their defaults.
    const uint32_t keep_act19 = reg(act19) & 0x00FF0000u;
    for (uint32_t rel = 0; rel < k3g::in_core(k3g_regs::zept4p_tcxiprng5); ++rel)
        restore_default(block_reg(block, rel));
    // The TCX trace cores of both modules carry the module's reset trigger, which outlives the
    // release of the block.
    if (block_is_tcx(block)) {
        put(evt13, keep_evt13);
        put(act16, keep_act16);
        put(act19, keep_act19);
    }
}

// ----- finding a block for a point --------------------------------------------------------------

bool CZeptConfigRegsK3g::block_can_observe(uint32_t block, uint32_t opoint) const {
    // Point 0 is never observable, so callers never pick a block for it. Otherwise this is the
    // same column scan that set_cpu_block_opoint performs.
    if (opoint == 0) return false;
    const uint32_t wanted = is_cpu_opoint(opoint) ? cpu_opoint(opoint) : opoint;
    const uint32_t column = place_of(block).column;
    const uint32_t* table = source_table();
    for (uint32_t r = 0; r < source_rows; ++r) {
        if (table[source_columns * r + column] == wanted) return true;
    }
    return false;
}

// Tries to place a point on some block and returns true when the point ends up observed. The spb
// point counts as done whenever has_spb_opoint reports it, with no block involved.
bool CZeptConfigRegsK3g::setup_opoint(uint32_t opoint) {
    if (!begin_set()) return false;
    if (opoint == opoint_spb && has_spb_opoint()) return true;
    const uint32_t blocks = block_count();
    if (is_cpu_opoint(opoint)) {
        // A core is observed by at most one block, in one of its forms.
        for (uint32_t b = 0; b < blocks; ++b) {
            uint32_t o = 0;
            get_cpu_block_opoint(b, &o);
            // If another block already observes the same core in a different form, the call
            // returns false instead of switching that block. The same form returns true.
            if (is_cpu_opoint(o) && cpu_opoint(o) == cpu_opoint(opoint)) return o == opoint;
        }
    } else if (opoint != 0) {
        for (uint32_t b = 0; b < blocks; ++b) {
            uint32_t o = 0;
            get_cpu_block_opoint(b, &o);
            if (o == opoint) return true;  // already observed: no second block
        }
    }

    // A free block that can select the point is taken at once. Blocks that hold a core are never
    // disturbed. Blocks that hold another point become candidates: the first one found goes in
    // slot 0, and slot 1 ends with the last one found. For point 0 no block qualifies, so the call
    // returns false.
    int32_t candidate[2] = {-1, -1};
    for (uint32_t b = 0; b < blocks; ++b) {
        if (!block_can_observe(b, opoint)) continue;
        uint32_t o = 0;
        get_cpu_block_opoint(b, &o);
        if (is_cpu_opoint(o)) continue;
        if (o == 0) {
            set_cpu_block_opoint(b, opoint);
            return true;
        }
        if (candidate[0] < 0) {
            candidate[0] = static_cast<int32_t>(b);
        } else {
            candidate[1] = static_cast<int32_t>(b);
        }
    }
    // Candidates are tried in order. vacate_block calls setup_opoint again for the displaced
    // point, and the block is taken only when that succeeds.
    for (int32_t c : candidate) {
        if (c < 0) continue;
        const uint32_t b = static_cast<uint32_t>(c);
        if (vacate_block(b)) {
            set_cpu_block_opoint(b, opoint);
            return true;
        }
    }
    return false;
}

// Moves the block's current point to another block so that this block becomes free. The lane
// registers are put back if the move fails.
bool CZeptConfigRegsK3g::vacate_block(uint32_t block) {
    const uint32_t moved = lane_opoint(block);
    const BlockPlace p = place_of(block);
    const uint32_t mux = reg(p.module + k3g_regs::zept4p_mux.number);
    const uint32_t crc = reg(p.module + k3g_regs::zept4p_muxtcrc.number);
    const uint32_t pal = reg(p.module + k3g_regs::zept4p_paltimer.number);

    // Hold the block with the core of its own trace core (source code 8) so that the search for
    // a new block skips it. Only the lane is written: the per-core trace registers are not
    // touched, so a device that lacks that core (the fourth block of a three-core device) cannot
    // have another core's set-up changed through it.
    if (!is_cpu_opoint(source_table()[p.column])) return false;
    // This records which blocks already observe the point, so that the block which picks it up can
    // be found afterwards.
    bool observed_before[max_blocks] = {};
    for (uint32_t b = 0; b < block_count(); ++b) observed_before[b] = lane_opoint(b) == moved;
    // Code 8 with side 0 and class 4 is what side_of gives for points 192..197 and 207. The
    // recursive setup_opoint skips this block because its point is now a CPU point.
    write_lane(block, first_code, 0, 4);

    // On failure, the three lane registers are written back whole from the copies taken before the
    // hold.
    if (!setup_opoint(moved)) {
        put(p.module + k3g_regs::zept4p_mux.number, mux);
        put(p.module + k3g_regs::zept4p_muxtcrc.number, crc);
        put(p.module + k3g_regs::zept4p_paltimer.number, pal);
        return false;
    }
    // The observation settings go with the point to its new block.
    for (uint32_t b = 0; b < block_count(); ++b) {
        if (b != block && !observed_before[b] && lane_opoint(b) == moved) {
            move_trace_core(block, b);
            break;
        }
    }
    // The lane is cleared and the trace core reset only after the copy, so the settings are moved
    // before they are lost.
    write_lane(block, 0, 0, 0);
    reset_trace_core(block);
    return true;
}

// Copies each per-core register below the offset of IPRNG5 from one block to the other. The source
// registers are not cleared here; vacate_block resets them afterwards.
void CZeptConfigRegsK3g::move_trace_core(uint32_t from, uint32_t to) {
    // The reset trigger of a TCX trace core belongs to the module: it neither leaves nor is
    // overwritten.
    const bool keep_reset = block_is_tcx(from) || block_is_tcx(to);
    const uint32_t act19 = k3g::in_core(k3g_regs::zept4p_tcxact(19));
    for (uint32_t rel = 0; rel < k3g::in_core(k3g_regs::zept4p_tcxiprng5); ++rel) {
        const uint32_t src = reg(block_reg(from, rel));
        const uint32_t dst = block_reg(to, rel);
        if (keep_reset && (rel == k3g::in_core(k3g_regs::zept4p_tcxevt(13)) ||
                           rel == k3g::in_core(k3g_regs::zept4p_tcxact(16))))
            continue;
        if (keep_reset && rel == act19) {
            // Byte 2 of ACT19 stays with the target block, and the other three bytes come from the
            // source.
            put(dst, (src & ~0x00FF0000u) | (reg(dst) & 0x00FF0000u));
            continue;
        }
        put(dst, src);
    }
    // The data-read flag moves from one lane to the other too.
    const BlockPlace pf = place_of(from);
    const BlockPlace pt = place_of(to);
    const uint32_t from_crc = pf.module + k3g_regs::zept4p_muxtcrc.number;
    // A lane's data-read flag is bit 16+lane of MUXTCRC. The flag is cleared on the source lane
    // and set or cleared on the target to match; for example, moving from lane 1 to lane 3 moves
    // bit 17 to bit 19.
    const uint32_t from_bit = 1u << (16 + pf.lane);
    const bool read_flag = (reg(from_crc) & from_bit) != 0;
    put(from_crc, reg(from_crc) & ~from_bit);
    const uint32_t crc = pt.module + k3g_regs::zept4p_muxtcrc.number;
    const uint32_t bit = 1u << (16 + pt.lane);
    put(crc, read_flag ? (reg(crc) | bit) : (reg(crc) & ~bit));
}

// ----- program trace and instruction-pointer trigger ---------------------------------------------

void CZeptConfigRegsK3g::get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) {
    // The output is zeroed first, so a block out of range, or one not on a CPU trace point, comes
    // back as all zeros.
    std::memset(out, 0, sizeof *out);
    if (block >= block_count()) return;
    uint32_t o = 0;
    get_cpu_block_opoint(block, &o);
    if (!is_cpu_trace_opoint(o)) return;

    // The core trace mask is the bitwise complement of the source kept in cpu_trace_, so a source
    // of 0xFF reads as mask 0.
    out->core_trace_mask = static_cast<uint8_t>(~cpu_trace_.get_source(o));

    const uint32_t act6 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(6))));
    const uint32_t act7 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(7))));
    const uint32_t act8 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(8))));
    const uint32_t evt8n = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(8)));
    const uint32_t evt8 = reg(evt8n);
    // The mode is matched against the exact ACT6..ACT8 patterns that encode_ptu writes, and
    // anything else is complex. If all three actions are zero but EVT8 is neither zero nor covers
    // the disabled mask, the result is complex.
    if (act6 == 0 && act7 == 0 && act8 == 0 &&
        (evt8 == 0 || (evt8 & ptu_disabled_event) == ptu_disabled_event)) {
        out->pobptm = ZCTRL_POBPTM_DISABLED;
    } else if (act6 == ptu_on && act7 == 0 && act8 == ptu_on) {
        out->pobptm = ZCTRL_POBPTM_INSTR;
    } else if (act6 == ptu_on && act7 == 0 && (act8 == 0 || act8 == flow_action)) {
        out->pobptm = ZCTRL_POBPTM_FLOW;
    } else if (act6 == 0 && act7 == ptu_on && act8 == 0) {
        out->pobptm = ZCTRL_POBPTM_FUNC;
    } else {
        out->pobptm = ZCTRL_POBPTM_COMPLEX;
    }

    // Windows are read only when EVT8 is non-zero. Field r+2 equal to 1 marks window r as used,
    // and its end is bound plus range; for example, bound 0x1000 and range 0x200 give end 0x1200.
    if (evt8 != 0) {
        zctrl_addr_range_st windows[3] = {};
        for (uint32_t r = 0; r < 3; ++r) {
            if (field(evt8n, r + 2) != 1) continue;
            const uint32_t bnd = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxipbnd(r))));
            windows[r] = {ZCTRL_RANGE_OO, bnd,
                          bnd + reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxiprng(r))))};
        }
        out->statecdtn_ip = field_to_statecdtn(field(evt8n, 14));
        windows_to_ranges(windows, out->ar_ip);
    }

    const uint32_t evt5n = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(5)));
    const uint32_t evt5 = reg(evt5n);
    // An EVT5 of zero leaves the trigger fields at zero.
    if (evt5 == 0) return;
    if ((evt5 & ip_trigger_event) != ip_trigger_event) {
        out->tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    // Field value 1 maps to ZCTRL_RANGE_OO, 2 maps to ZCTRL_RANGE_IN, and any other value maps to
    // 0. The trigger window comes from bound 3 plus range 3.
    const uint32_t range = field(evt5n, 4);
    out->ar_ip_tg.ctrl = 0;
    if (range == 1) out->ar_ip_tg.ctrl = ZCTRL_RANGE_OO;
    if (range == 2) out->ar_ip_tg.ctrl = ZCTRL_RANGE_IN;
    out->ar_ip_tg.start = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxipbnd(3))));
    out->ar_ip_tg.end =
        out->ar_ip_tg.start + reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxiprng(3))));
    out->statecdtn_ip_tg = field_to_statecdtn(field(evt5n, 14));

    const uint32_t act17 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(17))));
    // ACT17 is classed as 0 when clear, 4 when it holds exactly the watch action, and 255
    // otherwise. This class, the ACT19 record byte and byte 0 of ACT23 together choose the action
    // through combine_tgact.
    const uint32_t watch = act17 == 0 ? 0u : (act17 == ip_watch_action ? 4u : 255u);
    const uint32_t record = read_record_byte(block, 0, ip_watch_action);
    const uint32_t stamp = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(23)))) & 0xFF;
    uint32_t base = ZCTRL_TGACT_COMPLEX;
    if (watch == 0 && stamp == 0) base = ZCTRL_TGACT_COND_4DT;
    if (watch == 0 && stamp == ip_timestamp_code) base = ZCTRL_TGACT_TIMESTAMP;
    if (watch == 4) base = ZCTRL_TGACT_WATCHPOINT;
    uint32_t tgact = combine_tgact(base, watch, record);
    // A watchpoint becomes WP_WITH_TS when byte 0 of ACT23 holds the timestamp code, and complex
    // when it holds any other non-zero value.
    if (tgact == ZCTRL_TGACT_WATCHPOINT && stamp != 0) {
        tgact = stamp == ip_timestamp_code ? ZCTRL_TGACT_WP_WITH_TS : ZCTRL_TGACT_COMPLEX;
    }
    out->tgact = tgact;

    // The trigger entry is cleared for every decoded trigger. It is filled only for the three
    // actions that load ACT17, and its text is written into this block's slot of ip_trigger_text_.
    TriggerInfo* ti = get_trigger_info(o, 6);
    if (ti == nullptr) return;
    std::memset(ti, 0, sizeof *ti);
    if (tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
        tgact == ZCTRL_TGACT_WP_WITH_TS) {
        char* text = ip_trigger_text_[block];
        text[0] = '\0';
        format_ip_condition(text, trigger_text_size, out->statecdtn_ip_tg, &out->ar_ip_tg);
        ti->opoint = o;
        ti->name = "Trig CPU IP";
        ti->text = text;
        ti->rec_trigger = tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
    }
}

void CZeptConfigRegsK3g::set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) {
    if (!begin_set() || block >= block_count()) return;
    // The core flag is the one the last read of the block's point left.
    if (core_flags_[block]) {
        encode_ptu(block, *in);
        // The source is stored as the complement of the mask, which undoes the complement applied
        // on read.
        cpu_trace_.set_source(lane_opoint(block), static_cast<uint8_t>(~in->core_trace_mask));
    } else {
        zeptcl_ptu_ctrl_st off;
        std::memset(&off, 0, sizeof off);
        encode_ptu(block, off);
    }
}

void CZeptConfigRegsK3g::encode_ptu(uint32_t block, const zeptcl_ptu_ctrl_st& p) {
    const uint32_t act6 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(6)));
    const uint32_t act7 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(7)));
    const uint32_t act8 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(8)));
    const uint32_t evt8 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(8)));
    // EVT8 is set to all ones first, and the window and state fields are then written over it. A
    // mode outside the four listed cases, such as complex, leaves ACT6..ACT8 as they were.
    put(evt8, 0xFFFFFFFFu);
    switch (p.pobptm) {
        case ZCTRL_POBPTM_INSTR:
            put(act6, ptu_on);
            put(act7, 0);
            put(act8, ptu_on);
            break;
        case ZCTRL_POBPTM_FLOW:
            put(act6, ptu_on);
            put(act7, 0);
            put(act8, flow_action);
            break;
        case ZCTRL_POBPTM_FUNC:
            put(act6, 0);
            put(act7, ptu_on);
            put(act8, 0);
            break;
        case ZCTRL_POBPTM_DISABLED:
            put(act6, 0);
            put(act7, 0);
            put(act8, 0);
            break;
        default: break;
    }

    zctrl_addr_range_st windows[3];
    ranges_to_windows(p.ar_ip, windows);
    // Only windows that ranges_to_windows marks ZCTRL_RANGE_OO are written. The range register
    // holds end minus start, so a window from 0x1000 to 0x1200 stores 0x200.
    for (uint32_t r = 0; r < 3; ++r) {
        if (windows[r].ctrl != ZCTRL_RANGE_OO) continue;
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxipbnd(r))), windows[r].start);
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxiprng(r))),
            windows[r].end - windows[r].start);
        set_field(evt8, r + 2, 1);
    }
    // An unknown state condition leaves field 14 as the all-ones write left it.
    bool ok = false;
    const uint32_t state = statecdtn_to_field(p.statecdtn_ip, &ok);
    if (ok) set_field(evt8, 14, state);

    const uint32_t tgact = p.tgact;
    // A complex action leaves EVT5, ACT17, ACT19, ACT23 and trigger window 3 untouched.
    if (tgact == ZCTRL_TGACT_COMPLEX) return;
    // The record byte is written first: it is cleared for the disabled, watchpoint, timestamp and
    // conditional actions, and ORed with the watch code for trace recording.
    write_record_byte(block, 0, ip_watch_action, tgact);
    const uint32_t evt5 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(5)));
    // EVT5, bound 3, range 3 and ACT17 are cleared, so only the chosen action's settings remain
    // afterwards.
    put(evt5, 0);
    put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxipbnd(3))), 0);
    put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxiprng(3))), 0);
    put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(17))), 0);
    if (tgact != ZCTRL_TGACT_DISABLED) {
        if (tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
            tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP ||
            tgact == ZCTRL_TGACT_COND_4DT) {
            // EVT5 gets the trigger event pattern for the listed actions. Any other action gets
            // only the range and state fields, set on top of zero.
            put(evt5, ip_trigger_event);
        }
        if (p.ar_ip_tg.ctrl == ZCTRL_RANGE_IN) set_field(evt5, 4, 2);
        if (p.ar_ip_tg.ctrl == ZCTRL_RANGE_OO) set_field(evt5, 4, 1);
        // COND_4DT keeps no state condition in field 14.
        if (tgact != ZCTRL_TGACT_COND_4DT) {
            const uint32_t value = statecdtn_to_field(p.statecdtn_ip_tg, &ok);
            if (ok) set_field(evt5, 14, value);
        }
        // A range control of 0 leaves bound 3 and range 3 at the zero written above.
        if (p.ar_ip_tg.ctrl != 0) {
            put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxipbnd(3))), p.ar_ip_tg.start);
            put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxiprng(3))),
                p.ar_ip_tg.end - p.ar_ip_tg.start);
        }
    }
    if (tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
        tgact == ZCTRL_TGACT_WP_WITH_TS) {
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(17))), ip_watch_action);
    }
    // Only byte 0 of ACT23 is set here: it holds the timestamp code for the two timestamp actions
    // and zero otherwise.
    const uint32_t act23 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(23)));
    uint32_t stamp = reg(act23) & ~0xFFu;
    if (tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP)
        stamp |= ip_timestamp_code;
    put(act23, stamp);
}

// The record byte is decoded only when MCXEVT0 can be read and holds marker_not_set. A failed
// read, or any other non-zero marker, gives complex. With marker 0, the whole of ACT19 must be
// zero to read as 0.
uint32_t CZeptConfigRegsK3g::read_record_byte(uint32_t block, uint32_t byte, uint32_t code) const {
    uint32_t marker = 0;
    if (!get_masked(k3g_regs::zept4p_mcxevt(0).number, &marker)) return ZCTRL_TGACT_COMPLEX;
    const uint32_t act19 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(19))));
    if (marker == 0) return act19 == 0 ? 0u : static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX);
    if (marker != marker_not_set) return ZCTRL_TGACT_COMPLEX;
    // The byte selects the shift: byte 0 shifts by 0 and byte 2 by 16. The value reads as
    // TRACE_REC only when it equals the code exactly.
    const uint32_t value = (act19 >> (8 * byte)) & 0xFF;
    if (value == 0) return 0;
    return value == code ? static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC)
                         : static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX);
}

// Any action not listed below, complex included, leaves ACT19 unchanged.
void CZeptConfigRegsK3g::write_record_byte(uint32_t block, uint32_t byte, uint32_t code,
                                           uint32_t tgact) {
    const uint32_t number = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(19)));
    const uint32_t shift = 8 * byte;
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED:
        case ZCTRL_TGACT_WATCHPOINT:
        case ZCTRL_TGACT_WP_WITH_TS:
        case ZCTRL_TGACT_TIMESTAMP:
        case ZCTRL_TGACT_COND_4DT: put(number, reg(number) & ~(0xFFu << shift)); break;
        // The OR adds the code but does not clear bits already set in that byte.
        case ZCTRL_TGACT_TRACE_REC: put(number, reg(number) | (code << shift)); break;
        default: break;
    }
}

// ----- status trace, call flow, context-save-area exclusion --------------------------------------

uint32_t CZeptConfigRegsK3g::get_cpu_block_dcu(uint32_t block) {
    if (block >= block_count()) return ZCTRL_DIENC_DISABLED;
    const uint32_t evt10 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(10))));
    const uint32_t act0 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(0))));
    if (evt10 == dcu_event && act0 == dcu_action) return ZCTRL_DIENC_ENABLED;
    if (evt10 == 0 && act0 == 0) return ZCTRL_DIENC_DISABLED;
    return ZCTRL_DIENC_COMPLEX;
}

void CZeptConfigRegsK3g::set_cpu_block_dcu(uint32_t block, uint32_t dienc) {
    // Values other than enabled and disabled, such as complex, change nothing.
    if (!begin_set() || block >= block_count()) return;
    if (dienc == ZCTRL_DIENC_ENABLED) {
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(10))), dcu_event);
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(0))), dcu_action);
    } else if (dienc == ZCTRL_DIENC_DISABLED) {
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(10))), 0);
        put(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(0))), 0);
    }
}

// The exclusion is keyed by point rather than by block, because it is held in cpu_trace_ under the
// point.
void CZeptConfigRegsK3g::get_cpu_block_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* out) {
    std::memset(out, 0, sizeof *out);
    if (cpu_trace_.get_exclude_csa(opoint)) out->ctrl = ZCTRL_RANGE_OO;
}

void CZeptConfigRegsK3g::set_cpu_block_dtu_exclude_csa(uint32_t opoint,
                                                       const zctrl_addr_range_st* in) {
    if (is_read_only()) return;
    cpu_trace_.set_exclude_csa(opoint, in->ctrl == ZCTRL_RANGE_OO);
}

uint8_t CZeptConfigRegsK3g::get_cpu_block_cft(uint32_t block, uint8_t* unconditional,
                                              uint16_t* field_high, uint16_t* field_low) {
    *unconditional = 0;
    *field_high = 0;
    *field_low = 0;
    if (block >= block_count()) return 0;
    // Call-flow settings are reported only when ACT6 and ACT8 are both zero. Otherwise, or when
    // ACT7 neither equals ptu_on nor has any 0x60 bits, the call returns 0 with all outputs at
    // zero.
    if (reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(6)))) != 0 ||
        reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(8)))) != 0)
        return 0;
    const uint32_t act7 = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(7))));
    bool all = false;
    // When ACT7 equals ptu_on, the flow is unconditional only if EVT8 is all ones. Otherwise, any
    // byte of ACT7 with both 0x60 bits set makes it unconditional; for example, ACT7 0x00006000
    // has byte 1 equal to 0x60.
    if (act7 == ptu_on) {
        all = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(8)))) == 0xFFFFFFFFu;
    } else if ((act7 & 0x60606060u) != 0) {
        for (uint32_t i = 0; i < 4; ++i) {
            if (((act7 >> (8 * i)) & 0x60) == 0x60) all = true;
        }
    } else {
        return 0;
    }
    // The two ten-bit fields are bits 16..25 and bits 0..9 of CFT.
    const uint32_t cft = reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxcft)));
    *field_high = static_cast<uint16_t>((cft >> 16) & 0x3FF);
    *field_low = static_cast<uint16_t>(cft & 0x3FF);
    uint32_t o = 0;
    get_cpu_block_opoint(block, &o);
    const uint8_t source = cpu_trace_.get_source(o);
    // This read also refreshes the block's core flag. A core source other than 0 or 0xFF clears
    // the unconditional flag.
    if (source != 0 && source != 0xFF) all = false;
    *unconditional = all ? 1 : 0;
    return 1;
}

}  // namespace zept
