// The trace FIFO of generations 1 and 2 in continuous recordings, through the recorder's C
// interface against the simulated access server: the end of a recording keeps the FIFO only up to
// its fill, a configuration whose FIFO the recording thread does not drain is refused, and a start
// whose FIFO restart fails is a failed start. Also run under ThreadSanitizer.
#include "continuous_failed_read.h"
#include "decoder_library.h"

namespace zept_test {
namespace {

class ContinuousFifo : public ContinuousFailedRead {
protected:
    // Sets the configurator's records of the connected device in the continuous mode `recbuf`;
    // opens `file` when it is not empty.
    static void configure(uint32_t id, uint32_t recbuf, const std::string& file) {
        configure(configurator_records(id, recbuf), file);
    }
    // Sets the records `r`; opens `file` when it is not empty.
    static void configure(const Records& r, const std::string& file) {
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        if (!file.empty()) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        }
    }

    // After a failed or refused start: nothing runs (the connection's one handle), the trace
    // module is free (its OCS register at `ocs`), the state is 0 and no trace file is open (a
    // trace buffer is accepted).
    void expect_nothing_left(uint32_t ocs) {
        EXPECT_NE(rec().device_connected(nullptr), nullptr);
        EXPECT_EQ(sim().open_handles(), 1);
        EXPECT_EQ(sim().peek(ocs), 0u);
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
    }

    // Connects the device and starts the configurator's continuous recording in `recbuf` with the
    // size limit `limit_kb` (0: none) into the ring or, with `to_file`, into a trace file, whose
    // name goes to `file` (empty for the ring). False when the start failed.
    bool start_limited(const FifoDevice& d, uint32_t recbuf, bool to_file, uint32_t limit_kb,
                       std::string* file) {
        connect_with_fifo(d);
        *file = to_file ? path(".zept") : std::string();
        configure(d.id, recbuf, *file);
        const zeptrl_trace_state_st stop_at{limit_kb, 0, 0};
        const zeptl_return_et rc = rec().start_recording(&stop_at);
        EXPECT_EQ(rc, ZEPTL_RET_SUCCESS) << error_text();
        return rc == ZEPTL_RET_SUCCESS;
    }
};

// The two continuous modes.
struct ContinuousMode {
    const char* name;
    uint32_t recbuf;
};
constexpr ContinuousMode continuous_modes[] = {{"with trace gaps", ZCTRL_RECBUF_FIFO_IFTG},
                                               {"suspending", ZCTRL_RECBUF_FIFO_IFSD}};

// `bytes` bytes of trace, byte i being i % 251 + 1.
std::string counting_stream(size_t bytes) {
    std::string stream(bytes, '\0');
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>(i % 251 + 1);
    return stream;
}

// The device produces its trace in steps of at most a half (8 KB), the recording thread taking
// every half the device completed, then the recording is stopped (or ends at its size limit). The
// ring or the trace file holds exactly the trace produced (up to the limit), in order, its last
// block completed with zero bytes: nothing of the FIFO's memory behind its fill, which holds
// never-written memory, the start's 0xFF marks at the FIFO's end, or the trace of the lap before.
TEST_F(ContinuousFifo, EndKeepsTheFifoUpToItsFill) {
    struct Row {
        const char* name;
        std::vector<uint32_t> steps;  // bytes produced by each step
        uint32_t limit_kb;            // size limit (0: none)
        uint32_t kept;                // bytes of trace kept
    };
    const Row rows[] = {
        {"4 KB", {0x1000}, 0, 0x1000},
        {"4.5 KB", {0x1200}, 0, 0x1200},
        {"8 KB", {0x2000}, 0, 0x2000},
        {"12 KB", {0x2000, 0x1000}, 0, 0x3000},
        {"15.75 KB, up to the start's marks", {0x2000, 0x1F00}, 0, 0x3F00},
        {"16 KB, one lap", {0x2000, 0x2000}, 0, 0x4000},
        {"28 KB, the lap before behind the fill", {0x2000, 0x2000, 0x2000, 0x1000}, 0, 0x7000},
        {"size limit 4 KB of 8 KB", {0x2000}, 4, 0x1000},
        {"size limit 12 KB of 16 KB", {0x2000, 0x2000}, 12, 0x3000},
    };
    const std::string stream = counting_stream(0x7000);
    for (const FifoDevice& d : fifo_devices) {
        for (const ContinuousMode& mode : continuous_modes) {
            for (const Row& row : rows) {
                for (const bool to_file : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << d.name << ", " << mode.name << ", " << row.name
                                 << (to_file ? ", into a file" : ", into the ring"));
                    std::string file;
                    ASSERT_TRUE(start_limited(d, mode.recbuf, to_file, row.limit_kb, &file));
                    uint32_t produced = 0;
                    for (const uint32_t n : row.steps) {
                        sim().produce(stream.data() + produced, n);
                        produced += n;
                        uint32_t taken_kb = produced / 0x2000 * 8;
                        if (row.limit_kb != 0) taken_kb = std::min(taken_kb, row.limit_kb);
                        ASSERT_TRUE(eventually([&] { return running_kb() >= taken_kb; }));
                    }
                    zeptrl_trace_state_st ts{};
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    const uint32_t kb = (row.kept + 1023) / 1024;
                    EXPECT_EQ(ts.trace_size_kb, kb);
                    std::string expected = stream.substr(0, row.kept);
                    expected.resize(size_t{kb} * 1024, '\0');
                    const std::string got = kept_trace(file, "\nSTART_OF_TDR\n");
                    EXPECT_EQ(got.size(), expected.size());
                    EXPECT_TRUE(got == expected);
                }
            }
        }
    }
}

