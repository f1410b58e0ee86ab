// Generation-3 configuration class: the object, its device, register access, the default image and
// the helpers the other generation-3 files share (masked access, event fields, block places).
#include "config_regs_k3g.h"

#include <cstring>

#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/config_ops.h"
#include "config_model/regmaps/regmap.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

namespace {

// Trace-core bases of the blocks of a device with four or six blocks, and of one with two.
constexpr uint32_t block_core_offset[CZeptConfigRegsK3g::max_blocks] = {0, 132, 396, 264, 829, 961};
// Two-block devices have only ZEPT2P, so their blocks 0 and 1 take the same core bases as blocks 4
// and 5 of a six-block device.
constexpr uint32_t core_base_two[2] = {829, 961};

}  // namespace

// ZEPT2P numbers are shifted onto the ZEPT4P layout so that one set of rules serves both modules;
// only the core count differs, four for ZEPT4P and two for ZEPT2P.
bool k3g_reg_is_configurable(uint32_t number) {
    if (number >= k3g_num_regs) return false;
    if (number >= k3g_first_trif) return number >= 1404 && number <= 1409;  // TBWMCTRL..TMEDEST
    const bool second = number >= k3g_first_two_block_module;
    const uint32_t m = second ? number - k3g_first_two_block_module : number;
    if (m < k3g_regs::zept4p_tcxdcsts.number) {
        // Module registers: CLC, OCS, ID, MUX, MUXTCRC, ACCENWRA..FIFONOW, FIFOCTL, FIFOOVRCNT,
        // TBUFRDNOW, TSUREFCNT, TSUEMUCNT and the MCX counters are not configured.
        if (m <= 4 || (m >= 7 && m <= 17)) return false;
        if (m == 21 || m == 22 || m == 25 || m == 26 || m == 28) return false;
        // From 138 on, every third register is skipped: 140 and 143 are not configured, while 138,
        // 139 and 141 are.
        if (m >= 138 && (m - 138) % 3 == 2) return false;
        return true;
    }
    const uint32_t cores = second ? 2 : 4;
    if (m < k3g_regs::zept4p_tcxdcsts.number + cores * k3g::core_regs) {
        // For example m = TCXDCSTS + core_regs + 9 is in the second core with rel 9, so it is not
        // configured.
        const uint32_t rel = (m - k3g_regs::zept4p_tcxdcsts.number) % k3g::core_regs;
        return rel != 0 && rel != 1 && rel != 9 && rel != 10;  // DCSTS, CIP, PALLUTD, PALLUTA
    }
    return true;  // SPB registers
}

std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsK3g::create() {
    return make_config_regs<CZeptConfigRegsK3g>();
}

// A new object is read-only until init_device clears that mark.
CZeptConfigRegsK3g::CZeptConfigRegsK3g() : CZeptConfigRegs(k3g_num_regs) { set_read_only(); }

CZeptConfigRegsK3g::~CZeptConfigRegsK3g() = default;

// Uses the protected defaulted copy constructor, so every member declared in this class is copied
// along.
std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsK3g::clone() const {
    return std::unique_ptr<CZeptConfigRegs>(new CZeptConfigRegsK3g(*this));
}

// ----- device ---------------------------------------------------------------------------------

void CZeptConfigRegsK3g::init_device(uint32_t device_type) {
    // The id is stored before reset_regs, which hands device_type_ to the trigger-source
    // registers. setup_device runs last to take the descriptor, the window and the module flags.
    device_type_ = device_type;
    read_only_ = 0;
    modified_ = 0;
    reset_regs();
    cpu_trace_.setup(device_type);
    setup_device();
}

bool CZeptConfigRegsK3g::change_device(uint32_t device_type) {
    // Unlike init_device, the image is not reset, so registers of a module the new device lacks
    // keep their values.
    if (!accepts_device(device_type, 0)) return false;
    device_type_ = device_type;
    setup_device();
    return true;
}

void CZeptConfigRegsK3g::setup_device() {
    adopt_device(device_type_, find_device_descriptor(device_type_));
    window_first_ = descriptor_->zept_base;
    window_end_ = window_first_ + k3g::window_size;
    // Six blocks set both flags, so set_masked writes both modules and get_masked compares them.
    switch (descriptor_->num_cpu_blocks) {
        case 2:
            has4_ = 0;
            has2_ = 1;
            break;
        case 4:
            has4_ = 1;
            has2_ = 0;
            break;
        case 6:
            has4_ = 1;
            has2_ = 1;
            break;
        default: break;  // no module layout of its own: the flags stay as they were
    }
}

