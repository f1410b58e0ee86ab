#include "devices.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

#include "config_model/catalogue/trace_module_kind.h"

namespace zept::device_data {

namespace {

bool parse_decimal(const std::string& field, uint32_t* value) {
    if (field.empty() || field.size() > 9) return false;
    uint32_t result = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<uint32_t>(c - '0');
    }
    *value = result;
    return true;
}

std::string hex(uint32_t value, int digits = 8) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Whether a generation-1 record places an XTM: one of a size (not the family record's of unknown
// size), at its offset.
bool places_xtm_row(const DeviceRecordRow& r) {
    return r.version == 0x310 && !r.xtm_absent && r.xtm_kb != 0;
}

// The KEY=VALUE fields of a row from `first` on; false for a field without '=' that is not one of
// the `flags` (stored with an empty value) or a key given twice.
bool key_fields(const Line& line, size_t first, const std::set<std::string>& flags,
                std::map<std::string, std::string>* out, std::string* bad) {
    for (size_t i = first; i < line.fields.size(); ++i) {
        const std::string& f = line.fields[i];
        const size_t equals = f.find('=');
        const std::string key = equals == std::string::npos ? f : f.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : f.substr(equals + 1);
        if ((equals == std::string::npos && flags.count(key) == 0) ||
            (equals != std::string::npos && (key.empty() || value.empty())) || out->count(key)) {
            *bad = f;
            return false;
        }
        (*out)[key] = value;
    }
    return true;
}

bool is_kind_version(uint32_t version) {
    return version == 0 || version == 0x310 || version == 0x320 || version == 0x410 ||
           version == 0x420 || version == 0x500;
}

// The profile of the record's own module (by its version; none without module).
const TraceModuleProfile& own_profile(const DeviceRecordRow& r) {
    return trace_module_profile(trace_module_kind_of_version(r.version));
}

// Facts that follow from a record's generation, module and CPU blocks: a row that wrote them could
// contradict them.
const std::map<std::string, std::string> derived_record_facts = {
    {"buffer_kb", "the buffer size follows from the module and its CPU blocks"},
    {"format", "the data format follows from the module and the generation"},
    {"debug_base", "the debug base follows from the generation"},
    {"module_base", "the module base follows from the module and the generation"},
    {"range_first", "the address range follows from the generation"},
    {"range_last", "the address range follows from the generation"},
    {"window", "the module base follows from the module and the generation: write trace_ram="},
};

// The XTM of a full module of generation 1: xtm_kb=none, or its size (16; 0 on a family record)
// and its place. Its FIFO, where the read-outs read it, lies whole in the trace memory at
// xtm_offset plus the kind's FIFO offset, and xtm_offset on a 1 KB boundary.
bool read_xtm(const Source& source, const Line& line, std::map<std::string, std::string>& facts,
              DeviceRecordRow* r, std::string* error) {
    if (facts["xtm_kb"] == "none") {
        r->xtm_absent = true;
        return true;
    }
    if (!parse_decimal(facts["xtm_kb"], &r->xtm_kb) || (r->xtm_kb != 0 && r->xtm_kb != xtm_fifo_kb))
        return refuse(error, source.name, line.number,
                      "an XTM is of 16 KB (0 on a family record), or xtm_kb=none");
    const TraceModuleProfile& p = own_profile(*r);
    if (!parse_hex32(facts["xtm_offset"], &r->xtm_offset) ||
        uint64_t{r->xtm_offset} + p.fifo_offset + r->xtm_kb * 1024 > p.trace_memory_size)
        return refuse(error, source.name, line.number,
                      "the XTM's FIFO (xtm_offset + " + hex(p.fifo_offset, 4) +
                          ") lies outside the 4 MB trace memory");
    if (r->xtm_offset % trace_block_alignment != 0)
        return refuse(error, source.name, line.number, "xtm_offset lies on a 1 KB boundary");
    return true;
}

// The trace memory of a full module of generations 1 and 2: the TCM holds the smallest buffer, is a
// whole number of buffer granules and lies in the trace memory, in the tiles a configuration sets
// up and, on generation 1, below the XTM's FIFO.
bool read_trace_memory(const Source& source, const Line& line,
                       std::map<std::string, std::string>& facts, DeviceRecordRow* r,
                       std::string* error) {
    const bool gen2 = r->version == 0x410;
    bool ok = parse_decimal(facts["tcm_kb"], &r->tcm_kb);
    if (gen2) {
        ok = ok && parse_decimal(facts["bus_blocks"], &r->bus_blocks) &&
             parse_decimal(facts["reduced"], &r->reduced) && r->reduced <= 1 && r->bus_blocks <= 2;
    }
    if (!ok || r->tcm_kb == 0)
        return refuse(error, source.name, line.number, "bad trace-memory fact");
    if (r->tcm_kb < min_tcm_buffer_kb)
        return refuse(error, source.name, line.number,
                      "the TCM (tcm_kb) holds no buffer of " + std::to_string(min_tcm_buffer_kb) +
                          " KB, the smallest");
    const TraceModuleProfile& p = own_profile(*r);
    const uint64_t tcm = uint64_t{r->tcm_kb} * 1024;
    if (tcm > p.trace_memory_size)
        return refuse(error, source.name, line.number,
                      "the TCM (tcm_kb) lies outside the 4 MB trace memory");
    if (tcm > uint64_t{emem_config_tiles} * p.emem_tile_size)
        return refuse(error, source.name, line.number,
                      "the TCM (tcm_kb) reaches beyond the " + std::to_string(emem_config_tiles) +
                          " tiles of the tile configuration (" +
                          std::to_string(emem_config_tiles * p.emem_tile_size / 1024) + " KB)");
    if (r->tcm_kb % tcm_buffer_granule_kb != 0)
        return refuse(error, source.name, line.number,
                      "the TCM (tcm_kb) is not a whole number of the " +
                          std::to_string(tcm_buffer_granule_kb) + " KB buffer granule");
    if (!gen2 && !read_xtm(source, line, facts, r, error)) return false;
    if (places_xtm_row(*r) && tcm > uint64_t{r->xtm_offset} + p.fifo_offset)
        return refuse(error, source.name, line.number,
                      "the TCM (tcm_kb) reaches into the XTM's FIFO (xtm_offset + " +
                          hex(p.fifo_offset, 4) + ")");
    return true;
}

// The trace RAM of a mini module: on a 1 KB boundary and, with the whole buffer it holds, in
// segment 0xB.
bool read_trace_ram(const Source& source, const Line& line,
                    std::map<std::string, std::string>& facts, DeviceRecordRow* r,
                    std::string* error) {
    const std::string& ram = facts["trace_ram"];
    r->has_window = true;
    if (!parse_hex32(ram, &r->tram_address))
        return refuse(error, source.name, line.number, "bad trace_ram '" + ram + "'");
    const uint64_t last = uint64_t{r->tram_address} + r->buffer_kb * 1024 - 1;
    // The read-out reads the trace RAM through its cached view in segment 0x9.
    if ((r->tram_address >> 28) != trace_ram_segment || (last >> 28) != trace_ram_segment)
        return refuse(error, source.name, line.number,
                      "the trace RAM of a mini module (" + std::to_string(r->buffer_kb) +
                          " KB) lies whole in segment 0xB");
    if (r->tram_address % trace_block_alignment != 0)
        return refuse(error, source.name, line.number, "trace_ram lies on a 1 KB boundary");
    return true;
}

// Fills what follows from the record's generation, module and CPU blocks.
void derive_record_facts(DeviceRecordRow* r) {
    const TraceModuleProfile& own = own_profile(*r);
    const TraceModuleProfile& chip = generation_module_profile(r->generation, own.mini);
    const bool module = r->version != 0;
    r->format = module ? chip.trace_data_format : r->generation != 0 ? ZCTRL_TDF_ERR : 0;
    r->debug_base = chip.debug_base;
    r->range_first = chip.range_first;
    r->range_last = chip.range_last;
    r->module_base = module ? chip.module_base : 0;
    r->buffer_kb = module_trace_buffer_kb(own, r->cpu_blocks, r->xtm_absent);
}

// The numbers of a record row: CPUS, CPU_BLOCKS and GENERATION, and the id and version.
bool read_record_numbers(const Source& source, const Line& line, DeviceRecordRow* r,
                         std::string* error) {
    const auto& f = line.fields;
    uint32_t* decimal[] = {&r->cpus, &r->cpu_blocks, &r->generation};
    for (size_t i = 0; i < 3; ++i) {
        if (!parse_decimal(f[4 + i], decimal[i]))
            return refuse(error, source.name, line.number, "bad number '" + f[4 + i] + "'");
    }
    if (!parse_hex32(f[3], &r->device_type))
        return refuse(error, source.name, line.number, "bad number '" + f[3] + "'");
    if (!parse_hex32(f[7], &r->version))
        return refuse(error, source.name, line.number, "bad number '" + f[7] + "'");
    if (r->generation > 3) return refuse(error, source.name, line.number, "number out of range");
    if (!is_kind_version(r->version))
        return refuse(error, source.name, line.number, "unknown trace-module version");
    if (r->generation == 0) {
        if (r->cpus != 0 || r->cpu_blocks != 0 || r->version != 0)
            return refuse(error, source.name, line.number,
                          "a record of generation 0 has no CPUs, CPU blocks or module");
        return true;
    }
    if (r->cpus == 0 || r->cpus > device_max_cpus)
        return refuse(error, source.name, line.number,
                      "a device has 1 to " + std::to_string(device_max_cpus) + " CPUs");
    const TraceModuleProfile& own = own_profile(*r);
    if (module_cpu_blocks_fit(own, r->cpu_blocks)) return true;
    if (r->version == 0)
        return refuse(error, source.name, line.number,
                      "a record without trace module has no CPU blocks");
    std::string blocks = "at most " + std::to_string(own.cpu_blocks[0]);
    if (own.cpu_blocks[1] != 0) {
        blocks = std::to_string(own.cpu_blocks[0]) + ", " + std::to_string(own.cpu_blocks[1]) +
                 " or " + std::to_string(own.cpu_blocks[0] + own.cpu_blocks[1]);
    } else if (own.mini) {
        blocks = "one";
    }
    return refuse(error, source.name, line.number,
                  std::to_string(r->cpu_blocks) + " CPU blocks do not fit the " + own.name +
                      " module: " + blocks);
}

bool read_record(const Source& source, const Line& line, DeviceRecordRow* r, std::string* error) {
    const auto& f = line.fields;
    if (f.size() < 8) return refuse(error, source.name, line.number, "a record row has 7 fields");
    r->line = line.number;
    r->name = f[1];
    r->display = f[2];
    if (!is_lower_identifier(r->name))
        return refuse(error, source.name, line.number, "the record name is no identifier");
    if (!is_printable(r->display) || r->display.size() > 15)
        return refuse(error, source.name, line.number, "bad display name");
    // A row of the former layout writes the buffer size, the data format, the bases and the
    // address range as numbers after the version.
    for (size_t i = 8; i < f.size(); ++i) {
        if (f[i].find('=') == std::string::npos)
            return refuse(error, source.name, line.number,
                          "bad field '" + f[i] +
                              "': after VERSION come the module's facts (KEY=VALUE); the buffer "
                              "size, data format, bases and address range are derived");
    }
    if (!read_record_numbers(source, line, r, error)) return false;
    std::map<std::string, std::string> facts;
    std::string bad;
    if (!key_fields(line, 8, {}, &facts, &bad))
        return refuse(error, source.name, line.number, "bad field '" + bad + "'");
    const bool gen1_full = r->version == 0x310;
    const bool gen2_full = r->version == 0x410;
    const bool mini = r->version == 0x320 || r->version == 0x420;
    std::set<std::string> wanted;
    if (gen1_full) {
        // A module without XTM has no place for one.
        wanted = {"tcm_kb", "xtm_kb"};
        if (facts.count("xtm_kb") == 0 || facts["xtm_kb"] != "none") wanted.insert("xtm_offset");
    }
    if (gen2_full) wanted = {"tcm_kb", "bus_blocks", "reduced"};
    if (mini) wanted = {"trace_ram"};
    for (const auto& [key, value] : facts) {
        if (derived_record_facts.count(key) != 0)
            return refuse(error, source.name, line.number,
                          "'" + key + "' is derived: " + derived_record_facts.at(key));
        if (wanted.count(key) == 0)
            return refuse(error, source.name, line.number,
                          "'" + key + "' is no fact of this record's trace module");
    }
    for (const std::string& key : wanted) {
        if (facts.count(key) == 0)
            return refuse(error, source.name, line.number, "the record lacks '" + key + "'");
    }
    // The buffer size of generation 1 follows from whether the module has an XTM.
    if (gen1_full) r->xtm_absent = facts["xtm_kb"] == "none";
    derive_record_facts(r);
    if (gen1_full || gen2_full) {
        r->has_memory = true;
        if (!read_trace_memory(source, line, facts, r, error)) return false;
    }
    if (mini && !read_trace_ram(source, line, facts, r, error)) return false;
    return true;
}

bool read_device(const Source& source, const Line& line, const std::vector<std::string>& tables,
                 const std::vector<std::string>& maps, DeviceRow* d, std::string* error) {
    const auto& f = line.fields;
    d->line = line.number;
    if (f.size() < 2 || !parse_hex32(f[1], &d->id) || d->id > 0x0FFFFFFFu)
        return refuse(error, source.name, line.number, "a device row begins with its 28-bit id");
    std::map<std::string, std::string> keys;
    std::string bad;
    if (!key_fields(line, 2, {"generic", "paired_flash"}, &keys, &bad))
        return refuse(error, source.name, line.number, "bad field '" + bad + "'");
    static const std::set<std::string> known = {
        "main",    "mini",       "production", "name",       "ed_name",
        "generic", "stands_for", "registers",  "memory_map", "paired_flash"};
    // Facts that follow from the records: a row that wrote them could contradict them.
    static const std::map<std::string, std::string> derived = {
        {"emem", "the EMEM follows from the main record's XTM"},
        {"providers", "the trigger-bus providers are the main record's CPUs"}};
    for (const auto& [key, value] : keys) {
        if (derived.count(key) != 0)
            return refuse(error, source.name, line.number,
                          "'" + key + "' is derived: " + derived.at(key));
        if (known.count(key) == 0)
            return refuse(error, source.name, line.number, "unknown field '" + key + "'");
    }
    if (keys.count("main") == 0) return refuse(error, source.name, line.number, "no main record");
    d->main = keys["main"];
    d->mini = keys.count("mini") ? keys["mini"] : "";
    d->production = keys.count("production") ? keys["production"] : "";
    if (keys.count("name") != keys.count("ed_name"))
        return refuse(error, source.name, line.number, "name and ed_name go together");
    if (keys.count("name")) {
        d->name = keys["name"];
        d->ed_name = keys["ed_name"];
        if (d->name.size() > 31 || d->ed_name.size() > 31 || !is_printable(d->name) ||
            !is_printable(d->ed_name))
            return refuse(error, source.name, line.number, "bad name");
    }
    d->generic = keys.count("generic") != 0;
    d->paired_flash = keys.count("paired_flash") != 0;
    if (keys.count("stands_for")) {
        d->has_stands_for = true;
        if (!parse_hex32(keys["stands_for"], &d->stands_for))
            return refuse(error, source.name, line.number, "bad stands_for id");
    }
    auto table = [&](const char* key, const std::vector<std::string>& names, std::string* out) {
        if (keys.count(key) == 0 || keys[key] == "none") return true;
        *out = keys[key];
        if (std::find(names.begin(), names.end(), *out) == names.end())
            return refuse(error, source.name, line.number,
                          "no " + std::string(key) + " table '" + *out + "'");
        return true;
    };
    if (!table("registers", tables, &d->registers) || !table("memory_map", maps, &d->memory_map))
        return false;
    d->has_registers_key = keys.count("registers") != 0;
    d->has_memory_map_key = keys.count("memory_map") != 0;
    return true;
}

bool read_step(const Source& source, const Line& line, const std::vector<std::string>& maps,
               DeviceStepRow* st, std::string* error) {
    const auto& f = line.fields;
    st->line = line.number;
    if (f.size() < 2 || !parse_hex32(f[1], &st->id) || st->id <= 0x0FFFFFFFu)
        return refuse(error, source.name, line.number,
                      "a step row begins with a whole id whose step bits are set");
    std::map<std::string, std::string> keys;
    std::string bad;
    if (!key_fields(line, 2, {"refused", "coarse_pretrigger", "no_window_writes"}, &keys, &bad))
        return refuse(error, source.name, line.number, "bad field '" + bad + "'");
    static const std::set<std::string> known = {
        "main", "mini", "memory_map", "refused", "coarse_pretrigger", "no_window_writes"};
    for (const auto& [key, value] : keys) {
        if (known.count(key) == 0)
            return refuse(error, source.name, line.number, "unknown field '" + key + "'");
    }
    if (keys.empty()) return refuse(error, source.name, line.number, "a step row says nothing");
    st->main = keys.count("main") ? keys["main"] : "";
    st->refused = keys.count("refused") != 0;
    st->coarse_pretrigger = keys.count("coarse_pretrigger") != 0;
    st->no_window_writes = keys.count("no_window_writes") != 0;
    st->mini = keys.count("mini") ? keys["mini"] : "";
    st->memory_map = keys.count("memory_map") ? keys["memory_map"] : "";
    if (!st->memory_map.empty() &&
        std::find(maps.begin(), maps.end(), st->memory_map) == maps.end())
        return refuse(error, source.name, line.number,
                      "no memory_map table '" + st->memory_map + "'");
    return true;
}

// The record named `name`, or null.
const DeviceRecordRow* record_named(const DeviceCatalogue& c, const std::string& name) {
    for (const DeviceRecordRow& r : c.records) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

// The records a device or step row of line `line` names exist (an empty name names none), and its
// mini record is one of a mini module.
bool check_named_records(const Source& source, const DeviceCatalogue& c, size_t line,
                         std::initializer_list<const std::string*> names, const std::string& mini,
                         std::string* error) {
    for (const std::string* name : names) {
        if (!name->empty() && record_named(c, *name) == nullptr)
            return refuse(error, source.name, line, "no record '" + *name + "'");
    }
    if (!mini.empty()) {
        const uint32_t v = record_named(c, mini)->version;
        if (v != 0x320 && v != 0x420)
            return refuse(error, source.name, line, "the mini record has no mini module");
    }
    return true;
}

// The device row of a (masked) id, or null.
const DeviceRow* device_row(const DeviceCatalogue& c, uint32_t id) {
    for (const DeviceRow& d : c.devices) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

// Whether the device row has a record (main or mini) of trace-module version `version`.
bool has_module_version(const DeviceCatalogue& c, const DeviceRow& d, uint32_t version) {
    for (const std::string* name : {&d.main, &d.mini}) {
        if (!name->empty() && record_named(c, *name)->version == version) return true;
    }
    return false;
}

// Whether a record is a family record, one of a family id (a generic device row), which other ids
// may name too (the K2g DAPE id, the QV2Fx A-step).
bool is_family_record(const DeviceCatalogue& c, const DeviceRecordRow& r) {
    const DeviceRow* device = device_row(c, r.device_type);
    return device != nullptr && device->generic;
}

// The records that a device or step row of line `line` names are records of its id `id` (its low
// 28 bits) or family records; with `generation` nonzero they are also of that chip generation.
bool check_record_devices(const Source& source, const DeviceCatalogue& c, size_t line,
                          std::initializer_list<const std::string*> names, uint32_t id,
                          uint32_t generation, std::string* error) {
    for (const std::string* name : names) {
        if (name->empty()) continue;
        const DeviceRecordRow& r = *record_named(c, *name);
        if (r.device_type != id && !is_family_record(c, r))
            return refuse(error, source.name, line,
                          "record '" + r.name + "' is of device " + hex(r.device_type) + ", not " +
                              hex(id) + " (only a family record serves other ids)");
        if (generation != 0 && r.generation != generation)
            return refuse(error, source.name, line,
                          "record '" + r.name + "' is of generation " +
                              std::to_string(r.generation) + ", the device of generation " +
                              std::to_string(generation));
    }
    return true;
}

bool check_device(const Source& source, const DeviceCatalogue& c, const DeviceRow& d,
                  std::string* error) {
    if (!check_named_records(source, c, d.line, {&d.main, &d.mini, &d.production}, d.mini, error))
        return false;
    const DeviceRecordRow& main = *record_named(c, d.main);
    // The records of one device are of one chip: a mini or production record of another
    // generation would be served by the other generation's module and addresses.
    if (!check_record_devices(source, c, d.line, {&d.main, &d.mini, &d.production}, d.id,
                              main.generation, error))
        return false;
    // A concrete device with a trace module names its tables, or says that none is known.
    if (!d.generic && main.version != 0 && (!d.has_registers_key || !d.has_memory_map_key))
        return refuse(error, source.name, d.line,
                      "a device with a trace module names its registers and memory_map (or none)");
    // The recorder records a device by its main record: one without a module beside a mini record
    // would leave the mini module unrecorded (the mini record is the main record of a device
    // whose only module it is).
    if (!d.mini.empty() && main.version == 0)
        return refuse(error, source.name, d.line,
                      "the main record of a device with a mini record has a trace module");
    if (d.paired_flash && (d.generic || main.generation != 1))
        return refuse(error, source.name, d.line,
                      "paired_flash is a fact of a concrete device of generation 1");
    // An XTM of 0 KB stands for a family's XTM of unknown size; a chip has one of 16 KB or none.
    for (const std::string* name : {&d.main, &d.production}) {
        const DeviceRecordRow* r = name->empty() ? nullptr : record_named(c, *name);
        if (!d.generic && r != nullptr && r->version == 0x310 && !r->xtm_absent && r->xtm_kb == 0)
            return refuse(error, source.name, d.line,
                          "the module of a concrete device has an XTM of 16 KB or none "
                          "(record '" +
                              r->name + "')");
    }
    if (d.has_stands_for) {
        if (!d.generic)
            return refuse(error, source.name, d.line, "stands_for is a fact of a family id");
        const DeviceRow* device = device_row(c, d.stands_for);
        if (device == nullptr || device->generic || !has_module_version(c, *device, main.version))
            return refuse(error, source.name, d.line,
                          "stands_for names no concrete device with a module of the family");
    }
    return true;
}

// The chip generation of a device row: its main record's.
uint32_t generation_of(const DeviceCatalogue& c, const DeviceRow& d) {
    return record_named(c, d.main)->generation;
}

bool check_step(const Source& source, const DeviceCatalogue& c, const DeviceStepRow& st,
                std::string* error) {
    if (!check_named_records(source, c, st.line, {&st.main, &st.mini}, st.mini, error))
        return false;
    const DeviceRow* device = device_row(c, st.id & 0x0FFFFFFFu);
    if (device == nullptr)
        return refuse(error, source.name, st.line, "a step of no device row (" + hex(st.id) + ")");
    const uint32_t generation = generation_of(c, *device);
    // A step's own records are of its device's chip, unless no caller reaches them as a device's
    // (a refused step).
    if (!check_record_devices(source, c, st.line, {&st.main, &st.mini}, st.id & 0x0FFFFFFFu,
                              st.refused ? 0 : generation, error))
        return false;
    const std::string& main = st.main.empty() ? device->main : st.main;
    if ((!st.mini.empty() || !device->mini.empty()) && record_named(c, main)->version == 0)
        return refuse(error, source.name, st.line,
                      "the main record of a device with a mini record has a trace module");
    if (st.coarse_pretrigger && generation != 3)
        return refuse(error, source.name, st.line,
                      "coarse_pretrigger is a step fact of a device of generation 3");
    if (st.no_window_writes && generation != 1)
        return refuse(error, source.name, st.line,
                      "no_window_writes is a step fact of a device of generation 1");
    return true;
}

// The devices that name one memory-region table are of one chip generation (a step's is its
// device's): a table named on a device of another generation is refused at the row that names it.
bool check_memory_map_generations(const Source& source, const DeviceCatalogue& c,
                                  std::string* error) {
    std::map<std::string, uint32_t> generation;
    auto check = [&](const std::string& map, uint32_t g, size_t line) {
        if (map.empty()) return true;
        const auto [at, added] = generation.emplace(map, g);
        if (added || at->second == g) return true;
        return refuse(error, source.name, line,
                      "memory_map '" + map + "' is of generation " + std::to_string(at->second) +
                          ", the device of generation " + std::to_string(g));
    };
    for (const DeviceRow& d : c.devices) {
        if (!check(d.memory_map, generation_of(c, d), d.line)) return false;
    }
    for (const DeviceStepRow& st : c.steps) {
        const DeviceRow& device = *device_row(c, st.id & 0x0FFFFFFFu);
        if (!check(st.memory_map, generation_of(c, device), st.line)) return false;
    }
    return true;
}

// A record's trace-module version is one of its generation's (its kind's profile says which), so
// that the module's class, its bases and its address range are of one chip. A record that no row
// but refused steps name is reached by no caller as a device's, and may carry another generation's
// (the QV2Fx A-step's mini module is one of version 0x320 on a generation-2 chip).
bool check_record_versions(const Source& source, const DeviceCatalogue& c, std::string* error) {
    std::set<std::string> reached;
    for (const DeviceRow& d : c.devices) reached.insert({d.main, d.mini, d.production});
    for (const DeviceStepRow& st : c.steps) {
        if (!st.refused) reached.insert({st.main, st.mini});
    }
    for (const DeviceRecordRow& r : c.records) {
        const uint32_t generation = own_profile(r).generation;
        if (r.version == 0 || generation == r.generation || reached.count(r.name) == 0) continue;
        return refuse(error, source.name, r.line,
                      "trace-module version " + hex(r.version, 3) + " is of generation " +
                          std::to_string(generation) + ", the record of generation " +
                          std::to_string(r.generation));
    }
    return true;
}

// The first record after "unknown" that no device or step row names, or null.
const DeviceRecordRow* unnamed_record(const DeviceCatalogue& c) {
    std::set<std::string> named;
    for (const DeviceRow& d : c.devices) named.insert({d.main, d.mini, d.production});
    for (const DeviceStepRow& st : c.steps) named.insert({st.main, st.mini});
    for (size_t i = 1; i < c.records.size(); ++i) {
        if (named.count(c.records[i].name) == 0) return &c.records[i];
    }
    return nullptr;
}

}  // namespace

bool read_devices(const Source& source, const std::vector<std::string>& register_tables,
                  const std::vector<std::string>& memory_maps, DeviceCatalogue* catalogue,
                  std::string* error) {
    std::set<std::string> record_names;
    std::set<uint32_t> ids;
    for (const Line& line : row_lines(source.text)) {
        const std::string& kind = line.fields[0];
        if (kind == "record") {
            if (!catalogue->devices.empty())
                return refuse(error, source.name, line.number, "records come before devices");
            DeviceRecordRow r;
            if (!read_record(source, line, &r, error)) return false;
            if (catalogue->records.empty() && r.name != "unknown")
                return refuse(error, source.name, line.number, "the first record is 'unknown'");
            // Generation 0 is the "Unknown" record's, which answers for ids of no device.
            if ((r.generation == 0) != catalogue->records.empty())
                return refuse(error, source.name, line.number,
                              "the first record alone is of generation 0; every other one of "
                              "generation 1 to 3");
            if (!record_names.insert(r.name).second)
                return refuse(error, source.name, line.number, "record '" + r.name + "' twice");
            catalogue->records.push_back(std::move(r));
        } else if (kind == "device") {
            DeviceRow d;
            if (!read_device(source, line, register_tables, memory_maps, &d, error)) return false;
            if (!ids.insert(d.id).second)
                return refuse(error, source.name, line.number, "device " + hex(d.id) + " twice");
            catalogue->devices.push_back(std::move(d));
        } else if (kind == "step") {
            DeviceStepRow st;
            if (catalogue->records.empty())
                return refuse(error, source.name, line.number, "records come before steps");
            if (!read_step(source, line, memory_maps, &st, error)) return false;
            if (!ids.insert(st.id).second)
                return refuse(error, source.name, line.number, "step " + hex(st.id) + " twice");
            catalogue->steps.push_back(std::move(st));
        } else {
            return refuse(error, source.name, line.number, "a row is a record, device or step");
        }
    }
    if (catalogue->records.empty()) return refuse(error, source.name, 0, "no records");
    if (catalogue->records.size() > 255) return refuse(error, source.name, 0, "too many records");
    for (const DeviceRow& d : catalogue->devices) {
        if (!check_device(source, *catalogue, d, error)) return false;
    }
    for (const DeviceStepRow& st : catalogue->steps) {
        if (!check_step(source, *catalogue, st, error)) return false;
    }
    if (!check_memory_map_generations(source, *catalogue, error)) return false;
    if (!check_record_versions(source, *catalogue, error)) return false;
    if (const DeviceRecordRow* r = unnamed_record(*catalogue))
        return refuse(error, source.name, r->line, "no device or step row names the record");
    return true;
}

std::string device_records_header(const DeviceCatalogue& catalogue) {
    std::ostringstream out;
    out << "// Generated by zept_device_data_gen from the device catalogue; do not edit.\n"
           "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\nnamespace zept {\n\n"
           "// Position of every record in device_table.\n"
           "enum class DeviceRecord : uint8_t {\n";
    for (const DeviceRecordRow& r : catalogue.records) out << "    " << r.name << ",\n";
    out << "    count\n};\n\ninline constexpr size_t device_table_count = "
        << catalogue.records.size() << ";\n\n}  // namespace zept\n";
    return out.str();
}

std::string device_tables_source(const DeviceCatalogue& c) {
    std::ostringstream out;
    auto record = [](const std::string& name) { return "DeviceRecord::" + name; };
    auto text = [](const std::string& s) { return s.empty() ? "nullptr" : c_literal(s); };
    out << "// Generated by zept_device_data_gen from the device catalogue; do not edit.\n"
           "#include \"config_model/catalogue/device_table.h\"\n\n#include <iterator>\n\n"
           "namespace zept {\n\n"
           "constinit const DeviceDescriptor device_table[device_table_count] = {\n";
    for (const DeviceRecordRow& r : c.records) {
        out << "    {" << c_literal(r.display) << ", " << hex(r.device_type) << ", " << r.cpus
            << ", " << r.cpu_blocks << ", " << r.buffer_kb << ", " << r.generation << ", "
            << hex(r.version, 3) << ", " << hex(r.format, 2) << ", " << hex(r.debug_base) << ", "
            << hex(r.module_base) << ", " << hex(r.range_first) << ", " << hex(r.range_last)
            << "},\n";
    }
    out << "};\n\nconstinit const DeviceRecordFacts device_record_facts[device_table_count] = {\n";
    for (const DeviceRecordRow& r : c.records) {
        out << "    {" << (r.has_memory ? "true" : "false") << ", {" << r.tcm_kb << ", " << r.xtm_kb
            << ", " << hex(r.xtm_offset) << ", " << (r.xtm_absent ? "true" : "false") << ", "
            << r.bus_blocks << ", " << r.reduced << "}, " << (r.has_window ? "true" : "false")
            << ", {" << hex(r.tram_address) << "}},\n";
    }
    out << "};\n\n";
    const struct {
        const char* array;
        std::string DeviceRow::*field;
    } keys[] = {{"main_device_keys", &DeviceRow::main},
                {"mini_device_keys", &DeviceRow::mini},
                {"production_device_keys", &DeviceRow::production}};
    for (const auto& k : keys) {
        out << "constinit const DeviceKey " << k.array << "[] = {\n";
        size_t n = 0;
        for (const DeviceRow& d : c.devices) {
            if ((d.*k.field).empty()) continue;
            out << "    {" << hex(d.id) << ", " << record(d.*k.field) << "},\n";
            ++n;
        }
        if (n == 0) out << "    {0, DeviceRecord::unknown},\n";
        out << "};\nconst size_t " << k.array << "_count = " << n << ";\n\n";
    }
    out << "constinit const DeviceRow device_rows[] = {\n";
    for (const DeviceRow& d : c.devices) {
        out << "    {" << hex(d.id) << ", " << text(d.name) << ", " << text(d.ed_name) << ", "
            << (d.generic ? "true" : "false") << ", " << hex(d.stands_for) << ", "
            << text(d.registers) << ", " << text(d.memory_map) << ", "
            << (d.paired_flash ? "true" : "false") << "},\n";
    }
    out << "};\nconst size_t device_row_count = std::size(device_rows);\n\n";
    out << "constinit const DeviceStep device_steps[] = {\n";
    for (const DeviceStepRow& st : c.steps) {
        out << "    {" << hex(st.id) << ", " << (st.main.empty() ? "false" : "true") << ", "
            << record(st.main.empty() ? "unknown" : st.main) << ", "
            << (st.mini.empty() ? "false" : "true") << ", "
            << record(st.mini.empty() ? "unknown" : st.mini) << ", " << text(st.memory_map) << ", "
            << (st.refused ? "true" : "false") << ", " << (st.coarse_pretrigger ? "true" : "false")
            << ", " << (st.no_window_writes ? "true" : "false") << "},\n";
    }
    if (c.steps.empty()) {
        out << "    {0, false, DeviceRecord::unknown, false, DeviceRecord::unknown, nullptr, false, "
               "false, false},\n";
    }
    out << "};\nconst size_t device_step_count = " << c.steps.size()
        << ";\n\n}  // namespace zept\n";
    return out.str();
}

}  // namespace zept::device_data
