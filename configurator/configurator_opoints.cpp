// Observation points and settings: argument checks, the routing of each point to the SPB
// operations, a CPU observation block or a bus observation block, and the error texts.
#include "configurator_opoints.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_ops.h"
#include "config_model/config_object/config_regs.h"
#include "configurator_state.h"

namespace zept::configurator {

namespace {

constexpr const char* text_setup_first = "Call zeptcl_setup_opoint() first";
constexpr const char* text_cpu_only = "Only for ZCTRL_OPOINT_CPUx opoints";
constexpr const char* text_already_set_up = "Setup function was already called for this opoint";
constexpr const char* text_tg_type = "tg_type value not supported";
constexpr const char* text_no_free_block = "No unused observation block available for this opoint";
constexpr const char* text_no_such_core = "This device has no such core";
constexpr const char* text_no_block_for_point =
    "This device has no observation block for this opoint";
// A register the device's configuration does not have, or one of a module or core it lacks: the
// configuration lists never write it, so it is none for the getter and the setter alike.
constexpr const char* text_no_register = "Register does not exist";

// Out-records and enum values cross the interface as 32-bit words; they are moved as such so that
// any value a caller left in its storage is carried, not interpreted.
uint32_t load_word(const void* from) {
    uint32_t word = 0;
    std::memcpy(&word, from, sizeof word);
    return word;
}
void store_word(void* to, uint32_t word) { std::memcpy(to, &word, sizeof word); }

// Generations 1 and 2 have the SPB status-trace enable and the "not supported" exclusion of
// context-save-area accesses.
bool is_gen12(const CZeptConfigRegs& regs) {
    const uint32_t generation = generation_of(regs);
    return generation == 1 || generation == 2;
}

// True when the point is the SPB point served by the SPB operations of this object.
bool is_spb_point(CZeptConfigRegs& regs, uint32_t opoint) {
    return opoint == opoint_spb && regs.has_spb_opoint();
}

// The observation block now serving a point.
struct Block {
    uint32_t index = 0;
    bool cpu = false;
};

// True and `block` filled when a block serves the point.
bool find_block(CZeptConfigRegs& regs, uint32_t opoint, Block& block) {
    uint8_t is_cpu = 0;
    const uint32_t index = regs.find_opoint_block(opoint, &is_cpu);
    if (index >= 100) return false;  // the model's "no block" (any result of 100 or more)
    block.index = index;
    block.cpu = is_cpu != 0;
    return true;
}

// The SPB data-trace record of set-up (address, data, reads and writes) or of release (off).
zeptcl_dtu_ctrl_st spb_record(uint32_t obdtm) {
    zeptcl_dtu_ctrl_st record;
    init_dtu_ctrl(record);
    record.tq.obdtm = obdtm;
    return record;
}

zeptl_return_et fail_not_set_up() {
    return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_setup_first);
}
zeptl_return_et fail_cpu_only() { return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_cpu_only); }

// The block of a CPU point for the program-trace and context-save-area functions: the set-up
// check comes before the check of the kind of point. Returns ZEPTL_RET_SUCCESS with `block`
// filled, or the failure already reported.
zeptl_return_et find_cpu_block(CZeptConfigRegs& regs, uint32_t opoint, Block& block) {
    if (!find_block(regs, opoint, block)) return fail_not_set_up();
    if (!is_cpu_trace_opoint(static_cast<int>(opoint))) return fail_cpu_only();
    return ZEPTL_RET_SUCCESS;
}

bool is_allowed_tg_action(uint32_t tgact) {
    return tgact == ZCTRL_TGACT_DISABLED || tgact == ZCTRL_TGACT_TRACE_REC ||
           tgact == ZCTRL_TGACT_WATCHPOINT;
}

// True for a point of a core that the device lacks: the program, bus or instruction-memory form of
// a core (0 to 5) at or above the device's core count. No block may take it: a block set to it
// traces nothing of the device, and the per-core trace registers of generation 3 would address
// core 0 in its place.
bool lacks_core(const CZeptConfigRegs& regs, uint32_t opoint) {
    if (!is_cpu_opoint(static_cast<int>(opoint))) return false;
    const uint32_t core = cpu_opoint(opoint) - ZCTRL_OPOINT_CPU0;
    return core < device_max_cpus && core >= regs.descriptor()->num_cpus;
}