void CZeptConfigRegsK3g::refresh_from_registers() {
    // Only the block groups are cleared. The getters below run for their side effects of
    // rebuilding descriptors and kept settings, and their outputs are thrown away, including the
    // shared tgact.
    std::memset(block_triggers_, 0, sizeof block_triggers_);
    for (uint32_t b = 0; b < block_count(); ++b) {
        zeptcl_dtu_ctrl_st dtu;
        get_cpu_block_dtu_ctrl(b, &dtu);
        zeptcl_ptu_ctrl_st ptu;
        get_cpu_block_ptu_ctrl(b, &ptu);
    }
    if (has_spb_opoint()) {
        zeptcl_dtu_ctrl_st dtu;
        init_dtu_ctrl(dtu);
        get_spb_dtu_ctrl(&dtu);
    }
    zctrl_recbuf_ctrl_st recbuf;
    get_recbuf(&recbuf);
    uint32_t tgact = 0;
    get_reset_trigger(&tgact);
    get_krab_suspend_trigger(&tgact);
}

bool CZeptConfigRegsK3g::has_spb_opoint() {
    return trace_module_profile(trace_module_kind_of_record(*descriptor_, device_type_)).spb_opoint;
}

// ----- register access ------------------------------------------------------------------------

bool CZeptConfigRegsK3g::get_reg(uint32_t address, uint32_t* value) {
    uint32_t offset = address;
    // An address below window_size is taken as an offset, and a larger one is made relative to the
    // window. The subtraction is unsigned, so an address below window_first_ wraps and also falls
    // outside.
    if (address >= k3g::window_size) {
        if (address - window_first_ >= k3g::window_size) {
            // Outside the window the trigger-source registers answer first; the per-core trace
            // registers are asked only if those decline.
            return ts16_.get_reg(address, value) || cpu_trace_.get_reg(address, value);
        }
        offset = address - window_first_;
    }
    const uint16_t number = k3g_reg_index(offset);
    if (number >= k3g_num_regs) return false;
    *value = reg(number);
    return true;
}

bool CZeptConfigRegsK3g::set_reg(uint32_t address, uint32_t value) {
    if (!begin_set()) return false;
    // Only addresses are taken here. Unless window_first_ is zero, a small offset such as 0x10
    // wraps to a huge value and falls through to the switch and the delegates.
    const uint32_t offset = address - window_first_;
    if (offset < k3g::window_size) {
        // Words written into the trace-buffer memory (the list's buffer markers) have no register.
        if ((offset >= k3g::tbuf0_offset && offset < k3g::tbuf0_end) ||
            (offset >= k3g::tbuf1_offset && offset < k3g::tbuf1_end)) {
            return true;
        }
        const uint16_t number = k3g_reg_index(offset);
        if (number >= k3g_num_regs) return false;
        // TRIF_CTRL keeps only its low four bits, so 0x1234 is stored as 0x4.
        put(number, offset == k3g::trif_ctrl_offset ? (value & 0xF) : value);
        return true;
    }
    // Debug-system and core-0 registers that configuration lists write: taken, not kept.
    switch (address) {
        case k3g::debug_system_base + k3g::cbs_trmc_offset:
            // The halt bit is the device's half of a FIFO that suspends it when full; the trace
            // module's registers are those of a FIFO with trace gaps.
            suspend_when_full_ = (value & k3g::trmc_halt_bit) != 0 ? 1 : 0;
            return true;
        case k3g::debug_system_base + k3g::cbs_tl1st_offset:
            // Only a halt-after-reset list writes TL1ST, after a TRMC whose halt bit is there for
            // the halt; that list cannot tell whether the FIFO suspends the device too.
            suspend_when_full_ = 0;
            return true;
        // These three are accepted and dropped, so set_reg reports success for them.
        case k3g::debug_system_base + k3g::cbs_oec_offset:
        case k3g::cpu0_tr0_evt:
        case k3g::cpu0_dbg_sr: return true;
        default: break;
    }
    if (ts16_.set_reg(address, value)) return true;
    return cpu_trace_.set_reg(address, value);
}

