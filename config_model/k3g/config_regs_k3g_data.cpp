// Generation-3 configuration class: data observation (which bus accesses a block traces) and the
// data trigger, for the trace core of a CPU observation block and, on device 0x1021E083 only, for
// the SPB registers of ZEPT2P that serve point 176.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_model/refusal_texts.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_model/texts/comparison_expr.h"
#include "config_regs_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

// Register numbers of one data-observation unit: a block's trace core or the SPB.
struct CZeptConfigRegsK3g::DataRegs {
    // Set only by spb_data_regs. It selects the SPB paths in the methods below: no high data
    // words, the record byte kept in spbact(10), a sign-bit limit of 16 instead of 32, no clearing
    // of bit 31 of the access masks in set_ranges, and no core_flags_ step in set_bus_master.
    bool spb;
    uint32_t obs_bnd[3], obs_rng[3];  // observation windows
    uint32_t obs_evt;                 // event register of the observation
    // Window k uses field obs_range_field + k of obs_evt. A value of 1 there means the window is
    // in use: fields 6 to 8 on a CPU block, 0 to 2 on the SPB.
    uint32_t obs_range_field;         // field of window 0 (the next two follow)
    // The bus-master field holds 2 for "only", 1 for "all but" and 0 for off; set_bus_master
    // writes these values and get_bus_master reads them back.
    uint32_t master_field;            // bus-master field of obs_evt
    uint32_t ac_bnd0, ac_rng0;        // bus-master qualifier
    uint32_t ac_msk[4];               // the four access masks (ac_msk[0]: bus-master qualifier)
    uint32_t act_wd, act_wa, act_rd, act_ra;  // access-mode actions
    uint32_t tg_bnd, tg_rng;                  // trigger address range
    uint32_t wd_bnd, wd_rng, wd_msk, wd_sgn;  // trigger data comparison, low words
    uint32_t wdh_bnd, wdh_rng, wdh_msk;       // high words (CPU blocks only)
    uint32_t tg_evt;                          // trigger event register
    // set_data_trigger writes this value whole into tg_evt before setting single fields.
    // get_data_trigger decodes tg_evt only when every bit of this value is set in it, and
    // otherwise reports a non-zero register as complex.
    uint32_t tg_event_value;                  // its set value
    uint32_t tg_range_field, tg_data_field;
    uint32_t ac_bnd1, ac_rng1, ac_msk1;  // trigger access kind
    uint32_t tg_act;                     // trigger action register
    // get_data_trigger compares tg_act and the record byte against this code, and set_data_trigger
    // writes it into both.
    uint32_t tg_code;                    // its code (and that of the record-trigger byte)
    uint32_t ts_reg;                     // time-stamp action register (bits 8-15 used)
    uint32_t ts_code;                    // its time-stamp value
};

namespace {

// Field index of the state condition, the same in obs_evt and tg_evt.
constexpr uint32_t state_cond_field = 14;
// Field of tg_evt that holds the instruction-pointer trigger condition; it is read and written
// only for CPU blocks.
constexpr uint32_t ip_field = 4;
// Bit 31 of the access masks: set_ranges (CPU blocks) and set_spb_dtu_ctrl clear it, while
// set_bus_master keeps the value it already holds in ac_msk[0].
constexpr uint32_t bit31 = 0x80000000u;
constexpr uint32_t rw = 0x6000u;  // bits 13-14: read/write qualifier of the access registers
constexpr uint32_t access_write_bit = 0x2000u;
constexpr uint32_t access_read_bit = 0x4000u;

// get_cpu_block_dtu_ctrl accepts only 0 or one of these three values in an action register; any
// other non-zero value reads back as a complex mode.
constexpr uint32_t block_used = 0xC6u;            // access-mode action, address qualification
constexpr uint32_t block_used_pq = 0xC80000u;     // program qualification only
constexpr uint32_t block_used_pq_or = 0xC800C6u;  // program qualification or address
// Value an SPB action register holds when its access mode is in use; any value other than 0 or
// this one makes get_spb_dtu_ctrl report a complex mode.
constexpr uint32_t spb_used = 192;

// Which of the four access-mode actions (WD, WA, RD, RA) a data trace mode uses.
struct AccessMode {
    // Data trace mode that one row of access_modes stands for.
    uint32_t obdtm;
    bool wd, wa, rd, ra;
};
// clang-format off
constexpr AccessMode access_modes[] = {
    {ZCTRL_OBDTM_DISABLED, false, false, false, false},
    {ZCTRL_OBDTM_A__W, false, true, false, false},
    {ZCTRL_OBDTM_A_R, false, false, false, true},
    {ZCTRL_OBDTM_A_RW, false, true, false, true},
    {ZCTRL_OBDTM_AD_W, true, true, false, false},
    {ZCTRL_OBDTM_ADR, false, false, true, true},
    {ZCTRL_OBDTM_ADRW, true, true, true, true},
};
// clang-format on

const AccessMode* find_access_mode(uint32_t obdtm) {
    // Returns the first row whose mode matches, or nullptr for a mode the table lacks, such as the
    // complex one; the set operations then leave the action registers unwritten.
    for (const AccessMode& m : access_modes) {
        if (m.obdtm == obdtm) return &m;
    }
    return nullptr;
}

// Reverse lookup from the four used flags. A pattern the table lacks gives nullptr, and the caller
// reads that as complex. For example, WD alone matches no row, because AD_W needs WA too. All four
// false gives the disabled row.
const AccessMode* find_access_pattern(bool wd, bool wa, bool rd, bool ra) {
    for (const AccessMode& m : access_modes) {
        if (m.wd == wd && m.wa == wa && m.rd == rd && m.ra == ra) return &m;
    }
    return nullptr;
}

// Only the write-only modes count here; the read/write modes are tested apart by is_rw_mode so
// that set_bus_master can encode them differently.
bool is_write_mode(uint32_t obdtm) {
    return obdtm == ZCTRL_OBDTM_A__W || obdtm == ZCTRL_OBDTM_AD_W;
}
bool is_read_mode(uint32_t obdtm) { return obdtm == ZCTRL_OBDTM_A_R || obdtm == ZCTRL_OBDTM_ADR; }
bool is_rw_mode(uint32_t obdtm) { return obdtm == ZCTRL_OBDTM_A_RW || obdtm == ZCTRL_OBDTM_ADRW; }

// Bus masters other than the cores: master code, and how the sub field is used.
enum class Sub { none, instance, channel };
// A row of other_masters: the enum value of the master, the 5-bit code the comparator holds for
// it, and how the 7-bit sub field is used.
struct Master {
    // For an instance master, the second instance is busma + 1, with sub value 1 in the
    // comparator.
    uint32_t busma;  // first (instance 0) value
    uint32_t code;
    Sub sub;
};
// clang-format off
constexpr Master other_masters[] = {
    {ZCTRL_BUSMA_DMA0, 8, Sub::channel},  {ZCTRL_BUSMA_DMA1, 9, Sub::channel},
    {ZCTRL_BUSMA_RDMA, 10, Sub::none},    {ZCTRL_BUSMA_HSSL0, 12, Sub::instance},
    {ZCTRL_BUSMA_GETH0, 13, Sub::instance}, {ZCTRL_BUSMA_DRET0, 14, Sub::instance},
    {ZCTRL_BUSMA_CBS, 15, Sub::none},     {ZCTRL_BUSMA_LETH0, 17, Sub::instance},
    {ZCTRL_BUSMA_PPU0, 20, Sub::none},    {ZCTRL_BUSMA_RIF0, 23, Sub::instance},
    {ZCTRL_BUSMA_RMEM, 24, Sub::none},    {ZCTRL_BUSMA_SDMMC0, 25, Sub::none},
    {ZCTRL_BUSMA_XSPI0, 26, Sub::none},   {ZCTRL_BUSMA_GTM0, 27, Sub::none},
    {ZCTRL_BUSMA_MCXCAN0, 28, Sub::none}, {ZCTRL_BUSMA_PCIE0, 29, Sub::instance},
    {ZCTRL_BUSMA_TRIF, 30, Sub::none},
};
// clang-format on
// Read back as complex: the master can be written but not told apart when read.
constexpr uint32_t write_only_code = 28;

// Encodes the state condition for the field: IN gives 2, OO gives 1, and anything else gives 3. ok
// is false for values above OO, and callers then leave the field as their earlier whole-register
// put left it.
uint32_t statecdtn_field(uint32_t statecdtn, bool* ok) {
    *ok = statecdtn <= ZCTRL_STATECDTN_OO;
    return statecdtn == ZCTRL_STATECDTN_IN ? 2u : (statecdtn == ZCTRL_STATECDTN_OO ? 1u : 3u);
}

// Inverse of statecdtn_field. 1 and 2 are decoded, and 0, 3 and any other value read back as no
// condition, so a written "no condition" (3) round-trips.
uint32_t field_statecdtn(uint32_t value) {
    if (value == 1) return ZCTRL_STATECDTN_OO;
    if (value == 2) return ZCTRL_STATECDTN_IN;
    return ZCTRL_STATECDTN_NOCO;
}

// True when the record holds the initial values of a data-observation record (compared field by
// field, so that padding bytes of the caller's record do not matter).
bool is_fresh(const zeptcl_dtu_ctrl_st& d) {
    // Reference record built by the same init_dtu_ctrl that the get operations use, so "fresh"
    // means exactly what a get of an untouched record returns.
    zeptcl_dtu_ctrl_st fresh;
    init_dtu_ctrl(fresh);
    const zeptcl_dtu_ctrl_tq_st& a = d.tq;
    const zeptcl_dtu_ctrl_tq_st& b = fresh.tq;
    auto same_range = [](const zctrl_addr_range_st& x, const zctrl_addr_range_st& y) {
        return x.ctrl == y.ctrl && x.start == y.start && x.end == y.end;
    };
    // Only the first two address ranges take part in the comparison.
    if (a.statecdtn != b.statecdtn || a.obdtm != b.obdtm || a.dtubmq != b.dtubmq ||
        a.busma != b.busma || a.busma_sub != b.busma_sub || a.busma_qual1 != b.busma_qual1 ||
        a.busma_qual2 != b.busma_qual2 || a.rqdop != b.rqdop ||
        !same_range(a.ar_data[0], b.ar_data[0]) || !same_range(a.ar_data[1], b.ar_data[1])) {
        return false;
    }
    const zeptcl_dtu_ctrl_trig_st& t = d.trig;
    const zeptcl_dtu_ctrl_trig_st& u = fresh.trig;
    return t.statecdtn == u.statecdtn && t.ip_trig_condition == u.ip_trig_condition &&
           t.tgact == u.tgact && same_range(t.ar, u.ar) && t.dr.ctrl == u.dr.ctrl &&
           t.dr.decimal == u.dr.decimal && t.dr.sign_bit == u.dr.sign_bit &&
           t.dr.start == u.dr.start && t.dr.end == u.dr.end && t.dr.mask == u.dr.mask &&
           t.acctp == u.acctp;
}

}  // namespace

