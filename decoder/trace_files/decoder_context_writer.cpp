// The decoder context's operations beside the library interface: writing the loaded trace back as
// a .zept file, loading a .zept file by its name, exporting the messages as tab-separated text
// rows, and the trace-unit test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "decoder/texts/arti_context.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/regmaps/regs_k3g.h"
#include "decoder/decoder_context.h"
#include "decoder/texts/message_text.h"
#include "decoder/texts/message_text_record.h"
#include "program_image/program_image.h"
#include "trace_decoding/raw_message_text.h"
#include "zept_file_writer.h"

namespace zept {

namespace {

// Bit 29 selects the non-cached alias of an address; the ARTI context takes both for a variable.
constexpr uint32_t arti_alias_bit = 1u << 29;

// The ARTI variables whose comments the texts of the data accesses at `accessed` show (either
// alias): each named by its symbol, which the ARTI context of the reloaded file looks up by name.
// The symbol as the program image has it, else at the context's address with the size of the
// event word.
void add_arti_symbols(ProgramImage& image, const std::vector<uint32_t>& accessed,
                      WrittenProgram& program) {
    const ArtiContext& arti = g_arti_context;
    if (arti.device() == nullptr) return;
    struct Variable {
        const char* name;
        uint32_t address;
    };
    const Variable variables[] = {{"arti_os_trace", arti.os_address()},
                                  {"arti_rte_trace", arti.rte_address()},
                                  {"arti_rteapi_trace", arti.rteapi_address()}};
    WrittenProgram shown;
    for (const Variable& v : variables) {
        if (v.address == 0 || std::none_of(accessed.begin(), accessed.end(), [&](uint32_t a) {
                return (a & ~arti_alias_bit) == v.address;
            }))
            continue;
        uint32_t start = v.address, size = 4, first = 0, last = 0;
        if (image.find_symbol_range(false, v.name, &first, &last, 255) &&
            (first & ~arti_alias_bit) == v.address) {
            start = first;
            size = last - first + 1;
            SymbolInfo symbol{};
            image.get_data_symbol(0, first, &symbol, 0);
            if (symbol.name != nullptr && std::strcmp(symbol.name, v.name) == 0 &&
                symbol.start == first)
                size = symbol.size;
        }
        shown.data_symbols.push_back({(uint64_t{1} << 32) | start, start, size, v.name});
    }
    program.merge(shown);
}

}  // namespace

int DecoderContext::write_zept_file(const char* path, bool with_symbols, bool hex_rows,
                                    const char** text) {
    if (config_ == nullptr) {
        if (text != nullptr) *text = no_trace_data_to_write;
        return -1;
    }
    // The data were decoded with the file's configuration: another one set since is not theirs.
    const bool own_config = file_config_current_ || decoded_header_.empty();
    const std::string header = own_config ? format_zept_header(*config_) : decoded_header_;
    const uint32_t format = own_config ? data_format_of(*config_) : decoded_format_;
    const bool symbols = with_symbols && last_data_ != nullptr;
    WrittenProgram program;
    if (symbols) program = written_program();
    return zept::write_zept_file(path, header, format, with_symbols ? &program : nullptr,
                                 last_data_, last_size_, last_qbrx_, hex_rows, text);
}

void DecoderContext::release_config() {
    if (file_config_current_ && config_ != nullptr) {
        decoded_header_ = format_zept_header(*config_);
        decoded_format_ = data_format_of(*config_);
    }
    file_config_current_ = false;
}

void DecoderContext::start_decoded_capture() {
    program_image_.set_code_source(program_image_.requested_mode(), true);
    // The data symbols are those the texts show when the file is written: recording every data
    // access of the decoding would cost more than the decoding itself.
    program_image_.stop_data_collection();
    capturing_ = true;
}

void DecoderContext::finish_decoded_capture() {
    if (!capturing_) return;
    capturing_ = false;
    decoded_program_ = list_written_program(program_image_, false);
    program_image_.set_code_source(program_image_.requested_mode(), false);
}

WrittenProgram DecoderContext::written_program() {
    program_image_.set_code_source(program_image_.requested_mode(), true);
    // Texts look up symbols and read code that post-processing does not (the instruction address
    // of a task state, the targets of call listings): every text of every message is rendered,
    // whole listings included, with the options under which a text looks something up.
    MessageTextRenderer renderer;
    const MessageTextSources sources{&list_, text_config(), nullptr, nullptr, nullptr};
    std::vector<uint32_t> arti_hits;
    for (uint32_t i = 0; i < output_count_; ++i) {
        zeptdl_msg_st msg{};
        if (list_.get_msg(i, msg) < 0) continue;
        zeptdl_msg_str_st texts{};
        renderer.render(sources, &msg, ZEPTDL_MSO_BSCMA, 0, &texts);
        renderer.render(sources, &msg, ZEPTDL_MSO_BS, 0, &texts);
        if (msg.msg_type == ZCTRL_MT_DATA) arti_hits.push_back(msg.mt_data.addr);
    }
    const WrittenProgram shown = list_written_program(program_image_, true, code_.kept_device());
    program_image_.set_code_source(program_image_.requested_mode(), false);

    WrittenProgram program = decoded_program_;
    program.merge(shown);
    add_arti_symbols(program_image_, arti_hits, program);
    return program;
}

int DecoderContext::load_zept_file_by_name(const char* path, const char** text) {
    if (text != nullptr) *text = nullptr;
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return -1;
    const char* ignored = nullptr;
    const int result = read_zept_file(file, text != nullptr ? text : &ignored);
    std::fclose(file);
    return result;
}

namespace {

// Appends to a fixed buffer, whole pieces only: a piece that does not fit leaves the text as it
// was and marks the buffer full, so that nothing more is appended.
class BoundedText {
public:
    BoundedText(char* buffer, uint32_t capacity) : buffer_(buffer), capacity_(capacity) {
        if (capacity_ > 0) buffer_[0] = '\0';
    }

