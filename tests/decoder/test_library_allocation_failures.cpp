// zept_decoder when an allocation fails. The program's allocation functions (failing_allocations.h)
// make one chosen allocation of a call fail, or that one and every later one of the call (the
// memory exhausted). The call then either gives exactly what it gives with memory, or returns
// ZEPTL_RET_UNKNOWN_ERROR with "Not enough memory for this call" and holds no messages, as after
// zeptdl_clear; never another code, a text that blames the file or the device, or fewer messages
// with a success code. An ELF load may also refuse the file with its own answer for memory
// (ZEPTL_RET_ERROR_ELF_FILE, "Failed to allocate memory"), and then changes nothing: the messages,
// their texts and the symbols are those of before. The calls after it (a small decoding, the load
// of the main job's trace file) give what they give after the call with memory.
//
// Each trial runs in a child process of its own: the library's arrays only grow, so every trial
// starts from the same state, and a trial that crashes fails its row alone. Sanitizer builds bring
// their own allocator, which the program cannot replace: the rows are skipped there.
#include "tests/failing_allocations.h"

#include <functional>
#include <sstream>

#include "decoder_library.h"
#include "flow_elf.h"
#include "held_messages.h"
#include "kind_samples.h"
#include "library_samples.h"
#include "tests/child_process.h"
#include "tools/fnv_digest.h"

