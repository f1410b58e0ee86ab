// Completeness of every concrete generation-1 device with a full module, driven by the catalogue's
// rows: a recording buffer asked for in the XTM is configured where the device's record places
// it (or in the TCM of a device without XTM, whose configuration then writes no XTM tile
// register), and a one-shot recording through the simulated access server reads it out from the
// configured buffer's first address, as the access window reaches it.
#include <cstdio>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/device_table.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "recorder/trace_module_registers.h"
#include "recording_helpers.h"

namespace zept_test {
namespace {

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// The concrete devices whose main module is a full module of generation 1.
std::vector<uint32_t> generation1_full_devices() {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < zept::device_row_count; ++i) {
        const zept::DeviceRow& row = zept::device_rows[i];
        if (!row.generic && zept::trace_module_kind(row.id, 0) == zept::TraceModuleKind::k1g_full)
            out.push_back(row.id);
    }
    return out;
}

// The value the record writes last to `address`, and whether it writes it at all.
bool written(const zeptl_zeptc_st& r, uint32_t address, uint32_t* value) {
    bool found = false;
    for (const auto& [a, v] : pairs_of(r)) {
        if (a != address) continue;
        found = true;
        *value = v;
    }
    return found;
}

class Generation1Completeness : public Recording {};

TEST_F(Generation1Completeness, XtmBufferIsReadOutWhereItIsConfigured) {
    const std::vector<uint32_t> devices = generation1_full_devices();
    ASSERT_FALSE(devices.empty());
    const zept::TraceModuleProfile& k1g =
        zept::trace_module_profile(zept::TraceModuleKind::k1g_full);
    const uint32_t tile_config_xtm = k1g.emem_control_base + 64;  // EMEM_TILECONFIGXM
    for (const uint32_t id : devices) {
        const zept::DeviceDescriptor* d = zept::find_device_descriptor(id);
        const zept::DeviceTraceMemory* memory = zept::device_trace_memory(d);
        ASSERT_NE(memory, nullptr);
        const bool xtm = !memory->xtm_absent;
        SCOPED_TRACE(hex(id) + (xtm ? " with XTM" : " without XTM"));

        // 8 KB in the XTM on a device with one; a device without refuses it, and takes it in
        // the TCM (from 4 KB on, so that the configuration writes its FIFOBOT).
        ASSERT_EQ(conf().init(id), ZEPTL_RET_SUCCESS);
        zctrl_recbuf_ctrl_st asked{xtm ? 0u : 4u,    8, 0, ZCTRL_RECBUF_STOP_FULL,
                                   ZCTRL_TRITRA_END, 2};
        if (!xtm) {
            ASSERT_EQ(conf().set_recbuf(&asked), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
            asked.trace_memory = 1;
        }
        ASSERT_EQ(conf().set_recbuf(&asked), ZEPTL_RET_SUCCESS);
        zctrl_recbuf_ctrl_st buffer_set{};
        ASSERT_EQ(conf().get_recbuf(&buffer_set), ZEPTL_RET_SUCCESS);
        EXPECT_EQ(buffer_set.trace_memory, xtm ? 2u : 1u);
        const zeptl_zeptc_st* config = nullptr;
        const zeptl_zeptc_st* cleanup = nullptr;
        ASSERT_EQ(conf().get(ZEPTL_CRSV_HOT, &config, &cleanup), ZEPTL_RET_SUCCESS);
        const Records r{*config, *cleanup};
        uint32_t value = 0;
        EXPECT_EQ(written(r.config, tile_config_xtm, &value), xtm) << "EMEM_TILECONFIGXM";
        uint32_t bottom = 0;
        ASSERT_TRUE(
            written(r.config, d->zept_base + zept::k12g_regs::zept_fifobot.offset, &bottom));
        // The buffer's first byte: the start of its trace memory plus its FIFO address.
        const uint32_t first = buffer_set.base_addr + bottom;

        reset_world();
        connect(id);
        sim().set_module_status(d->zept_base + 0x210, 1);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        sim().log_clear();
        sim().set_module_status(d->zept_base + 0x210, 0x2001);
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(ts.trace_size_kb, 8u);
        // The read-out's first read of trace memory, in the window's space and address.
        const obxsim_log_entry* read = nullptr;
        const std::vector<obxsim_log_entry> log = sim().calls(OBXSIM_ACCESS);
        for (const obxsim_log_entry& e : log) {
            if (e.write == 0 && e.size > 4) {
                read = &e;
                break;
            }
        }
        ASSERT_NE(read, nullptr) << "no trace memory read";
        EXPECT_EQ(read->space, 1u);
        EXPECT_EQ(hex(read->address), hex((first & 0x3FFFFFu) | 0xAF000000u))
            << "configured at " << hex(first);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    }
}

}  // namespace
}  // namespace zept_test
