// Configuration record compaction, the configuration-text reader and the writers.
#include "zeptc_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "config_model/catalogue/device_catalogue.h"
#include "config_regs.h"
#include "text_scan.h"
#include "zept_file_lines.h"

namespace zept {

namespace {

// A line is read in pieces of at most this many characters; a longer line continues as the next.
constexpr int line_chars = 254;

constexpr const char* section_keywords[] = {zept_symbols_keyword, zept_code_keyword,
                                            zept_tdr_keyword, zept_qbrx_keyword};
constexpr uint32_t section_codes[] = {zeptc_section_symbols, zeptc_section_code, zeptc_section_tdr,
                                      zeptc_section_qbrx};

// "ZeptDevice=" texts and the generic id each stands for (older names included).
struct DeviceKey {
    const char* text;
    uint32_t zept_device;
};
// clang-format off
constexpr DeviceKey device_keys[] = {
    {"ZeptDevice=QV1XX_ED", zept_device_k1g_full},
    {"ZeptDevice=KORVA_ED", zept_device_k1g_full},
    {"ZeptDevice=QV2XX_ED", zept_device_k2g_full},
    {"ZeptDevice=K2G_ED", zept_device_k2g_full},
    {"ZeptDevice=QV3XX", zept_device_k3g},
    {"ZeptDevice=K3G", zept_device_k3g},
    {"ZeptDevice=QV1XX_MINIZEPT", zept_device_k1g_mini},
    {"ZeptDevice=KORVA_MINIZEPT", zept_device_k1g_mini},
    {"ZeptDevice=QV2XX_MINIZEPT", zept_device_k2g_mini},
    {"ZeptDevice=K2G_MINIZEPT", zept_device_k2g_mini},
};
// clang-format on

using text_scan::hex_digit;
using text_scan::is_space;
using text_scan::skip_space;

// Reads 1 to max_digits hexadecimal digits at p (no sign, no prefix). Returns false when there is
// no digit.
bool read_hex_digits(const char*& p, int max_digits, uint32_t& value) {
    uint32_t v = 0;
    int n = 0;
    while (n < max_digits && hex_digit(*p) >= 0) {
        v = (v << 4) | static_cast<uint32_t>(hex_digit(*p));
        ++p;
        ++n;
    }
    if (n == 0) return false;
    value = v;
    return true;
}

// A register line: two hexadecimal numbers of at most 8 digits, separated by white space.
bool parse_register_line(const char* line, uint32_t& address, uint32_t& value) {
    const char* p = line;
    skip_space(p);
    if (!read_hex_digits(p, 8, address)) return false;
    if (!is_space(*p)) return false;
    skip_space(p);
    return read_hex_digits(p, 8, value);
}

// A hexadecimal number as a "%X" conversion reads it: white space, an optional "0x", digits.
bool parse_hex_number(const char* p, uint32_t& value) {
    skip_space(p);
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) p += 2;
    return read_hex_digits(p, 1 << 30, value);
}

// A decimal number as a "%d" conversion reads it: white space, an optional sign, digits.
bool parse_int(const char*& p, int& value) {
    skip_space(p);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 100000000000LL) v = v * 10 + (*p - '0');
        ++p;
    }
    if (v > 2147483647LL) v = 2147483647LL;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

// Three decimal numbers separated by `sep` ("%d-%d-%d", "%d:%d:%d").
bool parse_triple(const char* text, char sep, int out[3]) {
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != sep) return false;
            ++p;
        }
        if (!parse_int(p, out[i])) return false;
    }
    return true;
}

// A word as a "%Ns" conversion reads it: white space, then up to max_chars non-space characters.
bool parse_word(const char* p, size_t max_chars, char* out) {
    skip_space(p);
    size_t n = 0;
    while (n < max_chars && p[n] != '\0' && !is_space(p[n])) {
        out[n] = p[n];
        ++n;
    }
    out[n] = '\0';
    return n > 0;
}

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads the next line without its line end ("\n" or "\r\n"). False at the end of the file.
bool read_line(std::FILE* file, char (&buffer)[line_chars + 1]) {
    if (std::fgets(buffer, sizeof buffer, file) == nullptr) return false;
    size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
    return true;
}

