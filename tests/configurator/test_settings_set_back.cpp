// Reading a setting and setting it back changes nothing: on every device, for every point that it
// sets up and every setter, the record the getter reads, given back to the setter, leaves the
// configuration records of all five variants and their saved files as they were. And a request the
// device cannot do is refused with nothing changed, where it would otherwise be written as another
// (a bus master the trace module has no code for, a trace mode the block has no action for, a
// buffer mode or memory the module lacks).
#include <map>
#include <set>

#include "catalogue_devices.h"
#include "configurator_library.h"

namespace {

using namespace zept_test;

constexpr zeptl_crsv_et variants[] = {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                      ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G};

constexpr uint32_t family_k1g = 0x0A00ED83;
constexpr uint32_t family_k2g = 0x0A20ED83;
constexpr uint32_t family_k3g = 0x0A30ED83;

const char* const text_no_such_master = "This device has no such bus master";
const char* const text_own_core_master =
    "A CPU observation block observing its own core has no bus-master qualification";
const char* const text_adr_k1g = "ZCTRL_OBDTM_ADR is not supported by this observation block";
const char* const text_recbuf_mode = "zctrl_recbuf value not supported";
const char* const text_no_xtm =
    "A buffer in the XTM needs the XTM, which this device does not have";

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// The trace-module family of the current configuration (the record's zept_device): 0x0A00ED83,
// 0x0A20ED83, 0x0A30ED83, or a mini module's family.
uint32_t family() { return current_record().zept_device; }

// The records of the five variants, and with `files` the register lines of their saved files.
struct Exports {
    std::vector<Pairs> records;
    std::vector<Pairs> files;
    bool operator==(const Exports&) const = default;
};

Exports exports_now(bool files) {
    Exports e;
    for (const zeptl_crsv_et v : variants) {
        e.records.push_back(pairs_of(current_record(v)));
        if (!files) continue;
        const std::string path = scratch_dir() + "/set_back.zeptc";
        EXPECT_EQ(lib().save_zeptc_file(v, path.c_str()), ZEPTL_RET_SUCCESS) << error_text();
        e.files.push_back(register_lines(read_lines(path)));
    }
    return e;
}

// Where two exports differ first: the variant, record or file, and the first pair that differs.
std::string first_difference(const Exports& a, const Exports& b) {
    for (size_t v = 0; v < a.records.size() && v < b.records.size(); ++v) {
        for (const bool file : {false, true}) {
            if (file && (v >= a.files.size() || v >= b.files.size())) continue;
            const Pairs& x = file ? a.files[v] : a.records[v];
            const Pairs& y = file ? b.files[v] : b.records[v];
            if (x == y) continue;
            std::map<uint32_t, uint32_t> mx(x.begin(), x.end());
            std::map<uint32_t, uint32_t> my(y.begin(), y.end());
            char text[160];
            for (const auto& [address, value] : mx) {
                const auto other = my.find(address);
                const uint32_t now = other == my.end() ? 0xDEADDEADu : other->second;
                if (now == value) continue;
                std::snprintf(text, sizeof text, "variant %u %s: %08X %08X -> %08X",
                              static_cast<unsigned>(variants[v]), file ? "file" : "record", address,
                              value, now);
                return text;
            }
            for (const auto& [address, value] : my) {
                if (mx.count(address) != 0) continue;
                std::snprintf(text, sizeof text, "variant %u %s: %08X added as %08X",
                              static_cast<unsigned>(variants[v]), file ? "file" : "record", address,
                              value);
                return text;
            }
            std::snprintf(text, sizeof text, "variant %u %s: %zu -> %zu pairs",
                          static_cast<unsigned>(variants[v]), file ? "file" : "record", x.size(),
                          y.size());
            return text;
        }
    }
    return "none";
}

// The points that a fresh configuration of the current device sets up alone.
std::vector<uint32_t> points_of(uint32_t id) {
    std::vector<uint32_t> points;
    for (uint32_t point = 1; point < 256; ++point) {
        init_device(id);
        if (lib().setup_opoint(static_cast<zctrl_opoint_et>(point)) == ZEPTL_RET_SUCCESS)
            points.push_back(point);
    }
    return points;
}

zeptcl_dtu_ctrl_st dtu_record(uint32_t obdtm, uint32_t dtubmq, uint32_t busma, int16_t sub) {
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = obdtm;
    dtu.tq.dtubmq = dtubmq;
    dtu.tq.busma = busma;
    dtu.tq.busma_sub = sub;
    dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF);
    return dtu;
}

