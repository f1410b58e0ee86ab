// Tests of the public headers: record layouts agree between C and C++, enum items keep the
// properties callers rely on (shared values, bit-coded names, JTAG id layout, 31-bit range), and
// the union views of the records read the documented bytes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "record_layouts.h"

namespace {

#define CPP_RECORD_ENTRY(type) {#type, sizeof(type), alignof(type)},
#define CPP_FIELD_ENTRY(type, member) {#type "." #member, offsetof(type, member), 0},

const zept_test_layout cpp_record_layouts[] = {ZEPT_TEST_RECORDS(CPP_RECORD_ENTRY){nullptr, 0, 0}};
const zept_test_layout cpp_field_offsets[] = {ZEPT_TEST_FIELDS(CPP_FIELD_ENTRY){nullptr, 0, 0}};
const zept_test_layout cpp_enum_layouts[] = {ZEPT_TEST_ENUMS(CPP_RECORD_ENTRY){nullptr, 0, 0}};

// Compares two null-terminated layout tables entry by entry.
void expect_same_layouts(const zept_test_layout* c_view, const zept_test_layout* cpp_view) {
    size_t i = 0;
    for (; c_view[i].name != nullptr && cpp_view[i].name != nullptr; ++i) {
        SCOPED_TRACE(cpp_view[i].name);
        EXPECT_STREQ(c_view[i].name, cpp_view[i].name);
        EXPECT_EQ(c_view[i].size_or_offset, cpp_view[i].size_or_offset);
        EXPECT_EQ(c_view[i].align, cpp_view[i].align);
    }
    EXPECT_EQ(c_view[i].name, nullptr);
    EXPECT_EQ(cpp_view[i].name, nullptr);
    EXPECT_GT(i, 0u);
}

TEST(PublicHeaders, RecordSizesAndAlignmentsAgreeBetweenCAndCpp) {
    expect_same_layouts(c_record_layouts, cpp_record_layouts);
}

TEST(PublicHeaders, NestedFieldOffsetsAgreeBetweenCAndCpp) {
    expect_same_layouts(c_field_offsets, cpp_field_offsets);
}

TEST(PublicHeaders, EveryEnumIsA32BitTypeInCAndCpp) {
    expect_same_layouts(c_enum_layouts, cpp_enum_layouts);
    for (const zept_test_layout* e = cpp_enum_layouts; e->name != nullptr; ++e) {
        SCOPED_TRACE(e->name);
        EXPECT_EQ(e->size_or_offset, 4u);
    }
}

// In C++ every public enum has the fixed underlying type int32_t: a C caller may pass any 32-bit
// value for an enum argument, and the library reads it without undefined behaviour before it
// refuses it.
#define CPP_FIXED_INT32(type) {#type, std::is_same_v<std::underlying_type_t<type>, int32_t>},
TEST(PublicHeaders, EveryEnumHasTheFixedUnderlyingTypeInt32InCpp) {
    struct Entry {
        const char* name;
        bool fixed_int32;
    };
    const Entry entries[] = {ZEPT_TEST_ENUMS(CPP_FIXED_INT32)};
    for (const Entry& e : entries) EXPECT_TRUE(e.fixed_int32) << e.name;
    // Any value of the underlying type is a value of the enum: it converts back unchanged.
    const auto far_out = static_cast<zeptcl_tg_type_et>(0x7FFF1234);
    EXPECT_EQ(static_cast<int32_t>(far_out), 0x7FFF1234);
}

TEST(PublicHeaders, UnknownErrorIsBit31AndKeepsTheReturnEnumSigned) {
    EXPECT_EQ(static_cast<int>(ZEPTL_RET_UNKNOWN_ERROR), INT32_MIN);
    EXPECT_EQ(static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR), 0x80000000u);
    EXPECT_TRUE(std::is_signed_v<std::underlying_type_t<zeptl_return_et>>);
    EXPECT_EQ(c_unknown_error_value(), INT32_MIN);
    EXPECT_EQ(c_return_enum_is_signed(), 1);
}