// Whether a block of the device can observe the point at all: a fresh configuration of the same
// device, all of whose blocks are free, gives the point one. Works on a copy; the object stays as
// it was.
bool some_block_observes(const CZeptConfigRegs& regs, uint32_t opoint) {
    const std::unique_ptr<CZeptConfigRegs> fresh = regs.clone();
    set_up_afresh(*fresh, regs.device_type());
    return fresh->setup_opoint(opoint);
}

// The mini module's one observation block observes a point: the model would give a new point the
// block in its place, and the point set up before, with its settings, would be gone.
bool mini_block_busy(CZeptConfigRegs& regs) {
    if (!regs.is_mini()) return false;
    uint32_t observed = 0;
    regs.get_cpu_block_opoint(0, &observed);
    return observed != 0;
}

// The reset trigger of generations 1 and 2 lives in the SPB registers, which a module without the
// SPB point (a reduced module of generation 2, a mini module) lacks: its lists never write them.
bool lacks_reset_trigger(CZeptConfigRegs& regs) { return is_gen12(regs) && !regs.has_spb_opoint(); }

// How a bus-error trigger is served by an object.
enum class BusErrorTrigger { spb_and_sri, spb_only, none };

BusErrorTrigger bus_error_trigger_of(CZeptConfigRegs& regs) {
    if (regs.bus_block_count() > 0) return BusErrorTrigger::spb_and_sri;
    if (regs.has_spb_opoint() && is_gen12(regs)) return BusErrorTrigger::spb_only;
    return BusErrorTrigger::none;
}

// The trigger-source registers a refused lane names: more than any register set writes.
constexpr uint32_t otgb_missing_names_kept = 64;

// The text of a lane refused for registers without an address: the names, in a buffer of the
// library that the next such refusal rewrites.
const char* missing_registers_text(const char* const* names, uint32_t count) {
    static char text[1024];
    int used = std::snprintf(text, sizeof text,
                             "Trigger-bus registers not in the device's register names:");
    for (uint32_t i = 0; i < count && used >= 0 && static_cast<size_t>(used) < sizeof text; ++i) {
        used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), "%s %s",
                              i == 0 ? "" : ",", names[i]);
    }
    return text;
}

// The list of active observation points handed to callers.
constexpr uint32_t active_list_size = 16;
zctrl_opoint_et g_active_opoints[active_list_size];

// The checks shared by the context-save-area exclusion functions, after the object and pointer
// checks: the point must be set up on a CPU block, and generations 1 and 2 have no such exclusion.
// Returns ZEPTL_RET_SUCCESS, or the failure code with the error text set.
zeptl_return_et check_csa_point(CZeptConfigRegs& regs, uint32_t opoint) {
    Block block;
    if (const zeptl_return_et rc = find_cpu_block(regs, opoint, block); rc != ZEPTL_RET_SUCCESS) {
        return rc;
    }
    if (is_gen12(regs)) {
        return fail(ZEPTL_RET_FUNCTION_NOT_SUPPORTED, "Not supported for QV1xx and QV2xx devices");
    }
    return ZEPTL_RET_SUCCESS;
}

}  // namespace

zeptl_return_et setup_opoint(uint32_t opoint) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();

    if (is_spb_point(*regs, opoint)) {
        uint32_t enable = 0;
        if (is_gen12(*regs)) regs->get_spb_dcu(&enable);
        zeptcl_dtu_ctrl_st dtu;
        init_dtu_ctrl(dtu);
        regs->get_spb_dtu_ctrl(&dtu);
        if (enable != 0 || dtu.tq.obdtm != 0) {
            return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_already_set_up);
        }
        if (is_gen12(*regs)) regs->set_spb_dcu(ZCTRL_DIENC_ENABLED);
        const zeptcl_dtu_ctrl_st setup = spb_record(ZCTRL_OBDTM_ADRW);
        regs->set_spb_dtu_ctrl(&setup);
        return succeed();
    }

    Block block;
    if (find_block(*regs, opoint, block)) {
        return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_already_set_up);
    }
    if (lacks_core(*regs, opoint)) return fail(ZEPTL_RET_FUNCTION_FAILED, text_no_such_core);
    if (mini_block_busy(*regs) || !regs->setup_opoint(opoint)) {
        // Told apart for the caller: all blocks that could take the point are busy, or none can.
        return fail(ZEPTL_RET_FUNCTION_FAILED, some_block_observes(*regs, opoint)
                                                   ? text_no_free_block
                                                   : text_no_block_for_point);
    }
    return succeed();
}

