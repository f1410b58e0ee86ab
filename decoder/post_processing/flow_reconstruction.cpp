// Program-flow reconstruction: for every program-trace message of a core, the instruction that
// ended the reported sequence, the sequence's first address, the flow type and target of that
// instruction and the covering function, worked out from the traced program's code; defects
// become the error marks WCED, EDEM and EIAA.
#include <algorithm>

#include "decoder/message_list.h"
#include "post_processor.h"

namespace zept {

namespace {

// The BROM window: 0x8FFE0000-0x8FFFFFFF and its alias 0xAFFE0000-0xAFFFFFFF.
bool in_brom_window(uint32_t address) { return (address & 0xDFFE0000u) == 0x8FFE0000u; }

}  // namespace

// Matches the word against three fixed mask-and-compare patterns. The first two are always tried;
// the third needs bit 15 set and a match in the upper halfword, and is skipped when only_low is
// true. The EDEM check below passes false, so all three apply there.
bool is_debug_instruction(uint32_t code, bool only_low) {
    if ((code & 0xF0FFu) == 0xA000u) return true;
    if ((code & 0x0FC000FFu) == 0x0100000Du) return true;
    return !only_low && (code & 0x8000u) != 0 && (code & 0xF0FF0000u) == 0xA0000000u;
}

// Returns false when a lower slot has the same observation point, so each per-core pass runs once
// per point, on the slot that index_core_records gave the point's records to. The cost grows with
// the slot index.
bool PostProcessor::first_of_opoint(uint32_t core) const {
    for (uint32_t e = 0; e < core; ++e) {
        if (list_.opoint_slot(e).opoint == list_.opoint_slot(core).opoint) return false;
    }
    return true;
}

// Clears the lookup first, so with no code source the caller sees no code_symbol_has_code flag and
// an empty symbol rather than the previous lookup's result.
void PostProcessor::code_symbol(uint32_t core, uint32_t address, uint8_t length, Lookup& lookup) {
    lookup.clear();
    if (CodeSource* const code = list_.code_source(); code != nullptr)
        code->get_code_symbol(static_cast<uint8_t>(core), address, length, lookup.symbol,
                              &lookup.code, &lookup.provider_code);
}

// Two loops over the core's records in raw order. The first hides the resync messages after a FIFO
// overrun, finds the trace start, reconstructs each program-trace message and spreads the ISR
// flag. The second counts error marks only once the first has finished, because a later message
// can clear an earlier record's mark through drop_record.
void PostProcessor::reconstruct_core_flow(uint32_t core) {
    CoreWalk& walk = walks_[core];
    if (!first_of_opoint(core)) return;
    // The walk goes on from where the previous buffer of a continuous decoding left it.
    int state = walk.resync;  // resynchronisation after a FIFO overrun: 1 hide the next IP, 2 and
                              // its increment
    uint32_t brom_starts = walk.brom_starts;
    int64_t candidate = -1;  // the first IP inside the BROM window, when it lies in this buffer
    bool isr = walk.in_isr != 0;
    const uint32_t* const begin = core_records_begin(core);
    const uint32_t* const end = core_records_end(core);
    for (const uint32_t* it = begin; it != end; ++it) {
        const uint32_t raw_index = *it;
        const RawMessage& m = raw_[raw_index];
        FlowRecord& f = flow_[raw_index];
        const uint8_t kind = m.msg_kind;
        // The overrun record itself is not reconstructed and does not become the core's previous
        // message.
        if (kind == raw_kind_fifo_overrun_program) {
            state = 1;
            continue;
        }
        // The hidden IP is skipped before reconstruction, so last_ptu_index_ stays on the message
        // before the overrun. The plain assignment also drops any FLOW_IN_ISR flag, and the ISR
        // step at the loop end is skipped.
        if (state == 1 && kind == raw_kind_ip) {
            f.flags = FLOW_HIDDEN;
            state = 2;
            continue;
        }
        if (state == 2 && kind == raw_kind_ip_increment) {
            f.flags = FLOW_HIDDEN;
            state = 0;
            continue;
        }
        // A second IP instead of the expected increment ends the resync; it falls through and is
        // reconstructed as usual.
        if (state == 2 && kind == raw_kind_ip) state = 0;

        // Trace start: the first IP outside the BROM window, or the first IP at all once two IPs
        // inside it were seen. When the first of them lies in an earlier buffer, whose messages
        // are not revised, the trace starts at this one: the first message that can still show
        // the start.
        if (kind == raw_kind_ip && m.value_b != 0 &&
            static_cast<uint32_t>(walk.first_index) >= raw_count_) {
            // While first_index is -1, its unsigned cast exceeds raw_count_ and the search goes
            // on. After resume_carried_state sets it to 0, no search happens in this buffer. The
            // candidate is the first nonzero IP seen, unless an earlier buffer already took one.
            if (candidate < 0 && !walk.candidate_earlier) candidate = raw_index;
            // The window test clears bit 29, so 0xAFFE1234 masks to 0x8FFE0000 and counts as
            // inside the window. Example: the IPs 0x8FFE0100 then 0x80001000 give the second as
            // start; two window IPs give the first one (the candidate).
            if (!in_brom_window(m.value_b)) {
                walk.first_index = static_cast<int32_t>(raw_index);
            } else if (++brom_starts > 1) {
                walk.first_index = static_cast<int32_t>(candidate >= 0 ? candidate : raw_index);
            }
        }
        // The program-trace kinds form the contiguous range raw_kind_ip to raw_kind_ip_return. A
        // status message takes its ISR state from its own flag, and each following record of the
        // core inherits it until the next status message.
        if (kind >= raw_kind_ip && kind <= raw_kind_ip_return)
            reconstruct_ptu_message(core, raw_index);
        else if (kind == raw_kind_status)
            isr = (f.flags & FLOW_IN_ISR) != 0;
        if (isr) f.flags |= FLOW_IN_ISR;
    }
    // Stored so that the next buffer of a continuous decoding resumes the resync, window count and
    // ISR state.
    walk.resync = static_cast<uint8_t>(state);
    walk.brom_starts = brom_starts;
    walk.in_isr = isr ? 1 : 0;
    // Once any buffer has had a candidate, later buffers never take another, so a second window IP
    // there becomes the start itself.
    if (candidate >= 0) walk.candidate_earlier = 1;
    for (const uint32_t* it = begin; it != end; ++it) {
        if (flow_[*it].error_mark != 0) count_flow_error(*it);
    }
}

// Links the message to the core's previous program-trace message. IP, call and return messages
// carry an address in value_b; increment and end messages carry a byte length counted from the
// previous message's target. The kind picks the reconstruction, after which the EDEM check,
// classification and function naming follow.
void PostProcessor::reconstruct_ptu_message(uint32_t core, uint32_t raw_index) {
    const RawMessage& m = raw_[raw_index];
    FlowRecord& f = flow_[raw_index];
    const bool cft = list_.opoint_slot(core).cft_on != 0;
    const int32_t prev = last_ptu_index_[core];
    f.related = prev;
    const uint8_t kind = m.msg_kind;
    uint32_t start = 0, length = 0;
    if (kind == raw_kind_ip || kind == raw_kind_ip_call || kind == raw_kind_ip_return) {
        start = m.value_b;
    } else {
        length = m.value_b;
        start = prev >= 0 ? flow_[prev].target : 0;
        f.first_address = start;
    }
    // With no previous message and, for example, an increment of length 2 from start 0, nothing
    // can be looked up. The early return leaves last_ptu_index_ at -1, so the next message is
    // unlinked too.
    if (prev < 0 && start + length < 4) return;

    Lookup lookup;
    lookup.clear();
    bool ok = false;
    switch (kind) {
        case raw_kind_ip:
            ok = cft ? locate_flow_instruction(core, raw_index, start, raw_kind_ip, lookup)
                     : fetch_ip(core, raw_index, start, lookup);
            break;
        case raw_kind_ip_call:
            ok = locate_flow_instruction(core, raw_index, start, raw_kind_ip_call, lookup);
            break;
        case raw_kind_ip_end:
            ok = reconstruct_ip_end(core, raw_index, start, length, lookup);
            break;
        case raw_kind_ip_increment:
            if (cft)
                reconstruct_cft_increment(core, raw_index, lookup);
            else
                ok = walk_sequence(core, raw_index, start, length, lookup);
            break;
        case raw_kind_ip_return:
            ok = locate_flow_instruction(core, raw_index, start, raw_kind_ip_return, lookup);
            break;
        default: break;
    }

    if (ok) {
        // The device's code differs from the ELF file's: for a 16-bit instruction only its own
        // halfword counts, and a debugger's DEBUG instruction in target memory is no mismatch.
        const uint32_t w = static_cast<uint32_t>(lookup.code);
        // Example: a 16-bit instruction (bit 0 clear) whose low halfword matches the ELF file but
        // whose following halfword differs gets no EDEM mark. A 32-bit word that differs anywhere
        // does get it.
        if ((lookup.symbol.flags & code_symbol_has_code) && lookup.code != lookup.provider_code &&
            ((w & 1) || ((lookup.code ^ lookup.provider_code) & 0xFFFF) != 0) &&
            !is_debug_instruction(w, false))
            f.error_mark = EDEM;
        // Classification decodes the device's code, not the ELF file's.
        classify_sequence_end(core, raw_index, lookup.code);
    } else if (list_.post_processing() && prev >= 0 && flow_[prev].related < 0 &&
               f.error_mark == EIAA && kind == raw_kind_ip_increment && !cft) {
        // An alignment error right after the core's first message is not reported.
        drop_record(raw_index);
    }
    if (f.error_mark == 0 && (lookup.symbol.flags & code_symbol_from_table)) {
        f.function_name = names_.intern(lookup.symbol.name);
        f.function_offset = f.address - lookup.symbol.start;
    }
    // Updated even when reconstruction failed, so the next message chains from this one and takes
    // its target.
    last_ptu_index_[core] = static_cast<int32_t>(raw_index);
}

// Outside call-flow mode the IP itself is the instruction's address; this succeeds only if code
// exists there.
bool PostProcessor::fetch_ip(uint32_t core, uint32_t raw_index, uint32_t address, Lookup& lookup) {
    code_symbol(core, address, 4, lookup);
    if (!(lookup.symbol.flags & code_symbol_has_code)) return false;
    flow_[raw_index].address = address;
    return true;
}

// Steps through the instructions from start until one ends exactly at start + length, and that one
// becomes the record's address. Example: start 0x1000, length 6, a 16-bit then a 32-bit
// instruction: done 0, step 2 gives 2; done 2, step 4 gives 6, so the address is 0x1002.
bool PostProcessor::walk_sequence(uint32_t core, uint32_t raw_index, uint32_t start,
                                  uint32_t length, Lookup& lookup) {
    // A start of 0 means the previous message left no target.
    if (start == 0) {
        lookup.clear();
        return false;
    }
    if (length == 0) return walk_empty_sequence(core, raw_index, start, lookup);
    uint32_t done = 0;  // bytes from start to the current instruction
    // Code is read eight bytes at a time (four where eight are not there) and stepped through.
    uint64_t bytes = 0;
    uint32_t have = 0;  // bytes of `bytes` from the current instruction on
    for (;;) {
        // Refills while fewer than 4 bytes remain, since a 32-bit instruction needs 4. Reading at
        // start + done keeps the current instruction in the lowest byte.
        if (have < 4) {
            uint64_t code = 0, provider = 0;
            if (list_.read_code(static_cast<uint8_t>(core), start + done, 8, code, provider)) {
                have = 8;
            } else if (list_.read_code(static_cast<uint8_t>(core), start + done, 4, code,
                                       provider)) {
                have = 4;
            } else {
                lookup.clear();
                return false;
            }
            bytes = code;
        }
        // Bit 0 of the instruction's first byte selects 32-bit (4 bytes) or 16-bit (2 bytes).
        const uint32_t step = (bytes & 1) ? 4 : 2;
        if (done + step == length) {
            code_symbol(core, start + done, static_cast<uint8_t>(step), lookup);
            flow_[raw_index].address = start + done;
            return true;
        }
        // Overshooting the length means the sequence ends inside an instruction; inside the BROM
        // window no EIAA mark is set.
        if (done + step > length) {
            lookup.clear();
            if (!in_brom_window(start)) flow_[raw_index].error_mark = EIAA;
            return false;
        }
        done += step;
        // Drops the consumed instruction; for example, a step of 2 shifts out 16 bits.
        bytes >>= 8 * step;
        have -= step;
    }
}

// Handles a zero-length sequence. For an end message the start itself is the answer. Otherwise a
// non-flow instruction at start defers to the next instruction when that one is a flow
// instruction.
bool PostProcessor::walk_empty_sequence(uint32_t core, uint32_t raw_index, uint32_t start,
                                        Lookup& lookup) {
    FlowRecord& f = flow_[raw_index];
    code_symbol(core, start, 4, lookup);
    const bool has_code = (lookup.symbol.flags & code_symbol_has_code) != 0;
    if (raw_[raw_index].msg_kind == raw_kind_ip_end) {
        f.address = start;
        return has_code;
    }
    if (!has_code) return false;
    int type = 0, offset = 0;
    bool absolute = false, is_flow = false;
    // The decoded size gives the address of the following instruction.
    const int size = list_.decode_instruction(lookup.code, type, offset, absolute, is_flow);
    if (!is_flow) {
        Lookup next;
        code_symbol(core, start + static_cast<uint32_t>(size), 4, next);
        if (next.symbol.flags & code_symbol_has_code) {
            list_.decode_instruction(next.code, type, offset, absolute, is_flow);
            if (is_flow) {
                f.address = start + static_cast<uint32_t>(size);
                lookup = next;
                return true;
            }
        }
    }
    // The instruction at start itself (a flow instruction, or none found after it).
    f.address = start;
    return true;
}

// In call-flow mode, a preceding IP (not at raw index 0) supplies the start and is folded into
// this message. It gets its target, is hidden with its mark cleared, and loses its name, which
// drop_record does not touch.
bool PostProcessor::reconstruct_ip_end(uint32_t core, uint32_t raw_index, uint32_t start,
                                       uint32_t length, Lookup& lookup) {
    FlowRecord& f = flow_[raw_index];
    const int32_t prev = f.related;
    if (list_.opoint_slot(core).cft_on && prev > 0 && raw_[prev].msg_kind == raw_kind_ip) {
        start = raw_[prev].value_b;
        flow_[prev].target = start;
        f.first_address = start;
        drop_record(static_cast<uint32_t>(prev));
        flow_[prev].function_name = 0;
        flow_[prev].function_offset = 0;
    }
    // A sequence starting in the BROM window is hidden and not classified.
    if (in_brom_window(start)) {
        f.flags = FLOW_HIDDEN;
        return false;
    }
    return walk_sequence(core, raw_index, start, length, lookup);
}

// Finds the instruction that ends at next_address by reading the word at next_address - 4, whose
// bits 0 and 16 tell whether the halfwords at -4 and -2 begin 32-bit instructions. Mixed bits are
// resolved by kind-specific patterns, and failing those by walking from the covering symbol's
// start.
bool PostProcessor::locate_flow_instruction(uint32_t core, uint32_t raw_index,
                                            uint32_t next_address, uint8_t kind, Lookup& lookup) {
    FlowRecord& f = flow_[raw_index];
    // The start of the trace is not yet known, or this is it: missing code there is no error.
    const bool excused = walks_[core].first_index == -1 || is_trace_start(core, raw_index);
    uint32_t size = 0;
    code_symbol(core, next_address - 4, 4, lookup);
    if (lookup.symbol.flags & code_symbol_has_code) {
        const uint32_t w = static_cast<uint32_t>(lookup.code);
        const uint32_t high_byte = (w >> 16) & 0xFF;
        if ((w & 0x10001u) == 0x10001u) {
            size = 4;  // the halfword at next_address - 2 cannot start an instruction that ends at
                       // next_address
        } else if ((w & 0x10001u) == 0) {
            code_symbol(core, next_address - 2, 2, lookup);
            size = 2;
        } else if (kind == raw_kind_ip) {
            const int32_t prev = f.related;
            if (!(prev >= 0 && raw_[prev].msg_kind == raw_kind_ip_end)) {
                const uint32_t low = w & 0xFF;
                const bool call32 = low == 0x6D || low == 0x61 || low == 0xED || low == 0xE1 ||
                                    (w & 0x0F0000FFu) == 0x040000ADu;
                if (call32 && high_byte != 0x5C) {
                    size = 4;
                } else if (high_byte == 0x5C) {  // the 16-bit CALL at next_address - 2
                    code_symbol(core, next_address - 2, 2, lookup);
                    size = 2;
                }
            }
        } else if (kind == raw_kind_ip_call) {
            size = 4;
        } else if (kind == raw_kind_ip_return) {
            const uint32_t ret32 = w & 0x0FC000FFu;
            const uint32_t ret16 = w & 0xF0FF0000u;
            if (ret32 == 0x0180000Du || ret32 == 0x00C0000Du) {
                size = 4;
            } else if (ret16 == 0x90000000u ||
                       ret16 == 0x70000000u) {  // 16-bit RET or FRET at next_address - 2
                code_symbol(core, next_address - 2, 2, lookup);
                size = 2;
            }
        }
        // With no size yet, a word at the symbol's first address is taken as one 32-bit
        // instruction. Otherwise the walk from the symbol start decides, and its failure becomes
        // WCED, replacing any EIAA mark that walk_sequence set.
        if (size == 0) {
            if (lookup.symbol.name != nullptr) {
                if (next_address - 4 == lookup.symbol.start) {
                    size = 4;
                } else {
                    // When next_address lies past the symbol's end, the symbol covering
                    // next_address - 2 is used instead.
                    if (next_address > lookup.symbol.start + lookup.symbol.size)
                        code_symbol(core, next_address - 2, 2, lookup);
                    const uint32_t from = lookup.symbol.start;
                    Lookup walk;
                    if (walk_sequence(core, raw_index, from, next_address - from, walk)) {
                        size = (walk.code & 0x10001u) != 0 ? 4 : 2;
                        lookup = walk;
                    } else {
                        f.error_mark = WCED;
                    }
                }
            } else if (!excused) {
                f.error_mark = WCED;
            }
        }
    } else {
        // Without code at next_address - 4, only the halfword at next_address - 2 can hold the
        // instruction.
        code_symbol(core, next_address - 2, 2, lookup);
        if (lookup.symbol.flags & code_symbol_has_code) {
            if (lookup.code & 1)
                f.error_mark = EIAA;  // a 32-bit instruction cannot end at next_address
            else
                size = 2;
        } else if (!excused) {
            f.error_mark = WCED;
        }
    }
    // On failure the record's address is left unchanged.
    if (size == 0) return false;
    f.address = next_address - size;
    return true;
}

// Hides the increment and clears its addresses. When the previous message is a call or return, it
// locates the instruction before that address, which with kind 0 takes none of the kind-specific
// patterns. A branch found there is followed for up to three instructions, and a call or return
// reached this way re-types the previous message and shows it again.
void PostProcessor::reconstruct_cft_increment(uint32_t core, uint32_t raw_index, Lookup& lookup) {
    FlowRecord& f = flow_[raw_index];
    f.first_address = 0;
    f.address = 0;
    f.flags |= FLOW_HIDDEN;
    const int32_t prev = f.related;
    // An index of 0 is excluded together with "no previous message".
    if (prev <= 0) return;
    const uint8_t prev_kind = raw_[prev].msg_kind;
    if (prev_kind != raw_kind_ip_call && prev_kind != raw_kind_ip_return) return;
    const uint32_t pv = raw_[prev].value_b;
    locate_flow_instruction(core, raw_index, pv, 0, lookup);
    // A failed lookup here is not reported; only the WCED bit is cleared, so an EIAA mark stays.
    f.error_mark &= static_cast<uint8_t>(~WCED);
    if (!(lookup.symbol.flags & code_symbol_has_code)) return;
    int type = 0, offset = 0;
    bool absolute = false, is_flow = false;
    const int size = list_.decode_instruction(lookup.code, type, offset, absolute, is_flow);
    if (!is_flow || type != ZEPTDL_FIT_BRANCH) return;
    // A relative offset counts from the branch's own address. Example: pv 0x2004, size 4, offset
    // 0x10 gives 0x2010.
    uint32_t a = absolute ? static_cast<uint32_t>(offset)
                          : pv - static_cast<uint32_t>(size) + static_cast<uint32_t>(offset);
    // The jump after the call or return leads to the call or return instruction itself.
    for (int n = 0; n < 3; ++n) {
        uint64_t code = 0, provider = 0;
        if (!list_.read_code(static_cast<uint8_t>(core), a, 4, code, provider)) return;
        const int s = list_.decode_instruction(code, type, offset, absolute, is_flow);
        if (is_flow &&
            (type == ZEPTDL_FIT_CALL || type == ZEPTDL_FIT_CALLI || type == ZEPTDL_FIT_RET)) {
            FlowRecord& p = flow_[prev];
            p.flow_type = prev_kind == raw_kind_ip_call ? ZEPTDL_FIT_CALLI : ZEPTDL_FIT_RET;
            p.address = a;
            p.flags = static_cast<uint16_t>((p.flags & ~FLOW_HIDDEN) | FLOW_CFT);
            return;
        }
        // Steps by the decoded size; a read failure ends the search with the previous message
        // unchanged.
        a += static_cast<uint32_t>(s);
    }
}

// The record was zeroed by the time pass, so the target starts at 0. Example: an increment ending
// in a relative branch at 0x3000 with offset 0x40 gets the target 0x3040.
void PostProcessor::classify_sequence_end(uint32_t core, uint32_t raw_index, uint64_t code) {
    const RawMessage& m = raw_[raw_index];
    FlowRecord& f = flow_[raw_index];
    int type = 0, offset = 0;
    bool absolute = false, is_flow = false;
    list_.decode_instruction(code, type, offset, absolute, is_flow);
    f.flow_type = ZEPTDL_FIT_NONE;
    const int32_t prev = f.related;
    const uint32_t prev_target = prev >= 0 ? flow_[prev].target : 0;
    const bool cft = list_.opoint_slot(core).cft_on != 0;
    switch (m.msg_kind) {
        case raw_kind_ip:
            // Outside call-flow mode an IP's target is its own reported address.
            if (!cft) {
                f.target = m.value_b;
                break;
            }
            [[fallthrough]];
        case raw_kind_ip_increment:
            if (is_flow) {
                f.flow_type = static_cast<uint8_t>(type);
                if (type == ZEPTDL_FIT_BRANCH || type == ZEPTDL_FIT_CALL)
                    f.target = absolute ? static_cast<uint32_t>(offset)
                                        : f.address + static_cast<uint32_t>(offset);
            }
            // A non-flow end has the address after the sequence as its target; for an increment
            // that is the previous target plus the length.
            if (f.target == 0 && !is_flow)
                f.target = m.msg_kind == raw_kind_ip ? m.value_b : prev_target + m.value_b;
            break;
        case raw_kind_ip_call:
            f.target = static_cast<uint32_t>(m.data);
            // The target comes from the message's data field; the type is CALL unless the decoded
            // instruction is CALLI.
            f.flow_type = is_flow && type == ZEPTDL_FIT_CALLI ? ZEPTDL_FIT_CALLI : ZEPTDL_FIT_CALL;
            break;
        case raw_kind_ip_return:
            // Decoded types from RFE to RFH are kept; anything else counts as RET.
            f.flow_type = is_flow && type >= ZEPTDL_FIT_RFE && type <= ZEPTDL_FIT_RFH
                              ? static_cast<uint8_t>(type)
                              : uint8_t{ZEPTDL_FIT_RET};
            break;
        case raw_kind_ip_end: f.target = prev_target + m.value_b; break;
        default: break;
    }
}

// A record carries one mark value; values other than the four listed are not counted.
void PostProcessor::count_flow_error(uint32_t raw_index) {
    switch (flow_[raw_index].error_mark) {
        case WCED: ++error_counters_.wced; break;
        case EDEM: ++error_counters_.edem; break;
        case EIAA: ++error_counters_.eiaa; break;
        case EITM: ++error_counters_.eitm; break;
        default: break;
    }
}

// Clearing the mark keeps the record out of the count that reconstruct_core_flow makes after its
// walk.
void PostProcessor::drop_record(uint32_t raw_index) {
    flow_[raw_index].flags |= FLOW_HIDDEN;
    flow_[raw_index].error_mark = 0;
}

void PostProcessor::hide_empty_increments(uint32_t core) {
    if (list_.opoint_slot(core).cft_on) return;
    // A first_index of -1 casts to 0xFFFFFFFF, so lower_bound yields end and nothing is hidden
    // before a trace start is found.
    const uint32_t from = static_cast<uint32_t>(walks_[core].first_index);
    const uint32_t* const begin = core_records_begin(core);
    const uint32_t* const end = core_records_end(core);
    for (const uint32_t* it = std::lower_bound(begin, end, from); it != end; ++it) {
        const uint32_t raw_index = *it;
        if (raw_[raw_index].msg_kind != raw_kind_status || it == begin) continue;
        // The nearest earlier message of the core, if it is among the nine before the status
        // message.
        const uint32_t e = it[-1];
        // Example: an increment at raw index 40 is checked for a status message at 47 (7 apart),
        // but not for one at 52.
        if (raw_index - e > 9) continue;
        FlowRecord& found = flow_[e];
        if (raw_[e].msg_kind != raw_kind_ip_increment || raw_[e].value_b != 0 || found.related < 0)
            continue;
        const uint8_t related_kind = raw_[found.related].msg_kind;
        // A zero-length increment directly after another increment is hidden alone; one after an
        // IP is hidden together with that IP.
        if (related_kind == raw_kind_ip_increment) {
            found.flow_type = ZEPTDL_FIT_NONE;
            hide_record(static_cast<uint32_t>(e));
        } else if (related_kind == raw_kind_ip) {
            found.flow_type = ZEPTDL_FIT_NONE;
            hide_record(static_cast<uint32_t>(e));
            hide_record(static_cast<uint32_t>(found.related));
        }
    }
}

}  // namespace zept