std::string dtu_text(const zeptcl_dtu_ctrl_st& d) {
    char text[96];
    std::snprintf(text, sizeof text, "obdtm %u dtubmq %u busma %X busma_sub %d", d.tq.obdtm,
                  d.tq.dtubmq, d.tq.busma, d.tq.busma_sub);
    return text;
}

// Data-trace records of every trace mode with no bus-master qualification and with a master of
// each kind: the cores with each access path, every core, the DMA channels, masters of one
// generation only, and "only" or "all but" no master.
std::vector<zeptcl_dtu_ctrl_st> dtu_table() {
    struct Master {
        uint32_t busma;
        int16_t sub;
    };
    const Master masters[] = {
        {ZCTRL_BUSMA_CPU0, -1},
        {ZCTRL_BUSMA_CPU0, ZCTRL_BMSUB_CPU_DMI},
        {ZCTRL_BUSMA_CPU1, ZCTRL_BMSUB_CPU_DMISAFE},
        {ZCTRL_BUSMA_CPU2, ZCTRL_BMSUB_CPU_PMI},
        {ZCTRL_BUSMA_CPU3, ZCTRL_BMSUB_CPU_DMI},
        {ZCTRL_BUSMA_CPU_C0, ZCTRL_BMSUB_CPU_DMI},
        {ZCTRL_BUSMA_CPUCS, -1},
        {ZCTRL_BUSMA_DMA0, -1},
        {ZCTRL_BUSMA_DMA0, 5},
        {ZCTRL_BUSMA_DMA1, 5},
        {ZCTRL_BUSMA_CBS, -1},
        {ZCTRL_BUSMA_AMU, -1},
        {ZCTRL_BUSMA_HSM, -1},
        {ZCTRL_BUSMA_ERR, -1},
        {ZCTRL_BUSMA_HSSL1, -1},
        {ZCTRL_BUSMA_MCXCAN0, -1},
        {ZCTRL_BUSMA_TRIF, -1},
        {ZCTRL_BUSMA_DISABLED, -1},
    };
    std::vector<zeptcl_dtu_ctrl_st> table;
    for (const uint32_t obdtm : {0u + ZCTRL_OBDTM_DISABLED, 0u + ZCTRL_OBDTM_A__W,
                                 0u + ZCTRL_OBDTM_A_R, 0u + ZCTRL_OBDTM_A_RW, 0u + ZCTRL_OBDTM_AD_W,
                                 0u + ZCTRL_OBDTM_ADR, 0u + ZCTRL_OBDTM_ADRW}) {
        table.push_back(dtu_record(obdtm, ZCTRL_DTUBMQ_DISABLED, 0, -1));
        for (const Master& m : masters) {
            for (const uint32_t dtubmq : {0u + ZCTRL_DTUBMQ_ONLY, 0u + ZCTRL_DTUBMQ_EXCLUDE})
                table.push_back(dtu_record(obdtm, dtubmq, m.busma, m.sub));
        }
    }
    return table;
}

// The setters whose getters' records are given back. Not the trigger bus's: its setter replaces
// the whole trigger-bus configuration, and with both lanes disabled (as the shipped register
// names leave them) releases it, the data trace of its point with it.
enum class Setter { dtu, dcu, ptu, otgb, recbuf, time, tg };
constexpr Setter setters[] = {Setter::dtu,    Setter::dcu,  Setter::ptu,
                              Setter::recbuf, Setter::time, Setter::tg};
