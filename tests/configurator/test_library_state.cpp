// zept_configurator's frame: version handshake, the state without a current object, the choice of
// device, configuration records in and out, null arguments and the last-error text.
#include <functional>

#include "configurator_library.h"

namespace {

using namespace zept_test;

// ----- version handshake ------------------------------------------------------------------------

TEST(ConfiguratorHandshake, VersionRecordAndMajorVersionCheck) {
    Configurator& cl = lib();
    // The handle is checked before any call, so a library that failed to load reports the loader's
    // own text through dlerror instead of failing later at a null function pointer.
    ASSERT_NE(cl.handle, nullptr) << dlerror();
    // lib_version needs no current object; the record it returns is read field by field and then
    // compared by address with a second call's result.
    const zeptl_version_st* v = cl.lib_version();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 3);
    EXPECT_EQ(v->minor, 2);
    EXPECT_EQ(v->build, 0);
    EXPECT_EQ(cl.lib_version(), v) << "the record is static";

    // One row per requested major version: the value handed to lib_init and whether lib_init must
    // succeed with it.
    struct Case {
        unsigned requested;
        bool accepted;
    };
    // Only the low byte of the requested major version counts.
    const Case cases[] = {{3, true},  {0x103, true}, {0xFF03, true}, {2, false},
                          {4, false}, {0, false},    {0x302, false}, {0x300, false}};
    // Each row is checked against its expectation by its low byte alone: 0x103 and 0xFF03 both end
    // in 0x03 and are taken like 3, while 0x302 ends in 0x02 and 0x300 in 0x00, so both are
    // refused although their second byte is 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        if (c.accepted) {
            EXPECT_ZEPT_OK(cl.lib_init(c.requested));
        } else {
            // Every refused request gives the same return code and the same error text, whatever
            // byte it carried.
            EXPECT_ZEPT_FAIL(cl.lib_init(c.requested), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                             "Requested lib version not supported by lib implementation");
        }
    }
}

// ----- no current object ------------------------------------------------------------------------