// Fills a DataRegs with the register numbers of one CPU block's trace core, not their contents.
// The trigger uses address window 5, event register 4 and actions 18 and 23, so it stays clear of
// observation windows 0 to 2 and event 6. The field indices match that layout.
CZeptConfigRegsK3g::DataRegs CZeptConfigRegsK3g::block_data_regs(uint32_t block) const {
    DataRegs r{};
    r.spb = false;
    for (uint32_t k = 0; k < 3; ++k) {
        r.obs_bnd[k] = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxeabnd(k)));
        r.obs_rng[k] = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxearng(k)));
    }
    r.obs_evt = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(6)));
    r.obs_range_field = 6;
    r.master_field = 10;
    r.ac_bnd0 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacbnd(0)));
    r.ac_rng0 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacrng(0)));
    for (uint32_t k = 0; k < 4; ++k)
        r.ac_msk[k] = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacmsk(k)));
    r.act_wd = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(2)));
    r.act_wa = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(3)));
    r.act_rd = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(4)));
    r.act_ra = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(5)));
    r.tg_bnd = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxeabnd(5)));
    r.tg_rng = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxearng(5)));
    r.wd_bnd = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdbnd(0)));
    r.wd_rng = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdrng(0)));
    r.wd_msk = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdmsk(0)));
    r.wd_sgn = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdsgn(0)));
    r.wdh_bnd = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdhbnd(0)));
    r.wdh_rng = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdhrng(0)));
    r.wdh_msk = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxwdhmsk(0)));
    r.tg_evt = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxevt(4)));
    // Written whole by set_data_trigger and used as a match mask by get_data_trigger.
    r.tg_event_value = 0xCFB0FCFFu;
    r.tg_range_field = 8;
    r.tg_data_field = 9;
    r.ac_bnd1 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacbnd(1)));
    r.ac_rng1 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacrng(1)));
    r.ac_msk1 = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacmsk(1)));
    r.tg_act = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(18)));
    r.tg_code = 0xC4;
    r.ts_reg = block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxact(23)));
    r.ts_code = 0xC400;
    return r;
}

CZeptConfigRegsK3g::DataRegs CZeptConfigRegsK3g::spb_data_regs() const {
    // wdh_bnd, wdh_rng and wdh_msk stay zero from the value-initialisation; every use of them is
    // guarded by !r.spb.
    DataRegs r{};
    r.spb = true;
    for (uint32_t k = 0; k < 3; ++k) {
        r.obs_bnd[k] = k3g_regs::zept2p_spbeabnd(k).number;
        r.obs_rng[k] = k3g_regs::zept2p_spbearng(k).number;
    }
    r.obs_evt = k3g_regs::zept2p_spbevt(0).number;
    r.obs_range_field = 0;
    r.master_field = 8;
    r.ac_bnd0 = k3g_regs::zept2p_spbacbnd(0).number;
    r.ac_rng0 = k3g_regs::zept2p_spbacrng(0).number;
    for (uint32_t k = 0; k < 4; ++k) r.ac_msk[k] = k3g_regs::zept2p_spbacmsk(k).number;
    r.act_wd = k3g_regs::zept2p_spbact(2).number;
    r.act_wa = k3g_regs::zept2p_spbact(3).number;
    r.act_rd = k3g_regs::zept2p_spbact(4).number;
    r.act_ra = k3g_regs::zept2p_spbact(5).number;
    r.tg_bnd = k3g_regs::zept2p_spbeabnd(3).number;
    r.tg_rng = k3g_regs::zept2p_spbearng(3).number;
    r.wd_bnd = k3g_regs::zept2p_spbwdbnd(1).number;
    r.wd_rng = k3g_regs::zept2p_spbwdrng(1).number;
    r.wd_msk = k3g_regs::zept2p_spbwdmsk(1).number;
    r.wd_sgn = k3g_regs::zept2p_spbwdsgn(1).number;
    r.tg_evt = k3g_regs::zept2p_spbevt(1).number;
    // SPB counterpart of the trigger event value, with its own field positions below.
    r.tg_event_value = 0xCFFBF33Fu;
    r.tg_range_field = 3;
    r.tg_data_field = 5;
    r.ac_bnd1 = k3g_regs::zept2p_spbacbnd(1).number;
    r.ac_rng1 = k3g_regs::zept2p_spbacrng(1).number;
    r.ac_msk1 = k3g_regs::zept2p_spbacmsk(1).number;
    r.tg_act = k3g_regs::zept2p_spbact(7).number;
    r.tg_code = 0xC1;
    r.ts_reg = k3g_regs::zept2p_spbact(14).number;
    r.ts_code = 0xC100;
    return r;
}

