// CPU observation blocks of the full trace module of generations 1 and 2: which point a block
// observes (multiplexer fields), finding a block for a point (with relocation of a block's
// settings), status trace, the call-flow query and the context-save-area operations, which these
// generations do not support.
//
// Which point a block observes lives only in the register image: ZEPT_MUX (both generations) and,
// on generation 2, ZEPT_MUX_TC_RC, whose 2-bit field per core selects the core's bus side.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_ops.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_layout.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

bool is_core_point(uint32_t opoint) { return opoint >= 192 && opoint <= 197; }
bool is_sri_core_point(uint32_t opoint) { return opoint >= 208 && opoint <= 213; }

// Generation-2 multiplexer field of a CPU block: shift and width mask in ZEPT_MUX.
struct MuxField {
    uint32_t shift, mask;
};
constexpr MuxField k2g_cpu_fields[3] = {{0, 0xF}, {8, 0xF}, {28, 0x1}};
constexpr MuxField k1g_cpu_fields[2] = {{16, 0x7}, {20, 0x7}};

}  // namespace

bool CZeptConfigRegsK12g::block_observes_core(uint32_t block) const {
    return block < 6 && core_flags_[block] != 0;
}

// ----- assignment --------------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_cpu_block_opoint(uint32_t block, uint32_t* opoint) {
    *opoint = 0;
    if (!cpu_block_ok(block)) return;
    const uint32_t mux = reg(k12g_regs::zept_mux.number);
    if (!gen2()) {
        if (block > 1) return;
        const uint32_t code = (mux >> k1g_cpu_fields[block].shift) & k1g_cpu_fields[block].mask;
        if (block == 0) {
            if (code >= 1 && code <= 3) *opoint = 191 + code;
        } else {
            if (code == 2 || code == 3) *opoint = 191 + code;
            if (code == 4) *opoint = ZCTRL_OPOINT_OTGB;
        }
        return;
    }
    uint32_t out = 0;
    uint32_t core_code = 0;  // 1..6 for core 0..5
    if (block <= 2) {
        const uint32_t code = (mux >> k2g_cpu_fields[block].shift) & k2g_cpu_fields[block].mask;
        if (block == 2) {
            core_code = code;  // 1: core 0
        } else if (code >= 1 && code <= 6) {
            if (!(block == 1 && code == 1 && reduced_module_ == 0)) core_code = code;
        } else {
            switch (code) {
                case 9: out = block == 0 ? ZCTRL_OPOINT_LMU0 : 0; break;
                case 10: out = block == 0 ? ZCTRL_OPOINT_OLDA : 0; break;
                case 11: out = block == 1 ? ZCTRL_OPOINT_DMA : 0; break;
                case 12: out = block == 0 ? ZCTRL_OPOINT_SPU0 : ZCTRL_OPOINT_SPU1; break;
                case 13: out = ZCTRL_OPOINT_OTGB; break;
                case 14: out = ZCTRL_OPOINT_OTGBM; break;
                default: out = 0; break;
            }
        }
    }
    if (core_code != 0) {
        const uint32_t core = core_code - 1;
        const uint32_t side = (reg(k12g_regs::zept_mux_tc_rc.number) >> (2 * core)) & 3u;
        out = side == 2 ? ZCTRL_OPOINT_SRICPU0 + core : ZCTRL_OPOINT_CPU0 + core;
    }
    core_flags_[block] = is_core_point(out) ? 1 : 0;
    *opoint = out;
}

bool CZeptConfigRegsK12g::core_observed_elsewhere(uint32_t block, uint32_t opoint) {
    for (uint32_t b = 0; cpu_block_ok(b); ++b) {
        if (b == block) continue;
        uint32_t other = 0;
        get_cpu_block_opoint(b, &other);
        if (is_cpu_opoint(static_cast<int>(other)) && cpu_opoint(other) == cpu_opoint(opoint))
            return true;
    }
    return false;
}

