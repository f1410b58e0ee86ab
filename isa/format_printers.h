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
    none,       // no operand (fills the unused selectors of an entry)
    mnemonic,   // the record's mnemonic ("%s")
    dest_text,  // the destination-register text, "D7", "E2", "Q4" or "A11" ("%s")
    ra,         // register field a, word bits 8-11 (or its 16-bit replacement)
    rb,         // register field b, word bits 12-15
    rc,         // register field c, word bits 28-31
    rd,         // register field d, word bits 24-27
    const1,     // first constant field
    const2,     // second constant field
    const3,     // third constant field
    offset,     // displacement, absolute address or branch offset (as 32 bits)
    scale,      // access size of the record, printed after a post-increment "+]"
};

// One format printer: the text and the operands of its conversions in order.
struct FormatPrinter {
    static constexpr std::size_t max_operands = 6;

    const char* text;
    PrintOperand operands[max_operands];
};

inline constexpr int format_printer_count = 197;

namespace format_printer_detail {
inline constexpr PrintOperand M = PrintOperand::mnemonic;
inline constexpr PrintOperand DestText = PrintOperand::dest_text;
inline constexpr PrintOperand Ra = PrintOperand::ra;
inline constexpr PrintOperand Rb = PrintOperand::rb;
inline constexpr PrintOperand Rc = PrintOperand::rc;
inline constexpr PrintOperand Rd = PrintOperand::rd;
inline constexpr PrintOperand Const1 = PrintOperand::const1;
inline constexpr PrintOperand Const2 = PrintOperand::const2;
inline constexpr PrintOperand Const3 = PrintOperand::const3;
inline constexpr PrintOperand Offset = PrintOperand::offset;
inline constexpr PrintOperand Scale = PrintOperand::scale;

// Entry N is the printer of format N. The formats 147 to 192 print 16-bit instructions, the others
// (0 aside) 32-bit ones; the formats 15, 27, 33, 36 to 41 and 97 serve no record but exist so that
// every index has a printer.
inline constexpr FormatPrinter g_format_printers[format_printer_count] = {
    /*   0 */ {"%s", {M}},
    /*   1 */ {"%s %s, 0x%x", {M, DestText, Offset}},
    /*   2 */ {"%s 0x%x", {M, Offset}},
    /*   3 */ {"%s 0x%x, E%u", {M, Offset, Ra}},
    /*   4 */ {"%s 0x%x, P%u", {M, Offset, Ra}},
    /*   5 */ {"%s 0x%x, A%u", {M, Offset, Ra}},
    /*   6 */ {"%s 0x%x, D%u", {M, Offset, Ra}},
    /*   7 */ {"%s 0x%x, 0x%x, 0x%x", {M, Offset, Const1, Const2}},
    /*   8 */ {"%s 0x%x", {M, Offset}},
    /*   9 */ {"%s 0x%x", {M, Offset}},
    /*  10 */ {"%s %s, D%u, 0x%x, D%u, 0x%x", {M, DestText, Ra, Const1, Rb, Const2}},
    /*  11 */ {"%s D%u, D%u, 0x%x, D%u, 0x%x", {M, Rc, Ra, Const1, Rb, Const2}},
    /*  12 */ {"%s %s, [A%u], 0x%x", {M, DestText, Rb, Offset}},
    /*  13 */ {"%s %s, [P%u+r]", {M, DestText, Rb}},
    /*  14 */ {"%s %s, [P%u+c], 0x%x", {M, DestText, Rb, Offset}},
    /*  15 */ {"%s %s, [P%u+i]", {M, DestText, Rb}},
    /*  16 */ {"%s %s, [A%u+]%u, 0x%x", {M, DestText, Rb, Scale, Offset}},
    /*  17 */ {"%s %s, [+A%u], 0x%x", {M, DestText, Rb, Offset}},
    /*  18 */ {"%s [A%u], 0x%x", {M, Rb, Offset}},
    /*  19 */ {"%s [A%u], 0x%x, E%u", {M, Rb, Offset, Ra}},
    /*  20 */ {"%s [A%u], 0x%x, P%u", {M, Rb, Offset, Ra}},
    /*  21 */ {"%s [A%u], 0x%x, Q%u", {M, Rb, Offset, Ra}},
    /*  22 */ {"%s [A%u], 0x%x, A%u", {M, Rb, Offset, Ra}},
    /*  23 */ {"%s [A%u], 0x%x, D%u", {M, Rb, Offset, Ra}},
    /*  24 */ {"%s [P%u+r]", {M, Rb}},
    /*  25 */ {"%s [P%u+r], E%u", {M, Rb, Ra}},
    /*  26 */ {"%s [P%u+r], P%u", {M, Rb, Ra}},
    /*  27 */ {"%s [P%u+r], Q%u", {M, Rb, Ra}},
    /*  28 */ {"%s [P%u+r], A%u", {M, Rb, Ra}},
    /*  29 */ {"%s [P%u+r], D%u", {M, Rb, Ra}},
    /*  30 */ {"%s [P%u+c], 0x%x", {M, Rb, Offset}},
    /*  31 */ {"%s [P%u+c], 0x%x, E%u", {M, Rb, Offset, Ra}},
    /*  32 */ {"%s [P%u+c], 0x%x, P%u", {M, Rb, Offset, Ra}},
    /*  33 */ {"%s [P%u+c], 0x%x, Q%u", {M, Rb, Offset, Ra}},
    /*  34 */ {"%s [P%u+c], 0x%x, A%u", {M, Rb, Offset, Ra}},
    /*  35 */ {"%s [P%u+c], 0x%x, D%u", {M, Rb, Offset, Ra}},
    /*  36 */ {"%s [P%u+i]", {M, Rb}},
    /*  37 */ {"%s [P%u+i], E%u", {M, Rb, Ra}},
    /*  38 */ {"%s [P%u+i], P%u", {M, Rb, Ra}},
    /*  39 */ {"%s [P%u+i], Q%u", {M, Rb, Ra}},
    /*  40 */ {"%s [P%u+i], A%u", {M, Rb, Ra}},
    /*  41 */ {"%s [P%u+i], D%u", {M, Rb, Ra}},
    /*  42 */ {"%s [A%u+]%u, 0x%x", {M, Rb, Scale, Offset}},
    /*  43 */ {"%s [A%u+]%u, 0x%x, E%u", {M, Rb, Scale, Offset, Ra}},
    /*  44 */ {"%s [A%u+]%u, 0x%x, P%u", {M, Rb, Scale, Offset, Ra}},
    /*  45 */ {"%s [A%u+]%u, 0x%x, Q%u", {M, Rb, Scale, Offset, Ra}},
    /*  46 */ {"%s [A%u+]%u, 0x%x, A%u", {M, Rb, Scale, Offset, Ra}},
    /*  47 */ {"%s [A%u+]%u, 0x%x, D%u", {M, Rb, Scale, Offset, Ra}},
    /*  48 */ {"%s [+A%u], 0x%x", {M, Rb, Offset}},
    /*  49 */ {"%s [+A%u], 0x%x, E%u", {M, Rb, Offset, Ra}},
    /*  50 */ {"%s [+A%u], 0x%x, P%u", {M, Rb, Offset, Ra}},
    /*  51 */ {"%s [+A%u], 0x%x, Q%u", {M, Rb, Offset, Ra}},
    /*  52 */ {"%s [+A%u], 0x%x, A%u", {M, Rb, Offset, Ra}},
    /*  53 */ {"%s [+A%u], 0x%x, D%u", {M, Rb, Offset, Ra}},
    /*  54 */ {"%s %s, [A%u], 0x%x", {M, DestText, Rb, Offset}},
    /*  55 */ {"%s [A%u], 0x%x, A%u", {M, Rb, Offset, Ra}},
    /*  56 */ {"%s [A%u], 0x%x, D%u", {M, Rb, Offset, Ra}},
    /*  57 */ {"%s D%u, 0x%x, 0x%x", {M, Ra, Const1, Offset}},
    /*  58 */ {"%s D%u, 0x%x, 0x%x", {M, Ra, Const1, Offset}},
    /*  59 */ {"%s A%u, A%u, 0x%x", {M, Ra, Rb, Offset}},
    /*  60 */ {"%s A%u, 0x%x", {M, Ra, Offset}},
    /*  61 */ {"%s A%u, 0x%x", {M, Rb, Offset}},
    /*  62 */ {"%s 0x%x", {M, Offset}},
    /*  63 */ {"%s D%u, D%u, 0x%x", {M, Ra, Rb, Offset}},
    /*  64 */ {"%s %s, D%u, 0x%x", {M, DestText, Ra, Const1}},
    /*  65 */ {"%s 0x%x", {M, Const1}},
    /*  66 */ {"%s D%u, D%u, 0x%x", {M, Rc, Ra, Const1}},
    /*  67 */ {"%s %s, 0x%x, 0x%x, 0x%x", {M, DestText, Const1, Const2, Const3}},
    /*  68 */ {"%s %s, D%u, 0x%x, 0x%x, 0x%x", {M, DestText, Ra, Const1, Const2, Const3}},
    /*  69 */ {"%s %s, E%u, D%u, 0x%x", {M, DestText, Rd, Ra, Const1}},
    /*  70 */ {"%s %s, D%u, D%u, 0x%x", {M, DestText, Rd, Ra, Const1}},
    /*  71 */ {"%s %s, D%u, 0x%x, E%u", {M, DestText, Ra, Const1, Rd}},
    /*  72 */ {"%s %s, 0x%x, D%u, 0x%x", {M, DestText, Const1, Rd, Const2}},
    /*  73 */ {"%s %s, D%u, 0x%x, D%u, 0x%x", {M, DestText, Ra, Const1, Rd, Const2}},
    /*  74 */ {"%s %s, A%u, 0x%x", {M, DestText, Ra, Const1}},
    /*  75 */ {"%s %s, 0x%x", {M, DestText, Const1}},
    /*  76 */ {"%s %s, D%u, 0x%x", {M, DestText, Ra, Const1}},
    /*  77 */ {"%s 0x%x, E%u", {M, Const1, Ra}},
    /*  78 */ {"%s 0x%x, D%u", {M, Const1, Ra}},
    /*  79 */ {"%s %s, E%u, E%u", {M, DestText, Ra, Rb}},
    /*  80 */ {"%s %s, E%u", {M, DestText, Ra}},
    /*  81 */ {"%s %s, A%u", {M, DestText, Ra}},
    /*  82 */ {"%s %s, A%u, A%u", {M, DestText, Ra, Rb}},
    /*  83 */ {"%s %s, A%u", {M, DestText, Rb}},
    /*  84 */ {"%s %s, A%u, D%u", {M, DestText, Rb, Ra}},
    /*  85 */ {"%s %s, A%u, D%u, 0x%x", {M, DestText, Rb, Ra, Const1}},
    /*  86 */ {"%s %s, D%u", {M, DestText, Ra}},
    /*  87 */ {"%s %s, D%u, D%u", {M, DestText, Ra, Rb}},
    /*  88 */ {"%s %s, D%u, D%u", {M, DestText, Ra, Rb}},
    /*  89 */ {"%s %s, D%u", {M, DestText, Ra}},
    /*  90 */ {"%s %s, D%u", {M, DestText, Rb}},
    /*  91 */ {"%s", {M}},
    /*  92 */ {"%s E%u", {M, Ra}},
    /*  93 */ {"%s A%u", {M, Ra}},
    /*  94 */ {"%s A%u", {M, Ra}},
    /*  95 */ {"%s D%u, D%u, D%u", {M, Rc, Ra, Rb}},
    /*  96 */ {"%s D%u", {M, Ra}},
    /*  97 */ {"%s D%u, D%u", {M, Ra, Rb}},
    /*  98 */ {"%s D%u", {M, Ra}},
    /*  99 */ {"%s %s, D%u, D%u, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 100 */ {"%s %s, D%u, D%uL, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 101 */ {"%s %s, D%u, D%uLL, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 102 */ {"%s %s, D%u, D%uLU, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 103 */ {"%s %s, D%u, D%uU, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 104 */ {"%s %s, D%u, D%uUL, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 105 */ {"%s %s, D%u, D%uUU, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 106 */ {"%s %s, D%uL, D%uL, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 107 */ {"%s %s, D%uU, D%uU, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 108 */ {"%s %s, D%u, D%u", {M, DestText, Ra, Rb}},
    /* 109 */ {"%s %s, D%u, 0x%x, 0x%x", {M, DestText, Ra, Const1, Const2}},
    /* 110 */ {"%s %s, D%u, D%u, 0x%x", {M, DestText, Ra, Rb, Const1}},
    /* 111 */ {"%s %s, D%u, D%u, 0x%x, 0x%x", {M, DestText, Ra, Rb, Const1, Const2}},
    /* 112 */ {"%s %s, D%u, 0x%x, 0x%x", {M, DestText, Rb, Const1, Const2}},
    /* 113 */ {"%s %s, E%u, E%u, E%u", {M, DestText, Rd, Ra, Rb}},
    /* 114 */ {"%s %s, E%u, E%u", {M, DestText, Rd, Ra}},
    /* 115 */ {"%s %s, E%u, D%u, D%u", {M, DestText, Rd, Ra, Rb}},
    /* 116 */ {"%s %s, E%u, D%u", {M, DestText, Rd, Ra}},
    /* 117 */ {"%s %s, E%u, D%u", {M, DestText, Rd, Rb}},
    /* 118 */ {"%s %s, D%u, D%u, D%u", {M, DestText, Rd, Ra, Rb}},
    /* 119 */ {"%s %s, D%u, D%u, D%u", {M, DestText, Rd, Ra, Rb}},
    /* 120 */ {"%s %s, D%u, D%u", {M, DestText, Rd, Ra}},
    /* 121 */ {"%s %s, E%u, D%u, D%u, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 122 */ {"%s %s, E%u, D%u, D%uL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 123 */ {"%s %s, E%u, D%u, D%uLL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 124 */ {"%s %s, E%u, D%u, D%uLU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 125 */ {"%s %s, E%u, D%u, D%uU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 126 */ {"%s %s, E%u, D%u, D%uUL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 127 */ {"%s %s, E%u, D%u, D%uUU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 128 */ {"%s %s, E%u, D%uL, D%uL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 129 */ {"%s %s, E%u, D%uU, D%uU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 130 */ {"%s %s, D%u, D%u, D%u, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 131 */ {"%s %s, D%u, D%u, D%uL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 132 */ {"%s %s, D%u, D%u, D%uLL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 133 */ {"%s %s, D%u, D%u, D%uLU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 134 */ {"%s %s, D%u, D%u, D%uU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 135 */ {"%s %s, D%u, D%u, D%uUL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 136 */ {"%s %s, D%u, D%u, D%uUU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 137 */ {"%s %s, D%u, D%uL, D%uL, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 138 */ {"%s %s, D%u, D%uU, D%uU, 0x%x", {M, DestText, Rd, Ra, Rb, Const1}},
    /* 139 */ {"%s %s, E%u, D%u, D%u", {M, DestText, Rd, Ra, Rb}},
    /* 140 */ {"%s %s, D%u, D%u, D%u", {M, DestText, Rd, Ra, Rb}},
    /* 141 */ {"%s %s, D%u, E%u", {M, DestText, Ra, Rd}},
    /* 142 */ {"%s %s, D%u, D%u, E%u", {M, DestText, Ra, Rb, Rd}},
    /* 143 */ {"%s %s, D%u, D%u, D%u", {M, DestText, Ra, Rb, Rd}},
    /* 144 */ {"%s %s, D%u, D%u, D%u, 0x%x", {M, DestText, Ra, Rb, Rd, Const1}},
    /* 145 */ {"%s %s, D%u, D%u, 0x%x", {M, DestText, Ra, Rd, Const1}},
    /* 146 */ {"%s %s, D%u, D%u, 0x%x", {M, DestText, Rb, Rd, Const1}},
    /* 147 */ {"%s 0x%x", {M, Offset}},
    /* 148 */ {"%s D15, 0x%x", {M, Offset}},
    /* 149 */ {"%s D15, 0x%x, 0x%x", {M, Const1, Offset}},
    /* 150 */ {"%s A%u, 0x%x", {M, Rb, Offset}},
    /* 151 */ {"%s D15, D%u, 0x%x", {M, Rb, Offset}},
    /* 152 */ {"%s D%u, 0x%x", {M, Rb, Offset}},
    /* 153 */ {"%s D15, 0x%x, 0x%x", {M, Const1, Offset}},
    /* 154 */ {"%s A15, [A10], 0x%x", {M, Const1}},
    /* 155 */ {"%s D15, [A10], 0x%x", {M, Const1}},
    /* 156 */ {"%s D15, 0x%x", {M, Const1}},
    /* 157 */ {"%s A10, 0x%x", {M, Const1}},
    /* 158 */ {"%s [A10], 0x%x, A15", {M, Const1}},
    /* 159 */ {"%s [A10], 0x%x, D15", {M, Const1}},
    /* 160 */ {"%s 0x%x", {M, Const1}},
    /* 161 */ {"%s D15, 0x%x", {M, Const1}},
    /* 162 */ {"%s %s, [A%u]", {M, DestText, Rb}},
    /* 163 */ {"%s %s [A%u+]%u", {M, DestText, Rb, Scale}},
    /* 164 */ {"%s %s, [A15], 0x%x", {M, DestText, Offset}},
    /* 165 */ {"%s", {M}},
    /* 166 */ {"%s A%u", {M, Ra}},
    /* 167 */ {"%s", {M}},
    /* 168 */ {"%s D%u", {M, Ra}},
    /* 169 */ {"%s %s, 0x%x", {M, DestText, Const1}},
    /* 170 */ {"%s %s, D15, 0x%x", {M, DestText, Const1}},
    /* 171 */ {"%s D15, D%u, 0x%x", {M, Ra, Const1}},
    /* 172 */ {"%s A%u, 0x%x", {M, Ra, Const1}},
    /* 173 */ {"%s D15, D%u, 0x%x", {M, Ra, Const1}},
    /* 174 */ {"%s D%u, 0x%x", {M, Ra, Const1}},
    /* 175 */ {"%s A15, [A%u], 0x%x", {M, Rb, Offset}},
    /* 176 */ {"%s D15, [A%u], 0x%x", {M, Rb, Offset}},
    /* 177 */ {"%s [A%u], 0x%x, A15", {M, Rb, Offset}},
    /* 178 */ {"%s [A%u], 0x%x, D15", {M, Rb, Offset}},
    /* 179 */ {"%s %s, A%u", {M, DestText, Rb}},
    /* 180 */ {"%s %s, D15, D%u", {M, DestText, Rb}},
    /* 181 */ {"%s %s, D%u", {M, DestText, Rb}},
    /* 182 */ {"%s D15, D%u, D%u", {M, Ra, Rb}},
    /* 183 */ {"%s A%u, A%u", {M, Ra, Rb}},
    /* 184 */ {"%s D15, D%u, D%u", {M, Ra, Rb}},
    /* 185 */ {"%s D%u, D%u", {M, Ra, Rb}},
    /* 186 */ {"%s %s, A%u, D15, 0x%x", {M, DestText, Rb, Const1}},
    /* 187 */ {"%s [A%u], A%u", {M, Rb, Ra}},
    /* 188 */ {"%s [A%u], D%u", {M, Rb, Ra}},
    /* 189 */ {"%s [A%u+]%u, A%u", {M, Rb, Scale, Ra}},
    /* 190 */ {"%s [A%u+]%u, D%u", {M, Rb, Scale, Ra}},
    /* 191 */ {"%s [A15], 0x%x, A%u", {M, Offset, Ra}},
    /* 192 */ {"%s [A15], 0x%x, D%u", {M, Offset, Ra}},
    /* 193 */ {"%s %s", {M, DestText}},
    /* 194 */ {"%s", {M}},
    /* 195 */ {"%s", {M}},
    /* 196 */ {"%s D%u", {M, Ra}},
};

// True when every entry's conversions are "%s", "%u" or "%x", the first is "%s" with the mnemonic,
// "%s" takes exactly the text operands, and the selectors match the conversions one for one.
consteval bool printers_are_consistent()
{
    for (const FormatPrinter& printer : g_format_printers) {
        std::size_t used = 0;
        for (const char* p = printer.text; *p != 0; ++p) {
            if (*p != '%')
                continue;
            ++p;
            if (used >= FormatPrinter::max_operands)
                return false;
            const PrintOperand operand = printer.operands[used];
            const bool is_text = operand == PrintOperand::mnemonic || operand == PrintOperand::dest_text;
            if (operand == PrintOperand::none || (used == 0) != (operand == PrintOperand::mnemonic))
                return false;
            if (*p == 's' ? !is_text : ((*p != 'u' && *p != 'x') || is_text))
                return false;
            ++used;
        }
        for (std::size_t i = used; i < FormatPrinter::max_operands; ++i)
            if (printer.operands[i] != PrintOperand::none)
                return false;
    }
    return true;
}

static_assert(printers_are_consistent(), "a format text and its operand selectors disagree");

}  // namespace format_printer_detail

using format_printer_detail::g_format_printers;

}  // namespace zept
