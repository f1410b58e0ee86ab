// What a call of zept_decoder that fails for memory leaves behind, beyond its messages: no memory
// of its own (a failing call repeated holds no more memory each time), and the error counters as
// they stood before it, as zeptdl_clear leaves them (the next call that answers by them answers
// as after zeptdl_clear). The program's allocation functions (failing_allocations.h) make each
// allocation of the call fail in turn.
//
// Each trial runs in a child process of its own, so that every trial starts from the same state.
// Sanitizer builds bring their own allocator, which the program cannot replace: the rows are
// skipped there.
#include "tests/failing_allocations.h"

#include <functional>
#include <sstream>

#include "decoder_library.h"
#include "flow_elf.h"
#include "kind_samples.h"
#include "library_samples.h"
#include "tests/child_process.h"
#include "tools/fnv_digest.h"

namespace zept_dl_test {
namespace {

// A road: what comes before the call (with memory), and the call.
struct Road {
    std::function<void()> prepare;
    std::function<uint32_t()> call;
};

// The number of allocations the road's call makes with memory.
uint64_t allocations_of(const Road& road) {
    const std::string report = zept::test::run_in_child([&] {
        road.prepare();
        zept::test::arm_failing_allocations(0);
        road.call();
        return std::to_string(zept::test::disarm_failing_allocations());
    });
    EXPECT_FALSE(report.empty() || report[0] == '!') << report;
    return report.empty() || report[0] == '!' ? 0 : std::stoull(report);
}

// The files and data of every kind, made once by the parent.
struct Fixture {
    std::string small_file[std::size(kinds)];
    zeptl_zeptc_st record[std::size(kinds)];
    std::vector<uint8_t> small_data[std::size(kinds)];
    // A trace whose decoding counts a FIFO overrun, in the kind's data form, and a trace file of
    // it.
    std::vector<uint8_t> overrun_data[std::size(kinds)];
    std::string overrun_file[std::size(kinds)];
};

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture x;
        for (size_t k = 0; k < std::size(kinds); ++k) {
            const Kind& kind = kinds[k];
            x.small_file[k] = scratch_file(std::string("state_") + kind.name + ".zept");
            write_sample(x.small_file[k], kind.setup, small_sample(kind));
            x.record[k] = config_record(kind.setup);
            x.small_data[k] = data_of(kind.setup, small_sample(kind).script, 1);
            const std::string unit = kind.unit;
            const std::string overrun =
                "time 5\nfifo 20 count=9\n" + unit + ".IPA b=0x80000100\ntime 5\n";
            x.overrun_data[k] = data_of(kind.setup, overrun, 1);
            zept::test::ZeptSample with_overrun;
            with_overrun.script = overrun;
            x.overrun_file[k] = scratch_file(std::string("overrun_") + kind.name + ".zept");
            write_sample(x.overrun_file[k], kind.setup, with_overrun);
        }
        return x;
    }();
    return f;
}

uint32_t decode_kb(const std::vector<uint8_t>& data, zctrl_trace_data_format_et format,
                   uint32_t mode) {
    return static_cast<uint32_t>(lib().decode(data.data(),
                                              static_cast<unsigned>(data.size() / 1024), format,
                                              as<zeptdl_decoding_mode_et>(mode)));
}

// ----- memory ------------------------------------------------------------------------------------

// After a trace-file load, a configuration applied in its place (which first keeps the file's
// header for the writer): a call that fails for memory, made again and again with the same
// allocation failing, holds no more memory each time. The program may take a block once that it
// keeps from then on (the C library's own), so one call of the eight may hold more than the call
// before it.
enum class ConfigCall { record, file };

struct MemoryRow {
    size_t kind;
    ConfigCall call;
};

std::string memory_row_name(const testing::TestParamInfo<MemoryRow>& info) {
    return std::string(kinds[info.param.kind].name) + (info.param.call == ConfigCall::record
                                                           ? "_set_zeptconfig"
                                                           : "_set_zeptconfig_with_file");
}

