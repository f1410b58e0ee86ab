// Exports of every device the catalogue knows, through zept_configurator: the clean-up record
// takes back what the configuration record writes, and a saved recording buffer reloads to what
// the configuration read before the save and goes to the device as the caller set it.
//
// The devices come from the catalogue's own keys, and a register's default from the register
// maps: a device or register added to the data files is covered without a change here.
#include <algorithm>
#include <cinttypes>
#include <map>

#include "config_model/catalogue/device_catalogue.h"
#include "tests/catalogue_ids.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regs_k3g.h"
#include "config_model/regmaps/regmap_mini.h"
#include "catalogue_devices.h"
#include "configurator_library.h"
#include "device_points.h"

namespace {

using namespace zept_test;

// One register write of a configuration: address, value and, from the saved file, its name.
struct Write {
    uint32_t address;
    uint32_t value;
    std::string name;
};

// The register lines of a saved file with their names.
std::vector<Write> saved_writes(const std::string& path) {
    std::vector<Write> writes;
    bool in_registers = false;
    for (const std::string& line : read_lines(path)) {
        if (!in_registers) {
            in_registers = line.empty();
            continue;
        }
        uint32_t address = 0;
        uint32_t value = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%8" SCNx32 " %8" SCNx32 " %n", &address, &value, &used) >= 2)
            writes.push_back({address, value, line.substr(static_cast<size_t>(used))});
    }
    return writes;
}

std::string path_of(const char* name) { return scratch_dir() + "/" + name; }

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Writes of a configuration that are no register setting: the debug system, the trace memory
// (its control registers and the marks written into the buffer) and the halt of a core.
bool device_control(const std::string& name) {
    for (const char* prefix : {"CBS_", "EMEM", "TRAM ", "TBUF", "CPU0_TR0EVT", "CPU0_DBGSR"}) {
        if (starts_with(name, prefix)) return true;
    }
    return false;
}

// The module's control, claim and multiplexer registers: every configuration writes them around
// its settings, and the clean-up record's first write takes the module out of use.
bool module_control(const std::string& name) {
    const std::string stem = name.substr(name.find('_') + 1);
    for (const char* s :
         {"CLC", "OCS", "CT", "MUX", "MUX_TC_RC", "SESSIDL", "SESSIDH", "FIFOCTL"}) {
        if (stem == s) return true;
    }
    return false;
}

// The default of a module register of the full module of generations 1 and 2 or of the mini
// module, by its offset in the module's window.
uint32_t default_of(const zept::DeviceDescriptor& module, uint32_t offset) {
    if (zept::record_module_profile(module).mini)
        return zept::mz_reg_default(zept::mz_reg_index(offset));
    return zept::k12g_reg_default(zept::k12g_reg_index(offset));
}

// Checks the current configuration's two records: every setting register that the configuration
// record writes away from its default comes back to that default in the clean-up record. On
// generation 3 a module register comes back by the reset of its module (its RSTCTRLA and RSTCTRLB
// written 1); registers outside the module (trigger sources, per-core trace registers) come back
// by their address.
void expect_cleanup_takes_back_the_configuration(const char* state) {
    Configurator& cl = lib();
    SCOPED_TRACE(state);
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    ASSERT_ZEPT_OK(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup));
    const zeptl_zeptc_st configuration = *record;
    std::map<uint32_t, uint32_t> taken_back;
    for (const auto& [address, value] : pairs_of(*cleanup)) taken_back[address] = value;

    const std::string file = path_of("cleanup.zeptc");
    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
    const std::vector<Write> writes = saved_writes(file);
    std::vector<std::pair<uint32_t, uint32_t>> saved;
    for (const Write& w : writes) saved.emplace_back(w.address, w.value);
    ASSERT_EQ(saved, pairs_of(configuration)) << "the file names the record's writes";

    const zept::DeviceDescriptor& module = module_record(configuration);
    const uint32_t base = module.zept_base;
    const uint32_t window = zept::record_module_profile(module).window_size;
    const bool gen3 = module.generation == 3;
    std::map<std::string, uint32_t> address_of;
    for (const Write& w : writes) address_of[w.name] = w.address;

    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        if (device_control(w.name)) continue;
        const bool in_module = w.address - base < window;
        if (in_module && gen3) {
            const std::string prefix = w.name.substr(0, w.name.find('_') + 1);
            for (const char* reset : {"RSTCTRLA", "RSTCTRLB"}) {
                const auto at = address_of.find(prefix + reset);
                ASSERT_NE(at, address_of.end()) << "the configuration resets its modules";
                EXPECT_EQ(taken_back.count(at->second), 1u) << prefix << reset;
                if (taken_back.count(at->second) == 1) {
                    EXPECT_EQ(taken_back[at->second], 1u);
                }
            }
        } else if (in_module) {
            if (module_control(w.name)) continue;
            const uint32_t def = default_of(module, w.address - base);
            if (w.value == def) continue;
            ASSERT_EQ(taken_back.count(w.address), 1u)
                << std::hex << w.address << " " << w.value << " is not taken back";
            EXPECT_EQ(taken_back[w.address], def);
        } else {
            EXPECT_EQ(taken_back.count(w.address), 1u)
                << std::hex << w.address << " is not taken back";
        }
    }
}