TEST(ConfiguratorWithoutObject, EveryFunctionButFourAsksForInit) {
    Configurator& cl = lib();
    // From here on the library has no current object; each call in the table below must be refused
    // for that reason alone.
    drop_object();

    // Every output and input a call needs is real storage, so that no call below can be refused
    // for a null argument instead of for the missing object.
    uint32_t value = 0;
    zctrl_dienc_et dienc{};
    zctrl_time_et time{};
    zctrl_tgact_et tgact{};
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    zeptcl_ptu_ctrl_st ptu{};
    zctrl_otgb_ctrl_st otgb{};
    zctrl_recbuf_ctrl_st recbuf{};
    zctrl_addr_range_st csa{};
    const zeptl_zeptc_st* record = nullptr;
    zeptl_zeptc_st input{};
    // The path is never written; the check after the loop shows a save refused for want of an
    // object leaves no file behind.
    const std::string file = scratch_dir() + "/never.zeptc";

    // Each entry pairs a name for the failure trace with a call; the lambdas capture by reference,
    // so all of them share the storage declared above.
    const std::pair<const char*, std::function<zeptl_return_et()>> calls[] = {
        {"get_zeptconfig", [&] { return cl.get_zeptconfig(ZEPTL_CRSV_HOT, &record, &record); }},
        {"set_zeptconfig", [&] { return cl.set_zeptconfig(&input); }},
        {"load_zeptc_file", [&] { return cl.load_zeptc_file(file.c_str()); }},
        {"save_zeptc_file", [&] { return cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()); }},
        {"setup_opoint", [&] { return cl.setup_opoint(ZCTRL_OPOINT_CPU0); }},
        {"release_opoint", [&] { return cl.release_opoint(ZCTRL_OPOINT_CPU0); }},
        {"get_dcu", [&] { return cl.get_dcu(ZCTRL_OPOINT_CPU0, &dienc); }},
        {"set_dcu", [&] { return cl.set_dcu(ZCTRL_OPOINT_CPU0, ZCTRL_DIENC_ENABLED); }},
        {"get_dtu_ctrl", [&] { return cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu); }},
        {"set_dtu_ctrl", [&] { return cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu); }},
        {"get_dtu_exclude_csa", [&] { return cl.get_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &csa); }},
        {"set_dtu_exclude_csa", [&] { return cl.set_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &csa); }},
        {"get_ptu_ctrl", [&] { return cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu); }},
        {"set_ptu_ctrl", [&] { return cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu); }},
        {"get_otgb_ctrl", [&] { return cl.get_otgb_ctrl(&otgb); }},
        {"set_otgb_ctrl", [&] { return cl.set_otgb_ctrl(&otgb); }},
        {"get_recbuf", [&] { return cl.get_recbuf(&recbuf); }},
        {"set_recbuf", [&] { return cl.set_recbuf(&recbuf); }},
        {"get_mcx_time", [&] { return cl.get_mcx_time(&time); }},
        {"set_mcx_time", [&] { return cl.set_mcx_time(ZCTRL_TIME_TICKS); }},
        {"get_tg", [&] { return cl.get_tg(ZEPTCL_TGT_RESET, nullptr, &tgact); }},
        {"set_tg", [&] { return cl.set_tg(ZEPTCL_TGT_RESET, nullptr, ZCTRL_TGACT_DISABLED); }},
        {"get_reg", [&] { return cl.get_reg(0x20C, &value); }},
        {"set_reg", [&] { return cl.set_reg(0x20C, 1); }},
        // The no-object check comes before the argument checks.
        {"get_zeptconfig(null)",
         [&] { return cl.get_zeptconfig(ZEPTL_CRSV_HOT, nullptr, nullptr); }},
        {"set_zeptconfig(null)", [&] { return cl.set_zeptconfig(nullptr); }},
        {"load_zeptc_file(null)", [&] { return cl.load_zeptc_file(nullptr); }},
        {"get_recbuf(null)", [&] { return cl.get_recbuf(nullptr); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // lib_init itself must succeed without an object, which makes it one of the calls exempt
        // from the no-object rule.
        ASSERT_EQ(cl.lib_init(3), ZEPTL_RET_SUCCESS);  // error text cleared before each call
        // Both the return code and the last-error text are checked, so a call refused for another
        // reason (a bad argument, say) fails the test.
        EXPECT_ZEPT_FAIL(call(), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_init_first);
    }
    // Runs after every entry, the refused save included.
    EXPECT_FALSE(std::filesystem::exists(file)) << "a refused save creates no file";

    // The four that need no object.
    EXPECT_ZEPT_OK(cl.lib_init(3));
    // lib_version also needs no object.
    EXPECT_NE(cl.lib_version(), nullptr);
    // set_mcx_time is refused once more to leave the no-object text in place, so the last check
    // can show that get_active_opoints does not touch it.
    EXPECT_ZEPT_FAIL(cl.set_mcx_time(ZCTRL_TIME_TICKS), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                     expected_text_init_first);
    // Without an object the list of active points is empty: the count is 0 and the list still
    // points to storage whose first entry is 0.
    const zctrl_opoint_et* list = nullptr;
    EXPECT_EQ(cl.get_active_opoints(&list), 0u);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 0);
    // A null list pointer is accepted and the count is still returned.
    EXPECT_EQ(cl.get_active_opoints(nullptr), 0u);
    EXPECT_EQ(error_text(), expected_text_init_first)
        << "the list of active points keeps the error text";
}

