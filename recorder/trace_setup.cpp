#include "trace_setup.h"

#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/zeptc_record.h"
#include "config_model/refusal_texts.h"
#include "trace_module_registers.h"

namespace zept::recorder {

namespace {

constexpr uint32_t fifo_top_not_given = 0xF0000000u;
constexpr uint32_t k3g_window = 0x200000;
constexpr uint32_t k3g_tbuf_offset = 0x10000;
// FIFO top of a generation-3 module: its reset value when the module exists but the record does not
// list it, and the value standing for an absent module.
constexpr uint32_t k3g_fifo_top_reset = 0xFFF;
constexpr uint32_t k3g_fifo_top_absent = 31;

// The CPU-observation-block count of a generation-3 configuration: that of its device when the
// device is a known generation-3 device, else that of the family record.
const DeviceDescriptor* k3g_rules(const zeptl_zeptc_st& config, const DeviceDescriptor* family) {
    const DeviceDescriptor* device = find_device_descriptor(config.device_type);
    return device->generation == 3 ? device : family;
}

// Where the device's XTM lies, as its record gives it: the trace memory plus the XTM's offset; for
// a device whose record places no XTM, the EMEM region of the profile that serves the record.
uint32_t xtm_address(uint32_t device_type, const TraceModuleProfile& emem) {
    const DeviceDescriptor* device = find_device_descriptor(device_type);
    const DeviceTraceMemory* memory = device_trace_memory(device);
    if (!places_xtm(memory)) return emem.emem_region_address;
    return device_profile(*device, device_type).trace_mem_base + memory->xtm_offset;
}

// Where a read-out reads the trace RAM of a mini module: that of the device's mini record, else
// that of the configuration's record (0 when neither is a mini module's).
uint32_t mini_trace_ram_address(uint32_t device_type, const DeviceDescriptor& config_record) {
    for (const DeviceDescriptor* r : {find_mini_device_descriptor(device_type), &config_record}) {
        if (const DeviceModuleWindow* window = device_module_window(r))
            return trace_ram_read_address(*window);
    }
    return 0;
}

}  // namespace

uint32_t set_config(TraceConfig& tc, const zeptl_zeptc_st* config, const zeptl_zeptc_st* cleanup,
                    const char** text) {
    tc.valid = false;
    if (config == nullptr || cleanup == nullptr) {
        *text = text_null_pointer;
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    if (!zeptc_record_fits(*config) || !zeptc_record_fits(*cleanup)) {
        *text = text_record_counts;
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    // The new copies and their setup are worked out aside and kept only when the configuration is
    // accepted: a refused one changes nothing of the configuration that a running recording was
    // started with (its read-out and its clean-up). The copies are compact: header, num_reg
    // addresses, the values right behind them.
    auto new_config = std::make_shared<zeptl_zeptc_st>(*config);
    auto new_cleanup = std::make_shared<zeptl_zeptc_st>(*cleanup);
    compact_zeptc(*new_config);
    compact_zeptc(*new_cleanup);
    // The setup follows from this record alone: a register the record does not write has its reset
    // value, whatever a configuration before wrote there.
    TraceSetup s{};
    s.config_descriptor = find_device_descriptor(new_config->zept_device);
    uint32_t rc = 0;
    switch (trace_module_kind_of_record(*s.config_descriptor, new_config->zept_device)) {
        case TraceModuleKind::k3g:
        case TraceModuleKind::k3g_a_step: rc = parse_trace_setup_k3g(*new_config, s, text); break;
        case TraceModuleKind::none:
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k1g_mini:
        case TraceModuleKind::k2g_full:
        case TraceModuleKind::k2g_mini: rc = parse_trace_setup_k1g2g(*new_config, s, text); break;
    }
    if (rc != 0) return rc;
    tc.config = std::move(new_config);
    tc.cleanup = std::move(new_cleanup);
    tc.setup = s;
    tc.valid = true;
    return 0;
}

uint32_t parse_trace_setup_k1g2g(const zeptl_zeptc_st& config, TraceSetup& s, const char** text) {
    const DeviceDescriptor* d = s.config_descriptor;
    // The EMEM of the profile that serves the record (a record without a module: the full module
    // of its chip generation; the "Unknown" record: generation 2's).
    const TraceModuleProfile& emem = emem_profile(*d, config.zept_device);
    s.emem_control_base = emem.emem_control_base;
    s.emem_trace_base = emem.trace_mem_base;
    s.emem_region_address = xtm_address(config.device_type, emem);
    s.reduced_ram_address = mini_trace_ram_address(config.device_type, *d);
    const uint32_t tile_size = emem.emem_tile_size;
    const uint32_t base = d->zept_base;

    uint32_t fifo_top = fifo_top_not_given;
    uint32_t evt23 = 0, act29 = 0, act31 = 0, ccl14 = 0, lmt14 = 0;
    bool emem_configured = false;
    for (uint32_t i = 0; i < config.num_reg; ++i) {
        const uint32_t address = config.reg_data[i];
        const uint32_t value = config.reg_data[config.vsi + i];
        if ((address & 0xFFFFFF00u) == s.emem_control_base) {
            emem_configured = true;
            if ((address & 0xFF) == 0x20 && value != 0 && s.buffer_kind == 0)
                s.buffer_kind = buffer_kind_emem_tiles;
        }
        if (address - base < 0x8000u) {
            switch (address - base) {
                case k12g_regs::zept_fifobot.offset: s.fifo_bottom = value; break;
                case k12g_regs::zept_fifopre.offset: s.fifo_previous = value; break;
                case k12g_regs::zept_fifotop.offset: fifo_top = value; break;
                case k12g_regs::zept_mcxevt23.offset: evt23 = value; break;
                case k12g_regs::zept_mcxact29.offset: act29 = value; break;
                case k12g_regs::zept_mcxact31.offset: act31 = value; break;
                case k12g_regs::zept_mcxccl14.offset: ccl14 = value; break;
                case k12g_regs::zept_mcxlmt14.offset: lmt14 = value; break;
                default: break;
            }
        }
    }
    s.fifo_bottom &= ~0xFFFu;
    s.fifo_top = fifo_top;
    if (fifo_top != fifo_top_not_given && fifo_top > s.fifo_bottom) {
        s.size_kb = (fifo_top - s.fifo_bottom + 1) / 1024;
    }
    if (s.size_kb == 0) {
        *text = "Invalid FIFOBOT and FIFOTOP configuration";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    const bool reduced = record_module_profile(*d).mini;
    const uint32_t low = act29 & 0xFFFF;
    if (act31 == 0 && low == 224) {
        s.trace_mode = trace_mode_stop_full;
    } else if (act31 == 0 && low == 160) {
        s.trace_mode = trace_mode_circular;
    } else if (act31 == 0 && low == 80) {
        s.trace_mode = trace_mode_fifo_gaps;
    } else if (low == 0 && act31 == 215 && ccl14 == 0x1110 && lmt14 == 0 && evt23 == 0xEFFFFFFFu) {
        s.trace_mode = trace_mode_fifo_suspend;
    } else if (reduced) {
        s.trace_mode = s.fifo_previous != 0 ? trace_mode_circular : trace_mode_stop_full;
    } else {
        s.trace_mode = trace_mode_unknown;
    }
    if (emem_configured && reduced) {
        *text = "Inconsistent configuration with EMEM SFRs for miniZEPT";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    if (!emem_configured && !reduced) {
        *text = "No EMEM configuration found in ZEPT configuration";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    if (!emem_configured) s.buffer_kind = buffer_kind_reduced_ram;
    s.offset_kb = s.fifo_bottom / 1024;
    if (s.buffer_kind == buffer_kind_emem_tiles) {
        s.trace_ram_address = s.emem_trace_base;
        s.tile_mask = 0;
        for (uint32_t tile = s.fifo_bottom / tile_size; tile <= fifo_top / tile_size; ++tile) {
            s.tile_mask |= 1u << (tile % 32);
        }
    } else if (s.buffer_kind == buffer_kind_reduced_ram) {
        s.trace_ram_address = s.reduced_ram_address;
    } else {
        s.buffer_kind = buffer_kind_emem_region;
        s.trace_ram_address = s.emem_region_address;
        s.tile_mask = 0x30000;
    }
    *text = nullptr;
    return 0;
}

uint32_t parse_trace_setup_k3g(const zeptl_zeptc_st& config, TraceSetup& s, const char** text) {
    const uint32_t base = s.config_descriptor->zept_base;
    const DeviceDescriptor* rules = k3g_rules(config, s.config_descriptor);
    const uint32_t blocks = rules->num_cpu_blocks;
    // Which modules the device has: 2 blocks module 1, 4 module 0, 6 both.
    const bool present0 = blocks != 2;
    const bool present1 = blocks != 4;
    uint32_t bottom[2] = {0, 0};
    uint32_t top[2] = {present0 ? k3g_fifo_top_reset : k3g_fifo_top_absent,
                       present1 ? k3g_fifo_top_reset : k3g_fifo_top_absent};
    uint32_t act29[2] = {0, 0};
    uint32_t trace_control = 0;
    uint32_t ram_address = 0;
    for (uint32_t i = 0; i < config.num_reg; ++i) {
        const uint32_t offset = config.reg_data[i] - base;
        const uint32_t value = config.reg_data[config.vsi + i];
        if (offset >= k3g_window) continue;
        const int module =
            offset >= second_module_offset && offset < 2 * second_module_offset ? 1 : 0;
        const bool present = module == 0 ? present0 : present1;
        const uint32_t reg = offset - (module == 1 ? second_module_offset : 0);
        if (reg == k12g_regs::zept_fifobot.offset) {
            bottom[module] = value;
        } else if (reg == k12g_regs::zept_fifotop.offset && present) {
            top[module] = value;
        } else if (reg == k12g_regs::zept_mcxact29.offset) {
            act29[module] = value;
        } else if (offset == k3g_regs::trif_tmectrl.offset) {
            trace_control = value;
        } else if (offset == k3g_regs::trif_tmebase.offset) {
            ram_address = value;
        }
    }
    s.trace_mode = trace_mode_unknown;
    // The mode is in the low byte; the bits above it hold other settings.
    const uint32_t mode_reg = act29[blocks > 2 ? 0 : 1] & 0xFF;
    switch (mode_reg) {
        case 224: s.trace_mode = trace_mode_stop_full; break;
        case 160: s.trace_mode = trace_mode_circular; break;
        case 80: s.trace_mode = trace_mode_fifo_gaps; break;
        case 0: s.trace_mode = trace_mode_fifo_suspend; break;
        default: break;
    }
    if (bottom[0] != 0 || bottom[1] != 0) {
        *text = "FIFOBOT should be 0 for TRIF and TBUF usage";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    s.fifo_bottom = 0;
    if (ram_address == 0) {
        s.buffer_kind = buffer_kind_k3g_tbuf;
        s.size_kb = (top[0] + top[1] + 2) / 1024;
        s.trace_ram_address = base + k3g_tbuf_offset;
    } else {
        s.buffer_kind = buffer_kind_k3g_ram;
        s.size_kb = trace_control >> 16;
        s.trace_ram_address = ram_address;
        uint32_t expected = (top[0] + 1) / 1024;
        if (rules->trace_buf_kb > 32) {
            if (top[0] != top[1]) {
                *text = "ZCTRL_RECBUF_RAM: FIFOTOP of ZEPT0 and ZEPT1 are inconsistent";
                return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
            }
            if (s.trace_mode == trace_mode_circular) expected *= 2;
        } else if (rules->trace_buf_kb == 16) {
            expected = (top[1] + 1) / 1024;
        }
        if (s.size_kb != expected) {
            *text = "ZCTRL_RECBUF_RAM: FIFOTOP and TMECTRL.SIZE are inconsistent";
            return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
        }
    }
    if (s.size_kb == 0) {
        *text = "Configured trace size is 0KB";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    if (blocks > 4 && (act29[0] & 0xFF) != (act29[1] & 0xFF)) {
        *text = "MCXACT29 values of ZEPT0 and ZEPT1 are inconsistent";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    *text = nullptr;
    return 0;
}

}  // namespace zept::recorder