// ----- address ranges and state condition --------------------------------------------------------

void CZeptConfigRegsK3g::get_ranges(const DataRegs& r, zeptcl_dtu_ctrl_tq_st& tq) const {
    // An all-zero event register means nothing was configured, so the initial ranges and state
    // condition of the record stay.
    if (reg(r.obs_evt) == 0) return;
    zctrl_addr_range_st windows[3] = {};
    for (uint32_t k = 0; k < 3; ++k) {
        // Only windows whose field is 1 are read back; any other field value leaves that window
        // zeroed, and so unused.
        if (field(r.obs_evt, r.obs_range_field + k) != 1) continue;
        const uint32_t bnd = reg(r.obs_bnd[k]);
        // The end is the bound plus the width register, in 32-bit arithmetic. For example, bound
        // 0x1000 with width 0xFF gives the range 0x1000 to 0x10FF.
        windows[k] = {ZCTRL_RANGE_OO, bnd, bnd + reg(r.obs_rng[k])};
    }
    tq.statecdtn = field_statecdtn(field(r.obs_evt, state_cond_field));
    windows_to_ranges(windows, tq.ar_data);
}

// Must run before set_bus_master: it rewrites obs_evt whole, which also wipes the bus-master field
// that set_bus_master sets afterwards.
void CZeptConfigRegsK3g::set_ranges(const DataRegs& r, const zeptcl_dtu_ctrl_tq_st& tq) {
    zctrl_addr_range_st windows[3];
    ranges_to_windows(tq.ar_data, windows);
    // All ones first, then single fields are set below; fields not set keep the all-ones value.
    put(r.obs_evt, 0xFFFFFFFFu);
    if (!r.spb) {
        for (uint32_t k = 0; k < 4; ++k) put(r.ac_msk[k], reg(r.ac_msk[k]) & ~bit31);
        // With data trace off, the windows and the bus-master qualifier go back to defaults, and
        // the window fields and state condition are not written.
        if (tq.obdtm == ZCTRL_OBDTM_DISABLED) {
            for (uint32_t k = 0; k < 3; ++k) {
                restore_default(r.obs_bnd[k]);
                restore_default(r.obs_rng[k]);
            }
            restore_default(r.ac_bnd0);
            restore_default(r.ac_rng0);
            return;
        }
        // set_bus_master, which both set operations call right after this, rewrites these three
        // registers in full.
        put(r.ac_msk[0], rw);
        put(r.ac_bnd0, access_write_bit);
        put(r.ac_rng0, access_read_bit);
    }
    for (uint32_t k = 0; k < 3; ++k) {
        // Only outside-or-on windows are written, matching get_ranges, which reads back only field
        // value 1.
        if (windows[k].ctrl != ZCTRL_RANGE_OO) continue;
        put(r.obs_bnd[k], windows[k].start);
        // Stored as a width, the inverse of get_ranges: start 0x1000 and end 0x10FF give 0xFF.
        put(r.obs_rng[k], windows[k].end - windows[k].start);
        set_field(r.obs_evt, r.obs_range_field + k, 1);
    }
    bool ok = false;
    const uint32_t state = statecdtn_field(tq.statecdtn, &ok);
    // On a state condition above OO the field keeps its all-ones value from the put above.
    if (ok) set_field(r.obs_evt, state_cond_field, state);
}

// ----- bus master ------------------------------------------------------------------------------

void CZeptConfigRegsK3g::get_bus_master(const DataRegs& r, zeptcl_dtu_ctrl_tq_st& tq) const {
    // Initial values mean no qualification. They are returned unchanged when the master field is
    // neither 1 nor 2.
    tq.busma_sub = -1;
    tq.busma_qual1 = 255;
    tq.busma_qual2 = 255;
    tq.dtubmq = ZCTRL_DTUBMQ_DISABLED;
    tq.busma = ZCTRL_BUSMA_DISABLED;
    const uint32_t f = field(r.obs_evt, r.master_field);
    if (f != 1 && f != 2) return;
    const uint32_t msk = reg(r.ac_msk[0]);
    const uint32_t bnd = reg(r.ac_bnd0);
    const uint32_t rng = reg(r.ac_rng0);
    // The qualifiers in bound bits 16-18 and 20-22 count only when all three mask bits are set;
    // 255 means not compared, as set_bus_master takes it.
    if (((msk >> 16) & 7) == 7) tq.busma_qual1 = static_cast<uint8_t>((bnd >> 16) & 7);
    if (((msk >> 20) & 7) == 7) tq.busma_qual2 = static_cast<uint8_t>((bnd >> 20) & 7);
    // Mask bits 1-5 compare the master code. With none set, no master is compared and dtubmq stays
    // disabled, even if the qualifiers above were read.
    if (((msk >> 1) & 0x1F) == 0) return;
    // Field value 1 is "all but" and 2 is "only", as set_bus_master writes them.
    tq.dtubmq = f == 1 ? ZCTRL_DTUBMQ_EXCLUDE : ZCTRL_DTUBMQ_ONLY;

    // The bound holds the master code in bits 1-5 and the sub field in bits 6-12.
    const uint32_t code = (bnd >> 1) & 0x1F;
    // The sub field counts only where the mask compares it; otherwise any path, channel or
    // instance matches.
    const bool sub_compared = (msk & 0x1FC0u) == 0x1FC0u;
    const uint32_t sub = sub_compared ? (bnd >> 6) & 0x7F : 0;
    // Codes 0 to 6 are cores. The range register tells one core (0) from every core (bits 2-3,
    // value 12); any other range leaves busma disabled.
    if (code <= 6) {
        const uint32_t range = rng & 0x1FFEu;
        if (range == 12) {
            tq.busma = ZCTRL_BUSMA_CPU_C0;
        } else if (range == 0) {
            // Code 6 is CPUCS; codes 0 to 5 are CPU0 plus the code. For example, code 3 with range
            // 0 reads as CPU0 + 3.
            tq.busma =
                code == 6 ? static_cast<uint32_t>(ZCTRL_BUSMA_CPUCS) : ZCTRL_BUSMA_CPU0 + code;
        }
        if (sub_compared) {
            // Only sub values 0, 1 and 4 name a core path; any other value leaves busma_sub at -1.
            if (sub == 0) tq.busma_sub = ZCTRL_BMSUB_CPU_DMI;
            if (sub == 1) tq.busma_sub = ZCTRL_BMSUB_CPU_DMISAFE;
            if (sub == 4) tq.busma_sub = ZCTRL_BMSUB_CPU_PMI;
        }
        return;
    }
    // Codes above 6 stay complex unless a row of other_masters matches.
    tq.busma = ZCTRL_BUSMA_COMPLEX;
    // This code is left complex before the table is searched, although a row of the table holds
    // the same code.
    if (code == write_only_code) return;
    for (const Master& m : other_masters) {
        if (m.code != code) continue;
        tq.busma = m.busma;
        // An uncompared sub is 0, so it reads as the first instance. Any compared non-zero sub
        // reads as the second instance.
        if (m.sub == Sub::instance && sub != 0) tq.busma = m.busma + 1;
        // For a DMA, the compared sub is the channel number, for example 5 for channel 5.
        if (m.sub == Sub::channel && sub_compared) tq.busma_sub = static_cast<int16_t>(sub);
        return;
    }
}