// Whether the current device refuses a FIFO buffer: a full module of generation 1 without an XTM,
// from which the continuous trace drains its FIFO, and a mini module, whose buffer has no FIFO
// mode.
bool fifo_refused(const zctrl_recbuf_ctrl_st& buffer) {
    const zept::DeviceDescriptor& module = module_record(current_record());
    const bool fifo = buffer.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG ||
                      buffer.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD;
    if (zept::record_module_profile(module).mini) return fifo;
    return fifo && module.generation == 1 && !zept::places_xtm(zept::device_trace_memory(&module));
}

// Whether the current device refuses a buffer asked for in the XTM because it has none: a full
// module of generation 1 without an XTM would place it, and read it back, in the TCM.
bool xtm_absent_refused(const zctrl_recbuf_ctrl_st& buffer) {
    const zept::DeviceDescriptor& module = module_record(current_record());
    if (module.generation != 1 || zept::record_module_profile(module).mini) return false;
    return buffer.trace_memory == 2 && !zept::places_xtm(zept::device_trace_memory(&module));
}

// Whether the current device refuses a buffer in the XTM from a start other than 0: a full module
// of generations 1 and 2 with an XTM, whose bounds tell an XTM buffer only from its first byte.
bool xtm_start_refused(const zctrl_recbuf_ctrl_st& buffer) {
    const zept::DeviceDescriptor& module = module_record(current_record());
    if (module.generation == 3 || zept::record_module_profile(module).mini) return false;
    const bool has_xtm =
        module.generation == 2 || zept::places_xtm(zept::device_trace_memory(&module));
    const bool fifo = buffer.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG ||
                      buffer.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD;
    return has_xtm && !fifo && buffer.trace_memory == 2 && buffer.addr_kb_start != 0;
}

// The value a record writes to `address`, or `otherwise` when it writes none.
uint32_t written(const zeptl_zeptc_st& record, uint32_t address, uint32_t otherwise) {
    for (const auto& [a, value] : pairs_of(record)) {
        if (a == address) otherwise = value;
    }
    return otherwise;
}

zctrl_otgb16_ctrl lane(uint8_t src, uint16_t ts16) {
    zctrl_otgb16_ctrl l{};
    l.src = src;
    l.ts16 = ts16;
    return l;
}

// Settings of every kind the device takes (points it refuses are left out): program and data
// trace of a core, the SPB point, a bus point, the trigger bus with two lanes, time stamps, a
// trigger and a circular buffer.
void configure() {
    Configurator& cl = lib();
    for (const zctrl_opoint_et core : {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU1}) {
        if (cl.setup_opoint(core) != ZEPTL_RET_SUCCESS) continue;
        zeptcl_ptu_ctrl_st ptu{};
        ptu.pobptm = ZCTRL_POBPTM_FLOW;
        ASSERT_ZEPT_OK(cl.set_ptu_ctrl(core, &ptu));
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = ZCTRL_OBDTM_A__W;
        dtu.tq.rqdop = ZCTRL_RQDOP_IN;
        dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF);
        ASSERT_ZEPT_OK(cl.set_dtu_ctrl(core, &dtu));
        break;
    }
    cl.setup_opoint(ZCTRL_OPOINT_SPB);
    cl.setup_opoint(ZCTRL_OPOINT_SRICPU1);
    if (cl.setup_opoint(ZCTRL_OPOINT_OTGB) == ZEPTL_RET_SUCCESS) {
        // The shipped register names place no lane enable, so the lanes are refused; the
        // converter's trigger-source register, at its fixed address on generations 1 and 2 (none
        // on generation 3), is written alone and goes out while the trigger bus is set up.
        zctrl_otgb_ctrl_st otgb{};
        otgb.otgb16[0] = lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGC);
        otgb.otgb16[1] = lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SP);
        otgb.otgb16[1].param.num_param = 1;
        otgb.otgb16[1].param.int_sp.tos = 2;
        ASSERT_EQ(cl.set_otgb_ctrl(&otgb), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
        const zeptl_return_et rc = cl.set_reg(0xF0020028, 1);
        ASSERT_TRUE(rc == ZEPTL_RET_SUCCESS || rc == ZEPTL_RET_FUNCTION_FAILED) << error_text();
    }
    ASSERT_ZEPT_OK(cl.set_mcx_time(ZCTRL_TIME_TICKS));
    ASSERT_ZEPT_OK(cl.set_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, ZCTRL_TGACT_TRACE_REC));
    const zctrl_recbuf_ctrl_st buffer = {0, 16, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 0};
    ASSERT_ZEPT_OK(cl.set_recbuf(&buffer));
}

