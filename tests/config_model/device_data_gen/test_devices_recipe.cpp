// The README's recipe for a device of a known kind, on a copy of the shipped catalogue
// (config_model/catalogue/devices.txt) with the shipped register-name and memory-region tables: a
// made-up device of each kind, added by rows alone, gets the record of its model apart from its
// name and id; a row that contradicts what the code relies on stops the generator with the copy's
// file and the row's line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generator_fixture.h"

namespace {

using zept::test::DataGenerator;

// Reads the whole file into one string. Binary mode keeps every byte as stored, so a "\r" before a
// line end reaches the caller unchanged.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rows added to the catalogue: records after its last record row, devices after its last device
// row, steps at its end (the order the generator asks for).
struct Added {
    // Whole rows, each ending in "\n", put after the catalogue's last "record " row. An empty
    // string adds nothing.
    std::string records;
    // Whole rows, each ending in "\n", put after the catalogue's last "device " row.
    std::string devices;
    // Whole rows appended after the catalogue's final line, so they come after every shipped row.
    std::string steps;
};

// The shipped catalogue with `added` put in place.
std::string catalogue_with(const Added& added) {
    // The catalogue is read from the source tree at run time, so every case starts from the
    // shipped rows as they stand.
    const std::string shipped =
        read_file(std::string(ZEPT_SOURCE_DIR) + "/config_model/catalogue/devices.txt");
    std::istringstream in(shipped);
    std::vector<std::string> lines;
    // std::getline drops each "\n", and the rebuild below adds it back; a "\r" before it stays in
    // the line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Both marks start at index 0. If the catalogue had no row of a kind, those added rows would
    // go after its first line.
    size_t last_record = 0;
    size_t last_device = 0;
    // rfind(prefix, 0) == 0 is a starts-with test. A later match overwrites an earlier one, so
    // each mark ends on the last row of its kind. Indented or commented rows never match.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("record ", 0) == 0) last_record = i;
        if (lines[i].rfind("device ", 0) == 0) last_device = i;
    }
    std::string out;
    // Every line gets its "\n" back, even a final line that had none, so appended steps always
    // start on a fresh line. For example, with the last record at index 5 and the last device at
    // index 9, records follow the sixth line and devices the tenth.
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i] + "\n";
        if (i == last_record) out += added.records;
        if (i == last_device) out += added.devices;
    }
    // The steps go last; an empty steps string leaves the rebuilt catalogue as it is.
    return out + added.steps;
}

// The number of the line of `text` that is `row` (without its line end), or 0.
int line_of(const std::string& text, const std::string& row) {
    // Lines are counted from 1, so 0 is free to mean "not found". The first match wins, so a row
    // equal to an earlier shipped row would get that row's number.
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // The row must carry its own "\n" and match the whole line exactly. A row given without
        // "\n", or differing in one blank, is never found.
        if (line + "\n" == row) return number;
    }
    return 0;
}

// The fixture runs the generator in "devices" mode on a written copy of the catalogue. It keeps
// that copy's path so that error messages can be matched against it.
class DevicesRecipe : public DataGenerator {
protected:
    // The copy is written first and its path kept in data_, so that a later errors() check can
    // look for "<path>:<line>: ".
    int run_catalogue(const std::string& text) {
        data_ = write("devices.txt", text);
        // The arguments are the output header in the fixture's directory, the catalogue copy, and
        // the shipped register database and memory-map directories. The status is returned, and
        // the tests expect 0 for success and 1 for a refusal.
        return run("devices",
                   {dir() + "records.h", data_,
                    std::string(ZEPT_SOURCE_DIR) + "/config_model/register_database/regdb",
                    std::string(ZEPT_SOURCE_DIR) + "/program_image/memory_maps"});
    }

    // The generated record of `display` and `id`, from the fields after the id on.
    std::string record_after_id(const std::string& display, const char* id) {
        // The head of a generated record line. For QV1Gx and 0x0E019083 it is {"QV1Gx",
        // 0x0E019083, . Whatever follows on that line is the part to compare.
        const std::string head = "{\"" + display + "\", " + id + ", ";
        const std::string out = generated();
        // Only the first line holding the head is used. A record with the same display and id
        // later in the output is never looked at.
        const size_t at = out.find(head);
        // When the head is missing, the text returned names it. Two missing records then still
        // compare unequal, because their heads differ, and the failure shows which one was absent.
        if (at == std::string::npos) return "(no record " + head + ")";
        const size_t end = out.find('\n', at);
        // The remaining fields run up to the line end. If there is no "\n", end is npos, the
        // length wraps to a huge value, and substr clamps it to the rest of the output.
        return out.substr(at + head.size(), end - at - head.size());
    }

