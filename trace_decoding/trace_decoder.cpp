// The decoder object: set-up for a device and a stream, block decoding, and the carry that joins
// an item (message or time count) across block seams.
#include <cstring>

#include "config_model/catalogue/trace_module_kind.h"
#include "trace_decoder.h"

namespace zept {

CZeptDecoder::CZeptDecoder(uint32_t cell_count, bool fixes_up_records)
    : fixes_up_records_(fixes_up_records),
      group_opoint_count_(cell_count < max_group_opoint_cells ? cell_count
                                                              : max_group_opoint_cells) {}

void CZeptDecoder::build_row_plans() {
    // Codes 0 (idle), 1 (FIFO overrun), 14 (time count) and 15 (extended length) are not
    // fixed-length messages, whatever the length table holds for them. The common path takes
    // lengths of whole nibbles only, whose payload ends with the message.
    for (uint32_t code = 0; code < 16; ++code) {
        const bool fixed = code != 0 && code != 1 && code != 14 && code != 15 &&
                           length_table_[code] > 10 && length_table_[code] % 4 == 0;
        fixed_lengths_[code] = fixed ? length_table_[code] : 0;
    }
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        const MessageDefinition& row = definitions_[id];
        const MessageDefinition& plain = definitions_[id & ~0x20u];
        RowPlan& plan = row_plans_[id];
        plan = RowPlan{};
        plan.layout = row.layout;
        plan.id_ext_bits = row.id_ext_bits;
        plan.value_a_width = row.value_a_width;
        plan.value_b_width = row.value_b_width;
        plan.data_width = row.data_width;
        plan.compress_mode = row.compress_mode;
        plan.msg_class = plain.msg_class;
        plan.msg_kind = plain.msg_kind;
        const bool has_cell = plain.opoint_cell >= 0 &&
                              static_cast<uint32_t>(plain.opoint_cell) < group_opoint_count_;
        plan.opoint = has_cell ? 0 : plain.opoint;
        plan.cell = static_cast<uint8_t>(has_cell ? plain.opoint_cell : max_group_opoint_cells);
        plan.ref_slot = row.ref_slot;
        plan.ext_mask = static_cast<uint8_t>((1u << row.id_ext_bits) - 1);
        plan.common = ((id & 31) != 0 && row.layout != layout_none) ? 1 : 0;
        plan.expand_a = row.value_a_width > 0 ? -1 : 0;
        plan.expand_b = row.value_b_width > 0 ? -1 : 0;
        plan.expand_data = row.data_width > 0 ? -1 : 0;
        plan.expand_size = row.compress_mode == 2 ? -1 : 0;
        const bool payload_layout = row.layout >= 2 && row.layout <= 12 && row.compress_mode <= 3;
        plan.kind = static_cast<uint8_t>(
            payload_layout ? row.layout * 8 + ((id & 0x20) != 0 ? 1 + row.compress_mode : 0) : 0);
        switch (row.layout) {
            case 2:
                plan.payload_limit = static_cast<uint16_t>(row.value_b_width + length_slack_);
                break;
            case 3:
            case 4:
                plan.payload_limit =
                    static_cast<uint16_t>(row.value_a_width + row.value_b_width + length_slack_);
                break;
            case 5:
            case 6:
                plan.payload_limit = static_cast<uint16_t>(row.data_width + length_slack_);
                break;
            case 7: plan.payload_limit = static_cast<uint16_t>(row.value_b_width + 4); break;
            default: plan.payload_limit = 0xFFFF; break;
        }
    }
    for (uint32_t header = 0; header < 1024; ++header) {
        const uint32_t id8 = header & 0xFF;
        const RowPlan& row8 = row_plans_[id8];
        const uint32_t id = id8 | (((header >> 8) & row8.ext_mask) << 8);
        header_ids_[header] = static_cast<uint16_t>(id);
        header_kinds_[header] = row8.common ? row_plans_[id].kind : 0;
    }
}