// Every device traces each of its cores that one of its CPU observation blocks can serve: the
// first core points, as many as the device has cores and blocks, each set up alone on a fresh
// configuration and listed as active.
TEST(CatalogueExports, EachCoreThatABlockServesIsTraced) {
    Configurator& cl = lib();
    size_t cases = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::DeviceDescriptor& module = module_record(current_record());
        const uint32_t cores = std::min<uint32_t>(module.num_cpus, module.num_cpu_blocks);
        for (uint32_t n = 0; n < cores; ++n) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " core " << std::dec << n);
            init_device(id);
            EXPECT_ZEPT_OK(cl.setup_opoint(static_cast<zctrl_opoint_et>(ZCTRL_OPOINT_CPU0 + n)));
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0 + n});
            ++cases;
        }
    }
    EXPECT_GT(cases, 60u);
}

// Every point of every device, each set up alone on a fresh configuration: the forms of a core
// the device lacks are refused as such and change nothing, also beside the cores it has; every
// other point is set up, or refused because no block of the device observes it (all blocks are
// free). The cores a device has and its blocks serve are covered above.
TEST(CatalogueExports, APointTheDeviceLacksIsRefusedAsSuch) {
    size_t lacking = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        lacking += expect_each_point_of_a_fresh_configuration(
            id, module_record(current_record()).num_cpus);
    }
    EXPECT_GE(lacking, 50u);
}

// A configuration saved with a point of a core its device lacks (as a former release saved it,
// here a file of a device of the same kind with more cores, whose device line names the other)
// loads as it did: the point is listed, its settings are read and written, and it is released.
TEST(CatalogueExports, AFileWithAPointOfACoreTheDeviceLacksLoads) {
    Configurator& cl = lib();
    struct Case {
        uint32_t saved_on;
        uint32_t loaded_on;
        zctrl_opoint_et point;
    };
    const Case cases[] = {{qv1dx_id, qv1cx_id, ZCTRL_OPOINT_CPU1},
                          {qv2ex_id, qv2dx_id, ZCTRL_OPOINT_CPU3},
                          {qv2fx_id, qv2dx_ext_id, ZCTRL_OPOINT_SRICPU4},
                          {qv3dx_id, qv3cx_id, ZCTRL_OPOINT_CPU3}};
    const std::string saved = path_of("more_cores.zeptc");
    const std::string file = path_of("lacking_core.zeptc");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.loaded_on << " " << std::dec << c.point);
        init_device(c.saved_on);
        ASSERT_ZEPT_OK(cl.setup_opoint(c.point));
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, saved.c_str()));
        char from[16];
        char to[16];
        std::snprintf(from, sizeof from, "=0x%08X", c.saved_on);
        std::snprintf(to, sizeof to, "=0x%08X", c.loaded_on);
        std::string text;
        for (std::string line : read_lines(saved)) {
            if (const size_t at = line.find(from); at != std::string::npos)
                line.replace(at, std::strlen(from), to);
            text += line + "\n";
        }
        write_text(file, text);

        init_device(c.loaded_on);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        EXPECT_EQ(current_record().device_type, c.loaded_on);
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{static_cast<uint32_t>(c.point)});
        EXPECT_ZEPT_FAIL(cl.setup_opoint(c.point), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         "Setup function was already called for this opoint");
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        EXPECT_ZEPT_OK(cl.get_dtu_ctrl(c.point, &dtu));
        EXPECT_ZEPT_OK(cl.set_dtu_ctrl(c.point, &dtu));
        EXPECT_ZEPT_OK(cl.release_opoint(c.point));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
        EXPECT_ZEPT_FAIL(cl.setup_opoint(c.point), ZEPTL_RET_FUNCTION_FAILED,
                         expected_text_no_such_core);
    }
}

