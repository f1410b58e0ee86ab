// The table of the 197 instruction-format printers of the disassembler.
//
// Entry N renders instruction format N (the `format` of an Instruction record) as one line of
// assembler text: a printf-style text whose conversions take, in order, the operands named by the
// entry's selectors. The first conversion is always "%s" with the mnemonic; "%s" otherwise takes
// the destination-register text, "%u" and "%x" a 32-bit field of the decoded word (decimal or
// lower-case hexadecimal without leading zeros). Formats that print the same text are still
// separate entries with their own index.
//
// The table is constant-initialised, so it exists before any code of the library runs and no
// initialisation order between files matters; it is never changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// What one conversion of a format text prints.
enum class PrintOperand : uint8_t {
    // The enumerators' numeric values index the operand-value array that DisasmDecoder::print
    // builds. Entries 0 to 2 (none, mnemonic, dest_text) hold zeros there, because text
    // conversions are printed from other sources. Reordering or inserting enumerators therefore
    // changes which decoded field every selector prints. The static_assert in print only checks
    // that scale is the last index.
    none,       // no operand (fills the unused selectors of an entry)
    // compile_printers starts each text after its first two characters and reads selectors from
    // operands[1] on. This selector is therefore never looked up, and print writes the mnemonic
    // first from the decode cache or the record, cut at 31 characters.
    mnemonic,   // the record's mnemonic ("%s")
    // print reads four bytes of dest_text and takes the length up to the first NUL. For "A11\0"
    // the zero byte is byte 3, so the length is 3. With no NUL in the four bytes, the added bit 32
    // caps the length at 4.
    dest_text,  // the destination-register text, "D7", "E2", "Q4" or "A11" ("%s")
    // Maps to values[3] = d.ra in print, so the 16-bit replacement of field a, when the plan
    // applied one, is what gets printed.
    ra,         // register field a, word bits 8-11 (or its 16-bit replacement)
    rb,         // register field b, word bits 12-15
    rc,         // register field c, word bits 28-31
    rd,         // register field d, word bits 24-27
    // Printed as its 32-bit pattern, so a sign-extended -1 prints as "0xffffffff" under "%x", and
    // under "%u" as ten digits through the slow decimal path.
    const1,     // first constant field
    const2,     // second constant field
    const3,     // third constant field
    // The signed offset is cast to uint32_t before printing. hex_digits keeps 8 - countl_zero/4
    // digits: 0x40 has 25 leading zeros and gives 2 digits, "40", while -4 has none and gives
    // "fffffffc".
    offset,     // displacement, absolute address or branch offset (as 32 bits)
    // Comes from the record's scale field, not from the word, and goes through decimal_digits.
    // Values below 100 use the pair table, so 4 writes '4' with length 1 and 16 writes "16" with
    // length 2.
    scale,      // access size of the record, printed after a post-increment "+]"
};

// One format printer: the text and the operands of its conversions in order.
struct FormatPrinter {
    // Counts the mnemonic as well, so an entry prints at most five operands after it; entries 68,
    // 111 and 121 use all six slots. CompiledPrinter sizes its conversion arrays by this value,
    // and a text with more conversions fails printers_are_consistent.
    static constexpr std::size_t max_operands = 6;

    // Must begin with the mnemonic's "%s", since compile_printers skips two characters. Each
    // literal piece between conversions may hold at most 16 characters; compile_printers throws
    // during constant evaluation, and so stops the build, on a longer one.
    const char* text;
    // Selectors left out of an entry's initialiser are value-initialised to zero, which is none.
    // That is why entries list only the operands they print.
    PrintOperand operands[max_operands];
};

// The array is declared with this bound, so surplus initialisers do not compile. Too few would
// leave entries with a null text, which the constant-evaluated walk below cannot dereference.
// print finds an entry's compiled form by its distance from the table's start, so indices must
// stay equal to format numbers.
inline constexpr int format_printer_count = 197;