    // The path of the catalogue copy from the latest run_catalogue call. It is empty until the
    // first call.
    std::string data_;
};

// An empty Added leaves the shipped catalogue untouched, so a failure here is in the shipped rows
// themselves, not in a test's additions.
TEST_F(DevicesRecipe, TheShippedCatalogueIsAccepted) {
    EXPECT_EQ(run_catalogue(catalogue_with({})), 0) << errors();
}

// One made-up device of each kind, by the recipe's rows alone; its records equal its model's, the
// buffer size, data format, bases and address range derived alike.
TEST_F(DevicesRecipe, AMadeUpDeviceOfEachKindGetsTheRecordOfItsModel) {
    // Aggregate order is records, devices, steps. The device rows name the made-up records through
    // main=, mini= and production=, and each record carries the id of the device that lists it.
    // The two step rows land at the catalogue's end.
    const Added added{
        "record made_qv1gx    QV1Gx    0x0E019083 3 1 1 0x320 trace_ram=0xB0100000\n"
        "record made_qv1gx_ed QV1GxED  0x0E019083 3 2 1 0x310 tcm_kb=1024 xtm_kb=16 "
        "xtm_offset=0x100000\n"
        "record made_qv1hx_ed QV1HxED  0x0E018083 3 2 1 0x310 tcm_kb=1024 xtm_kb=none\n"
        "record made_qv1hx    QV1Hx    0x0E018083 3 1 1 0x320 trace_ram=0xB0100000\n"
        "record made_qv2zx    QV2DxEXT 0x0E02D083 3 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0\n"
        "record made_qv2yx    QV2Ex    0x0E02E083 4 1 2 0x420 trace_ram=0xB8000000\n"
        "record made_qv3zx    QV3Fx    0x0E03F083 6 6 3 0x500\n"
        "record made_qv3yx    QV3Ex    0x0E03E083 4 4 3 0x500\n"
        "record made_qv3wx    QV3Ax    0x0E03D083 2 2 3 0x500\n",
        "device 0x0E019083 main=made_qv1gx_ed mini=made_qv1gx production=made_qv1gx name=QV1Gx ed_name=QV1GxED "
        "registers=qv1fx memory_map=qv1fx paired_flash\n"
        "device 0x0E018083 main=made_qv1hx_ed mini=made_qv1hx name=QV1Hx ed_name=QV1HxED registers=qv1ex "
        "memory_map=qv1ex\n"
        "device 0x0E02D083 main=made_qv2zx name=QV2Zx ed_name=QV2Zx registers=qv2dxext "
        "memory_map=qv2xx\n"
        "device 0x0E02E083 main=made_qv2yx mini=made_qv2yx name=QV2Yx ed_name=QV2Yx registers=qv2ex "
        "memory_map=qv2xx\n"
        "device 0x0E03F083 main=made_qv3zx name=QV3Zx ed_name=QV3Zx registers=qv3fx memory_map=qv3fx\n"
        "device 0x0E03E083 main=made_qv3yx name=QV3Yx ed_name=QV3Yx registers=none memory_map=none\n"
        "device 0x0E03D083 main=made_qv3wx name=QV3Wx ed_name=QV3Wx registers=none memory_map=none\n",
        "step 0x1E03F083 coarse_pretrigger\nstep 0x1E019083 no_window_writes\n"};
    // ASSERT rather than EXPECT, because on a refused catalogue the generated output would be
    // stale or missing and every comparison below would fail for that reason alone.
    ASSERT_EQ(run_catalogue(catalogue_with(added)), 0) << errors();
    // Each entry names a made-up record by display and id, and the record it must match by its
    // model's display and id. These model records come from the shipped catalogue, since none of
    // the added rows carries those ids.
    const struct {
        const char* display;
        const char* id;
        const char* model_display;
        const char* model_id;
    } pairs[] = {
        {"QV1Gx", "0x0E019083", "QV1Fx", "0x001E9083"},
        {"QV1GxED", "0x0E019083", "QV1FxED", "0x001E9083"},
        {"QV1HxED", "0x0E018083", "QV1ExED", "0x001DA083"},
        {"QV1Hx", "0x0E018083", "QV1Fx", "0x001E9083"},
        {"QV2DxEXT", "0x0E02D083", "QV2DxEXT", "0x00208083"},
        {"QV2Ex", "0x0E02E083", "QV2Ex", "0x00206083"},
        {"QV3Fx", "0x0E03F083", "QV3Fx", "0x0022B083"},
        {"QV3Ex", "0x0E03E083", "QV3Ex", "0x0021C083"},
        {"QV3Ax", "0x0E03D083", "QV3Ax", "0x00219083"},
    };
    // Each pair is checked on its own, so one mismatch does not hide the others.
    for (const auto& p : pairs) {
        // The display and id go into every failure message, because two pairs share each device id
        // and differ only in display.
        SCOPED_TRACE(std::string(p.display) + " " + p.id);
        // Only the fields after the id are compared. The display and id are bound to differ, and
        // everything derived from the rows must match the model's record.
        EXPECT_EQ(record_after_id(p.display, p.id), record_after_id(p.model_display, p.model_id));
    }
}

