// Trace setup from configuration records, most of them made by zept_configurator: recording mode,
// buffer kind, size and place, and every refusal.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compact_record.h"
#include "recorder/trace_setup.h"
#include "zept_configurator.h"
#include "tests/devices.h"

namespace zept::recorder {
namespace {

using zept_test::make_record;

// Opens the configurator library when the object is built and looks up its entry points by name.
// Members are initialised in declaration order, so handle must stay declared first for the lookups
// below to see it. If the library did not load, every pointer stays null.
struct Configurator {
    void* handle = dlopen(ZEPT_CONFIGURATOR_LIB, RTLD_NOW | RTLD_LOCAL);
    decltype(&zeptcl_init) init = fn<decltype(&zeptcl_init)>("zeptcl_init");
    decltype(&zeptcl_get_zeptconfig) get =
        fn<decltype(&zeptcl_get_zeptconfig)>("zeptcl_get_zeptconfig");
    decltype(&zeptcl_get_recbuf) get_recbuf = fn<decltype(&zeptcl_get_recbuf)>("zeptcl_get_recbuf");
    decltype(&zeptcl_set_recbuf) set_recbuf = fn<decltype(&zeptcl_set_recbuf)>("zeptcl_set_recbuf");
    decltype(&zeptcl_get_error) error = fn<decltype(&zeptcl_get_error)>("zeptcl_get_error");

