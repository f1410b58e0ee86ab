// Program-flow results through the shared object, end to end: a .zept file of the sample maker
// (and an ELF file) in, message records, error counters and trace markers out. Sequences over
// code whose instruction sizes do not add up (EIAA), code of the device that differs from the ELF
// file's (EDEM), the start of the trace after BROM addresses, FIFO overruns and gaps.
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"

namespace zept_dl_test {
namespace {

using zept::test::SampleDataForm;
using zept::test::ZeptSample;

constexpr uint32_t T = 0x80000100;

// Code of CPU 0 from T: a 16-bit NOP, a 32-bit ADD at T + 2, another 32-bit instruction at T + 6,
// and a 32-bit ADD at T + 10. In the ELF file the instruction at T + 6 is 0x0100000B; in target
// memory (the trace file's code section) it is 0x0000000B.
const std::string& elf_file() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n"
            ".short 0x0000\n.short 0x000B, 0x0000\n.short 0x000B, 0x0100\n.short 0x000B, 0x0000\n"
            ".fill 0x32,1,0\n"
            ".section .data,\"aw\"\n.fill 0x10,1,0\n";
        s += zept::test::symbol_line("main", "function", T, 0x40);
        return zept::test::build_elf(dir, "flow_errors", {s},
                                     zept::test::two_segment_script(T, 0x70000000));
    }();
    return path;
}

// The code section: code lines stand under their image address (segment 8 is kept as 0xA).
std::vector<zept::test::SampleInstruction> device_code() {
    return {{0xA0000100, 0x0000, 2},
            {0xA0000102, 0x0000000B, 4},
            {0xA0000106, 0x0000000B, 4},
            {0xA000010A, 0x0000000B, 4}};
}

// 6 bytes run the NOP and the ADD; 4 bytes the instruction at T + 6; 2 bytes end inside the ADD
// at T + 10.
const char* const error_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\nPTU_TCX.IPI b=4\n"
    "PTU_TCX.IPI b=2\neot\n";

struct ErrorCase {
    const char* name;
    bool code_section;
    bool elf;
    uint32_t edem;
    uint32_t eiaa;
};

TEST(ProgramFlow, InstructionSizesAndDeviceCodeAgainstTheElfFile) {
    ASSERT_FALSE(elf_file().empty());
    const std::vector<ErrorCase> cases = {
        {"code section only", true, false, 0, 1},
        {"ELF file only", false, true, 0, 1},
        {"device code differs from the ELF file", true, true, 1, 1},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        lib().elf_file_unload_all();
        ZeptSample s;
        s.code_section = c.code_section;
        if (c.code_section) s.code = device_code();
        s.script = error_script;
        const std::string path = scratch_file("flow_errors.zept");
        write_sample(path, SampleSetup{}, s);
        // The increment that overshoots is an error wherever there is code.
        if (c.code_section)
            EXPECT_ZEPT_FAIL(lib().zept_file_load(path.c_str()), ZEPTL_RET_TRACE_DECODING_ERRORS,
                             expected_text_decodes_with_errors);
        else
            EXPECT_ZEPT_OK(lib().zept_file_load(path.c_str()));
        if (c.elf) {
            // Loading the file post-processes the kept messages again, now with its code.
            EXPECT_ZEPT_FAIL(lib().elf_file_load(elf_file().c_str(), 1),
                             ZEPTL_RET_TRACE_DECODING_ERRORS, expected_text_decodes_with_errors);
        }
        const auto m = messages();
        ASSERT_EQ(m.size(), 5u);
        // An increment after the IP reports the instructions after the IP's own; the one that
        // overshoots reports none.
        const uint32_t first[] = {T, T + 2, T + 6, 0};
        const uint32_t last[] = {T, T + 2, T + 6, 0};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m[i].msg_type, ZCTRL_MT_PTU);
            EXPECT_EQ(m[i].mt_ptu.mstp_sequence.first, first[i]);
            EXPECT_EQ(m[i].mt_ptu.mstp_sequence.last, last[i]);
        }
        const zeptdl_error_counter_st* e = lib().get_error_counter();
        EXPECT_EQ(e->edem, c.edem);
        EXPECT_EQ(e->eiaa, c.eiaa);
        EXPECT_EQ(e->wced, 0u);
        EXPECT_EQ(e->sum_of_all, c.edem + c.eiaa);
    }
    lib().elf_file_unload_all();
}

// Code lines of 16-bit NOPs at T and in the BROM window.
ZeptSample nop_sample(const std::string& script) {
    ZeptSample s;
    s.code_section = true;
    s.code = {{0xA0000100, 0x0000, 2}, {0xA0000102, 0x0000, 2}, {0xAFFF8000, 0x0000, 2}};
    s.script = script;
    return s;
}

