// Fuzz target of zept_recorder_obx against an access server whose every answer comes from the
// input: a script of calls through the recorder's exports (device query, connect, configuration,
// trace buffer or file, one-shot recording with state queries and read-out, word, block and list
// access, reset, disconnect) runs against the stand-in of obx_fuzz_server.cpp, which replies from
// the rest of the input. Continuous starts fail at their second handle, so no thread runs.
//
// Checked besides the sanitizers: without a connected device the device exports answer "No device
// connected"; no recording starts on a device whose connect found no trace module; a FIFO read
// never reports more than asked; after the final stop and disconnect every handle the stand-in
// handed out is closed, and the trace file's data section holds whole 1 KB blocks (also after a
// read-out whose reads came back short: the state query and the stop can make the stand-in's reads
// of more than 8 bytes come back short without an error).
//
// Input: see fuzz_recorder_script.h.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_recorder_script.h"
#include "fuzz_support.h"
#include "obx_fuzz_server.h"
#include "tests/recorder/compact_record.h"
#include "zept_recorder_obx.h"

namespace {

using namespace zept::fuzz;

uint8_t g_trace_buffer[64 * 1024];
uint8_t g_block[128 * 1024];
uint32_t g_addresses[1100];
uint32_t g_values[1100];
mcd_core_con_info_st g_found[20];

uint32_t word_of(const uint8_t* a) {
    return uint32_t{a[0]} | uint32_t{a[1]} << 8 | uint32_t{a[2]} << 16 | uint32_t{a[3]} << 24;
}

// A configuration of one of the trace-module families with settings from the arguments, sized so
// that a read-out stays within a few hundred KB; and its clean-up record.
void set_config(const uint8_t* a) {
    static constexpr uint32_t modes[] = {224, 160, 80, 0};
    const uint32_t mode = modes[a[3] % 4];
    const bool suspend = (a[3] & 0x10) != 0;  // generations 1 and 2: the continuous suspend mode
    static constexpr uint32_t variants[] = {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                            ZEPTL_CRSV_CLEANUP};
    const uint32_t crsv = variants[a[6] % 4];
    std::vector<std::pair<uint32_t, uint32_t>> regs;
    uint32_t zept_device = 0, device_type = 0, base = 0;
    bool k3g = false;
    switch (a[0] % 6) {
        case 0:
        case 1: {
            k3g = true;
            zept_device = 0x0A30ED83;
            device_type = (a[4] & 0x20) != 0 ? 0x00226083 : 0x0022B083;
            base = 0xFA000000;
            uint32_t top = uint32_t{a[1]} | (a[2] & 0x7Fu) << 8;
            if (a[0] % 6 == 1) {
                const uint32_t kb = a[5] % 65;
                if ((a[4] & 0x40) == 0) top = kb * 1024 - 1;
                regs.push_back({base + 0x101040, kb << 16});
                regs.push_back({base + 0x101044, 0x90000000});
            }
            regs.push_back({base + 0x20C, top});
            regs.push_back({base + 0x4020C, top});
            if ((a[4] & 0x80) != 0) regs.push_back({base + 0x40204, 0x1000});
            regs.push_back({base + 0x8F4, mode});
            regs.push_back({base + 0x408F4, (a[4] & 1) != 0 ? modes[a[5] % 4] : mode});
            break;
        }
        case 2:
        case 3: {
            const bool k1g = a[0] % 6 == 3;
            zept_device = k1g ? 0x0A00ED83 : 0x0A20ED83;
            device_type = k1g ? 0x001E9083 : 0x00205083;
            base = k1g ? 0xF90E8000 : 0xFA010000;
            const uint32_t emem_control = k1g ? 0xF90E6020 : 0xFA006020;
            const uint32_t bottom = uint32_t{a[1]} << 12;
            const uint32_t top = bottom + ((a[2] & 0x3Fu) + 1) * 1024 - 1;
            if ((a[4] & 2) == 0) regs.push_back({emem_control, a[4] & 1});
            regs.push_back({base + 0x204, bottom});
            regs.push_back({base + 0x20C, top});
            if (suspend) {
                regs.push_back({base + 0x85C, 0xEFFFFFFF});
                regs.push_back({base + 0x8F4, 0});
                regs.push_back({base + 0x8FC, 215});
                regs.push_back({base + 0xAE0, 0x1110});
                regs.push_back({base + 0xAE4, 0});
            } else {
                regs.push_back({base + 0x8F4, mode});
            }
            break;
        }
        case 4:
            zept_device = device_type = 0x00206083;  // the reduced module
            base = 0xFB718000;
            regs.push_back({base + 0x204, (a[1] & 0x0Fu) << 12});
            regs.push_back({base + 0x208, a[4] & 1});
            regs.push_back({base + 0x20C, ((a[2] & 0x0Fu) + 1) * 4096 - 1});
            regs.push_back({base + 0x8F4, mode});
            break;
        default:
            zept_device = 0x0BADBAD0;
            regs.push_back({0x204, 0});
            regs.push_back({0x20C, 0xFFF});
            break;
    }
    // A halt-after-reset configuration ends with the start of CPU 0.
    if (crsv == ZEPTL_CRSV_HAR) regs.push_back({k3g ? 0xFA101010u : 0xF0000490u, 1});
    const zeptl_zeptc_st config = zept_test::make_record(zept_device, device_type, regs, crsv);
    const zeptl_zeptc_st cleanup =
        zept_test::make_record(zept_device, device_type, {{base + 4, 0}}, ZEPTL_CRSV_CLEANUP);
    zeptrl_set_zeptconfig(&config, &cleanup);
}

// The connected device has no trace module: its connect said so and left it connected.
bool g_no_trace_module = false;

void connect(const uint8_t* a) {
    static constexpr uint32_t types[] = {0,          0x0022B083, 0x00226083, 0x001E9083,
                                         0x00205083, 0x00206083, 0x0021D083};
    mcd_core_con_info_st request{};
    std::strcpy(request.host, (a[4] & 1) != 0 ? "remote" : "localhost");
    request.device_type = types[a[0] % (sizeof types / sizeof types[0])];
    if ((a[1] & 1) != 0) std::strcpy(request.acc_hw, "miniVarlock SN0001");
    if ((a[2] & 1) != 0) request.server_port = 5000;
    mcd_core_con_info_st connected{};
    const zeptl_return_et rc = zeptrl_connect_device((a[3] & 1) != 0 ? nullptr : &request,
                                                     (a[3] & 2) != 0 ? nullptr : &connected);
    // A refused second connect leaves the connected device as it was.
    if (rc == ZEPTL_RET_FUNCTION_USED_WRONGLY) return;
    const char* text = zeptrl_get_error();
    g_no_trace_module = rc == ZEPTL_RET_FUNCTION_FAILED && text != nullptr &&
                        std::strcmp(text, "Device has no on-chip trace HW") == 0;
}

// The trace file, closed: a data section holds whole blocks of trace.
void check_trace_file_blocks() {
    std::FILE* f = std::fopen(scratch_file().c_str(), "rb");
    if (f == nullptr) return;
    std::string text;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
    for (const char* keyword : {"\nSTART_OF_TDR\n", "\nSTART_OF_QBRX\n"}) {
        const size_t at = text.find(keyword);
        if (at == std::string::npos) continue;
        const size_t data = text.size() - at - std::strlen(keyword);
        check(data % 1024 == 0, "a trace file whose data section ends inside a block");
    }
}

void check_device_exports() {
    if (zeptrl_device_connected(nullptr) != nullptr) return;
    uint32_t value = 0;
    check(zeptrl_read(0, &value) == ZEPTL_RET_FUNCTION_USED_WRONGLY,
          "a device export without a device passed");
}

void run_step(const uint8_t* s) {
    const uint8_t* a = s + 1;
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    switch (s[0] % recorder_step_count) {
        case step_query_devices: {
            static const char* const hosts[] = {
                nullptr, "localhost", "",
                "0123456789012345678901234567890123456789012345678901234567890123"};
            uint32_t count = 0;
            zeptrl_qry_devices(hosts[a[0] % 4], a[1] % 21, &count, g_found);
            check(count <= a[1] % 21, "more devices than asked for");
            break;
        }
        case step_connect:
            connect(a);
            check_device_exports();
            break;
        case step_device_connected: {
            zeptrl_cplty_st cplty{};
            zeptrl_device_connected(&cplty);
            check_device_exports();
            break;
        }
        case step_set_config: set_config(a); break;
        case step_set_trace_buf: {
            static constexpr uint32_t sizes[] = {4, 8, 16, 64, 3, 6};
            zeptrl_set_trace_buf(g_trace_buffer, sizes[a[0] % 6]);
            break;
        }
        case step_open_trace_file: zeptrl_open_trace_file(scratch_file().c_str()); break;
        case step_start: {
            // No time limit: every input replays alike.
            const zeptrl_trace_state_st limits{a[1] % 8u, 0, a[2] % 2u};
            const zeptl_return_et rc = zeptrl_start_recording((a[0] & 1) != 0 ? nullptr : &limits);
            check(!(g_no_trace_module && rc == ZEPTL_RET_SUCCESS),
                  "a recording started on a device without a trace module");
            break;
        }
        case step_get_state:
            // The read-out a query may do meets short replies (a[2]), as the stop's does.
            obxfuzz_cut_reads((a[2] & 3u) * 256);
            zeptrl_get_recstate(&state, &ts);
            obxfuzz_cut_reads(0);
            break;
        case step_stop:
            obxfuzz_cut_reads((a[2] & 3u) * 256);
            zeptrl_stop_recording(&ts);
            obxfuzz_cut_reads(0);
            break;
        case step_word_access: {
            uint32_t value = word_of(a) ^ (uint32_t{a[4]} | uint32_t{a[5]} << 16);
            if ((a[6] & 0x80) != 0) {
                zeptrl_write(word_of(a), value);
            } else {
                zeptrl_read(word_of(a), &value);
            }
            break;
        }
        case step_block_access: {
            const uint32_t address = (a[4] & 1) != 0 ? uint32_t{a[0]} << 8 : word_of(a);
            const uint32_t bytes = (uint32_t{a[5]} | (a[6] & 0x7Fu) << 8) * 4 % sizeof g_block;
            uint32_t done = 0;
            if ((a[6] & 0x80) != 0) {
                zeptrl_write_block(address, g_block, bytes, &done);
            } else {
                zeptrl_read_block(address, g_block, bytes, &done);
            }
            check(done <= bytes, "more bytes done than asked for");
            break;
        }
        case step_list_access: {
            const uint16_t count =
                static_cast<uint16_t>((uint32_t{a[0]} | uint32_t{a[1]} << 8) % 1100);
            const uint32_t first = word_of(a + 2);
            for (uint16_t i = 0; i < count; ++i) {
                // Runs of neighbouring words, with a jump now and then.
                g_addresses[i] = first + 4u * i + ((i % 37u == 36u) ? 0x100u : 0u);
                g_values[i] = i;
            }
            uint16_t done = 0;
            if ((a[6] & 0x80) != 0) {
                zeptrl_write_list(g_addresses, g_values, count, &done);
            } else {
                zeptrl_read_list(g_addresses, g_values, count, &done);
            }
            check(done <= count, "more list elements done than asked for");
            break;
        }
        case step_reset: zeptrl_reset_device(a[0] & 1); break;
        case step_disconnect:
            zeptrl_disconnect_device();
            g_no_trace_module = false;
            break;
        case step_read_fifo: {
            uint32_t kb = 0;
            const uint32_t wanted = a[0] % 65;
            zeptrl_get_data_from_fifo(g_trace_buffer, wanted, &kb);
            check(kb <= wanted, "more FIFO data than asked for");
            break;
        }
        default: break;
    }
}

bool start_library() {
    obxfuzz_begin(nullptr, 0);
    return zeptrl_lib_init(3) == ZEPTL_RET_SUCCESS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = start_library();
    check(started, "zeptrl_lib_init failed");
    Input in(data, size);
    const unsigned steps = in.byte() % (recorder_max_steps + 1);
    uint8_t script[recorder_max_steps][recorder_step_bytes] = {};
    for (unsigned s = 0; s < steps; ++s) {
        for (unsigned k = 0; k < recorder_step_bytes; ++k) script[s][k] = in.byte();
    }
    obxfuzz_begin(in.rest(), in.rest_size());
    g_no_trace_module = false;
    // Each input starts without configuration.
    zeptrl_set_zeptconfig(nullptr, nullptr);
    for (unsigned s = 0; s < steps; ++s) run_step(script[s]);
    zeptrl_trace_state_st ts{};
    zeptrl_stop_recording(&ts);
    zeptrl_disconnect_device();
    uint32_t state = 0;
    zeptrl_get_recstate(&state, &ts);  // closes a trace file still open
    check(obxfuzz_open_handles() == 0, "handles left open after the stop and the disconnect");
    check_trace_file_blocks();
    return 0;
}