zeptl_return_et release_opoint(uint32_t opoint) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();

    if (is_spb_point(*regs, opoint)) {
        if (is_gen12(*regs)) regs->set_spb_dcu(ZCTRL_DIENC_DISABLED);
        const zeptcl_dtu_ctrl_st release = spb_record(ZCTRL_OBDTM_DISABLED);
        regs->set_spb_dtu_ctrl(&release);
        regs->clear_spb_settings();
        return succeed();
    }
    Block block;
    if (find_block(*regs, opoint, block)) {
        if (block.cpu) {
            regs->set_cpu_block_opoint(block.index, 0);
        } else {
            regs->set_bus_block_opoint(block.index, 0);
        }
    }
    return succeed();
}

zeptl_return_et get_dcu(uint32_t opoint, zctrl_dienc_et* status_trace) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (status_trace == nullptr) return fail_null_pointer();

    // Starts from the caller's value: an object without the answer leaves it as it was.
    uint32_t enable = load_word(status_trace);
    if (is_spb_point(*regs, opoint)) {
        if (is_gen12(*regs)) regs->get_spb_dcu(&enable);
    } else {
        Block block;
        if (!find_block(*regs, opoint, block)) return fail_not_set_up();
        if (block.cpu) {
            enable = regs->get_cpu_block_dcu(block.index);
        } else {
            regs->get_bus_block_dcu(&enable);
        }
    }
    store_word(status_trace, enable);
    return succeed();
}

zeptl_return_et set_dcu(uint32_t opoint, uint32_t status_trace) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();

    if (is_spb_point(*regs, opoint)) {
        if (is_gen12(*regs)) regs->set_spb_dcu(status_trace);
        return succeed();
    }
    Block block;
    if (!find_block(*regs, opoint, block)) return fail_not_set_up();
    if (block.cpu) {
        regs->set_cpu_block_dcu(block.index, status_trace);
    } else {
        regs->set_bus_block_dcu(status_trace);
    }
    return succeed();
}

zeptl_return_et get_dtu_ctrl(uint32_t opoint, zeptcl_dtu_ctrl_st* dtu) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (dtu == nullptr) return fail_null_pointer();

    if (is_spb_point(*regs, opoint)) {
        init_dtu_ctrl(*dtu);
        regs->get_spb_dtu_ctrl(dtu);
        return succeed();
    }
    Block block;
    if (!find_block(*regs, opoint, block)) return fail_not_set_up();
    init_dtu_ctrl(*dtu);
    if (block.cpu) {
        regs->get_cpu_block_dtu_ctrl(block.index, dtu);
    } else {
        regs->get_bus_block_dtu_ctrl(block.index, dtu);
    }
    return succeed();
}

zeptl_return_et set_dtu_ctrl(uint32_t opoint, const zeptcl_dtu_ctrl_st* dtu) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (dtu == nullptr) return fail_null_pointer();
    // A CPU point traces data only within an address qualification.
    if (is_cpu_trace_opoint(static_cast<int>(opoint)) && dtu->tq.obdtm != ZCTRL_OBDTM_DISABLED &&
        dtu->tq.rqdop == ZCTRL_RQDOP_DISABLED) {
        return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY,
                    "ZCTRL_RQDOP_DISABLED not allowed for ZCTRL_OPOINT_CPUx opoints");
    }

    if (is_spb_point(*regs, opoint)) {
        if (const char* refusal = regs->spb_dtu_refusal(*dtu); refusal != nullptr)
            return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, refusal);
        regs->set_spb_dtu_ctrl(dtu);
        return succeed();
    }
    Block block;
    if (!find_block(*regs, opoint, block)) return fail_not_set_up();
    // A record the block cannot do is refused before anything is written.
    if (const char* refusal = block.cpu ? regs->cpu_block_dtu_refusal(block.index, *dtu)
                                        : regs->bus_block_dtu_refusal(block.index, *dtu);
        refusal != nullptr) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, refusal);
    }
    if (block.cpu) {
        regs->set_cpu_block_dtu_ctrl(block.index, dtu);
    } else {
        regs->set_bus_block_dtu_ctrl(block.index, dtu);
    }
    return succeed();
}