namespace zept_dl_test {
namespace {

using zept::test::CountedAllocation;
using zept::test::SampleDataForm;
using zept::test::ZeptSample;

constexpr const char* text_out_of_memory = "Not enough memory for this call";
constexpr const char* text_elf_out_of_memory = "Failed to allocate memory";

// Allocations of at least this size are the large arrays: raw messages, flow records, the output
// order, the trace data of a file and the copies a decoding makes of it.
constexpr size_t large_allocation = size_t{64} << 10;

using zept_tools::Digest;

// What a call returned and left.
struct CallResult {
    uint32_t code = 0;
    std::string text;
    int messages = 0;
    uint64_t digest = 0;  // held_digest after the call
    bool holds_nothing = false;
};

// One road through the library: what happens before the call (with memory), the call, and
// whether its digest covers the texts (small traces) or the records only (large ones).
struct Road {
    std::function<void()> prepare;
    std::function<uint32_t()> call;
    bool texts = true;
    // The call is an ELF load, which may refuse the file for memory with its own answer.
    bool elf_load = false;
};

// The calls after the trial's call, each with memory: a small single decoding of `small_data`
// with the configuration then current (decoding rows only), the main job's trace file, and a
// small decoding with its configuration. Their results in order.
struct NextCalls {
    std::vector<uint8_t> small_data;  // empty: no first decoding
    zctrl_trace_data_format_et small_format = ZCTRL_TDF_TDR;
    std::string main_job_file;
    std::vector<uint8_t> main_job_data;
};

std::vector<uint64_t> run_next_calls(const NextCalls& next) {
    std::vector<uint64_t> out;
    auto decode_small = [](const std::vector<uint8_t>& data, zctrl_trace_data_format_et format) {
        Digest d;
        d.record(lib().decode(data.data(), static_cast<unsigned>(data.size() / 1024), format,
                              ZEPTDL_DM_SINGLE));
        d.text(lib().get_error());
        d.record(held_digest(true));
        return d.value;
    };
    if (!next.small_data.empty()) out.push_back(decode_small(next.small_data, next.small_format));
    Digest d;
    d.record(lib().zept_file_load(next.main_job_file.c_str()));
    d.text(lib().get_error());
    d.record(held_digest(true));
    out.push_back(d.value);
    out.push_back(decode_small(next.main_job_data, ZCTRL_TDF_TDR));
    return out;
}

// A trial: the road's preparation, the call with allocation `fail_at` failing (0: none; with
// `exhausted` every later one of the call too), then the next calls. Its report: the call's result
// on the first line (code, digest, whether it holds nothing, text), the next calls' digests on the
// second, and with `sizes` the kind and size of every allocation of the call on the third.
std::string trial(const Road& road, const NextCalls& next, uint64_t fail_at, bool exhausted,
                  bool sizes, size_t capped = 0) {
    return zept::test::run_in_child([&] {
        road.prepare();
        std::vector<CountedAllocation> log;
        if (capped != 0)
            zept::test::arm_failing_large_allocations(capped);
        else
            zept::test::arm_failing_allocations(fail_at, exhausted ? UINT64_MAX : fail_at,
                                                sizes ? &log : nullptr);
        const uint32_t code = road.call();
        zept::test::disarm_failing_allocations();
        const std::string text = error_text();  // the message queries clear it
        std::ostringstream out;
        out << code << ' ' << lib().get_num_msg() << ' ' << held_digest(road.texts) << ' '
            << (holds_nothing() ? 1 : 0) << ' ' << text << '\n';
        for (uint64_t digest : run_next_calls(next)) out << digest << ' ';
        out << '\n';
        for (const CountedAllocation& a : log) out << int{a.kind} << ':' << a.bytes << ' ';
        out << '\n';
        return out.str();
    });
}

struct TrialReport {
    std::string failure;  // the child's end, when it did not end normally
    CallResult call;
    std::string next;
    std::vector<CountedAllocation> allocations;
};

TrialReport parse_trial(const std::string& report) {
    TrialReport r;
    if (report.empty() || report[0] == '!') {
        r.failure = report.empty() ? "no report" : report.substr(1);
        return r;
    }
    std::istringstream in(report);
    std::string line;
    std::getline(in, line);
    std::istringstream first(line);
    int nothing = 0;
    first >> r.call.code >> r.call.messages >> r.call.digest >> nothing;
    r.call.holds_nothing = nothing != 0;
    first.get();
    std::getline(first, r.call.text);
    std::getline(in, r.next);
    std::getline(in, line);
    std::istringstream sizes(line);
    std::string entry;
    while (sizes >> entry) {
        const size_t colon = entry.find(':');
        r.allocations.push_back({static_cast<CountedAllocation::Kind>(std::stoi(entry)),
                                 static_cast<size_t>(std::stoull(entry.substr(colon + 1)))});
    }
    return r;
}

// Which allocations of a call a row makes fail, one at a time and then exhausted from each on;
// every row also has a trial in which every allocation of 1 MiB or more fails (a cap on the address
// space that leaves room for small allocations only).
enum class Sweep {
    every,  // each allocation of the call
    large,  // the large ones (the arrays)
};

constexpr size_t capped_bytes = size_t{1} << 20;

// Whether a trial's outcome is one of the allowed: the call as with memory, or failed for memory
// with no messages held, or (an ELF load) the file refused for memory with nothing changed; and
// the calls after it as after the call with memory, or (after a failure for memory) as if the call
// had not been made. Reports what it finds otherwise.
bool check_trial(const TrialReport& r, const TrialReport& reference, const TrialReport& before,
                 bool elf_load) {
    EXPECT_EQ(r.failure, "");
    if (!r.failure.empty()) return false;
    const bool as_with_memory =
        r.call.code == reference.call.code && r.call.digest == reference.call.digest;
    const bool out_of_memory = r.call.code == static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR) &&
                               r.call.text == text_out_of_memory && r.call.holds_nothing;
    const bool refused_unchanged =
        elf_load && r.call.code == static_cast<uint32_t>(ZEPTL_RET_ERROR_ELF_FILE) &&
        r.call.text == text_elf_out_of_memory && r.call.digest == before.call.digest;
    EXPECT_TRUE(as_with_memory || out_of_memory || refused_unchanged)
        << "code 0x" << std::hex << r.call.code << std::dec << " \"" << r.call.text << "\", "
        << r.call.messages << " messages; with memory 0x" << std::hex << reference.call.code
        << std::dec << ", " << reference.call.messages << " messages";
    const bool next_good =
        r.next == reference.next || ((out_of_memory || refused_unchanged) && r.next == before.next);
    EXPECT_TRUE(next_good) << "the calls after it";
    return (as_with_memory || out_of_memory || refused_unchanged) && next_good;
}

// Runs the row's trials and reports every one whose outcome is none of the allowed.
void sweep(const Road& road, const NextCalls& next, Sweep which) {
    const TrialReport reference = parse_trial(trial(road, next, 0, false, true));
    ASSERT_EQ(reference.failure, "");
    ASSERT_NE(reference.call.code, static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR))
        << reference.call.text;
    Road skipped = road;
    skipped.call = [] { return uint32_t{0}; };
    const TrialReport before = parse_trial(trial(skipped, next, 0, false, false));
    ASSERT_EQ(before.failure, "");
    std::vector<uint64_t> chosen;
    for (size_t i = 0; i < reference.allocations.size(); ++i) {
        if (which == Sweep::every || reference.allocations[i].bytes >= large_allocation)
            chosen.push_back(i + 1);
    }
    if (which == Sweep::large) {
        ASSERT_GE(chosen.size(), 6u) << "the raw array does not grow step by step";
    }
    int failed = 0;
    for (const bool exhausted : {false, true}) {
        for (const uint64_t n : chosen) {
            const CountedAllocation& a = reference.allocations[n - 1];
            SCOPED_TRACE(testing::Message()
                         << "allocation " << n << " of " << reference.allocations.size() << " ("
                         << (a.kind == CountedAllocation::object  ? "operator new"
                             : a.kind == CountedAllocation::block ? "malloc"
                                                                  : "mmap")
                         << ", " << a.bytes << " bytes)" << (exhausted ? ", exhausted" : ""));
            failed += check_trial(parse_trial(trial(road, next, n, exhausted, false)), reference,
                                  before, road.elf_load)
                          ? 0
                          : 1;
            if (failed >= 8) {
                ADD_FAILURE() << "stopped after 8 failed trials";
                return;
            }
        }
    }
    SCOPED_TRACE("every allocation of 1 MiB or more");
    check_trial(parse_trial(trial(road, next, 0, false, false, capped_bytes)), reference, before,
                road.elf_load);
}

