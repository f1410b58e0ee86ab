// DecodePlan: what the decoder does with a word of one instruction record and size, worked out
// once per record when the tables are built instead of for every word.
//
// The operand rules (by class group, subformat, sign mode, access size and the few instruction
// ids that widen a displacement) all come down to the same steps: gather bit fields of the word
// into a value, sign-extend it, OR in fixed bits and shift it left. A plan holds those steps as
// data for the four values (offset, const1, const2, const3), together with the replacement of
// register field a used by some 16-bit forms, the destination register's number and text, and
// the record's control-flow kind. The decoder then runs the same instructions for every word,
// without branching on the kind of instruction, which arrives in no predictable order.
#pragma once

#include <cstdint>

#include "instruction.h"

namespace zept {

// One bit field of a word moved to its place in a value: the word rotated right by `rotate` and
// masked with `mask`, which is the field's mask already at its target position (bits first..last
// of the word land at bit `to` when rotate = first - to, modulo 32).
struct BitField {
    uint32_t mask = 0;  // 0: the field contributes nothing
    uint8_t rotate = 0;
};

struct DecodePlan {
    BitField offset_fields[4];  // gathered into offset
    BitField const1_fields[2];  // gathered into const1
    BitField const2_field;
    BitField const3_field;
    uint8_t offset_sign_shift = 0;  // 32 - width of a sign-extended offset, 0 when unsigned
    uint8_t offset_shift = 0;       // left shift of the offset after the fill
    uint8_t const1_sign_shift = 0;  // 32 - width of a sign-extended const1, 0 when unsigned
    uint8_t const1_shift = 0;       // left shift of const1
    uint32_t offset_fill = 0;       // bits ORed into the offset before its shift
    uint8_t ra_keep = 0xF;          // register field a = (ra & ra_keep) | ra_set
    uint8_t ra_set = 0;
    BitField dest_field;  // the destination register number = dest_field | dest_fixed
    uint8_t dest_fixed = 0;
    char dest_letter = 0;    // 'D', 'E', 'Q' or 'A'; 0 when the record has no destination
    uint8_t dest_file = 83;  // register file of the destination: 83 data, 84 address
    bool absolute = false;   // offset is an absolute target
    bool is_flow = false;
    uint8_t flow_type = 0;  // zeptdl_flow_instr_type_et value of a flow record
};

// The plan for words of `size` bytes (2 or 4) that decode to `record` under instruction id `id`.
DecodePlan make_decode_plan(const Instruction& record, int id, int size);

}  // namespace zept