TEST(ProgramFlow, TraceStartsAtTheFirstAddressOutsideTheBrom) {
    const std::string path = scratch_file("brom.zept");
    write_sample(
        path, SampleSetup{},
        nop_sample("time 5\nPTU_TCX.IPA b=0x8FFF8000\nPTU_TCX.IPI b=2\nPTU_TCX.IPA b=0x80000100\n"
                   "PTU_TCX.IPI b=4\neot\n"));
    EXPECT_ZEPT_OK(lib().zept_file_load(path.c_str()));
    const auto m = messages();
    // The BROM's IP and increment come before the start and are left out.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].msg_type, ZCTRL_MT_PTU);
    EXPECT_EQ(m[0].mt_ptu.start_of_trace, 1);
    EXPECT_EQ(m[0].mt_ptu.mstp_sequence.first, T);
    EXPECT_EQ(m[1].mt_ptu.start_of_trace, 0);
    EXPECT_EQ(m[1].mt_ptu.mstp_sequence.first, T + 2);
    EXPECT_EQ(m[1].mt_ptu.mstp_sequence.last, T + 2);
    EXPECT_EQ(m[2].msg_type, ZCTRL_MT_ENDOFTRACE);
}

// A recording in FIFO mode with gaps: a gap ends the block with an end-of-trace message and the
// trace goes on in the next block. FIFO overruns of program trace and of another source are
// counted apart; after a program-trace overrun the core's next IP and its increment are left out.
TEST(ProgramFlow, FifoOverrunsAndGapsAreCounted) {
    SampleSetup setup;
    setup.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
    zept::test::TdrEncoder enc(setup.device_type);
    const char* const parts[] = {
        "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\nfifo 12\nPTU_TCX.IPA b=0x80000100\n"
        "PTU_TCX.IPI b=4\neot\n",
        "time 3\nfifo 4\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000014 d=0x34 size=1\nDTU_SPB.DTW a=0x3FF b=0xF0000018 d=0x56 size=1\n"
        "DTU_SPB.DTW a=0x3FF b=0xF000001C d=0x78 size=1\nDTU_SPB.DTW a=0x3FF b=0xF0000020 d=0x9A size=1\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000024 d=0xBC size=1\nDTU_SPB.DTW a=0x3FF b=0xF0000028 d=0xDE size=1\neot\n",
        "time 2\nPTU_TCX.IPA b=0x80000102\n",
    };
    for (const char* part : parts) {
        std::string error;
        ASSERT_TRUE(enc.add_script(part, &error)) << error;
        if (part == parts[2]) {
            // A gap within eight messages of the one before would repeat it and be left out.
            for (int i = 0; i < 7; ++i)
                ASSERT_TRUE(
                    enc.add_script("DTU_SPB.DTW a=0x3FF b=0xF0000030 d=0x11 size=1\n", &error))
                    << error;
            ASSERT_TRUE(enc.add_script("eot\n", &error)) << error;
        }
        while (enc.nibble_count() % (2 * 4096) != 0)
            ASSERT_TRUE(enc.add_script("idle 1\n", &error)) << error;
        enc.reset_references();  // the trace module starts afresh after a gap
    }
    ZeptSample s = nop_sample("");
    s.stream = enc.bytes();
    const std::string path = scratch_file("gaps.zept");
    write_sample(path, setup, s);
    EXPECT_ZEPT_FAIL(lib().zept_file_load(path.c_str()), ZEPTL_RET_TRACE_DECODING_ERRORS,
                     expected_text_decodes_with_errors);
    const zeptdl_error_counter_st* e = lib().get_error_counter();
    EXPECT_EQ(e->etfop, 1u);
    EXPECT_EQ(e->etfo, 1u);
    EXPECT_EQ(e->sum_of_all, 2u);

    const auto m = messages();
    std::vector<uint8_t> types;
    for (const zeptdl_msg_st& msg : m) types.push_back(msg.msg_type);
    // In this mode an end-of-trace message reports a gap.
    std::vector<uint8_t> expected = {ZCTRL_MT_PTU, ZCTRL_MT_PTU, ZCTRL_MT_ERROR_MSG_FIFO_PTU,
                                     ZCTRL_MT_IFTG, ZCTRL_MT_ERROR_MSG_FIFO};
    expected.insert(expected.end(), 7, ZCTRL_MT_DATA);
    expected.insert(expected.end(), {ZCTRL_MT_IFTG, ZCTRL_MT_PTU});
    expected.insert(expected.end(), 7, ZCTRL_MT_DATA);
    expected.push_back(ZCTRL_MT_IFTG);
    EXPECT_EQ(types, expected);
    const zeptdl_trace_marker_st* t = lib().get_trace_marker();
    EXPECT_EQ(t->num_msg, static_cast<int32_t>(m.size()));
    EXPECT_EQ(t->mi_trigger_trace, -1);

    // The program-trace messages of the core, one after the other.
    zeptdl_msg_st r = m[0];
    std::vector<uint32_t> ptu;
    do ptu.push_back(r.index);
    while (lib().get_next_msg(&r, &r) >= 0);
    EXPECT_EQ(ptu, (std::vector<uint32_t>{0, 1, 13}));
    ASSERT_EQ(m.size(), 22u);
    EXPECT_EQ(m[13].mt_ptu.mstp_sequence.first, T + 2);
}

}  // namespace
}  // namespace zept_dl_test
