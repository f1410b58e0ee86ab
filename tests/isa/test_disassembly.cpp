// Disassembly texts: the reference words, one word per instruction format, the formats no record
// uses (printed directly), and the rules every text follows.
//
// Every expected text below is written by hand from the format's text and the operand rules
// (field positions of the word, sign extension, scaling), never taken from a run of the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "isa/disasm_decoder.h"

namespace {

using zept::DisasmDecoder;
using zept::ISA_VERSION_DEFAULT;

class Disassembly : public ::testing::Test {
protected:
    Disassembly() { decoder.set_version(ISA_VERSION_DEFAULT); }

    DisasmDecoder decoder{ISA_VERSION_DEFAULT};
};

// The printer table is usable at compile time, so it is constant-initialised: it exists before
// any code of the library runs.
static_assert(std::string_view(zept::g_format_printers[163].text) == "%s %s [A%u+]%u");
static_assert(zept::g_format_printers[196].operands[1] == zept::PrintOperand::ra);

struct TextCase {
    uint32_t word;
    int size;
    const char* text;
};

TEST_F(Disassembly, ReferenceWords) {
    // clang-format off
    const TextCase cases[] = {
        {0x0000, 2, "NOP"},
        {0x0003, 4, "ILLEGAL"},
        {0xFF3C, 2, "J 0xfffffffe"},
        {0x801D, 4, "J 0xff000000"},
        {0x809D, 4, "JA 0x80000000"},
        {0x00FC, 2, "LOOP A0, 0xffffffe0"},
        {0x00BE, 2, "JEQ D15, D0, 0x20"},
        {0x7ED4D57B, 4, "MOVH D7, 0xed4d0000"},
        {0xF792, 2, "ADD D7, D15, 0xffffffff"},
        {0x1A58, 2, "LD.W D15, [A10], 0x1a"},
        {0xBBC4, 2, "LD.A A11 [A11+]4"},
        {0x21A4, 2, "ST.H [A2+]2, D1"},
        {0x1C2109, 4, "LD.B D1, [A2+]1, 0x1c"},
        {0x80042E93, 4, "MUL.Q D8, D14, D2L, 0x0"},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "word 0x" << c.word);
        EXPECT_EQ(decoder.disassemble(c.word), c.size);
        EXPECT_STREQ(decoder.text(), c.text);
    }
    // The 16-bit LD.W prints its raw constant; the scaled displacement is in the record.
    decoder.disassemble(0x1A58);
    EXPECT_EQ(decoder.decoded().offset, 0x68);
}

// One word per instruction format. The word decodes to a record of that format; its fields are
// chosen so that every operand of the format shows a distinct value.
struct FormatCase {
    int format;
    uint32_t word;
    int size;
    const char* text;
};