    template <typename... Args>
    bool append(const char* format, Args... args) {
        if (full_ || capacity_ == 0) return false;
        const uint32_t room = capacity_ - length_;
        const int n = std::snprintf(buffer_ + length_, room, format, args...);
        if (n < 0 || static_cast<uint32_t>(n) >= room) {
            buffer_[length_] = '\0';
            full_ = true;
            return false;
        }
        length_ += static_cast<uint32_t>(n);
        return true;
    }

    // Replaces the last character (a line end) by `c`.
    void replace_last(char c) {
        if (length_ > 0) buffer_[length_ - 1] = c;
    }
    uint32_t length() const { return length_; }
    bool full() const { return full_; }

private:
    char* buffer_;
    uint32_t capacity_;
    uint32_t length_ = 0;
    bool full_ = false;
};

}  // namespace

uint32_t DecoderContext::format_text_rows(uint32_t i, char* buffer, uint32_t capacity,
                                          bool raw_view) {
    BoundedText text(buffer, capacity);
    const int32_t trigger = list_.post_processor().trace_markers()->mi_trigger_trace;
    const int printed =
        trigger > 0 ? static_cast<int>(static_cast<int64_t>(i) - trigger) : static_cast<int>(i);
    if (i >= output_count_) return 0;

    MessageTextRecord rec{};
    uint32_t lines = 0;  // the largest listing
    row_comments_.format_msg(list_, i, rec, &lines, nullptr);
    for (uint32_t k = 0; k < lines && !text.full(); ++k) {
        row_comments_.listing_line(list_, i, k, rec);
        if (!raw_view) rec.cft[0] = '\0';
        const int d = static_cast<int>(k) - static_cast<int>(lines) + 1;
        if (d != 0)
            text.append("%d\t%s\t%s\t%d\t\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t\t\n", printed,
                        rec.spare_a, rec.spare_b, d, rec.unit, rec.source, rec.data, rec.operation,
                        rec.address, rec.symbol, rec.symbol_offset, rec.comment, rec.stream_state);
        else
            text.append("%d\t%s\t%s\t\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", printed,
                        rec.spare_a, rec.spare_b, rec.ticks, rec.unit, rec.source, rec.data,
                        rec.operation, rec.address, rec.symbol, rec.symbol_offset, rec.comment,
                        rec.stream_state, rec.flow_marker, rec.cft);
    }
    const int32_t r = list_.raw_index(i);
    if (raw_view && !text.full() && text.length() > 0 && r >= 0 &&
        static_cast<uint32_t>(r) < raw_count_) {
        RawHeaderColumns header{};
        format_tdr_columns(i, header);
        char row[raw_row_max_length + 1];
        format_raw_row(row, sizeof row, nullptr, &header);
        // The raw-view columns continue the last row; they are left out when they do not fit.
        const uint32_t before = text.length();
        text.replace_last('\t');
        if (!text.append("%s\n", row) && text.length() == before) text.replace_last('\n');
    }
    return text.length();
}

int DecoderContext::export_text_rows(const char* path, uint32_t first, uint32_t count,
                                     bool raw_view) {
    if (first >= output_count_) return -2;
    std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (file == nullptr) return -1;
    const uint64_t wanted = static_cast<uint64_t>(first) + count;
    const uint32_t end =
        count == 0 || wanted >= output_count_ ? output_count_ : static_cast<uint32_t>(wanted);
    std::unique_ptr<char[]> rows(new (std::nothrow) char[text_row_buffer_size]);
    bool failed = rows == nullptr;
    for (uint32_t i = first; i < end && !failed; ++i) {
        const uint32_t n = format_text_rows(i, rows.get(), text_row_buffer_size, raw_view);
        failed = std::fwrite(rows.get(), 1, n, file) != n;
    }
    failed = std::fflush(file) != 0 || std::ferror(file) != 0 || failed;
    failed = std::fclose(file) != 0 || failed;
    return failed ? -1 : 0;
}

bool DecoderContext::second_unit_only() const {
    if (config_ == nullptr) return false;
    uint32_t first = 0, second = 0;
    config_->get_reg(k3g_regs::zept4p_mux.offset, &first);
    config_->get_reg(k3g_regs::zept2p_mux.offset, &second);
    return first == 0 && second != 0;
}

}  // namespace zept