TEST(PublicHeaders, ItemsThatShareAValueCompareEqual) {
    EXPECT_EQ(ZEPTL_RET_FUNCTION_FAILED, ZEPTL_RET_DEVICE_DATA);
    EXPECT_EQ(ZCTRL_OPOINT_UNKNOWN, ZCTRL_OPOINT_DISABLED);
}

// Return codes are bit-coded classes: every class but the combined ones is one bit, the combined
// items are exactly the union of their parts, and only UNKNOWN_ERROR uses bit 31.
TEST(PublicHeaders, ReturnCodesAreBitCodedClasses) {
    struct Case {
        const char* name;
        zeptl_return_et code;
    };
    const Case single_bits[] = {
        {"DEVICE_PORST", ZEPTL_RET_DEVICE_PORST},
        {"FUNCTION_FAILED", ZEPTL_RET_FUNCTION_FAILED},
        {"DEVICE_CONNECTION", ZEPTL_RET_DEVICE_CONNECTION},
        {"TRACE_DECODING_ERRORS", ZEPTL_RET_TRACE_DECODING_ERRORS},
        {"ERROR_ELF_FILE", ZEPTL_RET_ERROR_ELF_FILE},
        {"ERROR_ZEPTC_FILE", ZEPTL_RET_ERROR_ZEPTC_FILE},
        {"ERROR_TRACE_FILE", ZEPTL_RET_ERROR_TRACE_FILE},
        {"FUNCTION_USED_WRONGLY", ZEPTL_RET_FUNCTION_USED_WRONGLY},
        {"FUNCTION_NOT_SUPPORTED", ZEPTL_RET_FUNCTION_NOT_SUPPORTED},
        {"PARAM_VALUE_NOT_SUPPORTED", ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED},
        {"UNKNOWN_ERROR", ZEPTL_RET_UNKNOWN_ERROR},
    };
    uint32_t seen = 0;
    for (const Case& c : single_bits) {
        SCOPED_TRACE(c.name);
        const uint32_t bits = static_cast<uint32_t>(c.code);
        EXPECT_EQ(bits & (bits - 1), 0u) << "not a single bit";
        EXPECT_EQ(seen & bits, 0u) << "bit used by two classes";
        seen |= bits;
        EXPECT_EQ((bits & 0x80000000u) != 0, c.code == ZEPTL_RET_UNKNOWN_ERROR);
    }
    EXPECT_EQ(ZEPTL_RET_SUCCESS, 0);
    EXPECT_EQ(static_cast<uint32_t>(ZEPTL_RET_DEVICE_DATA_PORST),
              static_cast<uint32_t>(ZEPTL_RET_DEVICE_DATA) | ZEPTL_RET_DEVICE_PORST);
    // 0x300 is the connection class together with the next bit up.
    EXPECT_EQ(ZEPTL_RET_TOOL_HW_CONNECTION & ZEPTL_RET_DEVICE_CONNECTION,
              ZEPTL_RET_DEVICE_CONNECTION);
    EXPECT_EQ(ZEPTL_RET_TOOL_HW_CONNECTION, 0x300);
}