// The contradicting rows of a copy of the catalogue: each stops the generator at its own line.
TEST_F(DevicesRecipe, AContradictingRowStopsTheBuildAtItsLine) {
    // Each case adds its own rows to a fresh copy, and names the one row the generator must refuse
    // and the reason text it must give.
    const struct {
        const char* what;
        Added added;
        // The verbatim text of the refused row, with its "\n". For mismatched generations, a
        // record id that is not its device's, or a main record without a module beside a mini, the
        // refused row is the device or step row, not the record.
        const char* refused_row;  // the row of `added` that is refused
        // A substring that must appear somewhere in the generator's error output. It is not the
        // whole message.
        const char* reason;
    } cases[] = {
        // The buffer size is derived: a row cannot write one that its CPU blocks contradict.
        {"a QV3Ax copy with 2 CPU blocks and a buffer of 32 KB, in the former layout",
         {"record made_qv3zx QV3Zx 0x0E03F083 2 2 32 3 0x500 0x10 0xFA180000 0xFA000000 0x8FE00000 "
          "0x8FE7FFFF\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 2 2 32 3 0x500 0x10 0xFA180000 0xFA000000 0x8FE00000 "
         "0x8FE7FFFF\n",
         "the buffer size, data format, bases and address range are derived"},
        {"a QV3Ax copy that writes a buffer of 32 KB",
         {"record made_qv3zx QV3Zx 0x0E03F083 2 2 3 0x500 buffer_kb=32\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 2 2 3 0x500 buffer_kb=32\n",
         "'buffer_kb' is derived"},
        {"a mini row with buffer size 0, in the former layout",
         {"record made_qv2yx QV2Yx 0x0E02E083 4 1 0 2 0x420 0x00 0xF0000400 0xFB718000 0x8FE00000 "
          "0x8FE7FFFF window=0xFB718000/0xB8000000\n",
          "device 0x0E02E083 main=made_qv2yx mini=made_qv2yx registers=qv2ex memory_map=qv2xx\n",
          ""},
         "record made_qv2yx QV2Yx 0x0E02E083 4 1 0 2 0x420 0x00 0xF0000400 0xFB718000 0x8FE00000 "
         "0x8FE7FFFF window=0xFB718000/0xB8000000\n",
         "the buffer size, data format, bases and address range are derived"},
        {"a mini row that writes a buffer of 0 KB",
         {"record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 trace_ram=0xB8000000 buffer_kb=0\n",
          "device 0x0E02E083 main=made_qv2yx mini=made_qv2yx registers=qv2ex memory_map=qv2xx\n",
          ""},
         "record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 trace_ram=0xB8000000 buffer_kb=0\n",
         "'buffer_kb' is derived"},
        // Bounds and alignments of the trace memory and the trace RAM.
        {"a QV1DxED copy whose TCM of 8 MB passes the trace memory and the XTM",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=8192 xtm_kb=16 "
          "xtm_offset=0x100000\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1dx memory_map=qv1dx\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=8192 xtm_kb=16 "
         "xtm_offset=0x100000\n",
         "the TCM (tcm_kb) lies outside the 4 MB trace memory"},
        {"a TCM of 999999999 KB",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=999999999 xtm_kb=16 "
          "xtm_offset=0x100000\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1dx memory_map=qv1dx\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=999999999 xtm_kb=16 "
         "xtm_offset=0x100000\n",
         "the TCM (tcm_kb) lies outside the 4 MB trace memory"},
        {"a TCM that holds no buffer of 8 KB",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=4 xtm_kb=none\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1ex memory_map=qv1ex\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=4 xtm_kb=none\n",
         "the TCM (tcm_kb) holds no buffer of 8 KB, the smallest"},
        {"a generation-1 TCM beyond the 16 tiles that a configuration sets up",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=2048 xtm_kb=none\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1ex memory_map=qv1ex\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=2048 xtm_kb=none\n",
         "the TCM (tcm_kb) reaches beyond the 16 tiles of the tile configuration (1024 KB)"},
        // A buffer at the TCM's end would lie off the 4 KB granule that the recorder reads from.
        {"a QV1ExED copy whose TCM is 2 KB short of 1 MB",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=1022 xtm_kb=none\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1ex memory_map=qv1ex\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=1022 xtm_kb=none\n",
         "the TCM (tcm_kb) is not a whole number of the 4 KB buffer granule"},
        {"a QV2DxEXT copy whose TCM is 1 KB over 2 MB",
         {"record made_qv2zx QV2DxEXT 0x0E02D083 3 3 2 0x410 tcm_kb=2049 bus_blocks=2 reduced=0\n",
          "device 0x0E02D083 main=made_qv2zx registers=qv2dxext memory_map=qv2xx\n", ""},
         "record made_qv2zx QV2DxEXT 0x0E02D083 3 3 2 0x410 tcm_kb=2049 bus_blocks=2 reduced=0\n",
         "the TCM (tcm_kb) is not a whole number of the 4 KB buffer granule"},
        {"a main record without a module beside a mini record",
         {"record made_qv1gx    QV1Gx    0x0E019083 3 1 1 0x320 trace_ram=0xB0100000\n"
          "record made_qv1gx_no QV1Gx    0x0E019083 3 0 1 0x000\n",
          "device 0x0E019083 main=made_qv1gx_no mini=made_qv1gx registers=qv1fx memory_map=qv1fx\n",
          ""},
         "device 0x0E019083 main=made_qv1gx_no mini=made_qv1gx registers=qv1fx memory_map=qv1fx\n",
         "the main record of a device with a mini record has a trace module"},
        {"a step whose own main record has no module beside its device's mini record",
         {"record made_qv1fx_no QV1Fx 0x001E9083 3 0 1 0x000\n", "",
          "step 0x201E9083 main=made_qv1fx_no\n"},
         "step 0x201E9083 main=made_qv1fx_no\n",
         "the main record of a device with a mini record has a trace module"},
        {"an XTM whose buffer at xtm_offset + 0xE000 passes the trace memory",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=512 xtm_kb=16 "
          "xtm_offset=0x3FC000\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1dx memory_map=qv1dx\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=512 xtm_kb=16 "
         "xtm_offset=0x3FC000\n",
         "the XTM's FIFO (xtm_offset + 0xE000) lies outside the 4 MB trace memory"},
        {"an unaligned XTM",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=512 xtm_kb=16 "
          "xtm_offset=0x100010\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1dx memory_map=qv1dx\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 2 2 1 0x310 tcm_kb=512 xtm_kb=16 "
         "xtm_offset=0x100010\n",
         "xtm_offset lies on a 1 KB boundary"},
        {"a mini trace RAM that ends past segment 0xB",
         {"record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 trace_ram=0xBFFFFC00\n",
          "device 0x0E02E083 main=made_qv2yx mini=made_qv2yx registers=qv2ex memory_map=qv2xx\n",
          ""},
         "record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 trace_ram=0xBFFFFC00\n",
         "the trace RAM of a mini module (8 KB) lies whole in segment 0xB"},
        {"an unaligned trace RAM",
         {"record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 trace_ram=0xB8000004\n",
          "device 0x0E02E083 main=made_qv2yx mini=made_qv2yx registers=qv2ex memory_map=qv2xx\n",
          ""},
         "record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 trace_ram=0xB8000004\n",
         "trace_ram lies on a 1 KB boundary"},
        // Facts of another generation.
        {"a generation-1 device with a generation-2 mini record",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=1024 xtm_kb=16 "
          "xtm_offset=0x200000\n"
          "record made_qv1gx QV1Gx 0x0E019083 3 1 2 0x420 trace_ram=0xB8000000\n",
          "device 0x0E019083 main=made_qv1gx_ed mini=made_qv1gx registers=qv1fx memory_map=qv1fx\n",
          ""},
         "device 0x0E019083 main=made_qv1gx_ed mini=made_qv1gx registers=qv1fx memory_map=qv1fx\n",
         "record 'made_qv1gx' is of generation 2, the device of generation 1"},
        {"a step of a generation-1 device whose record is of generation 3",
         {"record made_qv1dx_3 QV1DxED 0x001E8083 2 6 3 0x500\n", "",
          "step 0x201E8083 main=made_qv1dx_3\n"},
         "step 0x201E8083 main=made_qv1dx_3\n",
         "record 'made_qv1dx_3' is of generation 3, the device of generation 1"},
        {"a step of a generation-3 device whose record is of generation 1",
         {"record made_qv3fx_1 QV3Fx 0x0022B083 3 2 1 0x310 tcm_kb=1024 xtm_kb=16 "
          "xtm_offset=0x200000\n",
          "", "step 0x2022B083 main=made_qv3fx_1\n"},
         "step 0x2022B083 main=made_qv3fx_1\n",
         "record 'made_qv3fx_1' is of generation 1, the device of generation 3"},
        // Rules that only a test applied.
        {"a device without CPUs",
         {"record made_qv3zx QV3Zx 0x0E03F083 0 6 3 0x500\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 0 6 3 0x500\n",
         "a device has 1 to 6 CPUs"},
        {"a device with 65535 CPUs",
         {"record made_qv3zx QV3Zx 0x0E03F083 65535 6 3 0x500\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 65535 6 3 0x500\n",
         "a device has 1 to 6 CPUs"},
        {"a record whose id is not its device's",
         {"record made_qv3zx QV3Zx 0x00219083 2 2 3 0x500\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n",
         "record 'made_qv3zx' is of device 0x00219083, not 0x0E03F083"},
        {"a mini window whose base is not the module base",
         {"record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 window=0xFB710000/0xB8000000\n",
          "device 0x0E02E083 main=made_qv2yx mini=made_qv2yx registers=qv2ex memory_map=qv2xx\n",
          ""},
         "record made_qv2yx QV2Yx 0x0E02E083 4 1 2 0x420 window=0xFB710000/0xB8000000\n",
         "'window' is derived: the module base follows from the module and the generation"},
        {"a generation-3 record with 3 CPU blocks",
         {"record made_qv3zx QV3Zx 0x0E03F083 3 3 3 0x500\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 3 3 3 0x500\n",
         "3 CPU blocks do not fit the K3g module: 4, 2 or 6"},
        // Bases and formats are derived from the module and the generation.
        {"a module base",
         {"record made_qv3zx QV3Zx 0x0E03F083 6 6 3 0x500 module_base=0xFA040000\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 6 6 3 0x500 module_base=0xFA040000\n",
         "'module_base' is derived"},
        {"a debug base",
         {"record made_qv2zx QV2Zx 0x0E02D083 3 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0 "
          "debug_base=0xFA180000\n",
          "device 0x0E02D083 main=made_qv2zx registers=qv2dxext memory_map=qv2xx\n", ""},
         "record made_qv2zx QV2Zx 0x0E02D083 3 3 2 0x410 tcm_kb=2048 bus_blocks=2 reduced=0 "
         "debug_base=0xFA180000\n",
         "'debug_base' is derived"},
        {"an address range",
         {"record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=1024 xtm_kb=none "
          "range_last=0x8FE7FFFF\n",
          "device 0x0E019083 main=made_qv1gx_ed registers=qv1ex memory_map=qv1ex\n", ""},
         "record made_qv1gx_ed QV1GxED 0x0E019083 3 2 1 0x310 tcm_kb=1024 xtm_kb=none "
         "range_last=0x8FE7FFFF\n",
         "'range_last' is derived"},
        {"a data format",
         {"record made_qv3zx QV3Zx 0x0E03F083 6 6 3 0x500 format=0x00\n",
          "device 0x0E03F083 main=made_qv3zx registers=none memory_map=none\n", ""},
         "record made_qv3zx QV3Zx 0x0E03F083 6 6 3 0x500 format=0x00\n",
         "'format' is derived"},
    };
    // Each case writes its own copy, so rows added for one case never reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The line number is taken from the same text that is given to the generator, so both
        // count lines alike after the insertion.
        const std::string text = catalogue_with(c.added);
        const int line = line_of(text, c.refused_row);
        ASSERT_GT(line, 0) << "the refused row is one of the added rows";
        // Status 1 is the expected refusal. Status 0, or any other failure status, fails the case.
        EXPECT_EQ(run_catalogue(text), 1);
        EXPECT_NE(errors().find(data_ + ":" + std::to_string(line) + ": "), std::string::npos)
            << errors();
        // The reason is checked apart from the location, so the message may put other text between
        // them.
        EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
    }
}

}  // namespace
