// CZeptDecoderK3g and CZeptDecoderK3gQv3Fa: the trace decoders of generation-3 trace modules
// (version 0x500), one per trace stream; the second class serves the QV3Fx A-step (JTAG id
// 0x1021E083), whose DST messages are narrower and whose length codes are those of generation 2.
#pragma once

#include "trace_decoder.h"

namespace zept {

// The group_opoint cells of generation 3, in order: the core cell of each CPU observation block
// (serves its DCU and PTU), then its selection cell (serves its DTU0, DTU1 and WTU).
enum : int32_t {
    k3g_cell_core_tcx = 0,
    k3g_cell_core_tcy = 1,
    k3g_cell_core_tcz = 2,
    k3g_cell_core_tcw = 3,
    k3g_cell_sel_tcx = 4,
    k3g_cell_sel_tcy = 5,
    k3g_cell_sel_tcz = 6,
    k3g_cell_sel_tcw = 7,
    k3g_cell_count = 8
};

class CZeptDecoderK3g : public CZeptDecoder {
public:
    CZeptDecoderK3g() : CZeptDecoder(k3g_cell_count, true) {}

    // Narrows value_a_width by bits 1-5 of value_a (the bus master of the access): 19 for
    // masters 8 and 9, 13 for 12-15, 20, 25-27, 29 and 30, unchanged for 0-6, 0 (no value A) for
    // the others. Records without value A are not changed.
    void fix_up_message(RawMessage& record) override;

    // The generation-3 table; block size 4096.
    void build_message_definitions() override;

    // True for the program-trace units PTU_TCZ (5), PTU_TCX (12), PTU_TCY (20) and PTU_TCW (30).
    bool is_program_trace_source(uint16_t source) const override;

    // Sets the eight cells afresh from the channel's MUX (`mux_first`) and MUXTCRC (`mux_second`)
    // register values through the device's source table. Channel 1 serves only TCX and TCW.
    void apply_source_mux(uint32_t mux_first, uint32_t mux_second) override;
};

class CZeptDecoderK3gQv3Fa final : public CZeptDecoderK3g {
public:
    // The generation-3 table with DST 15 bits wide and the length codes of generation 2.
    void build_message_definitions() override;
};

}  // namespace zept
