// Build-time generator of the constant device tables from their data files.
//
// Usage:
//   zept_device_data_gen names   OUTPUT.cpp DATAFILE...
//       the register-name tables of the register database (register_tables.h), each named after
//       its data file's stem (register_names.h gives the file format);
//   zept_device_data_gen regions OUTPUT.cpp SYMBOL=DATAFILE...
//       the memory-region tables, each defining the MemoryRegionTable SYMBOL of
//       memory_region_tables.h (memory_regions.h gives the file format);
//   zept_device_data_gen regmap  OUTPUT.cpp PREFIX HEADER DATAFILE
//       one trace-module register map, the arrays PREFIX_reg_map and PREFIX_reg_names declared in
//       HEADER (register_map.h gives the file format);
//   zept_device_data_gen regids  OUTPUT.h PREFIX DATAFILE
//       the named constants of the same map's registers (number and offset), in namespace
//       zept::PREFIX_regs;
//   zept_device_data_gen devices OUTPUT.cpp OUTPUT.h DATAFILE REGDB_DIR MEMORY_MAP_DIR
//       the device catalogue's tables (device_table.h) and the header that enumerates its records
//       (devices.h gives the file format); the register-name and memory-region tables a device
//       names must be data files (TABLE.txt) of the two folders.
// A data file's stem (its name up to the first '.') must consist of lower-case letters, digits and
// '_'. The output is written only when every data file is accepted; otherwise the first refusal is
// printed to standard error as "FILE:LINE: what" and the exit status is 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_lines.h"
#include "devices.h"
#include "memory_regions.h"
#include "register_map.h"
#include "register_names.h"

namespace {

using namespace zept::device_data;

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's stem when it is lower-case letters, digits and '_'; else empty.
std::string file_stem(const std::string& path) {
    std::string stem = base_name(path);
    size_t dot = stem.find('.');
    if (dot != std::string::npos) stem.resize(dot);
    for (char c : stem) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return {};
    }
    return stem;
}

bool read_source(const std::string& path, Source* source, std::string* error) {
    if (file_stem(path).empty())
        return refuse(error, path, 0, "file name must be lower-case letters, digits and '_'");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(error, path, 0, "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return refuse(error, path, 0, "read error");
    source->name = path;
    source->text = text.str();
    return true;
}

// Writes `text` to `path` through a temporary file, so that a failed run leaves no partial output.
int write_output(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out) return fail(tmp + ": cannot create the output file");
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0) ok = false;
    if (!ok) return fail(tmp + ": write error");
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        return fail(path + ": cannot replace the output file");
    return 0;
}

int generate_names(const std::string& output, int count, char** paths) {
    std::vector<RegisterNameTable> tables;
    std::string error;
    for (int i = 0; i < count; ++i) {
        Source source;
        RegisterNameTable table;
        if (!read_source(paths[i], &source, &error)) return fail(error);
        if (!read_register_names(source, file_stem(paths[i]), &table, &error)) return fail(error);
        for (const RegisterNameTable& other : tables) {
            if (other.name == table.name)
                return fail(std::string(paths[i]) + ": two data files with the same table name");
        }
        tables.push_back(std::move(table));
    }
    return write_output(output, register_names_source(tables));
}

int generate_regions(const std::string& output, int count, char** pairs) {
    std::vector<RegionTable> tables;
    std::string error;
    for (int i = 0; i < count; ++i) {
        const char* equals = std::strchr(pairs[i], '=');
        if (!equals) return fail(std::string(pairs[i]) + ": expected SYMBOL=DATAFILE");
        RegionTable table;
        table.symbol.assign(pairs[i], static_cast<size_t>(equals - pairs[i]));
        std::string path = equals + 1;
        if (!is_lower_identifier(table.symbol))
            return fail(std::string(pairs[i]) + ": the symbol is no identifier");
        for (const RegionTable& other : tables) {
            if (other.symbol == table.symbol)
                return fail(std::string(pairs[i]) + ": the symbol is defined twice");
        }
        Source source;
        if (!read_source(path, &source, &error)) return fail(error);
        table.file = base_name(path);
        if (!read_regions(source, &table, &error)) return fail(error);
        tables.push_back(std::move(table));
    }
    return write_output(output, regions_source(tables));
}

int generate_regmap(const std::string& output, const std::string& prefix, const std::string& header,
                    const std::string& path) {
    if (!is_lower_identifier(prefix)) return fail(prefix + ": the prefix is no identifier");
    if (header.empty() || header.find_first_of("\"\\\n") != std::string::npos)
        return fail(header + ": no header name");
    std::string error;
    Source source;
    if (!read_source(path, &source, &error)) return fail(error);
    RegisterMap map{prefix, header, base_name(path), {}};
    if (!read_register_map(source, &map, &error)) return fail(error);
    return write_output(output, register_map_source(map));
}

int generate_regids(const std::string& output, const std::string& prefix, const std::string& path) {
    if (!is_lower_identifier(prefix)) return fail(prefix + ": the prefix is no identifier");
    std::string error;
    Source source;
    if (!read_source(path, &source, &error)) return fail(error);
    RegisterMap map{prefix, {}, base_name(path), {}};
    if (!read_register_map(source, &map, &error)) return fail(error);
    return write_output(output, register_constants_header(map));
}

// The stems of the data files (*.txt) of a folder, sorted.
std::vector<std::string> table_names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() == ".txt") names.push_back(path.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

int generate_devices(const std::string& output, const std::string& header, const std::string& path,
                     const std::string& regdb, const std::string& maps) {
    std::string error;
    Source source;
    if (!read_source(path, &source, &error)) return fail(error);
    DeviceCatalogue catalogue;
    if (!read_devices(source, table_names(regdb), table_names(maps), &catalogue, &error))
        return fail(error);
    if (const int rc = write_output(header, device_records_header(catalogue)); rc != 0) return rc;
    return write_output(output, device_tables_source(catalogue));
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc >= 3 ? argv[1] : "";
    if (std::strcmp(mode, "names") == 0) return generate_names(argv[2], argc - 3, argv + 3);
    if (std::strcmp(mode, "regions") == 0) return generate_regions(argv[2], argc - 3, argv + 3);
    if (std::strcmp(mode, "regmap") == 0 && argc == 6)
        return generate_regmap(argv[2], argv[3], argv[4], argv[5]);
    if (std::strcmp(mode, "regids") == 0 && argc == 5)
        return generate_regids(argv[2], argv[3], argv[4]);
    if (std::strcmp(mode, "devices") == 0 && argc == 7)
        return generate_devices(argv[2], argv[3], argv[4], argv[5], argv[6]);
    return fail(
        "usage: zept_device_data_gen names   OUTPUT.cpp DATAFILE...\n"
        "       zept_device_data_gen regions OUTPUT.cpp SYMBOL=DATAFILE...\n"
        "       zept_device_data_gen regmap  OUTPUT.cpp PREFIX HEADER DATAFILE\n"
        "       zept_device_data_gen regids  OUTPUT.h PREFIX DATAFILE\n"
        "       zept_device_data_gen devices OUTPUT.cpp OUTPUT.h DATAFILE REGDB_DIR "
        "MEMORY_MAP_DIR");
}
