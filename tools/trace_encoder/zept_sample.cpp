// Sample maker: a configuration object, symbols, code and an encoded trace stream written as a
// .zept trace file with the configuration writers and the trace-file line writers.
#include "zept_sample.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "qbrx_encoder.h"
#include "trace_encoder.h"

namespace zept::test {

namespace {

bool fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// The write result is not checked here; write_zept_sample checks the stream's error flag once,
// after flushing.
void write_text(std::FILE* file, const char* text, size_t length) {
    std::fwrite(text, 1, length, file);
}

void write_keyword_line(std::FILE* file, const char* keyword) {
    char line[64];
    // The formatter's return value is taken as the number of bytes to write from the 64-byte
    // buffer.
    write_text(file, line, format_section_keyword_line(line, sizeof line, keyword));
}

void write_symbol_lines(std::FILE* file, ZeptSymbolKind kind,
                        const std::vector<SampleSymbol>& symbols) {
    char line[zept_symbol_line_capacity];
    for (const SampleSymbol& s : symbols)
        write_text(file, line,
                   format_symbol_line(line, sizeof line, kind, s.start, s.size, s.name.c_str()));
}

void write_code_section(std::FILE* file, const std::vector<SampleInstruction>& code) {
    write_keyword_line(file, zept_code_keyword);
    std::fputs(zept_code_ruler_line, file);
    char line[zept_code_line_capacity];
    for (const auto& [address, bytes] : sample_code_lines(code)) {
        uint8_t b[zept_code_line_bytes];
        // Copies the first zept_code_line_bytes bytes of the 32-byte line, so that constant must
        // not exceed 32.
        std::memcpy(b, bytes.data(), sizeof b);
        write_text(file, line, format_code_line(line, sizeof line, address, b));
    }
}

// The deleter lets unique_ptr close the file on every early return of write_zept_sample_file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::map<uint32_t, std::array<uint8_t, 32>> sample_code_lines(
    const std::vector<SampleInstruction>& code) {
    std::map<uint32_t, std::array<uint8_t, 32>> lines;
    for (const SampleInstruction& instruction : code) {
        for (uint32_t i = 0; i < instruction.size && i < 4; ++i) {
            const uint32_t address = instruction.address + i;
            // Masking rounds down to a multiple of 32; a line is zeroed only when first created,
            // so earlier bytes survive and uncovered bytes read 0.
            auto [it, added] = lines.try_emplace(address & ~31u);
            if (added) it->second.fill(0);
            it->second[address & 31u] = static_cast<uint8_t>(instruction.code >> (8 * i));
        }
    }
    return lines;
}

SampleDataForm sample_data_form(const CZeptConfigRegs& regs, const ZeptSample& sample) {
    if (sample.form != SampleDataForm::by_generation) return sample.form;
    // Relies on descriptor() not being null; any generation up to 2, including 0, gives tdr, and 3
    // or more gives qbrx.
    const uint32_t generation = regs.descriptor()->generation;
    return generation <= 2 ? SampleDataForm::tdr : SampleDataForm::qbrx;
}

bool make_sample_data(const CZeptConfigRegs& regs, const ZeptSample& sample, SampleData& out,
                      std::string* error) {
    if (sample.script.empty()) {
        out.stream = sample.stream;
    } else {
        // A nonempty script takes precedence over sample.stream; when it fails to encode, this
        // returns before the section or keyword is set.
        TdrEncoder encoder(regs.device_type(), regs.is_mini() ? 1 : 0);
        if (!encoder.add_script(sample.script, error)) return false;
        out.stream = encoder.bytes();
    }
    const SampleDataForm form = sample_data_form(regs, sample);
    // With recordings 0, non-qbrx forms fail here, while qbrx runs the copy loop zero times and
    // gives an empty section.
    if (sample.recordings != 1 && form != SampleDataForm::qbrx)
        return fail(error, "recordings are joined in the qbrx form only");
    switch (form) {
        case SampleDataForm::qbrx: {
            QbrxBuilder builder;
            if (!out.stream.empty())
                builder.add_stream_frames(0, out.stream.data(), out.stream.size(),
                                          qbrx_state_start);
            const std::vector<uint8_t> blocks = builder.blocks(0);
            out.section.clear();
            // Each recording is the same block bytes appended again, so 3 recordings of 2 blocks
            // give 6 blocks, and the numbering starts over in each copy.
            for (uint32_t r = 0; r < sample.recordings; ++r)
                out.section.insert(out.section.end(), blocks.begin(), blocks.end());
            out.keyword = zept_qbrx_keyword;
            break;
        }
        case SampleDataForm::qbrx_blocks:
            out.section = out.stream;
            out.keyword = zept_qbrx_keyword;
            break;
        // Handles tdr; by_generation never gets here because sample_data_form has resolved it.
        default:
            out.section = out.stream;
            out.keyword = zept_tdr_keyword;
            break;
    }
    return true;
}

bool write_zept_sample(std::FILE* file, CZeptConfigRegs& regs, const ZeptSample& sample,
                       std::string* error) {
    SampleData data;
    if (!make_sample_data(regs, sample, data, error)) return false;

    // These setters change the caller's object and run before write_zept_header so that the header
    // carries them; they stay set after this returns.
    regs.set_trace_clock_hz(sample.clock_hz);
    regs.set_recording_time(sample.recording_time);
    write_zept_header(file, regs, sample.tool.c_str());

    if (sample.symbols_section) {
        write_keyword_line(file, zept_symbols_keyword);
        write_symbol_lines(file, ZeptSymbolKind::code, sample.code_symbols);
        // A blank line separates the two symbol lists only when data symbols follow.
        if (!sample.data_symbols.empty()) std::fputs("\n", file);
        write_symbol_lines(file, ZeptSymbolKind::data, sample.data_symbols);
    }
    if (sample.code_section) write_code_section(file, sample.code);

    write_keyword_line(file, data.keyword);
    write_text(file, reinterpret_cast<const char*>(data.section.data()), data.section.size());
    // fflush brings out buffered write failures, and ferror catches any failed fwrite earlier,
    // since the helpers ignore their results; errno comes from the last failing call.
    if (std::fflush(file) != 0 || std::ferror(file) != 0)
        return fail(error, std::string("write error: ") + std::strerror(errno));
    return true;
}

bool write_zept_sample_file(const std::string& path, CZeptConfigRegs& regs,
                            const ZeptSample& sample, std::string* error) {
    // "wb" creates or truncates the file, and binary mode keeps the section bytes untranslated.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return fail(error, "cannot open " + path + ": " + std::strerror(errno));
    // On failure FileCloser closes the file, and the partly written file is left in place.
    if (!write_zept_sample(file.get(), regs, sample, error)) return false;
    // release hands the pointer to fclose so FileCloser does not close it a second time; the close
    // is checked because it may flush and fail.
    if (std::fclose(file.release()) != 0)
        return fail(error, "cannot close " + path + ": " + std::strerror(errno));
    return true;
}

}  // namespace zept::test