// clang-format off
const FormatCase format_cases[] = {
    {  0, 0x00000003, 4, "ILLEGAL"},  // no record under opcode 0x03 key 0
    {  1, 0x0BE4D385, 4, "LD.A A3, 0xd0003c24"},  // LD.A A[a], off18
    {  2, 0x1800D015, 4, "LDLCX 0xd0000040"},  // LDLCX off18
    {  3, 0x050094E5, 4, "LDMST 0x90001000, E4"},  // LDMST off18, E[a]
    {  4, 0x0C0876A5, 4, "ST.DA 0x70000008, P6"},  // ST.DA off18, P[a]
    {  5, 0xFBFCF2A5, 4, "ST.A 0xf0003ffc, A2"},  // ST.A off18, A[a]
    {  6, 0x400007E5, 4, "SWAP.W 0x100, D7"},  // SWAP.W off18, D[a]
    {  7, 0x0010FDD5, 4, "ST.T 0xf0000010, 0x5, 0x1"},  // ST.T off18, bpos3, b
    {  8, 0x091A80ED, 4, "CALLA 0x80001234"},  // CALLA absolute
    {  9, 0xFFF0FF61, 4, "FCALL 0xffffffe0"},  // FCALL disp24
    { 10, 0x33852187, 4, "AND.T D3, D1, 0x5, D2, 0x7"},  // AND.T D[c], D[a], pos1, D[b], pos2
    { 11, 0x301F2147, 4, "AND.AND.T D3, D1, 0x1f, D2, 0x0"},  // AND.AND.T D[c], D[a], pos1, D[b], pos2
    { 12, 0xFA3C6549, 4, "LEA A5, [A6], 0xfffffffc"},  // LEA A[a], [A[b]]off10
    { 13, 0x00002129, 4, "LD.B D1, [P2+r]"},  // LD.B D[a], [P[b]+r]
    { 14, 0x05906429, 4, "LD.A A4, [P6+c], 0x10"},  // LD.A A[a], [P[b]+c]off10
    { 16, 0x02482409, 4, "LD.DD Q4, [A2+]16, 0x8"},  // LD.DD Q[a], [A[b]+]off10
    { 17, 0xF6603809, 4, "LD.DD Q8, [+A3], 0xffffffe0"},  // LD.DD Q[a], [+A[b]]off10
    { 18, 0x19004049, 4, "LDLCX [A4], 0x40"},  // LDLCX [A[b]]off10
    { 19, 0x08C42649, 4, "CMPSWAP.W [A2], 0x4, E6"},  // CMPSWAP.W [A[b]]off10, E[a]
    { 20, 0x09C82489, 4, "ST.DA [A2], 0x8, P4"},  // ST.DA [A[b]]off10, P[a]
    { 21, 0x0A503889, 4, "ST.DD [A3], 0x10, Q8"},  // ST.DD [A[b]]off10, Q[a]
    { 22, 0x89802789, 4, "ST.A [A2], 0xfffffe00, A7"},  // ST.A [A[b]]off10, A[a]
    { 23, 0x793FAF89, 4, "ST.W [A10], 0x1ff, D15"},  // ST.W [A[b]]off10, D[a]
    { 24, 0x030040A9, 4, "CACHEA.W [P4+r]"},  // CACHEA.W [P[b]+r]
    { 25, 0x00C02469, 4, "CMPSWAP.W [P2+r], E4"},  // CMPSWAP.W [P[b]+r], E[a]
    { 26, 0x01C026A9, 4, "ST.DA [P2+r], P6"},  // ST.DA [P[b]+r], P[a]
    { 28, 0x018043A9, 4, "ST.A [P4+r], A3"},  // ST.A [P[b]+r], A[a]
    { 29, 0x010061A9, 4, "ST.W [P6+r], D1"},  // ST.W [P[b]+r], D[a]
    { 30, 0x070420A9, 4, "CACHEA.W [P2+c], 0x4"},  // CACHEA.W [P[b]+c]off10
    { 31, 0x04C82469, 4, "CMPSWAP.W [P2+c], 0x8, E4"},  // CMPSWAP.W [P[b]+c]off10, E[a]
    { 32, 0xF5F842A9, 4, "ST.DA [P4+c], 0xfffffff8, P2"},  // ST.DA [P[b]+c]off10, P[a]
    { 34, 0x058425A9, 4, "ST.A [P2+c], 0x4, A5"},  // ST.A [P[b]+c]off10, A[a]
    { 35, 0x050425A9, 4, "ST.W [P2+c], 0x4, D5"},  // ST.W [P[b]+c]off10, D[a]
    { 42, 0x03A03049, 4, "CACHEA.I.VM [A3+]0, 0x20"},  // CACHEA.I.VM [A[b]+]off10
    { 43, 0x00442649, 4, "LDMST [A2+]4, 0x4, E6"},  // LDMST [A[b]+]off10, E[a]
    { 44, 0x01C82489, 4, "ST.DA [A2+]8, 0x8, P4"},  // ST.DA [A[b]+]off10, P[a]
    { 45, 0x02502489, 4, "ST.DD [A2+]16, 0x10, Q4"},  // ST.DD [A[b]+]off10, Q[a]
    { 46, 0x0184F289, 4, "ST.A [A15+]4, 0x4, A2"},  // ST.A [A[b]+]off10, A[a]
    { 47, 0x000C2349, 4, "SWAP.W [A2+]4, 0xc, D3"},  // SWAP.W [A[b]+]off10, D[a]
    { 48, 0x07A05089, 4, "CACHEA.I [+A5], 0x20"},  // CACHEA.I [+A[b]]off10
    { 49, 0x04C42849, 4, "CMPSWAP.W [+A2], 0x4, E8"},  // CMPSWAP.W [+A[b]]off10, E[a]
    { 50, 0x05C84289, 4, "ST.DA [+A4], 0x8, P2"},  // ST.DA [+A[b]]off10, P[a]
    { 51, 0xF6702C89, 4, "ST.DD [+A2], 0xfffffff0, Q12"},  // ST.DD [+A[b]]off10, Q[a]
    { 52, 0xF5BCAB89, 4, "ST.A [+A10], 0xfffffffc, A11"},  // ST.A [+A[b]]off10, A[a]
    { 53, 0xF53CA889, 4, "ST.W [+A10], 0xfffffffc, D8"},  // ST.W [+A[b]]off10, D[a]
    { 54, 0x08003299, 4, "LD.A A2, [A3], 0xffff8000"},  // LD.A A[a], [A[b]]off16
    { 55, 0x813423B5, 4, "ST.A [A2], 0x1234, A3"},  // ST.A [A[b]]off16, A[a]
    { 56, 0xF7FF0159, 4, "ST.W [A0], 0x7fff, D1"},  // ST.W [A[b]]off16, D[a]
    { 57, 0x000881DF, 4, "JEQ D1, 0xfffffff8, 0x10"},  // JEQ D[a], const4, disp15
    { 58, 0xFFFE32EF, 4, "JNZ.T D2, 0x13, 0xfffffffc"},  // JNZ.T D[a], n, disp15
    { 59, 0x0080327D, 4, "JEQ.A A2, A3, 0x100"},  // JEQ.A A[a], A[b], disp15
    { 60, 0x400004BD, 4, "JZ.A A4, 0xffff8000"},  // JZ.A A[a], disp15
    { 61, 0x7FFE50FD, 4, "LOOP A5, 0xfffffffc"},  // LOOP A[b], disp15
    { 62, 0x801000FD, 4, "LOOPU 0x20"},  // LOOPU disp15
    { 63, 0x8020215F, 4, "JNE D1, D2, 0x40"},  // JNE D[a], D[b], disp15
    { 64, 0x31D0018B, 4, "ABSDIF D3, D1, 0xffffff00"},  // ABSDIF D[c], D[a], const9
    { 65, 0x009FF0AD, 4, "SYSCALL 0x1ff"},  // SYSCALL const9
    { 66, 0x341F018B, 4, "AND.EQ D3, D1, 0xfffffff0"},  // AND.EQ D[c], D[a], const9
    { 67, 0x4424A0B7, 4, "IMASK E4, 0xa, 0x8, 0x4"},  // IMASK E[c], const4, pos, width
    { 68, 0x3808F1B7, 4, "INSERT D3, D1, 0xf, 0x10, 0x8"},  // INSERT D[c], D[a], const4, pos, width
    { 69, 0x247FF113, 4, "MADD E2, E4, D1, 0xffffffff"},  // MADD E[c], E[d], D[a], const9
    { 70, 0x340071AB, 4, "CADD D3, D4, D1, 0x7"},  // CADD D[c], D[d], D[a], const9
    { 71, 0x34005197, 4, "INSERT D3, D1, 0x5, E4"},  // INSERT D[c], D[a], const4, E[d]
    { 72, 0x643030D7, 4, "IMASK E6, 0x3, D4, 0x10"},  // IMASK E[c], const4, D[d], width
    { 73, 0x340821D7, 4, "INSERT D3, D1, 0x2, D4, 0x8"},  // INSERT D[c], D[a], const4, D[d], width
    { 74, 0x31234211, 4, "ADDIH.A A3, A2, 0x12340000"},  // ADDIH.A A[c], A[a], const16
    { 75, 0x3FE1C04D, 4, "MFCR D3, 0xfe1c"},  // MFCR D[c], const16
    { 76, 0x3800011B, 4, "ADDI D3, D1, 0xffff8000"},  // ADDI D[c], D[a], const16
    { 77, 0x010004CF, 4, "MTDCR 0x1000, E4"},  // MTDCR const16, E[a]
    { 78, 0x0FE042CD, 4, "MTCR 0xfe04, D2"},  // MTCR const16, D[a]
    { 79, 0x3002644B, 4, "CMP.DF D3, E4, E6"},  // CMP.DF D[c], E[a], E[b]
    { 80, 0x2302044B, 4, "ABS.DF E2, E4"},  // ABS.DF E[c], E[a]
    { 81, 0x34800401, 4, "EQZ.A D3, A4"},  // EQZ.A D[c], A[a]
    { 82, 0x30105401, 4, "ADD.A A3, A4, A5"},  // ADD.A A[c], A[a], A[b]
    { 83, 0x30005001, 4, "MOV.AA A3, A5"},  // MOV.AA A[c], A[b]
    { 84, 0x36204501, 4, "ADDSC.AT A3, A4, D5"},  // ADDSC.AT A[c], A[b], D[a]
    { 85, 0x36024501, 4, "ADDSC.A A3, A4, D5, 0x2"},  // ADDSC.A A[c], A[b], D[a], n
    { 86, 0x31B0010F, 4, "CLZ D3, D1"},  // CLZ D[c], D[a]
    { 87, 0x2810540B, 4, "MOV E2, D4, D5"},  // MOV E[c], D[a], D[b]
    { 88, 0x2201544B, 4, "DIV E2, D4, D5"},  // DIV E[c], D[a], D[b]
    { 89, 0x3301014B, 4, "ABS.F D3, D1"},  // ABS.F D[c], D[a]
    { 90, 0x31C0200B, 4, "ABS D3, D2"},  // ABS D[c], D[b]
    { 91, 0x00400075, 4, "TLBFLUSH.A"},  // TLBFLUSH.A
    { 92, 0x04000475, 4, "TLBMAP E4"},  // TLBMAP E[a]
    { 93, 0x0000032D, 4, "CALLI A3"},  // CALLI A[a]
    { 94, 0x0010042D, 4, "FCALLI A4"},  // FCALLI A[a]
    { 95, 0x3200210B, 4, "AND.EQ D3, D1, D2"},  // AND.EQ D[c], D[a], D[b]
    { 96, 0x00000575, 4, "TLBDEMAP D5"},  // TLBDEMAP D[a]
    { 98, 0x00C1014B, 4, "UPDFL D1"},  // UPDFL D[a]
    { 99, 0x30092193, 4, "MUL.Q D3, D1, D2, 0x1"},  // MUL.Q D[c], D[a], D[b], n
    {100, 0x40652193, 4, "MUL.Q E4, D1, D2L, 0x1"},  // MUL.Q E[c], D[a], D[b] L, n
    {101, 0x406921B3, 4, "MUL.H E4, D1, D2LL, 0x1"},  // MUL.H E[c], D[a], D[b] LL, n
    {102, 0x406421B3, 4, "MUL.H E4, D1, D2LU, 0x0"},  // MUL.H E[c], D[a], D[b] LU, n
    {103, 0x30012193, 4, "MUL.Q D3, D1, D2U, 0x1"},  // MUL.Q D[c], D[a], D[b] U, n
    {104, 0x206143B3, 4, "MUL.H E2, D3, D4UL, 0x1"},  // MUL.H E[c], D[a], D[b] UL, n
    {105, 0x606C21B3, 4, "MUL.H E6, D1, D2UU, 0x0"},  // MUL.H E[c], D[a], D[b] UU, n
    {106, 0x30152193, 4, "MUL.Q D3, D1L, D2L, 0x1"},  // MUL.Q D[c], D[a] L, D[b] L, n
    {107, 0x30102193, 4, "MUL.Q D3, D1U, D2U, 0x0"},  // MUL.Q D[c], D[a] U, D[b] U, n
    {108, 0x300A2173, 4, "MUL D3, D1, D2"},  // MUL D[c], D[a], D[b]
    {109, 0x32480137, 4, "EXTR D3, D1, 0x4, 0x8"},  // EXTR D[c], D[a], pos, width
    {110, 0x38002177, 4, "DEXTR D3, D1, D2, 0x10"},  // DEXTR D[c], D[a], D[b], pos
    {111, 0x32082137, 4, "INSERT D3, D1, D2, 0x4, 0x8"},  // INSERT D[c], D[a], D[b], pos, width
    {112, 0x42282037, 4, "IMASK E4, D2, 0x4, 0x8"},  // IMASK E[c], D[b], pos, width
    {113, 0x2462866B, 4, "MADD.DF E2, E4, E6, E8"},  // MADD.DF E[c], E[d], E[a], E[b]
    {114, 0x2422066B, 4, "ADD.DF E2, E4, E6"},  // ADD.DF E[c], E[d], E[a]
    {115, 0x2403656B, 4, "COP3RRR E2, E4, D5, D6"},  // COP3RRR E[c], E[d], D[a], D[b]
    {116, 0x3400016B, 4, "PACK D3, E4, D1"},  // PACK D[c], E[d], D[a]
    {117, 0x24D0506B, 4, "DVADJ E2, E4, D5"},  // DVADJ E[c], E[d], D[b]
    {118, 0x3440212B, 4, "SEL D3, D4, D1, D2"},  // SEL D[c], D[d], D[a], D[b]
    {119, 0x3461216B, 4, "MADD.F D3, D4, D1, D2"},  // MADD.F D[c], D[d], D[a], D[b]
    {120, 0x3421016B, 4, "ADD.F D3, D4, D1"},  // ADD.F D[c], D[d], D[a]
    {121, 0x246D3143, 4, "MADD.Q E2, E4, D1, D3, 0x1"},  // MADD.Q E[c], E[d], D[a], D[b], n
    {122, 0x24653143, 4, "MADD.Q E2, E4, D1, D3L, 0x1"},  // MADD.Q E[c], E[d], D[a], D[b] L, n
    {123, 0x24683183, 4, "MADD.H E2, E4, D1, D3LL, 0x0"},  // MADD.H E[c], E[d], D[a], D[b] LL, n
    {124, 0x24653183, 4, "MADD.H E2, E4, D1, D3LU, 0x1"},  // MADD.H E[c], E[d], D[a], D[b] LU, n
    {125, 0x24613143, 4, "MADD.Q E2, E4, D1, D3U, 0x1"},  // MADD.Q E[c], E[d], D[a], D[b] U, n
    {126, 0x24613183, 4, "MADD.H E2, E4, D1, D3UL, 0x1"},  // MADD.H E[c], E[d], D[a], D[b] UL, n
    {127, 0x246D3183, 4, "MADD.H E2, E4, D1, D3UU, 0x1"},  // MADD.H E[c], E[d], D[a], D[b] UU, n
    {128, 0x24753143, 4, "MADD.Q E2, E4, D1L, D3L, 0x1"},  // MADD.Q E[c], E[d], D[a] L, D[b] L, n
    {129, 0x24713143, 4, "MADD.Q E2, E4, D1U, D3U, 0x1"},  // MADD.Q E[c], E[d], D[a] U, D[b] U, n
    {130, 0x54093143, 4, "MADD.Q D5, D4, D1, D3, 0x1"},  // MADD.Q D[c], D[d], D[a], D[b], n
    {131, 0x54053143, 4, "MADD.Q D5, D4, D1, D3L, 0x1"},  // MADD.Q D[c], D[d], D[a], D[b] L, n
    {132, 0x54393183, 4, "MADDR.H D5, D4, D1, D3LL, 0x1"},  // MADDR.H D[c], D[d], D[a], D[b] LL, n
    {133, 0x54353183, 4, "MADDR.H D5, D4, D1, D3LU, 0x1"},  // MADDR.H D[c], D[d], D[a], D[b] LU, n
    {134, 0x54013143, 4, "MADD.Q D5, D4, D1, D3U, 0x1"},  // MADD.Q D[c], D[d], D[a], D[b] U, n
    {135, 0x54313183, 4, "MADDR.H D5, D4, D1, D3UL, 0x1"},  // MADDR.H D[c], D[d], D[a], D[b] UL, n
    {136, 0x543D3183, 4, "MADDR.H D5, D4, D1, D3UU, 0x1"},  // MADDR.H D[c], D[d], D[a], D[b] UU, n
    {137, 0x54153143, 4, "MADD.Q D5, D4, D1L, D3L, 0x1"},  // MADD.Q D[c], D[d], D[a] L, D[b] L, n
    {138, 0x54113143, 4, "MADD.Q D5, D4, D1U, D3U, 0x1"},  // MADD.Q D[c], D[d], D[a] U, D[b] U, n
    {139, 0x246A3103, 4, "MADD E2, E4, D1, D3"},  // MADD E[c], E[d], D[a], D[b]
    {140, 0x540A3103, 4, "MADD D5, D4, D1, D3"},  // MADD D[c], D[d], D[a], D[b]
    {141, 0x34400117, 4, "EXTR D3, D1, E4"},  // EXTR D[c], D[a], E[d]
    {142, 0x34002117, 4, "INSERT D3, D1, D2, E4"},  // INSERT D[c], D[a], D[b], E[d]
    {143, 0x34802117, 4, "DEXTR D3, D1, D2, D4"},  // DEXTR D[c], D[a], D[b], D[d]
    {144, 0x34082157, 4, "INSERT D3, D1, D2, D4, 0x8"},  // INSERT D[c], D[a], D[b], D[d], width
    {145, 0x34500157, 4, "EXTR D3, D1, D4, 0x10"},  // EXTR D[c], D[a], D[d], width
    {146, 0x24235057, 4, "IMASK E2, D5, D4, 0x3"},  // IMASK E[c], D[b], D[d], width
    {147, 0x105C, 2, "CALL 0x20"},  // CALL disp8
    {148, 0x806E, 2, "JZ D15, 0xffffff00"},  // JZ D[15], disp8
    {149, 0xF31E, 2, "JEQ D15, 0xffffffff, 0x6"},  // JEQ D[15], const4, disp4
    {150, 0x47BC, 2, "JZ.A A4, 0xe"},  // JZ.A A[b], disp4
    {151, 0x2F7E, 2, "JNE D15, D2, 0x1e"},  // JNE D[15], D[b], disp4
    {152, 0x34CE, 2, "JGEZ D3, 0x8"},  // JGEZ D[b], disp4
    {153, 0x562E, 2, "JZ.T D15, 0x5, 0xc"},  // JZ.T D[15], n, disp4
    {154, 0xFFD8, 2, "LD.A A15, [A10], 0xff"},  // LD.A A[15], [A[10]]const8
    {155, 0x8058, 2, "LD.W D15, [A10], 0x80"},  // LD.W D[15], [A[10]]const8
    {156, 0x80DA, 2, "MOV D15, 0x80"},  // MOV D[15], const8
    {157, 0xFF20, 2, "SUB.A A10, 0xff"},  // SUB.A A[10], const8
    {158, 0x10F8, 2, "ST.A [A10], 0x10, A15"},  // ST.A [A[10]]const8, A[15]
    {159, 0x2078, 2, "ST.W [A10], 0x20, D15"},  // ST.W [A[10]]const8, D[15]
    {160, 0xFFE0, 2, "BISR 0xff"},  // BISR const8
    {161, 0xAA16, 2, "AND D15, 0xaa"},  // AND D[15], const8
    {162, 0x3254, 2, "LD.W D2, [A3]"},  // LD.W D[a], [A[b]]
    {163, 0x42C4, 2, "LD.A A2 [A4+]4"},  // LD.A A[a], [A[b]+]
    {164, 0xF3C8, 2, "LD.A A3, [A15], 0x3c"},  // LD.A A[a], [A[15]]off4
    {165, 0x9000, 2, "RET"},  // RET
    {166, 0x0BDC, 2, "JI A11"},  // JI A[a]
    {167, 0x7000, 2, "FRET"},  // FRET
    {168, 0x0546, 2, "NOT D5"},  // NOT D[a]
    {169, 0x84D2, 2, "MOV E4, 0xfffffff8"},  // MOV E[a], const4
    {170, 0x1392, 2, "ADD D3, D15, 0x1"},  // ADD D[a], D[15], const4
    {171, 0xE3BA, 2, "EQ D15, D3, 0xfffffffe"},  // EQ D[15], D[a], const4
    {172, 0xC4B0, 2, "ADD.A A4, 0xfffffffc"},  // ADD.A A[a], const4
    {173, 0x74AA, 2, "CMOV D15, D4, 0x7"},  // CMOV D[a], D[15], const4 (printed with D15 first)
    {174, 0xF306, 2, "SH D3, 0xffffffff"},  // SH D[a], const4
    {175, 0x23CC, 2, "LD.A A15, [A2], 0xc"},  // LD.A A[15], [A[b]]off4
    {176, 0x224C, 2, "LD.W D15, [A2], 0x8"},  // LD.W D[15], [A[b]]off4
    {177, 0x21EC, 2, "ST.A [A2], 0x4, A15"},  // ST.A [A[b]]off4, A[15]
    {178, 0x346C, 2, "ST.W [A3], 0x10, D15"},  // ST.W [A[b]]off4, D[15]
    {179, 0x4340, 2, "MOV.AA A3, A4"},  // MOV.AA A[a], A[b]
    {180, 0x2312, 2, "ADD D3, D15, D2"},  // ADD D[a], D[15], D[b]
    {181, 0x2360, 2, "MOV.A A3, D2"},  // MOV.A A[a], D[b]
    {182, 0x2352, 2, "SUB D15, D3, D2"},  // SUB D[15], D[a], D[b]
    {183, 0x3230, 2, "ADD.A A2, A3"},  // ADD.A A[a], A[b]
    {184, 0x236A, 2, "CMOVN D15, D3, D2"},  // CMOVN D[a], D[15], D[b] (printed with D15 first)
    {185, 0x32E2, 2, "MUL D2, D3"},  // MUL D[a], D[b]
    {186, 0x4390, 2, "ADDSC.A A3, A4, D15, 0x2"},  // ADDSC.A A[a], A[b], D[15], n
    {187, 0x23F4, 2, "ST.A [A2], A3"},  // ST.A [A[b]], A[a]
    {188, 0x2174, 2, "ST.W [A2], D1"},  // ST.W [A[b]], D[a]
    {189, 0x23E4, 2, "ST.A [A2+]4, A3"},  // ST.A [A[b]+], A[a]
    {190, 0x2164, 2, "ST.W [A2+]4, D1"},  // ST.W [A[b]+], D[a]
    {191, 0x53E8, 2, "ST.A [A15], 0x14, A3"},  // ST.A [A[15]]off4, A[a]
    {192, 0x2168, 2, "ST.W [A15], 0x8, D1"},  // ST.W [A[15]]off4, D[a]
    {193, 0x03C0030D, 4, "DISABLE D3"},  // DISABLE D[a]
    {194, 0x0140000D, 4, "RFM"},  // RFM
    {195, 0x00C0000D, 4, "FRET"},  // FRET
    {196, 0x0380050D, 4, "RESTORE D5"},  // RESTORE D[a]

};
// clang-format on

