// Sample maker: writes .zept trace files for tests, benchmarks and the example program. A sample
// file is made of a configuration object (header and configuration section), optional symbols and
// code sections, and trace data encoded from a script of the test-stream encoder:
//
//   ZeptSample s;
//   s.symbols_section = true;
//   s.code_symbols = {{0x80000100, 0x20, "main"}};
//   s.code_section = true;
//   s.code = {{0x80000100, 0x0000, 2}, {0x80000102, 0x0000006D, 4}};   // 16- and 32-bit words
//   s.script = "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\neot\n";
//   std::string error;
//   write_zept_sample_file("sample.zept", config, s, &error);   // a configuration object
//
// The data section holds the encoded stream as TDR bytes on devices of generations 1 and 2 and as
// QBRX blocks of stream 0 on generation 3, unless the sample asks for another form.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zept {
class CZeptConfigRegs;
}

namespace zept::test {

// A symbol of the symbols section.
struct SampleSymbol {
    uint32_t start = 0;
    uint32_t size = 0;
    std::string name;
};

// An instruction word of the code section: `size` (2 or 4) bytes of `code`, little-endian, at
// `address`.
struct SampleInstruction {
    uint32_t address = 0;
    uint32_t code = 0;
    uint8_t size = 4;
};

// Form of the data section.
enum class SampleDataForm : uint8_t {
    by_generation,  // tdr on generations 1 and 2 (and devices without a generation), else qbrx
    tdr,            // "START_OF_TDR", the stream's bytes as they are
    qbrx,           // "START_OF_QBRX", the stream packed as stream 0 into QBRX blocks
    qbrx_blocks,    // "START_OF_QBRX", the stream's bytes as they are (blocks made by the caller)
};

struct ZeptSample {
    std::string tool = "ZEPT sample maker";  // the header's tool text
    float clock_hz = 100000000.0f;           // trace clock; 0 writes no clock line
    int64_t recording_time = 0;              // calendar time of the recording; 0 writes none
    bool symbols_section = false;            // write the symbols section (also when empty)
    std::vector<SampleSymbol> code_symbols;
    std::vector<SampleSymbol> data_symbols;
    bool code_section = false;  // write the code section (also when empty)
    std::vector<SampleInstruction> code;
    SampleDataForm form = SampleDataForm::by_generation;
    // Recordings of the stream in the data section, one after another, each packed into blocks
    // numbered from 0 again (as files of several recordings joined); the qbrx form only.
    uint32_t recordings = 1;
    std::string script;           // encoder script of the trace stream
    std::vector<uint8_t> stream;  // the trace stream when `script` is empty
};

// The data section of a sample.
struct SampleData {
    const char* keyword = nullptr;  // the section keyword (a constant text)
    std::vector<uint8_t> stream;    // the trace stream (the script's bytes or the sample's stream)
    std::vector<uint8_t> section;   // the bytes that follow the keyword line
};

// The code bytes of the instructions, as 32-byte lines by their address (a multiple of 32), in
// ascending order. Bytes of a line that no instruction covers are 0; a later instruction
// overwrites the bytes of an earlier one.
std::map<uint32_t, std::array<uint8_t, 32>> sample_code_lines(
    const std::vector<SampleInstruction>& code);

// The form a sample's data section takes for a configuration (by_generation resolved).
SampleDataForm sample_data_form(const CZeptConfigRegs& regs, const ZeptSample& sample);

// Makes the data section: encodes the script with the encoder of the configuration's device (the
// mini module when the object is one) or takes the sample's stream, and lays it out in the form of
// sample_data_form. Returns true; false with "line N: reason" in `error` (when not null) when the
// script does not encode, or with a reason when several recordings are asked for in a form other
// than qbrx.
bool make_sample_data(const CZeptConfigRegs& regs, const ZeptSample& sample, SampleData& out,
                      std::string* error = nullptr);

// Writes the sample as a .zept file to `file` (open for binary writing): the header as a trace
// file's with the sample's tool text, clock and recording time (which become the object's trace
// clock and recording time), the configuration section, the symbols section (code symbols, an
// empty line when data symbols follow, data symbols), the code section (the ruler and one line per
// 32-byte line of sample_code_lines) and the data section. Returns true; false with a reason in
// `error` (when not null) when the script does not encode (nothing is written then) or a write
// fails.
bool write_zept_sample(std::FILE* file, CZeptConfigRegs& regs, const ZeptSample& sample,
                       std::string* error = nullptr);

// write_zept_sample into a file created (or truncated) at `path`. False with a reason also when
// the file cannot be opened or closed.
bool write_zept_sample_file(const std::string& path, CZeptConfigRegs& regs,
                            const ZeptSample& sample, std::string* error = nullptr);

// Reads a sample description, one item per line ('#' starts a comment, blank lines are skipped);
// this is where the description format of the main job and the decoding cases is written down:
// clang-format off
//   clock MHZ                       trace clock in MHz (0: none)
//   form auto|tdr|qbrx|qbrx_blocks  form of the data section
//   recordings N                    N recordings of the stream joined, each in blocks numbered from
//                                   0 (the qbrx form)
//   code_symbol START SIZE NAME     a code symbol (opens the symbols section)
//   data_symbol START SIZE NAME     a data symbol (opens the symbols section)
//   code16 ADDRESS WORD...          16-bit instruction words from ADDRESS on (opens the code section)
//   code32 ADDRESS WORD...          32-bit instruction words from ADDRESS on (opens the code section)
//   trace                           every later line is the encoder script of the trace stream
//                                   (TdrEncoder::add_script in trace_encoder.h gives its lines)
// clang-format on
// Numbers are decimal or 0x-hexadecimal. Returns true and fills `sample` (fields the text does not
// set keep their values); false with "line N: reason" in `error` (when not null) on a bad line.
bool parse_sample_description(const std::string& text, ZeptSample& sample,
                              std::string* error = nullptr);

}  // namespace zept::test
