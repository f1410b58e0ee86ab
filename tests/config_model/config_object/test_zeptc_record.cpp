// The configuration record: which records keep their pairs inside them, and the compaction.
#include <gtest/gtest.h>

#include "config_model/config_object/zeptc_record.h"

namespace zept {
namespace {

// The cases keep to one rule: a record fits when vsi + num_reg is at most 3000 without wrapping in
// 32 bits. Both {2, 0xFFFFFFFF} and {0xFFFFFFFF, 1} would wrap, to 1 and to 0, and must be
// refused.
TEST(ZeptcRecordFits, PairsInsideTheRecord) {
    struct Case {
        uint32_t num_reg, vsi;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, true},     {0, 3000, true},        {3, 1500, true},     {1500, 1500, true},
        {1500, 0, true},  {1000, 2000, true},     {1501, 1500, false}, {1500, 1501, false},
        {1, 3000, false}, {2, 0xFFFFFFFF, false}, {0, 3001, false},    {0xFFFFFFFF, 1, false},
    };
    for (const Case& c : cases) {
        zeptl_zeptc_st rec{};
        rec.num_reg = c.num_reg;
        rec.vsi = c.vsi;
        EXPECT_EQ(zeptc_record_fits(rec), c.fits) << c.num_reg << " pairs from word " << c.vsi;
    }
}

// The addresses sit in words 0 to num_reg-1 and the values start at word vsi. Compaction moves the
// values to start at word num_reg, sets vsi to num_reg and returns 32 + 8 * num_reg, here 32 + 24
// = 56.
TEST(CompactZeptc, MovesTheValuesBehindTheAddresses) {
    zeptl_zeptc_st rec{};
    rec.num_reg = 3;
    rec.vsi = 1500;
    for (uint32_t i = 0; i < 3; ++i) {
        rec.reg_data[i] = 0xA0 + i;
        rec.reg_data[1500 + i] = 0xB0 + i;
    }
    EXPECT_EQ(compact_zeptc(rec), 56u);
    EXPECT_EQ(rec.vsi, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rec.reg_data[i], 0xA0 + i);
        EXPECT_EQ(rec.reg_data[3 + i], 0xB0 + i);
    }
    // Overlapping areas keep the values' order.
    zeptl_zeptc_st full{};
    full.num_reg = 1500;
    full.vsi = 1500;
    for (uint32_t i = 0; i < 1500; ++i) full.reg_data[1500 + i] = i;
    EXPECT_EQ(compact_zeptc(full), 32u + 8u * 1500u);
    EXPECT_EQ(full.reg_data[1500], 0u);
    EXPECT_EQ(full.reg_data[2999], 1499u);
}

TEST(CompactZeptc, ClearsEveryWordBehindTheValues) {
    zeptl_zeptc_st rec{};
    rec.num_reg = 4;
    rec.vsi = 1500;
    for (uint32_t i = 0; i < 4; ++i) {
        rec.reg_data[i] = 0xA0 + i;
        rec.reg_data[1500 + i] = 0xB0 + i;
    }
    rec.reg_data[100] = 0xDEAD;  // a leftover of an earlier, longer list
    ASSERT_EQ(compact_zeptc(rec), 64u);
    EXPECT_EQ(rec.reg_data[7], 0xB3u);
    // With 4 pairs the values end at word 7, so every word from 8 on must read zero, including the
    // stale 0xDEAD at word 100.
    for (uint32_t w = 8; w < ZEPTL_ZEPTC_NUM_WORDS; ++w) {
        ASSERT_EQ(rec.reg_data[w], 0u) << "word " << w;
    }
}

// Each of these fails zeptc_record_fits, so compaction returns 0 and vsi keeps its value.
TEST(CompactZeptc, LeavesRecordsWhosePairsLieOutsideAlone) {
    struct Case {
        uint32_t num_reg, vsi;
    };
    for (const Case c : {Case{1501, 1500}, Case{1500, 1501}, Case{2, 0xFFFFFFFF}}) {
        zeptl_zeptc_st rec{};
        rec.num_reg = c.num_reg;
        rec.vsi = c.vsi;
        EXPECT_EQ(compact_zeptc(rec), 0u);
        EXPECT_EQ(rec.vsi, c.vsi);
    }
}

}  // namespace
}  // namespace zept
