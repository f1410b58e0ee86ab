// .zeptc files through zept_configurator: the saved text, loading it back, and the failures of
// both.
#include <sys/stat.h>

#include <regex>

#include "configurator_library.h"

namespace {

using namespace zept_test;

// The header lines of a saved file: everything before the empty line.
std::vector<std::string> header_lines(const std::vector<std::string>& lines) {
    // Collects lines up to the first empty line, not including it. A file with no empty line
    // counts wholly as header, and an empty file gives an empty header; HeaderLinesOfEachFamily
    // checks on its own that the empty line is there.
    std::vector<std::string> header;
    for (const std::string& line : lines) {
        if (line.empty()) break;
        header.push_back(line);
    }
    return header;
}

// Turns a record into ordered (address, value) pairs. reg_data holds the addresses at 0 to
// num_reg-1 and the values from index vsi on. With num_reg 3 and vsi 100, the pairs are
// (reg_data[0], reg_data[100]) through (reg_data[2], reg_data[102]). Order is kept, so comparing
// these vectors compares write order too.
std::vector<std::pair<uint32_t, uint32_t>> record_pairs(const zeptl_zeptc_st& record) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < record.num_reg; ++i) {
        pairs.emplace_back(record.reg_data[i], record.reg_data[record.vsi + i]);
    }
    return pairs;
}

// Every file goes under the scratch directory. The name is only appended after a slash, so names
// with shell characters reach the file system as they are.
std::string path_of(const char* name) { return scratch_dir() + "/" + name; }

// ----- the saved text ---------------------------------------------------------------------------

