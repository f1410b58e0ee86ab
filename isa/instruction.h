// One instruction form of the Orvanis instruction set, and one entry of the primary decode map.
#pragma once

#include <cstdint>

namespace zept {

// Instruction classes (`Instruction::iclass`) that the decoder and the flow classification name.
// Classes 10 to 17 and 39 are program flow.
enum InstructionClass : int32_t {
    iclass_integer = 0,            // integer arithmetic, logic, moves, bit fields, COP3 forms
    iclass_address = 1,            // address arithmetic
    iclass_load = 2,               // loads and address loads
    iclass_context_load = 3,       // LDLCX, LDUCX, RSLCX
    iclass_store = 4,              // stores
    iclass_context_store = 5,      // STLCX, STUCX, SVLCX
    iclass_store_bit = 6,          // ST.T
    iclass_swap = 7,               // SWAP.W
    iclass_load_modify_store = 8,  // LDMST
    iclass_jump = 10,              // jumps and conditional branches
    iclass_loop = 11,              // LOOP, LOOPU
    iclass_return = 12,            // RET
    iclass_return_exception = 13,  // RFE
    iclass_return_monitor = 14,    // RFM
    iclass_fast_return = 15,       // FRET
    iclass_fast_call = 16,         // FCALL, FCALLA, FCALLI
    iclass_call = 17,              // CALL, CALLA, CALLI
    iclass_system = 18,            // synchronisation, cache write-back, system and trap forms
    iclass_interrupt = 19,         // DISABLE, ENABLE, RESTORE
    iclass_privileged = 20,        // cache invalidation, core-register writes, MMU and hypervisor
    iclass_address_compare = 22,   // address compares, data-address moves
    iclass_multiply = 23,          // multiply and multiply-accumulate
    iclass_swap_mask = 33,         // SWAPMSK.W
    iclass_compare_swap = 34,      // CMPSWAP.W
    iclass_float = 35,             // single-precision float and divide
    iclass_float_madd = 36,        // MADD.F, MSUB.F
    iclass_double = 37,            // double-precision float, 64-bit divide, COP2 forms
    iclass_double_madd = 38,       // MADD.DF, MSUB.DF
    iclass_return_hypervisor = 39  // RFH
};

// One instruction form. The id is not stored: it is the key under which the block files the
// record. Fields in this order; `mnemonic` points to static text.
struct Instruction {
    const char* mnemonic;  // as printed ("ABS.B", "ILLEGAL" in the default record)
    int32_t op1;           // primary opcode byte (the lowest where several lead here); -1 in id 0
    int32_t op2;           // key within op1's secondary map, without co-processor bits; -1 in id 0
    int32_t format;        // printer index 0..196; 0 prints the mnemonic alone
    int32_t subformat;     // operand layout within the class group (0..11 or 14)
    int32_t dest_kind;     // 0 none; 1 or 2 a D or A register; 3 an E register; 4 a Q register
    int32_t dest_place;    // 1/2 bits 8-11, 3/4 bits 12-15, 5/6 bits 28-31, 7/8 register 15,
                           // 10/12 register 11, 14 register 10, 0 none; odd = D, even = A
    int32_t iclass;        // instruction class (InstructionClass)
    int32_t sign_mode;     // 1 sign-extend, 3 constant into the upper half, 9 negative 4-bit
                           // displacement; 0, 2, 12 leave constants unsigned
    void* spare_ptr;       // null in every record; set_record_pointer stores here
    int32_t spare_int;     // 0 in every record; set_record_int stores here
    int32_t scale;         // access width in bytes (1, 2, 4, 8, 16), 18..22 for the context
                           // save/restore forms and ST.T, 0 elsewhere

    // The default record (id 0): "ILLEGAL", op1 and op2 -1, every other field 0.
    constexpr Instruction()
        : mnemonic("ILLEGAL"),
          op1(-1),
          op2(-1),
          format(0),
          subformat(0),
          dest_kind(0),
          dest_place(0),
          iclass(0),
          sign_mode(0),
          spare_ptr(nullptr),
          spare_int(0),
          scale(0) {}

    // A record from its ten values; spare_ptr null and spare_int 0.
    constexpr Instruction(const char* mnemonic_, int32_t op1_, int32_t op2_, int32_t format_,
                          int32_t subformat_, int32_t dest_kind_, int32_t dest_place_,
                          int32_t iclass_, int32_t sign_mode_, int32_t scale_)
        : mnemonic(mnemonic_),
          op1(op1_),
          op2(op2_),
          format(format_),
          subformat(subformat_),
          dest_kind(dest_kind_),
          dest_place(dest_place_),
          iclass(iclass_),
          sign_mode(sign_mode_),
          spare_ptr(nullptr),
          spare_int(0),
          scale(scale_) {}
};

// The primary-map entry of one opcode byte: a leaf {0, -1, -1, id} names the form directly; a
// branch {1, shift, mask, -1} lets the secondary map of the byte decide on
// (word >> shift) & mask.
struct DecodeEntry {
    int32_t kind;   // 0 leaf, 1 the secondary map decides
    int32_t shift;  // right shift that forms the secondary key; -1 in a leaf
    int32_t mask;   // mask of the shifted key; -1 in a leaf
    int32_t id;     // instruction id of a leaf; -1 in a branch

    static constexpr int32_t kind_leaf = 0;
    static constexpr int32_t kind_secondary = 1;
};

}  // namespace zept
