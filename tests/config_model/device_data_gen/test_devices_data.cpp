// The build-time generator on the device catalogue's data (record, device and step rows): a row
// that is malformed, lacks a fact its trace module or generation needs, names a record or a table
// that does not exist, repeats an id, writes a fact that is derived or contradicts another fact is
// refused with the file and line, and so is a record that no row names; accepted rows become the
// records' enum and the catalogue's tables, with the facts that follow from the rows derived.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator_fixture.h"

namespace {

using DeviceDataGenerator = zept::test::DataGenerator;
using zept::test::in_order;

// Records of every kind, each with the facts of its trace module, and the family records of the
// generation-2 family ids.
const char* const records =
    "record unknown  Unknown 0x0BADBAD0 0 0 0 0\n"
    "record qv1ax_ed QV1AxED 0x001E7083 3 2 1 0x310 tcm_kb=1024 xtm_kb=16 xtm_offset=0x200000\n"
    "record qv2zx    QV2Zx   0x0020E083 4 1 2 0x420 trace_ram=0xB8000000\n"
    "record qv2yx    QV2Yx   0x0020D083 3 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n"
    "record qv2xx    QV2Xx   0x0020F083 3 0 2 0\n"
    "record qv3zx    QV3Zx   0x0022F083 6 6 3 0x500\n"
    "record k2g_full QV2xx   0x0A20ED83 6 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n"
    "record k2g_mini QV2xx   0x0A20DD83 6 1 2 0x420 trace_ram=0xB8000000\n";
// Number of lines in `records`. Every RowCase line is offset by it, so it must change whenever a
// record line is added or removed.
const int record_lines = 8;

// Rows after `records`, refused at `line` (counted from the first of them) for `reason`.
struct RowCase {
    // Label shown through SCOPED_TRACE when the case fails.
    const char* what;
    // Lines appended after `records`, each ending in a newline; they may add records of their own
    // before the device rows.
    const char* rows;
    // Line of the refusal counted within `rows`, with 1 for its first line.
    int line;
    // Text that must appear somewhere in the generator's standard error.
    const char* reason;
};

// One record after the "Unknown" record, refused at its line for `reason`.
struct RecordCase {
    const char* what;
    const char* record;
    // Text that must appear somewhere in the generator's standard error.
    const char* reason;
};

// Each test gets its own folder from the fixture, so the tables, maps and outputs written here
// never carry over between tests.
class DevicesData : public DeviceDataGenerator {
protected:
    // Runs the devices mode on `text` with register table "tab" and memory maps "map" and "map2"
    // existing.
    int run_devices(const std::string& text) {
        // The generator is given folders, not files. In the cases, the names 'tab', 'map' and
        // 'map2' written in rows are accepted, and any other name is refused as a missing table.
        std::filesystem::create_directories(dir() + "regdb");
        std::filesystem::create_directories(dir() + "maps");
        write("regdb/tab.txt", "0xF0000478 CBS_OEC\n");
        // Two maps with the same content are needed: in the cases, a generation-2 device that
        // names 'map' after a generation-1 device named it is refused, so generation-2 rows use
        // 'map2'.
        write("maps/map.txt", "0x70000000 0x7000FFFF 0 .A\n");
        write("maps/map2.txt", "0x70000000 0x7000FFFF 0 .A\n");
        // The path is kept in data_ because each error is prefixed with it, and expect_refused
        // matches that prefix.
        data_ = write("devices.txt", text);
        // The arguments, in order, are the header that receives the DeviceRecord enum, the data
        // file, the register-table folder and the memory-map folder. The tables go to output().
        return run("devices", {dir() + "records.h", data_, dir() + "regdb", dir() + "maps"});
    }

    // Runs each case with `records` in front of its rows, so the rows can name those records; the
    // reported line is shifted by record_lines.
    template <size_t N>
    void expect_rows_refused(const RowCase (&cases)[N]) {
        for (const RowCase& c : cases) {
            SCOPED_TRACE(c.what);
            expect_refused(std::string(records) + c.rows, record_lines + c.line, c.reason);
        }
    }

    template <size_t N>
    void expect_records_refused(const RecordCase (&cases)[N]) {
        for (const RecordCase& c : cases) {
            SCOPED_TRACE(c.what);
            expect_refused(std::string("record unknown Unknown 0 0 0 0 0\n") + c.record, 2,
                           c.reason);
        }
    }