TEST(ZeptcSave, HeaderLinesOfEachFamily) {
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        std::vector<std::string> header;
    };
    // Each case expects exactly three header lines in order: the family line, the device id with
    // its short name after two spaces, and the tool line. The family suffix differs: _ED for these
    // full modules of generations 1 and 2, _MINIZEPT for the mini modules, and none for generation
    // 3.
    const Case cases[] = {
        {qv1fx_id,
         {"ZeptDevice=QV1XX_ED", "ZeptDeviceUsed=0x001E9083  (QV1FxED)",
          "ZeptToolUsed=\"ZEPT library C3.2.0\""}},
        {qv2fx_id,
         {"ZeptDevice=QV2XX_ED", "ZeptDeviceUsed=0x00205083  (QV2Fx)",
          "ZeptToolUsed=\"ZEPT library C3.2.0\""}},
        {qv3ex_id,
         {"ZeptDevice=QV3XX", "ZeptDeviceUsed=0x0021C083  (QV3Ex)",
          "ZeptToolUsed=\"ZEPT library C3.2.0\""}},
        // The mini module names the device in its production form.
        {k1g_mini_id,
         {"ZeptDevice=QV1XX_MINIZEPT", "ZeptDeviceUsed=0x001E9083  (QV1Fx)",
          "ZeptToolUsed=\"ZEPT library C3.2.0\""}},
        {qv2ex_id,
         {"ZeptDevice=QV2XX_MINIZEPT", "ZeptDeviceUsed=0x00206083  (QV2Ex)",
          "ZeptToolUsed=\"ZEPT library C3.2.0\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        // One file name serves every device, and each save overwrites it, so the read below sees
        // only this device's header.
        const std::string file = path_of("header.zeptc");
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        const std::vector<std::string> lines = read_lines(file);
        EXPECT_EQ(header_lines(lines), c.header);
        // Guards the index on the next line: a file made only of header lines would otherwise be
        // read past its end.
        ASSERT_GT(lines.size(), c.header.size());
        EXPECT_EQ(lines[c.header.size()], "") << "an empty line ends the header";
    }
}

TEST(ZeptcSave, VariantLineOnlyForTheVariantsThatNameOne) {
    Configurator& cl = lib();
    struct Case {
        uint32_t variant;
        const char* line;  // null: no variant line
    };
    // HOT, CLEANUP and the value 0 write no variant line. Every other variant puts its line
    // second, between the family line and the device-id line, as the expected vector is built
    // below.
    const Case cases[] = {
        {ZEPTL_CRSV_HOT, nullptr},
        {ZEPTL_CRSV_HAR, "ZeptConfigVariantUsed=HAR (for device in Halt After Reset state)"},
        {ZEPTL_CRSV_NO_START,
         "ZeptConfigVariantUsed=NO_START (for additional configurations before start)"},
        {ZEPTL_CRSV_NO_FRILLS, "ZeptConfigVariantUsed=NO_FRILLS (no full configuration sequence)"},
        {ZEPTL_CRSV_DAPEK2G, "ZeptConfigVariantUsed=DAPEK2G (for QV2xxED DAPE)"},
        {ZEPTL_CRSV_CLEANUP, nullptr},
        {0, nullptr},
    };
    init_device(qv2fx_id);
    // The variant is held as a plain uint32_t so that 0 can be passed as well as the named
    // variants. It is converted with as<zeptl_crsv_et> only at the call.
    auto save = [&](uint32_t variant, const char* file) {
        return cl.save_zeptc_file(as<zeptl_crsv_et>(variant), file);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const std::string file = path_of("variant.zeptc");
        ASSERT_ZEPT_OK(save(c.variant, file.c_str()));
        // The expected QV2Fx header is rebuilt for each case, with the variant line inserted only
        // when the case names one.
        std::vector<std::string> expected = {"ZeptDevice=QV2XX_ED"};
        if (c.line != nullptr) expected.push_back(c.line);
        expected.push_back("ZeptDeviceUsed=0x00205083  (QV2Fx)");
        expected.push_back("ZeptToolUsed=\"ZEPT library C3.2.0\"");
        EXPECT_EQ(header_lines(read_lines(file)), expected);
    }
}

TEST(ZeptcSave, RegisterLinesAreTheVariantsWriteSequence) {
    Configurator& cl = lib();
    // A register line is eight uppercase hex digits of address, a space, eight of value, a space,
    // then a name of 1 to 64 letters, digits, underscores, @, +, - or spaces. Lowercase hex or a
    // 65-character name fails the match.
    const std::regex line_form("[0-9A-F]{8} [0-9A-F]{8} [A-Za-z0-9_@+\\- ]{1,64}");
    const uint32_t devices[] = {qv1fx_id, qv2fx_id, qv3fx_a_id, qv2ex_id};
    const zeptl_crsv_et variants[] = {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_FRILLS};
    for (uint32_t device : devices) {
        for (zeptl_crsv_et variant : variants) {
            SCOPED_TRACE(testing::Message() << std::hex << device << " variant " << variant);
            init_device(device);
            ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
            const zeptl_zeptc_st record = settled_record(variant);
            const std::string file = path_of("registers.zeptc");
            ASSERT_ZEPT_OK(cl.save_zeptc_file(variant, file.c_str()));
            const std::vector<std::string> lines = read_lines(file);
            // Register lines start one past the header, skipping the empty separator line. Every
            // later line must match the form, so a blank line at the end of the file would fail.
            const size_t header = header_lines(lines).size() + 1;
            for (size_t i = header; i < lines.size(); ++i) {
                EXPECT_TRUE(std::regex_match(lines[i], line_form))
                    << "line " << i << ": " << lines[i];
            }
            std::vector<std::pair<uint32_t, uint32_t>> expected = record_pairs(record);
            // The file is expected to hold the record's pairs in the record's order, cut off after
            // the first 1450 when the record is longer; a shorter record is compared whole.
            if (expected.size() > 1450) expected.resize(1450);
            EXPECT_EQ(register_lines(lines), expected);
        }
    }
}

// ----- save, load, export: the main road --------------------------------------------------------

// Settings a caller makes before saving: program trace of CPU 0, data trace, a recording buffer,
// time stamps and a trigger.
void make_settings(bool spb) {
    // Expects a device already initialised by the caller. An ASSERT in a void helper returns only
    // from the helper, so the caller goes on with partial settings while the failure is still
    // recorded against the test.
    Configurator& cl = lib();
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    ASSERT_ZEPT_OK(cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu));
    // With spb the SPB point is set up in place of data trace. Cases of both kinds then travel
    // through the same save and load.
    if (spb) {
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SPB));
    } else {
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = ZCTRL_OBDTM_A__W;
        dtu.tq.rqdop = ZCTRL_RQDOP_IN;
        // A single range, 0x70000000 to 0x7000FFFF (64 KiB), goes in the first ar_data slot. The
        // other slots keep what initial_dtu gave them.
        dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF);
        ASSERT_ZEPT_OK(cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu));
    }
    // An 8 KB circular buffer. The members not set here stay zero from the value-initialisation.
    zctrl_recbuf_ctrl_st recbuf{};
    recbuf.size_kb = 8;
    recbuf.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
    recbuf.zctrl_tritra = ZCTRL_TRITRA_60;
    ASSERT_ZEPT_OK(cl.set_recbuf(&recbuf));
    ASSERT_ZEPT_OK(cl.set_mcx_time(ZCTRL_TIME_TICKS));
    ASSERT_ZEPT_OK(cl.set_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, ZCTRL_TGACT_WATCHPOINT));
}

