// Building a decoder's 1024 definition rows from a generation's constant table, and the small
// operations on rows that the builders and the decoder use.
#include "message_definition.h"

#include <cstring>

namespace zept {

const uint8_t var_width_table[16] = {0,  4,  8,  12, 16, 20,  24,  28,
                                     32, 36, 40, 44, 64, 255, 255, 255};

namespace {

// Bit 5 of an id marks the compressed twin of the id with bit 5 clear.
constexpr uint32_t compressed_bit = 0x20;

}  // namespace

void fill_message_definitions(MessageDefinition* rows, const MessageTable& table) {
    std::memset(rows, 0, sizeof(MessageDefinition) * message_definition_count);
    // A row without a message has no observation point: not that of cell 0.
    for (uint32_t id = 0; id < message_definition_count; ++id)
        rows[id].opoint_cell = no_opoint_cell;
    for (std::size_t i = 0; i < table.count; ++i) {
        const MessageTableEntry& e = table.entries[i];
        MessageDefinition& row = rows[e.id];
        row.data_width = e.data_width;
        row.value_b_width = e.value_b_width;
        row.value_a_width = e.value_a_width;
        row.id_ext_bits = e.id_ext_bits;
        row.layout = e.layout;
        row.compress_mode = e.compress_mode;
        row.display_flags = e.display_flags;
        row.ref_slot = e.ref_slot;
        row.msg_class = e.msg_class;
        row.msg_kind = e.msg_kind;
        row.opoint = e.opoint;
        row.opoint_cell = e.opoint_cell;
        row.name = e.name;

        // The compressed twin shares the layout and the reference slot; its class, kind and
        // observation point come from the uncompressed row once the message is expanded.
        MessageDefinition& twin = rows[e.id + compressed_bit];
        twin = row;
        twin.msg_class = 0;
        twin.msg_kind = 0;
        twin.opoint = 0;
        twin.opoint_cell = no_opoint_cell;
        twin.name = e.twin_name;
    }
}

void copy_source_block(MessageDefinition* rows, uint32_t source, uint32_t destination) {
    for (uint32_t type = 0; type < 32; ++type) {
        const MessageDefinition& from = rows[type * 32 + source];
        if (from.layout == layout_none) continue;
        MessageDefinition& to = rows[type * 32 + destination];
        to = from;
        to.ref_slot = static_cast<uint16_t>((from.ref_slot & ~0x1Fu) | destination);
    }
}

void copy_unit_names(const MessageDefinition* rows, char unit_names[32][16]) {
    for (uint32_t n = 0; n < 32; ++n) {
        std::memset(unit_names[n], 0, sizeof(unit_names[n]));
        const char* name = rows[n].name;
        if (name == nullptr) continue;
        for (std::size_t i = 0; i < 15 && name[i] != '\0' && name[i] != '.'; ++i)
            unit_names[n][i] = name[i];
    }
}

bool check_definitions(const MessageDefinition* rows) {
    bool complete = true;
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        if (rows[id].layout < 2 || (id & compressed_bit) == 0) continue;
        if (rows[id].name == nullptr || rows[id & ~compressed_bit].name == nullptr)
            complete = false;
    }
    return complete;
}

}  // namespace zept