// Returns nullptr when set_bus_master can encode the record's master, and a refusal text
// otherwise.
const char* CZeptConfigRegsK3g::master_refusal(const zeptcl_dtu_ctrl_tq_st& tq) const {
    if (tq.dtubmq == ZCTRL_DTUBMQ_DISABLED) return nullptr;
    const uint32_t busma = tq.busma;
    if (busma == ZCTRL_BUSMA_DISABLED || busma == ZCTRL_BUSMA_COMPLEX) return nullptr;
    // Every value from 0xC00 to 0xCFF is accepted, because set_bus_master encodes that whole span
    // as a core or as every core.
    if (busma >= 0xC00 && busma <= 0xCFF) return nullptr;  // a core, or every core
    for (const Master& m : other_masters) {
        // Accepts each table value, plus busma + 1 for instance masters, which is the same set
        // that set_bus_master searches.
        if (busma == m.busma || (m.sub == Sub::instance && busma == m.busma + 1)) return nullptr;
    }
    // The writer has no code for it: the comparator would match no master, and read back as
    // none.
    return text_no_such_master;
}

const char* CZeptConfigRegsK3g::spb_dtu_refusal(const zeptcl_dtu_ctrl_st& in) const {
    return master_refusal(in.tq);
}

// The block index is not used; the check is the same for every block.
const char* CZeptConfigRegsK3g::cpu_block_dtu_refusal(uint32_t,
                                                      const zeptcl_dtu_ctrl_st& in) const {
    // A record qualified by the program trace only writes no bus master.
    if (in.tq.rqdop == ZCTRL_RQDOP_PQ_ONLY) return nullptr;
    // Every other record is checked like the SPB's.
    return master_refusal(in.tq);
}

// Captures bits 1-12 of the current qualifier registers. Callers take it before set_ranges, which
// on CPU blocks overwrites these registers, so that a complex master can be written back
// unchanged.
CZeptConfigRegsK3g::HeldMaster CZeptConfigRegsK3g::held_master(const DataRegs& r) const {
    constexpr uint32_t master_bits = 0x1FFEu;
    return HeldMaster{reg(r.ac_msk[0]) & master_bits, reg(r.ac_bnd0) & master_bits,
                      reg(r.ac_rng0) & master_bits};
}

// Builds the mask, bound and range of the bus-master qualifier from scratch, keeping only bit 31
// of the old mask, and writes all three at the end. It also sets the master field of obs_evt.
void CZeptConfigRegsK3g::set_bus_master(const DataRegs& r, const zeptcl_dtu_ctrl_tq_st& tq,
                                        uint32_t block, const HeldMaster& held) {
    uint32_t msk = reg(r.ac_msk[0]) & bit31;
    uint32_t bnd = 0;
    uint32_t rng = 0;
    // Any compared qualifier turns the master field to "only"; the dtubmq step below may switch it
    // to "all but".
    if (tq.busma_qual1 <= 7) {
        msk |= 7u << 16;
        bnd |= static_cast<uint32_t>(tq.busma_qual1) << 16;
        set_field(r.obs_evt, r.master_field, 2);
    }
    if (tq.busma_qual2 <= 7) {
        msk |= 7u << 20;
        bnd |= static_cast<uint32_t>(tq.busma_qual2) << 20;
        set_field(r.obs_evt, r.master_field, 2);
    }
    // "Only" or "all but" no master and no qualifier compares nothing: it is no qualification, as
    // the reader reads it ("all but" would trace no access).
    const bool compared =
        tq.busma != ZCTRL_BUSMA_DISABLED || tq.busma_qual1 <= 7 || tq.busma_qual2 <= 7;
    // With no master and no qualifier, the master field stays as set_ranges left it.
    if (tq.dtubmq != ZCTRL_DTUBMQ_DISABLED && compared) {
        if (tq.dtubmq == ZCTRL_DTUBMQ_ONLY) set_field(r.obs_evt, r.master_field, 2);
        if (tq.dtubmq == ZCTRL_DTUBMQ_EXCLUDE) set_field(r.obs_evt, r.master_field, 1);
        const uint32_t busma = tq.busma;
        if (busma == ZCTRL_BUSMA_COMPLEX) {
            // A master that the reader does not name (MCXCAN0's code, a code written with
            // zeptcl_set_reg) stays as the comparator holds it, as on generations 1 and 2: a
            // record read and set back keeps the master it traces.
            msk |= held.msk;
            bnd |= held.bnd;
            rng |= held.rng;
        } else if (busma != ZCTRL_BUSMA_DISABLED) {
            uint32_t code = 0;
            int32_t sub = -1;  // none
            // A core: the code is the offset from 0xC00 for CPU0 to CPU5, and 6 for CPUCS.
            if (busma >= 0xC00 && busma <= 0xCFF) {
                if (busma <= ZCTRL_BUSMA_CPU5) {
                    code = busma - 0xC00;
                } else if (busma == ZCTRL_BUSMA_CPUCS) {
                    code = 6;
                } else {
                    // Every core: code 0 with range bits 2-3 set. get_bus_master reads the value
                    // 12 back as CPU_C0.
                    rng |= 12;  // every core
                }
                if (tq.busma_sub == ZCTRL_BMSUB_CPU_DMI) sub = 0;
                if (tq.busma_sub == ZCTRL_BMSUB_CPU_DMISAFE) sub = 1;
                if (tq.busma_sub == ZCTRL_BMSUB_CPU_PMI) sub = 4;
            } else {
                // Same search as master_refusal, so any master it accepts is found here.
                const Master* found = nullptr;
                for (const Master& m : other_masters) {
                    const bool two = m.sub == Sub::instance;
                    if (busma == m.busma || (two && busma == m.busma + 1)) {
                        found = &m;
                        break;
                    }
                }
                if (found == nullptr) {
                    // Range bit 6 gives a range that get_bus_master maps to no core, so it reads
                    // back with busma disabled.
                    rng |= 0x40;  // unknown master: matches none
                } else {
                    code = found->code;
                    // The instance offset becomes the sub value: 0 for the first instance, 1 for
                    // busma + 1.
                    if (found->sub == Sub::instance)
                        sub = static_cast<int32_t>(busma - found->busma);
                    if (found->sub == Sub::channel && tq.busma_sub >= 0) sub = tq.busma_sub & 0x7F;
                }
            }
            // Without a sub, only the code bits 1-5 are compared. With one, bits 1-12 are
            // compared. For example, DMA1 channel 5 gives code 9, bound (9 << 1) | (5 << 6) =
            // 0x152 and mask 0x1FFE, and get_bus_master decodes 9 and 5 from that bound.
            if (sub < 0) {
                msk |= 0x3E;
                bnd |= code << 1;
            } else {
                msk |= 0x1FFE;
                bnd |= (code << 1) | (static_cast<uint32_t>(sub) << 6);
            }
        }
    }
    // The access-kind bits 13-14 are rebuilt from the trace mode. Write modes compare bit 13 and
    // read modes bit 14; read/write modes leave both uncompared here.
    msk &= ~rw;
    bnd &= ~rw;
    rng &= ~rw;
    if (is_write_mode(tq.obdtm)) {
        msk |= access_write_bit;
        bnd |= access_write_bit;
    }
    if (is_read_mode(tq.obdtm)) {
        msk |= access_read_bit;
        bnd |= access_read_bit;
    }
    if (!r.spb) {
        // A CPU block with data trace off gets its bus-master field turned off, whatever the steps
        // above set.
        if (tq.obdtm == ZCTRL_OBDTM_DISABLED) set_field(r.obs_evt, r.master_field, 0);
        // For a block flagged in core_flags_, bits 13-14 are built once more. This time the
        // read/write modes compare both bits, with write in the bound and read in the range.
        if (core_flags_[block]) {
            msk &= ~rw;
            bnd &= ~rw;
            rng &= ~rw;
            if (is_write_mode(tq.obdtm)) {
                msk |= access_write_bit;
                bnd |= access_write_bit;
            } else if (is_read_mode(tq.obdtm)) {
                msk |= access_read_bit;
                bnd |= access_read_bit;
            } else if (is_rw_mode(tq.obdtm)) {
                msk |= rw;
                bnd |= access_write_bit;
                rng |= access_read_bit;
            }
        }
    }
    // Written in full, replacing what set_ranges put into these registers.
    put(r.ac_msk[0], msk);
    put(r.ac_bnd0, bnd);
    put(r.ac_rng0, rng);
}

