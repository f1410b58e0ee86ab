// Message-definition rows: how wide each field of a trace message is, in which order the fields
// lie, how the message is delta-compressed and which class, kind and observation point its record
// gets. A decoder holds 1024 rows, one per 10-bit message id.
//
// Message ids: bits 0-4 are the source number (one trace unit on one observation block), bits 5-9
// the message type; an odd type is the compressed twin of the even type below it. The stream
// carries 8 id bits; two more (bits 8-9) follow when the row of the 8-bit id has id_ext_bits 2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

inline constexpr std::size_t message_definition_count = 1024;

// Layout codes of a row besides the payload layouts 2-12.
inline constexpr uint8_t layout_none = 0;          // no message has this id
inline constexpr uint8_t layout_id_extension = 1;  // the row only announces two extension id bits

// Value of `opoint_cell` on rows that use the fixed `opoint`.
inline constexpr int32_t no_opoint_cell = -1;

// One row of a decoder's message-definition table.
struct MessageDefinition {
    uint8_t data_width;       // bits of `data` (0: none), at most 64
    uint8_t value_b_width;    // bits of `value_b`, at most 32
    uint8_t value_a_width;    // bits of `value_a`, at most 32; also given to FIFO-overrun records
    uint8_t id_ext_bits;      // 0, or 2 when two more id bits follow the 8-bit id
    uint8_t spare_widths[3];  // read by no operation
    uint8_t layout;           // layout_none, layout_id_extension, or payload layout 2-12
    uint8_t compress_mode;    // 0-3: which fields the reference slot keeps and the twin expands
    uint8_t
        display_flags;    // bits 0-1: where value B is shown; bit 6: data shown size x 8 bits wide
    uint16_t ref_slot;    // delta-compression reference slot 0-1023; low 5 bits = source number
    uint8_t channel;      // 0 in every row; the decoder sets the record's channel
    uint8_t msg_class;    // class of the record
    uint8_t msg_kind;     // kind of the record
    uint8_t opoint;       // fixed observation point; 0 when opoint_cell is used
    int32_t opoint_cell;  // index of the decoder's group_opoint cell, or no_opoint_cell
    uint32_t reserved;    // 0
    const char* name;     // "UNIT_BLOCK.MSG"; null on markers and unused rows; static text
};
static_assert(sizeof(MessageDefinition) == 32, "MessageDefinition is a 32-byte row");
static_assert(offsetof(MessageDefinition, layout) == 7);
static_assert(offsetof(MessageDefinition, ref_slot) == 10);
static_assert(offsetof(MessageDefinition, opoint) == 15);
static_assert(offsetof(MessageDefinition, name) == 24);

// One uncompressed message or id-extension marker of a generation's constant table. The table
// holds the rows of the even message types; each row's compressed twin (id + 32) is derived from
// it when the definitions are built.
struct MessageTableEntry {
    uint16_t id;            // 10-bit id of the uncompressed message or marker
    const char* name;       // message name; null on markers
    const char* twin_name;  // name of the compressed twin (the name with "c"); null on markers
    uint8_t data_width;
    uint8_t value_b_width;
    uint8_t value_a_width;
    uint8_t id_ext_bits;
    uint8_t layout;
    uint8_t compress_mode;
    uint8_t display_flags;
    uint16_t ref_slot;
    uint8_t msg_class;
    uint8_t msg_kind;
    uint8_t opoint;
    int32_t opoint_cell;
};

// A generation's constant table: its rows and the generation members that go with them.
struct MessageTable {
    const MessageTableEntry* entries;  // uncompressed messages and markers, ascending id
    std::size_t count;                 // number of entries
    const uint8_t* length_table;       // message length in bits after the header, by length code
                                       // (16 entries, those of the module kind: message_lengths.h)
    uint8_t length_slack;              // bits by which a payload may exceed its fixed field widths
};

// Width in bits selected by a 4-bit width code inside a payload, the same in every generation, and
// the largest width a code may select.
extern const uint8_t var_width_table[16];
inline constexpr uint32_t var_width_max = 64;

// The constant tables of the generations (each in its own data file). The generation-3 table is
// the one of CZeptDecoderK3g; CZeptDecoderK3gQv3Fa narrows its DST rows and uses its own lengths.
extern const MessageTable k1g_message_table;
extern const MessageTable k2g_message_table;
extern const MessageTable k3g_message_table;

// Clears all message_definition_count rows of `rows`, then writes every entry of `table` and the
// compressed twin of each (id + 32: same widths, extension bits, layout, modes, flags and slot;
// class, kind, observation point 0, no cell, the twin name). No result; `rows` must hold
// message_definition_count rows; the names stay owned by the table.
void fill_message_definitions(MessageDefinition* rows, const MessageTable& table);

// For each type t (0-31) whose row t*32+source has a nonzero layout, copies that row to
// t*32+destination and sets the low 5 bits of the copy's ref_slot to `destination` (the other bits
// of the slot stay, so a slot that is a message id follows the destination). Rows whose source row
// is unused are not changed. No result; `rows` must hold message_definition_count rows, and both
// source numbers must be below 32.
void copy_source_block(MessageDefinition* rows, uint32_t source, uint32_t destination);

// Writes, for each source number n (0-31), the characters of row n's name before the first point
// (at most 15) into unit_names[n], "" when row n has no name. No result; `rows` must hold at least
// 32 rows.
void copy_unit_names(const MessageDefinition* rows, char unit_names[32][16]);

// Returns true when every compressed row with a payload layout (2 or more) and its uncompressed
// twin both have names, false otherwise. Changes nothing; `rows` must hold
// message_definition_count rows.
bool check_definitions(const MessageDefinition* rows);

}  // namespace zept