// A dense trace: enough messages that the raw array grows from its first 8192 entries past the
// 2 MiB at which it becomes a mapping of its own and is then moved (about 80,000 records).
std::string dense_script(const Kind& kind) {
    const std::string u = kind.unit;
    std::string script = "TSU_MCX.TSR b=1000\n" + u + ".IPA b=0x80000100\n";
    for (int i = 0; i < 80000; ++i) script += i % 8 == 7 ? "time 3\n" : "skip\n";
    return script + "eot\n";
}

// The trace data of a script as a caller hands it in, `setup`'s form, in whole KB.
std::vector<uint8_t> caller_data(const SampleSetup& setup, const std::string& script) {
    const std::vector<uint8_t> stream = encode(setup, script);
    const size_t block_bytes = zept::qbrx_frames_per_block * zept::qbrx_frame_size;
    const size_t kb = data_format(setup) == ZCTRL_TDF_TDR
                          ? (stream.size() + 1023) / 1024
                          : (stream.size() + block_bytes - 1) / block_bytes;
    return data_of(setup, script, kb);
}

// The files and data every row shares, made once by the parent.
struct Fixture {
    NextCalls next_for_loads;
    std::string small_file[std::size(kinds)];
    std::string dense_file[std::size(kinds)];
    std::vector<uint8_t> small_data[std::size(kinds)];
    std::vector<uint8_t> dense_data[std::size(kinds)];
    zeptl_zeptc_st single_record[std::size(kinds)];
    zeptl_zeptc_st recording_record[std::size(kinds)];
};

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture x;
        // The main job's trace file, as its description gives it.
        ZeptSample main_job;
        std::string error;
        EXPECT_TRUE(zept::test::parse_sample_description(
            read_file(ZEPT_SOURCE_DIR "/tools/main_job/sample_description.txt"), main_job, &error))
            << error;
        x.next_for_loads.main_job_file = scratch_file("main_job.zept");
        write_sample(x.next_for_loads.main_job_file, SampleSetup{}, main_job);
        x.next_for_loads.main_job_data = caller_data(SampleSetup{}, main_job.script);
        for (size_t k = 0; k < std::size(kinds); ++k) {
            const Kind& kind = kinds[k];
            x.small_file[k] = scratch_file(std::string("small_") + kind.name + ".zept");
            write_sample(x.small_file[k], kind.setup, small_sample(kind));
            ZeptSample dense;
            dense.script = dense_script(kind);
            x.dense_file[k] = scratch_file(std::string("dense_") + kind.name + ".zept");
            write_sample(x.dense_file[k], kind.setup, dense);
            x.small_data[k] = caller_data(kind.setup, small_sample(kind).script);
            x.dense_data[k] = caller_data(kind.setup, dense.script);
            x.single_record[k] = config_record(kind.setup);
            SampleSetup recording = kind.setup;
            recording.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
            x.recording_record[k] = config_record(recording);
        }
        return x;
    }();
    return f;
}

// What a row sweeps.
enum class Call {
    load_small,    // zeptdl_zept_file_load of the small trace file
    load_dense,    // zeptdl_zept_file_load of the dense trace file
    single_small,  // zeptdl_decode ZEPTDL_DM_SINGLE of the small trace
    single_dense,  // the same of the dense trace
    raw_small,     // ZEPTDL_DM_SINGLE_RAW (240)
    raw_dense,     //
    cont_small,    // ZEPTDL_DM_CONT: the first buffer of a recording (small)
    cont_first,    // ZEPTDL_DM_CONT: the first buffer of a recording (dense)
    cont_later,    // ZEPTDL_DM_CONT: a later buffer, the dense trace after its first KB (one
                   // block), which was decoded before with memory
    rerun_raw,     // the re-run request with 240 after a single decoding
    rerun_single,  // the re-run request with ZEPTDL_DM_SINGLE after a decoding with 240
    set_config,    // zeptdl_set_zeptconfig, another kind's configuration applied before
    config_file,   // zeptdl_set_zeptconfig_with_file (the small trace file's header), likewise
    elf_replace,   // zeptdl_elf_file_load in place of the small trace file's symbols (add_file 0)
    elf_add,       // the same with add_file 1
};