    // Expects the generator to refuse `text` at line `line` for `reason`, writing nothing.
    void expect_refused(const std::string& text, int line, const std::string& reason) {
        // Every case of a loop shares one folder, so the previous run's output is removed first.
        // Otherwise the exists check below could see a stale file.
        std::filesystem::remove(output());
        // A refusal exits with 1. A crash makes run() return -1, which fails this check as well.
        EXPECT_EQ(run_devices(text), 1);
        EXPECT_NE(errors().find(data_ + ":" + std::to_string(line) + ": "), std::string::npos)
            << errors();
        EXPECT_NE(errors().find(reason), std::string::npos) << errors();
        // A refused file must leave no partial tables behind.
        EXPECT_FALSE(std::filesystem::exists(output()));
    }

    // Path of the last data file written, set by run_devices and used by expect_refused.
    std::string data_;
};

// A device row needs main=. A device whose main record has a trace module also needs registers=
// and memory_map=, while qv2xx, of version 0, passes without them. A step id sets step bits above
// a device id, as 0x1020F083 does above 0x0020F083, and that device must have a row.
TEST_F(DevicesData, RefusesBadAndIncompleteRows) {
    // Family ids, 0x0A20ED83, 0x0A20DD83 and 0x0A00ED83 here, are marked generic. Only they may
    // use stands_for, which must name a concrete device with a module of the family. paired_flash
    // is allowed only on a concrete device of generation 1.
    const RowCase cases[] = {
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
        {"a mini record that is no mini module",
         "record qv2xx_f QV2Xx 0x0020F083 3 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n"
         "device 0x0020F083 main=qv2xx mini=qv2xx_f\n",
         2, "no mini module"},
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
         "record k1g QV1xx 0x0A00ED83 3 2 1 0x310 tcm_kb=1024 xtm_kb=0 xtm_offset=0\n"
         "device 0x0A00ED83 main=k1g generic paired_flash\n",
         2, "paired_flash is a fact of a concrete device of generation 1"},
        {"a concrete device that stands for another",
         "device 0x0020E083 main=qv2zx registers=tab memory_map=map stands_for=0x0020E083\n", 1,
         "stands_for is a fact of a family id"},
        {"a family id that stands for a device without its module",
         "device 0x0020F083 main=qv2xx\ndevice 0x0A20DD83 main=k2g_mini generic "
         "stands_for=0x0020F083\n",
         2, "stands_for names no concrete device with a module of the family"},
        {"a family id that stands for no device",
         "device 0x0A20DD83 main=k2g_mini generic stands_for=0x0020D083\n", 1,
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
         "device 0x0020F083 main=qv2xx\nrecord late Late 0x0020A083 1 0 2 0\n", 2,
         "records come before devices"},
    };
    // Each case runs on its own against the full `records`, so one case's rows never affect
    // another's result.
    expect_rows_refused(cases);
}