// Every combined option item is the sum of the options its name's letters stand for:
// B basic, S symbol, C comment, M multi-line comment (which includes C), A advanced, T raw view.
TEST(PublicHeaders, CombinedMessageTextOptionsAreTheSumOfTheirLetters) {
    struct Case {
        const char* letters;
        zeptdl_msg_str_option_et item;
    };
    const Case cases[] = {
        {"BSCMAT", ZEPTDL_MSO_BSCMAT}, {"BSCMA", ZEPTDL_MSO_BSCMA}, {"BSCM", ZEPTDL_MSO_BSCM},
        {"BSC", ZEPTDL_MSO_BSC},       {"BSCAT", ZEPTDL_MSO_BSCAT}, {"BSCA", ZEPTDL_MSO_BSCA},
        {"BS", ZEPTDL_MSO_BS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        uint32_t expected = 0;
        for (const char* p = c.letters; *p != '\0'; ++p) {
            switch (*p) {
                case 'B': expected |= ZEPTDL_MSO_BASIC; break;
                case 'S': expected |= ZEPTDL_MSO_SYMBOL; break;
                case 'C': expected |= ZEPTDL_MSO_COMMENT; break;
                case 'M': expected |= ZEPTDL_MSO_COMMENT_MULTILINE; break;
                case 'A': expected |= ZEPTDL_MSO_ADVANCED; break;
                case 'T': expected |= ZEPTDL_MSO_TDR; break;
                default: FAIL() << "unexpected letter " << *p;
            }
        }
        EXPECT_EQ(static_cast<uint32_t>(c.item), expected);
    }
    EXPECT_EQ(ZEPTDL_MSO_COMMENT_MULTILINE & ZEPTDL_MSO_COMMENT, ZEPTDL_MSO_COMMENT);
    EXPECT_EQ(ZEPTDL_MSO_BASIC + ZEPTDL_MSO_SYMBOL + ZEPTDL_MSO_COMMENT_MULTILINE +
                  ZEPTDL_MSO_ADVANCED + ZEPTDL_MSO_TDR,
              ZEPTDL_MSO_BSCMAT);
    EXPECT_EQ(ZEPTDL_MSO_BSCMAT, 175);
}

// Data trace modes are named by what they trace: A address 0x20, D data 0x10, R reads 0x02,
// W writes 0x01 ('_' is a placeholder).
TEST(PublicHeaders, DataTraceModesAreBitCodedByTheirNames) {
    struct Case {
        const char* name;
        zctrl_obdtm_et item;
    };
    const Case cases[] = {
        {"ADRW", ZCTRL_OBDTM_ADRW}, {"A_RW", ZCTRL_OBDTM_A_RW}, {"A__W", ZCTRL_OBDTM_A__W},
        {"A_R", ZCTRL_OBDTM_A_R},   {"AD_W", ZCTRL_OBDTM_AD_W}, {"ADR", ZCTRL_OBDTM_ADR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t expected = 0;
        for (const char* p = c.name; *p != '\0'; ++p) {
            if (*p == 'A') expected |= 0x20;
            if (*p == 'D') expected |= 0x10;
            if (*p == 'R') expected |= 0x02;
            if (*p == 'W') expected |= 0x01;
        }
        EXPECT_EQ(static_cast<uint32_t>(c.item), expected);
    }
}

// Per-core observation points come in blocks of 16: SRI 16 and IIM 32 above the CPU point, and
// each block's CS point at its base + 15; every point fits the 8-bit field of a message record.
TEST(PublicHeaders, PerCoreObservationPointsFollowTheBlockLayout) {
    const zctrl_opoint_et cpu[] = {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU1, ZCTRL_OPOINT_CPU2,
                                   ZCTRL_OPOINT_CPU3, ZCTRL_OPOINT_CPU4, ZCTRL_OPOINT_CPU5};
    const zctrl_opoint_et sri[] = {ZCTRL_OPOINT_SRICPU0, ZCTRL_OPOINT_SRICPU1,
                                   ZCTRL_OPOINT_SRICPU2, ZCTRL_OPOINT_SRICPU3,
                                   ZCTRL_OPOINT_SRICPU4, ZCTRL_OPOINT_SRICPU5};
    const zctrl_opoint_et iim[] = {ZCTRL_OPOINT_IIMCPU0, ZCTRL_OPOINT_IIMCPU1,
                                   ZCTRL_OPOINT_IIMCPU2, ZCTRL_OPOINT_IIMCPU3,
                                   ZCTRL_OPOINT_IIMCPU4, ZCTRL_OPOINT_IIMCPU5};
    const zctrl_busma_et busma[] = {ZCTRL_BUSMA_CPU0, ZCTRL_BUSMA_CPU1, ZCTRL_BUSMA_CPU2,
                                    ZCTRL_BUSMA_CPU3, ZCTRL_BUSMA_CPU4, ZCTRL_BUSMA_CPU5};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(cpu[n], 192 + n);
        EXPECT_EQ(sri[n], cpu[n] + 16);
        EXPECT_EQ(iim[n], cpu[n] + 32);
        EXPECT_EQ(busma[n], 0xC00 + n);
    }
    EXPECT_EQ(ZCTRL_OPOINT_CPUCS, ZCTRL_OPOINT_CPU0 + 15);
    EXPECT_EQ(ZCTRL_OPOINT_SRICPUCS, ZCTRL_OPOINT_SRICPU0 + 15);
    EXPECT_EQ(ZCTRL_OPOINT_IIMCPUCS, ZCTRL_OPOINT_IIMCPU0 + 15);
    EXPECT_LE(ZCTRL_OPOINT_COMPLEX, UINT8_MAX);
}

// A 16-bit trigger-source selection of the classes INT to PMS is its class x 100 plus a number
// within the class.
TEST(PublicHeaders, TriggerSourcesOfTheFirstClassesCarryTheirClass) {
    struct Case {
        const char* name;
        zctrl_otgb_ts16_et ts16;
        zctrl_otgb_src_et src;
    };
    const Case cases[] = {
        {"INT_SSI", ZCTRL_OTGB_TS16_INT_SSI, ZCTRL_OTGB_SRC_INT},
        {"INT_SP", ZCTRL_OTGB_TS16_INT_SP, ZCTRL_OTGB_SRC_INT},
        {"INT_IS", ZCTRL_OTGB_TS16_INT_IS, ZCTRL_OTGB_SRC_INT},
        {"INT_SPA", ZCTRL_OTGB_TS16_INT_SPA, ZCTRL_OTGB_SRC_INT},
        {"DMA_PF", ZCTRL_OTGB_TS16_DMA_PF, ZCTRL_OTGB_SRC_DMA},
        {"DMA_ERR", ZCTRL_OTGB_TS16_DMA_ERR, ZCTRL_OTGB_SRC_DMA},
        {"DMA_C15", ZCTRL_OTGB_TS16_DMA_C15, ZCTRL_OTGB_SRC_DMA},
        {"DMA_C127", ZCTRL_OTGB_TS16_DMA_C127, ZCTRL_OTGB_SRC_DMA},
        {"SMU_SMU", ZCTRL_OTGB_TS16_SMU_SMU, ZCTRL_OTGB_SRC_SMU},
        {"SMU_SAFE0", ZCTRL_OTGB_TS16_SMU_SAFE0, ZCTRL_OTGB_SRC_SMU},
        {"SMU_CS", ZCTRL_OTGB_TS16_SMU_CS, ZCTRL_OTGB_SRC_SMU},
        {"VADC_SSIGC", ZCTRL_OTGB_TS16_VADC_SSIGC, ZCTRL_OTGB_SRC_VADC},
        {"VADC_SSIGF", ZCTRL_OTGB_TS16_VADC_SSIGF, ZCTRL_OTGB_SRC_VADC},
        {"ADC_TS2", ZCTRL_OTGB_TS16_ADC_TS2, ZCTRL_OTGB_SRC_VADC},
        {"PMS_ADCMON", ZCTRL_OTGB_TS16_PMS_ADCMON, ZCTRL_OTGB_SRC_PMS},
        {"PMS_EVRCON", ZCTRL_OTGB_TS16_PMS_EVRCON, ZCTRL_OTGB_SRC_PMS},
        {"PMS_PMS", ZCTRL_OTGB_TS16_PMS_PMS, ZCTRL_OTGB_SRC_PMS},
        {"PMS_EVRC", ZCTRL_OTGB_TS16_PMS_EVRC, ZCTRL_OTGB_SRC_PMS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ts16 / 100, static_cast<int>(c.src));
    }
    // The "complex" answers fit the lane's 8-bit source and 16-bit selection fields.
    zctrl_otgb16_ctrl lane{};
    lane.src = ZCTRL_OTGB_SRC_COMPLEX;
    lane.ts16 = ZCTRL_OTGB_TS16_COMPLEX;
    EXPECT_EQ(lane.src, ZCTRL_OTGB_SRC_COMPLEX);
    EXPECT_EQ(lane.ts16, ZCTRL_OTGB_TS16_COMPLEX);
}

// JTAG ids: bits 31-28 are the silicon step (none 0, _A 1, _B 2; in the QV1EX family QV1J4ED is
// step 1 and _A to _D steps 2 to 5), bits 11-0 are 0x083, and all steps of a chip share the part
// number. Every id fits in 31 bits.
TEST(PublicHeaders, DeviceCodesHaveTheJtagLayout) {
    struct Case {
        const char* name;
        jovt_device_type_t code;
        jovt_device_type_t step0;  // the chip's item without suffix
        uint32_t step;
    };
#define STEPS3(chip)                                                             \
    {#chip, JOVT_DEVICE_TYPE_##chip, JOVT_DEVICE_TYPE_##chip, 0},                \
        {#chip "_A", JOVT_DEVICE_TYPE_##chip##_A, JOVT_DEVICE_TYPE_##chip, 1}, { \
#chip "_B", JOVT_DEVICE_TYPE_##chip##_B, JOVT_DEVICE_TYPE_##chip, 2      \
    }
#define STEPS2(chip)                                                        \
    {#chip, JOVT_DEVICE_TYPE_##chip, JOVT_DEVICE_TYPE_##chip, 0}, {         \
#chip "_A", JOVT_DEVICE_TYPE_##chip##_A, JOVT_DEVICE_TYPE_##chip, 1 \
    }
    // clang-format off
    const Case cases[] = {
        STEPS2(QV1AX),  STEPS2(QV1BX),  STEPS2(QV1CX),  STEPS3(QV1DX),  STEPS3(QV1FX),
        STEPS2(QV2AX),  STEPS2(QV2AXE), STEPS2(QV2BX),  STEPS2(QV2CX),  STEPS2(QV2DX),
        STEPS2(QV2DXE), STEPS2(QV2EX),  STEPS2(QV2GX),  STEPS3(QV2FX),  STEPS2(QV3AX),
        STEPS2(QV3BX),  STEPS2(QV3CX),  STEPS2(QV3DX),  STEPS2(QV3EX),  STEPS3(QV3FX),
        STEPS2(QV3GX),
        {"QV1EX", JOVT_DEVICE_TYPE_QV1EX, JOVT_DEVICE_TYPE_QV1EX, 0},
        {"QV1J4ED", JOVT_DEVICE_TYPE_QV1J4ED, JOVT_DEVICE_TYPE_QV1EX, 1},
        {"QV1EX_A", JOVT_DEVICE_TYPE_QV1EX_A, JOVT_DEVICE_TYPE_QV1EX, 2},
        {"QV1EX_B", JOVT_DEVICE_TYPE_QV1EX_B, JOVT_DEVICE_TYPE_QV1EX, 3},
        {"QV1EX_C", JOVT_DEVICE_TYPE_QV1EX_C, JOVT_DEVICE_TYPE_QV1EX, 4},
        {"QV1EX_D", JOVT_DEVICE_TYPE_QV1EX_D, JOVT_DEVICE_TYPE_QV1EX, 5},
    };
    // clang-format on
#undef STEPS2
#undef STEPS3
    // 52 chip codes plus DAPEK2G make the 53 items.
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), 52u);
    std::vector<uint32_t> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = static_cast<uint32_t>(c.code);
        EXPECT_EQ(id >> 28, c.step);
        EXPECT_EQ(id & 0xFFFu, 0x083u);
        EXPECT_EQ(id & 0x0FFFFFFFu, static_cast<uint32_t>(c.step0));
        EXPECT_EQ(id & 0x80000000u, 0u) << "does not fit in 31 bits";
        EXPECT_GE(static_cast<int>(c.code), 0);
        for (uint32_t other : seen) EXPECT_NE(other, id) << "two items share a code";
        seen.push_back(id);
    }
    EXPECT_EQ(JOVT_DEVICE_TYPE_QV1EX_D, 0x501DA083);
    EXPECT_EQ(JOVT_DEVICE_TYPE_DAPEK2G, 0xDA9E);
    // The refused A-step silicon is still an item.
    EXPECT_EQ(JOVT_DEVICE_TYPE_QV2FX_A, 0x10205083);
}

