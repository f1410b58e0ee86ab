// The instruction decoder's fields: sizes, operand extraction by class and subformat, the
// destination register, the flow classification and get_flow_info.
//
// Words are written by hand from the instruction encodings; expected values follow from the
// field positions, sign extensions and scalings, not from a run of the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "isa/disasm_decoder.h"
#include "zept_types.h"

namespace {

using zept::DecodedInstruction;
using zept::DisasmDecoder;
using zept::ISA_VERSION_DEFAULT;

class InstructionDecoder : public ::testing::Test {
protected:
    InstructionDecoder() { decoder.set_version(ISA_VERSION_DEFAULT); }

    const DecodedInstruction& decode(uint64_t code) {
        decoder.decode(code);
        return decoder.decoded();
    }

    DisasmDecoder decoder{ISA_VERSION_DEFAULT};
};

TEST_F(InstructionDecoder, SizeFollowsBitZero) {
    EXPECT_EQ(decoder.instruction_size(0x0000), 2);
    EXPECT_EQ(decoder.instruction_size(0xFFFFFFFE), 2);
    EXPECT_EQ(decoder.instruction_size(0x0001), 4);
    EXPECT_EQ(decoder.instruction_size(0x80000001), 4);
    decode(0xFFFF0000);
    EXPECT_EQ(decoder.size(), 2);
    decode(0x0000001D);
    EXPECT_EQ(decoder.size(), 4);
}

TEST_F(InstructionDecoder, SixteenBitWordIgnoresBitsSixteenToThirtyOne) {
    // ADD D7, D15, -1 (0x92), alone and with every kind of next halfword.
    const DecodedInstruction plain = decode(0xF792);
    for (uint64_t upper : {0xFFFFull, 0x1234ull, 0x0001ull, 0xA5A5A5A5FFFFull}) {
        const DecodedInstruction& d = decode((upper << 16) | 0xF792);
        EXPECT_EQ(decoder.size(), 2);
        EXPECT_EQ(d.id, plain.id);
        EXPECT_EQ(d.instruction, plain.instruction);
        EXPECT_EQ(d.ra, plain.ra);
        EXPECT_EQ(d.rb, plain.rb);
        EXPECT_EQ(d.rc, 0u);
        EXPECT_EQ(d.rd, 0u);
        EXPECT_EQ(d.const1, plain.const1);
        EXPECT_EQ(d.offset, plain.offset);
        EXPECT_EQ(d.dest_reg, plain.dest_reg);
        EXPECT_STREQ(d.dest_text, plain.dest_text);
        EXPECT_EQ(d.word, static_cast<uint32_t>((upper << 16) | 0xF792));
    }
    EXPECT_EQ(plain.ra, 7u);
    EXPECT_EQ(plain.const1, 0xFFFFFFFFu);
    EXPECT_STREQ(plain.dest_text, "D7");
}

TEST_F(InstructionDecoder, UnmatchedWordIsIllegal) {
    // A 16-bit opcode byte without any entry, and a 32-bit word whose key has no record.
    int free_byte = -1;
    for (int op1 = 0; op1 < 256 && free_byte < 0; op1 += 2)
        if (decoder.block().primary_entry(op1) == nullptr) free_byte = op1;
    ASSERT_GE(free_byte, 0);

    for (uint32_t word : {static_cast<uint32_t>(free_byte) | 0x1234u << 8, 0x00000003u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << "word 0x" << word);
        const DecodedInstruction& d = decode(word);
        EXPECT_EQ(d.id, 0u);
        EXPECT_STREQ(d.instruction->mnemonic, "ILLEGAL");
        EXPECT_EQ(decoder.size(), (word & 1) != 0 ? 4 : 2);
        EXPECT_FALSE(d.is_flow);
        EXPECT_EQ(d.flow_type, 0);
        EXPECT_EQ(d.offset, 0);
        EXPECT_EQ(d.const1, 0u);
        int type = -1;
        int offset = 77;
        bool absolute = true;
        EXPECT_FALSE(decoder.get_flow_info(type, offset, absolute));
        EXPECT_EQ(type, ZEPTDL_FIT_NONE);
        EXPECT_EQ(offset, 77);
        EXPECT_TRUE(absolute);
        EXPECT_EQ(decoder.disassemble(word), (word & 1) != 0 ? 4 : 2);
        EXPECT_STREQ(decoder.text(), "ILLEGAL");
    }
}

struct FlowCase {
    const char* what;
    uint32_t word;
    int type;
    int32_t offset;
    bool absolute;
};

TEST_F(InstructionDecoder, FlowKindsAndTargets) {
    const FlowCase cases[] = {
        {"J disp24 0x800000", 0x0000801D, ZEPTDL_FIT_BRANCH, -16777216, false},
        {"J disp24 0x7FFFFF", 0xFFFF7F1D, ZEPTDL_FIT_BRANCH, 0xFFFFFE, false},
        {"J disp8 0x80", 0x803C, ZEPTDL_FIT_BRANCH, -256, false},
        {"J disp8 0x7F", 0x7F3C, ZEPTDL_FIT_BRANCH, 254, false},
        // JA: bits 16-31 give target bits 1-16, bits 8-11 bits 17-20, bits 12-15 bits 28-31.
        {"JA", 0x4321A59D, ZEPTDL_FIT_BRANCH, static_cast<int32_t>(0xA00A8642), true},
        {"JLA", 0x0001F0DD, ZEPTDL_FIT_BRANCH, static_cast<int32_t>(0xF0000002), true},
        {"CALLA", 0xFFFF8FED, ZEPTDL_FIT_CALL, static_cast<int32_t>(0x801FFFFE), true},
        {"CALL disp24 -1", 0xFFFFFF6D, ZEPTDL_FIT_CALL, -2, false},
        {"CALL disp8 -1", 0xFF5C, ZEPTDL_FIT_CALL, -2, false},
        {"FCALL disp24 +8", 0x00080061, ZEPTDL_FIT_CALL, 16, false},
        {"FCALLA", 0x000800E1, ZEPTDL_FIT_CALL, 16, true},
        {"LOOP disp4 field 0", 0x00FC, ZEPTDL_FIT_BRANCH, -32, false},
        {"LOOP disp4 field 15", 0x0FFC, ZEPTDL_FIT_BRANCH, -2, false},
        {"LOOP disp15 -1", 0x7FFF00FD, ZEPTDL_FIT_BRANCH, -2, false},
        {"LOOPU disp15 +1", 0x800100FD, ZEPTDL_FIT_BRANCH, 2, false},
        {"JEQ D15, D, disp4 0 (0x3E)", 0x003E, ZEPTDL_FIT_BRANCH, 0, false},
        {"JEQ D15, D, disp4 0 (0xBE)", 0x00BE, ZEPTDL_FIT_BRANCH, 32, false},
        {"JNE D15, D, disp4 15 (0x7E)", 0x0F7E, ZEPTDL_FIT_BRANCH, 30, false},
        {"JNE D15, D, disp4 15 (0xFE)", 0x0FFE, ZEPTDL_FIT_BRANCH, 62, false},
        {"JEQ D15, const4, disp4 1 (0x1E)", 0x011E, ZEPTDL_FIT_BRANCH, 2, false},
        {"JEQ D15, const4, disp4 1 (0x9E)", 0x019E, ZEPTDL_FIT_BRANCH, 34, false},
        {"JNE D15, const4, disp4 0 (0x5E)", 0x005E, ZEPTDL_FIT_BRANCH, 0, false},
        {"JNE D15, const4, disp4 0 (0xDE)", 0x00DE, ZEPTDL_FIT_BRANCH, 32, false},
        {"JZ.A A, disp4 15", 0xFFBC, ZEPTDL_FIT_BRANCH, 30, false},
        {"JNE D, D, disp15 -0x4000", 0xC000215F, ZEPTDL_FIT_BRANCH, -0x8000, false},
        {"JI A (32-bit)", 0x0030032D, ZEPTDL_FIT_JI, 0, false},
        {"JLI A", 0x0020032D, ZEPTDL_FIT_JI, 0, false},
        {"JI A (16-bit)", 0x03DC, ZEPTDL_FIT_JI, 0, false},
        {"CALLI A (32-bit)", 0x0000032D, ZEPTDL_FIT_CALLI, 0, false},
        {"CALLI A (16-bit)", 0x13DC, ZEPTDL_FIT_CALLI, 0, false},
        {"FCALLI A", 0x0010032D, ZEPTDL_FIT_CALLI, 0, false},
        {"RET (16-bit)", 0x9000, ZEPTDL_FIT_RET, 0, false},
        {"RET (32-bit)", 0x0180000D, ZEPTDL_FIT_RET, 0, false},
        {"FRET (16-bit)", 0x7000, ZEPTDL_FIT_RET, 0, false},
        {"FRET (32-bit)", 0x00C0000D, ZEPTDL_FIT_RET, 0, false},
        {"RFE (16-bit)", 0x8000, ZEPTDL_FIT_RFE, 0, false},
        {"RFE (32-bit)", 0x01C0000D, ZEPTDL_FIT_RFE, 0, false},
        {"RFM", 0x0140000D, ZEPTDL_FIT_RFM, 0, false},
        {"RFH", 0x05C0000D, ZEPTDL_FIT_RFH, 0, false},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedInstruction& d = decode(c.word);
        EXPECT_TRUE(d.is_flow);
        EXPECT_EQ(d.flow_type, c.type);
        int type = -1;
        int offset = 12345;
        bool absolute = !c.absolute;
        EXPECT_TRUE(decoder.get_flow_info(type, offset, absolute));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(absolute, c.absolute);
    }
}

TEST_F(InstructionDecoder, NonFlowWordLeavesOffsetAndAbsolute) {
    decode(0x801D);  // a branch first, so stale flow fields would show
    for (uint32_t word : {0xF792u, 0x0000u, 0x0340000Du /* DISABLE */, 0x7ED4D57Bu}) {
        const DecodedInstruction& d = decode(word);
        EXPECT_FALSE(d.is_flow);
        EXPECT_EQ(d.flow_type, 0);
        EXPECT_FALSE(d.absolute);
        int type = 0;
        int offset = -7;
        bool absolute = true;
        EXPECT_FALSE(decoder.get_flow_info(type, offset, absolute));
        EXPECT_EQ(type, ZEPTDL_FIT_NONE);
        EXPECT_EQ(offset, -7);
        EXPECT_TRUE(absolute);
    }
}

TEST_F(InstructionDecoder, SixteenBitConstantsAndDisplacements) {
    // LD.W D15, [A10] const8: the raw constant and four times it.
    const DecodedInstruction& ld = decode(0x1A58);
    EXPECT_EQ(ld.const1, 0x1Au);
    EXPECT_EQ(ld.offset, 0x68);
    // LD.A A15, [A10] const8 with the top bit set: unsigned, 0x3FC bytes.
    decode(0xFFD8);
    EXPECT_EQ(decoder.decoded().const1, 0xFFu);
    EXPECT_EQ(decoder.decoded().offset, 0x3FC);
    // The 4-bit displacements of 16-bit loads and stores scale by the access size: LD.A A[a],
    // [A15] off4 and ST.A [A[b]] off4, A15 by 4, LD.H D15, [A[b]] off4 by 2, LD.BU not at all.
    EXPECT_EQ(decode(0xF3C8).offset, 60);
    EXPECT_EQ(decode(0x2FEC).offset, 60);
    EXPECT_EQ(decode(0x2F8C).offset, 30);
    EXPECT_EQ(decode(0x2F0C).offset, 15);
    // JZ.T D15, n, disp4: n from bits 12-15, displacement from bits 8-11 doubled.
    const DecodedInstruction& jzt = decode(0xFF2E);
    EXPECT_EQ(jzt.const1, 15u);
    EXPECT_EQ(jzt.offset, 30);
    // JEQ D15, const4, disp4 sign-extends its constant; it also names D15 as ra.
    const DecodedInstruction& jeq = decode(0x8F1E);
    EXPECT_EQ(jeq.const1, 0xFFFFFFF8u);
    EXPECT_EQ(jeq.ra, 15u);
    // ADDSC.A A[a], A[b], D15, n takes n from the opcode byte's bits 6-7.
    EXPECT_EQ(decode(0x43D0).const1, 3u);
    // A 16-bit jump takes no register field a.
    EXPECT_EQ(decode(0x853C).ra, 0u);
}

TEST_F(InstructionDecoder, ThirtyTwoBitConstants) {
    // MOVH D7, 0xED4D: the constant in the upper half.
    EXPECT_EQ(decode(0x7ED4D57B).const1, 0xED4D0000u);
    // MOV D[c], const16 sign-extends, MOV.U does not.
    EXPECT_EQ(decode(0x2800003B).const1, 0xFFFF8000u);
    EXPECT_EQ(decode(0x280000BB).const1, 0x8000u);
    // ADDIH.A puts the constant into the upper half.
    EXPECT_EQ(decode(0x3FFFF211).const1, 0xFFFF0000u);
    // ADD D[c], D[a], const9 sign-extends its 9 bits.
    EXPECT_EQ(decode(0x301FF18B).const1, 0xFFFFFFFFu);
    // SYSCALL's 9-bit constant is never sign-extended.
    EXPECT_EQ(decode(0x009FF0AD).const1, 0x1FFu);
    // MTCR const16, D[a]: all 16 bits, unsigned.
    const DecodedInstruction& mtcr = decode(0x0FE042CD);
    EXPECT_EQ(mtcr.const1, 0xFE04u);
    EXPECT_EQ(mtcr.ra, 2u);
    // ST.T off18, bpos3, b: the bit position from bits 8-10, the value from bit 11.
    const DecodedInstruction& stt = decode(0x0000FDD5);
    EXPECT_EQ(stt.const1, 5u);
    EXPECT_EQ(stt.const2, 1u);
    EXPECT_EQ(stt.offset, static_cast<int32_t>(0xF0000000));
}

TEST_F(InstructionDecoder, ThirtyTwoBitDisplacements) {
    // LD.W D[a], [A[b]] off16 (0x19): bits 16-21, 28-31 and 22-27, sign-extended from 16 bits.
    EXPECT_EQ(decode(0xFFFF2119).offset, -1);
    EXPECT_EQ(decode(0x08002119).offset, -0x8000);
    EXPECT_EQ(decode(0xF7FF2119).offset, 0x7FFF);
    // LD.W D[a], [A[b]] off10 (base plus offset): bits 16-21 and 28-31, sign-extended.
    EXPECT_EQ(decode(0x89202109).offset, -0x1E0);
    // LHA A[a], off18: the 18-bit field moved to the top of the word.
    EXPECT_EQ(decode(0xF7FFF3C5).offset, static_cast<int32_t>(0xFFFFC000));
    EXPECT_EQ(decode(0x040103C5).offset, 0x4000);
    EXPECT_EQ(decode(0x040013C5).offset, 0x10000000);
}

struct DestinationCase {
    const char* what;
    uint32_t word;
    uint32_t dest_reg;
    int dest_file;
    const char* dest_text;
};

TEST_F(InstructionDecoder, DestinationRegister) {
    const DestinationCase cases[] = {
        {"ADD D[c], D[a], D[b] (place 5)", 0x3000210B, 3, 83, "D3"},
        {"ADD.A A[c], A[a], A[b] (place 6)", 0x30102101, 3, 84, "A3"},
        {"MOV E[c], D[b] (E from a pair)", 0x2800200B, 2, 83, "E2"},
        {"LD.DD Q[a] (Q from a quad)", 0x02402409, 4, 83, "Q4"},
        {"LD.DA P[a], off18 (pair at an even place: A)", 0x0C00F485, 4, 84, "A4"},
        {"MOV.A A[a], D[b] (place 2)", 0x2360, 3, 84, "A3"},
        {"AND D15, const8 (place 7)", 0xAA16, 15, 83, "D15"},
        {"LD.A A15, [A10] const8 (place 8)", 0x01D8, 15, 84, "A15"},
        {"CALL disp24 (place 10)", 0x0000016D, 11, 84, "A11"},
        {"SUB.A A10, const8 (place 14)", 0x0420, 10, 84, "A10"},
        {"LOOP A[b] (place 4)", 0x50FC, 5, 84, "A5"},
    };
    for (const DestinationCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedInstruction& d = decode(c.word);
        EXPECT_EQ(d.dest_reg, c.dest_reg);
        EXPECT_EQ(d.dest_file, c.dest_file);
        EXPECT_STREQ(d.dest_text, c.dest_text);
    }

    // RET names register 11 but has no destination text; the file stays the data file.
    decode(0x3000210B);
    const DecodedInstruction& ret = decode(0x9000);
    EXPECT_EQ(ret.dest_reg, 11u);
    EXPECT_EQ(ret.dest_file, 83);
}

TEST_F(InstructionDecoder, SetVersionRebuildsTheTablesTheDecoderReads) {
    // Key 34 (bits 20-27) under 0x4B with co-processor bits 0: POPCNT.W in 5651, POPCNT in 1546.
    const uint32_t popcount = 0x3220014B;
    decoder.disassemble(popcount);
    EXPECT_STREQ(decoder.text(), "POPCNT.W D3, D1");
    decoder.set_version(1546);
    EXPECT_EQ(decoder.block().version(), 1546);
    // The last word's fields stay, its record is one of the new tables.
    EXPECT_EQ(decoder.decoded().word, popcount);
    ASSERT_NE(decoder.decoded().instruction, nullptr);
    decoder.disassemble(popcount);
    EXPECT_STREQ(decoder.text(), "POPCNT D3, D1");
    // Co-processor 2 falls back to COP2RR in the older groups only.
    decoder.disassemble(0x0FF2004B);
    EXPECT_STREQ(decoder.decoded().instruction->mnemonic, "COP2RR");
    decoder.set_version(ISA_VERSION_DEFAULT);
    decoder.disassemble(popcount);
    EXPECT_STREQ(decoder.text(), "POPCNT.W D3, D1");
    decoder.decode(0x0FF2004B);
    EXPECT_EQ(decoder.decoded().id, 0u);
}

TEST_F(InstructionDecoder, DecodeAloneLeavesNoPrinter) {
    decoder.disassemble(0x0000);
    EXPECT_NE(decoder.decoded().printer, nullptr);
    decoder.decode(0x0000);
    EXPECT_EQ(decoder.decoded().printer, nullptr);
    EXPECT_EQ(decoder.decoded().code, 0u);
    decoder.decode(0x123456789ABCull);
    EXPECT_EQ(decoder.decoded().code, 0x123456789ABCull);
    EXPECT_EQ(decoder.decoded().word, 0x56789ABCu);
}

}  // namespace
