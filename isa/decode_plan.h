// DecodePlan: what the decoder does with a word of one instruction record and size, worked out
// once per record when the tables are built instead of for every word: which operand fields to
// cut from the word (one extraction kind out of the class group, subformat, sign mode and the
// few instruction ids that widen a displacement), where the destination register comes from and
// how its text starts, and the record's control-flow kind.
#pragma once

#include <cstdint>

#include "instruction.h"

namespace zept {

// Operand extractions. The names say which fields a kind fills; "s" marks a sign extension.
enum class Extraction : uint8_t {
    none,
    // 32-bit words of the register classes (and the system classes where they share a layout).
    bits16_17,       // const1 = bits 16-17
    const9,          // const1 = bits 12-20
    const9s,         // const1 = bits 12-20, sign-extended
    const16,         // const1 = bits 12-27
    const16s,        // const1 = bits 12-27, sign-extended
    const16_high,    // const1 = bits 12-27 << 16
    pos_width,       // const1 = bits 16-20, const2 = bits 23-27
    width,           // const1 = bits 16-20
    const4_width,    // const1 = bits 12-15, const2 = bits 16-20
    pos_then_width,  // const1 = bits 23-27, const2 = bits 16-20
    const4_pos_width,  // const1 = bits 12-15, const2 = bits 23-27, const3 = bits 16-20
    const4,          // const1 = bits 12-15
    // 32-bit words of the memory classes.
    absolute18,      // offset = absolute address of the 18-bit field
    offset16,        // offset = 16-bit displacement, sign-extended
    offset10,        // offset = 10-bit displacement, sign-extended
    absolute_bit,    // offset = absolute address, const1 = bits 8-10, const2 = bit 11
    high18,          // offset = 18-bit field << 14
    // 32-bit words of the flow classes.
    branch15,        // offset = 15-bit displacement × 2
    branch24,        // offset = 24-bit displacement × 2
    branch_absolute, // offset = absolute target, absolute = true
    branch15_const4,   // const1 = bits 12-15, offset = branch15
    branch15_const4s,  // const1 = bits 12-15 sign-extended, offset = branch15
    branch15_bit,    // const1 = bit 7 << 4 | bits 12-15, offset = branch15
    // 16-bit words.
    short_const4,    // const1 = bits 12-15
    short_const4s,   // const1 = bits 12-15, sign-extended
    short_branch8,   // ra = 0, offset = bits 8-15 sign-extended × 2
    short_branch4,   // ra = 15, offset = bits 8-11 | fill × 2
    short_branch4_const4,   // ra = 15, const1 = bits 12-15, offset = bits 8-11 | fill × 2
    short_branch4_const4s,  // as above with const1 sign-extended
    short_offset4_high,     // offset = bits 12-15 × multiplier
    short_bits6_7,   // const1 = bits 6-7
    short_const8,    // const1 = bits 8-15, offset = bits 8-15 × 4
    short_const8s,   // const1 = bits 8-15 sign-extended, offset = bits 8-15 × 4
    short_bit_branch,  // const1 = bits 12-15, offset = bits 8-11 × 2
    short_offset4_low, // ra = 15, offset = bits 8-11 × multiplier
};

// Where the destination register number comes from.
enum class DestinationSource : uint8_t { none, ra, rb, rc, r15, r11, r10 };

struct DecodePlan {
    Extraction extraction = Extraction::none;
    DestinationSource destination = DestinationSource::none;
    char dest_letter = 0;       // 'D', 'E', 'Q' or 'A'; 0 when the record has no destination
    uint8_t dest_file = 83;     // register file of a destination (83 data, 84 address)
    uint8_t multiplier = 1;     // factor of the scaled 16-bit displacements
    bool is_flow = false;
    uint8_t flow_type = 0;      // zeptdl_flow_instr_type_et value of a flow record
    uint32_t fill = 0;          // bits ORed into a short 4-bit branch displacement before doubling
};

// The plan for words of `size` bytes (2 or 4) that decode to `record` under instruction id `id`.
DecodePlan make_decode_plan(const Instruction& record, int id, int size);

}  // namespace zept
