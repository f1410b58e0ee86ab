// CZeptDecoderK2g: the trace decoder of generation-2 trace modules (versions 0x410 and 0x420).
#pragma once

#include "trace_decoder.h"

namespace zept {

// The group_opoint cells of generation 2, in order.
enum : int32_t {
    k2g_cell_tcx = 0,
    k2g_cell_tcy = 1,
    k2g_cell_tcz = 2,
    k2g_cell_sri1 = 3,
    k2g_cell_sri2 = 4,
    k2g_cell_count = 5
};

class CZeptDecoderK2g final : public CZeptDecoder {
public:
    CZeptDecoderK2g() : CZeptDecoder(k2g_cell_count) {}

    // The generation-2 table; block size 1024 for a mini module, else 4096.
    void build_message_definitions() override;

    // True for the program-trace units PTU_TCZ (5), PTU_TCX (12) and PTU_TCY (20).
    bool is_program_trace_source(uint16_t source) const override;

    // Sets the five cells afresh from ZEPT_MUX (`mux_first`) and ZEPT_MUX_TC_RC (`mux_second`, a
    // 2-bit selector per core). The mini-module flag does not change the mapping.
    void apply_source_mux(uint32_t mux_first, uint32_t mux_second) override;
};

}  // namespace zept