TEST(ZeptcRoad, SaveLoadExportGivesTheSameRecord) {
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        bool spb;
    };
    // Devices of every generation and both mini modules, each paired with one of the two settings
    // branches.
    const Case cases[] = {{qv1fx_id, true},  {qv2fx_id, true},    {qv2bx_id, false},
                          {qv3ex_id, false}, {qv3fx_a_id, false}, {qv3fx_a_step1_id, true},
                          {qv2ex_id, false}, {k1g_mini_id, false}};
    const zeptl_crsv_et variants[] = {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_FRILLS};
    for (const Case& c : cases) {
        for (zeptl_crsv_et variant : variants) {
            SCOPED_TRACE(testing::Message() << std::hex << c.device << " variant " << variant);
            init_device(c.device);
            make_settings(c.spb);
            const std::vector<uint32_t> points = active_opoints();
            // Taken before the save, so both the file's lines and the reloaded object are compared
            // with the state that was saved.
            const zeptl_zeptc_st before = settled_record(variant);
            const std::string file = path_of("road.zeptc");
            ASSERT_ZEPT_OK(cl.save_zeptc_file(variant, file.c_str()));
            const std::vector<std::pair<uint32_t, uint32_t>> saved =
                register_lines(read_lines(file));

            init_device(qv1fx_id);  // something else is current when the file comes back
            // The load has to switch the object to the file's device. The zept_device and
            // device_type checks below fail if the qv1fx object were kept.
            ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
            const zeptl_zeptc_st after = current_record(variant);
            EXPECT_EQ(after.zept_device, before.zept_device);
            EXPECT_EQ(after.device_type, before.device_type);
            EXPECT_EQ(after.crsv, before.crsv);
            EXPECT_EQ(record_pairs(after), record_pairs(before));
            EXPECT_EQ(record_pairs(after), saved) << "the loaded file exports what it holds";
            // The saved file holds only header and register lines, so the same active points must
            // come back from those alone.
            EXPECT_EQ(active_opoints(), points);
        }
    }
}

// An export (a record or a saved file) changes nothing: a fresh configuration of every generation-1
// full module, and one applied from an edited record, give the same record and file at every
// export, and their registers read the same before and after.
TEST(ZeptcRoad, AnExportChangesNothing) {
    Configurator& cl = lib();
    // The multiplexer register address that BusBlock1IsClaimedByItsFirstReadNotByInit also reads.
    // On a device where get_reg fails for it, the register comparison in check is skipped.
    const uint32_t mux = 0xF90E8014;
    const uint32_t fresh[] = {0x0A00ED83, qv1fx_id,   0x001DA083, 0x001E8083,
                              0x00200083, 0x101E8083, 0x301DA083};
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // 0xDEAD and 0xBEEF are distinct markers, so a get_reg that wrote nothing could not make
        // after equal before.
        uint32_t before = 0xDEAD;
        const bool has_mux = cl.get_reg(mux, &before) == ZEPTL_RET_SUCCESS;
        const zeptl_zeptc_st first = current_record();
        const std::string one = path_of("one.zeptc");
        const std::string two = path_of("two.zeptc");
        // Two saves in a row: if the first save changed the object, the second file or the later
        // record would differ.
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, one.c_str()));
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, two.c_str()));
        const zeptl_zeptc_st later = current_record();
        EXPECT_EQ(record_pairs(first), record_pairs(later));
        EXPECT_EQ(register_lines(read_lines(one)), register_lines(read_lines(two)));
        // The first record is taken before any save. A save that changed state and then wrote the
        // changed state would still fail here.
        EXPECT_EQ(register_lines(read_lines(one)), record_pairs(first))
            << "the first export and the saved file agree";
        if (has_mux) {
            uint32_t after = 0xBEEF;
            EXPECT_ZEPT_OK(cl.get_reg(mux, &after));
            EXPECT_EQ(after, before);
        }
    };
    for (uint32_t device : fresh) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        check("fresh");
    }
    // A record applied after an edit of its FIFO registers (FIFOPRE in the middle of the FIFO).
    for (uint32_t device : {qv2bx_id, qv1fx_id}) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        // qv1fx_id takes the SPB branch of make_settings and qv2bx_id the data-trace branch.
        make_settings(device == qv1fx_id);
        zeptl_zeptc_st record = settled_record();
        // Every register whose address has 0x208 in its low 12 bits gets the value 0x1340,
        // whatever its base. The edited record is then applied whole.
        for (uint32_t i = 0; i < record.num_reg; ++i) {
            if ((record.reg_data[i] & 0xFFF) == 0x208) record.reg_data[record.vsi + i] = 0x1340;
        }
        ASSERT_ZEPT_OK(cl.set_zeptconfig(&record));
        check("applied");
    }
}

