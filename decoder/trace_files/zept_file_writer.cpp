/*
 * Writes .zept files as a header text, then the optional symbols and code sections, then a
 * data-section keyword and the trace data, either raw or as hexadecimal rows. The header is
 * formatted beforehand in a memory stream, and the sections come from a WrittenProgram snapshot of
 * the program image's listings. StreamWriter carries the first error number through all writes,
 * and write_zept_stream returns it after the final flush. write_zept_file adds opening, closing
 * and an error text around that. WrittenProgram can merge another snapshot, keeping the first copy
 * of each symbol and code line.
 */
#include "zept_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "program_image/program_image.h"

namespace zept {

namespace {

// Writes through the C library's stream and keeps the error number of the first failure.
class StreamWriter {
public:
    explicit StreamWriter(std::FILE* file) : file_(file) {}

    void text(const char* text, size_t length) { bytes(text, length); }
    void bytes(const void* data, size_t length) {
        // A zero length writes nothing and leaves the kept error as it is.
        if (length == 0) return;
        // Cleared so that fail can tell a library error number from none and fall back to EIO.
        errno = 0;
        if (std::fwrite(data, 1, length, file_) != length) fail();
    }
    // Picks up a failure of writes done by others on the same stream.
    void check() {
        // The stream's error flag stays set, so this also catches a failure of any earlier write
        // on the same stream.
        if (std::ferror(file_) != 0) fail();
    }
    int flush() {
        errno = 0;
        if (std::fflush(file_) != 0) fail();
        // A flush can succeed while an earlier write left the error flag set, so the flag is
        // checked as well; error_ is 0 only when nothing failed.
        check();
        return error_;
    }
    int error() const { return error_; }

private:
    void fail() {
        // Only the first failure is kept; later failures do not overwrite it.
        if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    }