const char* name_of(Setter s) {
    const char* const names[] = {"dtu", "dcu", "ptu", "otgb", "recbuf", "time", "tg"};
    return names[static_cast<int>(s)];
}

// Gives the setting of `setter` its getter's record back, for each of the points.
void set_back(Setter setter, const std::vector<uint32_t>& points) {
    Configurator& cl = lib();
    for (const uint32_t p : points) {
        const auto point = static_cast<zctrl_opoint_et>(p);
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        if (setter == Setter::dtu && cl.get_dtu_ctrl(point, &dtu) == ZEPTL_RET_SUCCESS) {
            EXPECT_EQ(cl.set_dtu_ctrl(point, &dtu), ZEPTL_RET_SUCCESS) << dtu_text(dtu);
        }
        zctrl_dienc_et dcu = ZCTRL_DIENC_DISABLED;
        if (setter == Setter::dcu && cl.get_dcu(point, &dcu) == ZEPTL_RET_SUCCESS) {
            EXPECT_ZEPT_OK(cl.set_dcu(point, dcu));
        }
        zeptcl_ptu_ctrl_st ptu{};
        if (setter == Setter::ptu && cl.get_ptu_ctrl(point, &ptu) == ZEPTL_RET_SUCCESS) {
            EXPECT_ZEPT_OK(cl.set_ptu_ctrl(point, &ptu));
        }
    }
    zctrl_otgb_ctrl_st otgb{};
    if (setter == Setter::otgb && cl.get_otgb_ctrl(&otgb) == ZEPTL_RET_SUCCESS) {
        EXPECT_ZEPT_OK(cl.set_otgb_ctrl(&otgb));
    }
    if (setter == Setter::recbuf) {
        zctrl_recbuf_ctrl_st buffer{};
        ASSERT_ZEPT_OK(cl.get_recbuf(&buffer));
        // A buffer never set reads as mode 255, which describes no buffer: the setter refuses it
        // and changes nothing.
        const zeptl_return_et rc = cl.set_recbuf(&buffer);
        if (buffer.zctrl_recbuf == ZCTRL_RECBUF_COMPLEX) {
            EXPECT_EQ(rc, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
        } else {
            EXPECT_EQ(rc, ZEPTL_RET_SUCCESS) << error_text() << " " << text_of(buffer);
        }
    }
    if (setter == Setter::time) {
        zctrl_time_et time = ZCTRL_TIME_DISABLED;
        ASSERT_ZEPT_OK(cl.get_mcx_time(&time));
        EXPECT_ZEPT_OK(cl.set_mcx_time(time));
    }
    if (setter == Setter::tg) {
        for (const zeptcl_tg_type_et tg :
             {ZEPTCL_TGT_RESET, ZEPTCL_TGT_KRAB_SUS, ZEPTCL_TGT_BUS_ERR}) {
            zctrl_tgact_et action = ZCTRL_TGACT_DISABLED;
            ASSERT_ZEPT_OK(cl.get_tg(tg, nullptr, &action));
            EXPECT_ZEPT_OK(cl.set_tg(tg, nullptr, action));
        }
    }
}

// Every data-trace record of the table that a point takes, on every device: the getter's record
// set back leaves the configuration record as the setter wrote it (a data trace of writes only
// keeps its access path, a CPU block observing its own core keeps no master it would drop, a DMA
// channel stays compared).
TEST(SettingsSetBack, ADataTraceRecordReadAndSetBackChangesNoRecord) {
    Configurator& cl = lib();
    const std::vector<zeptcl_dtu_ctrl_st> table = dtu_table();
    size_t rows = 0;
    size_t changed = 0;
    for (const uint32_t id : catalogue_ids()) {
        for (const uint32_t p : points_of(id)) {
            const auto point = static_cast<zctrl_opoint_et>(p);
            for (const zeptcl_dtu_ctrl_st& dtu : table) {
                init_device(id);
                ASSERT_ZEPT_OK(cl.setup_opoint(point));
                if (cl.set_dtu_ctrl(point, &dtu) != ZEPTL_RET_SUCCESS) continue;
                ++rows;
                const Pairs written = pairs_of(current_record());
                zeptcl_dtu_ctrl_st read = initial_dtu();
                ASSERT_ZEPT_OK(cl.get_dtu_ctrl(point, &read));
                ASSERT_ZEPT_OK(cl.set_dtu_ctrl(point, &read));
                if (pairs_of(current_record()) == written) continue;
                ++changed;
                ADD_FAILURE() << std::hex << id << std::dec << " point " << p << " set "
                              << dtu_text(dtu) << ", read " << dtu_text(read);
            }
        }
    }
    EXPECT_GT(rows, 10000u);
    EXPECT_EQ(changed, 0u) << "of " << rows << " rows";
}

// Every device, every point it sets up, with settings of each kind: every getter's record given
// back to its setter leaves the records of all five variants and their saved files as they were.
// Also after ZEPT_MUX is written whole on generation 1.
TEST(SettingsSetBack, EverySetterGivenItsGettersRecordChangesNoExportOrFile) {
    Configurator& cl = lib();
    size_t rows = 0;
    size_t changed = 0;
    for (const uint32_t id : catalogue_ids()) {
        for (const uint32_t p : points_of(id)) {
            const auto point = static_cast<zctrl_opoint_et>(p);
            for (int kind = 0; kind < 3; ++kind) {
                init_device(id);
                ASSERT_ZEPT_OK(cl.setup_opoint(point));
                std::vector<uint32_t> points = {p};
                if (cl.setup_opoint(ZCTRL_OPOINT_SPB) == ZEPTL_RET_SUCCESS && p != 176)
                    points.push_back(176);
                const zeptcl_dtu_ctrl_st dtu =
                    kind == 0
                        ? dtu_record(ZCTRL_OBDTM_A__W, ZCTRL_DTUBMQ_ONLY, ZCTRL_BUSMA_CPU0,
                                     ZCTRL_BMSUB_CPU_DMI)
                        : dtu_record(ZCTRL_OBDTM_A_R, ZCTRL_DTUBMQ_EXCLUDE, ZCTRL_BUSMA_DMA0, 5);
                // Every point gets a data trace: the master where its block takes it, else none.
                for (const uint32_t q : points) {
                    const auto each = static_cast<zctrl_opoint_et>(q);
                    if (cl.set_dtu_ctrl(each, &dtu) == ZEPTL_RET_SUCCESS) continue;
                    const zeptcl_dtu_ctrl_st plain =
                        dtu_record(dtu.tq.obdtm, ZCTRL_DTUBMQ_DISABLED, 0, -1);
                    ASSERT_ZEPT_OK(cl.set_dtu_ctrl(each, &plain));
                }
                const zctrl_recbuf_ctrl_st buffers[] = {
                    {0, 16, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 0},
                    {64, 32, 0, ZCTRL_RECBUF_STOP_FULL, 0, 1},
                    {0, 16, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0},
                };
                // The multiplexer written whole comes before the buffer: a raw register write is
                // the last word on its register, and the buffer then writes the suspend field of
                // the blocks the multiplexer names.
                if (kind == 2 && family() == family_k1g) cl.set_reg(0xF90E8014, 0);
                cl.set_recbuf(&buffers[kind]);
                zeptcl_ptu_ctrl_st ptu{};
                ptu.pobptm = ZCTRL_POBPTM_FLOW;
                ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF);
                cl.set_ptu_ctrl(point, &ptu);
                cl.set_mcx_time(ZCTRL_TIME_TICKS);
                cl.set_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, ZCTRL_TGACT_TRACE_REC);
                const Exports before = exports_now(true);
                for (const Setter setter : setters) {
                    ++rows;
                    set_back(setter, points);
                    const Exports after = exports_now(true);
                    if (after == before) continue;
                    ++changed;
                    ADD_FAILURE() << std::hex << id << std::dec << " point " << p << " kind "
                                  << kind << " " << name_of(setter) << ": "
                                  << first_difference(before, after);
                    break;
                }
            }
        }
    }
    EXPECT_EQ(changed, 0u) << "of " << rows << " rows";
}

