// Buffer registers written directly with zeptcl_set_reg to values that zeptcl_set_recbuf does not
// write: the saved file holds them as the setter writes the buffer they describe, so that the
// library's own file loads, zept_decoder loads it too, the loaded file saves the same file again,
// and zeptcl_get_recbuf reads the same buffer before the save and after the load. One table, with
// what the file holds and what is read.
#include <map>

#include "configurator_library.h"
#include "zept_decoder.h"

namespace {

using namespace zept_test;

// zept_decoder's loading of a configuration file, looked up by name in its shared object.
decltype(&::zeptdl_set_zeptconfig_with_file) decoder_load_zeptc() {
    static void* handle = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<decltype(&::zeptdl_set_zeptconfig_with_file)>(
        dlsym(handle, "zeptdl_set_zeptconfig_with_file"));
}

std::string text_of(const zctrl_recbuf_ctrl_st& b) {
    char text[128];
    std::snprintf(text, sizeof text, "{%u, %u, 0x%08X, %u, %u, %u}", b.addr_kb_start, b.size_kb,
                  b.base_addr, b.zctrl_recbuf, b.zctrl_tritra, b.trace_memory);
    return text;
}

enum class Before { fresh, loaded, buffer };

struct Case {
    const char* label;
    uint32_t device;
    Before before;
    zctrl_recbuf_ctrl_st buffer;  // the buffer set before the write (Before::buffer)
    uint32_t address;
    uint32_t value;
    // Lines the saved file holds (address, value); a value 0 with `absent` means no line, the
    // register's default 0.
    std::vector<std::pair<uint32_t, uint32_t>> lines;
    std::vector<uint32_t> absent;
    zctrl_recbuf_ctrl_st reads;  // zeptcl_get_recbuf before the save and after the load
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class WrittenBufferRegisters : public ::testing::TestWithParam<Case> {};

constexpr zctrl_recbuf_ctrl_st not_described = {0, 0, 0, ZCTRL_RECBUF_COMPLEX, ZCTRL_TRITRA_COMPLEX,
                                                0};
constexpr zctrl_recbuf_ctrl_st tcm_8k_at_30 = {0, 8, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 1};

// clang-format off
const Case cases[] = {
    // Generation 3: a top that is no whole 4 KB gives a marker off the word, which no loader
    // takes; a bottom other than 0 is no buffer of the setter's, and the device's trace set-up
    // refuses it.
    {"QV3Fx TBUF1 top 0x3FFD", qv3fx_id, Before::fresh, {}, 0xFA04020C, 0x3FFD,
     {{0xFA04020C, 0x3FFF}, {0xFA053000, 0xFFFFFFFF}, {0xFA00020C, 0xFFF}}, {}, not_described},
    {"QV3Fx TBUF1 top 0x3FFE", qv3fx_id, Before::fresh, {}, 0xFA04020C, 0x3FFE,
     {{0xFA04020C, 0x3FFF}, {0xFA053000, 0xFFFFFFFF}}, {}, not_described},
    {"QV3Gx TBUF0 top 0x3FFD", qv3gx_id, Before::fresh, {}, 0xFA00020C, 0x3FFD,
     {{0xFA00020C, 0x3FFF}, {0xFA013000, 0xFFFFFFFF}, {0xFA04020C, 0xFFF}}, {}, not_described},
    {"QV3Gx TBUF0 top 0x1001", qv3gx_id, Before::fresh, {}, 0xFA00020C, 0x1001,
     {{0xFA00020C, 0xFFF}, {0xFA010000, 0xFFFFFFFF}}, {}, not_described},
    {"QV3Gx TBUF0 top 0x2002", qv3gx_id, Before::fresh, {}, 0xFA00020C, 0x2002,
     {{0xFA00020C, 0x1FFF}, {0xFA011000, 0xFFFFFFFF}}, {}, not_described},
    {"generation-3 family TBUF0 top 0x3FFD", 0x0A30ED83, Before::fresh, {}, 0xFA00020C, 0x3FFD,
     {{0xFA00020C, 0x3FFF}, {0xFA013000, 0xFFFFFFFF}}, {}, not_described},
    {"QV3Fx TBUF0 bottom 0x18E6 under a whole buffer", qv3fx_id, Before::buffer,
     {0, 0, 0, ZCTRL_RECBUF_STOP_FULL, 0, 4}, 0xFA000204, 0x18E6,
     {{0xFA00020C, 0x7FFF}, {0xFA04020C, 0x3FFF}, {0xFA010000, 0xFFFFFFFF}}, {0xFA000204},
     {0, 48, 0xFA010000, ZCTRL_RECBUF_STOP_FULL, ZCTRL_TRITRA_END, 4}},
    {"QV3Fx circular TBUF1 bottom 0x800", qv3fx_id, Before::buffer,
     {0, 0, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 4}, 0xFA040204, 0x800,
     {{0xFA00020C, 0x7FFF}, {0xFA04020C, 0x3FFF}, {0xFA000208, 0x4C00}, {0xFA040208, 0x2400}},
     {0xFA040204}, {0, 48, 0xFA010000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 4}},
    {"QV3Fx circular TBUF1 top 0x1001, below its pretrigger", qv3fx_id, Before::buffer,
     {0, 0, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 4}, 0xFA04020C, 0x1001,
     {{0xFA00020C, 0x7FFF}, {0xFA04020C, 0x3FFF}, {0xFA000208, 0x4C00}, {0xFA040208, 0x2400}},
     {}, {0, 48, 0xFA010000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 4}},
    {"QV3Gx system memory top 0x3FFD", qv3gx_id, Before::buffer,
     {0, 64, 0x90000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 8}, 0xFA00020C, 0x3FFD,
     {{0xFA00020C, 0x7FFF}, {0xFA04020C, 0x7FFF}, {0xFA101040, 0x400000}, {0xFA000208, 0x4C00},
      {0xFA040208, 0x4C00}},
     {}, {0, 64, 0x90000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 8}},
    // Generations 1 and 2: the object read another buffer than the file, which is the device's.
    {"QV1Cx loaded default buffer, top 0x120FF", qv1cx_id, Before::loaded, {}, 0xF90E820C,
     0x120FF, {{0xF90E8204, 0xE000}, {0xF90E820C, 0x11FFF}}, {},
     {0, 16, 0x9F100000, ZCTRL_RECBUF_COMPLEX, ZCTRL_TRITRA_END, 2}},
    {"QV1Cx fresh, top 0x1FEF", qv1cx_id, Before::fresh, {}, 0xF90E820C, 0x1FEF,
     {{0xF90E820C, 0x1FFF}}, {0xF90E8204},
     {0, 8, 0x9F000000, ZCTRL_RECBUF_COMPLEX, ZCTRL_TRITRA_END, 1}},
    {"QV1FxED 16 KB TCM buffer, bottom 0x3800", qv1fx_id, Before::buffer,
     {0, 16, 0, ZCTRL_RECBUF_STOP_FULL, 0, 1}, 0xF90E8204, 0x3800,
     {{0xF90E8204, 0x4000}, {0xF90E820C, 0x5FFF}}, {},
     {16, 8, 0x9F000000, ZCTRL_RECBUF_STOP_FULL, ZCTRL_TRITRA_END, 1}},
    // A circular buffer's FIFOPRE beyond the buffer goes out as the setter writes the position
    // it reads as; one inside that the setter writes goes out as it is.
    {"QV1FxED FIFOPRE 0xFFFFFFFF", qv1fx_id, Before::buffer, tcm_8k_at_30, 0xF90E8208,
     0xFFFFFFFF, {{0xF90E8208, 0x1FE0}}, {},
     {0, 8, 0x9F000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_END, 1}},
    {"QV1FxED FIFOPRE 0x3000", qv1fx_id, Before::buffer, tcm_8k_at_30, 0xF90E8208, 0x3000,
     {{0xF90E8208, 0x1FE0}}, {}, {0, 8, 0x9F000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_END, 1}},
    {"QV1FxED FIFOPRE 0x1340, the setter's 60 %", qv1fx_id, Before::buffer, tcm_8k_at_30,
     0xF90E8208, 0x1340, {{0xF90E8208, 0x1340}}, {},
     {0, 8, 0x9F000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_90, 1}},
    {"QV2Fx FIFOPRE 0xFFFFFFFF", qv2fx_id, Before::buffer, tcm_8k_at_30, 0xFA010208, 0xFFFFFFFF,
     {{0xFA010208, 0x1FE0}}, {}, {0, 8, 0xB9000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_END, 1}},
    {"QV2Gx mini module FIFOPRE 0xFFFFFFFF", qv2gx_id, Before::buffer, tcm_8k_at_30, 0xFB718208,
     0xFFFFFFFF, {{0xFB718208, 0x1FE0}}, {},
     {0, 8, 0x98000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_END, 3}},
};
// clang-format on

TEST_P(WrittenBufferRegisters, FileHoldsTheSettersBufferAndReadsAsTheObject) {
    const Case& c = GetParam();
    Configurator& cl = lib();
    const std::string file = scratch_dir() + "/written.zeptc";
    init_device(c.device);
    if (c.before == Before::loaded) {
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
    } else if (c.before == Before::buffer) {
        ASSERT_ZEPT_OK(cl.set_recbuf(&c.buffer));
    }
    ASSERT_ZEPT_OK(cl.set_reg(c.address, c.value));
    uint32_t kept = 0;
    ASSERT_ZEPT_OK(cl.get_reg(c.address, &kept));
    EXPECT_EQ(kept, c.value) << "the object keeps the register as written";

    zctrl_recbuf_ctrl_st reads{};
    ASSERT_ZEPT_OK(cl.get_recbuf(&reads));
    EXPECT_EQ(text_of(reads), text_of(c.reads)) << "before the save";

    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
    std::map<uint32_t, uint32_t> saved;
    for (const auto& [address, value] : register_lines(read_lines(file))) saved[address] = value;
    for (const auto& [address, value] : c.lines) {
        ASSERT_EQ(saved.count(address), 1u) << std::hex << address;
        EXPECT_EQ(saved.at(address), value) << std::hex << address;
    }
    for (uint32_t address : c.absent) EXPECT_EQ(saved.count(address), 0u) << std::hex << address;
    for (const auto& [address, value] : saved) EXPECT_EQ(address % 4, 0u) << std::hex << address;

    init_device(qv2fx_id);
    ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
    ASSERT_ZEPT_OK(cl.get_recbuf(&reads));
    EXPECT_EQ(text_of(reads), text_of(c.reads)) << "after the load";
    const std::string again = scratch_dir() + "/again.zeptc";
    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, again.c_str()));
    EXPECT_EQ(read_lines(again), read_lines(file)) << "the loaded file saves itself";

    const auto load = decoder_load_zeptc();
    ASSERT_NE(load, nullptr) << dlerror();
    EXPECT_EQ(load(file.c_str()), ZEPTL_RET_SUCCESS) << "zept_decoder loads the file";
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenBufferRegisters, ::testing::ValuesIn(cases));

}  // namespace
