// Disassembly of the instruction records whose printer, operand layout and class were derived
// from their encodings: for every group of such records (opcode byte and operand form) at least
// one word, and at least one word for every printer those records use. The words differ from the
// per-format words of the disassembly test in record or operands, so a wrong printer, operand
// selector, half-word suffix, sign mode, scale or destination in a derived record shows here.
//
// The words are put together from named fields by the encoders below; every expected text and
// destination was written by hand from the printer's text and the operand rules (field
// positions, sign extension, scaling), never taken from a run of the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "isa/disasm_decoder.h"

namespace {

using zept::DisasmDecoder;
using zept::ISA_VERSION_DEFAULT;

// --- 32-bit encodings by operand form -------------------------------------------------------

// Register-register: op2 in bits 20-27, n (or the co-processor number) in bits 16-17.
constexpr uint32_t rr(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t b,
                      uint32_t n = 0) {
    return op1 | a << 8 | b << 12 | n << 16 | op2 << 20 | c << 28;
}

// Register and 9-bit constant: op2 in bits 21-27.
constexpr uint32_t rc(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t k9) {
    return op1 | a << 8 | (k9 & 0x1FFu) << 12 | op2 << 21 | c << 28;
}

// Register, 9-bit constant and third register d: op2 in bits 21-23.
constexpr uint32_t rcr(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a,
                       uint32_t k9) {
    return op1 | a << 8 | (k9 & 0x1FFu) << 12 | op2 << 21 | d << 24 | c << 28;
}

// Three-register forms with d: op2 in bits 20-23, n in bits 16-17.
constexpr uint32_t rrr(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a, uint32_t b,
                       uint32_t n = 0) {
    return op1 | a << 8 | b << 12 | n << 16 | op2 << 20 | d << 24 | c << 28;
}

// Multiply-accumulate with op2 in bits 16-23.
constexpr uint32_t rrr2(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a,
                        uint32_t b) {
    return op1 | a << 8 | b << 12 | op2 << 16 | d << 24 | c << 28;
}

// Packed multiply-accumulate: op2 in bits 18-23, n in bits 16-17.
constexpr uint32_t rrr1(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a, uint32_t b,
                        uint32_t n) {
    return op1 | a << 8 | b << 12 | n << 16 | op2 << 18 | d << 24 | c << 28;
}

// Packed multiply: op2 in bits 18-27, n in bits 16-17.
constexpr uint32_t rr1(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t b, uint32_t n) {
    return op1 | a << 8 | b << 12 | n << 16 | op2 << 18 | c << 28;
}

// Multiply with op2 in bits 16-27.
constexpr uint32_t rr2(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t b) {
    return op1 | a << 8 | b << 12 | op2 << 16 | c << 28;
}

// Bit operations: pos1 in bits 16-20, op2 in bits 21-22, pos2 in bits 23-27.
constexpr uint32_t bit(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t pos1,
                       uint32_t b, uint32_t pos2) {
    return op1 | a << 8 | b << 12 | pos1 << 16 | op2 << 21 | pos2 << 23 | c << 28;
}

// Bit fields with register b, position and width: width in bits 16-20, op2 in bits 21-22, pos in
// bits 23-27.
constexpr uint32_t rrpw(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t b,
                        uint32_t pos, uint32_t width) {
    return op1 | a << 8 | b << 12 | width << 16 | op2 << 21 | pos << 23 | c << 28;
}

// Bit fields with four registers: op2 in bits 21-23.
constexpr uint32_t rrrr(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a,
                        uint32_t b) {
    return op1 | a << 8 | b << 12 | op2 << 21 | d << 24 | c << 28;
}

// Bit fields with three registers and a width: width in bits 16-20, op2 in bits 21-23.
constexpr uint32_t rrrw(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a, uint32_t b,
                        uint32_t width) {
    return op1 | a << 8 | b << 12 | width << 16 | op2 << 21 | d << 24 | c << 28;
}

// Bit fields with a 4-bit constant, position and width.
constexpr uint32_t rcpw(uint32_t op1, uint32_t op2, uint32_t c, uint32_t a, uint32_t k4,
                        uint32_t pos, uint32_t width) {
    return op1 | a << 8 | k4 << 12 | width << 16 | op2 << 21 | pos << 23 | c << 28;
}

// Bit fields with a 4-bit constant, register d and a width.
constexpr uint32_t rcrw(uint32_t op1, uint32_t op2, uint32_t c, uint32_t d, uint32_t a, uint32_t k4,
                        uint32_t width) {
    return op1 | a << 8 | k4 << 12 | width << 16 | op2 << 21 | d << 24 | c << 28;
}

// Register and 16-bit constant.
constexpr uint32_t rlc(uint32_t op1, uint32_t c, uint32_t a, uint32_t k16) {
    return op1 | a << 8 | k16 << 12 | c << 28;
}

// Base register and 10-bit offset: offset bits 0-5 in 16-21, op2 in 22-27, offset bits 6-9 in
// 28-31.
constexpr uint32_t bo(uint32_t op1, uint32_t op2, uint32_t a, uint32_t b, int32_t off10) {
    const auto off = static_cast<uint32_t>(off10);
    return op1 | a << 8 | b << 12 | (off & 0x3Fu) << 16 | op2 << 22 | ((off >> 6) & 0xFu) << 28;
}

// Base register and 16-bit offset: offset bits 10-15 in 22-27.
constexpr uint32_t bol(uint32_t op1, uint32_t a, uint32_t b, int32_t off16) {
    const auto off = static_cast<uint32_t>(off16);
    return op1 | a << 8 | b << 12 | (off & 0x3Fu) << 16 | ((off >> 10) & 0x3Fu) << 22 |
           ((off >> 6) & 0xFu) << 28;
}

// Absolute address (bits 28-31 and 0-13 of `address`): op2 in bits 26-27.
constexpr uint32_t abs18(uint32_t op1, uint32_t op2, uint32_t a, uint32_t address) {
    return op1 | a << 8 | (address >> 28) << 12 | (address & 0x3Fu) << 16 |
           ((address >> 10) & 0xFu) << 22 | op2 << 26 | ((address >> 6) & 0xFu) << 28;
}

// System forms: op2 in bits 22-27.
constexpr uint32_t sys(uint32_t op1, uint32_t op2) { return op1 | op2 << 22; }

// --- 16-bit encodings ---------------------------------------------------------------------

// Two 4-bit fields: bits 8-11 and bits 12-15 (registers, a 4-bit constant or offset, or a key).
constexpr uint32_t s16(uint32_t op1, uint32_t f8, uint32_t f12) {
    return op1 | f8 << 8 | f12 << 12;
}

// One 8-bit constant in bits 8-15.
constexpr uint32_t sc(uint32_t op1, uint32_t k8) { return op1 | k8 << 8; }

struct AuthoredCase {
    int id;  // the record the word must reach
    uint32_t word;
    int size;
    const char* text;  // the whole disassembly text
    const char* dest;  // destination text; "" for a record without destination; null: not checked
};

// clang-format off
const AuthoredCase authored_cases[] = {
    // Absolute loads and stores (op2 in bits 26-27).
    {322, abs18(0x05, 1, 3, 0xD0000123u), 4, "LD.BU D3, 0xd0000123", "D3"},
    {336, abs18(0x85, 3, 4, 0x70003FFCu), 4, "LD.DA A4, 0x70003ffc", "A4"},
    {390, abs18(0xC5, 0, 10, 0xF0000008u), 4, "LEA A10, 0xf0000008", "A10"},
    {363, abs18(0x45, 0, 1, 0x10000200u), 4, "LD.Q D1, 0x10000200", "D1"},
    {850, abs18(0x15, 1, 0, 0xD0000040u), 4, "STUCX 0xd0000040", ""},
    {806, abs18(0xA5, 1, 2, 0x90000010u), 4, "ST.D 0x90000010, E2", ""},
    {812, abs18(0xA5, 3, 8, 0xA00003FFu), 4, "ST.DA 0xa00003ff, P8", ""},
    {818, abs18(0x25, 2, 5, 0xB0000002u), 4, "ST.H 0xb0000002, D5", ""},
    {829, abs18(0x65, 0, 6, 0xC0001000u), 4, "ST.Q 0xc0001000, D6", ""},

    // Loads with base register and 10-bit offset: post-increment, pre-increment, base + offset.
    {333, bo(0x09, 0x05, 4, 15, 8), 4, "LD.D E4, [A15+]8, 0x8", "E4"},
    {359, bo(0x09, 0x03, 0, 1, -2), 4, "LD.HU D0, [A1+]2, 0xfffffffe", "D0"},
    {301, bo(0x09, 0x16, 12, 10, -4), 4, "LD.A A12, [+A10], 0xfffffffc", "A12"},
    {376, bo(0x09, 0x14, 3, 2, 4), 4, "LD.W D3, [+A2], 0x4", "D3"},
    {358, bo(0x09, 0x23, 3, 4, 0x1FF), 4, "LD.HU D3, [A4], 0x1ff", "D3"},
    {338, bo(0x09, 0x27, 2, 10, -8), 4, "LD.DA A2, [A10], 0xfffffff8", "A2"},
    // Loads through an address pair: bit-reverse and circular.
    {329, bo(0x29, 0x05, 6, 4, 0), 4, "LD.D E6, [P4+r]", "E6"},
    {362, bo(0x29, 0x08, 1, 2, 0), 4, "LD.Q D1, [P2+r]", "D1"},
    {354, bo(0x29, 0x13, 7, 8, 0x20), 4, "LD.HU D7, [P8+c], 0x20", "D7"},
    // Loads with a 16-bit offset.
    {367, bol(0x19, 2, 3, 0x7FFC), 4, "LD.W D2, [A3], 0x7ffc", "D2"},
    {391, bol(0xD9, 4, 0, -0x8000), 4, "LEA A4, [A0], 0xffff8000", "A4"},

    // Stores, swaps, read-modify-writes, cache and context forms with base register and offset:
    // the updating modes name the address register they write.
    {805, bo(0x89, 0x05, 6, 10, 8), 4, "ST.D [A10+]8, 0x8, E6", "A10"},
    {811, bo(0x89, 0x07, 2, 4, 0x10), 4, "ST.DA [A4+]8, 0x10, P2", "A4"},
    {782, bo(0x89, 0x06, 4, 5, 4), 4, "ST.A [A5+]4, 0x4, A4", "A5"},
    {820, bo(0x89, 0x02, 3, 15, 2), 4, "ST.H [A15+]2, 0x2, D3", "A15"},
    {832, bo(0x89, 0x08, 4, 1, -2), 4, "ST.Q [A1+]2, 0xfffffffe, D4", "A1"},
    {803, bo(0x89, 0x15, 0, 15, -8), 4, "ST.D [+A15], 0xfffffff8, E0", "A15"},
    {809, bo(0x89, 0x17, 12, 10, -8), 4, "ST.DA [+A10], 0xfffffff8, P12", "A10"},
    {798, bo(0x89, 0x10, 1, 2, 1), 4, "ST.B [+A2], 0x1, D1", "A2"},
    {804, bo(0x89, 0x25, 2, 3, 0x10), 4, "ST.D [A3], 0x10, E2", ""},
    {810, bo(0x89, 0x27, 6, 7, 8), 4, "ST.DA [A7], 0x8, P6", ""},
    {781, bo(0x89, 0x26, 3, 10, 0x1FC), 4, "ST.A [A10], 0x1fc, A3", ""},
    {799, bo(0x89, 0x20, 1, 2, 3), 4, "ST.B [A2], 0x3, D1", ""},
    {871, bo(0x49, 0x10, 7, 8, 4), 4, "SWAP.W [+A8], 0x4, D7", "D7"},
    {872, bo(0x49, 0x20, 5, 6, 0x200), 4, "SWAP.W [A6], 0xfffffe00, D5", "D5"},
    {382, bo(0x49, 0x11, 10, 3, 4), 4, "LDMST [+A3], 0x4, E10", "A3"},
    {383, bo(0x49, 0x21, 4, 5, -16), 4, "LDMST [A5], 0xfffffff0, E4", ""},
    {851, bo(0x49, 0x27, 0, 4, 0), 4, "STUCX [A4], 0x0", ""},
    {107, bo(0x89, 0x0B, 0, 3, 0x20), 4, "CACHEI.W [A3+]0, 0x20", "A3"},
    {93, bo(0x89, 0x0D, 0, 15, -32), 4, "CACHEA.WI [A15+]0, 0xffffffe0", "A15"},
    {111, bo(0x89, 0x1F, 0, 6, 0x40), 4, "CACHEI.WI [+A6], 0x40", "A6"},
    {112, bo(0x89, 0x2F, 0, 5, 0x40), 4, "CACHEI.WI [A5], 0x40", ""},
    // Stores, swaps and read-modify-writes through an address pair.
    {808, bo(0xA9, 0x05, 2, 6, 0), 4, "ST.D [P6+r], E2", "A6"},
    {814, bo(0xA9, 0x07, 4, 8, 0), 4, "ST.DA [P8+r], P4", "A8"},
    {785, bo(0xA9, 0x06, 5, 2, 0), 4, "ST.A [P2+r], A5", "A2"},
    {834, bo(0xA9, 0x08, 7, 0, 0), 4, "ST.Q [P0+r], D7", "A0"},
    {807, bo(0xA9, 0x15, 10, 2, -8), 4, "ST.D [P2+c], 0xfffffff8, E10", "A2"},
    {813, bo(0xA9, 0x17, 14, 6, 0x10), 4, "ST.DA [P6+c], 0x10, P14", "A6"},
    {784, bo(0xA9, 0x16, 15, 4, 0), 4, "ST.A [P4+c], 0x0, A15", "A4"},
    {824, bo(0xA9, 0x12, 9, 10, 2), 4, "ST.H [P10+c], 0x2, D9", "A10"},
    {873, bo(0x69, 0x00, 3, 4, 0), 4, "SWAP.W [P4+r], D3", "D3"},
    {874, bo(0x69, 0x10, 1, 2, 4), 4, "SWAP.W [P2+c], 0x4, D1", "D1"},
    {384, bo(0x69, 0x01, 8, 2, 0), 4, "LDMST [P2+r], E8", "A2"},
    {385, bo(0x69, 0x11, 2, 4, 4), 4, "LDMST [P4+c], 0x4, E2", "A4"},
    {79, bo(0xA9, 0x0E, 0, 4, 0), 4, "CACHEA.I [P4+r]", "A4"},
    {94, bo(0xA9, 0x1D, 0, 12, 0x3C), 4, "CACHEA.WI [P12+c], 0x3c", "A12"},

    // Register and 9-bit constant: sign-extended, zero-extended and pair-writing forms.
    {189, rc(0x8B, 0x10, 2, 3, 0x100), 4, "EQ D2, D3, 0xffffff00", "D2"},
    {406, rc(0x8B, 0x13, 4, 5, 0x1FF), 4, "LT.U D4, D5, 0x1ff", "D4"},
    {509, rc(0x8B, 0x1B, 1, 2, 0x180), 4, "MAX.U D1, D2, 0x180", "D1"},
    {198, rc(0x8B, 0x76, 8, 9, 1), 4, "EQANY.H D8, D9, 0x1", "D8"},
    {732, rc(0x8B, 0x08, 0, 0, 0), 4, "RSUB D0, D0, 0x0", "D0"},
    {49, rc(0x8F, 0x08, 1, 2, 0x1FF), 4, "AND D1, D2, 0x1ff", "D1"},
    {748, rc(0x8F, 0x00, 3, 3, 0x1F8), 4, "SH D3, D3, 0xfffffff8", "D3"},
    {635, rc(0x53, 0x03, 6, 1, 5), 4, "MUL E6, D1, 0x5", "E6"},
    {672, rc(0x53, 0x04, 2, 3, 0x100), 4, "MULS.U D2, D3, 0x100", "D2"},
    // Accumulating compares with a constant print register c directly.
    {756, rc(0x8B, 0x3C, 5, 6, 0x1FF), 4, "SH.GE.U D5, D6, 0x1ff", nullptr},
    {908, rc(0x8B, 0x31, 7, 8, 0x1FF), 4, "XOR.LT D7, D8, 0xffffffff", nullptr},

    // Multiply-accumulate and select with a constant.
    {631, rcr(0x33, 0x06, 2, 4, 6, 0x1FF), 4, "MSUBS.U E2, E4, D6, 0x1ff", "E2"},
    {456, rcr(0x13, 0x07, 8, 10, 1, 0x1FF), 4, "MADDS E8, E10, D1, 0xffffffff", "E8"},
    {746, rcr(0xAB, 0x05, 1, 2, 3, 0x100), 4, "SELN D1, D2, D3, 0xffffff00", "D1"},
    {544, rcr(0x33, 0x01, 15, 14, 13, 4), 4, "MSUB D15, D14, D13, 0x4", "D15"},
    {121, rcr(0xAB, 0x01, 4, 5, 6, 3), 4, "CADDN D4, D5, D6, 0x3", "D4"},

    // 16-bit constants.
    {524, rlc(0x3B, 4, 0, 0x8000), 4, "MOV D4, 0xffff8000", "D4"},
    {539, rlc(0xBB, 5, 0, 0xFFFF), 4, "MOV.U D5, 0xffff", "D5"},
    {541, rlc(0x91, 10, 0, 0xD000), 4, "MOVH.A A10, 0xd0000000", "A10"},
    {33, rlc(0x9B, 1, 2, 0x0001), 4, "ADDIH D1, D2, 0x10000", "D1"},

    // Bit operations: plain (with destination) and accumulating (register c printed directly).
    {709, bit(0x87, 1, 3, 1, 0x1F, 2, 0), 4, "OR.T D3, D1, 0x1f, D2, 0x0", "D3"},
    {239, bit(0x67, 1, 4, 5, 7, 6, 0x10), 4, "INSN.T D4, D5, 0x7, D6, 0x10", "D4"},
    {914, bit(0x07, 3, 15, 0, 1, 14, 2), 4, "XOR.T D15, D0, 0x1, D14, 0x2", "D15"},
    {770, bit(0xA7, 2, 7, 8, 3, 9, 4), 4, "SH.XNOR.T D7, D8, 0x3, D9, 0x4", "D7"},
    {694, bit(0xC7, 3, 2, 3, 0x1F, 4, 0x1F), 4, "OR.ANDN.T D2, D3, 0x1f, D4, 0x1f", "D2"},

    // Bit fields.
    {205, rrpw(0x37, 3, 2, 3, 0, 8, 16), 4, "EXTR.U D2, D3, 0x8, 0x10", "D2"},
    {234, rrpw(0x37, 0, 1, 2, 3, 0, 0x1F), 4, "INSERT D1, D2, D3, 0x0, 0x1f", "D1"},
    {228, rrpw(0x37, 1, 2, 0, 5, 3, 4), 4, "IMASK E2, D5, 0x3, 0x4", "E2"},
    {204, rrrr(0x17, 3, 1, 2, 3, 0), 4, "EXTR.U D1, D3, E2", "D1"},
    {233, rrrr(0x17, 0, 1, 4, 2, 3), 4, "INSERT D1, D2, D3, E4", "D1"},
    {157, rrrr(0x17, 4, 5, 6, 7, 8), 4, "DEXTR D5, D7, D8, D6", "D5"},
    {235, rrrw(0x57, 0, 1, 2, 3, 4, 5), 4, "INSERT D1, D3, D4, D2, 0x5", "D1"},
    {206, rrrw(0x57, 3, 6, 7, 8, 0, 0x1F), 4, "EXTR.U D6, D8, D7, 0x1f", "D6"},
    {229, rrrw(0x57, 1, 2, 3, 0, 4, 8), 4, "IMASK E2, D4, D3, 0x8", "E2"},
    {237, rcpw(0xB7, 0, 2, 3, 0, 0x1F, 1), 4, "INSERT D2, D3, 0x0, 0x1f, 0x1", "D2"},
    {238, rcrw(0xD7, 0, 1, 2, 3, 0xF, 0x1F), 4, "INSERT D1, D3, 0xf, D2, 0x1f", "D1"},

    // Register-register forms.
    {868, rr(0x0B, 0x0C, 1, 2, 3), 4, "SUBX D1, D2, D3", "D1"},
    {409, rr(0x0B, 0x93, 4, 5, 6), 4, "LT.WU D4, D5, D6", "D4"},
    {195, rr(0x0B, 0x90, 0, 15, 1), 4, "EQ.W D0, D15, D1", "D0"},
    {897, rr(0x0F, 0x0D, 7, 8, 9), 4, "XNOR D7, D8, D9", "D7"},
    {776, rr(0x0F, 0x41, 10, 11, 12), 4, "SHA.H D10, D11, D12", "D10"},
    {742, rr(0x0B, 0x7F, 1, 2, 0), 4, "SAT.HU D1, D2", "D1"},
    {131, rr(0x0F, 0x7E, 3, 4, 0), 4, "CLS.H D3, D4", "D3"},
    {526, rr(0x0B, 0x1F, 2, 0, 15), 4, "MOV D2, D15", "D2"},
    {700, rr(0x0B, 0x2C, 1, 2, 3), 4, "OR.GE.U D1, D2, D3", "D1"},
    {766, rr(0x0B, 0x38, 4, 5, 6), 4, "SH.NE D4, D5, D6", "D4"},
    // Address-register forms.
    {682, rr(0x01, 0x49, 2, 3, 0), 4, "NEZ.A D2, A3", "D2"},
    {401, rr(0x01, 0x42, 1, 4, 5), 4, "LT.A D1, A4, A5", "D1"},
    {856, rr(0x01, 0x02, 10, 10, 2), 4, "SUB.A A10, A10, A2", "A10"},
    {537, rr(0x01, 0x4C, 3, 0, 7), 4, "MOV.D D3, A7", "D3"},
    {532, rr(0x01, 0x63, 12, 0, 3), 4, "MOV.A A12, D3", "A12"},
    // Division set-up and floating point (co-processor 1 in bits 16-17).
    {183, rr(0x4B, 0x2A, 2, 4, 5), 4, "DVINIT.HU E2, D4, D5", "E2"},
    {173, rr(0x4B, 0x05, 3, 1, 2, 1), 4, "DIV.F D3, D1, D2", "D3"},
    {220, rr(0x4B, 0x17, 1, 2, 0, 1), 4, "FTOUZ D1, D2", "D1"},
    {719, rr(0x4B, 0x19, 5, 6, 0, 1), 4, "QSEED.F D5, D6", "D5"},
    {860, rrr(0x6B, 0x03, 5, 6, 7, 0, 1), 4, "SUB.F D5, D6, D7", "D5"},
    {547, rrr(0x6B, 0x07, 1, 2, 3, 4, 1), 4, "MSUB.F D1, D2, D3, D4", "D1"},
    {244, rrr(0x6B, 0x0B, 2, 4, 0, 6), 4, "IXMAX.U E2, E4, D6", "E2"},
    {185, rrr(0x6B, 0x0F, 8, 10, 0, 12), 4, "DVSTEP E8, E10, D12", "E8"},
    {154, rrr(0x2B, 0x03, 1, 2, 3, 4), 4, "CSUBN D1, D2, D3, D4", "D1"},
    {117, rrr(0x2B, 0x00, 5, 6, 7, 8), 4, "CADD D5, D6, D7, D8", "D5"},
    // Memory-management and system forms.
    {884, rr(0x75, 0x05, 0, 0, 0), 4, "TLBFLUSH.B", ""},
    {885, rr(0x75, 0x40, 0, 6, 0), 4, "TLBMAP E6", ""},
    {887, rr(0x75, 0x09, 0, 7, 0), 4, "TLBPROBE.I D7", ""},
    {240, sys(0x0D, 0x13), 4, "ISYNC", ""},
    {187, sys(0x0D, 0x0C), 4, "ENABLE", ""},
    {684, sys(0x0D, 0x00), 4, "NOP", ""},
    {730, sys(0x2F, 0x00), 4, "RSTV", ""},

    // Multiply: 32-bit and pair results, packed half-word and Q-format operands.
    {673, rr2(0x73, 0x88, 1, 2, 3), 4, "MULS.U D1, D2, D3", "D1"},
    {654, rr2(0x73, 0x68, 4, 5, 6), 4, "MUL.U E4, D5, D6", "E4"},
    {649, rr1(0x93, 0x1B, 2, 4, 5, 1), 4, "MUL.Q E2, D4, D5, 0x1", "E2"},
    {646, rr1(0x93, 0x01, 3, 4, 5, 1), 4, "MUL.Q D3, D4, D5L, 0x1", "D3"},
    {647, rr1(0x93, 0x18, 10, 1, 2, 0), 4, "MUL.Q E10, D1, D2U, 0x0", "E10"},
    {669, rr1(0x93, 0x07, 3, 4, 5, 1), 4, "MULR.Q D3, D4L, D5L, 0x1", "D3"},
    {668, rr1(0x93, 0x06, 6, 7, 8, 0), 4, "MULR.Q D6, D7U, D8U, 0x0", "D6"},
    {666, rr1(0xB3, 0x0E, 1, 2, 3, 1), 4, "MULR.H D1, D2, D3LL, 0x1", "D1"},
    {664, rr1(0xB3, 0x0C, 2, 3, 4, 1), 4, "MULR.H D2, D3, D4UL, 0x1", "D2"},
    {657, rr1(0xB3, 0x1E, 4, 5, 6, 0), 4, "MULM.H E4, D5, D6LL, 0x0", "E4"},
    {656, rr1(0xB3, 0x1D, 6, 7, 8, 1), 4, "MULM.H E6, D7, D8LU, 0x1", "E6"},
    {658, rr1(0xB3, 0x1F, 0, 1, 2, 0), 4, "MULM.H E0, D1, D2UU, 0x0", "E0"},
    {476, rrr2(0x03, 0xE8, 2, 4, 6, 7), 4, "MADDS.U E2, E4, D6, D7", "E2"},
    {629, rrr2(0x23, 0xE8, 2, 4, 6, 7), 4, "MSUBS.U E2, E4, D6, D7", "E2"},
    {457, rrr2(0x03, 0x8A, 1, 2, 3, 4), 4, "MADDS D1, D2, D3, D4", "D1"},
    // Q-format multiply-accumulate: plain, one lower or upper half, both lower or both upper halves.
    {625, rrr1(0x63, 0x3B, 2, 4, 6, 7, 1), 4, "MSUBS.Q E2, E4, D6, D7, 0x1", "E2"},
    {469, rrr1(0x43, 0x39, 6, 8, 1, 2, 0), 4, "MADDS.Q E6, E8, D1, D2L, 0x0", "E6"},
    {554, rrr1(0x63, 0x18, 4, 6, 8, 9, 1), 4, "MSUB.Q E4, E6, D8, D9U, 0x1", "E4"},
    {627, rrr1(0x63, 0x3D, 2, 2, 3, 4, 0), 4, "MSUBS.Q E2, E2, D3L, D4L, 0x0", "E2"},
    {471, rrr1(0x43, 0x3C, 4, 6, 7, 8, 1), 4, "MADDS.Q E4, E6, D7U, D8U, 0x1", "E4"},
    {559, rrr1(0x63, 0x02, 1, 2, 3, 4, 1), 4, "MSUB.Q D1, D2, D3, D4, 0x1", "D1"},
    {464, rrr1(0x43, 0x21, 5, 6, 7, 8, 0), 4, "MADDS.Q D5, D6, D7, D8L, 0x0", "D5"},
    {618, rrr1(0x63, 0x20, 1, 3, 5, 7, 1), 4, "MSUBS.Q D1, D3, D5, D7U, 0x1", "D1"},
    {602, rrr1(0x63, 0x07, 1, 2, 3, 4, 1), 4, "MSUBR.Q D1, D2, D3L, D4L, 0x1", "D1"},
    {454, rrr1(0x43, 0x27, 9, 10, 11, 12, 0), 4, "MADDRS.Q D9, D10, D11L, D12L, 0x0", "D9"},
    {608, rrr1(0x63, 0x26, 5, 6, 7, 8, 0), 4, "MSUBRS.Q D5, D6, D7U, D8U, 0x0", "D5"},
    {466, rrr1(0x43, 0x24, 1, 2, 3, 4, 1), 4, "MADDS.Q D1, D2, D3U, D4U, 0x1", "D1"},
    // Packed half-word multiply-accumulate: pair results, rounded 32-bit results, and the rounded
    // forms that take a pair accumulator.
    {574, rrr1(0xE3, 0x3E, 2, 4, 1, 3, 1), 4, "MSUBADMS.H E2, E4, D1, D3LL, 0x1", "E2"},
    {498, rrr1(0xC3, 0x39, 10, 12, 5, 6, 0), 4, "MADDSUS.H E10, E12, D5, D6LU, 0x0", "E10"},
    {564, rrr1(0xE3, 0x18, 0, 2, 3, 4, 0), 4, "MSUBAD.H E0, E2, D3, D4UL, 0x0", "E0"},
    {591, rrr1(0xA3, 0x1F, 6, 8, 1, 2, 1), 4, "MSUBM.H E6, E8, D1, D2UU, 0x1", "E6"},
    {441, rrr1(0x43, 0x1E, 3, 4, 5, 6, 1), 4, "MADDR.H D3, E4, D5, D6UL, 0x1", "D3"},
    {603, rrr1(0x63, 0x3E, 7, 8, 9, 10, 0), 4, "MSUBRS.H D7, E8, D9, D10UL, 0x0", "D7"},
    {582, rrr1(0xE3, 0x2E, 1, 2, 3, 4, 1), 4, "MSUBADRS.H D1, D2, D3, D4LL, 0x1", "D1"},
    {490, rrr1(0xC3, 0x0D, 9, 10, 11, 12, 0), 4, "MADDSUR.H D9, D10, D11, D12LU, 0x0", "D9"},
    {597, rrr1(0xA3, 0x0C, 2, 3, 4, 5, 0), 4, "MSUBR.H D2, D3, D4, D5UL, 0x0", "D2"},
    {452, rrr1(0x83, 0x2F, 6, 7, 8, 9, 1), 4, "MADDRS.H D6, D7, D8, D9UU, 0x1", "D6"},

    // 16-bit forms.
    {683, 0xFFFF0000u, 2, "NOP", ""},
    {737, s16(0x32, 7, 1), 2, "SAT.BU D7", "D7"},
    {731, s16(0x32, 0, 5), 2, "RSUB D0", "D0"},
    {525, s16(0x82, 3, 0xF), 2, "MOV D3, 0xffffffff", "D3"},
    {534, s16(0xA0, 4, 0xF), 2, "MOV.A A4, 0xf", "A4"},
    {400, s16(0xFA, 2, 8), 2, "LT D15, D2, 0xfffffff8", "D15"},
    {772, s16(0x86, 5, 8), 2, "SHA D5, 0xfffffff8", "D5"},
    {137, s16(0xEA, 4, 0xE), 2, "CMOVN D15, D4, 0xfffffffe", "D4"},
    {118, s16(0x8A, 3, 1), 2, "CADD D15, D3, 0x1", "D3"},
    {374, sc(0x58, 0xFF), 2, "LD.W D15, [A10], 0xff", "D15"},
    {530, sc(0xDA, 0x80), 2, "MOV D15, 0x80", "D15"},
    {841, sc(0x78, 0x10), 2, "ST.W [A10], 0x10, D15", ""},
    {690, sc(0x96, 0xFF), 2, "OR D15, 0xff", "D15"},
    {317, s16(0x14, 3, 4), 2, "LD.BU D3, [A4]", "D3"},
    {308, s16(0xD4, 5, 6), 2, "LD.A A5, [A6]", "A5"},
    {346, s16(0x84, 2, 3), 2, "LD.H D2 [A3+]2", "D2"},
    {323, s16(0x08, 4, 0xF), 2, "LD.BU D4, [A15], 0xf", "D4"},
    {347, s16(0x88, 1, 3), 2, "LD.H D1, [A15], 0x6", "D1"},
    {327, s16(0x0C, 7, 2), 2, "LD.BU D15, [A2], 0x7", "D15"},
    {348, s16(0x8C, 5, 3), 2, "LD.H D15, [A3], 0xa", "D15"},
    {795, s16(0x2C, 9, 4), 2, "ST.B [A4], 0x9, D15", ""},
    {826, s16(0xAC, 1, 10), 2, "ST.H [A10], 0x2, D15", ""},
    {538, s16(0x80, 2, 12), 2, "MOV.D D2, A12", "D2"},
    {853, s16(0x5A, 3, 4), 2, "SUB D3, D15, D4", "D3"},
    {523, s16(0x02, 15, 0), 2, "MOV D15, D0", "D15"},
    {188, s16(0x3A, 1, 2), 2, "EQ D15, D1, D2", "D15"},
    {134, s16(0x2A, 5, 6), 2, "CMOV D15, D5, D6", "D5"},
    {900, s16(0xC6, 7, 8), 2, "XOR D7, D8", "D7"},
    {863, s16(0x62, 0, 1), 2, "SUBS D0, D1", "D0"},
    {790, s16(0xF4, 3, 4), 2, "ST.A [A4], A3", ""},
    {796, s16(0x34, 1, 2), 2, "ST.B [A2], D1", ""},
    {792, s16(0x24, 5, 6), 2, "ST.B [A6+]1, D5", "A6"},
    {837, s16(0x64, 0, 15), 2, "ST.W [A15+]4, D0", "A15"},
    {823, s16(0xA8, 2, 7), 2, "ST.H [A15], 0xe, D2", ""},
    {794, s16(0x28, 3, 0xF), 2, "ST.B [A15], 0xf, D3", ""},
};
// clang-format on

class AuthoredRecords : public ::testing::Test {
protected:
    AuthoredRecords() { decoder.set_version(ISA_VERSION_DEFAULT); }