uint32_t CZeptConfigRegsK12g::cpu_mux_code(uint32_t block, uint32_t opoint) const {
    if (!gen2()) {
        if (block == 0) return opoint >= 192 && opoint <= 194 ? opoint - 191 : 0;
        if (opoint == 193 || opoint == 194) return opoint - 191;
        return opoint == ZCTRL_OPOINT_OTGB ? 4 : 0;
    }
    const bool core = is_core_point(opoint) || is_sri_core_point(opoint);
    const uint32_t core_code = core ? (cpu_opoint(opoint) - ZCTRL_OPOINT_CPU0 + 1) : 0;
    switch (block) {
        case 0:
            if (core) return core_code;
            switch (opoint) {
                case ZCTRL_OPOINT_LMU0: return 9;
                case ZCTRL_OPOINT_OLDA: return 10;
                case ZCTRL_OPOINT_SPU0: return 12;
                case ZCTRL_OPOINT_OTGB: return 13;
                case ZCTRL_OPOINT_OTGBM: return 14;
                default: return 0;
            }
        case 1:
            if (core) return core_code;
            switch (opoint) {
                case ZCTRL_OPOINT_DMA: return 11;
                case ZCTRL_OPOINT_SPU1: return 12;
                case ZCTRL_OPOINT_OTGB: return 13;
                case ZCTRL_OPOINT_OTGBM: return 14;
                default: return 0;
            }
        case 2: return core_code == 1 ? 1 : 0;
        default: return 0;
    }
}

void CZeptConfigRegsK12g::set_cpu_block_opoint(uint32_t block, uint32_t opoint) {
    if (read_only_ || !cpu_block_ok(block)) return;
    begin_set();
    if (opoint == 0) {
        // Nothing of the released point stays: the block's registers take their defaults, and the
        // release then writes them as it writes the blocks of a fresh configuration.
        // The block observes no core from here on (generation 2 writes a free block so), and on
        // generation 2 the side from which it observed its core goes too.
        // A block that a move leaves still has its core on the block it moved to: there the side
        // stays.
        uint32_t old = 0;
        get_cpu_block_opoint(block, &old);
        if (gen2() && (is_core_point(old) || is_sri_core_point(old)) &&
            !core_observed_elsewhere(block, old)) {
            const uint32_t core = cpu_opoint(old) - ZCTRL_OPOINT_CPU0;
            reg(k12g_regs::zept_mux_tc_rc.number) &= ~(3u << (2 * core));
        }
        if (block == 0 || cpu_block_reg_offset(block) != 0) {
            for (uint16_t rel = 0; rel < tcy_distance; ++rel)
                restore_default_reg(cpu_reg(block, rel));
        }
        core_flags_[block] = 0;
        zeptcl_ptu_ctrl_st ptu;
        std::memset(&ptu, 0, sizeof ptu);
        set_cpu_block_ptu_ctrl(block, &ptu);
        zeptcl_dtu_ctrl_st dtu;
        init_dtu_ctrl(dtu);
        set_cpu_block_dtu_ctrl(block, &dtu);
        set_cpu_block_dcu(block, ZCTRL_DIENC_DISABLED);
    }
    const uint32_t code = cpu_mux_code(block, opoint);
    if (!gen2()) {
        if (block > 1) return;
        const MuxField f = k1g_cpu_fields[block];
        reg(k12g_regs::zept_mux.number) =
            (reg(k12g_regs::zept_mux.number) & ~(f.mask << f.shift)) | (code << f.shift);
        write_suspend_field(block);
        return;
    }
    if (block > 2) return;
    const MuxField f = k2g_cpu_fields[block];
    reg(k12g_regs::zept_mux.number) =
        (reg(k12g_regs::zept_mux.number) & ~(f.mask << f.shift)) | ((code & f.mask) << f.shift);
    if (is_core_point(opoint) || is_sri_core_point(opoint)) {
        const uint32_t core = cpu_opoint(opoint) - ZCTRL_OPOINT_CPU0;
        reg(k12g_regs::zept_mux_tc_rc.number) &= ~(3u << (2 * core));
        if (is_sri_core_point(opoint)) reg(k12g_regs::zept_mux_tc_rc.number) |= 2u << (2 * core);
    }
    core_flags_[block] = is_core_point(opoint) ? 1 : 0;
    if (core_flags_[block] == 0) {
        // Only a block that observes a core itself can trace its program or status.
        zeptcl_ptu_ctrl_st ptu;
        std::memset(&ptu, 0, sizeof ptu);
        set_cpu_block_ptu_ctrl(block, &ptu);
        set_cpu_block_dcu(block, ZCTRL_DIENC_DISABLED);
    }
    // A block that takes a point, or is released, suspends the device as the buffer asks.
    write_suspend_field(block);
}