bool CZeptConfigRegsK3g::lacks_register(uint32_t address) const {
    // Offsets resolve as in get_reg, but an address outside the window asks only the per-core
    // trace registers, not the trigger-source ones.
    uint32_t offset = address;
    if (address >= k3g::window_size) {
        offset = address - window_first_;
        if (offset >= k3g::window_size) return cpu_trace_.lacks_register(address);
    }
    // A trace-buffer word is missing when its module is: TBUF0 belongs to ZEPT4P and TBUF1 to
    // ZEPT2P.
    if (offset >= k3g::tbuf0_offset && offset < k3g::tbuf0_end) return !has_zept4p();
    if (offset >= k3g::tbuf1_offset && offset < k3g::tbuf1_end) return !has_zept2p();
    const uint16_t number = k3g_reg_index(offset);
    // An offset that names no register counts as present.
    return number < k3g_num_regs && !module_present(number);
}

bool CZeptConfigRegsK3g::set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                                  uint16_t* accepted) {
    return set_regs_one_by_one(addresses, values, count, accepted);
}

const char* CZeptConfigRegsK3g::get_reg_name(uint32_t address) {
    // Unlike get_reg there is no offset shortcut: only window addresses name module registers, and
    // the per-core trace registers are never asked for names.
    const uint32_t offset = address - window_first_;
    if (offset < k3g::window_size) {
        const uint16_t number = k3g_reg_index(offset);
        return number < k3g_num_regs ? k3g_reg_names[number] : "ERROR";
    }
    const char* name = ts16_.get_reg_name(address);
    return name != nullptr ? name : "ERROR";
}

uint32_t CZeptConfigRegsK3g::get_reg_default(uint32_t offset) {
    // The whole offset is looked up, so ZEPT2P and TRIF offsets reach their own registers.
    const uint16_t number = k3g_reg_index(offset);
    return number < k3g_num_regs ? k3g_reg_default(number) : 0;
}

void CZeptConfigRegsK3g::reset_regs() {
    // Every word gets its default first. Then MCXEVT0 of each present module is overwritten with
    // the marker, because the all-ones mask replaces the whole word.
    if (!begin_set()) return;
    for (uint32_t n = 0; n < k3g_num_regs; ++n) put(n, k3g_reg_default(static_cast<uint16_t>(n)));
    set_masked(k3g_regs::zept4p_mcxevt(0).number, marker_not_set, 0xFFFFFFFFu);
    ts16_.init(device_type_);
}

// ----- data-trace state of a point ------------------------------------------------------------

uint8_t CZeptConfigRegsK3g::get_opoint_param(uint32_t opoint) {
    // Data-trace points are the cores 192..223 and the listed bus points; any other point gets 0
    // without a register read.
    const bool data_point = (opoint >= 192 && opoint <= 223) || (opoint >= 145 && opoint <= 148) ||
                            opoint == 154 || (opoint >= 176 && opoint <= 178) || opoint == 191;
    if (!data_point) return 0;
    // Returns 19 when bit 31 of the tested masks is clear.
    return opoint_dtu_unset(opoint) ? 0 : 19;
}

bool CZeptConfigRegsK3g::opoint_dtu_unset(uint32_t opoint) {
    // The first block whose selected point matches wins; later blocks with the same point are not
    // looked at.
    uint32_t block = no_block;
    for (uint32_t b = 0; b < block_count(); ++b) {
        uint32_t o = 0;
        get_cpu_block_opoint(b, &o);
        if (o == opoint) {
            block = b;
            break;
        }
    }
    constexpr uint32_t bit31 = 0x80000000u;
    // On a device with the SPB point, the four access masks of the block are ORed, or the four
    // SPBACMSK words for point 176, and bit 31 in any one is enough. Other devices test only mask
    // 0 of the block. An unobserved point gives false either way.
    if (has_spb_opoint()) {
        uint32_t masks = 0;
        if (block != no_block) {
            for (uint32_t k = 0; k < 4; ++k)
                masks |= reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacmsk(k))));
        } else if (opoint == opoint_spb) {
            for (uint32_t k = 0; k < 4; ++k) masks |= reg(k3g_regs::zept2p_spbacmsk(k).number);
        } else {
            return false;
        }
        return (masks & bit31) != 0;
    }
    if (block == no_block) return false;
    return (reg(block_reg(block, k3g::in_core(k3g_regs::zept4p_tcxacmsk(0)))) & bit31) != 0;
}