// The version record read as one little-endian word: major in the low byte, minor in the next,
// build in the upper 16 bits; each library's version items fill it.
TEST(PublicHeaders, VersionRecordReadsAsOneWord) {
    struct Case {
        const char* library;
        int major, minor, build;
    };
    const Case cases[] = {
        {"decoder", ZEPTDLIB_VERSION_MAJOR, ZEPTDLIB_VERSION_MINOR, ZEPTDLIB_VERSION_BUILD},
        {"configurator", ZEPTCLIB_VERSION_MAJOR, ZEPTCLIB_VERSION_MINOR, ZEPTCLIB_VERSION_BUILD},
        {"recorder", ZEPTRLIB_VERSION_MAJOR, ZEPTRLIB_VERSION_MINOR, ZEPTRLIB_VERSION_BUILD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // Every library accepts only major version 3 in its lib_init.
        EXPECT_EQ(c.major, 3);
        zeptl_version_st v{};
        v.major = static_cast<uint8_t>(c.major);
        v.minor = static_cast<uint8_t>(c.minor);
        v.build = static_cast<uint16_t>(c.build);
        uint32_t word = 0;
        std::memcpy(&word, &v, sizeof word);
        EXPECT_EQ(word, static_cast<uint32_t>(c.major) | static_cast<uint32_t>(c.minor) << 8 |
                            static_cast<uint32_t>(c.build) << 16);
    }
    zeptl_version_st wide{};
    wide.build = 0x1234;
    uint8_t bytes[4];
    std::memcpy(bytes, &wide, sizeof bytes);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 0x12);
}