void CZeptDecoder::fix_up_message(RawMessage&) {}

void CZeptDecoder::load_message_table(const MessageTable& table, uint32_t block_size) {
    block_size_ = block_size;
    std::memcpy(length_table_, table.length_table, sizeof(length_table_));
    length_slack_ = table.length_slack;
    fill_message_definitions(definitions_, table);
}

void CZeptDecoder::init(uint8_t channel, uint32_t device_type, uint32_t mux_first,
                        uint32_t mux_second, uint8_t mini, uint8_t forgive_first_miss,
                        RawMessageLog* log) {
    forgive_first_miss_ = forgive_first_miss;
    debug_stream_ = log;
    channel_ = channel;
    count_ = 0;
    // The first init always builds the definitions, also for a device id of 0.
    if (block_size_ == 0 || device_type != device_type_ || mini != mini_) {
        device_type_ = device_type;
        mini_ = mini;
        zept_version_ = static_cast<int32_t>(device_zept_version(device_type, mini));
        // Generation 3 extends the time counts, except on the QV3Fx A-step.
        extended_counts_ =
            trace_module_profile(trace_module_kind(device_type, mini)).extended_time_counts ? 1 : 0;
        drops_value_a_ = zept_version_ < 0x500 ? 1 : 0;
        masks_data_ = (zept_version_ & 0xFF00) > 0x300 ? 1 : 0;
        build_message_definitions();
        copy_unit_names(definitions_, unit_names_);
        check_definitions(definitions_);
        build_row_plans();
    }
    apply_source_mux(mux_first, mux_second);
    set_row_sources();
    fatal_ = 0;
    missing_ref_count_ = 0;
    block_base_ = 0;
    reset_state();
}

void CZeptDecoder::reset_state() {
    carry_len_ = 0;
    carry_parity_ = 0;
    carry_pos_ = 0;
    time_acc_ = 0;
    // The references go with their values: a row that stores only some fields of a shared slot
    // must not leave the fields of an earlier stream for a later compressed message to expand.
    std::memset(ref_valid_, 0, sizeof(ref_valid_));
    std::memset(ref_slots_, 0, sizeof(ref_slots_));
}

void CZeptDecoder::decode_block(const uint8_t* data, uint32_t& length, RawMessage* records,
                                uint32_t& capacity, uint8_t& carry_nibbles, uint8_t& block_end,
                                uint8_t& end_of_trace, uint32_t& status, uint8_t& fatal,
                                int32_t base) {
    block_end = 0;
    end_of_trace = 0;
    if (base != -1) block_base_ = static_cast<uint32_t>(base);
    const int32_t count_before = count_;
    const uint32_t available = length;
    const uint32_t room = capacity;
    uint32_t start = 0;
    uint32_t parity = 0;
    uint32_t produced = 0;

    if (room == 0) {
        // No place for a record: nothing is read.
        length = 0;
        capacity = 0;
        carry_nibbles = carry_len_ ? static_cast<uint8_t>(2 * carry_len_ - carry_parity_) : 0;
        status = status_capacity_reached;
        fatal = fatal_;
        return;
    }

    if (carry_len_ > 0 &&
        resume_carry(data, available, records[0], start, parity, block_end, end_of_trace))
        produced = 1;

    if (!fatal_ && !block_end && !end_of_trace && produced < room)
        produced += parse_run(data, start, available, parity, records + produced, room - produced,
                              block_end, end_of_trace);

    if (produced == room) {
        // The places are full: the call reports no records.
        count_ = count_before;
        missing_ref_count_ = status_capacity_reached;
    }
    length = start;
    capacity = static_cast<uint32_t>(count_ - count_before);
    carry_nibbles = carry_len_ ? static_cast<uint8_t>(2 * carry_len_ - carry_parity_) : 0;
    status = missing_ref_count_;
    fatal = fatal_;
}

}  // namespace zept