// Facts of one chip and one device: a device's records are its own (or a family's) and of its
// main record's generation; a step's, unless it is refused, of its device's; a record's module is
// one of its generation.
TEST_F(DevicesData, RefusesRecordsOfAnotherDeviceOrGeneration) {
    // A record's id ties it to one device: qv1ax_ed, of 0x001E7083, is refused for 0x001E6083. A
    // step takes its device's generation, so a step of the generation-1 device cannot name records
    // of generation 2 or 3. The version also fixes a generation (0x310 and 0x320 are 1, 0x410 and
    // 0x420 are 2, 0x500 is 3), and it must match the record's own.
    const RowCase cases[] = {
        {"a generation-1 device with a generation-2 mini module",
         "record qv1ax_m QV1Ax 0x001E7083 3 1 2 0x420 trace_ram=0xB8000000\n"
         "device 0x001E7083 main=qv1ax_ed mini=qv1ax_m registers=tab memory_map=map\n",
         2, "record 'qv1ax_m' is of generation 2, the device of generation 1"},
        {"a production record of another generation",
         "record qv1ax QV1Ax 0x001E7083 3 0 2 0\n"
         "device 0x001E7083 main=qv1ax_ed production=qv1ax registers=tab memory_map=map\n",
         2, "record 'qv1ax' is of generation 2, the device of generation 1"},
        {"a step whose own full module is of generation 2",
         "record qv1ax_2 QV1AxED 0x001E7083 3 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n"
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
         "step 0x101E7083 main=qv1ax_2\n",
         3, "record 'qv1ax_2' is of generation 2, the device of generation 1"},
        {"a step whose own module is of generation 3",
         "record qv1ax_3 QV1AxED 0x001E7083 3 6 3 0x500\n"
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
         "step 0x101E7083 main=qv1ax_3\n",
         3, "record 'qv1ax_3' is of generation 3, the device of generation 1"},
        {"a step whose own mini module is of another generation",
         "record qv1ax_m QV1Ax 0x001E7083 3 1 2 0x420 trace_ram=0xB8000000\n"
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
         "step 0x201E7083 mini=qv1ax_m\n",
         3, "record 'qv1ax_m' is of generation 2, the device of generation 1"},
        {"a record of another device",
         "device 0x001E6083 main=qv1ax_ed registers=tab memory_map=map\n", 1,
         "record 'qv1ax_ed' is of device 0x001E7083, not 0x001E6083 (only a family record serves "
         "other ids)"},
        {"a mini record of another device",
         "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
         "device 0x0020D083 main=qv2yx mini=qv2zx registers=tab memory_map=map2\n",
         2, "record 'qv2zx' is of device 0x0020E083, not 0x0020D083"},
        {"a family id whose record is a device's",
         "device 0x0A20DD83 main=qv2zx mini=qv2zx generic\n", 1,
         "record 'qv2zx' is of device 0x0020E083, not 0x0A20DD83"},
        {"a step whose record is another device's",
         "device 0x0020F083 main=qv2xx\nstep 0x1020F083 main=qv2yx\n", 2,
         "record 'qv2yx' is of device 0x0020D083, not 0x0020F083"},
        {"a full module of generation 2 on a generation-3 record",
         "record qv3yx QV3Yx 0x0022E083 6 3 3 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n"
         "device 0x0022E083 main=qv3yx registers=tab memory_map=map\n",
         1, "trace-module version 0x410 is of generation 2, the record of generation 3"},
        {"a mini module of generation 1 on a generation-2 device",
         "record qv2zm QV2Zx 0x0020E083 4 1 2 0x320 trace_ram=0xB8000000\n"
         "device 0x0020E083 main=qv2zx mini=qv2zm registers=tab memory_map=map\n",
         1, "trace-module version 0x320 is of generation 1, the record of generation 2"},
    };
    // Refusal lines count from the first row after `records`, as in the first test.
    expect_rows_refused(cases);
}