// A generation-1 configuration starts with ZEPT_MUX at its reset value: bus block 1 is claimed by
// the first read of its point, not by zeptcl_init. An export claims it in its own copy, so the
// first export after zeptcl_init holds the claim (code 14) and leaves the register as it was; a
// multiplexer written directly before any read keeps block 1 free for that read to claim.
TEST(ZeptcRoad, BusBlock1IsClaimedByItsFirstReadNotByInit) {
    Configurator& cl = lib();
    const uint32_t mux = 0xF90E8014;
    // Returns the value of the first pair whose address is the multiplexer, or 0xDEADBEEF when the
    // record has none; that value fails every expectation below.
    auto mux_of = [](const zeptl_zeptc_st& record) {
        for (uint32_t i = 0; i < record.num_reg; ++i) {
            if (record.reg_data[i] == mux) return record.reg_data[record.vsi + i];
        }
        return 0xDEADBEEFu;
    };
    struct Case {
        uint32_t device;
        uint32_t flash_point;  // what code 7 on bus block 0 reads as
    };
    const Case cases[] = {{qv1fx_id, ZCTRL_OPOINT_PMU_PF01},
                          {qv1ex_id, ZCTRL_OPOINT_PMU_PF0},
                          {qv1dx_id, ZCTRL_OPOINT_PMU_PF0},
                          {qv1cx_id, ZCTRL_OPOINT_PMU_PF0},
                          {0x0A00ED83, ZCTRL_OPOINT_PMU_PF0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        uint32_t value = 0xDEAD;
        ASSERT_ZEPT_OK(cl.get_reg(mux, &value));
        // The register reads 0 after init, yet the export on the next line already holds
        // 0x08888E80. The claim lives only in the export's copy.
        EXPECT_EQ(value, 0u) << "ZEPT_MUX at its reset value";
        EXPECT_EQ(mux_of(current_record()), 0x08888E80u) << "the first export holds the claim";
        const std::string fresh = path_of("fresh_mux.zeptc");
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, fresh.c_str()));
        // The file matches a second export, and the register still reads 0 afterwards: repeated
        // exports give the same claimed value without writing it.
        EXPECT_EQ(register_lines(read_lines(fresh)), record_pairs(current_record()));
        ASSERT_ZEPT_OK(cl.get_reg(mux, &value));
        EXPECT_EQ(value, 0u) << "an export changes nothing";

        // Writing 0x87 before any read leaves the claim still to come. The read below returns
        // 0x8E87, the written byte with 0x8E00 added, and the export changes from 0x08888E80 to
        // 0x08888E87, differing only in that low byte.
        ASSERT_ZEPT_OK(cl.set_reg(mux, 0x87));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{c.flash_point});
        ASSERT_ZEPT_OK(cl.get_reg(mux, &value));
        EXPECT_EQ(value, 0x8E87u) << "the read claimed bus block 1";
        const zeptl_zeptc_st record = current_record();
        EXPECT_EQ(mux_of(record), 0x08888E87u);
        const std::string file = path_of("mux.zeptc");
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        // Loading into a qv2fx object must bring back the device's single flash point and the same
        // pairs from the file alone.
        init_device(qv2fx_id);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{c.flash_point});
        EXPECT_EQ(record_pairs(current_record()), record_pairs(record));
    }
}

// Bus block 1 of the QV1FxED set up for SRI.CPU0 (multiplexer code 0 with the enable bit) keeps
// its point through a saved file and through its own record applied again. Bus block 0, offered
// the point first, did not take it and stays unassigned, as on a fresh configuration (the lists
// write its multiplexer byte with the enable bit, as they write every configuration's).
TEST(ZeptcRoad, SriCpu0OnBusBlock1SurvivesItsRoundTrip) {
    Configurator& cl = lib();
    for (const bool through_file : {true, false}) {
        SCOPED_TRACE(through_file ? "through a file" : "through the record");
        init_device(qv1fx_id);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SRICPU0));
        const std::vector<uint32_t> points = active_opoints();
        ASSERT_EQ(points, std::vector<uint32_t>{ZCTRL_OPOINT_SRICPU0});
        uint32_t mux = 0;
        // Only the low 16 bits are checked, and they must be exactly 0x8000 after the setup.
        // Higher bits are left out.
        ASSERT_ZEPT_OK(cl.get_reg(0xF90E8014, &mux));
        EXPECT_EQ(mux & 0xFFFFu, 0x8000u);
        const zeptl_zeptc_st before = current_record();
        if (through_file) {
            const std::string file = path_of("sri_cpu0.zeptc");
            ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
            init_device(qv2fx_id);
            ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        } else {
            // The same object takes its own record again: the second road, beside the file.
            ASSERT_ZEPT_OK(cl.set_zeptconfig(&before));
        }
        EXPECT_EQ(active_opoints(), points);
        uint32_t after_mux = 0;
        EXPECT_ZEPT_OK(cl.get_reg(0xF90E8014, &after_mux));
        // Bits 8 to 15 must match exactly. In the low byte bit 7 (0x80) is masked out, so the two
        // values may differ in that bit alone.
        EXPECT_EQ(after_mux & 0xFF00u, mux & 0xFF00u);
        EXPECT_EQ(after_mux & 0x7Fu, mux & 0x7Fu);
        EXPECT_EQ(record_pairs(current_record()), record_pairs(before));
    }
}