// The calendar time of a local date and time, or 0 when the texts do not describe one in range.
int64_t recording_time_of(const char* date, const char* time_text) {
    int d[3];
    int t[3];
    if (!parse_triple(date, '-', d) || !parse_triple(time_text, ':', t)) return 0;
    if (d[0] < 2016 || d[1] < 1 || d[1] > 12 || d[2] < 1 || d[2] > 31) return 0;
    if (t[0] > 24 || t[1] >= 60 || t[2] >= 60) return 0;
    std::tm tm{};
    tm.tm_year = d[0] - 1900;
    tm.tm_mon = d[1] - 1;
    tm.tm_mday = d[2];
    tm.tm_hour = t[0];
    tm.tm_min = t[1];
    tm.tm_sec = t[2];
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    return when == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(when);
}

// The configuration list of `regs` for the variant (at most 1450 registers). `addresses`,
// `values` and `names` must hold zeptc_text_max_regs entries each. Returns the register count.
uint16_t config_list(CZeptConfigRegs& regs, uint32_t variant, uint32_t* addresses, uint32_t* values,
                     const char** names) {
    uint16_t count = zeptc_text_max_regs;
    regs.get_config_list(addresses, values, names, &count, variant);
    return count > zeptc_text_max_regs ? zeptc_text_max_regs : count;
}

// One register line: address, value and, when `name` is not null, the register name.
bool write_register_line(std::FILE* file, uint32_t address, uint32_t value, const char* name) {
    if (name == nullptr) return std::fprintf(file, "%8.8X %8.8X\n", address, value) >= 0;
    return std::fprintf(file, "%8.8X %8.8X %.64s\n", address, value, name) >= 0;
}

// The header lines of the configuration text, from "ZeptDevice" to the empty line.
struct HeaderLines {
    uint32_t zept_device;  // family whose display name "ZeptDevice" gives
    uint32_t device_type;  // the device of "ZeptDeviceUsed"
    uint8_t ed_form;       // "ZeptDeviceUsed" names the emulation device (device_display_name)
    bool variant_line;     // write the variant line of `variant`
    uint32_t variant;
    const char* tool;        // null: empty
    float clock_hz;          // "ZeptFrequencyMHz" when known (0: none)
    int64_t recording_time;  // date and time lines when not 0
};

bool write_header_lines(std::FILE* file, const HeaderLines& h) {
    bool ok = std::fprintf(file, "ZeptDevice=%.32s\n", device_display_name(h.zept_device, 0)) >= 0;
    if (h.variant_line) write_crsv_line(file, h.variant);
    ok = std::fprintf(file, "ZeptDeviceUsed=0x%8.8X  (%.32s)\n", h.device_type,
                      device_display_name(h.device_type, h.ed_form)) >= 0 &&
         ok;
    ok = std::fprintf(file, "ZeptToolUsed=\"%.64s\"\n", h.tool != nullptr ? h.tool : "") >= 0 && ok;
    char mhz[clock_text_chars];
    if (format_clock_mhz(h.clock_hz, mhz, sizeof mhz))
        ok = std::fprintf(file, "ZeptFrequencyMHz=%s\n", mhz) >= 0 && ok;
    if (h.recording_time != 0) write_recording_time(file, h.recording_time);
    return std::fputs("\n", file) >= 0 && ok;
}

}  // namespace

