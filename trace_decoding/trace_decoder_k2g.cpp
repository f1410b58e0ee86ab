// Generation-2 trace decoder: program-trace sources and the mapping of the source multiplexers.
#include "trace_decoder_k2g.h"

#include "zept_types.h"

namespace zept {

void CZeptDecoderK2g::build_message_definitions() {
    load_message_table(k2g_message_table, mini() ? 1024 : 4096);
}

bool CZeptDecoderK2g::is_program_trace_source(uint16_t source) const {
    return source == 5 || source == 12 || source == 20;
}

void CZeptDecoderK2g::apply_source_mux(uint32_t mux_first, uint32_t mux_second) {
    const uint32_t m = mux_first;
    // core[n] is what core n maps to, shared by every field that names a core.
    uint32_t core[6];
    for (uint32_t n = 0; n < 6; ++n) {
        // Each core is seen either at the core itself or on its SRI side, or not at all.
        const uint32_t f = (mux_second >> (2 * n)) & 3;
        // Field n is bits 2n to 2n+1 of mux_second: 0 or 1 gives CPU0+n, 2 gives SRICPU0+n, 3
        // gives 0. For example, mux_second = 0x8 sets core[1] to SRICPU1.
        core[n] = f <= 1 ? ZCTRL_OPOINT_CPU0 + n : f == 2 ? ZCTRL_OPOINT_SRICPU0 + n : 0;
    }

    uint32_t* cell = cells();
    // All cells are cleared first, so a field with an unlisted code yields 0 rather than a value
    // from an earlier call.
    for (uint32_t i = 0; i < k2g_cell_count; ++i) cell[i] = 0;

    // Bit 28 alone enables TCZ, which can only show core 0.
    if (m & (1u << 28)) cell[k2g_cell_tcz] = core[0];

    const uint32_t tcx = m & 0xF;
    // Codes 1-6 pick core[code-1], so tcx = 3 gives core[2].
    if (tcx >= 1 && tcx <= 6)
        cell[k2g_cell_tcx] = core[tcx - 1];
    else if (tcx == 9)
        cell[k2g_cell_tcx] = ZCTRL_OPOINT_LMU0;
    else if (tcx == 10)
        cell[k2g_cell_tcx] = ZCTRL_OPOINT_OLDA;
    else if (tcx == 12)
        cell[k2g_cell_tcx] = ZCTRL_OPOINT_SPU0;
    else if (tcx == 13)
        cell[k2g_cell_tcx] = ZCTRL_OPOINT_OTGB;
    else if (tcx == 14)
        cell[k2g_cell_tcx] = ZCTRL_OPOINT_OTGBM;

    const uint32_t tcy = (m >> 8) & 0xF;
    // Bits 8-11 use the same core numbering as TCX, with their own list of other units.
    if (tcy >= 1 && tcy <= 6)
        cell[k2g_cell_tcy] = core[tcy - 1];
    else if (tcy == 11)
        cell[k2g_cell_tcy] = ZCTRL_OPOINT_DMA;
    else if (tcy == 12)
        cell[k2g_cell_tcy] = ZCTRL_OPOINT_SPU1;
    else if (tcy == 13)
        cell[k2g_cell_tcy] = ZCTRL_OPOINT_OTGB;
    else if (tcy == 14)
        cell[k2g_cell_tcy] = ZCTRL_OPOINT_OTGBM;

    // Bits 16-19 can name only cores 2 and 4 (codes 3 and 5).
    switch ((m >> 16) & 0xF) {
        case 3: cell[k2g_cell_sri1] = core[2]; break;
        case 5: cell[k2g_cell_sri1] = core[4]; break;
        case 9: cell[k2g_cell_sri1] = ZCTRL_OPOINT_LMU0; break;
        case 10: cell[k2g_cell_sri1] = ZCTRL_OPOINT_OLDA; break;
        case 12: cell[k2g_cell_sri1] = ZCTRL_OPOINT_SPU0; break;
        case 13: cell[k2g_cell_sri1] = ZCTRL_OPOINT_OTGB; break;
        default: break;
    }

    // Bits 24-27 can name only cores 3 and 5 (codes 4 and 6), sitting just below the TCZ enable
    // bit.
    switch ((m >> 24) & 0xF) {
        case 4: cell[k2g_cell_sri2] = core[3]; break;
        case 6: cell[k2g_cell_sri2] = core[5]; break;
        case 11: cell[k2g_cell_sri2] = ZCTRL_OPOINT_DMA; break;
        case 12: cell[k2g_cell_sri2] = ZCTRL_OPOINT_SPU1; break;
        default: break;
    }
}

}  // namespace zept