// Every chip-level trigger of every device with each action that records or watches: what the
// getter reads after the setter, the configuration record writes and a saved file gives back. A
// trigger the device lacks reads as disabled, and its setter succeeds and changes nothing.
TEST(CatalogueExports, ATriggerThatReadsAsSetGoesOutAndComesBack) {
    Configurator& cl = lib();
    const std::string file = path_of("trigger.zeptc");
    size_t set = 0;
    size_t lacking = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zeptl_zeptc_st fresh = settled_record();
        for (const zeptcl_tg_type_et type :
             {ZEPTCL_TGT_RESET, ZEPTCL_TGT_KRAB_SUS, ZEPTCL_TGT_BUS_ERR}) {
            for (const zctrl_tgact_et action : {ZCTRL_TGACT_TRACE_REC, ZCTRL_TGACT_WATCHPOINT}) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << id << " trigger " << type << " action " << action);
                init_device(id);
                ASSERT_ZEPT_OK(cl.set_tg(type, nullptr, action));
                zctrl_tgact_et read = ZCTRL_TGACT_COMPLEX;
                ASSERT_ZEPT_OK(cl.get_tg(type, nullptr, &read));
                const zeptl_zeptc_st record = settled_record();
                if (read == ZCTRL_TGACT_DISABLED) {
                    EXPECT_EQ(pairs_of(record), pairs_of(fresh)) << "the setter changes nothing";
                    ++lacking;
                    continue;
                }
                EXPECT_EQ(read, action);
                EXPECT_NE(pairs_of(record), pairs_of(fresh)) << "the record writes the trigger";
                ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
                init_device(qv2fx_id);
                ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
                read = ZCTRL_TGACT_COMPLEX;
                ASSERT_ZEPT_OK(cl.get_tg(type, nullptr, &read));
                EXPECT_EQ(read, action) << "the loaded file";
                ++set;
            }
        }
    }
    EXPECT_GE(set, 100u);
    EXPECT_GE(lacking, 20u);
}

TEST(CatalogueExports, TheCleanupRecordTakesBackWhatTheConfigurationWrites) {
    Configurator& cl = lib();
    const std::vector<uint32_t> ids = catalogue_ids();
    ASSERT_GE(ids.size(), 25u);
    for (uint32_t id : ids) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        init_device(id);
        expect_cleanup_takes_back_the_configuration("fresh");

        init_device(id);
        configure();
        expect_cleanup_takes_back_the_configuration("configured");
        const std::string file = path_of("configured.zeptc");
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        const zeptl_zeptc_st configured = current_record();

        init_device(id);
        const zctrl_recbuf_ctrl_st buffer = {0, 8, 0, ZCTRL_RECBUF_FIFO_IFTG, 0, 0};
        if (fifo_refused(buffer)) {
            ASSERT_EQ(cl.set_recbuf(&buffer), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
        } else {
            ASSERT_ZEPT_OK(cl.set_recbuf(&buffer));
        }
        expect_cleanup_takes_back_the_configuration("after set_recbuf");

        init_device(qv2fx_id);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        expect_cleanup_takes_back_the_configuration("after a load");

        init_device(qv2fx_id);
        ASSERT_ZEPT_OK(cl.set_zeptconfig(&configured));
        expect_cleanup_takes_back_the_configuration("after set_zeptconfig");
    }
}

// The buffer registers of the module's window (full module of generations 1 and 2 and mini module:
// FIFOBOT, FIFOPRE, FIFOTOP), as the current object holds them; empty on generation 3.
std::map<uint32_t, uint32_t> buffer_registers(const zeptl_zeptc_st& record) {
    std::map<uint32_t, uint32_t> regs;
    const zept::DeviceDescriptor& module = module_record(record);
    if (module.generation == 3) return regs;
    for (uint32_t offset : {0x204u, 0x208u, 0x20Cu}) {
        uint32_t value = 0;
        EXPECT_ZEPT_OK(lib().get_reg(offset, &value));
        regs[module.zept_base + offset] = value;
    }
    return regs;
}

// Each buffer with each variant whose file must reload to it: the one that starts the trace and
// the one without the start.
std::vector<std::pair<zctrl_recbuf_ctrl_st, zeptl_crsv_et>> cases_of(
    const std::vector<zctrl_recbuf_ctrl_st>& buffers) {
    std::vector<std::pair<zctrl_recbuf_ctrl_st, zeptl_crsv_et>> cases;
    for (const zctrl_recbuf_ctrl_st& buffer : buffers) {
        for (const zeptl_crsv_et variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_NO_START})
            cases.emplace_back(buffer, variant);
    }
    return cases;
}