// ----- data trigger ------------------------------------------------------------------------------

void CZeptConfigRegsK3g::get_data_trigger(const DataRegs& r, zeptcl_dtu_ctrl_trig_st& trig,
                                          uint32_t block) {
    const uint32_t e = reg(r.tg_evt);
    // Cleared first so that an event register that cannot be decoded reports no address range.
    trig.ar.ctrl = 0;
    if ((e & r.tg_event_value) == r.tg_event_value) {
        trig.statecdtn = field_statecdtn(field(r.tg_evt, state_cond_field));
        const uint32_t range = field(r.tg_evt, r.tg_range_field);
        // Range field 3 is never written by set_data_trigger, so it reads as complex. Value 0
        // still gives a watchpoint, with no range control but with the bound and width read.
        if (range != 3) {
            trig.tgact = ZCTRL_TGACT_WATCHPOINT;
            if (range == 2) trig.ar.ctrl = ZCTRL_RANGE_IN;
            if (range == 1) trig.ar.ctrl = ZCTRL_RANGE_OO;
            trig.ar.start = reg(r.tg_bnd);
            trig.ar.end = trig.ar.start + reg(r.tg_rng);
            // Data field 1 is outside-or-on and 2 is inside; 3, which set_data_trigger writes for
            // no data comparison, leaves dr as initialised.
            const uint32_t data = field(r.tg_evt, r.tg_data_field);
            if (data == 1 || data == 2) {
                trig.dr.ctrl = data == 2 ? ZCTRL_RANGE_IN : ZCTRL_RANGE_OO;
                // Built in 64 bits: a CPU block adds its high words above bit 31, while the SPB
                // compares 32 bits.
                uint64_t mask = reg(r.wd_msk);
                uint64_t start = reg(r.wd_bnd);
                uint64_t width = reg(r.wd_rng);
                if (!r.spb) {
                    mask |= static_cast<uint64_t>(reg(r.wdh_msk)) << 32;
                    start |= static_cast<uint64_t>(reg(r.wdh_bnd)) << 32;
                    width |= static_cast<uint64_t>(reg(r.wdh_rng)) << 32;
                }
                // The bounds of a comparison are masked values: a signed range whose upper
                // bound lies below the lower one in unsigned terms wraps back into the mask.
                trig.dr.mask = mask;
                // For example, mask 0xFF, start 0xF0 and width 0x20 give end 0x110 & 0xFF = 0x10,
                // which lies below the start.
                trig.dr.start = start & mask;
                trig.dr.end = (start + width) & mask;
                // Any non-zero sign field means a decimal comparison. The sign bit is kept only
                // below 16 (SPB) or 32 (CPU) and is otherwise 0, as with the 63 that
                // set_data_trigger writes for a decimal value without a sign bit.
                const uint32_t s = reg(r.wd_sgn) & 0x3F;
                trig.dr.decimal = s > 0 ? 1 : 0;
                trig.dr.sign_bit = static_cast<uint8_t>(s < (r.spb ? 16u : 32u) ? s : 0);
            }
        } else {
            trig.tgact = ZCTRL_TGACT_COMPLEX;
        }
    } else if (e != 0) {
        // Some bits are set, but not the full event value, so the trigger is complex.
        trig.tgact = ZCTRL_TGACT_COMPLEX;
    }

    if (r.spb) {
        // The SPB takes the access kind from mask bits 13-14 of the trigger qualifier.
        if (trig.tgact != ZCTRL_TGACT_DISABLED) {
            switch (reg(r.ac_msk1) & rw) {
                case access_write_bit: trig.acctp = ZCTRL_ACCTP_WRITE; break;
                case access_read_bit: trig.acctp = ZCTRL_ACCTP_READ; break;
                case rw: trig.acctp = ZCTRL_ACCTP_ALL; break;
                default: trig.acctp = ZCTRL_ACCTP_COMPLEX; break;
            }
        } else if (!is_default(r.ac_bnd1) || !is_default(r.ac_rng1)) {
            // An inactive trigger whose qualifier is not at its default is one that
            // set_data_trigger did not write, since it restores both registers when the trigger is
            // disabled.
            trig.tgact = ZCTRL_TGACT_COMPLEX;
        }
    } else if (e != 0) {
        // A CPU block is decoded only when tg_evt is non-zero. The three patterns match the
        // triplets that set_data_trigger writes; bit 31 of the mask is ignored.
        const uint32_t msk = reg(r.ac_msk1) & ~bit31;
        const uint32_t bnd = reg(r.ac_bnd1);
        const uint32_t rng = reg(r.ac_rng1);
        // A mask at its default compares no access kind, which is all accesses.
        if (is_default(r.ac_msk1)) {
            trig.acctp = ZCTRL_ACCTP_ALL;
        } else if (msk == access_read_bit && bnd == access_read_bit && rng == 0) {
            trig.acctp = ZCTRL_ACCTP_READ;
        } else if (msk == access_write_bit && bnd == access_write_bit && rng == 0) {
            trig.acctp = ZCTRL_ACCTP_WRITE;
        } else if (msk == rw && bnd == access_write_bit && rng == access_read_bit) {
            trig.acctp = ZCTRL_ACCTP_ALL;
        } else {
            trig.acctp = ZCTRL_ACCTP_COMPLEX;
        }
        // Instruction-pointer condition: 1 is outside-or-on, 2 is inside and 3 is disabled; 0
        // leaves the initial value.
        const uint32_t ip = field(r.tg_evt, ip_field);
        if (ip == 1) trig.ip_trig_condition = ZCTRL_RANGE_OO;
        if (ip == 2) trig.ip_trig_condition = ZCTRL_RANGE_IN;
        if (ip == 3) trig.ip_trig_condition = ZCTRL_RANGE_DISABLED;
    }

    // The watch action code: 0 when the action register is clear, 4 when it holds tg_code, and 255
    // for anything else. combine_tgact merges it with the record value below.
    const uint32_t action = reg(r.tg_act);
    const uint32_t watch = action == 0 ? 0u : (action == r.tg_code ? 4u : 255u);
    uint32_t record = 0;
    if (r.spb) {
        // On the SPB, the record trigger is the low byte of spbact(10): 2 when it equals tg_code,
        // 0 when clear and 255 otherwise.
        const uint32_t byte = reg(k3g_regs::zept2p_spbact(10).number) & 0xFF;
        record = byte == 0 ? 0u : (byte == r.tg_code ? 2u : 255u);
    } else {
        record = read_record_byte(block, 1, r.tg_code);
    }
    uint32_t tgact = combine_tgact(trig.tgact, watch, record);
    // Only bits 8-15 of the time-stamp register count, compared against ts_code.
    const uint32_t stamp = reg(r.ts_reg) & 0xFF00u;
    if (tgact == ZCTRL_TGACT_WATCHPOINT) {
        // A watchpoint with the time-stamp code is a watchpoint with time stamp; any other
        // non-zero stamp makes it complex. A plain time stamp must match ts_code exactly.
        if (stamp == r.ts_code)
            tgact = ZCTRL_TGACT_WP_WITH_TS;
        else if (stamp != 0)
            tgact = ZCTRL_TGACT_COMPLEX;
    } else if (tgact == ZCTRL_TGACT_TIMESTAMP && stamp != r.ts_code) {
        tgact = ZCTRL_TGACT_COMPLEX;
    }
    trig.tgact = tgact;

    // The SPB has a fixed observation point; a CPU block looks its own up.
    uint32_t opoint = opoint_spb;
    if (!r.spb) get_cpu_block_opoint(block, &opoint);
    // The SPB uses trigger slot 1 and a CPU block slot 7; with no slot there is nothing to
    // describe.
    TriggerInfo* ti = get_trigger_info(opoint, r.spb ? 1 : 7);
    if (ti == nullptr) return;
    // Cleared on every read, so a trigger that is no longer a trace-record or watchpoint action
    // leaves an empty entry.
    std::memset(ti, 0, sizeof *ti);
    if (tgact != ZCTRL_TGACT_TRACE_REC && tgact != ZCTRL_TGACT_WATCHPOINT &&
        tgact != ZCTRL_TGACT_WP_WITH_TS) {
        return;
    }
    // Member buffers, so ti->text stays valid after this method returns; each CPU block has its
    // own.
    char* text = r.spb ? spb_trigger_text_ : data_trigger_text_[block];
    text[0] = '\0';
    ti->opoint = opoint;
    if (r.spb) {
        ti->name = "Trig SPB Data";
        // The SPB condition is shown 32 bits wide and a CPU block's 64 bits wide; an OTGB point
        // shows only the data range, 32 bits wide.
        format_data_condition(text, trigger_text_size, &trig, 32);
    } else if (opoint == opoint_otgb) {
        ti->name = "Trig OTGB";
        format_data_range(text, trigger_text_size, 32, trig.dr, 127, 127);
    } else {
        ti->name = "Trig CPU Data";
        format_data_condition(text, trigger_text_size, &trig, 64);
    }
    ti->text = text;
    // Set only for a trace-record action, not for watchpoints.
    ti->rec_trigger = tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
}