// Builds a 40-byte message record from raw bytes, as the decoder lays it out.
zeptdl_msg_st message_from_bytes(const std::vector<uint8_t>& bytes) {
    zeptdl_msg_st msg{};
    std::memcpy(&msg, bytes.data(), sizeof msg);
    return msg;
}

// Every view of the message union reads the bytes the record layout gives it, little-endian;
// the views overlay one another.
TEST(PublicHeaders, MessageViewsReadTheirBytes) {
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const zeptdl_msg_st msg = message_from_bytes(bytes);

    EXPECT_EQ(static_cast<uint64_t>(msg.time_r), 0x0706050403020100ull);
    EXPECT_EQ(msg.index, 0x0B0A0908u);
    EXPECT_EQ(msg.opoint, 12);
    EXPECT_EQ(msg.channel, 13);
    EXPECT_EQ(msg.msg_type, 14);
    EXPECT_EQ(msg.res_dbg, 15);

    const uint64_t bytes16to23 = 0x1716151413121110ull;
    EXPECT_EQ(msg.mt_time.time, bytes16to23);
    EXPECT_EQ(msg.mt_counter.value, bytes16to23);
    EXPECT_EQ(msg.mt_data.data, bytes16to23);
    EXPECT_EQ(msg.mt_otgb.data, bytes16to23);
    EXPECT_EQ(msg.mt_time.is_tsa, 24);

    EXPECT_EQ(msg.mt_status.value, 0x13121110u);
    EXPECT_EQ(msg.mt_status.value_last, 0x17161514u);
    EXPECT_EQ(msg.mt_status.value_last_valid, 24);
    EXPECT_EQ(msg.mt_status.vm, 25);

    EXPECT_EQ(msg.mt_watch.watchpoints, 0x13121110u);
    EXPECT_EQ(msg.mt_watch.trigger_trace, 20);
    EXPECT_EQ(msg.mt_watch.ifsd, 21);

    EXPECT_EQ(msg.mt_counter.index, 0x1B1A1918u);
    EXPECT_EQ(msg.mt_data.addr, 0x1B1A1918u);
    EXPECT_EQ(msg.mt_data.sideband, 0x1F1E1D1Cu);
    EXPECT_EQ(msg.mt_data.r_not_w, 32);
    EXPECT_EQ(msg.mt_data.num_bytes, 33);
    EXPECT_EQ(msg.mt_data.addr_valid, 34);
    EXPECT_EQ(msg.mt_data.sideband_valid, 35);

    EXPECT_EQ(msg.mt_otgb.otgb_three_lanes, 24);
    EXPECT_EQ(msg.mt_otgb.otgb_sources[0], 25);
    EXPECT_EQ(msg.mt_otgb.otgb_sources[2], 27);
    EXPECT_EQ(msg.mt_otgb.num_bytes, 33);

    EXPECT_EQ(msg.mt_ptu.subtype, 16);
    EXPECT_EQ(msg.mt_ptu.start_of_trace, 17);
    EXPECT_EQ(msg.mt_ptu.end_of_trace, 18);
    EXPECT_EQ(msg.mt_ptu.vm, 19);
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.first, 0x17161514u);
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.last, 0x1B1A1918u);
    EXPECT_EQ(msg.mt_ptu.mstp_cft_call.source, 0x17161514u);
    EXPECT_EQ(msg.mt_ptu.mstp_cft_ret.target, 0x1B1A1918u);
    EXPECT_EQ(msg.mt_ptu.mstp_cft_sample.sample, 0x17161514u);

    EXPECT_EQ(msg.mt_iftg.tb, 16);
}