// Buffers set through zctrl_recbuf_ctrl_st on every device: small circular buffers whose trigger
// position reads back otherwise than set, FIFOs from a start inside the XTM, buffers of each mode
// and memory. What get_recbuf reads before the save it reads after the load, the export of the
// loaded file is that of the object, and the file (what the device gets) holds the buffer
// registers that the setter wrote; so also for a file saved without the start
// (ZEPTL_CRSV_NO_START), which starts nothing (no TRIF_CTRL line arms or starts the trace).
TEST(CatalogueExports, ASavedBufferReloadsAsItReadAndGoesOutAsSet) {
    Configurator& cl = lib();
    // clang-format off
    const std::vector<zctrl_recbuf_ctrl_st> buffers = {
        {0, 8,  0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_30, 0},
        {0, 8,  0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_60, 0},
        {0, 8,  0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_10, 2},
        {0, 2,  0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_10, 0},
        {0, 4,  0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_30, 0},
        {0, 12, 0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_90, 0},
        {4, 8,  0, ZCTRL_RECBUF_CIRCULAR,  ZCTRL_TRITRA_10, 2},
        {128, 64, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_10, 1},
        {2, 0,  0, ZCTRL_RECBUF_FIFO_IFTG, 0, 0},
        {6, 0,  0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0},
        {0, 32, 0, ZCTRL_RECBUF_STOP_FULL, 0, 0},
        {0, 64, 0x90000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 8},
    };
    // clang-format on
    const std::string file = path_of("buffer.zeptc");
    for (uint32_t id : catalogue_ids()) {
        for (const auto& [buffer, variant] : cases_of(buffers)) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << id << " set " << text_of(buffer) << " variant " << variant);
            init_device(id);
            if (fifo_refused(buffer)) {
                ASSERT_EQ(cl.set_recbuf(&buffer), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
                continue;
            }
            if (xtm_start_refused(buffer)) {
                EXPECT_ZEPT_FAIL(cl.set_recbuf(&buffer), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                                 "A buffer in the XTM starts at the XTM's first byte "
                                 "(addr_kb_start 0)");
                continue;
            }
            if (xtm_absent_refused(buffer)) {
                EXPECT_ZEPT_FAIL(
                    cl.set_recbuf(&buffer), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                    "A buffer in the XTM needs the XTM, which this device does not have");
                continue;
            }
            ASSERT_ZEPT_OK(cl.set_recbuf(&buffer));
            zctrl_recbuf_ctrl_st before{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&before));
            const zeptl_zeptc_st exported = current_record();
            const std::map<uint32_t, uint32_t> set = buffer_registers(exported);
            ASSERT_ZEPT_OK(cl.save_zeptc_file(variant, file.c_str()));
            for (const Write& w : saved_writes(file)) {
                if (set.count(w.address) == 1) {
                    EXPECT_EQ(w.value, set.at(w.address)) << w.name << " as the setter wrote it";
                }
                if (variant == ZEPTL_CRSV_NO_START && w.name == "TRIF_CTRL") {
                    EXPECT_EQ(w.value & 0x70u, 0u) << "no arm or start";
                }
            }

            init_device(qv2fx_id);
            ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
            zctrl_recbuf_ctrl_st after{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&after));
            EXPECT_TRUE(same_buffer(after, before))
                << "read " << text_of(before) << " before the save, " << text_of(after)
                << " after the load";
            EXPECT_EQ(pairs_of(current_record()), pairs_of(exported));
            EXPECT_EQ(buffer_registers(exported), set);
        }
    }
}

// Whether the configuration record of the current object suspends the device when the buffer
// fills: its debug-system line CBS_TRMC carries the suspension bit 0x100 (which a halt-after-reset
// record also sets, for the halt).
bool record_suspends(zeptl_crsv_et variant) {
    const std::string file = path_of("suspends.zeptc");
    EXPECT_ZEPT_OK(lib().save_zeptc_file(variant, file.c_str()));
    bool suspends = false;
    for (const Write& w : saved_writes(file))
        suspends = suspends || (w.name == "CBS_TRMC" && (w.value & 0x100u) != 0);
    return suspends;
}