zeptl_return_et get_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* range) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (range == nullptr) return fail_null_pointer();
    if (const zeptl_return_et rc = check_csa_point(*regs, opoint); rc != ZEPTL_RET_SUCCESS)
        return rc;
    *range = zctrl_addr_range_st{};
    regs->get_cpu_block_dtu_exclude_csa(opoint, range);
    return succeed();
}

zeptl_return_et set_dtu_exclude_csa(uint32_t opoint, const zctrl_addr_range_st* range) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (range == nullptr) return fail_null_pointer();
    if (const zeptl_return_et rc = check_csa_point(*regs, opoint); rc != ZEPTL_RET_SUCCESS)
        return rc;
    regs->set_cpu_block_dtu_exclude_csa(opoint, range);
    return succeed();
}

zeptl_return_et get_ptu_ctrl(uint32_t opoint, zeptcl_ptu_ctrl_st* ptu) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (ptu == nullptr) return fail_null_pointer();
    Block block;
    if (const zeptl_return_et rc = find_cpu_block(*regs, opoint, block); rc != ZEPTL_RET_SUCCESS) {
        return rc;
    }
    *ptu = zeptcl_ptu_ctrl_st{};
    regs->get_cpu_block_ptu_ctrl(block.index, ptu);
    return succeed();
}

zeptl_return_et set_ptu_ctrl(uint32_t opoint, const zeptcl_ptu_ctrl_st* ptu) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (ptu == nullptr) return fail_null_pointer();
    Block block;
    if (const zeptl_return_et rc = find_cpu_block(*regs, opoint, block); rc != ZEPTL_RET_SUCCESS) {
        return rc;
    }
    regs->set_cpu_block_ptu_ctrl(block.index, ptu);
    return succeed();
}

zeptl_return_et get_otgb_ctrl(zctrl_otgb_ctrl_st* otgb) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (otgb == nullptr) return fail_null_pointer();
    Block block;
    if (!find_block(*regs, opoint_otgb, block)) return fail_not_set_up();
    *otgb = zctrl_otgb_ctrl_st{};
    regs->get_otgb_ctrl(otgb);
    return succeed();
}

zeptl_return_et set_otgb_ctrl(const zctrl_otgb_ctrl_st* otgb) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (otgb == nullptr) return fail_null_pointer();
    Block block;
    if (!find_block(*regs, opoint_otgb, block)) return fail_not_set_up();
    // A lane goes to the device whole or not at all: one whose trigger-source registers the
    // device's register names cannot place would be taken and read back, yet never be written.
    const char* missing[otgb_missing_names_kept];
    const uint32_t count =
        regs->otgb_registers_without_address(*otgb, missing, otgb_missing_names_kept);
    if (count != 0) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                    missing_registers_text(missing, std::min(count, otgb_missing_names_kept)));
    }
    regs->set_otgb_ctrl(otgb);
    return succeed();
}

zeptl_return_et get_recbuf(zctrl_recbuf_ctrl_st* recbuf) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (recbuf == nullptr) return fail_null_pointer();
    // The object's kept buffer settings follow its registers, as on every read; the caller reads
    // the buffer that the exports and saved files write, which the device gets and a loaded file
    // gives back (as the decoder reads it).
    regs->read_recbuf(recbuf);
    return succeed();
}