// Each version takes its own facts: 0x420, the mini module, needs trace_ram; 0x410 needs tcm_kb
// and bus_blocks; 0x310 needs xtm_kb, and xtm_offset is refused when xtm_kb=none; 0x500 accepts no
// tcm_kb. A missing fact and a fact of another module are both refused.
TEST_F(DevicesData, RefusesRecordsWithoutTheFactsOfTheirModule) {
    // In the read-out case, 8 KB of trace RAM at 0x98000000 lies in segment 0x9, not 0xB, and is
    // refused. An XTM is 16 KB, or 0 only on a family record, so xtm_kb=8 is refused.
    const RecordCase cases[] = {
        {"mini module without trace RAM", "record m M 0x0020E083 4 1 2 0x420\n",
         "the record lacks 'trace_ram'"},
        {"generation-2 full module without trace memory",
         "record f F 0x0020D083 3 3 2 0x410 tcm_kb=2048\n", "the record lacks 'bus_blocks'"},
        {"generation-1 full module without its extension",
         "record f F 0x001E7083 3 2 1 0x310 tcm_kb=512\n", "the record lacks 'xtm_kb'"},
        {"trace memory of no full module", "record g G 0x0022F083 6 6 3 0x500 tcm_kb=1\n",
         "'tcm_kb' is no fact of this record's trace module"},
        {"an unknown trace-module version", "record v V 0x0022F083 6 6 3 0x600\n",
         "unknown trace-module version"},
        {"too few fields", "record s S 0x0022F083 6 6 3\n", "a record row has 7 fields"},
        {"a generation beyond 3", "record s S 0x0022F083 6 6 4 0x500\n", "number out of range"},
        {"a second record of generation 0", "record z Z 0x0022F083 0 0 0 0\n",
         "the first record alone is of generation 0"},
        // Facts that contradict what the libraries rely on.
        {"mini module with two CPU blocks",
         "record m M 0x0020E083 4 2 2 0x420 trace_ram=0xB8000000\n",
         "2 CPU blocks do not fit the K2g mini module: one"},
        {"mini module whose trace RAM the read-out cannot reach",
         "record m M 0x0020E083 4 1 2 0x420 trace_ram=0x98000000\n",
         "the trace RAM of a mini module (8 KB) lies whole in segment 0xB"},
        {"an XTM that is not the continuous trace's FIFO",
         "record f F 0x001E7083 3 2 1 0x310 tcm_kb=512 xtm_kb=8 xtm_offset=0x100000\n",
         "an XTM is of 16 KB (0 on a family record), or xtm_kb=none"},
        {"an XTM beyond the trace memory",
         "record f F 0x001E7083 3 2 1 0x310 tcm_kb=512 xtm_kb=16 xtm_offset=0x3FE000\n",
         "the XTM's FIFO (xtm_offset + 0xE000) lies outside the 4 MB trace memory"},
        {"a place of an XTM that is not there",
         "record f F 0x001E7083 3 2 1 0x310 tcm_kb=512 xtm_kb=none xtm_offset=0x100000\n",
         "'xtm_offset' is no fact of this record's trace module"},
    };
    expect_records_refused(cases);
    expect_refused("record first F 0 0 0 0 0\n", 1, "the first record is 'unknown'");
    // The fields after the id read 1 CPU, 0 CPU blocks, generation 1 and version 0. The generation
    // alone breaks the rule, because the first record must be of generation 0.
    expect_refused("record unknown Unknown 0 1 0 1 0\n", 1,
                   "the first record alone is of generation 0");
}

// The buffer size, the data format, the bases and the address range follow from the record's
// module, CPU blocks and generation: a row cannot write them, in the former layout's columns or as
// facts.
TEST_F(DevicesData, RefusesDerivedFactsOfARecord) {
    // After the seven fields of a record row, only KEY=VALUE facts may follow. A bare number there
    // is refused as a bad field at that number (0x500 and 0x420 in the column-layout rows), and
    // the same values written as facts are refused as derived.
    const RecordCase cases[] = {
        {"the former layout: buffer, format, bases and range after the version",
         "record q QV3Ax 0x00219083 2 2 32 3 0x500 0x10 0xFA180000 0xFA000000 0x8FE00000 "
         "0x8FE7FFFF\n",
         "bad field '0x500': after VERSION come the module's facts (KEY=VALUE); the buffer size, "
         "data format, bases and address range are derived"},
        {"a mini row of the former layout",
         "record m QV2Zx 0x0020E083 4 1 0 2 0x420 0x00 0xF0000400 0xFB718000 0x8FE00000 "
         "0x8FE7FFFF window=0xFB718000/0xB8000000\n",
         "bad field '0x420'"},
        {"the buffer size", "record q Q 0x00219083 2 2 3 0x500 buffer_kb=32\n",
         "'buffer_kb' is derived: the buffer size follows from the module and its CPU blocks"},
        {"the data format", "record q Q 0x00219083 2 2 3 0x500 format=0x00\n",
         "'format' is derived"},
        {"the debug base", "record q Q 0x00219083 2 2 3 0x500 debug_base=0xF0000400\n",
         "'debug_base' is derived: the debug base follows from the generation"},
        {"the module base", "record q Q 0x00219083 2 2 3 0x500 module_base=0xFA040000\n",
         "'module_base' is derived"},
        {"the address range", "record q Q 0x00219083 2 2 3 0x500 range_first=0x8FE70000\n",
         "'range_first' is derived: the address range follows from the generation"},
        {"a mini module's window, its module base written again",
         "record m M 0x0020E083 4 1 2 0x420 window=0xFB710000/0xB8000000\n",
         "'window' is derived: the module base follows from the module and the generation: write "
         "trace_ram="},
    };
    expect_records_refused(cases);
}