    template <typename F>
    F fn(const char* name) {
        // dlsym's void* is cast to the declared function type F. Without a handle the lookup is
        // skipped.
        return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
};

// One instance for the whole test program. The library is opened on first use and every test
// shares its state, including the device chosen by the latest init.
Configurator& conf() {
    static Configurator c;
    return c;
}

using namespace zept_devices;
// The values passed as trace_memory. In the generation-3 table the expected buffer_kind equals
// them: 4 for the trace buffer, 8 for system RAM.
constexpr uint32_t mem_tbuf = 4, mem_ram = 8;

// The configuration record of a device with a recording buffer in `memory` and `mode`, and its
// clean-up record.
std::pair<zeptl_zeptc_st, zeptl_zeptc_st> record_of(uint32_t device, uint32_t mode,
                                                    uint32_t memory) {
    // Zero-initialised, so a record the configurator does not hand back stays all zero.
    std::pair<zeptl_zeptc_st, zeptl_zeptc_st> out{};
    EXPECT_NE(conf().handle, nullptr) << dlerror();
    EXPECT_EQ(conf().init(device), ZEPTL_RET_SUCCESS);
    zctrl_recbuf_ctrl_st rb{};
    conf().get_recbuf(&rb);
    // The settings read by get_recbuf are kept except for the mode, the trigger setting and the
    // memory, so each case varies only those.
    rb.zctrl_recbuf = mode;
    rb.zctrl_tritra = 0;
    rb.trace_memory = memory;
    // Only a RAM buffer gets a place and a size: 64 KB at 0x90000000. The generation-3 cases
    // expect exactly these back as size_kb and trace_ram_address.
    if (memory == mem_ram) {
        rb.base_addr = 0x90000000;
        rb.size_kb = 64;
    }
    EXPECT_EQ(conf().set_recbuf(&rb), ZEPTL_RET_SUCCESS) << conf().error();
    const zeptl_zeptc_st* config = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    EXPECT_EQ(conf().get(ZEPTL_CRSV_HOT, &config, &cleanup), ZEPTL_RET_SUCCESS);
    // Copied by value, so the caller keeps the pair even after a later init call on the shared
    // configurator.
    if (config != nullptr) out.first = *config;
    if (cleanup != nullptr) out.second = *cleanup;
    return out;
}

struct Result {
    uint32_t rc;
    std::string text;
};

Result apply(TraceConfig& tc, const zeptl_zeptc_st* config, const zeptl_zeptc_st* cleanup) {
    // Seeded with a marker so a test can tell whether set_config wrote the text. A null text
    // becomes "(null)" so it can be compared as a string.
    const char* text = "unset";
    const uint32_t rc = set_config(tc, config, cleanup, &text);
    return {rc, text != nullptr ? text : "(null)"};
}

// The configurator's FIFO setting on generation 3 leaves the mode byte of MCXACT29 at 0, which is
// the continuous mode 3.
struct K3gCase {
    uint32_t device;
    uint32_t recbuf;
    uint32_t memory;
    uint32_t mode;
    uint32_t kind;
    uint32_t size_kb;
};

// Every configurator record must give a valid setup with the listed mode (0 stop-full, 1 circular,
// 3 FIFO), buffer kind and size. The trace-buffer size depends on the device (16, 32 or 48 KB); a
// RAM buffer takes the 64 KB that record_of asks for.
TEST(TraceSetup, Generation3PerBlockCountAndBuffer) {
    const K3gCase cases[] = {
        {qv3bx_id, ZCTRL_RECBUF_STOP_FULL, mem_tbuf, 0, 4, 16},
        {qv3bx_id, ZCTRL_RECBUF_CIRCULAR, mem_tbuf, 1, 4, 16},
        {qv3bx_id, ZCTRL_RECBUF_STOP_FULL, mem_ram, 0, 8, 64},
        {qv3bx_id, ZCTRL_RECBUF_FIFO_IFTG, mem_tbuf, 3, 4, 16},
        {qv3ex_id, ZCTRL_RECBUF_STOP_FULL, mem_tbuf, 0, 4, 32},
        {qv3ex_id, ZCTRL_RECBUF_CIRCULAR, mem_tbuf, 1, 4, 32},
        {qv3ex_id, ZCTRL_RECBUF_STOP_FULL, mem_ram, 0, 8, 64},
        {qv3ex_id, ZCTRL_RECBUF_FIFO_IFTG, mem_tbuf, 3, 4, 32},
        {qv3fx_id, ZCTRL_RECBUF_STOP_FULL, mem_tbuf, 0, 4, 48},
        {qv3fx_id, ZCTRL_RECBUF_CIRCULAR, mem_tbuf, 1, 4, 48},
        {qv3fx_id, ZCTRL_RECBUF_STOP_FULL, mem_ram, 0, 8, 64},
        {qv3fx_id, ZCTRL_RECBUF_FIFO_IFTG, mem_tbuf, 3, 4, 48},
    };
    for (const K3gCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << c.device << " recbuf " << c.recbuf << " memory " << c.memory);
        const auto [config, cleanup] = record_of(c.device, c.recbuf, c.memory);
        EXPECT_EQ(config.zept_device, 0x0A30ED83u);
        TraceConfig tc;
        const Result r = apply(tc, &config, &cleanup);
        EXPECT_EQ(r.rc, uint32_t{ZEPTL_RET_SUCCESS}) << r.text;
        EXPECT_TRUE(tc.valid);
        EXPECT_EQ(tc.setup.trace_mode, c.mode);
        EXPECT_EQ(tc.setup.buffer_kind, c.kind);
        EXPECT_EQ(tc.setup.size_kb, c.size_kb);
        // fifo_bottom stays 0 in every generation-3 case, in line with the refusal of a non-zero
        // FIFOBOT on module 1.
        EXPECT_EQ(tc.setup.fifo_bottom, 0u);
        EXPECT_EQ(tc.setup.trace_ram_address, c.memory == mem_ram ? 0x90000000u : 0xFA010000u);
    }
}

TEST(TraceSetup, Generation2FifoModeIsContinuous) {
    // tc is reused: the hand-made record applied below replaces this setup.
    const auto [config, cleanup] = record_of(qv2fx_id, ZCTRL_RECBUF_FIFO_IFTG, mem_tbuf);
    TraceConfig tc;
    const Result r = apply(tc, &config, &cleanup);
    EXPECT_EQ(r.rc, uint32_t{ZEPTL_RET_SUCCESS}) << r.text;
    EXPECT_EQ(tc.setup.trace_mode, 2u);
    EXPECT_EQ(tc.setup.emem_control_base, 0xFA006000u);

    // MCXACT29 80 with MCXACT31 0, by hand.
    const zeptl_zeptc_st k2 = make_record(0x0A20ED83, qv2fx_id,
                                          {{0xFA006020, 1},
                                           {0xFA010204, 0x3E000},
                                           {0xFA01020C, 0x41FFF},
                                           {0xFA0108F4, 80},
                                           {0xFA0108FC, 0}});
    // Worked example. FIFOBOT 0x3E000 / 1024 = 248 KB gives offset_kb 0xF8. 0x41FFF − 0x3E000 + 1
    // = 0x4000 bytes gives 16 KB. The range from 248 KB to 264 KB crosses the 256 KB boundary, so
    // both tile bits are set.
    EXPECT_EQ(apply(tc, &k2, &k2).rc, uint32_t{ZEPTL_RET_SUCCESS});
    EXPECT_EQ(tc.setup.trace_mode, 2u);
    EXPECT_EQ(tc.setup.buffer_kind, 1u);
    EXPECT_EQ(tc.setup.size_kb, 16u);
    EXPECT_EQ(tc.setup.offset_kb, 0xF8u);
    EXPECT_EQ(tc.setup.trace_ram_address, 0xB9000000u);
    EXPECT_EQ(tc.setup.tile_mask, 0x3u);  // 256 KB tiles 0 and 1
}

TEST(TraceSetup, Generation1TilesOfTheEmemFifo) {
    // The record is applied as its own clean-up, as in the other hand-made cases; only the
    // configuration side is checked.
    const zeptl_zeptc_st k1 = make_record(0x0A00ED83, qv1fx_id,
                                          {{0xF90E6020, 0x55555557},
                                           {0xF90E8204, 0x10000},
                                           {0xF90E820C, 0x2FFFF},
                                           {0xF90E88F4, 224}});
    TraceConfig tc;
    const Result r = apply(tc, &k1, &k1);
    EXPECT_EQ(r.rc, uint32_t{ZEPTL_RET_SUCCESS}) << r.text;
    // 0x2FFFF − 0x10000 + 1 = 0x20000 bytes is 128 KB, and the bottom 0x10000 / 1024 gives the 64
    // KB offset.
    EXPECT_EQ(tc.setup.size_kb, 128u);
    EXPECT_EQ(tc.setup.offset_kb, 64u);
    EXPECT_EQ(tc.setup.tile_mask, 0x6u);
    EXPECT_EQ(tc.setup.buffer_kind, 1u);
    EXPECT_EQ(tc.setup.trace_mode, 0u);
    EXPECT_EQ(tc.setup.trace_ram_address, 0x9F000000u);
}

// The configurator's own generation-1 records. The third id is the one the refusal "EMEM on the
// mini module" uses, and it yields buffer kind 3. Only a non-zero size is checked here.
TEST(TraceSetup, Generation1RecordsOfTheConfigurator) {
    struct Case {
        uint32_t device, recbuf, memory, mode, kind;
    } cases[] = {
        {qv1fx_id, ZCTRL_RECBUF_STOP_FULL, mem_tbuf, 0, 1},
        {qv1fx_id, ZCTRL_RECBUF_FIFO_IFTG, mem_tbuf, 2, 2},
        {0x0A00DD83, ZCTRL_RECBUF_STOP_FULL, mem_tbuf, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.device << " " << c.recbuf);
        const auto [config, cleanup] = record_of(c.device, c.recbuf, c.memory);
        TraceConfig tc;
        const Result r = apply(tc, &config, &cleanup);
        EXPECT_EQ(r.rc, uint32_t{ZEPTL_RET_SUCCESS}) << r.text;
        EXPECT_EQ(tc.setup.trace_mode, c.mode);
        EXPECT_EQ(tc.setup.buffer_kind, c.kind);
        EXPECT_GT(tc.setup.size_kb, 0u);
    }
}

TEST(TraceSetup, Generation3TbufSizeFromBothTops) {
    const zeptl_zeptc_st k3 = make_record(
        0x0A30ED83, qv3fx_id,
        {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 0xE0}, {0xFA0408F4, 0xE0}});
    TraceConfig tc;
    // Both modules' tops count: (0x3FFF + 1) + (0x3FFF + 1) = 0x8000 bytes, which is 32 KB.
    EXPECT_EQ(apply(tc, &k3, &k3).rc, uint32_t{ZEPTL_RET_SUCCESS});
    EXPECT_EQ(tc.setup.buffer_kind, 4u);
    EXPECT_EQ(tc.setup.size_kb, 32u);
    EXPECT_EQ(tc.setup.trace_ram_address, 0xFA010000u);

