// Message records after the program image changed, through the shared object: what a message
// shows depends on the image as it is, not on what was asked before the change.
#include <functional>

#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"
#include "tests/program_image/fake_device.h"

namespace zept_dl_test {
namespace {

// Code of 16-bit NOPs (no flow instruction) from 0x80002000 on.
const std::string& elf_file() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n.fill 0x40,1,0\n.section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += zept::test::symbol_line("straight", "function", 0x80002000, 0x40);
        return zept::test::build_elf(dir, "nops", {s},
                                     zept::test::two_segment_script(0x80002000, 0x70000000));
    }();
    return path;
}

// Two instruction addresses of CPU 0 with straight code between them.
const char* const decode_script =
    "time 5\nPTU_TCX.IPA b=0x80002000\nPTU_TCX.IPA b=0x80002014\neot\n";

// The sequence of output message 1 (the second address).
std::pair<uint32_t, uint32_t> sequence() {
    zeptdl_msg_st m;
    EXPECT_EQ(lib().get_msg(1, &m), 1);
    return {m.mt_ptu.mstp_sequence.first, m.mt_ptu.mstp_sequence.last};
}

struct ChangeCase {
    const char* what;
    std::function<void()> decode_with_code;  // decodes decode_script with the code at hand
    std::function<void()> change;            // takes the code away
};

// With the code, the second message's sequence runs from behind the first address; once the code
// is gone it is the address alone, whether or not the message was read before.
TEST(ImageChanges, AMessageReadsTheSameWhateverWasAskedBefore) {
    ASSERT_FALSE(elf_file().empty());
    static zept::test::FakeDevice no_device;  // callbacks whose device id is 0: no device memory
    no_device.device_id = 0;
    const ChangeCase cases[] = {
        {"ELF files unloaded",
         [] {
             ASSERT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
             const auto bytes = padded_kb(encode(SampleSetup{}, decode_script));
             ASSERT_ZEPT_OK(lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE));
         },
         [] { lib().elf_file_unload_all(); }},
        {"device callbacks set over a trace file's code",
         [] {
             zept::test::ZeptSample s;
             s.code_section = true;
             for (uint32_t a = 0xA0002000; a < 0xA0002040; a += 2) s.code.push_back({a, 0x0000, 2});
             s.script = decode_script;
             const std::string path = scratch_file("nops.zept");
             write_sample(path, SampleSetup{}, s);
             ASSERT_ZEPT_OK(lib().zept_file_load(path.c_str()));
         },
         [] { lib().set_device_callback(ZCTRL_RCFD_DEVICE, &no_device.callbacks); }},
    };
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool asked_before : {false, true}) {
            SCOPED_TRACE(asked_before ? "read before the change" : "read after it only");
            lib().elf_file_unload_all();
            ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
            c.decode_with_code();
            if (asked_before) {
                EXPECT_EQ(sequence(), std::make_pair(0x80002002u, 0x80002014u));
            }
            c.change();
            EXPECT_EQ(sequence(), std::make_pair(0x80002014u, 0x80002014u));
        }
    }
}

}  // namespace
}  // namespace zept_dl_test