// Shows that a refused get_zeptconfig still writes null through its record pointer, so a caller
// cannot keep using a pointer from an earlier object.
TEST(ConfiguratorWithoutObject, GetZeptconfigStoresNullBeforeRefusing) {
    Configurator& cl = lib();
    init_device(qv1fx_id);
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    // Taken while the object exists, to have a non-null pointer to preload the output with.
    ASSERT_ZEPT_OK(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup));
    ASSERT_NE(record, nullptr);
    drop_object();
    // The output starts as the earlier, now stale pointer, so that the final check can only pass
    // if the refused call overwrote it.
    const zeptl_zeptc_st* stale = record;
    EXPECT_ZEPT_FAIL(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &stale, nullptr),
                     ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_init_first);
    EXPECT_EQ(stale, nullptr);
}

// ----- choice of device -------------------------------------------------------------------------

TEST(ConfiguratorInit, RefusedDevicesLeaveNoObject) {
    // Each refused device id is tried against an existing object, and the refusal must take that
    // object away too.
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        const char* text;
    };
    // Each row names a device id and the exact error text its refusal must give.
    const Case cases[] = {
        {qv2fx_a_step_id, "QV2Fx A-step not supported anymore by this library version"},
        {qv1bx_id, "Device not supported"},
        {qv2cx_id, "Device not supported"},
        {0x0020B083, "Device not supported"},  // QV2Ax/2Hx: no trace module
        {0x00ABC083, "Device not supported"},  // not in the catalogue
        {0, "Device not supported"},
        {0x0BADBAD0, "Device not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        // A valid device is chosen before every row so that a previous row's refusal cannot be
        // what left the library without an object.
        init_device(qv1fx_id);  // an earlier object exists
        EXPECT_ZEPT_FAIL(cl.init(c.device), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, c.text);
        const zeptl_zeptc_st* record = nullptr;
        // The earlier object is gone: a record can no longer be read, with the no-object error.
        EXPECT_ZEPT_FAIL(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr),
                         ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_init_first);
        // The list of active points is empty after the refusal.
        EXPECT_EQ(active_opoints().size(), 0u);
    }
}

// For each device id given to init, the header of both the hot record and its clean-up record must
// carry the expected module id and device type.
TEST(ConfiguratorInit, EachFamilyGivesItsRecordHeader) {
    Configurator& cl = lib();
    // device is what init receives; zept_device and device_type are what the record header must
    // then hold.
    struct Case {
        uint32_t device;
        uint32_t zept_device;
        uint32_t device_type;
    };
    // device_type usually equals the id given, but the row for the generic mini id expects the
    // QV1Fx id in its place.
    const Case cases[] = {
        {qv1fx_id, 0x0A00ED83, qv1fx_id},
        {0x201E9083, 0x0A00ED83, 0x201E9083},  // silicon step B: same module, id kept whole
        {0x001DA083, 0x0A00ED83, 0x001DA083},  // QV1ExED
        {0x0A00ED83, 0x0A00ED83, 0x0A00ED83},  // generic generation-1 full module
        {qv2fx_id, 0x0A20ED83, qv2fx_id},
        {qv2bx_id, 0x0A20ED83, qv2bx_id},
        {0x0000DA9E, 0x0A20ED83, 0x0000DA9E},  // the generation-2 emulation device's DAPE id
        {qv3ex_id, 0x0A30ED83, qv3ex_id},
        {qv3fx_a_id, 0x0A30ED83, qv3fx_a_id},
        {qv3fx_a_step1_id, 0x0A30ED83, qv3fx_a_step1_id},
        {qv2ex_id, 0x0A20DD83, qv2ex_id},
        {0x00215083, 0x0A20DD83, 0x00215083},  // QV2Gx: mini module only
        {k1g_mini_id, 0x0A00DD83, qv1fx_id},   // the generic id stands for the QV1Fx
        {k2g_mini_id, 0x0A20DD83, k2g_mini_id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        const zeptl_zeptc_st* record = nullptr;
        const zeptl_zeptc_st* cleanup = nullptr;
        // Both records are requested in one call; the clean-up record comes through the second
        // pointer.
        ASSERT_ZEPT_OK(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup));
        ASSERT_NE(record, nullptr);
        ASSERT_NE(cleanup, nullptr);
        // Header type and both reserved words are 0, and the hot variant is recorded in crsv.
        EXPECT_EQ(record->zeptc_hdr_type, 0);
        EXPECT_EQ(record->zept_device, c.zept_device);
        EXPECT_EQ(record->device_type, c.device_type);
        EXPECT_EQ(record->crsv, static_cast<uint32_t>(ZEPTL_CRSV_HOT));
        EXPECT_EQ(record->reserved[0], 0u);
        EXPECT_EQ(record->reserved[1], 0u);
        // Even a fresh configuration has register pairs in its record.
        EXPECT_GT(record->num_reg, 0u);
        // The clean-up record shares the device fields but names its own variant.
        EXPECT_EQ(cleanup->zept_device, c.zept_device);
        EXPECT_EQ(cleanup->device_type, c.device_type);
        EXPECT_EQ(cleanup->crsv, static_cast<uint32_t>(ZEPTL_CRSV_CLEANUP));
        // After the device choice no observation block serves a point.
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
    }
}