// ----- finding a block for a point ---------------------------------------------------------------

bool CZeptConfigRegsK12g::try_bus_blocks(uint32_t opoint) {
    for (uint32_t b = 0; b < bus_block_count_; ++b) {
        uint32_t p = 0;
        get_bus_block_opoint(b, &p);
        if (p == opoint) return true;
        if (p != 0) continue;
        // A block that does not take the point is left as it was: an offer claims it for no
        // source, which would stay in the exports after the point found another block.
        const uint32_t mux = reg(k12g_regs::zept_mux.number);
        const uint8_t claimed = bus1_claimed_;
        const uint32_t last_read = bus_opoint_[b];
        set_bus_block_opoint(b, opoint);
        get_bus_block_opoint(b, &p);
        if (p == opoint) return true;
        reg(k12g_regs::zept_mux.number) = mux;
        bus1_claimed_ = claimed;
        bus_opoint_[b] = last_read;
    }
    return false;
}

CZeptConfigRegsK12g::SetupState CZeptConfigRegsK12g::save_setup_state() const {
    SetupState state;
    state.regs = regs_;
    state.bus1_claimed = bus1_claimed_;
    std::memcpy(state.bus_opoint, bus_opoint_, sizeof bus_opoint_);
    std::memcpy(state.core_flags, core_flags_, sizeof core_flags_);
    std::memcpy(state.trig_info, trig_info_, sizeof trig_info_);
    std::memcpy(state.trig_info_module, trig_info_module_, sizeof trig_info_module_);
    std::memcpy(state.trig_text, trig_text_, sizeof trig_text_);
    return state;
}

void CZeptConfigRegsK12g::restore_setup_state(const SetupState& state) {
    regs_ = state.regs;
    bus1_claimed_ = state.bus1_claimed;
    std::memcpy(bus_opoint_, state.bus_opoint, sizeof bus_opoint_);
    std::memcpy(core_flags_, state.core_flags, sizeof core_flags_);
    std::memcpy(trig_info_, state.trig_info, sizeof trig_info_);
    std::memcpy(trig_info_module_, state.trig_info_module, sizeof trig_info_module_);
    std::memcpy(trig_text_, state.trig_text, sizeof trig_text_);
}

bool CZeptConfigRegsK12g::setup_opoint(uint32_t opoint) {
    if (!begin_set()) return false;
    // The search offers the point to blocks and moves settings out of its way; a block can read
    // back another point than it was offered (generation 1: the flash points of the QV1FxED and
    // of the other devices share one code), and a move can be done before the search fails.
    const SetupState before = save_setup_state();
    bool served = gen2() ? setup_opoint_k2g(opoint) : setup_opoint_k1g(opoint);
    if (!served) {
        // The search above places a point by the order in which points came: a point that fits
        // beside the others when it comes first can find every block it could take busy with
        // points that could as well sit on another. Points that fit together fit in every order.
        restore_setup_state(before);
        served = place_by_moving(opoint);
        if (!served) {
            restore_setup_state(before);
            served = place_across_kinds(opoint);
            if (!served) restore_setup_state(before);
        }
    }
    return served;
}

