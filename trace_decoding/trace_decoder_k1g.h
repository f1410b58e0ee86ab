// CZeptDecoderK1g: the trace decoder of generation-1 trace modules (versions 0x310 and 0x320).
#pragma once

#include "trace_decoder.h"

namespace zept {

// The group_opoint cells of generation 1, in order.
enum : int32_t {
    k1g_cell_tcx = 0,   // CPU observation block TCX
    k1g_cell_tcy = 1,   // CPU observation block TCY
    k1g_cell_sri1 = 2,  // first half of the SRI-bus data-trace units
    k1g_cell_sri2 = 3,  // second half of the SRI-bus data-trace units
    k1g_cell_count = 4
};

class CZeptDecoderK1g final : public CZeptDecoder {
public:
    CZeptDecoderK1g() : CZeptDecoder(k1g_cell_count) {}

    // The generation-1 table; block size 1024 for a mini module, else 4096.
    void build_message_definitions() override;

    // True for the program-trace units PTU_TCX (12) and PTU_TCY (20).
    bool is_program_trace_source(uint16_t source) const override;

    // Sets the four cells from the ZEPT_MUX register value (`mux_first`); `mux_second` is not used.
    // With the mini-module flag only the TCX cell is set. Fields with unlisted values leave their
    // cell unchanged.
    void apply_source_mux(uint32_t mux_first, uint32_t mux_second) override;
};

}  // namespace zept