// Generation 1, points 176 and 20 set up, ZEPT_MUX written 0: a file saved of each variant loads
// to a configuration that exports the records it was saved from and lists the same points.
TEST(SettingsSetBack, AMultiplexerWrittenWholeSurvivesASavedFile) {
    Configurator& cl = lib();
    size_t rows = 0;
    size_t changed = 0;
    for (const uint32_t id : catalogue_ids()) {
        init_device(id);
        if (family() != family_k1g) continue;
        for (size_t i = 0; i < std::size(variants); ++i) {
            const zeptl_crsv_et v = variants[i];
            init_device(id);
            ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SPB));
            ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_OTGB));
            ASSERT_ZEPT_OK(cl.set_reg(0xF90E8014, 0));
            const Exports before = exports_now(false);
            const std::vector<uint32_t> active = active_opoints();
            const std::string path = scratch_dir() + "/mux.zeptc";
            ASSERT_ZEPT_OK(cl.save_zeptc_file(v, path.c_str()));
            ASSERT_ZEPT_OK(cl.load_zeptc_file(path.c_str()));
            ++rows;
            // HAR and DAPEK2G files hold the records of their own variant: compared through it.
            const bool same =
                exports_now(false).records[i] == before.records[i] && active_opoints() == active;
            if (same) continue;
            ++changed;
            ADD_FAILURE() << std::hex << id << std::dec << " variant " << v;
        }
    }
    EXPECT_EQ(rows, 5u * 7u);  // the QV1ExED, QV1DxED, QV1FxED, QV1CxED, two steps, the family
    EXPECT_EQ(changed, 0u) << "of " << rows << " rows";
}