std::string CZeptConfigRegsK12g::settings_of_points() {
    // Each point a block observes, with its data trace, status trace and, on a CPU point, its
    // program trace, read as the exports read them, in the order of the points (not of their
    // blocks); and the trigger-bus lanes.
    std::map<uint32_t, std::string> points;
    const uint32_t cpu_blocks = num_cpu_blocks() < 3 ? num_cpu_blocks() : 3u;
    for (const bool bus : {true, false}) {
        for (uint32_t b = 0; b < (bus ? bus_block_count_ : cpu_blocks); ++b) {
            uint32_t p = 0;
            zeptcl_dtu_ctrl_st dtu;
            std::memset(&dtu, 0, sizeof dtu);
            init_dtu_ctrl(dtu);
            uint32_t dcu = 0;
            if (bus) {
                get_bus_block_opoint(b, &p);
                if (p == 0) continue;
                get_bus_block_dtu_ctrl(b, &dtu);
                get_bus_block_dcu(&dcu);
            } else {
                get_cpu_block_opoint(b, &p);
                if (p == 0) continue;
                get_cpu_block_dtu_ctrl(b, &dtu);
                dcu = get_cpu_block_dcu(b);
            }
            std::string& text = points[p];
            text.append(reinterpret_cast<const char*>(&dtu), sizeof dtu);
            text.append(reinterpret_cast<const char*>(&dcu), sizeof dcu);
            if (!bus && is_cpu_trace_opoint(static_cast<int>(p))) {
                zeptcl_ptu_ctrl_st ptu{};
                get_cpu_block_ptu_ctrl(b, &ptu);
                text.append(reinterpret_cast<const char*>(&ptu), sizeof ptu);
            }
        }
    }
    std::string all;
    for (const auto& [p, text] : points) {
        all.append(reinterpret_cast<const char*>(&p), sizeof p);
        all += text;
    }
    zctrl_otgb_ctrl_st otgb{};
    get_otgb_ctrl(&otgb);
    all.append(reinterpret_cast<const char*>(&otgb), sizeof otgb);
    return all;
}

bool CZeptConfigRegsK12g::move_across_kinds(bool from_bus, uint32_t from, uint32_t to) {
    // The point takes the other kind's block, its data and status trace follow, and the block
    // left is released.
    uint32_t p = 0;
    uint32_t observed = 0;
    zeptcl_dtu_ctrl_st dtu;
    init_dtu_ctrl(dtu);
    if (from_bus) {
        get_bus_block_opoint(from, &p);
        uint32_t dcu = 0;
        get_bus_block_dcu(&dcu);
        get_bus_block_dtu_ctrl(from, &dtu);
        set_cpu_block_opoint(to, p);
        get_cpu_block_opoint(to, &observed);
        if (observed != p) return false;
        set_cpu_block_dtu_ctrl(to, &dtu);
        set_cpu_block_dcu(to, dcu);
        set_bus_block_opoint(from, 0);
    } else {
        get_cpu_block_opoint(from, &p);
        const uint32_t dcu = get_cpu_block_dcu(from);
        get_cpu_block_dtu_ctrl(from, &dtu);
        set_bus_block_opoint(to, p);
        get_bus_block_opoint(to, &observed);
        if (observed != p) return false;
        set_bus_block_dtu_ctrl(to, &dtu);
        set_bus_block_dcu(dcu);
        set_cpu_block_opoint(from, 0);
    }
    return true;
}

bool CZeptConfigRegsK12g::place_across_kinds(uint32_t opoint) {
    if (opoint == opoint_spb) return false;
    // The settings the points set up read now: a move that would change any of them (the two
    // kinds of block do not keep every setting alike, and the bus blocks share their status
    // trace) is not made.
    const std::string settings = settings_of_points();
    const SetupState before = save_setup_state();
    const uint32_t cpu_blocks = num_cpu_blocks() < 3 ? num_cpu_blocks() : 3u;
    for (const bool from_bus : {true, false}) {
        const uint32_t from_count = from_bus ? bus_block_count_ : cpu_blocks;
        const uint32_t to_count = from_bus ? cpu_blocks : bus_block_count_;
        for (uint32_t from = 0; from < from_count; ++from) {
            uint32_t p = 0;
            if (from_bus) {
                get_bus_block_opoint(from, &p);
            } else {
                get_cpu_block_opoint(from, &p);
            }
            if (p == 0) continue;
            for (uint32_t to = 0; to < to_count; ++to) {
                uint32_t occupant = 0;
                if (from_bus) {
                    get_cpu_block_opoint(to, &occupant);
                } else {
                    get_bus_block_opoint(to, &occupant);
                }
                if (occupant != 0 || !block_takes(!from_bus, to, p)) continue;
                bool served = move_across_kinds(from_bus, from, to);
                if (served) {
                    const SetupState moved = save_setup_state();
                    served = gen2() ? setup_opoint_k2g(opoint) : setup_opoint_k1g(opoint);
                    if (!served) {
                        restore_setup_state(moved);
                        served = place_by_moving(opoint);
                    }
                }
                if (served && find_opoint_block(opoint, nullptr) < 100) {
                    // The new point's own block is not among the settings compared.
                    const SetupState placed = save_setup_state();
                    uint8_t is_cpu = 0;
                    const uint32_t block = find_opoint_block(opoint, &is_cpu);
                    if (is_cpu != 0) {
                        set_cpu_block_opoint(block, 0);
                    } else {
                        set_bus_block_opoint(block, 0);
                    }
                    const bool kept = settings_of_points() == settings;
                    restore_setup_state(placed);
                    if (kept) return true;
                }
                restore_setup_state(before);
            }
        }
    }
    return false;
}

