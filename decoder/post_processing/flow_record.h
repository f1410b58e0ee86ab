// The result of post-processing for one raw message, and the per-core records: the flow record
// beside every raw message, the message list's table of traced cores, and the walk and call stack
// that post-processing keeps per core.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// FlowRecord flags.
inline constexpr uint16_t FLOW_HIDDEN = 0x0001;      // left out of the output list
inline constexpr uint16_t FLOW_CFT = 0x0010;         // program trace of a core in call-flow mode
inline constexpr uint16_t FLOW_SHORT_CALL = 0x0020;  // call whose return was not traced on its own
inline constexpr uint16_t FLOW_STACK_ERROR =
    0x0040;                                      // call stack overflowed or went below its bottom
inline constexpr uint16_t FLOW_IN_ISR = 0x0100;  // the core ran an interrupt service routine
inline constexpr uint16_t FLOW_PAIRED = 0x8000;  // address-only record and its data record

// Error marks of a flow record, each counted once per marked record.
inline constexpr uint8_t WCED =
    1;  // code of a flow message not available, or instruction not found
inline constexpr uint8_t EDEM = 16;  // device code and ELF code differ at the instruction
inline constexpr uint8_t EIAA = 32;  // instruction sizes do not add up to the reported length
inline constexpr uint8_t EITM = 64;  // instruction type mismatch (no pass sets it)

// Post-processing result of one raw message, at the same index as the message. Every field is
// zero at the start of each post-processing run; the passes fill them.
struct FlowRecord {
    int64_t time_r;            // ticks on the channel's time line; -1 unknown
    uint32_t function_offset;  // address minus the start of the covering function symbol
    uint8_t flow_type;  // zeptdl_flow_instr_type_et of the instruction at address; 0 not found
    uint8_t merged_flow_type;  // on an IP that absorbed the following increment: its flow type
    uint8_t vm;                // virtual machine of the core (255 unknown); 255 on other status
    uint8_t error_mark;        // 0 or one of WCED, EDEM, EIAA, EITM
    uint16_t flags;            // FLOW_* bits
    int16_t call_depth;        // call nesting level of the core at the message
    uint32_t first_address;    // first instruction address of the reported sequence
    uint32_t address;          // reconstructed instruction address (end of the sequence)
    uint32_t target;           // where execution continues; context-save code on data accesses
    int32_t related;           // raw index of the related message, -1 none
    int16_t isr_base_depth;    // call depth at which the running interrupt service began
    uint16_t reserved;         // 0
    uint32_t function_name;  // id of the covering function's name in the list's name table; 0 none
    uint32_t callee_name;    // id of the name of the function that really returned; 0 none
};
static_assert(sizeof(FlowRecord) == 48, "FlowRecord is a 48-byte record");
static_assert(offsetof(FlowRecord, flags) == 16);
static_assert(offsetof(FlowRecord, first_address) == 20);
static_assert(offsetof(FlowRecord, related) == 32);
static_assert(offsetof(FlowRecord, function_name) == 40);

// Number of entries of the table of traced cores (and of the per-core state of post-processing).
inline constexpr uint32_t opoint_slot_count = 16;

// Entry of the message list's table of traced cores, indexed by core index (0-5 for the CPU
// points 192-197, 6 for the others): what the set-up read of the core's observation block.
struct OpointSlot {
    uint8_t opoint = 0;             // CPU observation point of the slot; 0: no core here
    uint8_t cft_on = 0;             // the core's block traces program flow in call-flow mode
    uint8_t cft_unconditional = 0;  // that trace is unconditional
    uint16_t cft_field_a = 0;       // first 10-bit field of the block's call-flow set-up
    uint16_t cft_field_b = 0;       // second 10-bit field of that set-up
};

// Where post-processing's walk over the program trace of one core stands, by the same core index.
// The walk goes on over the buffers of a continuous decoding: the fields hold what it had reached
// at the end of the previous buffer. Forgotten at every set-up of the list.
struct CoreWalk {
    int32_t first_index = -1;       // raw index of the core's trace start; -1 none yet; 0 when
                                    // started_earlier is set
    uint8_t vm = 255;               // current virtual machine of the core; 255 unknown
    uint8_t started_earlier = 0;    // the trace start lies in an earlier buffer
    uint8_t candidate_earlier = 0;  // the first IP inside the BROM window lies in an earlier buffer
    uint8_t resync = 0;             // resynchronisation after a FIFO overrun: 1 hide the next IP,
                                    // 2 and its increment
    uint8_t in_isr = 0;             // the core runs an interrupt service routine
    uint32_t brom_starts = 0;       // IPs inside the BROM window seen before the trace start
};

// Call stack of one core for call tracking. Live entries are bottom .. top - 1; both start at 128
// so that returns from functions entered before the trace began can move the bottom down. An
// error stops the stack; the stop has its own mark, because top 0 is also the empty stack whose
// bottom reached entry 0.
struct CallStack {
    static constexpr int32_t entries = 512;
    static constexpr int32_t start = 128;

    int32_t bottom;                 // lowest live entry
    int32_t top;                    // next free entry
    int32_t stopped;                // 1: the stack stopped after an error (top is then 0)
    int32_t isr_depth;              // call depth at which the running interrupt service began
    int32_t min_depth;              // lowest call depth the core reached
    uint32_t call_ip[entries];      // value B of the call record
    uint32_t call_target[entries];  // target of the call record
    uint32_t call_index[entries];   // raw index of the call record
};

}  // namespace zept