// Counts, bounds and alignments that the configuration classes and the recorder rely on.
TEST_F(DevicesData, RefusesRecordsBeyondWhatTheCodeHonours) {
    // The trace memory is 4 MB (0x400000), so an XTM at 0x3FC000 has its FIFO end at 0x3FC000 +
    // 0xE000 = 0x40A000, past it. Sixteen tiles cover 1024 KB, so tcm_kb=1088 reaches 64 KB beyond
    // them. Trace RAM at 0xBFFFF000 plus 8 KB ends at 0xC0001000, in segment 0xC. Alignment is 1
    // KB, and neither 0x100200 nor 0xB8000100 is a multiple of 0x400.
    const RecordCase cases[] = {
        {"no CPU", "record d D 0x0022F083 0 6 3 0x500\n", "a device has 1 to 6 CPUs"},
        {"65535 CPUs", "record d D 0x0022F083 65535 6 3 0x500\n", "a device has 1 to 6 CPUs"},
        {"seven CPUs", "record d D 0x0020F083 7 0 2 0\n", "a device has 1 to 6 CPUs"},
        {"a generation-3 module pair with 3 CPU blocks", "record d D 0x00219083 2 3 3 0x500\n",
         "3 CPU blocks do not fit the K3g module: 4, 2 or 6"},
        {"a generation-3 module pair with no CPU block", "record d D 0x00219083 2 0 3 0x500\n",
         "0 CPU blocks do not fit the K3g module: 4, 2 or 6"},
        {"a generation-1 full module with 3 CPU blocks",
         "record f F 0x001E7083 3 3 1 0x310 tcm_kb=512 xtm_kb=none\n",
         "3 CPU blocks do not fit the K1g full module: at most 2"},
        {"a generation-2 full module with 4 CPU blocks",
         "record f F 0x0020D083 4 4 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n",
         "4 CPU blocks do not fit the K2g full module: at most 3"},
        {"CPU blocks without a trace module", "record n N 0x0020F083 3 2 2 0\n",
         "a record without trace module has no CPU blocks"},
        {"a TCM past the trace memory and over the XTM",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=8192 xtm_kb=16 xtm_offset=0x100000\n",
         "the TCM (tcm_kb) lies outside the 4 MB trace memory"},
        {"a TCM in another segment",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=999999999 xtm_kb=none\n",
         "the TCM (tcm_kb) lies outside the 4 MB trace memory"},
        {"a generation-2 TCM past the trace memory",
         "record f F 0x0020D083 3 3 2 0x410 tcm_kb=4100 bus_blocks=2 reduced=0\n",
         "the TCM (tcm_kb) lies outside the 4 MB trace memory"},
        {"a TCM beyond the tiles of the tile configuration",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=3072 xtm_kb=16 xtm_offset=0x3E0000\n",
         "the TCM (tcm_kb) reaches beyond the 16 tiles of the tile configuration (1024 KB)"},
        {"a TCM one tile beyond the tile configuration",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=1088 xtm_kb=none\n",
         "the TCM (tcm_kb) reaches beyond the 16 tiles of the tile configuration (1024 KB)"},
        {"a TCM that holds no smallest buffer",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=4 xtm_kb=none\n",
         "the TCM (tcm_kb) holds no buffer of 8 KB, the smallest"},
        {"a TCM over the XTM's FIFO",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=1024 xtm_kb=16 xtm_offset=0x80000\n",
         "the TCM (tcm_kb) reaches into the XTM's FIFO (xtm_offset + 0xE000)"},
        {"an XTM whose FIFO wraps at the trace memory's end",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=512 xtm_kb=16 xtm_offset=0x3FC000\n",
         "the XTM's FIFO (xtm_offset + 0xE000) lies outside the 4 MB trace memory"},
        {"an unaligned XTM",
         "record f F 0x001E7083 2 2 1 0x310 tcm_kb=512 xtm_kb=16 xtm_offset=0x100200\n",
         "xtm_offset lies on a 1 KB boundary"},
        {"a trace RAM that ends past its segment",
         "record m M 0x0020E083 4 1 2 0x420 trace_ram=0xBFFFF000\n",
         "the trace RAM of a mini module (8 KB) lies whole in segment 0xB"},
        {"an unaligned trace RAM", "record m M 0x0020E083 4 1 2 0x420 trace_ram=0xB8000100\n",
         "trace_ram lies on a 1 KB boundary"},
    };
    expect_records_refused(cases);
}