// A size limit that is no whole number of halves (8 KB): the device produces past it in the half
// it writes and then goes quiet, so that no further half completes. The recording ends on its own
// at the limit, as on generation 3: a state query finds state 0 with code 0 and the limit's size,
// the ring or the trace file holds exactly the limit's KB of the trace, in order, and the stop
// reports the same. On the devices of generations 1 and 2 with the FIFO in their EMEM, in both
// continuous modes.
TEST_F(ContinuousFifo, SizeLimitWithinAHalfEndsTheRecording) {
    const FifoDevice devices[] = {
        fifo_devices[0],
        fifo_devices[1],
        {"QV2Bx", qv2bx_id, k2g_base, k2g_base, 0x3E000, 0xB943E000, 0xB943E000},
        {"QV1CxED", qv1cx_id, 0xF90E8000, 0xF00E8000, 0xE000, 0xAF10E000, 0x9F10E000},
    };
    const struct Row {
        const char* name;
        uint32_t produced;  // bytes the device produces
        uint32_t limit_kb;
    } rows[] = {
        {"5 KB of 6.5 KB", 0x1A00, 5},
        {"1 KB of 1.5 KB", 0x600, 1},
        {"12 KB of 13 KB", 0x3400, 12},
        {"20 KB of 21 KB, after a lap", 0x5400, 20},
    };
    const std::string stream = counting_stream(0x5400);
    for (const FifoDevice& d : devices) {
        for (const ContinuousMode& mode : continuous_modes) {
            for (const Row& row : rows) {
                for (const bool to_file : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << d.name << ", " << mode.name << ", " << row.name
                                 << (to_file ? ", into a file" : ", into the ring"));
                    std::string file;
                    ASSERT_TRUE(start_limited(d, mode.recbuf, to_file, row.limit_kb, &file));
                    // In steps of at most a half, each taken before the next comes.
                    for (uint32_t at = 0; at < row.produced; at += 0x2000) {
                        const uint32_t n = std::min<uint32_t>(0x2000, row.produced - at);
                        sim().produce(stream.data() + at, n);
                        const uint32_t taken_kb = std::min((at + n) / 0x2000 * 8, row.limit_kb);
                        ASSERT_TRUE(eventually([&] { return running_kb() >= taken_kb; }));
                    }
                    uint32_t state = 99;
                    uint32_t rc = 99;
                    zeptrl_trace_state_st ts{};
                    EXPECT_TRUE(eventually([&] {
                        rc = rec().get_recstate(&state, &ts);
                        return state != ZEPTRL_RECSTATE_CONTINUOUS;
                    })) << "the recording does not end at its limit";
                    EXPECT_EQ(rc, 0u) << error_text();
                    EXPECT_EQ(state, 0u);
                    EXPECT_EQ(ts.trace_size_kb, row.limit_kb);
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_EQ(ts.trace_size_kb, row.limit_kb);
                    const std::string got = kept_trace(file, "\nSTART_OF_TDR\n");
                    EXPECT_EQ(got.size(), size_t{row.limit_kb} * 1024);
                    EXPECT_TRUE(got == stream.substr(0, size_t{row.limit_kb} * 1024));
                }
            }
        }
    }
}

