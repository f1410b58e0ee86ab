// Helpers of the recording tests: configurator records through zept_configurator's C interface,
// hand-made compact records, file and write-log helpers, and the fixture that stops whatever
// recording a test left running.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "compact_record.h"
#include "recorder_library.h"
#include "tests/temp_file.h"
#include "zept_configurator.h"

namespace zept_test {

inline constexpr uint32_t k3g_base = 0xFA000000;
inline constexpr uint32_t k2g_base = 0xFA010000;
inline constexpr uint32_t mem_tbuf = 4;
inline constexpr uint32_t mem_ram = 8;
inline constexpr uint32_t ram_buffer_address = 0x90000000;
inline constexpr const char* expected_text_write_file = "Could not write trace file";

struct Configurator {
    void* handle = dlopen(ZEPT_CONFIGURATOR_LIB, RTLD_NOW | RTLD_LOCAL);
    decltype(&zeptcl_init) init = fn<decltype(&zeptcl_init)>("zeptcl_init");
    decltype(&zeptcl_get_zeptconfig) get =
        fn<decltype(&zeptcl_get_zeptconfig)>("zeptcl_get_zeptconfig");
    decltype(&zeptcl_get_recbuf) get_recbuf = fn<decltype(&zeptcl_get_recbuf)>("zeptcl_get_recbuf");
    decltype(&zeptcl_set_recbuf) set_recbuf = fn<decltype(&zeptcl_set_recbuf)>("zeptcl_set_recbuf");

    template <typename F>
    F fn(const char* name) {
        return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
};

inline Configurator& conf() {
    static Configurator c;
    return c;
}

struct Records {
    zeptl_zeptc_st config{};
    zeptl_zeptc_st cleanup{};
};

// The configurator's records of its current configuration in `variant`.
inline Records exported_records(zeptl_crsv_et variant = ZEPTL_CRSV_HOT) {
    Records out;
    const zeptl_zeptc_st* config = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    EXPECT_EQ(conf().get(variant, &config, &cleanup), ZEPTL_RET_SUCCESS);
    if (config != nullptr) out.config = *config;
    if (cleanup != nullptr) out.cleanup = *cleanup;
    return out;
}

// The configurator's records of a device whose recording buffer is the trace buffer in `recbuf`
// (`memory` mem_ram: `ram_kb` KB of system RAM at ram_buffer_address).
inline Records configurator_records(uint32_t device, uint32_t recbuf,
                                    zeptl_crsv_et variant = ZEPTL_CRSV_HOT,
                                    uint32_t memory = mem_tbuf, uint32_t ram_kb = 64) {
    EXPECT_NE(conf().handle, nullptr) << dlerror();
    EXPECT_EQ(conf().init(device), ZEPTL_RET_SUCCESS);
    zctrl_recbuf_ctrl_st rb{};
    conf().get_recbuf(&rb);
    rb.zctrl_recbuf = recbuf;
    rb.zctrl_tritra = 0;
    rb.trace_memory = memory;
    if (memory == mem_ram) {
        rb.base_addr = ram_buffer_address;
        rb.size_kb = ram_kb;
    }
    EXPECT_EQ(conf().set_recbuf(&rb), ZEPTL_RET_SUCCESS);
    return exported_records(variant);
}

// Generation 3, both modules, 32 KB of trace buffer, stop when full.
inline zeptl_zeptc_st k3g_tbuf(uint32_t crsv = ZEPTL_CRSV_HOT, uint32_t last = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> regs = {
        {0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 0xE0}, {0xFA0408F4, 0xE0}};
    if (last != 0) regs.push_back({last, 1});
    return make_record(0x0A30ED83, qv3fx_id, regs, crsv);
}

// Generation 2, full module: 32 KB of trace in EMEM tiles 0 and 1 from offset 0xF8 KB, which
// lies at k2g_trace_at.
inline constexpr uint32_t k2g_trace_at = 0xB9000000 + 0xF8 * 1024;
inline zeptl_zeptc_st k2g_stop_full_32k() {
    return make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x45FFF}, {0xFA0108F4, 0xE0}});
}

inline const zeptl_zeptc_st& k3g_cleanup() {
    static const zeptl_zeptc_st r =
        make_record(0x0A30ED83, qv3fx_id, {{0xFA000004, 0}, {0xFA040004, 0}});
    return r;
}

template <typename F>
bool eventually(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

using zept::test::scratch_dir;
using zept::test::scratch_file;

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The bytes of a trace file's data section (after its keyword line), or none when the file has
// none.
inline std::string data_section(const std::string& file,
                                const char* keyword = "\nSTART_OF_QBRX\n") {
    const size_t at = file.find(keyword);
    return at == std::string::npos ? std::string() : file.substr(at + std::strlen(keyword));
}

inline std::vector<std::pair<uint32_t, uint32_t>> writes_of(
    const std::vector<obxsim_log_entry>& log) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const obxsim_log_entry& e : log) out.push_back({e.address, e.value});
    return out;
}

inline std::vector<std::pair<uint32_t, uint32_t>> pairs_of(const zeptl_zeptc_st& r,
                                                           uint32_t skip_last = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i + skip_last < r.num_reg; ++i)
        out.push_back({r.reg_data[i], r.reg_data[r.vsi + i]});
    return out;
}

// Lowers the process's file-size limit (writes beyond it fail with EFBIG instead of a signal) and
// restores it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previous_signal_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previous_signal_);
    }

private:
    rlimit previous_{};
    sighandler_t previous_signal_ = SIG_DFL;
};

class Recording : public RecorderTest {
protected:
    void TearDown() override {
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
        RecorderTest::TearDown();
    }

    // Connects a generation-3 device with both modules' status words.
    void connect_k3g(uint32_t status0 = 0, uint32_t status1 = 0) {
        connect(qv3fx_id);
        sim().set_module_status(k3g_base + 0x210, status0);
        sim().set_module_status(k3g_base + 0x40210, status1);
    }

    // A file of the run's scratch folder named after the test (parameterised names carry a '/').
    std::string path(const char* name) const {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        return scratch_file(test + name);
    }

    std::vector<uint8_t> buffer = std::vector<uint8_t>(64 * 1024);
};

}  // namespace zept_test
