// The library under a cap on the process's address space (a child process with RLIMIT_AS): a long
// idle recording loads whatever its size, since the decoded messages take memory by their number
// and not by the file's size; a trace whose messages cannot fit fails with a code and a text, and
// the process goes on decoding. Sanitizer builds reserve far more address space than any cap
// leaves, so these tests are skipped there.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "decoder_library.h"
#include "library_samples.h"
#include "tests/child_process.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEPT_ADDRESS_SPACE_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ZEPT_ADDRESS_SPACE_RESERVED 1
#endif
#endif

namespace zept_dl_test {
namespace {

using zept::test::SampleDataForm;
using zept::test::ZeptSample;

// Address space the child may take beyond what it holds when the cap is set: room for the trace
// data of the idle files (twice over for a generation-3 TDR section, which is packed into QBRX
// blocks on a copy) but not for a raw record per possible message of their size.
constexpr uint64_t cap_room = uint64_t{384} << 20;
// Idle trace data of each long recording: all-idle nibbles, 128 MB.
constexpr uint64_t idle_bytes = uint64_t{128} << 20;
// Dense trace data whose messages (a raw record each, plus their flow records) cannot fit.
constexpr size_t dense_bytes = size_t{32} << 20;
// The largest caller's buffer zeptdl_decode takes, in KB.
constexpr unsigned max_trace_kb = 20480;

// What one call in the child returned.
struct Outcome {
    uint32_t code = 0;
    int messages = -1;
    uint64_t digest = 0;  // of every message record
    std::string text;
};

// Address space the process holds now, in bytes.
uint64_t address_space_now() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Exit status of the child when an exception crossed an export.
constexpr int exception_crossed = 70;

// Runs `calls` in a child process whose address space is capped at what it holds plus cap_room,
// and returns their outcomes in order. An exception that crosses an export, or the child's end
// by a signal, fails the test.
template <class Calls>
std::vector<Outcome> run_capped(const Calls& calls) {
    const std::string report = zept::test::run_in_child([&] {
        rlimit cap{};
        cap.rlim_cur = cap.rlim_max = address_space_now() + cap_room;
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
        std::ostringstream out;
        try {
            for (const Outcome& o : calls())
                out << o.code << '\t' << o.messages << '\t' << o.digest << '\t' << o.text << '\n';
        } catch (...) {
            _exit(exception_crossed);  // a C caller would end here
        }
        return out.str();
    });
    EXPECT_NE(report, "!the child's exit status " + std::to_string(exception_crossed))
        << "an exception crossed an export";
    std::vector<Outcome> outcomes;
    if (!report.empty() && report[0] == '!') {
        ADD_FAILURE() << report.substr(1);
        return outcomes;
    }
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Outcome o;
        std::string code, messages, digest;
        std::getline(fields, code, '\t');
        std::getline(fields, messages, '\t');
        std::getline(fields, digest, '\t');
        std::getline(fields, o.text);
        o.code = static_cast<uint32_t>(std::stoul(code));
        o.messages = std::stoi(messages);
        o.digest = std::stoull(digest);
        outcomes.push_back(o);
    }
    return outcomes;
}

// The outcome of a file load.
Outcome load_outcome(const std::string& path) {
    Outcome o;
    o.code = static_cast<uint32_t>(lib().zept_file_load(path.c_str()));
    o.text = error_text();
    o.messages = lib().get_num_msg();
    o.digest = 0xcbf29ce484222325ull;
    for (const zeptdl_msg_st& m : messages()) {
        const auto* p = reinterpret_cast<const unsigned char*>(&m);
        for (size_t i = 0; i < sizeof m; ++i) o.digest = (o.digest ^ p[i]) * 0x100000001b3ull;
    }
    return o;
}

// A trace file of the setup whose data section is the header's stream followed by `idle` bytes
// of idle nibbles, written as a hole (the file takes no disk for them).
void write_idle_file(const std::string& path, const SampleSetup& setup, uint64_t idle) {
    ZeptSample s;
    s.form = SampleDataForm::tdr;
    write_sample(path, setup, s);
    const uint64_t size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size + idle);
}

// A trace file of the setup whose stream is `chunk` repeated up to `bytes`.
void write_repeated_file(const std::string& path, const SampleSetup& setup,
                         const std::vector<uint8_t>& chunk, size_t bytes) {
    ZeptSample s;
    s.form = SampleDataForm::tdr;
    s.stream.reserve(bytes + chunk.size());
    while (s.stream.size() < bytes) s.stream.insert(s.stream.end(), chunk.begin(), chunk.end());
    write_sample(path, setup, s);
}