// A stream of program trace in 16-byte slots, slot i one full address 0x80000000 + 16 i of the
// messages `prefix` followed by idle: whatever 512-byte stretch of it a FIFO keeps, it decodes
// to the full addresses of its slots.
std::string numbered_stream(uint32_t device, const std::string& prefix, uint32_t bytes) {
    zept::test::TdrEncoder encoder(device);
    for (uint32_t i = 0; i < bytes / 16; ++i) {
        std::string error;
        const std::string line = prefix + ".IPA b=" + std::to_string(0x80000000u + 16 * i) + "\n";
        EXPECT_TRUE(encoder.add_script(line, &error)) << error;
        EXPECT_LE(encoder.nibble_count(), 32 * (i + 1));
        const uint32_t idle = 32 * (i + 1) - encoder.nibble_count();
        if (idle != 0) {
            EXPECT_TRUE(encoder.add_script("idle " + std::to_string(idle) + "\n", &error)) << error;
        }
    }
    const std::vector<uint8_t> b = encoder.bytes();
    return std::string(b.begin(), b.end());
}

// A message as these tests tell them apart: its type and, for program trace, its full address.
using Seen = std::pair<uint32_t, uint32_t>;

std::vector<Seen> seen(const std::vector<zeptdl_msg_st>& messages) {
    std::vector<Seen> out;
    for (const zeptdl_msg_st& m : messages) {
        out.emplace_back(m.msg_type,
                         m.msg_type == ZCTRL_MT_PTU ? m.mt_ptu.mstp_sequence.first : 0u);
    }
    return out;
}

// The device produces faster than the connection drains: the module stops at its warning level,
// 512 bytes before the end of the half it writes, sets FIFO control bit 13 and drops what follows,
// and the recording thread (with trace gaps) counts the gap and restarts the FIFO. Behind that fill
// the half holds no trace of this lap: the start's gap marks (0xFF) on the first lap in half 1,
// else the trace of a lap before. The ring or the file keeps the half up to the fill and the gap
// marks behind it, then the trace of the restarted FIFO: it decodes to the full addresses the
// module wrote, in order, with the gap message where the module stopped, and none of a lap before.
TEST_F(ContinuousFifo, OverflowKeepsNoTraceOfAnEarlierLap) {
    ASSERT_NE(decoder().handle, nullptr) << dlerror();
    auto setup_opoint = conf().fn<decltype(&zeptcl_setup_opoint)>("zeptcl_setup_opoint");
    ASSERT_NE(setup_opoint, nullptr);
    struct Step {
        uint32_t produced;  // bytes the device produces at once
        uint32_t taken;     // of them the bytes the module writes before it stops (all: no stop)
    };
    constexpr Step half{0x2000, 0x2000};
    constexpr Step overflow{0x4000, 0x3E00};  // from a half's start to the next half's level
    const struct Row {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"first lap, stopped in half 1", {overflow, half}},
        {"first lap, stopped in half 0", {half, overflow, half}},
        {"second lap, stopped in half 1", {half, half, overflow, half}},
        {"second lap, stopped in half 0", {half, half, half, overflow, half}},
        {"stopped twice in half 0, ended inside a half",
         {half, overflow, half, overflow, {0x1000, 0x1000}}},
    };
    for (const FifoDevice& d : fifo_devices) {
        // The configurator's recording with trace gaps, of program trace of CPU 0.
        ASSERT_EQ(conf().init(d.id), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_SUCCESS);
        zctrl_recbuf_ctrl_st rb{};
        conf().get_recbuf(&rb);
        rb.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFTG;
        ASSERT_EQ(conf().set_recbuf(&rb), ZEPTL_RET_SUCCESS);
        const Records r = exported_records();
        const std::string prefix = cpu0_messages(d.id, r.config, false, 0);
        ASSERT_FALSE(prefix.empty());
        const std::string stream = numbered_stream(d.id, prefix, 0x10000);
        for (const Row& row : rows) {
            for (const bool to_file : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << d.name << ", " << row.name
                             << (to_file ? ", into a file" : ", into the ring"));
                connect_with_fifo(d);
                const std::string file = to_file ? path(".zept") : std::string();
                configure(r, file);
                ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                const uint32_t restarts = sim().trace_restarts();
                // What the recording keeps, and the messages it decodes to.
                std::string kept;
                std::vector<Seen> messages;
                uint32_t at = 0;
                uint32_t stops = 0;
                for (const Step& step : row.steps) {
                    sim().produce(stream.data() + at, step.produced);
                    kept += stream.substr(at, step.taken);
                    for (uint32_t slot = at / 16; slot < (at + step.taken) / 16; ++slot)
                        messages.emplace_back(ZCTRL_MT_PTU, 0x80000000u + 16 * slot);
                    at += step.produced;
                    if (step.taken < step.produced) {
                        ++stops;
                        kept.resize((kept.size() + 0x1FFF) / 0x2000 * 0x2000, '\xFF');
                        messages.emplace_back(ZCTRL_MT_IFTG, 0);
                        // The FIFO restarts behind the stop's drain, before the device goes on.
                        ASSERT_TRUE(
                            eventually([&] { return sim().trace_restarts() >= restarts + stops; }));
                    }
                    const uint32_t drained_kb = static_cast<uint32_t>(kept.size() / 0x2000 * 8);
                    ASSERT_TRUE(eventually([&] { return running_kb() >= drained_kb; }));
                }
                zeptrl_trace_state_st ts{};
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                kept.resize((kept.size() + 1023) / 1024 * 1024, '\0');
                EXPECT_EQ(ts.trace_size_kb * 1024u, kept.size());
                EXPECT_EQ(ts.num_trace_gaps, stops);
                const std::string got = kept_trace(file, "\nSTART_OF_TDR\n");
                EXPECT_EQ(got.size(), kept.size());
                EXPECT_TRUE(got == kept);
                // Decoded: from the file as it loads, or the ring with the configuration.
                if (to_file) {
                    EXPECT_EQ(decoder().zept_file_load(file.c_str()), ZEPTL_RET_SUCCESS)
                        << decoder().error();
                } else {
                    ASSERT_EQ(decoder().set_zeptconfig(&r.config, 0.0f), ZEPTL_RET_SUCCESS)
                        << decoder().error();
                    EXPECT_EQ(decoder().decode(reinterpret_cast<const uint8_t*>(got.data()),
                                               static_cast<unsigned>(got.size() / 1024),
                                               ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
                              ZEPTL_RET_SUCCESS)
                        << decoder().error();
                }
                EXPECT_TRUE(seen(decoder().messages()) == messages);
            }
        }
    }
}