void CZeptConfigRegsK3g::set_data_trigger(const DataRegs& r, const zeptcl_dtu_ctrl_trig_st& trig,
                                          uint32_t block) {
    const uint32_t tgact = trig.tgact;
    // A complex trigger is left in the registers as it is.
    if (tgact == ZCTRL_TGACT_COMPLEX) return;
    // On a CPU block a complex access kind also leaves everything, including the record byte.
    if (!r.spb && trig.acctp == ZCTRL_ACCTP_COMPLEX) return;
    // The record byte comes first, for every other action.
    if (!r.spb) write_record_byte(block, 1, r.tg_code, tgact);

    if (tgact == ZCTRL_TGACT_DISABLED) {
        // Disabled clears the whole event register; the access qualifier is then reset further
        // down because tg_evt is zero.
        put(r.tg_evt, 0);
    } else if (tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
               tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP) {
        // The full event value comes first, and the fields below then overwrite parts of it.
        put(r.tg_evt, r.tg_event_value);
        bool ok = false;
        const uint32_t state = statecdtn_field(trig.statecdtn, &ok);
        if (ok) set_field(r.tg_evt, state_cond_field, state);
        if (trig.ar.ctrl == ZCTRL_RANGE_IN || trig.ar.ctrl == ZCTRL_RANGE_OO) {
            // Inside gives 2 and outside-or-on gives 1, with the range stored as bound and width
            // as in get_data_trigger.
            set_field(r.tg_evt, r.tg_range_field, trig.ar.ctrl == ZCTRL_RANGE_IN ? 2 : 1);
            put(r.tg_bnd, trig.ar.start);
            put(r.tg_rng, trig.ar.end - trig.ar.start);
        } else if (trig.ar.ctrl == 0) {
            // No range gives field 0; any other range control leaves the field from the event
            // value.
            set_field(r.tg_evt, r.tg_range_field, 0);
        }
        if (trig.dr.ctrl == ZCTRL_RANGE_IN || trig.dr.ctrl == ZCTRL_RANGE_OO) {
            // Inside gives 2 and outside-or-on gives 1.
            set_field(r.tg_evt, r.tg_data_field, trig.dr.ctrl == ZCTRL_RANGE_IN ? 2 : 1);
            uint64_t start = trig.dr.start;
            uint64_t end = trig.dr.end;
            // With a sign bit, both ends are passed through sign_extend before the width is taken;
            // the bound register still gets the start as the record holds it.
            if (trig.dr.sign_bit != 0) {
                start = sign_extend(start, trig.dr.sign_bit);
                end = sign_extend(end, trig.dr.sign_bit);
            }
            const uint64_t width = end - start;
            put(r.wd_msk, static_cast<uint32_t>(trig.dr.mask));
            put(r.wd_bnd, static_cast<uint32_t>(trig.dr.start));
            put(r.wd_rng, static_cast<uint32_t>(width));
            // A decimal value without a sign bit is written as 63, which get_data_trigger reads
            // back as decimal with sign bit 0; a non-decimal value writes 0.
            const uint32_t sign = trig.dr.sign_bit != 0 ? trig.dr.sign_bit : 63u;
            put(r.wd_sgn, trig.dr.decimal == 1 ? sign : 0u);
            // The high words are written only for a CPU block; the SPB has none.
            if (!r.spb) {
                put(r.wdh_msk, static_cast<uint32_t>(trig.dr.mask >> 32));
                put(r.wdh_bnd, static_cast<uint32_t>(trig.dr.start >> 32));
                put(r.wdh_rng, static_cast<uint32_t>(width >> 32));
            }
        } else if (trig.dr.ctrl == 0) {
            // No data comparison gives field 3, which get_data_trigger skips.
            set_field(r.tg_evt, r.tg_data_field, 3);
        }
    }

    if (r.spb) {
        if (tgact != ZCTRL_TGACT_DISABLED) {
            // On the SPB, the bound and range always carry the write and read bits, and the mask
            // alone picks the kind. A disabled trigger restores all three registers.
            put(r.ac_bnd1, access_write_bit);
            put(r.ac_rng1, access_read_bit);
            if (trig.acctp == ZCTRL_ACCTP_ALL) put(r.ac_msk1, rw);
            if (trig.acctp == ZCTRL_ACCTP_READ) put(r.ac_msk1, access_read_bit);
            if (trig.acctp == ZCTRL_ACCTP_WRITE) put(r.ac_msk1, access_write_bit);
        } else {
            restore_default(r.ac_bnd1);
            restore_default(r.ac_rng1);
            restore_default(r.ac_msk1);
        }
    } else if (reg(r.tg_evt) != 0) {
        // Taken only while tg_evt, as the steps above left it, is non-zero. The three triplets are
        // those that get_data_trigger decodes.
        if (trig.acctp == ZCTRL_ACCTP_ALL) {
            put(r.ac_msk1, rw);
            put(r.ac_bnd1, access_write_bit);
            put(r.ac_rng1, access_read_bit);
        } else if (trig.acctp == ZCTRL_ACCTP_READ) {
            put(r.ac_msk1, access_read_bit);
            put(r.ac_bnd1, access_read_bit);
            put(r.ac_rng1, 0);
        } else if (trig.acctp == ZCTRL_ACCTP_WRITE) {
            put(r.ac_msk1, access_write_bit);
            put(r.ac_bnd1, access_write_bit);
            put(r.ac_rng1, 0);
        }
        // Values 3, 2 and 1 are the inverse of the decoding in get_data_trigger.
        if (trig.ip_trig_condition == ZCTRL_RANGE_DISABLED) set_field(r.tg_evt, ip_field, 3);
        if (trig.ip_trig_condition == ZCTRL_RANGE_IN) set_field(r.tg_evt, ip_field, 2);
        if (trig.ip_trig_condition == ZCTRL_RANGE_OO) set_field(r.tg_evt, ip_field, 1);
    } else {
        // The mask of the trigger qualifier is left as it is; get_data_trigger reads it only while
        // tg_evt is non-zero.
        restore_default(r.ac_bnd1);
        restore_default(r.ac_rng1);
    }

    // These actions use the action register; the two stamped ones set ts_code.
    const bool watch = tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
                       tgact == ZCTRL_TGACT_WP_WITH_TS;
    const bool stamped = tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP;
    if (!r.spb) {
        // On a CPU block only bits 8-15 of the time-stamp register are replaced, and the other
        // bits are kept.
        put(r.ts_reg, (reg(r.ts_reg) & ~0xFF00u) | (stamped ? r.ts_code : 0u));
        // Any action not handled by these two lines leaves tg_act unchanged.
        if (watch) put(r.tg_act, r.tg_code);
        if (tgact == ZCTRL_TGACT_DISABLED || tgact == ZCTRL_TGACT_TIMESTAMP) put(r.tg_act, 0);
        return;
    }
    if (watch) put(r.tg_act, r.tg_code);
    if (tgact == ZCTRL_TGACT_DISABLED || tgact == ZCTRL_TGACT_TIMESTAMP) put(r.tg_act, 0);
    const uint32_t act10 = k3g_regs::zept2p_spbact(10).number;
    // On the SPB, the record trigger lives in the low byte of spbact(10). Trace record ORs the
    // code in, and the others clear the byte; the time-stamp register is written whole.
    switch (tgact) {
        case ZCTRL_TGACT_TRACE_REC:
            put(act10, reg(act10) | r.tg_code);
            put(r.ts_reg, 0);
            break;
        case ZCTRL_TGACT_DISABLED:
        case ZCTRL_TGACT_WATCHPOINT:
            put(act10, reg(act10) & ~0xFFu);
            put(r.ts_reg, 0);
            break;
        case ZCTRL_TGACT_WP_WITH_TS:
        case ZCTRL_TGACT_TIMESTAMP:
            put(act10, reg(act10) & ~0xFFu);
            put(r.ts_reg, r.ts_code);
            break;
        default: break;
    }
}