namespace format_printer_detail {
// The table names the operands by their enumerators.
using enum PrintOperand;

// Entry N is the printer of format N. The formats 147 to 192 print 16-bit instructions, the others
// (0 aside) 32-bit ones; the formats 15, 27, 33, 36 to 41 and 97 serve no record but exist so that
// every index has a printer.
inline constexpr FormatPrinter g_format_printers[format_printer_count] = {
    /*   0 */ {"%s", {mnemonic}},
    /*   1 */ {"%s %s, 0x%x", {mnemonic, dest_text, offset}},
    /*   2 */ {"%s 0x%x", {mnemonic, offset}},
    /*   3 */ {"%s 0x%x, E%u", {mnemonic, offset, ra}},
    /*   4 */ {"%s 0x%x, P%u", {mnemonic, offset, ra}},
    /*   5 */ {"%s 0x%x, A%u", {mnemonic, offset, ra}},
    /*   6 */ {"%s 0x%x, D%u", {mnemonic, offset, ra}},
    /*   7 */ {"%s 0x%x, 0x%x, 0x%x", {mnemonic, offset, const1, const2}},
    /*   8 */ {"%s 0x%x", {mnemonic, offset}},
    /*   9 */ {"%s 0x%x", {mnemonic, offset}},
    /*  10 */ {"%s %s, D%u, 0x%x, D%u, 0x%x", {mnemonic, dest_text, ra, const1, rb, const2}},
    /*  11 */ {"%s D%u, D%u, 0x%x, D%u, 0x%x", {mnemonic, rc, ra, const1, rb, const2}},
    /*  12 */ {"%s %s, [A%u], 0x%x", {mnemonic, dest_text, rb, offset}},
    /*  13 */ {"%s %s, [P%u+r]", {mnemonic, dest_text, rb}},
    /*  14 */ {"%s %s, [P%u+c], 0x%x", {mnemonic, dest_text, rb, offset}},
    /*  15 */ {"%s %s, [P%u+i]", {mnemonic, dest_text, rb}},
    /*  16 */ {"%s %s, [A%u+]%u, 0x%x", {mnemonic, dest_text, rb, scale, offset}},
    /*  17 */ {"%s %s, [+A%u], 0x%x", {mnemonic, dest_text, rb, offset}},
    /*  18 */ {"%s [A%u], 0x%x", {mnemonic, rb, offset}},
    /*  19 */ {"%s [A%u], 0x%x, E%u", {mnemonic, rb, offset, ra}},
    /*  20 */ {"%s [A%u], 0x%x, P%u", {mnemonic, rb, offset, ra}},
    /*  21 */ {"%s [A%u], 0x%x, Q%u", {mnemonic, rb, offset, ra}},
    /*  22 */ {"%s [A%u], 0x%x, A%u", {mnemonic, rb, offset, ra}},
    /*  23 */ {"%s [A%u], 0x%x, D%u", {mnemonic, rb, offset, ra}},
    /*  24 */ {"%s [P%u+r]", {mnemonic, rb}},
    /*  25 */ {"%s [P%u+r], E%u", {mnemonic, rb, ra}},
    /*  26 */ {"%s [P%u+r], P%u", {mnemonic, rb, ra}},
    /*  27 */ {"%s [P%u+r], Q%u", {mnemonic, rb, ra}},
    /*  28 */ {"%s [P%u+r], A%u", {mnemonic, rb, ra}},
    /*  29 */ {"%s [P%u+r], D%u", {mnemonic, rb, ra}},
    /*  30 */ {"%s [P%u+c], 0x%x", {mnemonic, rb, offset}},
    /*  31 */ {"%s [P%u+c], 0x%x, E%u", {mnemonic, rb, offset, ra}},
    /*  32 */ {"%s [P%u+c], 0x%x, P%u", {mnemonic, rb, offset, ra}},
    /*  33 */ {"%s [P%u+c], 0x%x, Q%u", {mnemonic, rb, offset, ra}},
    /*  34 */ {"%s [P%u+c], 0x%x, A%u", {mnemonic, rb, offset, ra}},
    /*  35 */ {"%s [P%u+c], 0x%x, D%u", {mnemonic, rb, offset, ra}},
    /*  36 */ {"%s [P%u+i]", {mnemonic, rb}},
    /*  37 */ {"%s [P%u+i], E%u", {mnemonic, rb, ra}},
    /*  38 */ {"%s [P%u+i], P%u", {mnemonic, rb, ra}},
    /*  39 */ {"%s [P%u+i], Q%u", {mnemonic, rb, ra}},
    /*  40 */ {"%s [P%u+i], A%u", {mnemonic, rb, ra}},
    /*  41 */ {"%s [P%u+i], D%u", {mnemonic, rb, ra}},
    /*  42 */ {"%s [A%u+]%u, 0x%x", {mnemonic, rb, scale, offset}},
    /*  43 */ {"%s [A%u+]%u, 0x%x, E%u", {mnemonic, rb, scale, offset, ra}},
    /*  44 */ {"%s [A%u+]%u, 0x%x, P%u", {mnemonic, rb, scale, offset, ra}},
    /*  45 */ {"%s [A%u+]%u, 0x%x, Q%u", {mnemonic, rb, scale, offset, ra}},
    /*  46 */ {"%s [A%u+]%u, 0x%x, A%u", {mnemonic, rb, scale, offset, ra}},
    /*  47 */ {"%s [A%u+]%u, 0x%x, D%u", {mnemonic, rb, scale, offset, ra}},
    /*  48 */ {"%s [+A%u], 0x%x", {mnemonic, rb, offset}},
    /*  49 */ {"%s [+A%u], 0x%x, E%u", {mnemonic, rb, offset, ra}},
    /*  50 */ {"%s [+A%u], 0x%x, P%u", {mnemonic, rb, offset, ra}},
    /*  51 */ {"%s [+A%u], 0x%x, Q%u", {mnemonic, rb, offset, ra}},
    /*  52 */ {"%s [+A%u], 0x%x, A%u", {mnemonic, rb, offset, ra}},
    /*  53 */ {"%s [+A%u], 0x%x, D%u", {mnemonic, rb, offset, ra}},
    /*  54 */ {"%s %s, [A%u], 0x%x", {mnemonic, dest_text, rb, offset}},
    /*  55 */ {"%s [A%u], 0x%x, A%u", {mnemonic, rb, offset, ra}},
    /*  56 */ {"%s [A%u], 0x%x, D%u", {mnemonic, rb, offset, ra}},
    /*  57 */ {"%s D%u, 0x%x, 0x%x", {mnemonic, ra, const1, offset}},
    /*  58 */ {"%s D%u, 0x%x, 0x%x", {mnemonic, ra, const1, offset}},
    /*  59 */ {"%s A%u, A%u, 0x%x", {mnemonic, ra, rb, offset}},
    /*  60 */ {"%s A%u, 0x%x", {mnemonic, ra, offset}},
    /*  61 */ {"%s A%u, 0x%x", {mnemonic, rb, offset}},
    /*  62 */ {"%s 0x%x", {mnemonic, offset}},
    /*  63 */ {"%s D%u, D%u, 0x%x", {mnemonic, ra, rb, offset}},
    /*  64 */ {"%s %s, D%u, 0x%x", {mnemonic, dest_text, ra, const1}},
    /*  65 */ {"%s 0x%x", {mnemonic, const1}},
    /*  66 */ {"%s D%u, D%u, 0x%x", {mnemonic, rc, ra, const1}},
    /*  67 */ {"%s %s, 0x%x, 0x%x, 0x%x", {mnemonic, dest_text, const1, const2, const3}},
    /*  68 */ {"%s %s, D%u, 0x%x, 0x%x, 0x%x", {mnemonic, dest_text, ra, const1, const2, const3}},
    /*  69 */ {"%s %s, E%u, D%u, 0x%x", {mnemonic, dest_text, rd, ra, const1}},
    /*  70 */ {"%s %s, D%u, D%u, 0x%x", {mnemonic, dest_text, rd, ra, const1}},
    /*  71 */ {"%s %s, D%u, 0x%x, E%u", {mnemonic, dest_text, ra, const1, rd}},
    /*  72 */ {"%s %s, 0x%x, D%u, 0x%x", {mnemonic, dest_text, const1, rd, const2}},
    /*  73 */ {"%s %s, D%u, 0x%x, D%u, 0x%x", {mnemonic, dest_text, ra, const1, rd, const2}},
    /*  74 */ {"%s %s, A%u, 0x%x", {mnemonic, dest_text, ra, const1}},
    /*  75 */ {"%s %s, 0x%x", {mnemonic, dest_text, const1}},
    /*  76 */ {"%s %s, D%u, 0x%x", {mnemonic, dest_text, ra, const1}},
    /*  77 */ {"%s 0x%x, E%u", {mnemonic, const1, ra}},
    /*  78 */ {"%s 0x%x, D%u", {mnemonic, const1, ra}},
    /*  79 */ {"%s %s, E%u, E%u", {mnemonic, dest_text, ra, rb}},
    /*  80 */ {"%s %s, E%u", {mnemonic, dest_text, ra}},
    /*  81 */ {"%s %s, A%u", {mnemonic, dest_text, ra}},
    /*  82 */ {"%s %s, A%u, A%u", {mnemonic, dest_text, ra, rb}},
    /*  83 */ {"%s %s, A%u", {mnemonic, dest_text, rb}},
    /*  84 */ {"%s %s, A%u, D%u", {mnemonic, dest_text, rb, ra}},
    /*  85 */ {"%s %s, A%u, D%u, 0x%x", {mnemonic, dest_text, rb, ra, const1}},
    /*  86 */ {"%s %s, D%u", {mnemonic, dest_text, ra}},
    /*  87 */ {"%s %s, D%u, D%u", {mnemonic, dest_text, ra, rb}},
    /*  88 */ {"%s %s, D%u, D%u", {mnemonic, dest_text, ra, rb}},
    /*  89 */ {"%s %s, D%u", {mnemonic, dest_text, ra}},
    /*  90 */ {"%s %s, D%u", {mnemonic, dest_text, rb}},
    /*  91 */ {"%s", {mnemonic}},
    /*  92 */ {"%s E%u", {mnemonic, ra}},
    /*  93 */ {"%s A%u", {mnemonic, ra}},
    /*  94 */ {"%s A%u", {mnemonic, ra}},
    /*  95 */ {"%s D%u, D%u, D%u", {mnemonic, rc, ra, rb}},
    /*  96 */ {"%s D%u", {mnemonic, ra}},
    /*  97 */ {"%s D%u, D%u", {mnemonic, ra, rb}},
    /*  98 */ {"%s D%u", {mnemonic, ra}},
    /*  99 */ {"%s %s, D%u, D%u, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 100 */ {"%s %s, D%u, D%uL, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 101 */ {"%s %s, D%u, D%uLL, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 102 */ {"%s %s, D%u, D%uLU, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 103 */ {"%s %s, D%u, D%uU, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 104 */ {"%s %s, D%u, D%uUL, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 105 */ {"%s %s, D%u, D%uUU, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 106 */ {"%s %s, D%uL, D%uL, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 107 */ {"%s %s, D%uU, D%uU, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 108 */ {"%s %s, D%u, D%u", {mnemonic, dest_text, ra, rb}},
    /* 109 */ {"%s %s, D%u, 0x%x, 0x%x", {mnemonic, dest_text, ra, const1, const2}},
    /* 110 */ {"%s %s, D%u, D%u, 0x%x", {mnemonic, dest_text, ra, rb, const1}},
    /* 111 */ {"%s %s, D%u, D%u, 0x%x, 0x%x", {mnemonic, dest_text, ra, rb, const1, const2}},
    /* 112 */ {"%s %s, D%u, 0x%x, 0x%x", {mnemonic, dest_text, rb, const1, const2}},
    /* 113 */ {"%s %s, E%u, E%u, E%u", {mnemonic, dest_text, rd, ra, rb}},
    /* 114 */ {"%s %s, E%u, E%u", {mnemonic, dest_text, rd, ra}},
    /* 115 */ {"%s %s, E%u, D%u, D%u", {mnemonic, dest_text, rd, ra, rb}},
    /* 116 */ {"%s %s, E%u, D%u", {mnemonic, dest_text, rd, ra}},
    /* 117 */ {"%s %s, E%u, D%u", {mnemonic, dest_text, rd, rb}},
    /* 118 */ {"%s %s, D%u, D%u, D%u", {mnemonic, dest_text, rd, ra, rb}},
    /* 119 */ {"%s %s, D%u, D%u, D%u", {mnemonic, dest_text, rd, ra, rb}},
    /* 120 */ {"%s %s, D%u, D%u", {mnemonic, dest_text, rd, ra}},
    /* 121 */ {"%s %s, E%u, D%u, D%u, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 122 */ {"%s %s, E%u, D%u, D%uL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 123 */ {"%s %s, E%u, D%u, D%uLL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 124 */ {"%s %s, E%u, D%u, D%uLU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 125 */ {"%s %s, E%u, D%u, D%uU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 126 */ {"%s %s, E%u, D%u, D%uUL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 127 */ {"%s %s, E%u, D%u, D%uUU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 128 */ {"%s %s, E%u, D%uL, D%uL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 129 */ {"%s %s, E%u, D%uU, D%uU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 130 */ {"%s %s, D%u, D%u, D%u, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 131 */ {"%s %s, D%u, D%u, D%uL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 132 */ {"%s %s, D%u, D%u, D%uLL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 133 */ {"%s %s, D%u, D%u, D%uLU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 134 */ {"%s %s, D%u, D%u, D%uU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 135 */ {"%s %s, D%u, D%u, D%uUL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 136 */ {"%s %s, D%u, D%u, D%uUU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 137 */ {"%s %s, D%u, D%uL, D%uL, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 138 */ {"%s %s, D%u, D%uU, D%uU, 0x%x", {mnemonic, dest_text, rd, ra, rb, const1}},
    /* 139 */ {"%s %s, E%u, D%u, D%u", {mnemonic, dest_text, rd, ra, rb}},
    /* 140 */ {"%s %s, D%u, D%u, D%u", {mnemonic, dest_text, rd, ra, rb}},
    /* 141 */ {"%s %s, D%u, E%u", {mnemonic, dest_text, ra, rd}},
    /* 142 */ {"%s %s, D%u, D%u, E%u", {mnemonic, dest_text, ra, rb, rd}},
    /* 143 */ {"%s %s, D%u, D%u, D%u", {mnemonic, dest_text, ra, rb, rd}},
    /* 144 */ {"%s %s, D%u, D%u, D%u, 0x%x", {mnemonic, dest_text, ra, rb, rd, const1}},
    /* 145 */ {"%s %s, D%u, D%u, 0x%x", {mnemonic, dest_text, ra, rd, const1}},
    /* 146 */ {"%s %s, D%u, D%u, 0x%x", {mnemonic, dest_text, rb, rd, const1}},
    /* 147 */ {"%s 0x%x", {mnemonic, offset}},
    /* 148 */ {"%s D15, 0x%x", {mnemonic, offset}},
    /* 149 */ {"%s D15, 0x%x, 0x%x", {mnemonic, const1, offset}},
    /* 150 */ {"%s A%u, 0x%x", {mnemonic, rb, offset}},
    /* 151 */ {"%s D15, D%u, 0x%x", {mnemonic, rb, offset}},
    /* 152 */ {"%s D%u, 0x%x", {mnemonic, rb, offset}},
    /* 153 */ {"%s D15, 0x%x, 0x%x", {mnemonic, const1, offset}},
    /* 154 */ {"%s A15, [A10], 0x%x", {mnemonic, const1}},
    /* 155 */ {"%s D15, [A10], 0x%x", {mnemonic, const1}},
    /* 156 */ {"%s D15, 0x%x", {mnemonic, const1}},
    /* 157 */ {"%s A10, 0x%x", {mnemonic, const1}},
    /* 158 */ {"%s [A10], 0x%x, A15", {mnemonic, const1}},
    /* 159 */ {"%s [A10], 0x%x, D15", {mnemonic, const1}},
    /* 160 */ {"%s 0x%x", {mnemonic, const1}},
    /* 161 */ {"%s D15, 0x%x", {mnemonic, const1}},
    /* 162 */ {"%s %s, [A%u]", {mnemonic, dest_text, rb}},
    /* 163 */ {"%s %s [A%u+]%u", {mnemonic, dest_text, rb, scale}},
    /* 164 */ {"%s %s, [A15], 0x%x", {mnemonic, dest_text, offset}},
    /* 165 */ {"%s", {mnemonic}},
    /* 166 */ {"%s A%u", {mnemonic, ra}},
    /* 167 */ {"%s", {mnemonic}},
    /* 168 */ {"%s D%u", {mnemonic, ra}},
    /* 169 */ {"%s %s, 0x%x", {mnemonic, dest_text, const1}},
    /* 170 */ {"%s %s, D15, 0x%x", {mnemonic, dest_text, const1}},
    /* 171 */ {"%s D15, D%u, 0x%x", {mnemonic, ra, const1}},
    /* 172 */ {"%s A%u, 0x%x", {mnemonic, ra, const1}},
    /* 173 */ {"%s D15, D%u, 0x%x", {mnemonic, ra, const1}},
    /* 174 */ {"%s D%u, 0x%x", {mnemonic, ra, const1}},
    /* 175 */ {"%s A15, [A%u], 0x%x", {mnemonic, rb, offset}},
    /* 176 */ {"%s D15, [A%u], 0x%x", {mnemonic, rb, offset}},
    /* 177 */ {"%s [A%u], 0x%x, A15", {mnemonic, rb, offset}},
    /* 178 */ {"%s [A%u], 0x%x, D15", {mnemonic, rb, offset}},
    /* 179 */ {"%s %s, A%u", {mnemonic, dest_text, rb}},
    /* 180 */ {"%s %s, D15, D%u", {mnemonic, dest_text, rb}},
    /* 181 */ {"%s %s, D%u", {mnemonic, dest_text, rb}},
    /* 182 */ {"%s D15, D%u, D%u", {mnemonic, ra, rb}},
    /* 183 */ {"%s A%u, A%u", {mnemonic, ra, rb}},
    /* 184 */ {"%s D15, D%u, D%u", {mnemonic, ra, rb}},
    /* 185 */ {"%s D%u, D%u", {mnemonic, ra, rb}},
    /* 186 */ {"%s %s, A%u, D15, 0x%x", {mnemonic, dest_text, rb, const1}},
    /* 187 */ {"%s [A%u], A%u", {mnemonic, rb, ra}},
    /* 188 */ {"%s [A%u], D%u", {mnemonic, rb, ra}},
    /* 189 */ {"%s [A%u+]%u, A%u", {mnemonic, rb, scale, ra}},
    /* 190 */ {"%s [A%u+]%u, D%u", {mnemonic, rb, scale, ra}},
    /* 191 */ {"%s [A15], 0x%x, A%u", {mnemonic, offset, ra}},
    /* 192 */ {"%s [A15], 0x%x, D%u", {mnemonic, offset, ra}},
    /* 193 */ {"%s %s", {mnemonic, dest_text}},
    /* 194 */ {"%s", {mnemonic}},
    /* 195 */ {"%s", {mnemonic}},
    /* 196 */ {"%s D%u", {mnemonic, ra}},
};

// True when every entry's conversions are "%s", "%u" or "%x", the first is "%s" with the mnemonic,
// "%s" takes exactly the text operands, and the selectors match the conversions one for one.
consteval bool printers_are_consistent() {
    // Each entry is checked on its own; the walk runs at compile time, so any false return stops
    // the build through the static_assert below.
    for (const FormatPrinter& printer : g_format_printers) {
        // Number of conversions met so far, which is also the index of the selector the next
        // conversion takes. Entry 16, "%s %s, [A%u+]%u, 0x%x", ends with 5: mnemonic, dest_text,
        // rb, scale, offset.
        std::size_t used = 0;
        for (const char* p = printer.text; *p != 0; ++p) {
            if (*p != '%') continue;
            // Steps onto the conversion letter. A '%' at the very end leaves p on the NUL, which
            // fails the letter test, so the walk returns before stepping past the terminator.
            ++p;
            // A conversion beyond the six selector slots has nothing to read, so it fails here
            // instead of indexing past operands.
            if (used >= FormatPrinter::max_operands) return false;
            const PrintOperand operand = printer.operands[used];
            // Text operands are the only ones that a "%s" may take, and the only ones that "%u" or
            // "%x" may not.
            const bool is_text =
                operand == PrintOperand::mnemonic || operand == PrintOperand::dest_text;
            // Rejects a conversion without a selector, and places mnemonic exactly at the first
            // conversion. As a result, every later "%s" takes dest_text, which is what print
            // relies on when it fills text conversions from d.dest_text.
            if (operand == PrintOperand::none || (used == 0) != (operand == PrintOperand::mnemonic))
                return false;
            // "%s" needs a text operand; any other letter must be 'u' or 'x' with a numeric
            // operand. "%%" or "%d" therefore fail, matching compile_printers, which maps every
            // letter except 's' and 'u' to hexadecimal.
            if (*p == 's' ? !is_text : ((*p != 'u' && *p != 'x') || is_text)) return false;
            ++used;
        }
        // Selectors after the last conversion must stay none, so that selectors and conversions
        // correspond one for one with no stray trailing selector.
        for (std::size_t i = used; i < FormatPrinter::max_operands; ++i)
            if (printer.operands[i] != PrintOperand::none) return false;
    }
    // Reached only when every entry passed all the checks above.
    return true;
}

// Evaluated at compile time, so an edited entry whose text and selectors disagree stops the build
// rather than printing a wrong field.
static_assert(printers_are_consistent(), "a format text and its operand selectors disagree");

}  // namespace format_printer_detail

using format_printer_detail::g_format_printers;

}  // namespace zept