uint32_t read_zeptc(std::FILE* file, zeptl_zeptc_st* record, double* clock_mhz,
                    int64_t* recording_time) {
    std::memset(record, 0, sizeof *record);
    record->zept_device = zept_device_none;
    record->crsv = ZEPTL_CRSV_HOT;
    record->vsi = zeptc_max_regs;
    *clock_mhz = 0.0;
    *recording_time = 0;
    char date[11] = "";
    char time_text[9] = "";
    uint32_t count = 0;
    uint32_t section = zeptc_section_end;

    char line[line_chars + 1];
    while (read_line(file, line)) {
        if (count >= zeptc_max_regs) break;  // the register limit: this line is not examined

        uint32_t address = 0;
        uint32_t value = 0;
        if (parse_register_line(line, address, value)) {
            if ((address & 3u) != 0) {
                count = 0;  // a misaligned address spoils the whole list
                break;
            }
            record->reg_data[count] = address;
            record->reg_data[zeptc_max_regs + count] = value;
            ++count;
            continue;
        }

        uint32_t id = 0;
        if (starts_with(line, "ZeptDeviceUsed=") &&
            parse_hex_number(line + std::strlen("ZeptDeviceUsed="), id)) {
            record->device_type = id;
            continue;
        }
        if (starts_with(line, "ZeptFrequencyMHz=")) {
            const char* p = line + std::strlen("ZeptFrequencyMHz=");
            skip_space(p);
            if (*p == '+') ++p;
            double mhz = 0.0;
            const auto [end, ec] = std::from_chars(p, line + std::strlen(line), mhz);
            if (ec == std::errc() && end != p) {
                *clock_mhz = mhz;
                continue;
            }
        }
        if (starts_with(line, "RecordingDate=") &&
            parse_word(line + std::strlen("RecordingDate="), 10, date)) {
            continue;
        }
        if (starts_with(line, "RecordingTime=") &&
            parse_word(line + std::strlen("RecordingTime="), 8, time_text)) {
            continue;
        }

        if (std::strstr(line, "ZeptDevice") != nullptr) {
            record->zept_device = zept_device_none;
            for (const DeviceKey& key : device_keys) {
                if (std::strstr(line, key.text) != nullptr) {
                    record->zept_device = key.zept_device;
                    if (record->device_type == 0) record->device_type = key.zept_device;
                    break;
                }
            }
            continue;
        }
        if (std::strstr(line, "ZeptConfigVariantUsed") != nullptr) {
            if (std::strstr(line, "ZeptConfigVariantUsed=HAR") != nullptr) {
                record->crsv = ZEPTL_CRSV_HAR;
            } else if (std::strstr(line, "ZeptConfigVariantUsed=NO_START") != nullptr) {
                record->crsv = ZEPTL_CRSV_NO_START;
            } else if (std::strstr(line, "ZeptConfigVariantUsed=DAPEK2G") != nullptr) {
                record->crsv = ZEPTL_CRSV_DAPEK2G;
            }
            continue;
        }
        bool keyword = false;
        for (size_t k = 0; k < sizeof section_keywords / sizeof section_keywords[0]; ++k) {
            if (line_has_keyword(line, section_keywords[k])) {
                section = section_codes[k];
                keyword = true;
                break;
            }
        }
        if (keyword) break;
        // Anything else (the empty line, the tool line, "START_OF_ZEPT_CONFIG") is ignored.
    }

    record->num_reg = count;
    compact_zeptc(*record);
    if (date[0] != '\0' && time_text[0] != '\0') {
        *recording_time = recording_time_of(date, time_text);
    }
    return section;
}