class FailedConfigurationAfterALoad : public testing::TestWithParam<MemoryRow> {};

TEST_P(FailedConfigurationAfterALoad, KeepsNoMemory) {
    if (!zept::test::failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    const Fixture& f = fixture();
    const size_t k = GetParam().kind;
    const ConfigCall which = GetParam().call;
    Road road;
    road.prepare = [&f, k] { ASSERT_ZEPT_OK(lib().zept_file_load(f.small_file[k].c_str())); };
    road.call = [&f, k, which] {
        return static_cast<uint32_t>(which == ConfigCall::record
                                         ? lib().set_zeptconfig(&f.record[k], 100e6f)
                                         : lib().set_zeptconfig_with_file(f.small_file[k].c_str()));
    };
    const uint64_t count = allocations_of(road);
    ASSERT_GT(count, 0u);
    int failed = 0;
    for (uint64_t n = 1; n <= count && failed < 8; ++n) {
        const std::string report = zept::test::run_in_child([&] {
            road.prepare();
            std::ostringstream out;
            int64_t held[8] = {};
            for (int64_t& bytes : held) {
                zept::test::arm_failing_allocations(n);
                const uint32_t code = road.call();
                zept::test::disarm_failing_allocations();
                bytes = zept::test::bytes_held();
                out << code << ' ';
            }
            int growing = 0;
            for (size_t i = 1; i < std::size(held); ++i) growing += held[i] > held[i - 1] ? 1 : 0;
            out << "| " << growing;
            return out.str();
        });
        const size_t bar = report.find('|');
        const bool good = bar != std::string::npos && std::stoll(report.substr(bar + 1)) <= 1;
        EXPECT_TRUE(good)
            << "allocation " << n << " of " << count
            << " failing; the results | the calls that held more than the one before: " << report;
        failed += good ? 0 : 1;
    }
}

std::vector<MemoryRow> memory_rows() {
    std::vector<MemoryRow> rows;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        rows.push_back({k, ConfigCall::record});
        rows.push_back({k, ConfigCall::file});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FailedConfigurationAfterALoad, testing::ValuesIn(memory_rows()),
                         memory_row_name);

// ----- error counters ----------------------------------------------------------------------------

// The calls that change the decoding, after a single decoding that counted a FIFO overrun.
enum class Change {
    decode_single,  // zeptdl_decode ZEPTDL_DM_SINGLE of another trace
    decode_raw,     // the same with ZEPTDL_DM_SINGLE_RAW (240)
    rerun_raw,      // the re-run request with 240
    set_config,     // zeptdl_set_zeptconfig
    config_file,    // zeptdl_set_zeptconfig_with_file
    file_load,      // zeptdl_zept_file_load
    elf_load,       // zeptdl_elf_file_load, which post-processes the messages again
};

constexpr const char* change_names[] = {"decode_single", "decode_raw", "rerun_raw", "set_config",
                                        "config_file",   "file_load",  "elf_load"};

struct CounterRow {
    size_t kind;
    Change change;
    // The errors were counted by a trace-file load (whose configuration the call then replaces),
    // not by a decoding with a configuration record.
    bool after_load = false;
};

std::string counter_row_name(const testing::TestParamInfo<CounterRow>& info) {
    return std::string(kinds[info.param.kind].name) + "_" +
           change_names[static_cast<int>(info.param.change)] +
           (info.param.after_load ? "_after_load" : "");
}

class FailedCallAfterADecoding : public testing::TestWithParam<CounterRow> {};

// What the caller reads after the road: the error counters, then the answer of the re-run request
// (which answers by them when no message is held).
std::string counters_and_rerun() {
    zept_tools::Digest d;
    d.record(*lib().get_error_counter());
    std::ostringstream out;
    out << lib().get_error_counter()->sum_of_all << ' ' << d.value << ' ';
    out << static_cast<uint32_t>(lib().decode(nullptr, 0, ZCTRL_TDF_KEEP, ZEPTDL_DM_SINGLE));
    return out.str();
}

TEST_P(FailedCallAfterADecoding, LeavesTheErrorCountersAsZeptdlClear) {
    if (!zept::test::failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    const Fixture& f = fixture();
    const size_t k = GetParam().kind;
    const Change change = GetParam().change;
    const zctrl_trace_data_format_et format = data_format(kinds[k].setup);
    if (change == Change::elf_load) {
        ASSERT_FALSE(elf_file().empty());
    }
    Road road;
    const bool after_load = GetParam().after_load;
    road.prepare = [&f, k, format, after_load] {
        if (after_load) {
            ASSERT_EQ(lib().zept_file_load(f.overrun_file[k].c_str()),
                      ZEPTL_RET_TRACE_DECODING_ERRORS);
            return;
        }
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&f.record[k], 100e6f));
        ASSERT_EQ(decode_kb(f.overrun_data[k], format, ZEPTDL_DM_SINGLE),
                  static_cast<uint32_t>(ZEPTL_RET_TRACE_DECODING_ERRORS));
    };
    road.call = [&f, k, format, change]() -> uint32_t {
        switch (change) {
            case Change::decode_single: return decode_kb(f.small_data[k], format, ZEPTDL_DM_SINGLE);
            case Change::decode_raw: return decode_kb(f.small_data[k], format, 240);
            case Change::rerun_raw:
                return static_cast<uint32_t>(
                    lib().decode(nullptr, 0, ZCTRL_TDF_KEEP, as<zeptdl_decoding_mode_et>(240)));
            case Change::set_config:
                return static_cast<uint32_t>(lib().set_zeptconfig(&f.record[k], 100e6f));
            case Change::config_file:
                return static_cast<uint32_t>(
                    lib().set_zeptconfig_with_file(f.small_file[k].c_str()));
            case Change::file_load:
                return static_cast<uint32_t>(lib().zept_file_load(f.small_file[k].c_str()));
            case Change::elf_load:
                return static_cast<uint32_t>(lib().elf_file_load(elf_file().c_str(), 0));
        }
        return 0;
    };
    // As after zeptdl_clear in the state the road prepared.
    const std::string cleared = zept::test::run_in_child([&] {
        road.prepare();
        lib().clear();
        return counters_and_rerun();
    });
    ASSERT_FALSE(cleared.empty() || cleared[0] == '!') << cleared;
    ASSERT_NE(cleared.substr(0, 2), "0 ") << "the decoding before counted nothing";

    const uint64_t count = allocations_of(road);
    ASSERT_GT(count, 0u);
    const uint32_t out_of_memory = static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR);
    int failed = 0;
    int trials = 0;
    for (uint64_t n = 1; n <= count && failed < 8; ++n) {
        const std::string report = zept::test::run_in_child([&] {
            road.prepare();
            zept::test::arm_failing_allocations(n);
            const uint32_t code = road.call();
            zept::test::disarm_failing_allocations();
            if (code != out_of_memory) return std::string("answered");
            return counters_and_rerun();
        });
        if (report == "answered") continue;
        ++trials;
        EXPECT_EQ(report, cleared) << "allocation " << n << " of " << count << " failing";
        failed += report == cleared ? 0 : 1;
    }
    EXPECT_GT(trials, 0) << "no allocation of the call fails it";
}

std::vector<CounterRow> counter_rows() {
    std::vector<CounterRow> rows;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        for (int c = 0; c < static_cast<int>(std::size(change_names)); ++c)
            rows.push_back({k, static_cast<Change>(c)});
        for (const Change c : {Change::set_config, Change::config_file})
            rows.push_back({k, c, true});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndCall, FailedCallAfterADecoding,
                         testing::ValuesIn(counter_rows()), counter_row_name);

}  // namespace
}  // namespace zept_dl_test