// Generation 3, a FIFO that suspends the device when full, then an unrelated register written
// directly (ZEPT4P_MCXEVT0) so that the registers no longer read back as a FIFO: the export carries
// the suspension only while the registers read back as a FIFO, and the record applied again gives
// the same export.
TEST(ZeptcRoad, TheSuspensionFollowsTheRegistersOfTheBuffer) {
    Configurator& cl = lib();
    // True when any pair writes exactly 0x100100 to 0xFA1801A0, the address that
    // AFifoThatSuspendsTheDeviceStaysSoThroughTheFile names cbs_trmc. Any other value there counts
    // as not suspending.
    auto suspends = [](const zeptl_zeptc_st& record) {
        bool trmc = false;
        for (const auto& [address, value] : record_pairs(record)) {
            trmc = trmc || (address == 0xFA1801A0 && value == 0x100100);
        }
        return trmc;
    };
    init_device(qv3fx_id);
    zctrl_recbuf_ctrl_st recbuf{};
    ASSERT_ZEPT_OK(cl.get_recbuf(&recbuf));
    recbuf.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFSD;
    ASSERT_ZEPT_OK(cl.set_recbuf(&recbuf));
    EXPECT_TRUE(suspends(current_record()));
    // The value written is never checked later. What matters is only whether the buffer still
    // reads back as a FIFO after the write.
    ASSERT_ZEPT_OK(cl.set_reg(0xFA000800, 0x12345678));
    zctrl_recbuf_ctrl_st back{};
    ASSERT_ZEPT_OK(cl.get_recbuf(&back));
    const zeptl_zeptc_st record = current_record();
    // The test does not fix whether the buffer still reads as a FIFO. The expectation follows
    // whatever get_recbuf reports, either way.
    const bool fifo =
        back.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG || back.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD;
    EXPECT_EQ(suspends(record), fifo);
    // Applying the current export again must reproduce it exactly, whether it suspends or not.
    ASSERT_ZEPT_OK(cl.set_zeptconfig(&record));
    EXPECT_EQ(record_pairs(current_record()), record_pairs(record));
}

// A record whose device no class serves (an unknown id, a device without trace module, none) is
// refused and changes nothing; a record of a device the library knows saves a file that loads.
TEST(ZeptcRoad, ARecordOfAnUnknownDeviceIsRefused) {
    Configurator& cl = lib();
    init_device(qv3fx_id);
    // A generation-3 export is the base. Each case changes only its device_type.
    const zeptl_zeptc_st export_k3g = current_record();
    for (uint32_t device : {0x0A30EDA2u, no_trace_device, qv1bx_id, 0u}) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(qv2fx_id);
        const zeptl_zeptc_st before = current_record();
        zeptl_zeptc_st record = export_k3g;
        record.device_type = device;
        EXPECT_ZEPT_FAIL(cl.set_zeptconfig(&record), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                         "Device not supported");
        const zeptl_zeptc_st after = current_record();
        // The records are compared byte for byte, not only as register pairs, so the refused call
        // must leave every field unchanged.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
    // These device types are accepted with generation-3 registers. The check is only that the
    // result saves and then loads without error.
    for (uint32_t device : {qv3fx_id, qv3ex_id, 0x0A30ED83u, 0x1021E083u}) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        zeptl_zeptc_st record = export_k3g;
        record.device_type = device;
        ASSERT_ZEPT_OK(cl.set_zeptconfig(&record));
        const std::string file = path_of("applied.zeptc");
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        EXPECT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
    }
}