// The named parameter views of a trigger-bus lane overlay the parameter words.
TEST(PublicHeaders, TriggerBusParameterViewsOverlayTheWords) {
    zctrl_otgb_param p{};
    for (uint32_t i = 0; i < ZCTRL_OTGB_NUM_PARAM; ++i) p.value[i] = 100 + i;
    EXPECT_EQ(p.int_is.irq0, 100u);
    EXPECT_EQ(p.int_is.irq3, 103u);
    EXPECT_EQ(p.int_is.mirq, 104u);
    EXPECT_EQ(p.int_sp.tos, 100u);
    EXPECT_EQ(p.pms_adcmon.lam, 100u);
    EXPECT_EQ(p.pms_adcmon.ham, 101u);
    EXPECT_EQ(p.pms_evrcon.ec, 100u);
    EXPECT_EQ(p.pms_evrcon.dmonad, 101u);
    EXPECT_EQ(p.pms_evrcon.smcdbg, 102u);
}

// A configuration record written through its fields has the byte layout that files and peers
// expect: header words at fixed offsets, register words from byte 32, little-endian.
TEST(PublicHeaders, ConfigurationRecordBytes) {
    static zeptl_zeptc_st rec;  // 12032 bytes: keep it off the stack
    std::memset(&rec, 0, sizeof rec);
    rec.zept_device = 0x0A30ED83u;
    rec.device_type = JOVT_DEVICE_TYPE_QV3FX_A;
    rec.crsv = ZEPTL_CRSV_CLEANUP;
    rec.num_reg = 2;
    rec.vsi = 2;
    rec.reg_data[0] = 0xFA010000u;
    rec.reg_data[ZEPTL_ZEPTC_NUM_WORDS - 1] = 0xCAFEF00Du;
    const auto* b = reinterpret_cast<const uint8_t*>(&rec);
    auto word_at = [b](size_t offset) {
        return static_cast<uint32_t>(b[offset]) | static_cast<uint32_t>(b[offset + 1]) << 8 |
               static_cast<uint32_t>(b[offset + 2]) << 16 |
               static_cast<uint32_t>(b[offset + 3]) << 24;
    };
    EXPECT_EQ(word_at(4), 0x0A30ED83u);
    EXPECT_EQ(word_at(8), 0x1021E083u);
    EXPECT_EQ(word_at(12), 12u);
    EXPECT_EQ(word_at(24), 2u);
    EXPECT_EQ(word_at(28), 2u);
    EXPECT_EQ(word_at(32), 0xFA010000u);
    EXPECT_EQ(word_at(12028), 0xCAFEF00Du);
    EXPECT_EQ(sizeof rec, 12032u);
}

}  // namespace