zeptl_return_et set_recbuf(const zctrl_recbuf_ctrl_st* recbuf) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (recbuf == nullptr) return fail_null_pointer();
    // Only the four modes are written as such; any other value would write the registers of none
    // of them and read back as another.
    if (recbuf->zctrl_recbuf > ZCTRL_RECBUF_FIFO_IFSD)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "zctrl_recbuf value not supported");
    if (const char* refusal = regs->recbuf_refusal(*recbuf); refusal != nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, refusal);
    regs->set_recbuf(recbuf);
    return succeed();
}

zeptl_return_et get_mcx_time(zctrl_time_et* ctrl_time) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (ctrl_time == nullptr) return fail_null_pointer();
    store_word(ctrl_time, regs->get_mcx_time());
    return succeed();
}

zeptl_return_et set_mcx_time(uint32_t ctrl_time) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    regs->set_mcx_time(ctrl_time);
    return succeed();
}

zeptl_return_et get_tg(uint32_t tg_type, zctrl_tgact_et* tgact) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (tgact == nullptr) return fail_null_pointer();

    uint32_t action = ZCTRL_TGACT_DISABLED;
    store_word(tgact, action);
    switch (tg_type) {
        case ZEPTCL_TGT_RESET:
            if (!lacks_reset_trigger(*regs)) regs->get_reset_trigger(&action);
            break;
        case ZEPTCL_TGT_KRAB_SUS: regs->get_krab_suspend_trigger(&action); break;
        case ZEPTCL_TGT_BUS_ERR:
            // Objects with bus blocks report the SPB half of their bus-error trigger.
            if (bus_error_trigger_of(*regs) != BusErrorTrigger::none) {
                regs->get_spb_error_trigger(&action);
            }
            break;
        default: return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_tg_type);
    }
    store_word(tgact, action);
    return succeed();
}

zeptl_return_et set_tg(uint32_t tg_type, uint32_t tgact) {
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (!is_allowed_tg_action(tgact)) {
        return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY,
                    "Only ZCTRL_TGACT_DISABLED, _TRACE_REC and _WATCHPOINT are allowed");
    }
    switch (tg_type) {
        case ZEPTCL_TGT_RESET:
            if (!lacks_reset_trigger(*regs)) regs->set_reset_trigger(tgact);
            break;
        case ZEPTCL_TGT_KRAB_SUS: regs->set_krab_suspend_trigger(tgact); break;
        case ZEPTCL_TGT_BUS_ERR:
            switch (bus_error_trigger_of(*regs)) {
                case BusErrorTrigger::spb_and_sri:
                    regs->set_sri_error_trigger(tgact);
                    regs->set_spb_error_trigger(tgact);
                    break;
                case BusErrorTrigger::spb_only: regs->set_spb_error_trigger(tgact); break;
                case BusErrorTrigger::none: break;
            }
            break;
        default: return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_tg_type);
    }
    return succeed();
}

zeptl_return_et get_reg(uint32_t addr, uint32_t* value) {
    succeed();
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (value == nullptr) return fail_null_pointer();
    if (regs->lacks_register(addr) || !regs->get_reg(addr, value))
        return fail(ZEPTL_RET_FUNCTION_FAILED, text_no_register);
    return succeed();
}

zeptl_return_et set_reg(uint32_t addr, uint32_t value) {
    succeed();
    CZeptConfigRegs* regs = current();
    if (regs == nullptr) return fail_no_object();
    if (regs->lacks_register(addr) || !regs->set_reg(addr, value))
        return fail(ZEPTL_RET_FUNCTION_FAILED, text_no_register);
    return succeed();
}

unsigned int get_active_opoints(const zctrl_opoint_et** opoints) {
    for (zctrl_opoint_et& entry : g_active_opoints) entry = ZCTRL_OPOINT_DISABLED;
    uint32_t count = 0;
    if (CZeptConfigRegs* regs = current(); regs != nullptr) {
        const uint32_t* list = nullptr;
        count = regs->get_active_opoints(&list);
        if (count > active_list_size) count = active_list_size;
        for (uint32_t i = 0; i < count; ++i) store_word(&g_active_opoints[i], list[i]);
    }
    if (opoints != nullptr) *opoints = g_active_opoints;
    return count;
}

}  // namespace zept::configurator
