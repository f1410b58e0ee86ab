// The decoder's C exports compiled into the test program with the decoder's internal libraries,
// for what a caller of the shared object cannot arrange or see: a configuration family the
// factory refuses, the configuration object the library decodes with beside those the program
// makes, the function names of decoded messages after their symbols are unloaded, the trace-file
// buffer that later loads reuse, and the listings of the texts beside the library's own text rows
// and trace-file writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config_model/config_factory.h"
#include "config_model/config_object/zeptc_format.h"
#include "decoder/texts/arti_context.h"
#include "decoder/decoder_context.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "zept_decoder.h"

namespace zept_dl_test {
namespace {

// Refuses the generation-2 family while it lives.
class RefuseK2g {
public:
    RefuseK2g() : previous_(zept::set_config_family_creator(zept::ConfigFamily::k2g, nullptr)) {}
    ~RefuseK2g() { zept::set_config_family_creator(zept::ConfigFamily::k2g, previous_); }

private:
    zept::ConfigCreateFn previous_;
};

TEST(FactoryRefusal, EveryConfigurationRoadSaysDeviceNotSupported) {
    const auto bytes = padded_kb(encode(SampleSetup{}, "time 5\neot\n"));
    const SampleSetup setup = k2g_setup();
    const zeptl_zeptc_st record = config_record(setup);
    zept::test::ZeptSample s;
    s.script = "time 7\neot\n";
    const std::string zept_path = scratch_file("k2g.zept");
    write_sample(zept_path, setup, s);
    const std::string zeptc_path = scratch_file("k2g.zeptc");
    {
        const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(setup);
        zept::CZeptConfigRegs& regs = *made_regs;
        std::FILE* f = std::fopen(zeptc_path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        zept::write_zeptc(f, regs, "test", ZEPTL_CRSV_HOT);
        std::fclose(f);
    }
    ASSERT_EQ(zeptdl_zept_file_load(zept_path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();

    RefuseK2g refuse;
    EXPECT_EQ(zeptdl_set_zeptconfig(&record, 0), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    EXPECT_STREQ(zeptdl_get_error(), "Device not supported");
    EXPECT_EQ(zeptdl_set_zeptconfig_with_file(zeptc_path.c_str()),
              ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    EXPECT_STREQ(zeptdl_get_error(), "Device not supported");
    EXPECT_EQ(zeptdl_zept_file_load(zept_path.c_str()), ZEPTL_RET_ERROR_TRACE_FILE);
    EXPECT_STREQ(zeptdl_get_error(), "Device not supported");
    EXPECT_EQ(zeptdl_get_num_msg(), 0);
    // The library still has a configuration object to decode with: the loaded file's.
    ASSERT_NE(zept::g_decoder_context.config(), nullptr);
    EXPECT_EQ(zept::g_decoder_context.config()->device_type(), qv2fx_id);
    EXPECT_EQ(zeptdl_decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE), ZEPTL_RET_SUCCESS);
}

// Every message of the last decoding, as records.
std::vector<zeptdl_msg_st> all_messages() {
    std::vector<zeptdl_msg_st> out(static_cast<size_t>(zeptdl_get_num_msg()));
    for (size_t i = 0; i < out.size(); ++i) {
        std::memset(&out[i], 0, sizeof out[i]);
        zeptdl_get_msg(static_cast<int>(i), &out[i]);
    }
    return out;
}

void expect_same_messages(const std::vector<zeptdl_msg_st>& got,
                          const std::vector<zeptdl_msg_st>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(std::memcmp(&got[i], &expected[i], sizeof got[i]), 0) << i;
}

// The library decodes with the configuration object it was given, by each road, also when the
// test program makes objects of other devices with its copy of the configuration model between
// the library's calls (as the test encoder's and the sample writer's callers do); and the
// library's calls leave the program's object in place.
TEST(ConfigurationObject, IsTheLibrarysOwnWhateverElseTheProgramMakes) {
    const SampleSetup setup = k2g_setup();
    const char* const script = "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";
    const auto bytes = padded_kb(encode(setup, script));
    const zeptl_zeptc_st record = config_record(setup);
    const zeptl_zeptc_st k1g_record = config_record(SampleSetup{});
    const std::string zeptc_path = scratch_file("own_k2g.zeptc");
    {
        const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(setup);
        zept::CZeptConfigRegs& regs = *made_regs;
        std::FILE* f = std::fopen(zeptc_path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        zept::write_zeptc(f, regs, "test", ZEPTL_CRSV_HOT);
        std::fclose(f);
    }
    zept::test::ZeptSample s;
    s.script = script;
    const std::string zept_path = scratch_file("own_k2g.zept");
    write_sample(zept_path, setup, s);

    struct Road {
        const char* name;
        std::function<zeptl_return_et()> apply;
    };
    const Road roads[] = {
        {"record", [&] { return zeptdl_set_zeptconfig(&record, 80e6f); }},
        {"zeptc file", [&] { return zeptdl_set_zeptconfig_with_file(zeptc_path.c_str()); }},
        {"zept file", [&] { return zeptdl_zept_file_load(zept_path.c_str()); }},
    };
    const auto decode = [&bytes] {
        return zeptdl_decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024),
                             ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(zeptdl_set_zeptconfig(&k1g_record, 0), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(road.apply(), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        const zept::CZeptConfigRegs* own = zept::g_decoder_context.config();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->device_type(), qv2fx_id);
        ASSERT_EQ(decode(), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        const std::vector<zeptdl_msg_st> expected = all_messages();
        ASSERT_FALSE(expected.empty());

        // A generation-3 object of the program's: the library's decoding does not change.
        const std::unique_ptr<zept::CZeptConfigRegs> made_other = make_config(k3g_setup());
        zept::CZeptConfigRegs& other = *made_other;
        EXPECT_EQ(zept::g_decoder_context.config(), own);
        ASSERT_EQ(decode(), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        expect_same_messages(all_messages(), expected);

        // The library takes a configuration again: the program's object stays as it was.
        ASSERT_EQ(road.apply(), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        EXPECT_EQ(other.device_type(), qv3fx_id);
        ASSERT_EQ(decode(), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        expect_same_messages(all_messages(), expected);
    }
}

TEST(LastData, OnlyTheLibrarysOwnTraceBufferIsKept) {
    const auto bytes = padded_kb(
        encode(SampleSetup{}, "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n"));
    zept::test::ZeptSample s;
    s.stream = std::vector<uint8_t>(bytes.begin(), bytes.begin() + 64);
    const std::string path = scratch_file("last_data.zept");
    write_sample(path, SampleSetup{}, s);

    ASSERT_EQ(zeptdl_zept_file_load(path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    EXPECT_NE(zept::g_decoder_context.last_data(), nullptr);
    EXPECT_EQ(zept::g_decoder_context.last_data(), zept::g_decoder_context.trace_buffer());
    EXPECT_EQ(zept::g_decoder_context.last_size(), 64u);
    // A caller's buffer is read during the call only.
    EXPECT_EQ(zeptdl_decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE), ZEPTL_RET_SUCCESS);
    EXPECT_EQ(zept::g_decoder_context.last_data(), nullptr);
    EXPECT_EQ(zept::g_decoder_context.last_size(), 0u);
}

TEST(TraceBuffer, ALaterLoadReusesTheStorageOfALargerFile) {
    const char* const write = "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\n";
    zept::test::ZeptSample small;
    small.script = std::string("time 5\n") + write + "eot\n";
    zept::test::ZeptSample large;
    large.script = "time 5\n";
    for (int i = 0; i < 2000; ++i) large.script += write;
    large.script += "eot\n";
    const std::string small_path = scratch_file("small.zept");
    const std::string large_path = scratch_file("large.zept");
    write_sample(small_path, SampleSetup{}, small);
    write_sample(large_path, SampleSetup{}, large);

    ASSERT_EQ(zeptdl_zept_file_load(small_path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    const std::vector<zeptdl_msg_st> expected = all_messages();
    const uint32_t small_size = zept::g_decoder_context.last_size();
    ASSERT_EQ(zeptdl_zept_file_load(large_path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    const uint8_t* storage = zept::g_decoder_context.trace_buffer();
    const size_t capacity = zept::g_decoder_context.trace_buffer_capacity();
    ASSERT_GT(capacity, small_size);

    // The small file again: in the large file's storage, and only its own data is decoded.
    ASSERT_EQ(zeptdl_zept_file_load(small_path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    EXPECT_EQ(zept::g_decoder_context.trace_buffer(), storage);
    EXPECT_EQ(zept::g_decoder_context.trace_buffer_capacity(), capacity);
    EXPECT_EQ(zept::g_decoder_context.last_data(), storage);
    EXPECT_EQ(zept::g_decoder_context.last_size(), small_size);
    expect_same_messages(all_messages(), expected);
}

TEST(ArtiVariables, AreLookedUpAgainByEveryLoadAndDecoding) {
    const auto bytes = padded_kb(encode(SampleSetup{}, "time 5\neot\n"));
    zept::test::ZeptSample s;
    s.symbols_section = true;
    s.data_symbols = {{0x70000100, 4, "arti_os_trace"}, {0x70000104, 4, "arti_rte_trace"}};
    s.script = "time 5\nDTU_SPB.DTW a=0x3FF b=0x70000100 d=0x12 size=4\neot\n";
    const std::string path = scratch_file("arti.zept");
    write_sample(path, SampleSetup{}, s);

    // The context keeps the addresses without the alias bit 29.
    ASSERT_EQ(zeptdl_zept_file_load(path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    EXPECT_EQ(zept::g_arti_context.os_address(), 0x50000100u);
    EXPECT_EQ(zept::g_arti_context.rte_address(), 0x50000104u);
    EXPECT_EQ(zept::g_arti_context.rteapi_address(), 0u);
    // The symbols go; the next decoding (also a refused one) looks again and finds nothing.
    zeptdl_elf_file_unload_all();
    EXPECT_EQ(zept::g_arti_context.os_address(), 0x50000100u);
    EXPECT_EQ(zeptdl_decode(bytes.data(), 20481, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
              ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    EXPECT_EQ(zept::g_arti_context.os_address(), 0u);
    // A load that fails after opening its file refreshes too.
    ASSERT_EQ(zeptdl_zept_file_load(path.c_str()), ZEPTL_RET_SUCCESS);
    zeptdl_elf_file_unload_all();
    const std::string garbage = scratch_file("garbage.zept");
    write_bytes(garbage, {'x', '\n'});
    EXPECT_EQ(zeptdl_zept_file_load(garbage.c_str()), ZEPTL_RET_ERROR_TRACE_FILE);
    EXPECT_EQ(zept::g_arti_context.os_address(), 0u);
}

TEST(FunctionNames, StayValidAfterTheSymbolsAreUnloaded) {
    zept::test::ZeptSample s;
    s.symbols_section = true;
    s.code_symbols = {{0x80000100, 0x40, "loop"}};
    s.code_section = true;
    s.code = {{0xA0000100, 0x0000, 2}, {0xA0000102, 0x0000000B, 4}};
    s.script = "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\neot\n";
    const std::string path = scratch_file("names.zept");
    write_sample(path, SampleSetup{}, s);
    ASSERT_EQ(zeptdl_zept_file_load(path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();

    const zept::MessageList& list = zept::g_decoder_context.list();
    auto name_of_first_flow = [&list]() -> std::string {
        for (uint32_t j = 0; j < list.raw_count(); ++j) {
            const char* name = list.post_processor().function_name(list.flow()[j]);
            if (name != nullptr && std::string(name) == "loop") return name;
        }
        return "";
    };
    ASSERT_EQ(name_of_first_flow(), "loop");
    zeptdl_elf_file_unload_all();
    EXPECT_EQ(name_of_first_flow(), "loop");
    EXPECT_EQ(zeptdl_elf_file_load(scratch_file("no such.elf").c_str(), 0),
              ZEPTL_RET_ERROR_ELF_FILE);
    EXPECT_EQ(name_of_first_flow(), "loop");
    // The symbol is gone from the queries.
    const char* name = nullptr;
    unsigned start = 0, size = 0;
    EXPECT_EQ(zeptdl_get_code_symbol(192, 0x80000100, &name, &start, &size), 0u);
}

// A caller reads a listing line by line: line 0 builds it, the later lines come from it. The text
// rows and the trace-file writer render texts of their own; between the caller's lines they leave
// the caller's listing as it was.
TEST(Listings, StayTheCallersBesideTextRowsAndTraceFileWrites) {
    zept::test::ZeptSample s;
    s.symbols_section = true;
    s.code_symbols = {{0x80000100, 0x40, "loop"}};
    s.code_section = true;
    s.code = {{0xA0000100, 0x0000, 2}, {0xA0000102, 0x0000, 2}, {0xA0000104, 0x0000, 2},
              {0xA0000106, 0x0000, 2}, {0xA0000108, 0x0000, 2}, {0xA000010A, 0x0000, 2},
              {0xA000010C, 0x0000, 2}};
    s.script = "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\nPTU_TCX.IPI b=8\neot\n";
    const std::string path = scratch_file("listings.zept");
    write_sample(path, SampleSetup{}, s);
    ASSERT_EQ(zeptdl_zept_file_load(path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    const std::vector<zeptdl_msg_st> msgs = all_messages();
    ASSERT_EQ(msgs.size(), 4u);

    zeptdl_msg_str_st texts{};
    // Line 1 of the listings of messages 1 and 2, each read right after its line 0.
    std::string line_1[3];
    for (int i : {1, 2}) {
        ASSERT_GE(zeptdl_get_msg_str(&msgs[i], ZEPTDL_MSO_BSCA, 0, &texts), 2u) << i;
        zeptdl_get_msg_str(&msgs[i], ZEPTDL_MSO_BSCA, 1, &texts);
        line_1[i] = texts.addr;
    }
    ASSERT_NE(line_1[1], line_1[2]);

    std::vector<char> rows(zept::text_row_buffer_size);
    ASSERT_EQ(zeptdl_get_msg_str(&msgs[1], ZEPTDL_MSO_BSCA, 0, &texts), 2u);
    ASSERT_GT(
        zept::g_decoder_context.format_text_rows(2, rows.data(), zept::text_row_buffer_size, false),
        0u);
    zeptdl_get_msg_str(&msgs[1], ZEPTDL_MSO_BSCA, 1, &texts);
    EXPECT_EQ(texts.addr, line_1[1]);

    ASSERT_EQ(zeptdl_get_msg_str(&msgs[1], ZEPTDL_MSO_BSCA, 0, &texts), 2u);
    ASSERT_EQ(zept::g_decoder_context.write_zept_file(scratch_file("listings_copy.zept").c_str(),
                                                      true, false, nullptr),
              0);
    zeptdl_get_msg_str(&msgs[1], ZEPTDL_MSO_BSCA, 1, &texts);
    EXPECT_EQ(texts.addr, line_1[1]);
}

}  // namespace
}  // namespace zept_dl_test