// The formats that no record of any core version uses.
const std::set<int> unused_formats = {15, 27, 33, 36, 37, 38, 39, 40, 41, 97};

TEST_F(Disassembly, OneWordPerFormat) {
    for (const FormatCase& c : format_cases) {
        SCOPED_TRACE(::testing::Message()
                     << "format " << c.format << std::hex << ", word 0x" << c.word);
        EXPECT_EQ(decoder.disassemble(c.word), c.size);
        EXPECT_STREQ(decoder.text(), c.text);
        EXPECT_EQ(decoder.decoded().instruction->format, c.format);
    }
}

TEST_F(Disassembly, EveryUsedFormatHasARow) {
    std::set<int> covered;
    for (const FormatCase& c : format_cases)
        EXPECT_TRUE(covered.insert(c.format).second) << "format " << c.format << " twice";
    for (int format = 0; format < zept::format_printer_count; ++format)
        EXPECT_NE(covered.count(format) + unused_formats.count(format), 0u) << "format " << format;
}

TEST_F(Disassembly, UnusedFormatsPrintThroughTheirPrinters) {
    // LD.A A4, [P6+c], 0x10 fills a destination, rb, ra and an offset for the printers to show.
    decoder.disassemble(0x05906429);
    ASSERT_STREQ(decoder.text(), "LD.A A4, [P6+c], 0x10");
    // clang-format off
    const struct {
        int format;
        const char* text;
    // clang-format off
    } cases[] = {
        {15, "LD.A A4, [P6+i]"},
        {27, "LD.A [P6+r], Q4"},
        {33, "LD.A [P6+c], 0x10, Q4"},
        {36, "LD.A [P6+i]"},
        {37, "LD.A [P6+i], E4"},
        {38, "LD.A [P6+i], P4"},
        {39, "LD.A [P6+i], Q4"},
        {40, "LD.A [P6+i], A4"},
        {41, "LD.A [P6+i], D4"},
        {97, "LD.A D4, D6"},
    };
    // clang-format on
    // clang-format on
    for (const auto& c : cases) {
        decoder.print_format(c.format);
        EXPECT_STREQ(decoder.text(), c.text) << "format " << c.format;
    }
}

