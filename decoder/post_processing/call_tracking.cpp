// Call tracking: keeps a call stack per core to pair returns with calls, marks short calls, names
// the function that really returned and computes the call depth of every program-trace message.
// (The status messages are linked by the time and status pass, post_processing.cpp.)
#include <algorithm>

#include "config_model/catalogue/opoint_helpers.h"
#include "decoder/message_list.h"
#include "post_processor.h"

namespace zept {

void PostProcessor::mark_cft_record(uint32_t core, uint32_t raw_index) {
    const RawMessage& m = raw_[raw_index];
    FlowRecord& f = flow_[raw_index];
    if (m.msg_kind == raw_kind_ip) {
        if (m.value_b != 0) {
            f.flags |= FLOW_CFT;
            if (list_.opoint_slot(core).cft_unconditional && f.flow_type == 0)
                f.flow_type = ZEPTDL_FIT_CALL;
        }
    } else if (m.msg_kind >= raw_kind_ip_call && m.msg_kind <= raw_kind_ip_return) {
        f.flags |= FLOW_CFT;
    }
}

void PostProcessor::track_calls(uint32_t core) {
    const OpointSlot& slot = list_.opoint_slot(core);
    const CoreWalk& walk = walks_[core];
    if (!first_of_opoint(core)) return;
    // One WCED mark since the last reset (on any core tracked so far) keeps depths off.
    bool may_run = error_counters_.wced == 0;
    CallStack& cs = call_stacks_[core];
    cs.bottom = CallStack::start;
    cs.top = CallStack::start;
    cs.stopped = 0;
    for (const uint32_t *it = core_records_begin(core), *end = core_records_end(core); it != end;
         ++it) {
        const uint32_t raw_index = *it;
        const RawMessage& m = raw_[raw_index];
        if (slot.cft_on) mark_cft_record(core, raw_index);
        if (!may_run) continue;
        const FlowRecord& f = flow_[raw_index];
        switch (f.flow_type) {
            case 0:
                // A flow message after the trace start that could not be reconstructed: the depths
                // would be wrong from here on.
                if ((m.msg_kind == raw_kind_ip || m.msg_kind == raw_kind_ip_increment) &&
                    raw_index >= static_cast<uint32_t>(walk.first_index) && !(f.flags & FLOW_CFT))
                    may_run = false;
                break;
            case ZEPTDL_FIT_CALL:
            case ZEPTDL_FIT_CALLI: push_call(core, raw_index); break;
            case ZEPTDL_FIT_RET:
                if (f.flags & FLOW_CFT)
                    pop_cft_return(core, raw_index);
                else
                    pop_flow_return(core, raw_index);
                break;
            default: break;
        }
    }
    if (!may_run) return;

    int32_t depth = CallStack::start;
    cs.min_depth = CallStack::start;
    // An interrupt service that began in an earlier buffer of a continuous decoding goes on (its
    // depth is never 0 while it runs).
    bool isr = cs.isr_depth != 0;
    for (const uint32_t *it = core_records_begin(core), *end = core_records_end(core); it != end;
         ++it) {
        const uint32_t raw_index = *it;
        const RawMessage& m = raw_[raw_index];
        FlowRecord& f = flow_[raw_index];
        if (m.msg_kind == raw_kind_status) {
            if (!isr && (f.flags & FLOW_IN_ISR)) {
                isr = true;
                cs.isr_depth = depth;
            } else if (isr && !(f.flags & FLOW_IN_ISR)) {
                isr = false;
                cs.isr_depth = 0;
            }
        }
        if (isr) f.isr_base_depth = static_cast<int16_t>(cs.isr_depth);
        const bool call = f.flow_type == ZEPTDL_FIT_CALL || f.flow_type == ZEPTDL_FIT_CALLI;
        if (f.flags & FLOW_CFT) {
            if ((m.msg_kind == raw_kind_ip || m.msg_kind == raw_kind_ip_call) && call) {
                f.call_depth = static_cast<int16_t>(depth);
                if (!(f.flags & FLOW_SHORT_CALL)) ++depth;
            } else if (m.msg_kind == raw_kind_ip_return) {
                f.call_depth = static_cast<int16_t>(depth);
                --depth;
            }
        } else {
            f.call_depth = static_cast<int16_t>(depth);
            if (call)
                ++depth;
            else if (f.flow_type == ZEPTDL_FIT_RET)
                --depth;
        }
        if (depth < 1 || depth > CallStack::entries - 1) break;
        if (depth < cs.min_depth) cs.min_depth = depth;
        if (f.flags & FLOW_STACK_ERROR) break;
    }
}

void PostProcessor::push_call(uint32_t core, uint32_t raw_index) {
    CallStack& cs = call_stacks_[core];
    if (cs.stopped) return;
    const int32_t t = cs.top;
    cs.top = t + 1;
    if (cs.top == CallStack::entries) {
        flow_[raw_index].flags |= FLOW_STACK_ERROR;
        cs.top = 0;
        cs.stopped = 1;
        return;
    }
    cs.call_ip[t] = raw_[raw_index].value_b;
    cs.call_target[t] = flow_[raw_index].target;
    cs.call_index[t] = raw_index;
}

void PostProcessor::pop_cft_return(uint32_t core, uint32_t raw_index) {
    CallStack& cs = call_stacks_[core];
    FlowRecord& f = flow_[raw_index];
    if (cs.stopped) return;
    const uint32_t key = static_cast<uint32_t>(raw_[raw_index].data);
    int32_t i = -1;
    for (int32_t t = cs.top - 1; t >= cs.bottom; --t) {
        if (cs.call_ip[t] == key) {
            i = t;
            break;
        }
    }
    if (i < 0) {
        if (cs.bottom == 0) {
            f.flags |= FLOW_STACK_ERROR;
            cs.top = 0;
            cs.stopped = 1;
        } else {
            --cs.bottom;  // a return from a function entered before the trace began
            cs.top = cs.bottom;
        }
        return;
    }
    if (list_.opoint_slot(core).cft_field_a != 0) {
        // Calls above the matched one returned without their own return being traced.
        for (int32_t t = cs.top - 1; t > i; --t) {
            FlowRecord& c = flow_[cs.call_index[t]];
            if (c.flags & FLOW_CFT) c.flags |= FLOW_SHORT_CALL;
        }
        const uint32_t name = flow_[cs.call_index[i]].function_name;
        if (name != 0) {
            for (int32_t t = i - 1; t > cs.bottom; --t) {
                FlowRecord& c = flow_[cs.call_index[t]];
                if (!(c.flags & FLOW_CFT) || c.function_name != name) break;
                c.flags |= FLOW_SHORT_CALL;
                i = t;
            }
        }
    }
    if (cs.call_target[i] != 0) {
        CodeSymbol called{};
        if (CodeSource* const code = list_.code_source(); code != nullptr)
            code->get_code_symbol(static_cast<uint8_t>(core), cs.call_target[i], 4, called, nullptr,
                                  nullptr);
        if (f.function_name != names_.intern(called.name)) {
            const uint32_t c = cs.call_index[i];
            if (c >= raw_index) {
                f.flags |= FLOW_STACK_ERROR;
                cs.top = 0;
                cs.stopped = 1;
                return;
            }
            if (!(flow_[c].flags & FLOW_SHORT_CALL))
                flow_[c].callee_name =
                    f.function_name != 0 ? f.function_name : names_.unknown_function();
        }
    }
    cs.top = i;
}

void PostProcessor::pop_flow_return(uint32_t core, uint32_t raw_index) {
    // Outside call-flow mode a return carries no return address to match, and the pushed entries
    // hold byte counts: a return simply ends the newest pending call. A return with no call
    // pending moves the bottom down (a function entered before the trace began); below entry 0
    // the stack stops with an error.
    CallStack& cs = call_stacks_[core];
    if (cs.stopped) return;
    if (cs.top > cs.bottom) {
        --cs.top;
        return;
    }
    if (cs.bottom == 0) {
        flow_[raw_index].flags |= FLOW_STACK_ERROR;
        cs.top = 0;
        cs.stopped = 1;
        return;
    }
    --cs.bottom;
    cs.top = cs.bottom;
}

}  // namespace zept
