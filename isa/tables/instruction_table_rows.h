// Row types of the constant instruction-set tables: the base instruction records and the base
// primary and secondary decode maps. The tables are plain data; InstructionBlock builds its
// records and decode maps from them at every set-up.
#pragma once

#include <cstdint>
#include <span>

namespace zept {

// One base instruction record, filed under `id`. The columns after the mnemonic are the ten
// values of an Instruction, spare fields aside.
struct BaseInstructionRow {
    int32_t id;            // fixed instruction id, 1..914
    const char* mnemonic;  // static text
    int32_t op1;           // primary opcode byte
    int32_t op2;           // secondary key within op1 (without the co-processor bits), 0 for leaves
    int32_t format;        // printer index
    int32_t subformat;     // operand layout
    int32_t dest_kind;     // 0 none, 1/2 one register, 3 a pair
    int32_t dest_place;    // where the destination register number comes from
    int32_t iclass;        // instruction class
    int32_t sign_mode;     // constant and offset extension
    int32_t scale;         // access width in bytes, or the context/bit-store marks 18..22
};

// One entry of the primary decode map: a leaf {0, -1, -1, id} or a branch {1, shift, mask, -1}.
struct PrimaryMapRow {
    int32_t op1;    // opcode byte 0..255
    int32_t kind;   // 0 leaf, 1 the secondary map of op1 decides
    int32_t shift;  // right shift of the word that forms the secondary key; -1 in a leaf
    int32_t mask;   // mask of the shifted key; -1 in a leaf
    int32_t id;     // instruction id of a leaf; -1 in a branch
};

// One key of a secondary decode map: under opcode byte `op1`, `key` selects instruction `id`.
struct SecondaryMapRow {
    int32_t op1;  // opcode byte
    int32_t key;  // field value; for 0x4B and 0x6B with word bits 16-17 in key bits 12-13
    int32_t id;   // instruction id
};

// The 791 base records in ascending order of mnemonic, op1 and op2 (the id-0 record is not a row).
std::span<const BaseInstructionRow> base_instruction_rows();

// The 193 entries of the base primary decode map, ascending by op1.
std::span<const PrimaryMapRow> base_primary_rows();

// The 796 keys of the base secondary decode maps, ascending by op1 and key.
std::span<const SecondaryMapRow> base_secondary_rows();

}  // namespace zept