// A record whose mini-module family id names a module its device lacks (no mini module, or one of
// the other family) is refused and changes nothing: the object made for it would be of another
// class than the record's, and its file would load back as yet another. A mini-module family id
// with a device of that mini module goes through a file unchanged.
TEST(ZeptcRoad, AMiniFamilyIdOnADeviceWithoutThatModuleIsRefused) {
    Configurator& cl = lib();
    struct Case {
        uint32_t zept_device;
        uint32_t device_type;
    };
    const Case refused[] = {
        {k1g_mini_id, qv1ex_id},   {k2g_mini_id, qv2dx_ext_id}, {k2g_mini_id, qv2fx_id},
        {k2g_mini_id, 0x0000DA9E}, {k1g_mini_id, qv2ex_id},     {k2g_mini_id, qv1fx_id},
        {k2g_mini_id, qv3fx_id},   {k1g_mini_id, 0x0A00ED83},
    };
    const Case taken[] = {
        {k1g_mini_id, qv1fx_id}, {k2g_mini_id, qv2ex_id},    {k2g_mini_id, qv2gx_id},
        {k2g_mini_id, qv2dx_id}, {k2g_mini_id, k2g_mini_id}, {k1g_mini_id, k1g_mini_id},
    };
    init_device(qv2ex_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    // The base is an export of the generation-2 mini module with CPU0 set up. Each case overwrites
    // only its two id fields.
    const zeptl_zeptc_st mini = current_record();
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << std::hex << c.zept_device << " " << c.device_type);
        init_device(qv2fx_id);
        // CPU1 on a different device marks the state before. A refusal that left a record half
        // applied would show up in the points check.
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU1));
        const zeptl_zeptc_st before = current_record();
        zeptl_zeptc_st record = mini;
        record.zept_device = c.zept_device;
        record.device_type = c.device_type;
        EXPECT_ZEPT_FAIL(cl.set_zeptconfig(&record), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                         "Device not supported");
        const zeptl_zeptc_st after = current_record();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU1});
    }
    for (const Case& c : taken) {
        SCOPED_TRACE(testing::Message() << std::hex << c.zept_device << " " << c.device_type);
        zeptl_zeptc_st record = mini;
        record.zept_device = c.zept_device;
        record.device_type = c.device_type;
        ASSERT_ZEPT_OK(cl.set_zeptconfig(&record));
        const zeptl_zeptc_st applied = current_record();
        // The applied object keeps the record's zept_device, and the file keeps it through a load
        // into a qv2fx object.
        EXPECT_EQ(applied.zept_device, c.zept_device);
        const std::string file = path_of("mini_family.zeptc");
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        init_device(qv2fx_id);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        const zeptl_zeptc_st loaded = current_record();
        EXPECT_EQ(loaded.zept_device, applied.zept_device);
        EXPECT_EQ(record_pairs(loaded), record_pairs(applied));
    }
}

TEST(ZeptcRoad, AFifoThatSuspendsTheDeviceStaysSoThroughTheFile) {
    Configurator& cl = lib();
    // The debug system of generation-3 devices: its enable and trace-memory control registers.
    const uint32_t cbs_oec = 0xFA180068;
    const uint32_t cbs_trmc = 0xFA1801A0;
    struct Case {
        uint32_t device;
        bool gen3;
    };
    const Case cases[] = {{0x0022B083, true},
                          {0x00226083, true},
                          {qv3fx_a_id, true},
                          {qv1fx_id, false},
                          {qv2fx_id, false}};
    auto count_of = [](const std::vector<std::pair<uint32_t, uint32_t>>& pairs, uint32_t address) {
        size_t n = 0;
        for (const auto& pair : pairs) n += pair.first == address ? 1 : 0;
        return n;
    };
    auto value_of = [](const std::vector<std::pair<uint32_t, uint32_t>>& pairs, uint32_t address) {
        for (const auto& pair : pairs) {
            if (pair.first == address) return pair.second;
        }
        return 0xDEADBEEFu;
    };
    const std::string file = path_of("suspend.zeptc");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        const bool gen3 = c.gen3;
        init_device(c.device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // Aggregate initialisation: the fourth member gets ZCTRL_RECBUF_FIFO_IFSD and the rest are
        // zero, so the order of the structure's members decides what is set.
        const zctrl_recbuf_ctrl_st suspend = {0, 0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0};
        ASSERT_ZEPT_OK(cl.set_recbuf(&suspend));
        const auto first = record_pairs(settled_record());
        if (gen3) {
            // On generation 3 the suspending FIFO writes cbs_oec four times and cbs_trmc as
            // 0x100100. With trace gaps, further down, these drop to one write and none.
            EXPECT_EQ(count_of(first, cbs_oec), 4u);
            EXPECT_EQ(value_of(first, cbs_trmc), 0x100100u);
        }

        zctrl_recbuf_ctrl_st back{};
        ASSERT_ZEPT_OK(cl.get_recbuf(&back));
        EXPECT_EQ(back.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_FIFO_IFSD));
        EXPECT_EQ(record_pairs(current_record()), first) << "reading the buffer changes nothing";

        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        // Loading into a qv2bx object, another device, checks that the file alone brings the
        // suspension back.
        init_device(qv2bx_id);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        EXPECT_EQ(record_pairs(current_record()), first) << "the loaded file";
        ASSERT_ZEPT_OK(cl.get_recbuf(&back));
        EXPECT_EQ(back.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_FIFO_IFSD));

        // A record applied as it is exported keeps it as well, and a FIFO with trace gaps drops
        // it.
        const zeptl_zeptc_st record = current_record();
        ASSERT_ZEPT_OK(cl.set_zeptconfig(&record));
        EXPECT_EQ(record_pairs(current_record()), first) << "the applied record";
        const zctrl_recbuf_ctrl_st gaps = {0, 0, 0, ZCTRL_RECBUF_FIFO_IFTG, 0, 0};
        ASSERT_ZEPT_OK(cl.set_recbuf(&gaps));
        const auto plain = record_pairs(current_record());
        if (gen3) {
            EXPECT_EQ(count_of(plain, cbs_oec), 1u);
            EXPECT_EQ(count_of(plain, cbs_trmc), 0u);
        }
        // On every device the trace-gaps record differs from the suspending one, including
        // generations 1 and 2, whose register counts are not checked.
        EXPECT_NE(plain, first);

        // A halt-after-reset file has the halt bit for the halt: its FIFO with trace gaps does
        // not come back suspending.
        if (!gen3) continue;
        // Saved as HAR after the trace-gaps setting, the file must load back as the plain record,
        // not as the suspending one.
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HAR, file.c_str()));
        init_device(qv2bx_id);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        EXPECT_EQ(record_pairs(current_record()), plain) << "the halt-after-reset file";
    }
}