// ----- shared helpers ------------------------------------------------------------------------

uint32_t CZeptConfigRegsK3g::block_count() const {
    const uint32_t n = descriptor_->num_cpu_blocks;
    // A descriptor claiming more blocks, say 8, is clamped to 6, so block loops stay within the
    // per-block arrays.
    return n < max_blocks ? n : max_blocks;
}

CZeptConfigRegsK3g::BlockPlace CZeptConfigRegsK3g::place_of(uint32_t block) const {
    // A device with only ZEPT2P uses that module's two trace cores, lanes 0 and 3, and the source
    // table columns of those trace cores.
    if (descriptor_->num_cpu_blocks == 2) {
        // Only the low bit counts: block 1 (or 3) gives core base 961, module twin_offset, lane 3
        // and column 5.
        const uint32_t b = block & 1;
        return {core_base_two[b], k3g::twin_offset, b == 0 ? 0u : 3u, 4 + b};
    }
    // On other devices an out-of-range block is treated as block 0, and ZEPT2P blocks 4 and 5 take
    // lanes 0 and 3 of their module.
    const uint32_t b = block < max_blocks ? block : 0;
    if (b < 4) return {block_core_offset[b], 0, b, b};
    return {block_core_offset[b], k3g::twin_offset, b == 4 ? 0u : 3u, b};
}

uint32_t CZeptConfigRegsK3g::block_reg(uint32_t block, uint32_t rel) const {
    // For example, block 2 with rel 5 gives TCXDCSTS + 396 + 5.
    return k3g_regs::zept4p_tcxdcsts.number + place_of(block).core_base + rel;
}

bool CZeptConfigRegsK3g::block_is_tcx(uint32_t block) const {
    // True for the core at base 0 and for the core at base twin_offset.
    const uint32_t base = place_of(block).core_base;
    return base == 0 || base == k3g::twin_offset;
}

void CZeptConfigRegsK3g::set_masked(uint32_t number, uint32_t value, uint32_t mask) {
    // With neither module flag set, nothing is written.
    if (has4_) put(number, (reg(number) & ~mask) | value);
    if (has2_) {
        const uint32_t twin = number + k3g::twin_offset;
        put(twin, (reg(twin) & ~mask) | value);
    }
}

bool CZeptConfigRegsK3g::get_masked(uint32_t number, uint32_t* value) const {
    // Any block count other than 2 or 4 is treated as six blocks: the ZEPT4P word is reported, and
    // the result says whether the ZEPT2P twin matches it.
    const uint32_t blocks = descriptor_->num_cpu_blocks;
    if (blocks == 2) {
        *value = reg(number + k3g::twin_offset);
        return true;
    }
    *value = reg(number);
    if (blocks == 4) return true;
    return reg(number) == reg(number + k3g::twin_offset);
}

bool CZeptConfigRegsK3g::module_present(uint32_t number) const {
    // ZEPT4P numbers need has4_ and ZEPT2P numbers need has2_; TRIF numbers only need to be in
    // range.
    if (number < k3g_first_two_block_module) return has4_ != 0;
    if (number < k3g_first_trif) return has2_ != 0;
    return number < k3g_num_regs;
}

bool CZeptConfigRegsK3g::is_default(uint32_t number) const {
    return reg(number) == k3g_reg_default(static_cast<uint16_t>(number));
}

void CZeptConfigRegsK3g::restore_default(uint32_t number) {
    put(number, k3g_reg_default(static_cast<uint16_t>(number)));
}

uint32_t CZeptConfigRegsK3g::field(uint32_t number, uint32_t k) const {
    // Field k occupies bits 2k and 2k+1, so k = 3 reads bits 6..7.
    return (reg(number) >> (2 * k)) & 3u;
}

void CZeptConfigRegsK3g::set_field(uint32_t number, uint32_t k, uint32_t value) {
    const uint32_t shift = 2 * k;
    // The value is cut to two bits, so 5 writes 1, and the neighbouring fields stay as they are.
    put(number, (reg(number) & ~(3u << shift)) | ((value & 3u) << shift));
}

uint32_t CZeptConfigRegsK3g::first_module(uint32_t number) const {
    // With ZEPT4P absent, the ZEPT2P twin is returned even if has2_ is also clear.
    return has4_ ? number : number + k3g::twin_offset;
}

}  // namespace zept