// A second init of the same device must discard all changes, set-up points included.
TEST(ConfiguratorInit, ChoosingAgainStartsFromDefaults) {
    Configurator& cl = lib();
    init_device(qv1fx_id);
    // Snapshot of a fresh configuration, compared bytewise at the end.
    const zeptl_zeptc_st fresh = current_record();
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    ASSERT_ZEPT_OK(cl.set_mcx_time(ZCTRL_TIME_TICKS));
    const zeptl_zeptc_st changed = current_record();
    // Guard: the two changes must show in the record, otherwise the final comparison would prove
    // nothing.
    ASSERT_NE(std::memcmp(&fresh, &changed, sizeof fresh), 0);
    init_device(qv1fx_id);
    const zeptl_zeptc_st again = current_record();
    // Byte-for-byte identical to the first fresh record.
    EXPECT_EQ(std::memcmp(&fresh, &again, sizeof fresh), 0);
    EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
}

// ----- configuration records --------------------------------------------------------------------

TEST(ConfiguratorRecords, RecordsAreCompactAndLibraryOwned) {
    // Checks the compact layout of returned records and that the library keeps and reuses their
    // storage.
    Configurator& cl = lib();
    init_device(qv1fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));

    const zeptl_zeptc_st* first = nullptr;
    const zeptl_zeptc_st* first_cleanup = nullptr;
    ASSERT_ZEPT_OK(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &first, &first_cleanup));
    // The hot and clean-up records obey the same layout rules.
    for (const zeptl_zeptc_st* r : {first, first_cleanup}) {
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(r->crsv);
        // Values start right behind the addresses: with 200 pairs the addresses fill words 0 to
        // 199 and the values words 200 to 399.
        EXPECT_EQ(r->vsi, r->num_reg);
        EXPECT_GT(r->num_reg, 0u);
        // At most 1500 pairs, so a record holding both halves of every pair never needs more than
        // 3000 words.
        EXPECT_LE(r->num_reg, 1500u);
        // Everything behind the values is zero, which is what lets other tests compare whole
        // records with memcmp.
        for (uint32_t i = 2 * r->num_reg; i < ZEPTL_ZEPTC_NUM_WORDS; ++i) {
            ASSERT_EQ(r->reg_data[i], 0u) << "word " << i << " behind the values";
        }
        // Only the address half is checked: each address has its low two bits clear.
        for (uint32_t i = 0; i < r->num_reg; ++i) {
            ASSERT_EQ(r->reg_data[i] & 3u, 0u) << "address " << i << " is a word address";
        }
    }

    // The same storage again; a later call replaces the contents.
    const zeptl_zeptc_st hot = *first;
    // Copies are taken first because the next call rewrites the storage that first and
    // first_cleanup point into.
    const zeptl_zeptc_st cleanup_copy = *first_cleanup;
    const zeptl_zeptc_st* second = nullptr;
    // A null clean-up pointer asks for the hot-side record alone.
    ASSERT_ZEPT_OK(cl.get_zeptconfig(ZEPTL_CRSV_NO_FRILLS, &second, nullptr));
    // The same library-owned storage is handed back, now holding the shorter variant.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->crsv, static_cast<uint32_t>(ZEPTL_CRSV_NO_FRILLS));
    EXPECT_LT(second->num_reg, hot.num_reg) << "the short sequence is shorter";
    // Without a clean-up pointer the earlier clean-up record stays as it was.
    EXPECT_EQ(std::memcmp(first_cleanup, &cleanup_copy, sizeof cleanup_copy), 0);

    // A variant is passed on unchecked.
    const zeptl_zeptc_st* odd = nullptr;
    // An out-of-range variant value is not refused; it is only written into the header's crsv.
    ASSERT_ZEPT_OK(cl.get_zeptconfig(as<zeptl_crsv_et>(77), &odd, nullptr));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->crsv, 77u);
}

