// Configuration record and configuration text.
//
// A configuration travels as the record zeptl_zeptc_st and as line-oriented text: the .zeptc
// configuration file, which is also the header and configuration section of a .zept trace file:
//
//   ZeptDevice=QV2XX_ED
//   ZeptConfigVariantUsed=HAR (for device in Halt After Reset state)      (variants 2, 4, 6, 9)
//   ZeptDeviceUsed=0x00205083  (QV2Fx)
//   ZeptToolUsed="tool banner"
//   ZeptFrequencyMHz=160.0                                   (trace files with a known clock)
//   RecordingDate=2024-03-01                                 (when a recording time is known)
//   RecordingTime=12:34:56
//   <empty line>
//   FA010000 00000003 ZEPT_CLC                               (address, value, register name)
//
// A trace file has no variant line; its registers follow a line "START_OF_ZEPT_CONFIG", and its
// further sections start with "START_OF_SYMBOLS_IN_TRACE", "START_OF_CODE_IN_TRACE",
// "START_OF_TDR" or "START_OF_QBRX". Numbers are written and read independently of the process
// locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zept_types.h"
#include "zeptc_record.h"

namespace zept {

class CZeptConfigRegs;

// Section codes returned by read_zeptc: the keyword line that ended the reading.
enum ZeptcSection : uint32_t {
    zeptc_section_end = 0,      // end of the text, the register limit, or a bad register line
    zeptc_section_symbols = 2,  // "START_OF_SYMBOLS_IN_TRACE"
    zeptc_section_code = 3,     // "START_OF_CODE_IN_TRACE"
    zeptc_section_tdr = 4,      // "START_OF_TDR"
    zeptc_section_qbrx = 5,     // "START_OF_QBRX"
};

// Reads configuration text from `file` (open for reading, positioned at the text) into `record`
// (in the compact layout) and returns the section code of the keyword line that ended the reading
// (zeptc_section_end when the text ended, 1500 register lines were read, or a register address was
// not a multiple of 4, which also discards every register read). `clock_mhz` receives the
// "ZeptFrequencyMHz" value in MHz (0 when none) and `recording_time` the calendar time of the
// "RecordingDate"/"RecordingTime" lines (0 when missing or out of range). Lines may end with "\n"
// or "\r\n". The file is left positioned after the line that ended the reading. Never fails:
// unknown lines are ignored. None of the pointers may be null.
uint32_t read_zeptc(std::FILE* file, zeptl_zeptc_st* record, double* clock_mhz,
                    int64_t* recording_time);

// The trace clock in Hz that a "ZeptFrequencyMHz" value in MHz stands for (MHz x 1000000, worked
// out in double precision); infinite (with its sign) beyond the range of a float.
float trace_clock_hz_of_mhz(double mhz);

// Characters that hold every clock text of format_clock_mhz, terminating zero included.
inline constexpr size_t clock_text_chars = 80;

// Writes the "ZeptFrequencyMHz" value of a trace clock of `hz` Hz into `text` (`size` bytes): the
// MHz with the fewest decimals, at least one, that read back (trace_clock_hz_of_mhz) as exactly
// `hz`, independently of the process locale ("80.0", "33.33", "0.1"). False with an empty text
// when the clock is not known (not a positive finite number) or the text does not fit.
bool format_clock_mhz(float hz, char* text, size_t size);

// Writes the header lines of a .zeptc text of `regs`'s configuration: device family, the variant
// line, the device used (its emulation-device name unless the object describes a mini module), the
// tool banner (cut at 64 characters), the recording date and time (only when the recording time is
// not 0), and an empty line. Write errors are not reported. A trace file's header is written by
// write_zept_header.
void write_zeptc_header(std::FILE* file, const CZeptConfigRegs& regs, const char* tool,
                        uint32_t variant);

// Writes "ZeptConfigVariantUsed=..." for the variants 2, 4, 6 and 9; nothing for any other.
void write_crsv_line(std::FILE* file, uint32_t variant);

// Writes the "RecordingDate=" and "RecordingTime=" lines of a calendar time in local time; nothing
// when the time cannot be converted.
void write_recording_time(std::FILE* file, int64_t time);

// Writes a complete .zeptc text: the header and one register line with name per entry of the
// object's configuration list for the variant (at most 1450 lines). The list is made before
// anything is written: when making it throws (memory), the file is left as it was.
void write_zeptc(std::FILE* file, CZeptConfigRegs& regs, const char* tool, uint32_t variant);

// What a trace file's header says besides its configuration record.
struct ZeptHeaderFields {
    const char* tool = nullptr;  // the producing tool's banner, cut at 64 characters
    float clock_hz = 0.0f;       // trace clock: a "ZeptFrequencyMHz" line only when known
    int64_t recording_time = 0;  // calendar time: the date and time lines only when not 0
    uint8_t ed_form = 0;         // nonzero: "ZeptDeviceUsed" gives the emulation-device name
    const char* const* names = nullptr;  // one register name per pair of the record, or null
};

// Writes the header and configuration section of a trace file from a configuration record (either
// layout): "ZeptDevice" with the display name of the record's zept_device, "ZeptDeviceUsed" with
// its device_type (device_display_name with fields.ed_form), the tool, the clock, the recording
// date and time, an empty line, "START_OF_ZEPT_CONFIG" and one register line per pair of the record
// in its order: "%8.8X %8.8X %.64s" with the pair's name when fields.names is given (a null name is
// written empty), else "%8.8X %8.8X". No variant line: the record's crsv is not written. Pairs
// beyond 1500 or beyond the record's words are left out. Returns false when a write failed (the
// date and time lines are not checked). `file` must be open for writing.
bool write_zept_header(std::FILE* file, const zeptl_zeptc_st& record,
                       const ZeptHeaderFields& fields);

// Writes the trace-file header of a configuration object through the record form above: the
// object's ZEPTL_CRSV_NO_FRILLS configuration list (at most 1450 pairs) with register names, the
// object's family and device (the emulation-device name unless the object describes a mini
// module), its trace clock and its recording time. Returns false when a write failed.
bool write_zept_header(std::FILE* file, CZeptConfigRegs& regs, const char* tool);

}  // namespace zept