// ----- requests the device cannot do
// ---------------------------------------------------------------

// Checks one request that must be refused with `code` and `text`, changing no export and no
// getter's record.
void expect_refused(zeptl_return_et rc, const char* text, const Exports& before,
                    const zctrl_recbuf_ctrl_st& buffer_before, size_t& failed) {
    const std::string answered = error_text();
    zctrl_recbuf_ctrl_st buffer{};
    lib().get_recbuf(&buffer);
    const bool ok = rc == ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED && answered == text &&
                    exports_now(false) == before && same_buffer(buffer, buffer_before);
    if (!ok) {
        ++failed;
        ADD_FAILURE() << "answered " << std::hex << rc << " " << error_text() << ", expected "
                      << text;
    }
}

// The masters each generation's comparators have no code for (generation 1 lacks the cores 3 to 5
// and the HSM; generation 3 the AMU, the HSM, the error master and CIF; masters of generation 3
// only on generations 1 and 2).
std::vector<uint32_t> lacking_masters(uint32_t kind) {
    const std::vector<uint32_t> only_k3g = {ZCTRL_BUSMA_DMA1,    ZCTRL_BUSMA_PPU0,
                                            ZCTRL_BUSMA_HSSL1,   ZCTRL_BUSMA_RDMA,
                                            ZCTRL_BUSMA_MCXCAN0, ZCTRL_BUSMA_TRIF};
    std::vector<uint32_t> lacking;
    if (kind == family_k1g) {
        lacking = {ZCTRL_BUSMA_CPU3, ZCTRL_BUSMA_CPU4, ZCTRL_BUSMA_CPU5, ZCTRL_BUSMA_HSM,
                   ZCTRL_BUSMA_CPUCS};
        lacking.insert(lacking.end(), only_k3g.begin(), only_k3g.end());
    } else if (kind == family_k2g) {
        lacking = only_k3g;
        lacking.push_back(ZCTRL_BUSMA_CPUCS);
    } else if (kind == family_k3g) {
        lacking = {ZCTRL_BUSMA_AMU, ZCTRL_BUSMA_HSM, ZCTRL_BUSMA_ERR, ZCTRL_BUSMA_CIF};
    }
    return lacking;
}