struct IdleCase {
    const char* name;
    SampleSetup setup;
};

SampleSetup k1g_mini_setup() {
    SampleSetup setup;
    setup.zept_device = zept::zept_device_k1g_mini;
    setup.spb = false;
    return setup;
}

// Every kind of trace module and its road through the block decoding: TDR blocks of 4 KB (full
// modules of generations 1 and 2) and of 1 KB (mini modules), and QBRX blocks (generation 3,
// whose TDR data is packed into them).
const IdleCase idle_cases[] = {
    {"generation 1, full module", SampleSetup{}},
    {"generation 1, mini module", k1g_mini_setup()},
    {"generation 2, full module", k2g_setup()},
    {"generation 2, mini module", mini_setup()},
    {"generation 3", k3g_setup()},
};

// Each long idle recording loads with success and holds no message but its idle time; so does a
// caller's buffer of the largest size that zeptdl_decode takes, all idle.
TEST(MemoryCap, LongIdleRecordingsLoad) {
#ifdef ZEPT_ADDRESS_SPACE_RESERVED
    GTEST_SKIP() << "the sanitizer reserves more address space than the cap leaves";
#endif
    ASSERT_NE(lib().zept_file_load, nullptr);
    const std::string path = scratch_file("idle.zept");
    const zeptl_zeptc_st k2g_record = config_record(k2g_setup());
    const std::vector<Outcome> outcomes = run_capped([&] {
        // One file at a time: where the file system keeps no holes, the disk holds one of them.
        std::vector<Outcome> out;
        for (const IdleCase& c : idle_cases) {
            write_idle_file(path, c.setup, idle_bytes);
            out.push_back(load_outcome(path));
            std::remove(path.c_str());
        }
        Outcome decoded;
        lib().set_zeptconfig(&k2g_record, 100e6f);
        std::vector<unsigned char> idle(size_t{max_trace_kb} * 1024, 0);
        decoded.code = static_cast<uint32_t>(
            lib().decode(idle.data(), max_trace_kb, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE));
        decoded.text = error_text();
        decoded.messages = lib().get_num_msg();
        out.push_back(decoded);
        return out;
    });
    ASSERT_EQ(outcomes.size(), std::size(idle_cases) + 1);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i < std::size(idle_cases) ? idle_cases[i].name : "zeptdl_decode");
        EXPECT_EQ(outcomes[i].code, 0u) << outcomes[i].text;
        EXPECT_EQ(outcomes[i].text, "(null)");
        EXPECT_GE(outcomes[i].messages, 0);
        EXPECT_LT(outcomes[i].messages, 1000);
    }
}

// A dense trace whose messages cannot fit fails with ZEPTL_RET_UNKNOWN_ERROR and a text and
// leaves no messages; the next load in the same process gives the messages it gives anywhere.
TEST(MemoryCap, TraceThatCannotFitFailsAndTheNextLoadSucceeds) {
#ifdef ZEPT_ADDRESS_SPACE_RESERVED
    GTEST_SKIP() << "the sanitizer reserves more address space than the cap leaves";
#endif
    ASSERT_NE(lib().zept_file_load, nullptr);
    const SampleSetup setup = k2g_setup();
    const std::string dense = scratch_file("dense.zept");
    std::string skips;
    for (int i = 0; i < 4096; ++i) skips += "skip\n";
    write_repeated_file(dense, setup, encode(setup, skips), dense_bytes);
    const std::string small = scratch_file("small.zept");
    ZeptSample s;
    s.script =
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000014 d=0x34 size=1\neot\n";
    write_sample(small, setup, s);

    const std::vector<Outcome> outcomes = run_capped([&] {
        std::vector<Outcome> out;
        out.push_back(load_outcome(dense));
        out.push_back(load_outcome(small));
        return out;
    });
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].code, static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR));
    EXPECT_EQ(outcomes[0].text, "Not enough memory for this call");
    EXPECT_EQ(outcomes[0].messages, 0);

    const Outcome here = load_outcome(small);
    EXPECT_EQ(here.code, 0u);
    EXPECT_EQ(here.messages, 3);
    EXPECT_EQ(outcomes[1].code, here.code);
    EXPECT_EQ(outcomes[1].text, here.text);
    EXPECT_EQ(outcomes[1].messages, here.messages);
    EXPECT_EQ(outcomes[1].digest, here.digest);
}

}  // namespace
}  // namespace zept_dl_test
