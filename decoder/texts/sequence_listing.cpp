// Listings of program-trace messages: every instruction of a reported sequence, or the source and
// target of a call or return, one line each in the listing columns.
#include <cstring>

#include "message_comments.h"
#include "decoder/message_list.h"
#include "text_format.h"

namespace zept {
namespace {

// Formats one column's text of the current line, replacing what was there, cut to line_size - 1
// characters.
void put_line(Listing& listing, Listing::Column c, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void put_line(Listing& listing, Listing::Column c, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(listing.line_text(c), Listing::line_size, format, args);
    va_end(args);
}

// Appends formatted text to one column's text of the current line, cut at the same 400-byte bound.
void append_line(Listing& listing, Listing::Column c, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void append_line(Listing& listing, Listing::Column c, const char* format, ...) {
    char* text = listing.line_text(c);
    const size_t n = std::strlen(text);
    // A text of 399 characters already fills the line, so nothing more is appended.
    if (n + 1 >= Listing::line_size) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, Listing::line_size - n, format, args);
    va_end(args);
}

}  // namespace

// Writes two listing lines for a call or return message: the site it was made from, then the
// target `t`. Each failed begin_line returns at once, so a listing past its limit or out of room
// gets only its "..." line.
void MessageComments::list_call_lines(const MessageList& list, uint32_t r,
                                      const MessageTextRecord& rec, uint32_t t, Listing& l) {
    const RawMessage& m = list.raw()[r];
    const FlowRecord& f = list.flow()[r];
    const uint8_t core = text_core(list, m.source);
    CodeSource* const source = list.code_source();
    FlowClassifier& classifier = list.classifier();

    // Line 0: where the call or return was made.
    if (!l.begin_line()) return;
    copy_text(l.line_text(Listing::address), Listing::line_size, rec.address);
    bool named = false;
    if (source != nullptr) {
        CodeSymbol symbol{};
        uint64_t code = 0;
        const uint32_t c = f.address;
        // With a flow address, the site is a 4-byte lookup whose code is disassembled into the
        // comment.
        if (c != 0) {
            source->get_code_symbol(core, c, 4, symbol, &code, nullptr);
            if (symbol.name != nullptr) {
                copy_text(l.line_text(Listing::symbol), Listing::line_size, symbol.name);
                // The offset is the distance from the symbol's start without leading zeros: c =
                // 0x80001010 in a symbol starting at 0x80001000 gives "10".
                put_hex(l.line_text(Listing::offset), c - symbol.start, false);
                named = true;
            }
            if (symbol.flags & code_symbol_has_code) {
                const char* text = "";
                classifier.disassemble(code, text);
                copy_text(l.line_text(Listing::comment), Listing::line_size, text);
            }
        } else if (m.msg_kind == raw_kind_ip_call || m.msg_kind == raw_kind_ip_return) {
            // Without a flow address, an IP call or return takes the 2 bytes just below value_b
            // (0x80000104 gives 0x80000102), with symbol and offset but no disassembly.
            const uint32_t a = m.value_b - 2;
            source->get_code_symbol(core, a, 2, symbol, nullptr, nullptr);
            if (symbol.name != nullptr) {
                copy_text(l.line_text(Listing::symbol), Listing::line_size, symbol.name);
                put_hex(l.line_text(Listing::offset), a - symbol.start, false);
                named = true;
            }
        }
    }
    // When no symbol was found, or there is no code source, the line keeps the symbol and offset
    // already in the message's record.
    if (!named) {
        copy_text(l.line_text(Listing::symbol), Listing::line_size, rec.symbol);
        copy_text(l.line_text(Listing::offset), Listing::line_size, rec.symbol_offset);
    }
    l.end_line();

    // Line 1: where execution went.
    if (!l.begin_line()) return;
    if (t != 0) {
        put_hex(l.line_text(Listing::address), t, true);
        CodeSymbol symbol{};
        uint64_t code = 0;
        if (source != nullptr) source->get_code_symbol(core, t, 4, symbol, &code, nullptr);
        if (symbol.name != nullptr) {
            copy_text(l.line_text(Listing::symbol), Listing::line_size, symbol.name);
            put_hex(l.line_text(Listing::offset), t - symbol.start, false);
        }
        if (symbol.flags & code_symbol_has_code) {
            const char* text = "";
            classifier.disassemble(code, text);
            int type = 0, offset = 0;
            bool absolute = false;
            // Flow info is read right after the target's code is disassembled. When it reports a
            // call, indirect call or return, the comment is a single space instead of the
            // instruction text.
            const bool flow = classifier.get_flow_info(type, offset, absolute);
            const bool call_or_return =
                flow &&
                (type == ZEPTDL_FIT_CALL || type == ZEPTDL_FIT_CALLI || type == ZEPTDL_FIT_RET);
            put_line(l, Listing::comment, "%s", call_or_return ? " " : text);
        } else {
            put_line(l, Listing::comment, " ");
        }
    }
    l.end_line();
}

// Lists the instructions from `first` to `last` of message `r`, one line each. Each pass closes
// the previous line before opening the next, so the last line stays open for the mismatch note.
void MessageComments::list_sequence_lines(const MessageList& list, uint32_t r, uint32_t first,
                                          uint32_t last, Listing& l) {
    const uint8_t core = text_core(list, list.raw()[r].source);
    CodeSource* const source = list.code_source();
    FlowClassifier& classifier = list.classifier();
    uint32_t mismatches = 0;
    uint32_t a = first;
    bool open = false;
    while (a <= last) {
        if (open) l.end_line();
        open = l.begin_line();
        if (!open) return;
        CodeSymbol symbol{};
        uint64_t code = 0;
        uint64_t provider = 0;
        // Without a code source the symbol stays zero-initialized, so no line has code. A range
        // then lists "..." followed by the address of `last`.
        if (source != nullptr) source->get_code_symbol(core, a, 4, symbol, &code, &provider);
        const uint32_t off = a - symbol.start;
        const uint32_t before = a;
        if (symbol.flags & code_symbol_has_code) {
            put_hex(l.line_text(Listing::address), a, true);
            const char* text = "";
            const int s = classifier.disassemble(code, text);
            copy_text(l.line_text(Listing::comment), Listing::line_size, text);
            // `s` is the instruction size the disassembler reports; for a 2-byte instruction only
            // the low 16 bits of the listed code and the provider's word are compared.
            const uint64_t mask = s == 2 ? 0xFFFFu : 0xFFFFFFFFu;
            if (((code ^ provider) & mask) != 0) {
                const uint32_t w = static_cast<uint32_t>(code);
                // A difference counts as a mismatch unless the listed word is a debug instruction.
                // When is_debug_instruction(w, true) also holds, the provider's instruction is
                // shown in parentheses.
                if (!is_debug_instruction(w, false)) {
                    ++mismatches;
                } else if (is_debug_instruction(w, true)) {
                    classifier.disassemble(provider, text);
                    append_line(l, Listing::comment, " (%s)", text);
                }
            }
            // The text compared here is the one disassembled last.
            if (a < last && std::strncmp(text, "CALL", 4) == 0)
                append_line(l, Listing::comment, " (ERROR - ELF file? First CALL after reset?)");
            // Steps by the instruction size: from 0x80000100, a 2-byte instruction leads to
            // 0x80000102.
            a += static_cast<uint32_t>(s == 2 ? 2 : 4);
        } else if (a < last) {
            put_line(l, Listing::address, "...");
            a = last;
            continue;
        } else {
            put_hex(l.line_text(Listing::address), a, true);
            a = last + 1;
        }
        if (symbol.name != nullptr) {
            copy_text(l.line_text(Listing::symbol), Listing::line_size, symbol.name);
            put_hex(l.line_text(Listing::offset), off, false);
        }
        // An address that wrapped past the top of the address space ends the sequence.
        if (a <= before) break;
    }
    // The mismatch note goes on the last listed line, once, however many instructions differed.
    if (open) {
        if (mismatches != 0)
            append_line(l, Listing::comment, "   Found %s",
                        "ERROR Device ELF file Mismatch (EDEM)");
        l.end_line();
    }
}

}  // namespace zept