TEST(ZeptcRoad, ClockAndRecordingTimeComeBackFromTheFile) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    const std::string saved = path_of("plain.zeptc");
    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, saved.c_str()));
    std::vector<std::string> lines = read_lines(saved);
    const size_t header = header_lines(lines).size();

    // A file as a recording tool writes it: with clock and recording time.
    std::string text;
    // lines[header] is the empty line, so the inserted lines go at the header's end and still
    // belong to it.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == header)
            text += "ZeptFrequencyMHz=160.0\nRecordingDate=2021-06-30\nRecordingTime=23:59:58\n";
        text += lines[i] + "\n";
    }
    const std::string dated = path_of("dated.zeptc");
    write_text(dated, text);
    // Loading from a qv1fx object: the file's device lines decide the device, as the saved header
    // then shows.
    init_device(qv1fx_id);
    ASSERT_ZEPT_OK(cl.load_zeptc_file(dated.c_str()));
    const std::string again = path_of("again.zeptc");
    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, again.c_str()));
    // The saved header keeps the recording date and time after the tool line and drops the
    // frequency line.
    const std::vector<std::string> expected_header = {
        "ZeptDevice=QV2XX_ED", "ZeptDeviceUsed=0x00205083  (QV2Fx)",
        "ZeptToolUsed=\"ZEPT library C3.2.0\"", "RecordingDate=2021-06-30",
        "RecordingTime=23:59:58"};
    EXPECT_EQ(header_lines(read_lines(again)), expected_header) << "no frequency line";
}

// ----- loading failures -------------------------------------------------------------------------