TEST_F(Disassembly, SixteenBitWordsIgnoreTheNextHalfword) {
    for (const FormatCase& c : format_cases) {
        if (c.size != 2) continue;
        for (uint32_t upper : {0xFFFFu, 0x1234u, 0x8001u}) {
            const uint64_t code = (uint64_t{0xA5A5A5A5} << 32) | (upper << 16) | c.word;
            EXPECT_EQ(decoder.disassemble(code), 2);
            EXPECT_STREQ(decoder.text(), c.text) << std::hex << "code 0x" << code;
        }
    }
}

TEST_F(Disassembly, TextsStayShort) {
    // Every format at its widest: all register fields 15, constants and offsets of eight digits.
    decoder.disassemble(0xFFFFFFFF);
    for (int format = 0; format < zept::format_printer_count; ++format) {
        decoder.print_format(format);
        EXPECT_LE(std::strlen(decoder.text()), 60u) << "format " << format;
    }
    for (const FormatCase& c : format_cases) {
        decoder.disassemble(c.word | (c.size == 4 ? 0xFFFFF000u : 0xFF00u));
        EXPECT_LE(std::strlen(decoder.text()), 60u) << "format " << c.format;
    }
}

TEST_F(Disassembly, PrintFormatOutOfRangeKeepsTheText) {
    decoder.disassemble(0x0000);
    decoder.print_format(-1);
    decoder.print_format(zept::format_printer_count);
    EXPECT_STREQ(decoder.text(), "NOP");
}

TEST_F(Disassembly, TextIsEmptyBeforeTheFirstWord) {
    DisasmDecoder fresh(ISA_VERSION_DEFAULT);
    EXPECT_STREQ(fresh.text(), "");
    EXPECT_EQ(fresh.decoded().id, 0u);
    EXPECT_STREQ(fresh.decoded().instruction->mnemonic, "ILLEGAL");
}

}  // namespace