bool CZeptConfigRegsK12g::block_takes(bool bus, uint32_t block, uint32_t opoint) const {
    // Tried on a copy: the block, freed, is offered the point and read back.
    std::unique_ptr<CZeptConfigRegs> copy = clone();
    uint32_t observed = 0;
    if (bus) {
        copy->set_bus_block_opoint(block, 0);
        copy->set_bus_block_opoint(block, opoint);
        copy->get_bus_block_opoint(block, &observed);
    } else {
        copy->set_cpu_block_opoint(block, 0);
        copy->set_cpu_block_opoint(block, opoint);
        copy->get_cpu_block_opoint(block, &observed);
    }
    return observed == opoint;
}

void CZeptConfigRegsK12g::move_bus_block(uint32_t from, uint32_t to) {
    // The bus blocks share their status-trace enable; the data observation moves, and the block
    // left is released.
    zeptcl_dtu_ctrl_st dtu;
    init_dtu_ctrl(dtu);
    get_bus_block_dtu_ctrl(from, &dtu);
    set_bus_block_dtu_ctrl(to, &dtu);
    set_bus_block_opoint(from, 0);
}

bool CZeptConfigRegsK12g::place_by_moving(uint32_t opoint) {
    if (opoint == opoint_spb) return false;
    const bool cpu_point = is_cpu_trace_opoint(static_cast<int>(opoint));
    if (gen2() && is_cpu_opoint(static_cast<int>(opoint))) {
        // A core goes to one block only, in whichever of its forms.
        for (uint32_t b = 0; cpu_block_ok(b); ++b) {
            uint32_t p = 0;
            get_cpu_block_opoint(b, &p);
            if (is_cpu_opoint(static_cast<int>(p)) && cpu_opoint(p) == cpu_opoint(opoint))
                return false;
        }
    }
    for (const bool bus : {true, false}) {
        if (bus && cpu_point) continue;
        const uint32_t blocks =
            bus ? bus_block_count_ : (num_cpu_blocks() < 3 ? num_cpu_blocks() : 3u);
        if (blocks == 0) continue;
        // The points of the family's blocks, and the new one last.
        uint32_t points[4] = {0, 0, 0, 0};
        uint32_t home[4] = {0, 0, 0, 0};
        uint32_t count = 0;
        for (uint32_t b = 0; b < blocks; ++b) {
            uint32_t p = 0;
            if (bus) {
                get_bus_block_opoint(b, &p);
            } else {
                get_cpu_block_opoint(b, &p);
            }
            if (p == 0) continue;
            points[count] = p;
            home[count] = b;
            ++count;
        }
        if (count >= blocks) continue;
        points[count] = opoint;
        home[count] = blocks;  // nowhere yet
        const uint32_t total = count + 1;
        bool takes[4][3] = {};
        for (uint32_t i = 0; i < total; ++i) {
            for (uint32_t b = 0; b < blocks; ++b) takes[i][b] = block_takes(bus, b, points[i]);
        }
        // Every placement of the points on distinct blocks that each takes its point; the one
        // that moves the fewest points already set up (the first of them in block order).
        uint32_t best[4] = {0, 0, 0, 0};
        uint32_t best_moves = 5;
        uint32_t place[4] = {0, 0, 0, 0};
        const auto search = [&](const auto& self, uint32_t i, uint32_t used, uint32_t moves) {
            if (moves >= best_moves) return;
            if (i == total) {
                best_moves = moves;
                std::memcpy(best, place, sizeof best);
                return;
            }
            for (uint32_t b = 0; b < blocks; ++b) {
                if ((used & (1u << b)) != 0 || !takes[i][b]) continue;
                place[i] = b;
                self(self, i + 1, used | (1u << b), moves + (i < count && b != home[i] ? 1 : 0));
            }
        };
        search(search, 0, 0, 0);
        if (best_moves > 4) continue;
        // The moves, each onto a block that is free by then: a placement with the fewest moves
        // holds no cycle of moves.
        bool moved[4] = {};
        for (uint32_t round = 0; round < count; ++round) {
            for (uint32_t i = 0; i < count; ++i) {
                if (moved[i] || best[i] == home[i]) continue;
                uint32_t occupant = 0;
                if (bus) {
                    get_bus_block_opoint(best[i], &occupant);
                } else {
                    get_cpu_block_opoint(best[i], &occupant);
                }
                if (occupant != 0) continue;
                uint32_t p = 0;
                if (bus) {
                    set_bus_block_opoint(best[i], points[i]);
                    get_bus_block_opoint(best[i], &p);
                    if (p != points[i]) return false;
                    move_bus_block(home[i], best[i]);
                } else {
                    set_cpu_block_opoint(best[i], points[i]);
                    get_cpu_block_opoint(best[i], &p);
                    if (p != points[i]) return false;
                    move_cpu_block(home[i], best[i]);
                }
                moved[i] = true;
            }
        }
        uint32_t p = 0;
        if (bus) {
            set_bus_block_opoint(best[count], opoint);
            get_bus_block_opoint(best[count], &p);
        } else {
            set_cpu_block_opoint(best[count], opoint);
            get_cpu_block_opoint(best[count], &p);
        }
        return p == opoint;
    }
    return false;
}