// The recording thread drains the 16 KB at the FIFO offset of the device's chip in its EMEM,
// whatever FIFOBOT and FIFOTOP the configuration writes. A continuous start whose configuration
// puts the FIFO elsewhere, or that has no such memory (the QV1ExED has no XTM: the configurator
// refuses its FIFO modes, while a file of a former release put the FIFO in its TCM), is refused
// before it writes anything, and leaves nothing behind: no thread, the module free, the trace file
// closed.
TEST_F(ContinuousFifo, FifoThatTheThreadDoesNotDrainIsRefused) {
    constexpr const char* text_elsewhere =
        "Continuous recording needs FIFOBOT and FIFOTOP of the 16 KB trace FIFO in the EMEM";
    constexpr const char* text_no_xtm =
        "Continuous recording not supported for a device without XTM";
    struct Row {
        const char* name;
        uint32_t id;
        uint32_t base;
        uint32_t bottom, top;  // FIFOBOT and FIFOTOP written
        const char* text;
    };
    const Row rows[] = {
        {"QV1FxED, 12 KB from 0xF000", qv1fx_id, 0xF90E8000, 0xF000, 0x11FFF, text_elsewhere},
        {"QV1FxED, 16 KB from 0xF000", qv1fx_id, 0xF90E8000, 0xF000, 0x12FFF, text_elsewhere},
        {"QV2Fx, 16 KB below the FIFO", qv2fx_id, k2g_base, 0x3A000, 0x3DFFF, text_elsewhere},
        {"QV2Fx, 32 KB from the FIFO", qv2fx_id, k2g_base, 0x3E000, 0x45FFF, text_elsewhere},
        {"QV1ExED, a former release's FIFO in the TCM", qv1ex_id, 0xF90E8000, 0, 0x3FFF,
         text_no_xtm},
        {"QV1ExED, 16 KB at the FIFO offset", qv1ex_id, 0xF90E8000, 0xE000, 0x11FFF, text_no_xtm},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset_world();
        connect(row.id);
        sim().set_ocs_register(row.base + 4);
        // The configurator's record with FIFOBOT and FIFOTOP rewritten (or added); on the QV1ExED,
        // whose FIFO modes the configurator refuses, a one-shot record with the FIFO mode written
        // into MCXACT29 as well.
        const bool no_xtm = row.id == qv1ex_id;
        Records r =
            configurator_records(row.id, no_xtm ? ZCTRL_RECBUF_STOP_FULL : ZCTRL_RECBUF_FIFO_IFTG);
        {
            std::vector<std::pair<uint32_t, uint32_t>> regs = pairs_of(r.config);
            std::vector<std::pair<uint32_t, uint32_t>> written = {{row.base + 0x204, row.bottom},
                                                                  {row.base + 0x20C, row.top}};
            if (no_xtm) written.emplace_back(row.base + 0x8F4, 0x50);
            for (const std::pair<uint32_t, uint32_t>& fifo : written) {
                const auto at = std::find_if(regs.begin(), regs.end(), [&](const auto& reg) {
                    return reg.first == fifo.first;
                });
                if (at != regs.end()) {
                    at->second = fifo.second;
                } else {
                    regs.push_back(fifo);
                }
            }
            r.config = make_record(r.config.zept_device, r.config.device_type, regs, r.config.crsv);
        }
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().open_trace_file(path(".zept").c_str()), ZEPTL_RET_SUCCESS);
        sim().log_clear();
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, row.text);
        EXPECT_TRUE(sim().device_writes().empty());
        expect_nothing_left(row.base + 4);
        // (A recording that was let through ends here.)
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
    }
    // What holds for a device without XTM: it records on-chip trace only.
    zeptrl_cplty_st cplty{};
    ASSERT_NE(rec().device_connected(&cplty), nullptr);
    EXPECT_EQ(cplty.cplty, uint32_t{ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY});
    EXPECT_EQ(cplty.bandwidth_kb, 0u);
}