// ----- the operations ---------------------------------------------------------------------------

void CZeptConfigRegsK3g::get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) {
    // Initialised first, so an out-of-range block returns the initial record.
    init_dtu_ctrl(*out);
    if (block >= block_count()) return;
    const DataRegs r = block_data_regs(block);
    // Ranges before the bus master: the access-mode decoding below needs ar_data[0].ctrl, which
    // get_ranges sets.
    get_ranges(r, out->tq);
    get_bus_master(r, out->tq);

    // Access mode and the qualification of the traced accesses.
    const uint32_t regs[4] = {reg(r.act_wd), reg(r.act_wa), reg(r.act_rd), reg(r.act_ra)};
    // An action register is in use when it is non-zero, and it must hold one of the three used
    // values. Either program-qualification value sets pq. For example, WA and RA holding 0xC6 with
    // the others at 0 decode as A_RW.
    bool used[4] = {};
    bool pq = false;
    bool valid = true;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t v = regs[i];
        if (v == 0) continue;
        if (v != block_used && v != block_used_pq && v != block_used_pq_or) valid = false;
        used[i] = true;
        if (v == block_used_pq || v == block_used_pq_or) pq = true;
    }
    const AccessMode* mode =
        valid ? find_access_pattern(used[0], used[1], used[2], used[3]) : nullptr;
    // The qualification of the traced accesses is read from the first address range only.
    const uint32_t k = out->tq.ar_data[0].ctrl;
    // Complex when the pattern is unknown, or when data trace is off while program qualification
    // or a range is still present.
    if (mode == nullptr || (mode->obdtm == ZCTRL_OBDTM_DISABLED && (pq || k != 0))) {
        out->tq.obdtm = ZCTRL_OBDTM_COMPLEX;
        out->tq.rqdop = ZCTRL_RQDOP_COMPLEX;
    } else {
        out->tq.obdtm = mode->obdtm;
        // Inside or outside-or-on, with or without program qualification; no range without pq
        // leaves rqdop as initialised.
        if (k == ZCTRL_RANGE_IN) out->tq.rqdop = pq ? ZCTRL_RQDOP_PQ_OR_IN : ZCTRL_RQDOP_IN;
        if (k == ZCTRL_RANGE_OO) out->tq.rqdop = pq ? ZCTRL_RQDOP_PQ_OR_OO : ZCTRL_RQDOP_OO;
        if (k == 0 && pq) out->tq.rqdop = ZCTRL_RQDOP_PQ_ONLY;
    }

    // The trigger is read last and does not depend on the fields above.
    get_data_trigger(r, out->trig, block);
}