struct Row {
    size_t kind;
    Call call;
};

// The row as gtest prints a parameter: the name of its test.
void PrintTo(const Row& row, std::ostream* out);

std::string row_name(const testing::TestParamInfo<Row>& info) {
    static const char* const names[] = {
        "load_small",   "load_dense", "single_small", "single_dense", "raw_small",
        "raw_dense",    "cont_small", "cont_first",   "cont_later",   "rerun_raw",
        "rerun_single", "set_config", "config_file",  "elf_replace",  "elf_add"};
    return std::string(kinds[info.param.kind].name) + "_" +
           names[static_cast<int>(info.param.call)];
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row_name(testing::TestParamInfo<Row>(row, 0));
}

class AllocationFailure : public testing::TestWithParam<Row> {};

TEST_P(AllocationFailure, LeavesNoMessagesAndTheNextCallsWork) {
    if (!zept::test::failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    ASSERT_NE(lib().decode, nullptr);
    const Fixture& f = fixture();
    const size_t k = GetParam().kind;
    const Call call = GetParam().call;
    const zctrl_trace_data_format_et format = data_format(kinds[k].setup);
    const zeptl_zeptc_st* single = &f.single_record[k];
    const zeptl_zeptc_st* recording = &f.recording_record[k];
    const zeptl_zeptc_st* other = &f.single_record[(k + 1) % std::size(kinds)];
    auto decode = [format](const std::vector<uint8_t>& data, uint32_t mode) {
        return static_cast<uint32_t>(lib().decode(data.data(),
                                                  static_cast<unsigned>(data.size() / 1024), format,
                                                  as<zeptdl_decoding_mode_et>(mode)));
    };
    auto configure = [](const zeptl_zeptc_st* record) {
        ASSERT_EQ(lib().set_zeptconfig(record, 100e6f), ZEPTL_RET_SUCCESS) << error_text();
    };
    const std::vector<uint8_t>& small = f.small_data[k];
    const std::vector<uint8_t>& dense = f.dense_data[k];
    const std::vector<uint8_t> dense_first(dense.begin(), dense.begin() + 1024);
    const std::vector<uint8_t> dense_rest(dense.begin() + 1024, dense.end());

    Road road;
    road.texts = call != Call::load_dense && call != Call::single_dense &&
                 call != Call::raw_dense && call != Call::cont_first && call != Call::cont_later;
    switch (call) {
        case Call::load_small:
        case Call::load_dense:
            road.prepare = [] {};
            road.call = [&f, k, call] {
                const std::string& file =
                    call == Call::load_small ? f.small_file[k] : f.dense_file[k];
                return static_cast<uint32_t>(lib().zept_file_load(file.c_str()));
            };
            break;
        case Call::single_small:
        case Call::single_dense:
        case Call::raw_small:
        case Call::raw_dense: {
            const bool raw = call == Call::raw_small || call == Call::raw_dense;
            const bool is_small = call == Call::single_small || call == Call::raw_small;
            road.prepare = [&] { configure(single); };
            road.call = [&, raw, is_small] {
                return decode(is_small ? small : dense,
                              raw ? ZEPTDL_DM_SINGLE_RAW : ZEPTDL_DM_SINGLE);
            };
            break;
        }
        case Call::cont_small:
        case Call::cont_first:
            road.prepare = [&] { configure(recording); };
            road.call = [&, call] {
                return decode(call == Call::cont_small ? small : dense, ZEPTDL_DM_CONT);
            };
            break;
        case Call::cont_later:
            road.prepare = [&] {
                configure(recording);
                ASSERT_EQ(decode(dense_first, ZEPTDL_DM_CONT), 0u) << error_text();
            };
            road.call = [&] { return decode(dense_rest, ZEPTDL_DM_CONT); };
            break;
        case Call::rerun_raw:
        case Call::rerun_single: {
            const bool raw = call == Call::rerun_raw;
            road.prepare = [&, raw] {
                configure(single);
                decode(small, raw ? ZEPTDL_DM_SINGLE : ZEPTDL_DM_SINGLE_RAW);
            };
            road.call = [raw] {
                return static_cast<uint32_t>(lib().decode(
                    nullptr, 0, ZCTRL_TDF_KEEP, raw ? ZEPTDL_DM_SINGLE_RAW : ZEPTDL_DM_SINGLE));
            };
            break;
        }
        case Call::set_config:
            road.prepare = [&] { configure(other); };
            road.call = [single] {
                return static_cast<uint32_t>(lib().set_zeptconfig(single, 100e6f));
            };
            break;
        case Call::config_file:
            road.prepare = [&] { configure(other); };
            road.call = [&f, k] {
                return static_cast<uint32_t>(
                    lib().set_zeptconfig_with_file(f.small_file[k].c_str()));
            };
            break;
        case Call::elf_replace:
        case Call::elf_add:
            // After the trace file, whose symbols the ELF file replaces. The file is built here,
            // once, not in each trial.
            ASSERT_FALSE(elf_file().empty());
            road.prepare = [&f, k] {
                ASSERT_ZEPT_OK(lib().zept_file_load(f.small_file[k].c_str()));
            };
            road.call = [call] {
                return static_cast<uint32_t>(
                    lib().elf_file_load(elf_file().c_str(), call == Call::elf_add ? 1 : 0));
            };
            road.elf_load = true;
            break;
    }
    // After a decoding, and after a configuration that failed or took, a small decoding of the
    // kind's trace with the configuration then current comes first.
    NextCalls next = f.next_for_loads;
    if (call != Call::load_small && call != Call::load_dense && call != Call::elf_replace &&
        call != Call::elf_add) {
        next.small_data = small;
        next.small_format = format;
    }
    const bool large_only = !road.texts;
    sweep(road, next, large_only ? Sweep::large : Sweep::every);
}

std::vector<Row> all_rows() {
    std::vector<Row> rows;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        for (const Call c :
             {Call::load_small, Call::load_dense, Call::single_small, Call::single_dense,
              Call::raw_small, Call::raw_dense, Call::cont_small, Call::cont_first,
              Call::cont_later, Call::rerun_raw, Call::rerun_single, Call::set_config,
              Call::config_file, Call::elf_replace, Call::elf_add}) {
            // The mini modules' recording buffers never read as a FIFO mode: a continuous
            // decoding is refused there before it allocates anything.
            const bool continuous =
                c == Call::cont_small || c == Call::cont_first || c == Call::cont_later;
            const uint32_t family = kinds[k].setup.zept_device;
            if (continuous &&
                (family == zept::zept_device_k1g_mini || family == zept::zept_device_k2g_mini))
                continue;
            // An added ELF file replaces the trace file's symbols as one in place of them does,
            // by the same steps: the first and the last generation suffice.
            if (c == Call::elf_add && family != zept::zept_device_k1g_full &&
                family != zept::zept_device_k3g)
                continue;
            rows.push_back({k, c});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndRoad, AllocationFailure, testing::ValuesIn(all_rows()),
                         row_name);

// A library loaded while large allocations fail has no storage for a trace file's symbols (it
// reserves that at its load). A trace file whose symbols it then cannot hold fails to load for
// memory, rather than loading without them; once the memory is there the file loads whole.
TEST(LibraryLoadedUnderACap, SymbolsThatCannotBeHeldFailTheLoad) {
    if (!zept::test::failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    const Fixture& f = fixture();
    const std::string copy = scratch_file("capped_libzept_decoder.so");
    std::filesystem::copy_file(ZEPT_DECODER_LIB, copy,
                               std::filesystem::copy_options::overwrite_existing);
    for (size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(kinds[k].name);
        const std::string& file = f.small_file[k];
        const std::string with_memory = zept::test::run_in_child([&] {
            const uint32_t code = lib().zept_file_load(file.c_str());
            return std::to_string(code) + " " + std::to_string(held_digest(true));
        });
        const std::string capped = zept::test::run_in_child([&] {
            zept::test::arm_failing_large_allocations(capped_bytes);
            const DecoderLib dl = open_decoder_library(copy.c_str());
            if (dl.zept_file_load == nullptr) return std::string("no library");
            const uint32_t code = dl.zept_file_load(file.c_str());
            const char* text = dl.get_error();
            std::string out = std::to_string(code) + " " + std::to_string(dl.get_num_msg()) + " " +
                              (text != nullptr ? text : "(null)") + "\n";
            zept::test::disarm_failing_allocations();
            const uint32_t again = dl.zept_file_load(file.c_str());
            return out + std::to_string(again) + " " + std::to_string(held_digest(true, dl));
        });
        EXPECT_EQ(capped, std::to_string(static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR)) + " 0 " +
                              text_out_of_memory + "\n" + with_memory);
    }
}

}  // namespace
}  // namespace zept_dl_test