bool CZeptConfigRegsK12g::setup_opoint_k1g(uint32_t opoint) {
    if (opoint == opoint_spb) return true;  // the SPB point has no block
    const bool cpu_point = is_cpu_trace_opoint(static_cast<int>(opoint));
    if (!cpu_point && try_bus_blocks(opoint)) return true;

    const uint32_t blocks = num_cpu_blocks() < 2 ? num_cpu_blocks() : 2;
    uint32_t held[2] = {0, 0};
    uint32_t free_but_unable = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        uint32_t p = 0;
        get_cpu_block_opoint(b, &p);
        held[b] = p;
        if (p == opoint) return true;
        if (p != 0) continue;
        set_cpu_block_opoint(b, opoint);
        get_cpu_block_opoint(b, &p);
        if (p == opoint) return true;
        ++free_but_unable;
    }
    if (free_but_unable == 0 || blocks < 2) return false;

    // Swap: move the busy block's point and settings to the free block, then retry.
    const uint32_t free_block = held[0] == 0 ? 0 : 1;
    const uint32_t busy_block = 1 - free_block;
    const uint32_t moved = held[busy_block];
    if (moved == 0) return false;  // both blocks free: nothing to move out of the way
    uint32_t p = 0;
    set_cpu_block_opoint(free_block, moved);
    get_cpu_block_opoint(free_block, &p);
    if (p != moved) return false;
    move_cpu_block(busy_block, free_block);
    set_cpu_block_opoint(busy_block, opoint);
    get_cpu_block_opoint(busy_block, &p);
    return p == opoint;
}

bool CZeptConfigRegsK12g::setup_opoint_k2g(uint32_t opoint) {
    if (opoint == opoint_spb) return has_spb_opoint();
    const bool cpu_point = is_cpu_trace_opoint(static_cast<int>(opoint));
    if (!cpu_point && try_bus_blocks(opoint)) return true;

    const uint32_t blocks = num_cpu_blocks() < 3 ? num_cpu_blocks() : 3;
    if (is_cpu_opoint(static_cast<int>(opoint))) {
        // A core goes to one block only, in whichever of its forms.
        const uint32_t core = cpu_opoint(opoint);
        for (uint32_t b = 0; b < blocks; ++b) {
            uint32_t p = 0;
            get_cpu_block_opoint(b, &p);
            if (is_cpu_opoint(static_cast<int>(p)) && cpu_opoint(p) == core) return p == opoint;
        }
    }

    uint32_t held[3] = {0, 0, 0};
    uint32_t free_but_unable = 0;
    for (uint32_t i = blocks; i-- > 0;) {
        uint32_t p = 0;
        get_cpu_block_opoint(i, &p);
        held[i] = p;
        if (p == opoint) return true;
        if (p != 0) continue;
        if (opoint == ZCTRL_OPOINT_OTGB && i != 0) {
            ++free_but_unable;  // the trigger bus is offered to block 0 only
            continue;
        }
        set_cpu_block_opoint(i, opoint);
        get_cpu_block_opoint(i, &p);
        if (p == opoint) return true;
        ++free_but_unable;
    }
    if (free_but_unable == 0 || blocks == 0) return false;

    // Make room in block 0 by relocating its occupant.
    bool block0_free = held[0] == 0;
    if (blocks == 3 && held[2] == 0 &&
        (held[0] == ZCTRL_OPOINT_CPU0 || held[0] == ZCTRL_OPOINT_SRICPU0)) {
        set_cpu_block_opoint(2, held[0]);
        move_cpu_block(0, 2);
        block0_free = true;
    } else if (!block0_free && blocks >= 2 && held[1] == 0) {
        uint32_t p = 0;
        set_cpu_block_opoint(1, held[0]);
        get_cpu_block_opoint(1, &p);
        if (p == held[0]) {
            move_cpu_block(0, 1);
            block0_free = true;
        }
    }
    if (!block0_free) return false;
    uint32_t p = 0;
    set_cpu_block_opoint(0, opoint);
    get_cpu_block_opoint(0, &p);
    return p == opoint;
}

