// The constant patch sets of the core-version groups, applied by
// InstructionBlock::setup_instructions after the base tables.
#pragma once

#include <cstdint>
#include <span>

namespace zept {

// One record a patch set adds, with the value of word bits 16-17 (`ext`) that its secondary key
// carries under 0x4B and 0x6B. Its key is op2 + 4096 * ext under those two bytes and op2 under
// every other byte (0 for a leaf byte).
struct PatchRecordRow {
    int32_t id;
    const char* mnemonic;
    int32_t op1;
    int32_t op2;
    int32_t ext;
    int32_t format;
    int32_t subformat;
    int32_t dest_kind;
    int32_t dest_place;
    int32_t iclass;
    int32_t sign_mode;
    int32_t scale;
};

// One primary leaf a patch set adds under an opcode byte that the base map lacks.
struct PatchLeafRow {
    int32_t op1;
    int32_t id;
};

struct PatchSet {
    std::span<const PatchRecordRow> records;
    std::span<const PatchLeafRow> leaves;
};

extern const PatchSet patch_set_258;     // 258, 259
extern const PatchSet patch_set_common;  // every group from 517 on, first
extern const PatchSet patch_set_517;     // 517
extern const PatchSet patch_set_1542;    // 1542-1545, 2572-2574
extern const PatchSet patch_set_1546;    // 1546, 1547
extern const PatchSet patch_set_5651;    // 5647-5654

// The secondary key of a patch record.
constexpr int32_t patch_secondary_key(const PatchRecordRow& row) {
    return (row.op1 == 0x4B || row.op1 == 0x6B) ? row.op2 + 4096 * row.ext : row.op2;
}

}  // namespace zept
