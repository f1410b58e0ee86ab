// Text of raw message records.
#include "raw_message_text.h"

#include <cstring>

namespace zept {

namespace {

// Copies `text` into the whole array. snprintf writes at most N bytes, so the result is cut to N -
// 1 characters and is NUL-terminated.
template <size_t N>
void put(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// True when any of bits 13-15 is set, e.g. 0xE123. format_raw_message skips the definition lookup
// for such ids.
bool is_error_or_overrun(uint16_t id) { return (id & 0xE000) != 0; }

// Appends `field` to text[at, size) and returns the new length (the text stays NUL-terminated).
size_t append(char* text, size_t size, size_t at, const char* field, size_t field_size) {
    // strnlen stops at field_size, so a field without a NUL is read no further than its own array.
    size_t n = strnlen(field, field_size);
    // When only the terminator fits, nothing is appended and the earlier terminator stays. This
    // also covers size 0, where nothing is written at all.
    if (at + 1 >= size) return at;
    // Cuts the field so that the text ends at size - 1 at most, e.g. size 10, at 7 and n 5 give n
    // 2 and length 9.
    if (n > size - 1 - at) n = size - 1 - at;
    std::memcpy(text + at, field, n);
    text[at + n] = '\0';
    return at + n;
}

}  // namespace

void format_hex_width(char* text, size_t size, uint64_t value, uint32_t width) {
    if (size == 0) return;
    if (width >= 1 && width <= 32) {
        // Rounds up to whole digits: width 13 gives (13 + 3) / 4 = 4 zero-padded digits. A value
        // above the width still prints in full, e.g. width 8 and 0x1234 give "1234".
        const int digits = static_cast<int>((width + 3) / 4);
        std::snprintf(text, size, "%0*X", digits, static_cast<unsigned>(value & 0xFFFFFFFFu));
    } else {
        // The precision 16 pads with zeros, so 0x1F gives "000000000000001F".
        std::snprintf(text, size, "%16.16llX", static_cast<unsigned long long>(value));
    }
}

void format_raw_message(const CZeptDecoder& decoder, const RawMessage& record,
                        RawMessageColumns& out) {
    // Clearing first leaves every column not written below empty, e.g. ticks for a zero time
    // delta, and the comment column.
    std::memset(&out, 0, sizeof out);
    if (record.time_delta > 0) std::snprintf(out.ticks, sizeof out.ticks, "%u", record.time_delta);
    if (record.id == raw_id_skip || record.id == raw_id_end_of_trace) {
        put(out.opoint, "ZEPT");
        put(out.origin, "ZEPT");
    }
    if (!is_error_or_overrun(record.id)) {
        // definition() masks the id to its low 10 bits.
        const MessageDefinition& row = decoder.definition(record.id);
        if (row.data_width > 0) {
            // Flag 0x40 sizes the data by the record's access size in bytes, so size 2 gives width
            // 16 and four digits. Otherwise the row's fixed data width is used.
            const uint32_t width = (row.display_flags & 0x40) ? 8u * record.size : row.data_width;
            format_hex_width(out.data, sizeof out.data, record.data, width);
        }
        if (row.value_b_width > 0) {
            // Value B has at most 32 bits, so it always takes the 1-8 digit form.
            const uint32_t width = row.value_b_width < 32 ? row.value_b_width : 32;
            // The low two flag bits route value B: 0 to addr, 1 to data (overwriting any data text
            // written above), 2 and 3 nowhere.
            switch (row.display_flags & 3) {
                case 0: format_hex_width(out.addr, sizeof out.addr, record.value_b, width); break;
                case 1: format_hex_width(out.data, sizeof out.data, record.value_b, width); break;
                default: break;  // value B is not shown
            }
        }
    }
    // The message list replaces the operation with its own text for program and data messages.
    put(out.operation, "IPx");
}

uint8_t raw_message_nibbles(const CZeptDecoder& decoder, uint16_t header) {
    const uint32_t code = header & 0xF;
    if (code == 1) return 4;
    if (code == 15) {
        const uint32_t len = (header >> 4) & 0xFF;
        // Length byte 8 gives 8 / 4 + 3 = 5 nibbles. A byte that is not a multiple of 4 rounds
        // down, and 0 and 245-254 give 0.
        if (len >= 1 && len <= 244) return static_cast<uint8_t>(len / 4 + 3);
        return len == 255 ? 3 : 0;
    }
    // Table entries count bits: an entry of 12 gives 12 / 4 + 1 = 4 nibbles.
    return static_cast<uint8_t>(decoder.length_table()[code] / 4 + 1);
}

void format_raw_name(const CZeptDecoder& decoder, const RawMessage& record, char* text,
                     size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    size_t at = 0;
    if (decoder.zept_version() >= 0x500) {
        const int n = std::snprintf(text, size, "M%u ", static_cast<unsigned>(record.channel));
        // The prefix length is clamped to size - 1 when snprintf cut it short, and to 0 on an
        // encoding error. So rest stays inside text with room of at least 1.
        at = n < 0 ? 0 : (static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1);
    }
    char* rest = text + at;
    const size_t room = size - at;
    const uint16_t id = record.id;
    if (id == raw_id_skip) {
        std::snprintf(rest, room, "<skip>");
    } else if (id == raw_id_end_of_trace) {
        std::snprintf(rest, room, "<endoftrace>");
    } else if ((id & 0xF000) == raw_id_fifo_overrun) {
        std::snprintf(rest, room, "%s.ERR", decoder.unit_name(id & 31));
    } else if (id == raw_id_missing_reference) {
        std::snprintf(rest, room, "ErrMsgCompressed");
    } else if ((id & 0xF000) == 0xE000) {
        // Any remaining id with top nibble 0xE, e.g. 0xE123 gives "ERROR_E123".
        std::snprintf(rest, room, "ERROR_%4.4X", static_cast<unsigned>(id));
    } else {
        const char* name = decoder.definition(id).name;
        std::snprintf(rest, room, "%s", name != nullptr ? name : "");
    }
}

void format_raw_header(const CZeptDecoder& decoder, const RawMessage& record,
                       RawHeaderColumns& out) {
    std::memset(&out, 0, sizeof out);
    if (record.msg_kind == raw_kind_restart) return;
    format_raw_name(decoder, record, out.tdr_msg, sizeof out.tdr_msg);
    // The low 15 bits are the position and bit 15 picks the suffix, so 0x8010 gives "0010.N".
    std::snprintf(out.tdr_addr, sizeof out.tdr_addr, "%4.4X.%c",
                  static_cast<unsigned>(record.position & 0x7FFF),
                  (record.position & 0x8000) ? 'N' : '0');
    const uint8_t nibbles = raw_message_nibbles(decoder, record.header);
    std::snprintf(out.tdr_len, sizeof out.tdr_len, "%d", 4 * nibbles);
    // 3 nibbles show 12 header bits and 4 show 16. Longer messages, and a count of 0, show all 16
    // bits after a '+'.
    if (nibbles == 3)
        std::snprintf(out.tdr_msg_head, sizeof out.tdr_msg_head, "%3.3X",
                      static_cast<unsigned>(record.header & 0xFFF));
    else if (nibbles == 4)
        std::snprintf(out.tdr_msg_head, sizeof out.tdr_msg_head, "%4.4X",
                      static_cast<unsigned>(record.header));
    else
        std::snprintf(out.tdr_msg_head, sizeof out.tdr_msg_head, "+%4.4X",
                      static_cast<unsigned>(record.header));
}

size_t format_raw_row(char* text, size_t size, const RawMessageColumns* message,
                      const RawHeaderColumns* header) {
    // The NUL goes first so that the text is a valid empty string even when both records are null.
    if (size > 0) text[0] = '\0';
    if (message == nullptr && header == nullptr) return 0;
    struct Field {
        const char* text;
        size_t size;
    };
    // Eleven slots: the seven message columns plus the four header columns, the most count can
    // reach.
    Field fields[11];
    size_t count = 0;
    if (message != nullptr) {
        fields[count++] = {message->ticks, sizeof message->ticks};
        fields[count++] = {message->opoint, sizeof message->opoint};
        fields[count++] = {message->origin, sizeof message->origin};
        fields[count++] = {message->data, sizeof message->data};
        fields[count++] = {message->operation, sizeof message->operation};
        fields[count++] = {message->addr, sizeof message->addr};
        fields[count++] = {message->comment, sizeof message->comment};
    }
    if (header != nullptr) {
        fields[count++] = {header->tdr_msg, sizeof header->tdr_msg};
        fields[count++] = {header->tdr_addr, sizeof header->tdr_addr};
        fields[count++] = {header->tdr_len, sizeof header->tdr_len};
        fields[count++] = {header->tdr_msg_head, sizeof header->tdr_msg_head};
    }
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // Tabs go only between fields, so n fields get n - 1 tabs, e.g. 10 for both records.
        if (i > 0) at = append(text, size, at, "\t", 1);
        at = append(text, size, at, fields[i].text, fields[i].size);
    }
    return at;
}

void print_raw_row(std::FILE* stream, const RawMessageColumns* message,
                   const RawHeaderColumns* header) {
    if (message == nullptr && header == nullptr) return;
    char row[raw_row_max_length + 1];
    // The row is built in a stack buffer of raw_row_max_length + 1 bytes, then written with its
    // line end in one fprintf.
    format_raw_row(row, sizeof row, message, header);
    std::fprintf(stream, "%s\n", row);
}

void RawRowPrinter::write_raw_row(const CZeptDecoder& decoder, const RawMessage& record) {
    RawMessageColumns message;
    RawHeaderColumns header;
    // Each formatter clears its record before filling it, so the locals need no initialisation.
    format_raw_message(decoder, record, message);
    format_raw_header(decoder, record, header);
    print_raw_row(stream_, &message, &header);
}

// 133 (binary 10000101) has bit 2 set; 129 (10000001) does not.
bool raw_kind_is_read(uint8_t kind) { return ((kind >> 2) & 1) != 0; }

uint32_t lowest_set_bit(uint32_t mask) {
    // Scans upward from bit 0, so mask 0x0C gives 2. Bits 16 and up are ignored, so 0x10000 gives
    // 0, as an empty mask does.
    for (uint32_t i = 0; i < 16; ++i)
        if (mask & (1u << i)) return i;
    return 0;
}

}  // namespace zept
