// Trace-file loading: reads a .zept file (header and configuration, optional symbols and code
// sections, the data section) into the program image and the decoder context, and decodes its
// trace data in a single decoding.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "config_model/refusal_texts.h"
#include "decoder/decoder_context.h"
#include "program_image/program_image.h"
#include "program_image/trace_file_symbols.h"
#include "trace_decoding/buffer_unwrap.h"
#include "trace_decoding/dump_import.h"
#include "trace_decoding/qbrx_container.h"
#include "zept_file_loading.h"

namespace zept {

namespace {

// The lines of a section, read one at a time; each line of any length, its line end included.
// Whole lines are read at once (a character at a time took a call and a lock per character).
class SectionLines {
public:
    explicit SectionLines(std::FILE* file) : file_(file) {}
    ~SectionLines() { std::free(buffer_); }
    SectionLines(const SectionLines&) = delete;
    SectionLines& operator=(const SectionLines&) = delete;

    // The next line (owned by the reader, valid until the next call); null at the end of the
    // file (nothing read). std::bad_alloc when the line's buffer cannot grow to hold it: a line
    // that cannot be read is no end of the section.
    const char* next() {
        errno = 0;
        if (getline(&buffer_, &capacity_, file_) > 0) return buffer_;
        if (errno == ENOMEM && !std::feof(file_)) throw std::bad_alloc();
        return nullptr;
    }

private:
    std::FILE* file_;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
};

// True when `line` is the keyword of a data section (TDR or QBRX); `section` is then that section.
bool opens_data_section(const char* line, uint32_t& section) {
    if (line_has_keyword(line, zept_tdr_keyword))
        section = zeptc_section_tdr;
    else if (line_has_keyword(line, zept_qbrx_keyword))
        section = zeptc_section_qbrx;
    else
        return false;
    return true;
}

}  // namespace

const char* read_symbols_section(std::FILE* file, ProgramImage& image, uint32_t& section) {
    section = zeptc_section_end;
    SectionLines lines(file);
    while (const char* line = lines.next()) {
        ZeptSymbolLine symbol;
        int fields = 0;
        bool code = false;
        if (line_has_keyword(line, "CS@")) {
            code = true;
            fields = parse_symbol_line(line, ZeptSymbolKind::code, symbol);
        } else if (line_has_keyword(line, "DS@")) {
            fields = parse_symbol_line(line, ZeptSymbolKind::data, symbol);
        }
        if (fields == 3) {
            // The name is a view into the line; the program image copies it. A name longer than
            // its tables keep is cut to the longest they keep: the symbol stays.
            const std::string name(symbol.name.substr(0, trace_file_name_limit - 1));
            if (code)
                image.add_trace_file_code_symbol(symbol.start, symbol.size, name.c_str());
            else
                image.add_trace_file_data_symbol(symbol.start, symbol.size, name.c_str());
            continue;
        }
        if (fields > 0) return symbols_section_error_text;
        if (line_has_keyword(line, zept_code_keyword)) {
            section = zeptc_section_code;
            return nullptr;
        }
        if (opens_data_section(line, section)) return nullptr;
    }
    return nullptr;
}

const char* read_code_section(std::FILE* file, ProgramImage& image, uint32_t& section) {
    section = zeptc_section_end;
    SectionLines lines(file);
    while (const char* line = lines.next()) {
        uint32_t address = 0;
        uint8_t bytes[zept_code_line_bytes];
        const int fields = parse_code_line(line, address, bytes);
        if (fields == 9) {
            image.store_code_line(address, bytes);
            continue;
        }
        if (fields > 0) return code_section_error_text;
        if (opens_data_section(line, section)) return nullptr;
    }
    return no_trace_data_text;
}

int DecoderContext::read_zept_file(std::FILE* file, const char** text) {
    *text = nullptr;
    uint64_t file_size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        file_size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    std::fseek(file, 0, SEEK_SET);

    clear();
    // The load starts its own error counters: what an earlier decoding counted is not this file's.
    list_.post_processor().clear_error_counters();
    // Nothing of an earlier file is written from here on, also when this load fails.
    last_data_ = nullptr;
    decoded_program_.clear();
    decoded_header_.clear();
    file_config_current_ = false;

    // The file's configuration replaces the configuration object: the message list forgets the
    // old one.
    uint32_t device = 0, registers = 0, section = 0;
    const bool applied = load_file_config(file, &device, &registers, &section);
    if (device == 0) {
        *text = zept_device_missing_text;
        return -1;
    }
    if (!applied || config_ == nullptr) {
        *text = text_device_not_supported;
        return -1;
    }
    config_->set_read_only();
    file_config_current_ = true;
    program_image_.set_device(config_->device_type(), nullptr);

    if (section == zeptc_section_symbols) {
        program_image_.unload_all();
        if ((*text = read_symbols_section(file, program_image_, section)) != nullptr) return -2;
    }
    if (section == zeptc_section_code) {
        if ((*text = read_code_section(file, program_image_, section)) != nullptr) return -3;
    }
    if (section != zeptc_section_tdr && section != zeptc_section_qbrx) {
        *text = no_trace_data_text;
        return -4;
    }

    // Room for the data when it is packed as QBRX blocks (31 frames of 32 bytes to a block), which
    // a generation-3 TDR section needs; a text dump reads into fewer bytes than it takes.
    const long position = std::ftell(file);
    const uint64_t rest = position >= 0 && file_size > static_cast<uint64_t>(position)
                              ? file_size - static_cast<uint64_t>(position)
                              : 0;
    const uint64_t buffer_blocks = ((((rest + 31) / 32 * 32) / 31) + 31) / 32;
    const uint64_t buffer_size = buffer_blocks * qbrx_block_size;
    if (buffer_size > 0xFFFFFFFFu) {
        *text = no_trace_data_text;
        return -4;
    }
    last_data_ = nullptr;
    // The storage of an earlier file's data is reused when it is large enough: a process that
    // loads one file after another touches its pages once.
    if (trace_buffer_.empty() || trace_buffer_.size() < buffer_size)
        trace_buffer_.allocate(buffer_size);
    trace_buffer_size_ = static_cast<uint32_t>(buffer_size);

    uint32_t count = 0, start_address = 0;
    import_trace_data(file, trace_buffer_.get(), trace_buffer_size_, count, start_address);

    const char* decode_text = nullptr;
    start_decoded_capture();
    if (section == zeptc_section_qbrx) {
        decode_qbrx(trace_buffer_.get(), count / qbrx_block_size, &decode_text, ZEPTDL_DM_SINGLE);
    } else if (const uint32_t generation = config_->descriptor()->generation;
               generation == 1 || generation == 2) {
        decode_tdr(trace_buffer_.get(), count, &decode_text, ZEPTDL_DM_SINGLE);
    } else {
        // Generation 3 reads TDR data as QBRX blocks of stream 0. As in decode_tdr, data of exactly
        // the configured size of a circular recording is a full circular buffer, unwrapped so that
        // the oldest data comes first; any other data is decoded as it stands.
        zctrl_recbuf_ctrl_st recbuf{};
        config_->read_recbuf(&recbuf);
        if (recbuf.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR && count > 0 &&
            uint64_t{count} == uint64_t{recbuf.size_kb} * 1024)
            unwrap_circular_buffer(config_->descriptor(), config_->device_type(),
                                   trace_buffer_.get(), count);
        const uint32_t blocks = qbrx_packed_block_count(count);
        std::unique_ptr<uint8_t[]> packed(
            new uint8_t[static_cast<size_t>(blocks) * qbrx_block_size]);
        uint16_t sequence = 0;
        if (!pack_tdr_into_qbrx(config_->descriptor(), 0, trace_buffer_.get(), count, packed.get(),
                                blocks, sequence))
            std::memset(packed.get(), 0, static_cast<size_t>(blocks) * qbrx_block_size);
        std::memcpy(trace_buffer_.get(), packed.get(),
                    static_cast<size_t>(blocks) * qbrx_block_size);
        packed.reset();
        decode_qbrx(trace_buffer_.get(), blocks, &decode_text, ZEPTDL_DM_SINGLE);
    }
    finish_decoded_capture();
    if (decode_text != nullptr) {
        *text = decode_text;
        return -1;
    }
    return 0;
}

}  // namespace zept
