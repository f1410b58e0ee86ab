// Generation-1 trace decoder: program-trace sources and the mapping of the source multiplexer.
#include "trace_decoder_k1g.h"

#include "config_model/catalogue/device_catalogue.h"
#include "zept_types.h"

namespace zept {

void CZeptDecoderK1g::build_message_definitions() {
    // Only the block size depends on the mini-module flag; the table is the same for both.
    load_message_table(k1g_message_table, mini() ? 1024 : 4096);
}

bool CZeptDecoderK1g::is_program_trace_source(uint16_t source) const {
    return source == 12 || source == 20;
}

void CZeptDecoderK1g::apply_source_mux(uint32_t mux_first, uint32_t) {
    const uint32_t m = mux_first;
    uint32_t* cell = cells();

    // Bits 16-18 select the TCX cell: 1-3 give CPU0-CPU2, and 0 or 4-7 leave the cell as it was (m
    // = 0x00020000 gives CPU1).
    switch ((m >> 16) & 7) {
        case 1: cell[k1g_cell_tcx] = ZCTRL_OPOINT_CPU0; break;
        case 2: cell[k1g_cell_tcx] = ZCTRL_OPOINT_CPU1; break;
        case 3: cell[k1g_cell_tcx] = ZCTRL_OPOINT_CPU2; break;
        default: break;
    }
    // A mini module stops here, so its TCY and SRI cells keep whatever they held before this call.
    if (mini()) return;

    // Bits 20-22 select TCY; code 1 is not listed, so CPU0 never appears in this cell.
    switch ((m >> 20) & 7) {
        case 2: cell[k1g_cell_tcy] = ZCTRL_OPOINT_CPU1; break;
        case 3: cell[k1g_cell_tcy] = ZCTRL_OPOINT_CPU2; break;
        case 4: cell[k1g_cell_tcy] = ZCTRL_OPOINT_OTGB; break;
        default: break;
    }

    // A device with its flash ports paired (its catalogue row says so) reports the pairs.
    const bool paired = device_paired_flash(device_type());
    // Codes 7 and 8 of both SRI fields use this pair, so a paired device reports PF01/PF23 where
    // others report PF0/PF1.
    const uint32_t pf_first = paired ? ZCTRL_OPOINT_PMU_PF01 : ZCTRL_OPOINT_PMU_PF0;
    const uint32_t pf_second = paired ? ZCTRL_OPOINT_PMU_PF23 : ZCTRL_OPOINT_PMU_PF1;

    // Bits 0-3 select the first SRI cell; code 0 and other unlisted codes leave it unchanged, so
    // CPU0 is never set here.
    switch (m & 0xF) {
        case 1: cell[k1g_cell_sri1] = ZCTRL_OPOINT_SRICPU1; break;
        case 2: cell[k1g_cell_sri1] = ZCTRL_OPOINT_SRICPU2; break;
        case 4: cell[k1g_cell_sri1] = ZCTRL_OPOINT_SRI_LMU; break;
        case 6: cell[k1g_cell_sri1] = ZCTRL_OPOINT_PMU_DF; break;
        case 7: cell[k1g_cell_sri1] = pf_first; break;
        case 8: cell[k1g_cell_sri1] = pf_second; break;
        case 15: cell[k1g_cell_sri1] = ZCTRL_OPOINT_XBAR; break;
        default: break;
    }

    // Bits 8-11 select the second SRI cell. Unlike the other fields, an unlisted code clears it to
    // 0, and only 14 keeps the old value (m = 0x00000300 gives 0).
    switch ((m >> 8) & 0xF) {
        case 0: cell[k1g_cell_sri2] = ZCTRL_OPOINT_SRICPU0; break;
        case 1: cell[k1g_cell_sri2] = ZCTRL_OPOINT_SRICPU1; break;
        case 2: cell[k1g_cell_sri2] = ZCTRL_OPOINT_SRICPU2; break;
        case 4: cell[k1g_cell_sri2] = ZCTRL_OPOINT_SRI_LMU; break;
        case 6: cell[k1g_cell_sri2] = ZCTRL_OPOINT_PMU_DF; break;
        case 7: cell[k1g_cell_sri2] = pf_first; break;
        case 8: cell[k1g_cell_sri2] = pf_second; break;
        case 14: break;
        default: cell[k1g_cell_sri2] = 0; break;
    }
}

}  // namespace zept
