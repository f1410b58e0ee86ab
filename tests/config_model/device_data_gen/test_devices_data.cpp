// The build-time generator on the device catalogue's data (record, device and step rows): a row
// that is malformed, lacks a fact its trace module or generation needs, names a record or a table
// that does not exist, repeats an id, writes a fact that is derived or contradicts another fact is
// refused with the file and line, and so is a record that no row names; accepted rows become the
// records' enum and the catalogue's tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator_fixture.h"

namespace {

using DeviceDataGenerator = zept::test::DataGenerator;
using zept::test::in_order;

// Records of every kind, each with the facts of its trace module.
const char* const records =
    "record unknown  Unknown 0x0BADBAD0 0 0 0 0 0 0x00 0 0 0 0\n"
    "record qv1ax_ed QV1AxED 0x001E7083 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 0x8FE70000 "
    "0x8FE77FFF tcm_kb=1024 xtm_kb=16 xtm_offset=0x200000\n"
    "record qv2zx    QV2Zx   0x0020E083 4 1 8 2 0x420 0x00 0xF0000400 0xFB718000 0x8FE00000 "
    "0x8FE7FFFF window=0xFB718000/0xB8000000\n"
    "record qv2yx    QV2Yx   0x0020D083 3 3 16 2 0x410 0x00 0xF0000400 0xFA010000 0x8FE00000 "
    "0x8FE7FFFF tcm_kb=2048 bus_blocks=2 reduced=0\n"
    "record qv2xx    QV2Xx   0x0020F083 3 0 0 2 0 0xEE 0xF0000400 0 0x8FE00000 0x8FE7FFFF\n"
    "record qv3zx    QV3Zx   0x0022F083 6 6 48 3 0x500 0x10 0xFA180000 0xFA000000 0x8FE00000 "
    "0x8FE7FFFF\n";

class DevicesData : public DeviceDataGenerator {
protected:
    // Runs the devices mode on `text` with register table "tab" and memory maps "map" and "map2"
    // existing.
    int run_devices(const std::string& text) {
        std::filesystem::create_directories(dir() + "regdb");
        std::filesystem::create_directories(dir() + "maps");
        write("regdb/tab.txt", "0xF0000478 CBS_OEC\n");
        write("maps/map.txt", "0x70000000 0x7000FFFF 0 .A\n");
        write("maps/map2.txt", "0x70000000 0x7000FFFF 0 .A\n");
        data_ = write("devices.txt", text);
        return run("devices", {dir() + "records.h", data_, dir() + "regdb", dir() + "maps"});
    }
    std::string data_;
};

TEST_F(DevicesData, RefusesBadAndIncompleteRows) {
    const struct {
        const char* what;
        const char* rows;  // after the records
        int line;          // counted from the first row after the records
        const char* reason;
    } cases[] = {
        {"device without main record", "device 0x001E7083 registers=tab memory_map=map\n", 1,
         "no main record"},
        {"unknown record", "device 0x001E7083 main=qv1zz registers=tab memory_map=map\n", 1,
         "no record 'qv1zz'"},
        {"module device without its register table",
         "device 0x0020E083 main=qv2zx memory_map=map\n", 1, "names its registers"},
        {"module device without its memory map", "device 0x0020E083 main=qv2zx registers=tab\n", 1,
         "names its registers and memory_map"},
        {"a register table that does not exist",
         "device 0x0020E083 main=qv2zx registers=other memory_map=map\n", 1,
         "no registers table 'other'"},
        {"a memory map that does not exist",
         "device 0x0020E083 main=qv2zx registers=tab memory_map=other\n", 1,
         "no memory_map table 'other'"},
        {"the same id twice", "device 0x0020F083 main=qv2xx\ndevice 0x0020F083 main=qv2xx\n", 2,
         "twice"},
        {"a name without its emulation-device name", "device 0x0020F083 main=qv2xx name=QV2Xx\n", 1,
         "name and ed_name go together"},
        {"a mini record that is no mini module", "device 0x0020F083 main=qv2xx mini=qv2yx\n", 1,
         "no mini module"},
        {"the EMEM, which the XTM gives",
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map emem=0xAF100000\n", 1,
         "'emem' is derived: the EMEM follows from the main record's XTM"},
        {"the providers, which the CPUs give",
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map providers=2\n", 1,
         "'providers' is derived: the trigger-bus providers are the main record's CPUs"},
        {"paired flash ports beyond generation 1",
         "device 0x0020E083 main=qv2zx registers=tab memory_map=map paired_flash\n", 1,
         "paired_flash is a fact of a concrete device of generation 1"},
        {"paired flash ports of a family id",
         "device 0x0A00ED83 main=qv1ax_ed generic paired_flash\n", 1,
         "paired_flash is a fact of a concrete device of generation 1"},
        {"a concrete device that stands for another",
         "device 0x0020E083 main=qv2zx registers=tab memory_map=map stands_for=0x0020E083\n", 1,
         "stands_for is a fact of a family id"},
        {"a family id that stands for a device without its module",
         "device 0x0020F083 main=qv2xx\ndevice 0x0A20DD83 main=qv2zx generic "
         "stands_for=0x0020F083\n",
         2, "stands_for names no concrete device with a module of the family"},
        {"a family id that stands for no device",
         "device 0x0A20DD83 main=qv2zx generic stands_for=0x0020D083\n", 1,
         "stands_for names no concrete device with a module of the family"},
        {"a memory map of another generation",
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
         "device 0x0020E083 main=qv2zx registers=tab memory_map=map\n",
         2, "memory_map 'map' is of generation 1, the device of generation 2"},
        {"a step's memory map of another generation",
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\ndevice 0x0020F083 "
         "main=qv2xx\nstep 0x1020F083 memory_map=map\n",
         3, "memory_map 'map' is of generation 1, the device of generation 2"},
        {"a coarse pretrigger beyond generation 3",
         "device 0x0020F083 main=qv2xx\nstep 0x1020F083 coarse_pretrigger\n", 2,
         "coarse_pretrigger is a step fact of a device of generation 3"},
        {"direct trace-memory writes beyond generation 1",
         "device 0x0022F083 main=qv3zx registers=tab memory_map=map\nstep 0x1022F083 "
         "no_window_writes\n",
         2, "no_window_writes is a step fact of a device of generation 1"},
        {"a step without step bits", "device 0x0020F083 main=qv2xx\nstep 0x0020F083 main=qv2xx\n",
         2, "whose step bits are set"},
        {"a step of no device", "device 0x0020F083 main=qv2xx\nstep 0x1020A083 main=qv2xx\n", 2,
         "a step of no device row"},
        {"a step with an unknown record",
         "device 0x0020F083 main=qv2xx\nstep 0x1020F083 main=qv2zz\n", 2, "no record 'qv2zz'"},
        {"a step that says nothing", "device 0x0020F083 main=qv2xx\nstep 0x1020F083\n", 2,
         "a step row says nothing"},
        {"a step with an unknown flag", "device 0x0020F083 main=qv2xx\nstep 0x1020F083 fast\n", 2,
         "bad field 'fast'"},
        {"a step with a memory map that does not exist",
         "device 0x0020F083 main=qv2xx\nstep 0x1020F083 main=qv2xx memory_map=other\n", 2,
         "no memory_map table 'other'"},
        {"an unknown field", "device 0x0020F083 main=qv2xx colour=red\n", 1, "unknown field"},
        {"a record after the devices",
         "device 0x0020F083 main=qv2xx\nrecord late Late 0 0 0 0 0 0 0x00 0 0 0 0\n", 2,
         "records come before devices"},
    };
    const int record_lines = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(output());
        EXPECT_EQ(run_devices(std::string(records) + c.rows), 1);
        EXPECT_NE(errors().find(data_ + ":" + std::to_string(record_lines + c.line) + ": "),
                  std::string::npos)
            << errors();
        EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
        EXPECT_FALSE(std::filesystem::exists(output()));
    }
}