    DisasmDecoder decoder{ISA_VERSION_DEFAULT};
};

TEST_F(AuthoredRecords, EachGroupPrintsItsOperandsAndNamesItsDestination) {
    for (const AuthoredCase& c : authored_cases) {
        SCOPED_TRACE(::testing::Message() << "id " << c.id << std::hex << ", word 0x" << c.word);
        EXPECT_EQ(decoder.disassemble(c.word), c.size);
        EXPECT_EQ(decoder.decoded().id, static_cast<uint32_t>(c.id));
        EXPECT_STREQ(decoder.text(), c.text);
        if (c.dest == nullptr) continue;
        if (c.dest[0] == '\0') {
            EXPECT_EQ(decoder.decoded().instruction->dest_kind, 0)
                << "a destination where none is written";
        } else {
            EXPECT_NE(decoder.decoded().instruction->dest_kind, 0) << "no destination";
            EXPECT_STREQ(decoder.decoded().dest_text, c.dest);
        }
    }
}

// A derived record is never a flow instruction: none of these words reports a branch.
TEST_F(AuthoredRecords, NoneIsAFlowInstruction) {
    for (const AuthoredCase& c : authored_cases) {
        SCOPED_TRACE(::testing::Message() << "id " << c.id);
        decoder.disassemble(c.word);
        int type = -1;
        int offset = 12345;
        bool absolute = true;
        EXPECT_FALSE(decoder.get_flow_info(type, offset, absolute));
        EXPECT_EQ(type, 1);
        EXPECT_EQ(offset, 12345);
        EXPECT_TRUE(absolute);
    }
}

}  // namespace