// Every point of every device: a data-trace record whose master the generation lacks, a master
// qualification on a generation-2 CPU block that observes its own core and a trace of read data
// on a generation-1 CPU block are refused and change nothing. A block without any bus-master
// qualification (generation-1 CPU blocks, the mini module) reads no master back, whatever master
// it is given.
TEST(SettingsRefusals, ADataTraceTheBlockCannotDoIsRefused) {
    Configurator& cl = lib();
    size_t rows = 0;
    size_t failed = 0;
    for (const uint32_t id : catalogue_ids()) {
        init_device(id);
        const uint32_t kind = family();
        for (const uint32_t p : points_of(id)) {
            const auto point = static_cast<zctrl_opoint_et>(p);
            // Whether the point's block qualifies by bus master: it reads a known master back.
            init_device(id);
            ASSERT_ZEPT_OK(cl.setup_opoint(point));
            const zeptcl_dtu_ctrl_st dma =
                dtu_record(ZCTRL_OBDTM_A__W, ZCTRL_DTUBMQ_ONLY, ZCTRL_BUSMA_DMA0, 5);
            const zeptl_return_et dma_rc = cl.set_dtu_ctrl(point, &dma);
            zeptcl_dtu_ctrl_st read = initial_dtu();
            ASSERT_ZEPT_OK(cl.get_dtu_ctrl(point, &read));
            const bool own_core = kind == family_k2g && p >= 192 && p <= 197;
            const bool cpu_block_k1g =
                kind == family_k1g && (p == ZCTRL_OPOINT_OTGB || (p >= 192 && p <= 207));
            // The mini module of generation 1 has no read-data action either.
            const bool no_adr = cpu_block_k1g || kind == 0x0A00DD83;
            const bool qualifies = read.tq.dtubmq == ZCTRL_DTUBMQ_ONLY;

            struct Request {
                zeptcl_dtu_ctrl_st dtu;
                const char* text;  // null: taken
            };
            std::vector<Request> requests;
            for (const uint32_t master : lacking_masters(kind)) {
                requests.push_back({dtu_record(ZCTRL_OBDTM_A__W, ZCTRL_DTUBMQ_EXCLUDE, master, -1),
                                    qualifies  ? text_no_such_master
                                    : own_core ? text_own_core_master
                                               : nullptr});
            }
            requests.push_back({dma, own_core ? text_own_core_master : nullptr});
            requests.push_back({dtu_record(ZCTRL_OBDTM_ADR, ZCTRL_DTUBMQ_DISABLED, 0, -1),
                                no_adr ? text_adr_k1g : nullptr});
            if (own_core) {
                EXPECT_EQ(dma_rc, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED) << p;
            }
            if (cpu_block_k1g) {
                EXPECT_FALSE(qualifies) << std::hex << id << std::dec << " " << p;
            }

            for (const Request& r : requests) {
                SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " point " << p
                                                << " " << dtu_text(r.dtu));
                init_device(id);
                ASSERT_ZEPT_OK(cl.setup_opoint(point));
                const zeptcl_dtu_ctrl_st earlier =
                    dtu_record(ZCTRL_OBDTM_A_RW, ZCTRL_DTUBMQ_DISABLED, 0, -1);
                ASSERT_ZEPT_OK(cl.set_dtu_ctrl(point, &earlier));
                const Exports before = exports_now(false);
                zctrl_recbuf_ctrl_st buffer{};
                cl.get_recbuf(&buffer);
                zeptcl_dtu_ctrl_st read_before = initial_dtu();
                ASSERT_ZEPT_OK(cl.get_dtu_ctrl(point, &read_before));
                const zeptl_return_et rc = cl.set_dtu_ctrl(point, &r.dtu);
                ++rows;
                if (r.text != nullptr) {
                    expect_refused(rc, r.text, before, buffer, failed);
                    zeptcl_dtu_ctrl_st after = initial_dtu();
                    ASSERT_ZEPT_OK(cl.get_dtu_ctrl(point, &after));
                    EXPECT_EQ(dtu_text(after), dtu_text(read_before));
                    continue;
                }
                // Taken: it reads back as set, or, where the block has no bus-master
                // qualification, with no master.
                zeptcl_dtu_ctrl_st after = initial_dtu();
                ASSERT_ZEPT_OK(cl.get_dtu_ctrl(point, &after));
                zeptcl_dtu_ctrl_st expected = r.dtu;
                if (!qualifies && !own_core) {
                    expected.tq.dtubmq = ZCTRL_DTUBMQ_DISABLED;
                    expected.tq.busma = ZCTRL_BUSMA_DISABLED;
                    expected.tq.busma_sub = -1;
                }
                if (rc != ZEPTL_RET_SUCCESS || dtu_text(after) != dtu_text(expected)) {
                    ++failed;
                    ADD_FAILURE() << "answered " << std::hex << rc << std::dec << ", read "
                                  << dtu_text(after);
                }
            }
        }
    }
    EXPECT_EQ(failed, 0u) << "of " << rows << " rows";
}