TEST_F(DevicesData, RefusesRecordsWithoutTheFactsOfTheirModule) {
    const struct {
        const char* what;
        const char* record;
        const char* reason;
    } cases[] = {
        {"mini module without window",
         "record m M 0x0020E083 4 1 8 2 0x420 0x00 0xF0000400 0xFB718000 0 0\n",
         "the record lacks 'window'"},
        {"generation-2 full module without trace memory",
         "record f F 0x0020D083 3 3 16 2 0x410 0x00 0xF0000400 0xFA010000 0 0 tcm_kb=2048\n",
         "the record lacks 'bus_blocks'"},
        {"generation-1 full module without its extension",
         "record f F 0x001E7083 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 0 0 tcm_kb=512\n",
         "the record lacks 'xtm_kb'"},
        {"trace memory of no full module",
         "record g G 0x0022F083 6 6 48 3 0x500 0x10 0xFA180000 0xFA000000 0 0 tcm_kb=1\n",
         "'tcm_kb' is no fact of this record's trace module"},
        {"an unknown trace-module version",
         "record v V 0x0022F083 6 6 48 3 0x600 0x10 0xFA180000 0xFA000000 0 0\n",
         "unknown trace-module version"},
        {"too few fields", "record s S 0x0022F083 6 6 48 3 0x500\n", "13 fields"},
        // Facts that contradict what the libraries rely on.
        {"mini module with two CPU blocks",
         "record m M 0x0020E083 4 2 8 2 0x420 0x00 0xF0000400 0xFB718000 0 0 "
         "window=0xFB718000/0xB8000000\n",
         "a mini module has one CPU block"},
        {"mini module whose trace RAM the read-out cannot reach",
         "record m M 0x0020E083 4 1 8 2 0x420 0x00 0xF0000400 0xFB718000 0 0 "
         "window=0xFB718000/0x98000000\n",
         "the trace RAM of a mini module lies in segment 0xB"},
        {"an XTM that is not the continuous trace's FIFO",
         "record f F 0x001E7083 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 0 0 tcm_kb=512 "
         "xtm_kb=8 xtm_offset=0x100000\n",
         "an XTM is of 16 KB (0 on a family record), or xtm_kb=none"},
        {"an XTM beyond the trace memory",
         "record f F 0x001E7083 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 0 0 tcm_kb=512 "
         "xtm_kb=16 xtm_offset=0x3FE000\n",
         "the XTM lies outside the 4 MB trace memory"},
        {"a place of an XTM that is not there",
         "record f F 0x001E7083 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 0 0 tcm_kb=512 "
         "xtm_kb=none xtm_offset=0x100000\n",
         "'xtm_offset' is no fact of this record's trace module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(output());
        EXPECT_EQ(run_devices(std::string("record unknown Unknown 0 0 0 0 0 0 0x00 0 0 0 0\n") +
                              c.record),
                  1);
        EXPECT_NE(errors().find(data_ + ":2: "), std::string::npos) << errors();
        EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
    }
    EXPECT_EQ(run_devices("record first F 0 0 0 0 0 0 0x00 0 0 0 0\n"), 1);
    EXPECT_NE(errors().find("the first record is 'unknown'"), std::string::npos) << errors();
}

// An XTM of 0 KB is the family record's XTM of unknown size; a chip has one of 16 KB or none.
TEST_F(DevicesData, RefusesAConcreteDeviceWithAnXtmOfNoSize) {
    const std::string family =
        "record qv1xx QV1xx 0x0A00ED83 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 0 0 tcm_kb=1024 "
        "xtm_kb=0 xtm_offset=0\n";
    EXPECT_EQ(run_devices(std::string(records) + family +
                          "device 0x001E6083 main=qv1xx registers=tab memory_map=map\n"),
              1);
    EXPECT_NE(errors().find(data_ + ":8: the module of a concrete device has an XTM of 16 KB or "
                                    "none (record 'qv1xx')"),
              std::string::npos)
        << errors();
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// A record that no device or step row names is unreachable: its device row was left out.
TEST_F(DevicesData, RefusesARecordThatNoRowNames) {
    EXPECT_EQ(run_devices(std::string(records) +
                          "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
                          "device 0x0020E083 main=qv2zx registers=tab memory_map=map2\n"
                          "device 0x0020F083 main=qv2xx\n"),
              1);
    EXPECT_NE(errors().find(data_ + ":4: no device or step row names the record"),
              std::string::npos)
        << errors();
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(DevicesData, AcceptedRowsBecomeTheEnumAndTheTables) {
    ASSERT_EQ(run_devices(std::string(records) +
                          "record qv1bx_ed QV1BxED 0x001E6083 3 2 0 1 0x310 0x00 0xF0000400 "
                          "0xF90E8000 0 0 tcm_kb=1024 xtm_kb=none\n"
                          "record qv1xx QV1xx 0x0A00ED83 3 2 16 1 0x310 0x00 0xF0000400 0xF90E8000 "
                          "0 0 tcm_kb=1024 xtm_kb=0 xtm_offset=0\n"
                          "device 0x001E7083 main=qv1ax_ed name=QV1Ax ed_name=QV1AxED "
                          "registers=tab memory_map=map paired_flash\n"
                          "device 0x001E6083 main=qv1bx_ed registers=tab memory_map=map\n"
                          "device 0x0020E083 main=qv2zx mini=qv2zx registers=none memory_map=none\n"
                          "device 0x0A20ED83 main=qv2yx generic memory_map=map2\n"
                          "device 0x0A20DD83 main=qv2zx mini=qv2zx generic stands_for=0x0020E083\n"
                          "device 0x0A00ED83 main=qv1xx generic memory_map=map\n"
                          "device 0x0020F083 main=qv2xx\n"
                          "device 0x0022F083 main=qv3zx registers=none memory_map=none\n"
                          "step 0x1020E083 main=qv2xx mini=qv2zx memory_map=map2 refused\n"
                          "step 0x2022F083 coarse_pretrigger\n"
                          "step 0x101E7083 no_window_writes\n"),
              0)
        << errors();
    const std::string header = [&] {
        std::ifstream in(dir() + "records.h");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    const char* enumerators[] = {"unknown,",  "qv1ax_ed,", "qv2zx,",
                                 "qv2yx,",    "qv2xx,",    "qv3zx,",
                                 "qv1bx_ed,", "qv1xx,",    "device_table_count = 8;"};
    EXPECT_TRUE(in_order(header, enumerators));
    // clang-format off
    const char* tables[] = {
        "{\"QV1AxED\", 0x001E7083, 3, 2, 16, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000",
        "{true, {1024, 16, 0x00200000, false, 0, 0}, false",
        "{false, {0, 0, 0x00000000, false, 0, 0}, true, {0xFB718000, 0xB8000000}}",
        "{true, {2048, 0, 0x00000000, false, 2, 0}, false",
        "{true, {1024, 0, 0x00000000, true, 0, 0}, false",
        "{true, {1024, 0, 0x00000000, false, 0, 0}, false",
        "main_device_keys[] = {",
        "{0x001E7083, DeviceRecord::qv1ax_ed}",
        "mini_device_keys[] = {",
        "{0x0020E083, DeviceRecord::qv2zx}",
        "production_device_keys[] = {",
        "{0, DeviceRecord::unknown}",
        "production_device_keys_count = 0;",
        "{0x001E7083, \"QV1Ax\", \"QV1AxED\", false, 0x00000000, \"tab\", \"map\", true}",
        "{0x001E6083, nullptr, nullptr, false, 0x00000000, \"tab\", \"map\", false}",
        "{0x0020E083, nullptr, nullptr, false, 0x00000000, nullptr, nullptr, false}",
        "{0x0A20ED83, nullptr, nullptr, true, 0x00000000, nullptr, \"map2\", false}",
        "{0x0A20DD83, nullptr, nullptr, true, 0x0020E083, nullptr, nullptr, false}",
        "device_steps[] = {",
        "{0x1020E083, true, DeviceRecord::qv2xx, true, DeviceRecord::qv2zx, \"map2\", true, false, false}",
        "{0x2022F083, false, DeviceRecord::unknown, false, DeviceRecord::unknown, nullptr, false, true, false}",
        "{0x101E7083, false, DeviceRecord::unknown, false, DeviceRecord::unknown, nullptr, false, false, true}",
        "device_step_count = 3;"};
    // clang-format on
    EXPECT_TRUE(in_order(generated(), tables));
}

}  // namespace
