// Fuzz target of the device-data readers of the build-time table generator: register names,
// memory regions, trace-module register maps and the device catalogue. Whatever a reader accepts
// must keep the rules the look-ups rely on (for a register map also one distinct constant name per
// register; for the catalogue records that start with "unknown", every key naming a record, one
// row per id), and a refusal must name the file.
//
// Input: the kind (u8: 0 register names, 1 memory regions, 2 register map, 3 device catalogue,
// modulo 4), then the text.
#include <set>
#include <string>

#include "config_model/device_data_gen/devices.h"
#include "config_model/device_data_gen/memory_regions.h"
#include "config_model/device_data_gen/register_map.h"
#include "config_model/device_data_gen/register_names.h"
#include "fuzz_support.h"

// Each input goes to one reader, picked by the kind. An accepted result is checked against the
// rules and then passed to its generator functions, so the generators only see what a reader
// accepted. A refusal is checked once, after all branches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept::device_data;
    zept::fuzz::Input in(data, size);
    // The modulo maps any byte to a kind: for example 6 becomes 2, the register map. That kind
    // falls through to the final else branch, because kinds 0, 1 and 3 are tested first.
    const uint8_t kind = in.byte() % 4;
    // The file name given here is the prefix that the refusal check at the end expects the error
    // text to begin with.
    const Source source{"fuzz.txt",
                        std::string(reinterpret_cast<const char*>(in.rest()), in.rest_size())};
    std::string error;
    bool accepted = false;
    if (kind == 0) {
        RegisterNameTable table;
        accepted = read_register_names(source, "fuzz", &table, &error);
        if (accepted) {
            for (size_t i = 0; i < table.entries.size(); ++i) {
                const RegisterName& e = table.entries[i];
                // A name must be non-empty, at most 52 characters and printable. The address check
                // lets equal addresses pass, so only a decrease fails.
                zept::fuzz::check(!e.name.empty() && e.name.size() <= 52 && is_printable(e.name),
                                  "register name");
                if (i > 0)
                    zept::fuzz::check(table.entries[i - 1].address <= e.address,
                                      "register names not sorted");
            }
            register_names_source({table});
        }
    } else if (kind == 1) {
        RegionTable table{"memory_region_table_fuzz", "fuzz.txt", {}};
        accepted = read_regions(source, &table, &error);
        if (accepted) {
            for (size_t i = 0; i < table.rows.size(); ++i) {
                const Region& r = table.rows[i];
                // Shifting right by 28 compares the top four bits. So 0x8000FFF0 to 0x80010010
                // passes, while 0x8FFFFFF0 to 0x90000010 fails as a segment crossing.
                zept::fuzz::check(r.start <= r.end && r.start >> 28 == r.end >> 28,
                                  "region crosses a segment");
                zept::fuzz::check(!r.name.empty() && r.name[0] == '.', "region name");
                if (i > 0)
                    zept::fuzz::check(table.rows[i - 1].end < r.start,
                                      "regions overlap or are unsorted");
            }
            regions_source({table});
        }
    } else if (kind == 3) {
        DeviceCatalogue catalogue;
        accepted = read_devices(source, {"tab"}, {"map"}, &catalogue, &error);
        if (accepted) {
            // The first record is also exempt from the CPU-count check below, through the address
            // comparison with records[0].
            zept::fuzz::check(!catalogue.records.empty() && catalogue.records[0].name == "unknown",
                              "the first record is not the unknown one");
            std::set<std::string> names;
            for (const DeviceRecordRow& r : catalogue.records) {
                // This loop fills names, which the device and step key checks below look up. Those
                // checks must therefore come after this loop.
                zept::fuzz::check(names.insert(r.name).second, "a record name twice");
                // What the libraries rely on in an accepted record.
                zept::fuzz::check(
                    !r.has_window ||
                        (r.cpu_blocks == 1 && r.buffer_kb == 8 && r.tram_address >> 28 == 0xB &&
                         (r.tram_address + 0x1FFFu) >> 28 == 0xB && r.tram_address % 1024 == 0),
                    "a mini module with other CPU blocks or trace RAM");
                // The sum is widened to 64 bits so it cannot wrap. For example, offset 0x3F0000
                // with 16 KB gives 0x3F0000 + 0xE000 + 0x4000 = 0x402000, which is past 0x400000
                // and fails.
                zept::fuzz::check(uint64_t{r.xtm_offset} + 0xE000 + r.xtm_kb * 1024 <= 0x400000u &&
                                      r.xtm_offset % 1024 == 0 && (r.xtm_kb == 0 || r.xtm_kb == 16),
                                  "an XTM outside the trace memory");
                zept::fuzz::check(r.tcm_kb <= 4096, "a TCM outside the trace memory");
                zept::fuzz::check(&r == &catalogue.records[0] || (r.cpus >= 1 && r.cpus <= 6),
                                  "a device with no CPU or more than six");
                zept::fuzz::check(r.generation != 3 || r.cpu_blocks == 2 || r.cpu_blocks == 4 ||
                                      r.cpu_blocks == 6,
                                  "a generation-3 record whose blocks make no module");
                // For example, a generation-3 record with 4 CPU blocks must have a buffer_kb of
                // 32.
                zept::fuzz::check(r.generation != 3 || r.buffer_kb == r.cpu_blocks * 8,
                                  "a generation-3 buffer that is not its modules'");
            }
            std::set<uint32_t> ids;
            for (const DeviceRow& d : catalogue.devices) {
                // The ids set is filled while the devices are walked, and the step loop below
                // needs it complete.
                zept::fuzz::check(ids.insert(d.id).second, "a device id twice");
                for (const std::string* key : {&d.main, &d.mini, &d.production})
                    zept::fuzz::check(key->empty() || names.count(*key) != 0,
                                      "a key names no record");
            }
            for (const DeviceStepRow& st : catalogue.steps) {
                // A step id needs a bit set above the low 28 bits, and its low 28 bits must equal
                // a device id. For example, 0x10000005 passes only if device id 5 exists.
                zept::fuzz::check(st.id > 0x0FFFFFFFu && ids.count(st.id & 0x0FFFFFFFu) != 0,
                                  "a step of no device");
                for (const std::string* key : {&st.main, &st.mini})
                    zept::fuzz::check(key->empty() || names.count(*key) != 0,
                                      "a step names no record");
            }
            device_records_header(catalogue);
            device_tables_source(catalogue);
        }
    } else {
        RegisterMap map{"fuzz", "regmap_fuzz.h", "fuzz.txt", {}};
        accepted = read_register_map(source, &map, &error);
        if (accepted) {
            // Each register is compared with the one before it. Equal offsets fail, and an empty
            // or one-entry map passes.
            for (size_t i = 1; i < map.registers.size(); ++i)
                zept::fuzz::check(map.registers[i - 1].offset < map.registers[i].offset,
                                  "register offsets not ascending");
            std::set<std::string> constants;
            for (const MapRegister& r : map.registers) {
                // The constant names derived from the register names must be non-empty and must
                // not repeat anywhere in the map.
                const std::string name = register_constant_name(r.name);
                zept::fuzz::check(!name.empty() && constants.insert(name).second,
                                  "register constant names clash");
            }
            for (const RegisterFamily& f : register_families(map)) {
                // The last member's number is first_number + number_stride × (count − 1), and it
                // must be below the register count. For example, first 2, stride 3, count 4 gives
                // 11, which needs at least 12 registers.
                zept::fuzz::check(
                    f.count >= 2 && f.number_stride > 0 &&
                        f.first_number + f.number_stride * (f.count - 1) < map.registers.size(),
                    "a family runs past the map");
            }
            register_map_source(map);
            register_constants_header(map);
        }
    }
    if (!accepted)
        zept::fuzz::check(error.rfind("fuzz.txt:", 0) == 0,
                          "refusal does not name the file and line");
    return 0;
}