// A record taken from one configuration and handed to set_zeptconfig while another device is
// current must rebuild the same registers, device fields and set-up points.
TEST(ConfiguratorRecords, SetZeptconfigRebuildsTheSameConfiguration) {
    Configurator& cl = lib();
    const uint32_t devices[] = {qv1fx_id, qv2fx_id, qv3ex_id, qv2ex_id, k1g_mini_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        zctrl_recbuf_ctrl_st recbuf{};
        recbuf.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
        ASSERT_ZEPT_OK(cl.set_recbuf(&recbuf));
        // The settled record of CPU0 plus a stop-when-full buffer, in the short variant; this is
        // the record fed back below.
        const zeptl_zeptc_st before = settled_record(ZEPTL_CRSV_NO_FRILLS);

        init_device(qv3fx_a_id);  // another class is current
        // set_zeptconfig replaces the current object with one built from the record's header and
        // pairs.
        EXPECT_ZEPT_OK(cl.set_zeptconfig(&before));
        const zeptl_zeptc_st after = current_record(ZEPTL_CRSV_NO_FRILLS);
        EXPECT_EQ(after.zept_device, before.zept_device);
        EXPECT_EQ(after.device_type, before.device_type);
        ASSERT_EQ(after.num_reg, before.num_reg);
        // The comparison covers both halves of every pair, addresses first and then values.
        for (uint32_t i = 0; i < 2 * before.num_reg; ++i) {
            EXPECT_EQ(after.reg_data[i], before.reg_data[i]) << "word " << i;
        }
        // The set-up points come from the record as well: CPU0 is active again although it was
        // never set up after the second init.
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0});
    }
}

// set_zeptconfig must find the values where vsi says, not right behind the addresses, and must
// hand the record back compact.
TEST(ConfiguratorRecords, SetZeptconfigTakesTheValuesFromVsi) {
    Configurator& cl = lib();
    init_device(qv1fx_id);
    // A fresh configuration with no point set up, in the short variant.
    const zeptl_zeptc_st compact = settled_record(ZEPTL_CRSV_NO_FRILLS);
    ASSERT_GT(compact.num_reg, 0u);

    // The same pairs laid out as a file reader leaves them: values from word 1500.
    zeptl_zeptc_st spread{};
    spread.zept_device = compact.zept_device;
    spread.device_type = compact.device_type;
    spread.num_reg = compact.num_reg;
    // With 40 pairs, the addresses stay at words 0 to 39 and the values move to words 1500 to
    // 1539.
    spread.vsi = 1500;
    for (uint32_t i = 0; i < compact.num_reg; ++i) {
        spread.reg_data[i] = compact.reg_data[i];
        spread.reg_data[1500 + i] = compact.reg_data[compact.vsi + i];
    }
    // A point set up now must vanish, since the record being set has none.
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU1));  // something to be replaced
    EXPECT_ZEPT_OK(cl.set_zeptconfig(&spread));
    const zeptl_zeptc_st again = current_record(ZEPTL_CRSV_NO_FRILLS);
    ASSERT_EQ(again.num_reg, compact.num_reg);
    // The record read back is compact again: num_reg pairs of 8 bytes each are the addresses
    // followed directly by the values, as in the original.
    EXPECT_EQ(std::memcmp(again.reg_data, compact.reg_data, 8 * compact.num_reg), 0);
    // The record held no set-up point, so CPU1 is gone.
    EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
}