// The start's FIFO restart (with trace gaps) reads FIFO control and FIFO-now on the recording
// thread's handle; the suspending mode re-arms the FIFO instead. When those accesses fail (an error
// word, or a read answered short without one), the start fails with 16 and the thread's text: no
// thread runs, the clean-up has released the module, and the retried start records.
TEST_F(ContinuousFifo, FailedFifoRestartFailsTheStart) {
    struct Row {
        const char* name;
        uint32_t recbuf;
        uint32_t reg;  // offset of the register whose access fails
        bool write;    // the failing access is a write (the re-arm's), else a read
        uint32_t word;
        uint32_t done;  // bytes of a failing read that arrive
        uint8_t status;
        const char* text;
    };
    const Row rows[] = {
        {"FIFO-now, error 4", ZCTRL_RECBUF_FIFO_IFTG, 0x200, false, 4, 0, 2,
         "Device connection lost"},
        {"FIFO-now, error 8", ZCTRL_RECBUF_FIFO_IFTG, 0x200, false, 8, 0, 2,
         "Device connection lost"},
        {"FIFO-now, error 0x200", ZCTRL_RECBUF_FIFO_IFTG, 0x200, false, 0x200, 0, 2,
         "Tool HW connection lost"},
        {"FIFO-now, short", ZCTRL_RECBUF_FIFO_IFTG, 0x200, false, 0, 0, 1, "Data access failed"},
        {"FIFO control, error 4", ZCTRL_RECBUF_FIFO_IFTG, 0x210, false, 4, 0, 2,
         "Device connection lost"},
        {"FIFO control, short", ZCTRL_RECBUF_FIFO_IFTG, 0x210, false, 0, 2, 2,
         "Data access failed"},
        {"re-arm of the suspending mode, error 4", ZCTRL_RECBUF_FIFO_IFSD, 0x844, true, 4, 0, 2,
         "Device connection lost"},
    };
    for (const FifoDevice& d : fifo_devices) {
        for (const Row& row : rows) {
            for (const bool to_file : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << d.name << ", " << row.name
                             << (to_file ? ", into a file" : ", into the ring"));
                connect_with_fifo(d);
                configure(d.id, row.recbuf, to_file ? path(".zept") : std::string());
                if (row.write) {
                    sim().add_fault(row.word, OBXSIM_FAULT_NTH_ACCESS, d.base + row.reg, 1);
                } else {
                    sim().add_short_reply(row.word, d.base + row.reg, 1, row.done, row.status);
                }
                EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, row.text);
                sim().clear_faults();
                expect_nothing_left(d.base + 4);
                // The retried start records.
                configure(d.id, row.recbuf, std::string());
                const uint32_t retried = rec().start_recording(nullptr);
                EXPECT_EQ(retried, uint32_t{ZEPTL_RET_SUCCESS}) << error_text();
                zeptrl_trace_state_st ts{};
                if (retried != 0) {
                    // (The recording that the failed start let run ends here.)
                    rec().stop_recording(&ts);
                    continue;
                }
                const std::string half(0x2000, '\x5A');
                sim().produce(half.data(), 0x2000);
                ASSERT_TRUE(eventually([] { return running_kb() >= 8; }));
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(ts.trace_size_kb, 8u);
                EXPECT_EQ(kept_trace(std::string(), nullptr), half);
            }
        }
    }
}

}  // namespace
}  // namespace zept_test