float trace_clock_hz_of_mhz(double mhz) {
    // A clock beyond the range of a float becomes infinite (no absolute times follow from it).
    const double hz = mhz * 1000000.0;
    constexpr double largest = std::numeric_limits<float>::max();
    if (hz > largest) return std::numeric_limits<float>::infinity();
    if (hz < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(hz);
}

bool format_clock_mhz(float hz, char* text, size_t size) {
    if (size == 0) return false;
    text[0] = '\0';
    // A clock that is not a positive number is not known; nothing is written for it.
    if (!(hz > 0.0f) || !std::isfinite(hz)) return false;
    const double mhz = static_cast<double>(hz) / 1000000.0;
    // The fewest decimals (at least one) that read back as the same clock. Printed without the
    // process locale: the decimal separator is always '.'.
    for (int decimals = 1; decimals <= 17; ++decimals) {
        const auto result =
            std::to_chars(text, text + size - 1, mhz, std::chars_format::fixed, decimals);
        if (result.ec != std::errc()) break;
        *result.ptr = '\0';
        double back = 0.0;
        std::from_chars(text, result.ptr, back);
        if (trace_clock_hz_of_mhz(back) == hz) return true;
    }
    // A clock too small for that many decimals: the shortest form that reads back, with exponent.
    const auto result = std::to_chars(text, text + size - 1, mhz);
    if (result.ec != std::errc()) {
        text[0] = '\0';
        return false;
    }
    *result.ptr = '\0';
    return true;
}

void write_crsv_line(std::FILE* file, uint32_t variant) {
    const char* text = nullptr;
    switch (variant) {
        case ZEPTL_CRSV_HAR: text = "HAR (for device in Halt After Reset state)"; break;
        case ZEPTL_CRSV_NO_START:
            text = "NO_START (for additional configurations before start)";
            break;
        case ZEPTL_CRSV_NO_FRILLS: text = "NO_FRILLS (no full configuration sequence)"; break;
        case ZEPTL_CRSV_DAPEK2G: text = "DAPEK2G (for QV2xxED DAPE)"; break;
        default: return;
    }
    std::fprintf(file, "ZeptConfigVariantUsed=%.64s\n", text);
}

void write_recording_time(std::FILE* file, int64_t time) {
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm tm{};
    if (localtime_r(&when, &tm) == nullptr) return;
    std::fprintf(file, "RecordingDate=%4.4d-%2.2d-%2.2d\n", tm.tm_year + 1900, tm.tm_mon + 1,
                 tm.tm_mday);
    std::fprintf(file, "RecordingTime=%2.2d:%2.2d:%2.2d\n", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void write_zeptc_header(std::FILE* file, const CZeptConfigRegs& regs, const char* tool,
                        uint32_t variant) {
    const uint8_t ed_form = regs.is_mini() ? 0 : 1;
    write_header_lines(file, {regs.generic_device_id(), regs.device_type(), ed_form, true, variant,
                              tool, 0.0f, regs.recording_time()});
}

void write_zeptc(std::FILE* file, CZeptConfigRegs& regs, const char* tool, uint32_t variant) {
    // The list first: a list that cannot be made (memory) leaves the file without a line.
    uint32_t addresses[zeptc_text_max_regs];
    uint32_t values[zeptc_text_max_regs];
    const char* names[zeptc_text_max_regs];
    const uint16_t count = config_list(regs, variant, addresses, values, names);
    write_zeptc_header(file, regs, tool, variant);
    for (uint16_t i = 0; i < count; ++i)
        write_register_line(file, addresses[i], values[i], names[i] != nullptr ? names[i] : "");
}

bool write_zept_header(std::FILE* file, const zeptl_zeptc_st& record,
                       const ZeptHeaderFields& fields) {
    bool ok =
        write_header_lines(file, {record.zept_device, record.device_type, fields.ed_form, false, 0,
                                  fields.tool, fields.clock_hz, fields.recording_time});
    ok = std::fprintf(file, "%s\n", zept_config_keyword) >= 0 && ok;
    const uint32_t count = std::min<uint32_t>(record.num_reg, zeptc_max_regs);
    for (uint32_t i = 0; i < count && uint64_t{record.vsi} + i < ZEPTL_ZEPTC_NUM_WORDS; ++i) {
        const char* name = nullptr;
        if (fields.names != nullptr) name = fields.names[i] != nullptr ? fields.names[i] : "";
        ok = write_register_line(file, record.reg_data[i], record.reg_data[record.vsi + i], name) &&
             ok;
    }
    return ok;
}

bool write_zept_header(std::FILE* file, CZeptConfigRegs& regs, const char* tool) {
    // The configuration list goes straight into a record of the capacity layout.
    zeptl_zeptc_st record{};
    const char* names[zeptc_text_max_regs];
    record.zept_device = regs.generic_device_id();
    record.device_type = regs.device_type();
    record.crsv = ZEPTL_CRSV_NO_FRILLS;
    record.vsi = zeptc_max_regs;
    record.num_reg = config_list(regs, ZEPTL_CRSV_NO_FRILLS, &record.reg_data[0],
                                 &record.reg_data[zeptc_max_regs], names);
    ZeptHeaderFields fields;
    fields.tool = tool;
    fields.clock_hz = regs.trace_clock_hz();
    fields.recording_time = regs.recording_time();
    fields.ed_form = regs.is_mini() ? 0 : 1;
    fields.names = names;
    return write_zept_header(file, record, fields);
}

}  // namespace zept