// Every device that a class serves is taken, the A-step too; a device that no class serves is
// refused (test_zeptc_files.cpp, ARecordOfAnUnknownDeviceIsRefused).
TEST(ConfiguratorRecords, SetZeptconfigTakesEveryServedDeviceId) {
    // Each row gives a header to set and the module id the current record must then name; the
    // device type must come back unchanged.
    Configurator& cl = lib();
    struct Case {
        uint32_t zept_device;
        uint32_t device_type;
        uint32_t expected_zept_device;
    };
    // clang-format off
    const Case cases[] = {
        {0x0A20ED83, qv2fx_a_step_id, 0x0A00ED83},  // the A-step is not refused on this road
        {0x0A20DD83, qv2ex_id, 0x0A20DD83},       // the mini-module family selects the mini module
        {0x0A00DD83, qv1fx_id, 0x0A00DD83},
        {0x0A00ED83, qv1fx_id, 0x0A00ED83},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device_type);
        init_device(qv1fx_id);
        // The record carries no pairs at all; only the two device fields decide whether it is
        // accepted.
        zeptl_zeptc_st record{};
        record.zept_device = c.zept_device;
        record.device_type = c.device_type;
        record.crsv = 99;  // not read
        // A reserved word full of ones does not lead to a refusal.
        record.reserved[0] = 0xFFFFFFFF;
        EXPECT_ZEPT_OK(cl.set_zeptconfig(&record));
        const zeptl_zeptc_st now = current_record();
        // The module id read back can differ from the one given, as the A-step row expects.
        EXPECT_EQ(now.zept_device, c.expected_zept_device);
        EXPECT_EQ(now.device_type, c.device_type);
    }
}

// num_reg and vsi together must keep every pair inside the record; a refused record must leave the
// current object untouched.
TEST(ConfiguratorRecords, RecordsWhosePairsLieOutsideAreRefused) {
    Configurator& cl = lib();
    struct Case {
        uint32_t num_reg;
        uint32_t vsi;
        bool accepted;
    };
    // clang-format off
    const Case cases[] = {
        {1500, 1500, true},         {0, 3000, true},          {1, 2999, true},
        {1501, 1500, false},        {1, 3000, false},         {1500, 1501, false},
        {0x10000, 0, false},        // would read as 0 pairs when cut to 16 bits
        {1, 0xFFFFFFFF, false},     // the sum wraps in 32 bits
        {0xFFFFFFFF, 1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num_reg << " pairs from " << c.vsi);
        init_device(qv1fx_id);
        // CPU0 is set up so that the object a refused record must keep differs from a fresh one.
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        const zeptl_zeptc_st before = settled_record();

        // Apart from the counts, the record is all zero, so an accepted one holds no register
        // values.
        zeptl_zeptc_st record{};
        record.zept_device = 0x0A20ED83;
        record.device_type = qv2fx_id;
        record.num_reg = c.num_reg;
        record.vsi = c.vsi;
        // An accepted record switches the current device to the record's generation-2 device.
        if (c.accepted) {
            EXPECT_ZEPT_OK(cl.set_zeptconfig(&record));
            EXPECT_EQ(current_record().device_type, qv2fx_id);
        } else {
            // With num_reg 1 and vsi 0xFFFFFFFF the 32-bit sum wraps to 0, yet the record must
            // still be refused with this text.
            EXPECT_ZEPT_FAIL(cl.set_zeptconfig(&record), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                             "num_reg or vsi of the zeptc record exceeds the record");
            const zeptl_zeptc_st after = current_record();
            // Byte-for-byte, the object is the one from before the call.
            EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "object kept";
        }
    }
}