// A FIFO that suspends the device when full, on every device, saved as each variant and loaded:
// zeptcl_get_recbuf reads ZCTRL_RECBUF_FIFO_IFSD exactly when the configuration record suspends
// the device, before the save and after the load, so a caller sees where a file leaves the
// suspension out (on generation 3 the halt-after-reset and NO_FRILLS files: the loaded buffer is
// a FIFO with trace gaps).
TEST(CatalogueExports, TheBufferReadsAsSuspendingExactlyWhenTheRecordSuspends) {
    Configurator& cl = lib();
    const std::string file = path_of("ifsd.zeptc");
    const zctrl_recbuf_ctrl_st suspending = {0, 0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0};
    size_t kept = 0;
    size_t lost = 0;
    for (uint32_t id : catalogue_ids()) {
        for (const zeptl_crsv_et variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                            ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G}) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " variant " << variant);
            init_device(id);
            if (fifo_refused(suspending)) continue;
            ASSERT_ZEPT_OK(cl.set_recbuf(&suspending));
            zctrl_recbuf_ctrl_st read{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&read));
            const bool suspends = record_suspends(ZEPTL_CRSV_HOT);
            EXPECT_EQ(read.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD, suspends) << text_of(read);

            ASSERT_ZEPT_OK(cl.save_zeptc_file(variant, file.c_str()));
            init_device(qv2fx_id);
            ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
            ASSERT_ZEPT_OK(cl.get_recbuf(&read));
            const bool loaded_suspends = record_suspends(ZEPTL_CRSV_HOT);
            EXPECT_EQ(read.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD, loaded_suspends)
                << "the loaded file: " << text_of(read);
            if (suspends) ++(loaded_suspends ? kept : lost);
        }
    }
    EXPECT_GE(kept, 50u);
    EXPECT_GE(lost, 20u);
}

// A FIFO buffer of generation 1, from any start, is the 16 KB that the continuous trace drains: the
// whole XTM, at the FIFO offset of the module's address space, in the export, the saved file and as
// read back. A device without an XTM (its EMEM, where the continuous trace drains, is none) refuses
// the FIFO modes with a text and keeps the buffer it had.
TEST(CatalogueExports, AGeneration1FifoIsTheFifoTheContinuousTraceDrains) {
    Configurator& cl = lib();
    const zept::TraceModuleProfile& k1g =
        zept::trace_module_profile(zept::TraceModuleKind::k1g_full);
    const std::string file = path_of("fifo.zeptc");
    size_t placed = 0;
    size_t refused = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::DeviceDescriptor& module = module_record(current_record());
        if (module.generation != 1 || zept::record_module_profile(module).mini) continue;
        const bool has_xtm = zept::places_xtm(zept::device_trace_memory(&module));
        if (zept::device_generation(id) == 1) {
            EXPECT_EQ(zept::device_emem_base(id) != 0, has_xtm) << std::hex << id;
        }
        for (const uint32_t mode : {0u + ZCTRL_RECBUF_FIFO_IFTG, 0u + ZCTRL_RECBUF_FIFO_IFSD}) {
            for (const uint32_t start : {0u, 4u, 8u, 12u, 100u}) {
                const zctrl_recbuf_ctrl_st fifo = {start, 8, 0, mode, 0, 0};
                SCOPED_TRACE(testing::Message() << std::hex << id << " set " << text_of(fifo));
                init_device(id);
                const zctrl_recbuf_ctrl_st circular = {64, 64, 0, ZCTRL_RECBUF_CIRCULAR, 30, 1};
                ASSERT_ZEPT_OK(cl.set_recbuf(&circular));
                const zeptl_zeptc_st before = current_record();
                if (!has_xtm) {
                    EXPECT_ZEPT_FAIL(cl.set_recbuf(&fifo), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                                     "FIFO modes need the XTM, which this device does not have");
                    EXPECT_EQ(pairs_of(current_record()), pairs_of(before));
                    ++refused;
                    continue;
                }
                ASSERT_ZEPT_OK(cl.set_recbuf(&fifo));
                const zeptl_zeptc_st exported = current_record();
                EXPECT_EQ(written(exported, module.zept_base + 0x204, 0), k1g.fifo_offset);
                EXPECT_EQ(written(exported, module.zept_base + 0x20C, 0),
                          k1g.fifo_offset + zept::xtm_fifo_kb * 1024 - 1);
                ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
                init_device(id);
                ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
                zctrl_recbuf_ctrl_st back{};
                ASSERT_ZEPT_OK(cl.get_recbuf(&back));
                const zctrl_recbuf_ctrl_st whole_xtm = {
                    0,
                    zept::xtm_fifo_kb,
                    module.zept_base == 0
                        ? 0
                        : k1g.trace_mem_base + zept::device_trace_memory(&module)->xtm_offset,
                    static_cast<uint32_t>(mode),
                    ZCTRL_TRITRA_END,
                    2};
                EXPECT_TRUE(same_buffer(back, whole_xtm)) << text_of(back);
                EXPECT_EQ(pairs_of(current_record()), pairs_of(exported));
                ++placed;
            }
        }
    }
    EXPECT_GE(placed, 30u);
    EXPECT_GE(refused, 10u);
}

