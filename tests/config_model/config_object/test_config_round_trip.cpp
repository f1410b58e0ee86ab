// A configuration of every configuration class survives the road through configuration text and
// records: write_zeptc -> load_zeptc (read_zeptc + apply_zeptc) -> export. The settings derived
// from the registers are those that were configured, and from the second pass on the exported
// records are equal register for register (the first pass may OR fixed bits into registers).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zeptc_format.h"
#include "tests/temp_file.h"

namespace zept {
namespace {

using test::contents;
using test::File;

struct Family {
    const char* name;
    uint32_t zept_device;
    uint32_t device_type;
    ConfigFamily family;
    uint32_t variant;
};

const Family round_trip_families[] = {
    {"K1g", zept_device_k1g_full, 0x1E9083, ConfigFamily::k1g, ZEPTL_CRSV_HOT},
    {"K1g trace file", zept_device_k1g_full, 0x1E9083, ConfigFamily::k1g, ZEPTL_CRSV_NO_FRILLS},
    {"K2g", zept_device_k2g_full, 0x205083, ConfigFamily::k2g, ZEPTL_CRSV_HOT},
    {"K2g halt after reset", zept_device_k2g_full, 0x208083, ConfigFamily::k2g, ZEPTL_CRSV_HAR},
    {"mini K1g", zept_device_k1g_mini, 0x1E9083, ConfigFamily::mz, ZEPTL_CRSV_HOT},
    {"mini K2g", zept_device_k2g_mini, 0x207083, ConfigFamily::mz, ZEPTL_CRSV_NO_FRILLS},
    {"K3g", zept_device_k3g, 0x21E083, ConfigFamily::k3g, ZEPTL_CRSV_HOT},
    {"K3g trace file", zept_device_k3g, 0x22B083, ConfigFamily::k3g, ZEPTL_CRSV_NO_FRILLS},
};

// What a configuration looks like through the operations.
struct Settings {
    std::vector<uint32_t> active;
    uint32_t time;
    uint32_t pobptm;
    uint32_t dcu;
    uint32_t obdtm;
    zctrl_recbuf_ctrl_st recbuf;

    static Settings of(CZeptConfigRegs& regs) {
        Settings s{};
        const uint32_t* list = nullptr;
        const uint32_t n = regs.get_active_opoints(&list);
        s.active.assign(list, list + n);
        s.time = regs.get_mcx_time();
        const uint32_t block = regs.find_opoint_block(192, nullptr);
        if (block < 100) {
            zeptcl_ptu_ctrl_st ptu{};
            regs.get_cpu_block_ptu_ctrl(block, &ptu);
            s.pobptm = ptu.pobptm;
            s.dcu = regs.get_cpu_block_dcu(block);
            zeptcl_dtu_ctrl_st dtu{};
            regs.get_cpu_block_dtu_ctrl(block, &dtu);
            s.obdtm = dtu.tq.obdtm;
        }
        std::memset(&s.recbuf, 0, sizeof s.recbuf);
        regs.get_recbuf(&s.recbuf);
        return s;
    }
};

class RoundTrip : public ::testing::TestWithParam<Family> {};

TEST_P(RoundTrip, ThroughTextRecordAndExport) {
    const Family& f = GetParam();
    if (config_family_creator(f.family) == nullptr) GTEST_SKIP() << "no class for this family yet";

    zeptl_zeptc_st empty;
    std::memset(&empty, 0, sizeof empty);
    empty.zept_device = f.zept_device;
    empty.device_type = f.device_type;
    empty.vsi = 1500;
    std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(empty);
    ASSERT_NE(made, nullptr);
    CZeptConfigRegs* regs = made.get();
    ASSERT_EQ(regs->device_type(), f.device_type);

    // A configuration through the operations every class has.
    ASSERT_TRUE(regs->setup_opoint(192));
    const uint32_t block = regs->find_opoint_block(192, nullptr);
    ASSERT_LT(block, 100u);
    zeptcl_ptu_ctrl_st ptu{};
    regs->get_cpu_block_ptu_ctrl(block, &ptu);
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    regs->set_cpu_block_ptu_ctrl(block, &ptu);
    regs->set_cpu_block_dcu(block, ZCTRL_DIENC_ENABLED);
    regs->set_mcx_time(ZCTRL_TIME_TICKS);

    // Pass 1: text -> record -> a new object. The list holds the recording buffer normalised from
    // the registers (a buffer never set becomes the one its registers describe) and leaves the
    // object alone; the settings to compare with are those of the object normalised the same way.
    File text1(std::tmpfile());
    write_zeptc(text1.get(), *regs, "round trip", f.variant);
    zctrl_recbuf_ctrl_st buffer{};
    regs->get_recbuf(&buffer);
    regs->set_recbuf(&buffer);
    const Settings configured = Settings::of(*regs);
    EXPECT_EQ(configured.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FLOW));
    std::rewind(text1.get());
    uint32_t device = 0, count = 0, section = 99;
    std::unique_ptr<CZeptConfigRegs> loaded;
    ASSERT_TRUE(load_zeptc(text1.get(), &device, &count, &section, 0, &loaded));
    ASSERT_EQ(device, f.device_type);
    ASSERT_GT(count, 0u);
    ASSERT_NE(loaded, nullptr);
    made = std::move(loaded);
    regs = made.get();
    const Settings after1 = Settings::of(*regs);
    EXPECT_EQ(after1.active, configured.active);
    EXPECT_EQ(after1.time, configured.time);
    EXPECT_EQ(after1.pobptm, configured.pobptm);
    EXPECT_EQ(after1.dcu, configured.dcu);
    EXPECT_EQ(after1.obdtm, configured.obdtm);
    EXPECT_EQ(std::memcmp(&after1.recbuf, &configured.recbuf, sizeof after1.recbuf), 0);

    // Pass 2 and 3 through records: equal register for register.
    const zeptl_zeptc_st* rec = nullptr;
    regs->get_zeptconfig(f.variant, &rec, nullptr);
    const zeptl_zeptc_st pass2 = *rec;
    File text2(std::tmpfile());
    write_zeptc(text2.get(), *regs, "round trip", f.variant);
    made = apply_zeptc(pass2);
    ASSERT_NE(made, nullptr);
    regs = made.get();
    regs->get_zeptconfig(f.variant, &rec, nullptr);
    ASSERT_EQ(rec->num_reg, pass2.num_reg);
    for (uint32_t i = 0; i < pass2.num_reg; ++i) {
        EXPECT_EQ(rec->reg_data[i], pass2.reg_data[i]) << "address " << i;
        EXPECT_EQ(rec->reg_data[rec->vsi + i], pass2.reg_data[pass2.vsi + i])
            << std::hex << "register 0x" << pass2.reg_data[i];
    }
    File text3(std::tmpfile());
    write_zeptc(text3.get(), *regs, "round trip", f.variant);
    EXPECT_EQ(contents(text3.get()), contents(text2.get()));
    const Settings after3 = Settings::of(*regs);
    EXPECT_EQ(after3.active, configured.active);
    EXPECT_EQ(after3.pobptm, configured.pobptm);
}

INSTANTIATE_TEST_SUITE_P(Families, RoundTrip, ::testing::ValuesIn(round_trip_families),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace zept