// ----- null arguments ---------------------------------------------------------------------------

TEST(ConfiguratorNullArguments, AreRefusedWithoutEffect) {
    // Every pointer argument that a call reads or writes is refused when null, and nothing
    // changes.
    Configurator& cl = lib();
    init_device(qv1fx_id);
    // Both CPU0 and the OTGB point are set up, so point calls on CPU0 can only fail on the null
    // pointer.
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_OTGB));
    const zeptl_zeptc_st before = settled_record();
    // Passed as the clean-up output of the refused get_zeptconfig; it must still be null
    // afterwards.
    const zeptl_zeptc_st* cleanup = nullptr;

    const std::pair<const char*, std::function<zeptl_return_et()>> calls[] = {
        {"get_zeptconfig", [&] { return cl.get_zeptconfig(ZEPTL_CRSV_HOT, nullptr, &cleanup); }},
        {"set_zeptconfig", [&] { return cl.set_zeptconfig(nullptr); }},
        {"load_zeptc_file", [&] { return cl.load_zeptc_file(nullptr); }},
        {"save_zeptc_file", [&] { return cl.save_zeptc_file(ZEPTL_CRSV_HOT, nullptr); }},
        {"get_dcu", [&] { return cl.get_dcu(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"get_dtu_ctrl", [&] { return cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"set_dtu_ctrl", [&] { return cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"get_dtu_exclude_csa", [&] { return cl.get_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"set_dtu_exclude_csa", [&] { return cl.set_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"get_ptu_ctrl", [&] { return cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"set_ptu_ctrl", [&] { return cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, nullptr); }},
        {"get_otgb_ctrl", [&] { return cl.get_otgb_ctrl(nullptr); }},
        {"set_otgb_ctrl", [&] { return cl.set_otgb_ctrl(nullptr); }},
        {"get_recbuf", [&] { return cl.get_recbuf(nullptr); }},
        {"set_recbuf", [&] { return cl.set_recbuf(nullptr); }},
        {"get_mcx_time", [&] { return cl.get_mcx_time(nullptr); }},
        {"get_tg", [&] { return cl.get_tg(ZEPTCL_TGT_RESET, nullptr, nullptr); }},
        {"get_reg", [&] { return cl.get_reg(0x20C, nullptr); }},
        // The null check comes before the set-up check.
        {"get_dcu, point not set up", [&] { return cl.get_dcu(ZCTRL_OPOINT_CPU2, nullptr); }},
        {"set_dtu_ctrl, point not set up",
         [&] { return cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU2, nullptr); }},
    };
    // Every entry fails with the same code and the null-pointer text.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_ZEPT_FAIL(call(), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_null_pointer);
    }
    // The refused get_zeptconfig wrote nothing through its valid clean-up pointer.
    EXPECT_EQ(cleanup, nullptr);
    const zeptl_zeptc_st after = current_record();
    // No refused call changed the configuration.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // A trigger parameter is never read: null is fine there.
    zctrl_tgact_et tgact = ZCTRL_TGACT_COMPLEX;
    // get_tg with a null trigger parameter succeeds, as does set_tg.
    EXPECT_ZEPT_OK(cl.get_tg(ZEPTCL_TGT_RESET, nullptr, &tgact));
    EXPECT_ZEPT_OK(cl.set_tg(ZEPTCL_TGT_RESET, nullptr, ZCTRL_TGACT_DISABLED));
}

// ----- the error text ---------------------------------------------------------------------------

TEST(ConfiguratorErrorText, EverySuccessClearsIt) {
    // Each call in the table must clear the last-error text when it succeeds.
    Configurator& cl = lib();
    init_device(qv1fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    // CPU0 and the OTGB point are set up so the point and OTGB calls below can succeed.
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_OTGB));

    uint32_t value = 0;
    zctrl_dienc_et dienc{};
    zctrl_time_et time{};
    zctrl_tgact_et tgact{};
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    zeptcl_ptu_ctrl_st ptu{};
    zctrl_otgb_ctrl_st otgb{};
    zctrl_recbuf_ctrl_st recbuf{};
    // A buffer the setter takes (a fresh configuration's buffer reads as mode 255, which it
    // refuses).
    const zctrl_recbuf_ctrl_st circular = {0, 16, 0, ZCTRL_RECBUF_CIRCULAR, 10, 0};
    // Filled by the get_zeptconfig entry and used by the later set_zeptconfig entry; that entry
    // returns UNKNOWN_ERROR if the pointer is still null.
    const zeptl_zeptc_st* record = nullptr;
    // Written by the save entry and read back by the load entry that follows it.
    const std::string file = scratch_dir() + "/error_text.zeptc";

    // The order matters: each setter gets back what its getter just read, save comes before load,
    // CPU0 is released only after its own calls, and init comes last because it replaces the
    // object.
    const std::pair<const char*, std::function<zeptl_return_et()>> calls[] = {
        {"get_dcu", [&] { return cl.get_dcu(ZCTRL_OPOINT_CPU0, &dienc); }},
        {"set_dcu", [&] { return cl.set_dcu(ZCTRL_OPOINT_CPU0, dienc); }},
        {"get_dtu_ctrl", [&] { return cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu); }},
        {"set_dtu_ctrl", [&] { return cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu); }},
        {"get_ptu_ctrl", [&] { return cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu); }},
        {"set_ptu_ctrl", [&] { return cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu); }},
        {"get_otgb_ctrl", [&] { return cl.get_otgb_ctrl(&otgb); }},
        {"set_otgb_ctrl", [&] { return cl.set_otgb_ctrl(&otgb); }},
        {"get_recbuf", [&] { return cl.get_recbuf(&recbuf); }},
        {"set_recbuf", [&] { return cl.set_recbuf(&circular); }},
        {"get_mcx_time", [&] { return cl.get_mcx_time(&time); }},
        {"set_mcx_time", [&] { return cl.set_mcx_time(time); }},
        {"get_tg", [&] { return cl.get_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, &tgact); }},
        {"set_tg", [&] { return cl.set_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, ZCTRL_TGACT_DISABLED); }},
        {"get_reg", [&] { return cl.get_reg(0x20C, &value); }},
        {"set_reg", [&] { return cl.set_reg(0xF90E820C, value); }},
        {"get_zeptconfig", [&] { return cl.get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr); }},
        {"save_zeptc_file", [&] { return cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()); }},
        {"load_zeptc_file", [&] { return cl.load_zeptc_file(file.c_str()); }},
        {"set_zeptconfig",
         [&] { return record != nullptr ? cl.set_zeptconfig(record) : ZEPTL_RET_UNKNOWN_ERROR; }},
        {"release_opoint", [&] { return cl.release_opoint(ZCTRL_OPOINT_CPU0); }},
        {"setup_opoint", [&] { return cl.setup_opoint(ZCTRL_OPOINT_CPU1); }},
        {"lib_init", [&] { return cl.lib_init(3); }},
        {"init", [&] { return cl.init(qv1fx_id); }},
    };
    // Each entry starts from a refusal, so a success that failed to clear the text would be
    // caught.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Any refusal leaves a text behind ...
        ASSERT_EQ(cl.get_reg(0x12345678, &value), ZEPTL_RET_FUNCTION_FAILED);
        ASSERT_EQ(error_text(), "Register does not exist");
        // Two reads of the text return the same pointer, so reading it does not replace it.
        EXPECT_EQ(cl.get_error(), cl.get_error()) << "reading the text does not change it";
        // ... which the next success clears.
        EXPECT_ZEPT_OK(call());
    }
}

}  // namespace