// On generation 3 a circular buffer written register by register, then a bound that set_recbuf
// never writes: the export rewrites the bound alone, so the record, the saved file and the file
// loaded again carry the time-stamp mode that the object reads (tick time stamps, which
// set_recbuf of a circular buffer would switch on a device with both modules).
TEST(CatalogueExports, ARewrittenBoundKeepsTheTimeStampMode) {
    Configurator& cl = lib();
    const std::string file = path_of("time.zeptc");
    size_t cases = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::DeviceDescriptor& module = module_record(current_record());
        if (module.generation != 3) continue;
        SCOPED_TRACE(testing::Message() << std::hex << id);
        ASSERT_ZEPT_OK(cl.set_mcx_time(ZCTRL_TIME_TICKS));
        for (const uint32_t twin : {0u, 0x40000u}) {
            // A module the device lacks refuses the writes.
            if (cl.set_reg(module.zept_base + twin + zept::k3g_regs::zept4p_mcxact(29).offset,
                           0x510000A0) != ZEPTL_RET_SUCCESS)
                continue;
            ASSERT_ZEPT_OK(cl.set_reg(
                module.zept_base + twin + zept::k3g_regs::zept4p_mcxact(84).offset, 0x510000A0));
            ASSERT_ZEPT_OK(cl.set_reg(
                module.zept_base + twin + zept::k3g_regs::zept4p_mcxevt(17).offset, 0xFFFBFFFF));
            ASSERT_ZEPT_OK(cl.set_reg(
                module.zept_base + twin + zept::k3g_regs::zept4p_fifotop.offset, 0x3FFD));
        }
        zctrl_time_et time = ZCTRL_TIME_DISABLED;
        ASSERT_ZEPT_OK(cl.get_mcx_time(&time));
        EXPECT_EQ(time, ZCTRL_TIME_TICKS);
        const zeptl_zeptc_st exported = current_record();
        ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
        init_device(id);
        ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
        ASSERT_ZEPT_OK(cl.get_mcx_time(&time));
        EXPECT_EQ(time, ZCTRL_TIME_TICKS) << "as the file holds it";
        EXPECT_EQ(pairs_of(current_record()), pairs_of(exported));
        ++cases;
    }
    EXPECT_GE(cases, 9u);
}

// Whether a full module of generations 1 and 2 holds a buffer that was never set: it reads as
// never set before a save, and as the default buffer that the file holds after the load.
bool buffer_never_set(const zeptl_zeptc_st& record) {
    const zept::DeviceDescriptor& module = module_record(record);
    if (module.generation == 3 || zept::record_module_profile(module).mini) return false;
    uint32_t top = 0;
    EXPECT_ZEPT_OK(lib().get_reg(0x20C, &top));
    return top == 0xEFEFEFEFu;
}

// The value of the saved file's line at `address`, or `otherwise` when the file has none.
uint32_t saved_value(const std::vector<Write>& writes, uint32_t address, uint32_t otherwise) {
    for (const Write& w : writes) {
        if (w.address == address) otherwise = w.value;
    }
    return otherwise;
}