    // A present module whose top is not listed has its reset value 0xFFF.
    const zeptl_zeptc_st one = make_record(
        0x0A30ED83, qv3fx_id, {{0xFA00020C, 0x7FFF}, {0xFA0008F4, 0xE0}, {0xFA0408F4, 0xE0}});
    EXPECT_EQ(apply(tc, &one, &one).rc, uint32_t{ZEPTL_RET_SUCCESS});
    // (0x8000 + 0x1000) / 1024 = 36 KB. Module 1 contributes its reset top even though the record
    // does not list it.
    EXPECT_EQ(tc.setup.size_kb, (0x7FFFu + 0xFFF + 2) / 1024);
    // On a four-block device the absent module 1 counts 31, whatever a record says of it.
    const zeptl_zeptc_st ex = make_record(
        0x0A30ED83, qv3ex_id, {{0xFA00020C, 0x7FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 0xE0}});
    EXPECT_EQ(apply(tc, &ex, &ex).rc, uint32_t{ZEPTL_RET_SUCCESS});
    // Only module 0's 0x8000 bytes decide the size. Had module 1's listed top 0x3FFF counted, the
    // result would be 48 KB.
    EXPECT_EQ(tc.setup.size_kb, 32u);
    EXPECT_EQ(tc.setup.trace_mode, 0u);
    // An unknown device takes the family's rules (six blocks: both modules).
    const zeptl_zeptc_st fam = make_record(
        0x0A30ED83, 0,
        {{0xFA00020C, 0x7FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 0xE0}, {0xFA0408F4, 0xE0}});
    EXPECT_EQ(apply(tc, &fam, &fam).rc, uint32_t{ZEPTL_RET_SUCCESS});
    // 0x8000 + 0x4000 bytes = 48 KB: both modules are counted even though device_type is 0.
    EXPECT_EQ(tc.setup.size_kb, 48u);
}

// The values start far from their addresses (vsi 1500). The stored copies must pack them directly
// after the addresses.
TEST(TraceSetup, CopiesAreCompact) {
    zeptl_zeptc_st loose{};
    loose.zept_device = 0x0A30ED83;
    loose.device_type = qv3fx_id;
    loose.num_reg = 4;
    loose.vsi = 1500;
    const uint32_t addr[4] = {0xFA00020C, 0xFA04020C, 0xFA0008F4, 0xFA0408F4};
    const uint32_t val[4] = {0x3FFF, 0x3FFF, 0xE0, 0xE0};
    for (int i = 0; i < 4; ++i) {
        loose.reg_data[i] = addr[i];
        loose.reg_data[1500 + i] = val[i];
    }
    // Lies just past the four values; a copy that honours num_reg never carries it.
    loose.reg_data[1500 + 4] = 0xDEAD;  // not part of the record
    TraceConfig tc;
    ASSERT_EQ(apply(tc, &loose, &loose).rc, 0u);
    ASSERT_NE(tc.config, nullptr);
    // Packing moves the values right after the addresses, so vsi becomes num_reg, 4.
    EXPECT_EQ(tc.config->vsi, 4u);
    EXPECT_EQ(tc.config->num_reg, 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tc.config->reg_data[i], addr[i]);
        EXPECT_EQ(tc.config->reg_data[4 + i], val[i]);
    }
    // The slot after the packed eight entries stays zero, so the 0xDEAD sentinel was not copied.
    EXPECT_EQ(tc.config->reg_data[8], 0u);
    // The clean-up copy is packed the same way.
    EXPECT_EQ(tc.cleanup->vsi, 4u);
}