// An XTM of 0 KB is the family record's XTM of unknown size; a chip has one of 16 KB or none.
TEST_F(DevicesData, RefusesAConcreteDeviceWithAnXtmOfNoSize) {
    // The family record alone, with xtm_kb=0 and xtm_offset=0, is the form the accepted table
    // uses. The refusal comes from the concrete device 0x001E6083 naming it.
    const std::string family =
        "record qv1xx QV1xx 0x0A00ED83 3 2 1 0x310 tcm_kb=1024 xtm_kb=0 xtm_offset=0\n";
    // record_lines + 1 is the family record and record_lines + 2 the concrete device's row, so the
    // refusal falls on that row and not on the generic row after it.
    expect_refused(std::string(records) + family +
                       "device 0x001E6083 main=qv1xx registers=tab memory_map=map\n"
                       "device 0x0A00ED83 main=qv1xx generic\n",
                   record_lines + 2,
                   "the module of a concrete device has an XTM of 16 KB or none (record 'qv1xx')");
}

// A record that no device or step row names is unreachable: its device row was left out.
TEST_F(DevicesData, RefusesARecordThatNoRowNames) {
    expect_refused(std::string(records) +
                       "device 0x001E7083 main=qv1ax_ed registers=tab memory_map=map\n"
                       "device 0x0020E083 main=qv2zx registers=tab memory_map=map2\n"
                       "device 0x0020F083 main=qv2xx\n",
                   4, "no device or step row names the record");
}