void CZeptConfigRegsK3g::set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) {
    // A read-only model or an out-of-range block is left untouched.
    if (is_read_only() || block >= block_count()) return;
    begin_set();
    const DataRegs r = block_data_regs(block);
    const zeptcl_dtu_ctrl_st d = *in;
    // Captured before set_ranges overwrites the qualifier registers.
    const HeldMaster held = held_master(r);
    if (d.tq.rqdop == ZCTRL_RQDOP_PQ_ONLY) {
        // Qualified by the program qualification alone: no address ranges, no bus master.
        zeptcl_dtu_ctrl_tq_st none;
        // An all-zero tq is written, so no window, no master and no qualifier.
        std::memset(&none, 0, sizeof none);
        set_ranges(r, none);
        set_bus_master(r, none, block, held);
    } else if (d.tq.obdtm == ZCTRL_OBDTM_DISABLED) {
        // No data trace: the block's bus-master field is off, and the reader reads no
        // qualification; so none is written.
        zeptcl_dtu_ctrl_tq_st off = d.tq;
        // The ranges and state condition come from the record, but the bus master is cleared
        // before writing.
        off.dtubmq = ZCTRL_DTUBMQ_DISABLED;
        off.busma = ZCTRL_BUSMA_DISABLED;
        off.busma_sub = -1;
        off.busma_qual1 = 255;
        off.busma_qual2 = 255;
        set_ranges(r, off);
        set_bus_master(r, off, block, held);
    } else {
        set_ranges(r, d.tq);
        set_bus_master(r, d.tq, block, held);
    }

    // A complex mode or qualification leaves the action registers and the trace control register
    // as they are.
    if (d.tq.obdtm != ZCTRL_OBDTM_COMPLEX && d.tq.rqdop != ZCTRL_RQDOP_COMPLEX) {
        uint32_t used = 0;
        // The used value follows the qualification. A qualification not listed gives 0, so every
        // action register is cleared.
        switch (d.tq.rqdop) {
            case ZCTRL_RQDOP_DISABLED:
            case ZCTRL_RQDOP_IN:
            case ZCTRL_RQDOP_OO: used = block_used; break;
            case ZCTRL_RQDOP_PQ_ONLY: used = block_used_pq; break;
            case ZCTRL_RQDOP_PQ_OR_IN:
            case ZCTRL_RQDOP_PQ_OR_OO: used = block_used_pq_or; break;
            default: break;
        }
        // An unknown mode leaves the action registers unwritten.
        const AccessMode* mode = find_access_mode(d.tq.obdtm);
        if (mode != nullptr) {
            put(r.act_wd, mode->wd ? used : 0u);
            put(r.act_wa, mode->wa ? used : 0u);
            put(r.act_rd, mode->rd ? used : 0u);
            put(r.act_ra, mode->ra ? used : 0u);
        }
        // The block's module holds a trace control register. Bit 23 is always set, and the read
        // flag at bit 16 + lane, for example bit 18 for lane 2, is set only for ADR and cleared
        // for every other mode.
        const BlockPlace p = place_of(block);
        const uint32_t crc = p.module + k3g_regs::zept4p_muxtcrc.number;
        const uint32_t read_flag = 1u << (16 + p.lane);
        uint32_t value = reg(crc) | (1u << 23);
        value = d.tq.obdtm == ZCTRL_OBDTM_ADR ? (value | read_flag) : (value & ~read_flag);
        put(crc, value);
    }

    // The trigger is written last, after the observation registers.
    set_data_trigger(r, d.trig, block);
}

void CZeptConfigRegsK3g::get_spb_dtu_ctrl(zeptcl_dtu_ctrl_st* out) {
    // Without the SPB point the record is not even initialised; the caller's contents stay.
    if (!has_spb_opoint()) return;
    init_dtu_ctrl(*out);
    const DataRegs r = spb_data_regs();
    get_ranges(r, out->tq);
    const uint32_t k = out->tq.ar_data[0].ctrl;
    // Only a first range that is inside or outside-or-on copies its control value into rqdop.
    if (k == ZCTRL_RANGE_IN || k == ZCTRL_RANGE_OO) out->tq.rqdop = k;
    get_bus_master(r, out->tq);

    const uint32_t regs[4] = {reg(r.act_wd), reg(r.act_wa), reg(r.act_rd), reg(r.act_ra)};
    bool used[4] = {};
    bool valid = true;
    for (uint32_t i = 0; i < 4; ++i) {
        // An SPB action register is either 0 or spb_used; any other value makes the mode complex.
        if (regs[i] != 0 && regs[i] != spb_used) valid = false;
        used[i] = regs[i] == spb_used;
    }
    const AccessMode* mode =
        valid ? find_access_pattern(used[0], used[1], used[2], used[3]) : nullptr;
    // The SPB records no program qualification, so rqdop comes from the range alone.
    out->tq.obdtm = mode != nullptr ? mode->obdtm : static_cast<uint32_t>(ZCTRL_OBDTM_COMPLEX);

    // The block argument is not used on the SPB paths of get_data_trigger.
    get_data_trigger(r, out->trig, 0);
}

void CZeptConfigRegsK3g::set_spb_dtu_ctrl(const zeptcl_dtu_ctrl_st* in) {
    if (is_read_only() || !has_spb_opoint()) return;
    begin_set();
    // A fresh record restores every SPB register number from the first window bound through action
    // 14 and returns, so nothing else is written.
    if (is_fresh(*in)) {
        for (uint32_t n = k3g_regs::zept2p_spbeabnd0.number; n <= k3g_regs::zept2p_spbact14.number;
             ++n)
            restore_default(n);
        return;
    }
    const DataRegs r = spb_data_regs();
    const zeptcl_dtu_ctrl_st d = *in;
    // Taken before set_ranges and set_bus_master, as for CPU blocks.
    const HeldMaster held = held_master(r);
    set_ranges(r, d.tq);
    set_bus_master(r, d.tq, 0, held);
    const AccessMode* mode = find_access_mode(d.tq.obdtm);
    // An unknown mode clears all four action registers here, unlike on CPU blocks.
    put(r.act_wd, mode != nullptr && mode->wd ? spb_used : 0u);
    put(r.act_wa, mode != nullptr && mode->wa ? spb_used : 0u);
    put(r.act_rd, mode != nullptr && mode->rd ? spb_used : 0u);
    put(r.act_ra, mode != nullptr && mode->ra ? spb_used : 0u);
    set_data_trigger(r, d.trig, 0);
    // Done last, after set_bus_master has kept bit 31 of ac_msk[0]; set_ranges clears this bit
    // only for CPU blocks.
    for (uint32_t k = 0; k < 4; ++k) put(r.ac_msk[k], reg(r.ac_msk[k]) & ~bit31);
}

}  // namespace zept