    std::FILE* file_;
    int error_ = 0;
};

void write_keyword(StreamWriter& out, const char* keyword) {
    char line[64];
    // The returned length is written, not text up to a terminating zero.
    out.text(line, format_section_keyword_line(line, sizeof line, keyword));
}

void write_symbols_and_code(StreamWriter& out, const WrittenProgram& program) {
    // One buffer serves both symbol lines and code lines, so it takes the larger of the two
    // capacities.
    char line[zept_symbol_line_capacity > zept_code_line_capacity ? zept_symbol_line_capacity
                                                                  : zept_code_line_capacity];
    write_keyword(out, zept_symbols_keyword);
    for (const WrittenSymbol& symbol : program.code_symbols)
        out.text(line, format_symbol_line(line, sizeof line, ZeptSymbolKind::code, symbol.start,
                                          symbol.size, symbol.name.c_str()));
    // A blank line separates the data symbols from the code symbols, but only when there are data
    // symbols.
    if (!program.data_symbols.empty()) out.text("\n", 1);
    for (const WrittenSymbol& symbol : program.data_symbols)
        out.text(line, format_symbol_line(line, sizeof line, ZeptSymbolKind::data, symbol.start,
                                          symbol.size, symbol.name.c_str()));

    write_keyword(out, zept_code_keyword);
    // sizeof minus 1 leaves out the array's terminating zero.
    out.text(zept_code_ruler_line, sizeof zept_code_ruler_line - 1);
    for (const auto& [address, bytes] : program.code_lines) {
        uint8_t code[zept_code_line_bytes];
        std::memcpy(code, bytes.data(), sizeof code);
        out.text(line, format_code_line(line, sizeof line, address, code));
    }
}

// The symbols of both lists in their order, each (start, size, name) once: the first one kept.
void merge_symbols(std::vector<WrittenSymbol>& into, const std::vector<WrittenSymbol>& other) {
    into.insert(into.end(), other.begin(), other.end());
    // A stable sort keeps equal orders in their list position, so into's own symbols stay ahead of
    // other's copies.
    std::stable_sort(into.begin(), into.end(), [](const WrittenSymbol& a, const WrittenSymbol& b) {
        return a.order < b.order;
    });
    std::set<std::tuple<uint32_t, uint32_t, std::string>> seen;
    std::vector<WrittenSymbol> merged;
    merged.reserve(into.size());
    for (WrittenSymbol& symbol : into) {
        // The set refuses a (start, size, name) already seen, so the first entry in sorted order
        // is moved over and later copies are dropped, whatever their order.
        if (seen.emplace(symbol.start, symbol.size, symbol.name).second)
            merged.push_back(std::move(symbol));
    }
    into = std::move(merged);
}

void write_hex_rows(StreamWriter& out, const uint8_t* data, uint32_t size, bool qbrx) {
    char row[hex_row_capacity];
    for (uint32_t offset = 0; offset < size; offset += hex_row_bytes) {
        // A last, shorter row holds only the bytes there are: filler bytes would be read as the
        // rest of a message that the data's end cuts.
        const uint32_t count = size - offset < hex_row_bytes ? size - offset : hex_row_bytes;
        out.text(row, format_hex_data_row(row, sizeof row, data + offset, count, offset, qbrx));
    }
}

}  // namespace

size_t format_hex_data_row(char* buffer, size_t capacity, const uint8_t* bytes, uint32_t count,
                           uint32_t offset, bool qbrx) {
    static const char digits[] = "0123456789ABCDEF";
    if (capacity == 0) return 0;
    buffer[0] = '\0';
    // Three characters are needed per byte plus room after them; more than 32 bytes, or a buffer
    // that is too small, gives an empty row.
    if (count > hex_row_bytes || count * 3 >= capacity) return 0;
    size_t n = 0;
    // Bytes are written from the highest index down, so bytes 0x01 0x02 give "02 01 ".
    for (uint32_t i = count; i-- > 0;) {
        buffer[n++] = digits[bytes[i] >> 4];
        buffer[n++] = digits[bytes[i] & 0xF];
        buffer[n++] = ' ';
    }
    // With 32-byte rows, offset 2048 ends in "  QBRX  2" and offset 3040 (0x3E0 into block 2) ends
    // in "  qline 2".
    const uint32_t in_block = offset % 1024;
    int trailer = 0;
    if (qbrx && in_block == 0)
        trailer = std::snprintf(buffer + n, capacity - n, "  QBRX  %u\n", offset / 1024);
    else if (qbrx && in_block == 1024 - hex_row_bytes)
        trailer = std::snprintf(buffer + n, capacity - n, "  qline %u\n", offset / 1024);
    else
        trailer = std::snprintf(buffer + n, capacity - n, "  %4.4X\n", offset);
    // snprintf reports the length it needed, so a negative or cut trailer voids the whole row and
    // the caller writes nothing.
    if (trailer < 0 || static_cast<size_t>(trailer) >= capacity - n) {
        buffer[0] = '\0';
        return 0;
    }
    return n + static_cast<size_t>(trailer);
}

void WrittenProgram::merge(const WrittenProgram& other) {
    merge_symbols(code_symbols, other.code_symbols);
    merge_symbols(data_symbols, other.data_symbols);
    // map::emplace leaves an existing key alone, so lines held already keep their bytes.
    for (const auto& [address, bytes] : other.code_lines) code_lines.emplace(address, bytes);
}

void WrittenProgram::clear() {
    code_symbols.clear();
    data_symbols.clear();
    code_lines.clear();
}

WrittenProgram list_written_program(ProgramImage& image, bool data_symbols, DeviceMemory* memory) {
    WrittenProgram program;
    SymbolInfo symbol{};
    uint64_t order = 0;
    // A recorded start that no longer names a symbol gives no line: a line without a name would
    // make the file unreadable.
    for (bool first = true; image.next_code_symbol(&symbol, first, &order); first = false) {
        if (symbol.name != nullptr)
            program.code_symbols.push_back({order, symbol.start, symbol.size, symbol.name});
    }
    if (data_symbols) {
        for (bool first = true; image.next_data_symbol(&symbol, first, &order, memory);
             first = false) {
            if (symbol.name != nullptr)
                program.data_symbols.push_back({order, symbol.start, symbol.size, symbol.name});
        }
    }
    uint32_t address = 0;
    std::array<uint8_t, zept_code_line_bytes> bytes{};
    // The listing ends when next_code_line returns 0; a repeated address keeps the first bytes,
    // since emplace does not replace.
    for (bool first = true; image.next_code_line(&address, bytes.data(), first) != 0; first = false)
        program.code_lines.emplace(address, bytes);
    return program;
}

std::string format_zept_header(CZeptConfigRegs& regs) {
    char tool[64];
    // snprintf cuts the tool text to 63 characters if the version numbers make it longer.
    std::snprintf(tool, sizeof tool, "ZEPT library C%d.%d.%d D%d.%d.%d", ZEPTCLIB_VERSION_MAJOR,
                  ZEPTCLIB_VERSION_MINOR, ZEPTCLIB_VERSION_BUILD, ZEPTDLIB_VERSION_MAJOR,
                  ZEPTDLIB_VERSION_MINOR, ZEPTDLIB_VERSION_BUILD);
    // The stream and its text are given back also when writing the header or copying the text
    // throws: the stream is closed first, as it may move the text when it flushes.
    struct MemoryStream {
        char* text = nullptr;
        size_t length = 0;
        std::FILE* file = nullptr;
        MemoryStream() = default;
        MemoryStream(const MemoryStream&) = delete;
        MemoryStream& operator=(const MemoryStream&) = delete;
        ~MemoryStream() {
            if (file != nullptr) std::fclose(file);
            std::free(text);
        }
        bool close() {
            const bool closed = std::fclose(file) == 0;
            file = nullptr;
            return closed;
        }
    } memory;
    memory.file = open_memstream(&memory.text, &memory.length);
    // An empty string is returned here, which write_zept_stream answers with ENOMEM.
    if (memory.file == nullptr) return {};
    const bool written = write_zept_header(memory.file, regs, tool);
    // open_memstream's text and length are settled only once the stream is closed, so it is closed
    // before they are read. close sets file to null so the destructor does not close it again; the
    // destructor only frees the text.
    const bool closed = memory.close();
    return written && closed && memory.text != nullptr ? std::string(memory.text, memory.length)
                                                       : std::string();
}

uint32_t data_format_of(const CZeptConfigRegs& regs) {
    return trace_module_profile(trace_module_kind_of_record(*regs.descriptor(), regs.device_type()))
        .trace_data_format;
}

int write_zept_stream(std::FILE* file, const std::string& header, uint32_t trace_data_format,
                      const WrittenProgram* program, const uint8_t* data, uint32_t size,
                      bool qbrx_data, bool hex_rows) {
    // An empty header fails the whole write before any byte reaches the file.
    if (header.empty()) return ENOMEM;
    StreamWriter out(file);
    out.text(header.data(), header.size());
    if (program != nullptr) write_symbols_and_code(out, *program);
    // As the loader reads the section: TDR bytes of a module that records TDR (its family id
    // included), QBRX blocks otherwise.
    const bool qbrx = qbrx_data || trace_data_format != ZCTRL_TDF_TDR;
    write_keyword(out, qbrx ? zept_qbrx_keyword : zept_tdr_keyword);
    // Null data leaves the section with only its keyword; a size of 0 writes no row.
    if (data != nullptr) {
        if (hex_rows)
            write_hex_rows(out, data, size, qbrx);
        else
            out.bytes(data, size);
    }
    // The final flush also reports failures of every earlier write.
    return out.flush();
}

int write_zept_stream(std::FILE* file, CZeptConfigRegs& regs, ProgramImage& image,
                      const uint8_t* data, uint32_t size, bool qbrx_data, bool with_symbols,
                      bool hex_rows) {
    WrittenProgram program;
    // Without symbols the program stays empty and a null pointer is passed, so no symbols or code
    // sections are written.
    if (with_symbols) program = list_written_program(image, true);
    return write_zept_stream(file, format_zept_header(regs), data_format_of(regs),
                             with_symbols ? &program : nullptr, data, size, qbrx_data, hex_rows);
}

int write_zept_file(const char* path, const std::string& header, uint32_t trace_data_format,
                    const WrittenProgram* program, const uint8_t* data, uint32_t size,
                    bool qbrx_data, bool hex_rows, const char** text) {
    // The static buffer keeps the returned text valid after the return, but the next failing call
    // overwrites it.
    static char error_text[256];
    if (text != nullptr) *text = nullptr;
    if (data == nullptr) {
        if (text != nullptr) *text = no_trace_data_to_write;
        return -1;
    }
    // A null path or a failed open returns -1 with *text left null.
    std::FILE* file = path != nullptr ? std::fopen(path, "wb+") : nullptr;
    if (file == nullptr) return -1;
    int error = write_zept_stream(file, header, trace_data_format, program, data, size, qbrx_data,
                                  hex_rows);
    errno = 0;
    // A close failure counts only when writing succeeded, so the first error is the one reported.
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return 0;
    if (text != nullptr) {
        // "%s" copies the library's text, cut to 255 characters.
        std::snprintf(error_text, sizeof error_text, "%s", std::strerror(error));
        *text = error_text;
    }
    return -1;
}

int write_zept_file(const char* path, CZeptConfigRegs& regs, ProgramImage& image,
                    const uint8_t* data, uint32_t size, bool qbrx_data, bool with_symbols,
                    bool hex_rows, const char** text) {
    // Checked before listing the image, so a call without data leaves the image's listings unread
    // and formats no header.
    if (data == nullptr) {
        if (text != nullptr) *text = no_trace_data_to_write;
        return -1;
    }
    WrittenProgram program;
    if (with_symbols) program = list_written_program(image, true);
    return write_zept_file(path, format_zept_header(regs), data_format_of(regs),
                           with_symbols ? &program : nullptr, data, size, qbrx_data, hex_rows,
                           text);
}

}  // namespace zept