// Every device: a buffer mode other than the four is refused; on a generation-1 full module
// without an XTM a buffer asked for in the XTM is refused (it would be placed, and read back, in
// the TCM). Nothing changes; the same buffer in the TCM is taken.
TEST(SettingsRefusals, ABufferTheDeviceCannotHoldIsRefused) {
    Configurator& cl = lib();
    size_t rows = 0;
    size_t failed = 0;
    for (const uint32_t id : catalogue_ids()) {
        for (const bool set_before : {false, true}) {
            init_device(id);
            const uint32_t kind = family();
            const zctrl_recbuf_ctrl_st earlier = {0, 32, 0, ZCTRL_RECBUF_CIRCULAR, 10, 1};
            if (set_before) ASSERT_ZEPT_OK(cl.set_recbuf(&earlier));
            const Exports before = exports_now(false);
            zctrl_recbuf_ctrl_st buffer{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&buffer));
            for (const uint32_t mode : {4u, 100u, 254u, 255u, 0x80000000u}) {
                SCOPED_TRACE(testing::Message() << std::hex << id << " mode " << mode);
                const zctrl_recbuf_ctrl_st request = {0, 16, 0, mode, 0, 0};
                ++rows;
                expect_refused(cl.set_recbuf(&request), text_recbuf_mode, before, buffer, failed);
            }
            // The generation-1 full modules without an XTM: the QV1ExED (and its step) and the
            // family id.
            const uint32_t masked = id & 0x0FFFFFFF;
            if (kind != family_k1g || (masked != 0x001DA083 && masked != family_k1g)) continue;
            SCOPED_TRACE(testing::Message() << std::hex << id << " XTM");
            const zctrl_recbuf_ctrl_st xtm = {4, 8, 0, ZCTRL_RECBUF_STOP_FULL, 100, 2};
            ++rows;
            expect_refused(cl.set_recbuf(&xtm), text_no_xtm, before, buffer, failed);
            zctrl_recbuf_ctrl_st tcm = xtm;
            tcm.trace_memory = 1;
            EXPECT_ZEPT_OK(cl.set_recbuf(&tcm));
        }
    }
    EXPECT_EQ(rows, 2 * 5 * catalogue_ids().size() + 6);
    EXPECT_EQ(failed, 0u) << "of " << rows << " rows";
}

}  // namespace
