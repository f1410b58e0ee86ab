// Generation-3 trace decoders: value-A fix-up, program-trace sources and the mapping of the source
// multiplexers through the device's source table.
#include "trace_decoder_k3g.h"

#include <cstring>

#include "config_model/catalogue/k3g_opoint_table.h"
#include "config_model/catalogue/message_lengths.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "zept_types.h"

namespace zept {

namespace {

// Width of value A by bits 1-5 of value A: -1 keeps the width.
constexpr int8_t value_a_width_by_master[32] = {
    -1, -1, -1, -1, -1, -1, -1, 0,   // 0-7
    19, 19, 0,  0,  13, 13, 13, 13,  // 8-15
    0,  0,  0,  0,  13, 0,  0,  0,   // 16-23
    0,  13, 13, 13, 0,  13, 13, 0,   // 24-31
};

constexpr uint8_t dst_kind = 176;

}  // namespace

void CZeptDecoderK3g::fix_up_message(RawMessage& record) {
    if (record.value_a_width == 0) return;
    const int8_t width = value_a_width_by_master[(record.value_a >> 1) & 31];
    if (width >= 0) record.value_a_width = static_cast<uint8_t>(width);
}

void CZeptDecoderK3g::build_message_definitions() { load_message_table(k3g_message_table, 4096); }

bool CZeptDecoderK3g::is_program_trace_source(uint16_t source) const {
    return source == 5 || source == 12 || source == 20 || source == 30;
}

void CZeptDecoderK3g::apply_source_mux(uint32_t mux_first, uint32_t mux_second) {
    const uint32_t* table = k3g_opoint_table(device_type());
    uint32_t* cell = cells();
    for (uint32_t i = 0; i < k3g_cell_count; ++i) cell[i] = 0;

    for (uint32_t lane = 0; lane < 4; ++lane) {
        // Channel 1 has only two lanes, TCX and TCW, fed from the last two table columns.
        uint32_t column = lane;
        if (channel() == 1) {
            if (lane == 1 || lane == 2) continue;
            column = lane == 0 ? 4 : 5;
        }
        const uint32_t code = (mux_first >> (8 * lane)) & 0xF;
        const uint32_t side = (mux_second >> (2 * lane)) & 3;
        uint32_t& core = cell[k3g_cell_core_tcx + lane];
        uint32_t& selection = cell[k3g_cell_sel_tcx + lane];

        core = table[column];
        if (code < 8) continue;
        selection = table[6 * (code - 8) + column];
        if (!is_cpu_opoint(static_cast<int>(selection))) continue;
        // A core is seen at the core itself (sides 0 and 2), at its instruction memory (1) or on
        // its SRI side (3).
        if (selection == ZCTRL_OPOINT_CPUCS) {
            core = ZCTRL_OPOINT_CPUCS;
            if (side == 1)
                selection = ZCTRL_OPOINT_IIMCPUCS;
            else if (side == 3)
                selection = ZCTRL_OPOINT_SRICPUCS;
        } else {
            const uint32_t n = selection - ZCTRL_OPOINT_CPU0;
            if (side == 1)
                selection = ZCTRL_OPOINT_IIMCPU0 + n;
            else if (side == 3)
                selection = ZCTRL_OPOINT_SRICPU0 + n;
        }
    }
}

void CZeptDecoderK3gQv3Fa::build_message_definitions() {
    CZeptDecoderK3g::build_message_definitions();
    // The A-step's module writes its own length codes (those of generation 2) and narrower DST
    // messages.
    const TraceModuleProfile& a_step = trace_module_profile(TraceModuleKind::k3g_a_step);
    std::memcpy(length_table_mut(), a_step.message_lengths, message_length_code_count);
    MessageDefinition* rows = definitions_mut();
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        // DST rows and their compressed twins.
        const uint32_t plain = id & ~0x20u;
        if (rows[plain].msg_kind == dst_kind && rows[id].layout == 2)
            rows[id].value_b_width = static_cast<uint8_t>(a_step.dst_width);
    }
}

}  // namespace zept
