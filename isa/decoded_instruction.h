// DecodedInstruction: everything the instruction decoder takes out of one instruction word — the
// record it matches, its register fields, constants, displacement or branch target, destination
// register and control-flow kind. Each decoder holds one and overwrites it with every word.
#pragma once

#include <cstdint>

namespace zept {

struct FormatPrinter;
struct Instruction;

struct DecodedInstruction {
    const FormatPrinter*
        printer;        // printer chosen by the last disassemble; null after decode alone
    uint32_t word;      // the instruction word: low 32 bits of the code value
    uint64_t code;      // the code value passed to decode
    uint32_t ra;        // register field a: word bits 8-11 (some 16-bit forms: 0 or 15)
    uint32_t rb;        // register field b: word bits 12-15
    uint32_t rc;        // register field c: word bits 28-31 (0 for 16-bit words)
    uint32_t rd;        // register field d: word bits 24-27 (0 for 16-bit words)
    uint32_t dest_reg;  // destination register number, by the record's dest_place
    int32_t offset;     // displacement or branch offset in bytes, or absolute address
    uint32_t const1;    // first constant; a sign-extended one as 32-bit two's complement
    uint32_t const2;    // second constant
    uint32_t const3;    // third constant
    uint32_t id;        // instruction id; 0 for a word that no record matches
    int dest_file;      // register file of the destination: 83 data, 84 address
    const Instruction* instruction;  // record of `id` (the id-0 record "ILLEGAL" when none matches)
    char dest_text[5];               // "D7", "E2", "Q4", "A11"; written only for records with a
                                     // destination, so it keeps an earlier word's text otherwise
    bool is_flow;                    // a control-flow instruction
    bool absolute;                   // `offset` is an absolute target address, not an offset
    int flow_type;                   // zeptdl_flow_instr_type_et value; 0 when is_flow is false

    // Sets every field to zero, null, false or the empty text.
    void reset() { *this = DecodedInstruction{}; }
};

// Register files named by DecodedInstruction::dest_file.
inline constexpr int register_file_data = 83;     // data registers D0-D15
inline constexpr int register_file_address = 84;  // address registers A0-A15

}  // namespace zept