// ----- status trace ------------------------------------------------------------------------------

uint32_t CZeptConfigRegsK12g::get_cpu_block_dcu(uint32_t block) {
    if (!cpu_block_ok(block)) return ZCTRL_DIENC_DISABLED;
    const CpuBlockRegs& r = layout().cpu;
    const uint32_t evt = reg(cpu_reg(block, r.status_evt));
    const uint32_t act = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxact(0))));
    if (evt == r.evt_always && act == r.status_on) return ZCTRL_DIENC_ENABLED;
    if (evt == 0 && act == 0) return ZCTRL_DIENC_DISABLED;
    return ZCTRL_DIENC_COMPLEX;
}

void CZeptConfigRegsK12g::set_cpu_block_dcu(uint32_t block, uint32_t dienc) {
    if (read_only_ || !cpu_block_ok(block)) return;
    begin_set();
    const CpuBlockRegs& r = layout().cpu;
    uint32_t& evt = reg(cpu_reg(block, r.status_evt));
    uint32_t& act = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxact(0))));
    if (dienc == ZCTRL_DIENC_ENABLED) {
        evt = r.evt_always;
        act = r.status_on;
    } else if (dienc == ZCTRL_DIENC_DISABLED) {
        evt = 0;
        act = 0;
    }
}

// ----- call-flow query and context-save areas ----------------------------------------------------

uint8_t CZeptConfigRegsK12g::get_cpu_block_cft(uint32_t block, uint8_t* unconditional,
                                               uint16_t* field_high, uint16_t* field_low) {
    *unconditional = 0;
    *field_high = 0;
    *field_low = 0;
    if (!cpu_block_ok(block)) return 0;
    // Program-trace actions: first, second (call flow), third; and the program-trace event.
    const PtuRegs& r = layout().ptu;
    const uint16_t first = cpu_reg(block, r.pt_act[0]);
    const uint16_t second = cpu_reg(block, r.pt_act[1]);
    const uint16_t third = cpu_reg(block, r.pt_act[2]);
    const uint16_t evt = cpu_reg(block, r.pt_evt);
    const uint32_t on = r.mode_on;
    const uint32_t flow = reg(second);
    if (reg(first) != 0 || reg(third) != 0) return 0;
    if (flow != on && (flow & 0x60606060u) == 0) return 0;
    bool both_bits = false;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        if (((flow >> shift) & 0x60u) == 0x60u) both_bits = true;
    }
    if ((flow == on && reg(evt) == 0xFFFFFFFFu) || both_bits) *unconditional = 1;
    const uint32_t cft = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxcft)));
    *field_high = static_cast<uint16_t>((cft >> 16) & 0x3FFu);
    *field_low = static_cast<uint16_t>(cft & 0x3FFu);
    return 1;
}

void CZeptConfigRegsK12g::get_cpu_block_dtu_exclude_csa(uint32_t, zctrl_addr_range_st* out) {
    std::memset(out, 0, sizeof *out);
}

void CZeptConfigRegsK12g::set_cpu_block_dtu_exclude_csa(uint32_t, const zctrl_addr_range_st*) {}

}  // namespace zept