TEST(ZeptcLoad, FilesWithoutAUsableDeviceKeepTheObject) {
    Configurator& cl = lib();
    struct Case {
        const char* name;
        const char* text;
    };
    // Every case fails with the same ZeptDeviceUsed message, including the empty file and the
    // binary bytes. It makes no difference whether the line is missing, zero, unknown or names a
    // device without trace module.
    const Case cases[] = {
        {"no device lines", "ZeptToolUsed=\"x\"\n\nFA010004 12000000 ZEPT_OCS\n"},
        {"unknown family", "ZeptDevice=QV9XX\n\nFA010004 12000000 ZEPT_OCS\n"},
        {"device 0",
         "ZeptDevice=QV2XX_ED\nZeptDeviceUsed=0x00000000  (x)\n\nFA010004 12000000 ZEPT_OCS\n"},
        {"no trace module",
         "ZeptDevice=QV1XX_ED\nZeptDeviceUsed=0x00201083  (QV1Bx)\n\nF90E8004 12000000 ZEPT_OCS\n"},
        {"unknown device",
         "ZeptDevice=QV3XX\nZeptDeviceUsed=0x00ABC083  (x)\n\nFA000004 12000000 ZEPT4P_OCS\n"},
        {"empty file", ""},
        {"not a configuration",
         "\x7f"
         "ELF\x01\x01\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_device(qv1fx_id);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU1));
        // A settled record with CPU1 set up is the state that each failed load must leave byte for
        // byte.
        const zeptl_zeptc_st before = settled_record();
        const std::string file = path_of("nodevice.zeptc");
        write_text(file, c.text);
        EXPECT_ZEPT_FAIL(cl.load_zeptc_file(file.c_str()), ZEPTL_RET_ERROR_ZEPTC_FILE,
                         "ZeptDeviceUsed is not defined in ZEPT config file");
        const zeptl_zeptc_st after = current_record();
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
}

TEST(ZeptcLoad, FamilyLineAloneNamesTheGenericDevice) {
    Configurator& cl = lib();
    init_device(qv1fx_id);
    const std::string file = path_of("family.zeptc");
    // Only the family line is given. Both ids of the loaded object then become 0x0A20ED83.
    write_text(file, "ZeptDevice=QV2XX_ED\n\nFA010004 12000000 ZEPT_OCS\n");
    EXPECT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
    const zeptl_zeptc_st now = current_record();
    EXPECT_EQ(now.zept_device, 0x0A20ED83u);
    EXPECT_EQ(now.device_type, 0x0A20ED83u);
}

TEST(ZeptcLoad, FileWithoutRegistersStillReplacesTheObject) {
    Configurator& cl = lib();
    init_device(qv1fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU1));
    const std::string file = path_of("noregs.zeptc");
    write_text(file,
               "ZeptDevice=QV2XX_ED\nZeptDeviceUsed=0x00205083  (QV2Fx)\nZeptToolUsed=\"x\"\n\n");
    // Unlike the device failures, a bad register list still replaces the object. The device
    // becomes qv2fx with no points set up, even though the call reports an error.
    EXPECT_ZEPT_FAIL(cl.load_zeptc_file(file.c_str()), ZEPTL_RET_ERROR_ZEPTC_FILE,
                     "No registers found in ZEPT config file");
    const zeptl_zeptc_st now = current_record();
    EXPECT_EQ(now.device_type, qv2fx_id);
    EXPECT_EQ(now.zept_device, 0x0A20ED83u);
    EXPECT_EQ(active_opoints(), std::vector<uint32_t>{}) << "a fresh object with default registers";

    // A misaligned register address spoils the whole list: the same outcome.
    init_device(qv1fx_id);
    // 0xFA010016 is not a multiple of 4. That one line makes the load report no registers at all,
    // even though the line before it is well formed.
    write_text(file,
               "ZeptDevice=QV2XX_ED\nZeptDeviceUsed=0x00205083  (QV2Fx)\n\n"
               "FA010004 12000000 ZEPT_OCS\nFA010016 00000001 x\n");
    EXPECT_ZEPT_FAIL(cl.load_zeptc_file(file.c_str()), ZEPTL_RET_ERROR_ZEPTC_FILE,
                     "No registers found in ZEPT config file");
    EXPECT_EQ(current_record().device_type, qv2fx_id);
}

TEST(ZeptcLoad, UnreadablePathsAreRefused) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    const zeptl_zeptc_st before = settled_record();
    // A missing file, a missing directory and an empty path all fail when opened, with the same
    // message. Between them the record stays as it was.
    const std::string paths[] = {path_of("missing.zeptc"), path_of("no/such/dir/x.zeptc"), ""};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_ZEPT_FAIL(cl.load_zeptc_file(p.c_str()), ZEPTL_RET_ERROR_ZEPTC_FILE,
                         "Could not open .zeptc file for reading");
    }
    const zeptl_zeptc_st after = current_record();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// ----- saving failures --------------------------------------------------------------------------

TEST(ZeptcSaveFailures, UncreatableFileIsRefused) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    // A missing directory, a path that is itself a directory, and an empty path all fail when
    // opened for writing.
    const std::string paths[] = {path_of("no/such/dir/x.zeptc"), scratch_dir(), ""};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_ZEPT_FAIL(cl.save_zeptc_file(ZEPTL_CRSV_HOT, p.c_str()), ZEPTL_RET_ERROR_ZEPTC_FILE,
                         "Could not open .zeptc file for writing");
    }
}

TEST(ZeptcSaveFailures, AFullDiskIsReportedNotHidden) {
    Configurator& cl = lib();
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    init_device(qv2fx_id);
    // /dev/full accepts the open and fails every write, as a full disk does.
    EXPECT_ZEPT_FAIL(cl.save_zeptc_file(ZEPTL_CRSV_HOT, "/dev/full"), ZEPTL_RET_ERROR_ZEPTC_FILE,
                     "Could not write .zeptc file");
    // The object is untouched and the next save works.
    const std::string file = path_of("after_full.zeptc");
    // The failed write left nothing behind that blocks an ordinary save afterwards.
    EXPECT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
}

TEST(ZeptcPaths, NamesAreUsedAsPathsOnly) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    // Characters a shell would act on reach the file system unchanged.
    const char* names[] = {"a b.zeptc", "$(touch injected).zeptc", "`x`;y|z&.zeptc", "~home.zeptc",
                           "*.zeptc",   "new\nline.zeptc"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string file = path_of(name);
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
    }
    // No file named injected may appear, either in the scratch directory or in the working
    // directory; a shell running $(touch injected) would have created one.
    EXPECT_FALSE(std::filesystem::exists(path_of("injected")));
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

}  // namespace