// Every record here is named by some device or step row, and the file breaks none of the rules
// above, so the run exits 0 and writes both the header and the tables.
TEST_F(DevicesData, AcceptedRowsBecomeTheEnumAndTheTables) {
    // 0x0000DA9E names the family record k2g_full, which a concrete id may do. k2g_a_mini is a
    // 0x320 mini record of generation 2, and it is accepted here, where the only row naming it is
    // a step marked refused. That step also names the generation-1 family record qv1xx.
    ASSERT_EQ(
        run_devices(std::string(records) +
                    "record qv1bx_ed QV1BxED 0x001E6083 3 2 1 0x310 tcm_kb=1024 xtm_kb=none\n"
                    "record qv1xx QV1xx 0x0A00ED83 3 2 1 0x310 tcm_kb=1024 xtm_kb=0 xtm_offset=0\n"
                    "record qv3yx QV3Yx 0x0022E083 4 4 3 0x500\n"
                    "record qv3wx QV3Wx 0x0022D083 2 2 3 0x500\n"
                    "record k2g_a_mini QV2Zx 0x0020E083 4 1 2 0x320 trace_ram=0xB8000000\n"
                    "device 0x001E7083 main=qv1ax_ed name=QV1Ax ed_name=QV1AxED "
                    "registers=tab memory_map=map paired_flash\n"
                    "device 0x001E6083 main=qv1bx_ed registers=tab memory_map=map\n"
                    "device 0x0020E083 main=qv2zx mini=qv2zx registers=none memory_map=none\n"
                    "device 0x0020D083 main=qv2yx registers=tab memory_map=map2\n"
                    "device 0x0A20ED83 main=k2g_full generic memory_map=map2\n"
                    "device 0x0A20DD83 main=k2g_mini mini=k2g_mini generic stands_for=0x0020E083\n"
                    "device 0x0A00ED83 main=qv1xx generic memory_map=map\n"
                    "device 0x0020F083 main=qv2xx\n"
                    "device 0x0022F083 main=qv3zx registers=none memory_map=none\n"
                    "device 0x0022E083 main=qv3yx registers=none memory_map=none\n"
                    "device 0x0022D083 main=qv3wx registers=none memory_map=none\n"
                    "device 0x0000DA9E main=k2g_full registers=tab memory_map=none\n"
                    "step 0x1020E083 main=qv1xx mini=k2g_a_mini memory_map=map2 refused\n"
                    "step 0x2022F083 coarse_pretrigger\n"
                    "step 0x101E7083 no_window_writes\n"),
        0)
        << errors();
    // The enum goes to the header given as the first argument, not to output(), so it is read from
    // records.h here.
    const std::string header = [&] {
        std::ifstream in(dir() + "records.h");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    // Enumerators follow the order of the record lines, not of the device rows. The count is 13:
    // the 8 lines of `records` plus the 5 records added above.
    const char* enumerators[] = {"unknown,",    "qv1ax_ed,",
                                 "qv2zx,",      "qv2yx,",
                                 "qv2xx,",      "qv3zx,",
                                 "k2g_full,",   "k2g_mini,",
                                 "qv1bx_ed,",   "qv1xx,",
                                 "qv3yx,",      "qv3wx,",
                                 "k2g_a_mini,", "device_table_count = 13;"};
    // in_order checks only that each fragment appears after the previous one, so rows between the
    // fragments are not checked. In the tables below, generation-3 buffers come to 8 KB per CPU
    // block: 6 blocks give 48, 4 give 32 and 2 give 16. QV1BxED, with xtm_kb=none, gets 0. In the
    // step rows, the last three flags line up with refused, coarse_pretrigger and
    // no_window_writes.
    EXPECT_TRUE(in_order(header, enumerators));
    // The derived facts: buffer size (the XTM on generation 1, none without one; 16 KB on a full
    // module of generation 2, the 8 KB trace RAM of a mini module; the trace buffers of the
    // modules a generation-3 device has), data format, debug and module bases, address range (a
    // mini module's base and range follow its chip's generation, not its version).
    // clang-format off
    const char* tables[] = {
        "{\"Unknown\", 0x0BADBAD0, 0, 0, 0, 0, 0x000, 0x00, 0x00000000, 0x00000000, 0x00000000, 0x00000000}",
        "{\"QV1AxED\", 0x001E7083, 3, 2, 16, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF}",
        "{\"QV2Zx\", 0x0020E083, 4, 1, 8, 2, 0x420, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF}",
        "{\"QV2Yx\", 0x0020D083, 3, 3, 16, 2, 0x410, 0x00, 0xF0000400, 0xFA010000, 0x8FE00000, 0x8FE7FFFF}",
        "{\"QV2Xx\", 0x0020F083, 3, 0, 0, 2, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE00000, 0x8FE7FFFF}",
        "{\"QV3Zx\", 0x0022F083, 6, 6, 48, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF}",
        "{\"QV2xx\", 0x0A20ED83, 6, 3, 16, 2, 0x410, 0x00",
        "{\"QV2xx\", 0x0A20DD83, 6, 1, 8, 2, 0x420, 0x00",
        "{\"QV1BxED\", 0x001E6083, 3, 2, 0, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF}",
        "{\"QV1xx\", 0x0A00ED83, 3, 2, 16, 1, 0x310",
        "{\"QV3Yx\", 0x0022E083, 4, 4, 32, 3, 0x500",
        "{\"QV3Wx\", 0x0022D083, 2, 2, 16, 3, 0x500",
        "{\"QV2Zx\", 0x0020E083, 4, 1, 8, 2, 0x320, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF}",
        "device_record_facts[device_table_count] = {",
        "{true, {1024, 16, 0x00200000, false, 0, 0}, false",
        "{false, {0, 0, 0x00000000, false, 0, 0}, true, {0xB8000000}}",
        "{true, {2048, 0, 0x00000000, false, 2, 0}, false",
        "{true, {1024, 0, 0x00000000, true, 0, 0}, false",
        "{true, {1024, 0, 0x00000000, false, 0, 0}, false",
        "main_device_keys[] = {",
        "{0x001E7083, DeviceRecord::qv1ax_ed}",
        "{0x0000DA9E, DeviceRecord::k2g_full}",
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
        "{0x1020E083, true, DeviceRecord::qv1xx, true, DeviceRecord::k2g_a_mini, \"map2\", true, false, false}",
        "{0x2022F083, false, DeviceRecord::unknown, false, DeviceRecord::unknown, nullptr, false, true, false}",
        "{0x101E7083, false, DeviceRecord::unknown, false, DeviceRecord::unknown, nullptr, false, false, true}",
        "device_step_count = 3;"};
    // clang-format on
    EXPECT_TRUE(in_order(generated(), tables));
}

}  // namespace