struct Refusal {
    const char* name;
    zeptl_zeptc_st record;
    uint32_t rc;
    const char* text;
};

// Worked cases from the table. "top below bottom" has top 0xFFFF under bottom 0x10000. "RAM of
// size 0" has top 0x2FF, and 0x300 bytes / 1024 rounds down to 0 KB.
TEST(TraceSetup, RefusalsHaveTheirTexts) {
    zeptl_zeptc_st big = make_record(0x0A30ED83, qv3fx_id, {});
    // 1501 registers is more than the record holds, so the record is refused on its counts alone.
    big.num_reg = 1501;
    big.vsi = 1501;
    zeptl_zeptc_st shifted = make_record(0x0A30ED83, qv3fx_id, {{0xFA00020C, 0x3FFF}});
    // vsi 3000 puts the single value past the end of the record.
    shifted.vsi = 3000;
    // clang-format off
    const std::vector<Refusal> cases = {
        {"too many registers", big, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "num_reg or vsi of the zeptc record exceeds the record"},
        {"values beyond the record", shifted, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "num_reg or vsi of the zeptc record exceeds the record"},
        {"no FIFO top", make_record(0x0A00ED83, qv1fx_id, {{0xF90E6020, 1}, {0xF90E8204, 0x10000}}), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "Invalid FIFOBOT and FIFOTOP configuration"},
        {"top below bottom", make_record(0x0A00ED83, qv1fx_id, {{0xF90E6020, 1}, {0xF90E8204, 0x10000},
                                                                 {0xF90E820C, 0xFFFF}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "Invalid FIFOBOT and FIFOTOP configuration"},
        {"EMEM on the mini module", make_record(0x0A00DD83, qv1fx_id, {{0xF90E6020, 1}, {0xF910020C, 0x1FFF}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "Inconsistent configuration with EMEM SFRs for miniZEPT"},
        {"no EMEM on the full module", make_record(0x0A20ED83, qv2fx_id, {{0xFA01020C, 0x3FFF}}), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "No EMEM configuration found in ZEPT configuration"},
        {"FIFOBOT of module 1", make_record(0x0A30ED83, qv3fx_id, {{0xFA040204, 0x1000}, {0xFA00020C, 0x3FFF}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "FIFOBOT should be 0 for TRIF and TBUF usage"},
        {"RAM tops differ", make_record(0x0A30ED83, qv3fx_id, {{0xFA00020C, 0xFFFF}, {0xFA04020C, 0x7FFF},
                                                              {0xFA101040, 0x400000}, {0xFA101044, 0x90000000}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "ZCTRL_RECBUF_RAM: FIFOTOP of ZEPT0 and ZEPT1 are inconsistent"},
        {"RAM size differs", make_record(0x0A30ED83, qv3ex_id, {{0xFA00020C, 0xFFFF}, {0xFA101040, 0x200000},
                                                               {0xFA101044, 0x90000000}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "ZCTRL_RECBUF_RAM: FIFOTOP and TMECTRL.SIZE are inconsistent"},
        {"RAM of size 0", make_record(0x0A30ED83, qv3bx_id, {{0xFA04020C, 0x2FF}, {0xFA101044, 0x90000000}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "Configured trace size is 0KB"},
        {"modes differ", make_record(0x0A30ED83, qv3fx_id, {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF},
                                                          {0xFA0008F4, 0x510000E0}, {0xFA0408F4, 0x510000A0}}),
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "MCXACT29 values of ZEPT0 and ZEPT1 are inconsistent"},
        {"unknown device", make_record(0x0BADBAD0, 0, {{0x204, 0}, {0x20C, 0xFFF}}), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "No EMEM configuration found in ZEPT configuration"},
    };
    // clang-format on
    for (const Refusal& c : cases) {
        // Each refusal follows a good configuration, so the checks below show what a refusal
        // leaves in place.
        SCOPED_TRACE(c.name);
        TraceConfig tc;
        const zeptl_zeptc_st good =
            make_record(0x0A30ED83, qv3fx_id, {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}});
        ASSERT_EQ(apply(tc, &good, &good).rc, uint32_t{ZEPTL_RET_SUCCESS});
        ASSERT_TRUE(tc.valid);
        const zeptl_zeptc_st* copy = tc.config.get();
        // Snapshot of the accepted copy pointer and setup, compared against after the refusal.
        const TraceSetup setup = tc.setup;
        // A well-formed clean-up, so each refusal comes from the configuration record alone.
        const zeptl_zeptc_st refused_cleanup = make_record(0x0A30ED83, qv3fx_id, {{0xFA000004, 7}});
        const Result r = apply(tc, &c.record, &refused_cleanup);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.text, c.text);
        // After a refusal the configuration is not one a start may use, but the copies and the
        // setup that a running recording reads are those accepted before.
        EXPECT_FALSE(tc.valid);
        // Same pointer and same bytes: a refusal leaves the earlier copies as they were instead of
        // freeing or overwriting them.
        EXPECT_EQ(tc.config.get(), copy);
        EXPECT_EQ(std::memcmp(tc.config.get(), &good, sizeof good), 0);
        EXPECT_EQ(std::memcmp(tc.cleanup.get(), &good, sizeof good), 0);
        EXPECT_EQ(tc.setup.config_descriptor, setup.config_descriptor);
        EXPECT_EQ(tc.setup.size_kb, setup.size_kb);
        EXPECT_EQ(tc.setup.trace_mode, setup.trace_mode);
        EXPECT_EQ(tc.setup.buffer_kind, setup.buffer_kind);
        EXPECT_EQ(tc.setup.trace_ram_address, setup.trace_ram_address);
        EXPECT_EQ(tc.setup.offset_kb, setup.offset_kb);
        EXPECT_EQ(tc.setup.emem_control_base, setup.emem_control_base);
    }
    TraceConfig tc;
    const zeptl_zeptc_st good = make_record(0x0A30ED83, qv3fx_id, {{0xFA00020C, 0x3FFF}});
    // A null configuration gets its own text.
    EXPECT_EQ(apply(tc, nullptr, &good).text, "NULL pointer parameter not allowed");
    // A null clean-up is refused with the same not-supported code as the table's cases.
    EXPECT_EQ(apply(tc, &good, nullptr).rc, uint32_t{ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED});
    // The clean-up record is size-checked like the configuration, and after this refusal tc is not
    // valid.
    EXPECT_EQ(apply(tc, &good, &big).text, "num_reg or vsi of the zeptc record exceeds the record");
    EXPECT_FALSE(tc.valid);
}

TEST(TraceSetup, CircularRamDoublesTheExpectedSizeOnSixBlocks) {
    const zeptl_zeptc_st ok = make_record(0x0A30ED83, qv3fx_id,
                                          {{0xFA00020C, 0xFFFF},
                                           {0xFA04020C, 0xFFFF},
                                           {0xFA0008F4, 0xA0},
                                           {0xFA0408F4, 0xA0},
                                           {0xFA101040, 0x800000},
                                           {0xFA101044, 0x90000000}});
    TraceConfig tc;
    const Result r = apply(tc, &ok, &ok);
    EXPECT_EQ(r.rc, uint32_t{ZEPTL_RET_SUCCESS}) << r.text;
    // Each 0xFFFF top gives 64 KB, 128 KB together. MCXACT29 0xA0 yields circular mode 1, and with
    // the TMECTRL and TMEBASE entries present the buffer is RAM, kind 8.
    EXPECT_EQ(tc.setup.size_kb, 128u);
    EXPECT_EQ(tc.setup.trace_mode, 1u);
    EXPECT_EQ(tc.setup.buffer_kind, 8u);
}

}  // namespace
}  // namespace zept::recorder