// Buffer registers written directly with zeptcl_set_reg, also to values that zeptcl_set_recbuf
// never writes, after buffers of each kind on every device: the saved file loads (every address
// in it is a word's), the loaded file exports the record it was saved from and saves the same
// file again, and zeptcl_get_recbuf reads the same buffer before the save and after the load (a
// buffer never set aside). In a circular buffer of the full module of generations 1 and 2 and
// of the mini module the file's FIFOPRE lies inside the buffer.
TEST(CatalogueExports, BufferRegistersWrittenDirectlyGoOutAsABufferTheFileGivesBack) {
    Configurator& cl = lib();
    enum class Base { fresh, loaded_default, buffer };
    struct Setup {
        Base base;
        zctrl_recbuf_ctrl_st buffer;
    };
    // clang-format off
    const Setup setups[] = {
        {Base::fresh, {}},
        {Base::loaded_default, {}},
        {Base::buffer, {0, 8, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 1}},
        {Base::buffer, {0, 16, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 0}},
        {Base::buffer, {0, 0, 0, ZCTRL_RECBUF_STOP_FULL, 0, 4}},
        {Base::buffer, {0, 0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0}},
        {Base::buffer, {0, 64, 0x90000000, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 8}},
    };
    // Offsets in the module's window: FIFOBOT, FIFOPRE and FIFOTOP, on generation 3 of both
    // modules (a module the device lacks refuses the write).
    const std::pair<uint32_t, uint32_t> writes[] = {
        {0x20C, 0x3FFD}, {0x20C, 0x1001}, {0x20C, 0x2002}, {0x20C, 0x1FEF}, {0x20C, 0x120FF},
        {0x20C, 0x7FF}, {0x20C, 0xFFFFFFFF}, {0x204, 0x18E6}, {0x204, 0x3800}, {0x204, 0x800},
        {0x208, 0xFFFFFFFF}, {0x208, 0x3000}, {0x208, 0x1001}, {0x4020C, 0x3FFE},
        {0x40204, 0x18E6}, {0x40208, 0x7FFF},
    };
    // clang-format on
    const std::string file = path_of("written.zeptc");
    const std::string again = path_of("again.zeptc");
    size_t cases = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::DeviceDescriptor& module = module_record(current_record());
        const bool gen3 = module.generation == 3;
        for (const Setup& setup : setups) {
            for (const auto& [offset, value] : writes) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << id << " after " << text_of(setup.buffer) << " offset "
                             << offset << " = " << value);
                init_device(id);
                if (setup.base == Base::loaded_default) {
                    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
                    ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
                } else if (setup.base == Base::buffer) {
                    if (fifo_refused(setup.buffer)) continue;
                    ASSERT_ZEPT_OK(cl.set_recbuf(&setup.buffer));
                }
                if (cl.set_reg(module.zept_base + offset, value) != ZEPTL_RET_SUCCESS) continue;
                ++cases;
                zctrl_recbuf_ctrl_st before{};
                ASSERT_ZEPT_OK(cl.get_recbuf(&before));
                const zeptl_zeptc_st exported = current_record();
                const bool never_set = buffer_never_set(exported);
                for (const auto& [address, ignored] : pairs_of(exported)) {
                    EXPECT_EQ(address % 4, 0u) << std::hex << address << " is no word's address";
                }

                ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
                init_device(qv2fx_id);
                ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
                zctrl_recbuf_ctrl_st after{};
                ASSERT_ZEPT_OK(cl.get_recbuf(&after));
                if (!never_set) {
                    EXPECT_TRUE(same_buffer(after, before))
                        << "read " << text_of(before) << " before the save, " << text_of(after)
                        << " after the load";
                }
                EXPECT_EQ(pairs_of(current_record()), pairs_of(exported));
                ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, again.c_str()));
                EXPECT_EQ(read_lines(again), read_lines(file));

                if (gen3 || after.zctrl_recbuf != ZCTRL_RECBUF_CIRCULAR) continue;
                const std::vector<Write> saved = saved_writes(file);
                const uint32_t bottom = saved_value(saved, module.zept_base + 0x204, 0);
                const uint32_t pre = saved_value(saved, module.zept_base + 0x208, 0);
                const uint32_t top = saved_value(saved, module.zept_base + 0x20C, 0);
                EXPECT_LE(pre, top - bottom) << "FIFOPRE " << std::hex << pre
                                             << " beyond the buffer " << bottom << ".." << top;
            }
        }
    }
    EXPECT_GT(cases, 2000u);
}

// ZEPT_MCXEVT0 of every module of every device written with zeptcl_set_reg, to its default (0,
// which a reset of the registers does not leave there: it writes the not-set marker) and to other
// values: the record names it, and a file saved of every variant loads to the same record and
// reads back the value written.
TEST(CatalogueExports, AFileGivesBackTheRecordItWasSavedFrom) {
    Configurator& cl = lib();
    const std::string file = path_of("evt0.zeptc");
    size_t rows = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::DeviceDescriptor& module = module_record(current_record());
        for (const uint32_t twin : {0u, 0x40000u}) {
            if (twin != 0 && module.generation != 3) continue;
            const uint32_t address = module.zept_base + twin + 0x800;
            for (const uint32_t value : {0u, 0xFDFDFDFDu, 0xFFDDDDFDu, 0x00000001u}) {
                for (const zeptl_crsv_et variant :
                     {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START, ZEPTL_CRSV_NO_FRILLS,
                      ZEPTL_CRSV_DAPEK2G}) {
                    SCOPED_TRACE(testing::Message() << std::hex << id << " " << address << " = "
                                                    << value << " variant " << std::dec << variant);
                    init_device(id);
                    // A module the device lacks refuses the write.
                    if (cl.set_reg(address, value) != ZEPTL_RET_SUCCESS) continue;
                    const zeptl_zeptc_st saved = settled_record();
                    // A reset leaves the not-set marker in a full module's register, 0 (its
                    // default) in a mini module's.
                    if (!zept::record_module_profile(module).mini || value != 0) {
                        EXPECT_EQ(written(saved, address, ~value), value) << "the record names it";
                    }
                    ASSERT_ZEPT_OK(cl.save_zeptc_file(variant, file.c_str()));
                    init_device(id);
                    ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
                    EXPECT_EQ(pairs_of(settled_record()), pairs_of(saved));
                    uint32_t read = ~value;
                    ASSERT_ZEPT_OK(cl.get_reg(address, &read));
                    EXPECT_EQ(read, value);
                    ++rows;
                }
            }
        }
    }
    EXPECT_GT(rows, 600u);
}

}  // namespace
