// zept_configurator when an allocation fails. The program's allocation functions
// (failing_allocations.h) make one chosen allocation of zeptcl_init, zeptcl_set_zeptconfig or
// zeptcl_load_zeptc_file fail, or that one and every later one of the call. The call then either
// does what it does with memory, or returns ZEPTL_RET_UNKNOWN_ERROR with "Not enough memory for
// this call" and leaves the configuration as it was (its record, its observation points and the
// register names of its saved file); never "Device not supported" or a file error for a device and
// a file that are good. The calls after it give what they give after the call with memory, or as
// if the call had not been made.
//
// Each trial runs in a child process of its own. Sanitizer builds bring their own allocator,
// which the program cannot replace: the rows are skipped there.
#include "tests/failing_allocations.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "configurator_library.h"
#include "tests/child_process.h"

namespace zept_test {
namespace {

using zept::test::CountedAllocation;

constexpr const char* text_out_of_memory = "Not enough memory for this call";

// The devices of each kind of trace module, as zeptcl_init takes them: generation 1's full module
// and its mini module (by its family id), generation 2's full module and a device with a mini
// module only, generation 3.
struct Kind {
    const char* name;
    uint32_t device;
};
const Kind kinds[] = {{"k1g", qv1fx_id},
                      {"k1g_mini", 0x0A00DD83},
                      {"k2g", qv2fx_id},
                      {"k2g_mini", qv2ex_id},
                      {"k3g", qv3fx_id}};

// The configuration as a caller sees it: the exported record and clean-up record, the observation
// points set up, and the saved .zeptc file (whose lines name the registers by the device's register
// names).
std::string configuration_state() {
    std::ostringstream out;
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    out << lib().get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup) << '\n';
    for (const zeptl_zeptc_st* r : {record, cleanup}) {
        if (r == nullptr) continue;
        out << std::hex << r->device_type << ' ' << r->zept_device << ' ' << r->num_reg << ':';
        for (uint32_t i = 0; i < r->num_reg && r->vsi + i < ZEPTL_ZEPTC_NUM_WORDS; ++i)
            out << ' ' << r->reg_data[i] << '=' << r->reg_data[r->vsi + i];
        out << std::dec << '\n';
    }
    for (const uint32_t p : active_opoints()) out << p << ' ';
    out << '\n';
    const std::string file = scratch_dir() + "/state_" + std::to_string(getpid()) + ".zeptc";
    out << lib().save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()) << '\n';
    std::ifstream in(file);
    out << in.rdbuf();
    std::remove(file.c_str());
    return out.str();
}

// A configuration of the device with program trace of CPU 0 and, where the device has it, data
// trace of the SPB: its record and its .zeptc file.
struct Configuration {
    zeptl_zeptc_st record{};
    std::string file;
};

Configuration configuration_of(const Kind& kind) {
    Configuration c;
    const std::string report = zept::test::run_in_child([&] {
        lib().init(kind.device);
        lib().setup_opoint(as<zctrl_opoint_et>(192));
        lib().setup_opoint(as<zctrl_opoint_et>(176));
        const zeptl_zeptc_st* record = nullptr;
        lib().get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr);
        const std::string file = scratch_dir() + "/" + kind.name + ".zeptc";
        lib().save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str());
        return record != nullptr
                   ? std::string(reinterpret_cast<const char*>(record), sizeof *record)
                   : std::string();
    });
    EXPECT_EQ(report.size(), sizeof c.record);
    if (report.size() == sizeof c.record) std::memcpy(&c.record, report.data(), sizeof c.record);
    c.file = scratch_dir() + "/" + kind.name + ".zeptc";
    return c;
}

enum class Call { init, set_zeptconfig, load_zeptc_file };

struct Row {
    size_t kind;
    Call call;
};

// The row as gtest prints a parameter: the name of its test.
void PrintTo(const Row& row, std::ostream* out);

std::string row_name(const testing::TestParamInfo<Row>& info) {
    static const char* const names[] = {"init", "set_zeptconfig", "load_zeptc_file"};
    return std::string(kinds[info.param.kind].name) + "_" +
           names[static_cast<int>(info.param.call)];
}

// A trial: the configuration of another kind in place, then the call with allocation `fail_at`
// failing (0: none; with `exhausted` every later one of the call too), the configuration it leaves,
// and the calls after it: the observation point of the SPB set up, and a fresh choice of the QV2Fx.
// The report: code and text, the configuration, the calls after it, and with `sizes` the size of
// each allocation of the call; each part ends with a line "--".
std::string trial(const std::function<uint32_t()>& call, uint32_t before_device, uint64_t fail_at,
                  bool exhausted, bool sizes) {
    return zept::test::run_in_child([&] {
        lib().init(before_device);
        lib().setup_opoint(as<zctrl_opoint_et>(192));
        std::vector<CountedAllocation> log;
        zept::test::arm_failing_allocations(fail_at, exhausted ? UINT64_MAX : fail_at,
                                            sizes ? &log : nullptr);
        const uint32_t code = call();
        zept::test::disarm_failing_allocations();
        std::ostringstream out;
        out << code << ' ' << error_text() << "\n--\n" << configuration_state() << "--\n";
        lib().setup_opoint(as<zctrl_opoint_et>(176));
        out << configuration_state();
        lib().init(qv2fx_id);
        out << configuration_state() << "--\n";
        for (const CountedAllocation& a : log) out << a.bytes << ' ';
        out << "\n--\n";
        return out.str();
    });
}

// The parts of a trial's report.
struct TrialReport {
    std::string failure;
    std::string call;   // code and text
    std::string state;  // the configuration after the call
    std::string next;   // the calls after it
    size_t allocations = 0;
};

TrialReport parse_trial(const std::string& report) {
    TrialReport r;
    if (report.empty() || report[0] == '!') {
        r.failure = report.empty() ? "no report" : report.substr(1);
        return r;
    }
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t end; (end = report.find("--\n", from)) != std::string::npos; from = end + 3)
        parts.push_back(report.substr(from, end - from));
    if (parts.size() != 4) {
        r.failure = "a report of " + std::to_string(parts.size()) + " parts";
        return r;
    }
    r.call = parts[0];
    r.state = parts[1];
    r.next = parts[2];
    std::istringstream sizes(parts[3]);
    for (size_t bytes; sizes >> bytes;) ++r.allocations;
    return r;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row_name(testing::TestParamInfo<Row>(row, 0));
}

class ConfiguratorAllocationFailure : public testing::TestWithParam<Row> {};

TEST_P(ConfiguratorAllocationFailure, KeepsTheConfigurationAndTheNextCallsWork) {
    if (!zept::test::failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    ASSERT_NE(lib().init, nullptr);
    const Kind& kind = kinds[GetParam().kind];
    const Configuration configuration = configuration_of(kind);
    // The configuration in place before the call: another kind's.
    const uint32_t before_device = kinds[(GetParam().kind + 1) % std::size(kinds)].device;
    std::function<uint32_t()> call;
    switch (GetParam().call) {
        case Call::init: call = [&] { return uint32_t(lib().init(kind.device)); }; break;
        case Call::set_zeptconfig:
            call = [&] { return uint32_t(lib().set_zeptconfig(&configuration.record)); };
            break;
        case Call::load_zeptc_file:
            call = [&] { return uint32_t(lib().load_zeptc_file(configuration.file.c_str())); };
            break;
    }
    const TrialReport reference = parse_trial(trial(call, before_device, 0, false, true));
    ASSERT_EQ(reference.failure, "");
    ASSERT_EQ(reference.call, "0 (null)\n");
    const TrialReport before =
        parse_trial(trial([] { return uint32_t{0}; }, before_device, 0, false, false));
    ASSERT_EQ(before.failure, "");
    ASSERT_GT(reference.allocations, 0u);
    const std::string out_of_memory =
        std::to_string(static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR)) + " " + text_out_of_memory +
        "\n";
    int failed = 0;
    for (const bool exhausted : {false, true}) {
        for (uint64_t n = 1; n <= reference.allocations && failed < 8; ++n) {
            SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << reference.allocations
                                            << (exhausted ? ", exhausted" : ""));
            const TrialReport r = parse_trial(trial(call, before_device, n, exhausted, false));
            EXPECT_EQ(r.failure, "");
            const bool as_with_memory =
                r.call == reference.call && r.state == reference.state && r.next == reference.next;
            const bool failed_cleanly =
                r.call == out_of_memory && r.state == before.state && r.next == before.next;
            EXPECT_TRUE(as_with_memory || failed_cleanly)
                << r.call
                << (r.state == before.state      ? "the configuration as before"
                    : r.state == reference.state ? "the configuration as after the call"
                                                 : "another configuration")
                << (r.next == before.next      ? ", the calls after it as without the call"
                    : r.next == reference.next ? ", the calls after it as after the call"
                                               : ", the calls after it differ");
            failed += r.failure.empty() && (as_with_memory || failed_cleanly) ? 0 : 1;
        }
    }
}

std::vector<Row> all_rows() {
    std::vector<Row> rows;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        for (const Call c : {Call::init, Call::set_zeptconfig, Call::load_zeptc_file})
            rows.push_back({k, c});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ConfiguratorAllocationFailure, testing::ValuesIn(all_rows()),
                         row_name);

// The descriptors the process has open.
size_t open_descriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The text of a file, or "(no file)".
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "(no file)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A save of each kind's configuration (program trace of CPU 0) with allocation `fail_at` failing
// (0: none; with `exhausted` every later one of the save too): its code and text, the descriptors
// it left open, the file it left, and the file of a save after it. With `count`, the number of
// allocations of the save is reported too.
std::string save_trial(uint32_t device, uint64_t fail_at, bool exhausted, bool count) {
    return zept::test::run_in_child([&] {
        lib().init(device);
        lib().setup_opoint(as<zctrl_opoint_et>(192));
        const std::string file = scratch_dir() + "/saved_" + std::to_string(getpid()) + ".zeptc";
        std::remove(file.c_str());
        std::vector<CountedAllocation> log;
        const size_t descriptors = open_descriptors();
        zept::test::arm_failing_allocations(fail_at, exhausted ? UINT64_MAX : fail_at,
                                            count ? &log : nullptr);
        const uint32_t code = lib().save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str());
        zept::test::disarm_failing_allocations();
        std::ostringstream out;
        out << code << ' ' << error_text() << "\n--\n"
            << open_descriptors() - descriptors << "\n--\n"
            << file_text(file) << "--\n";
        lib().save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str());
        out << file_text(file) << "--\n" << log.size() << "\n";
        std::remove(file.c_str());
        return out.str();
    });
}

// A save that runs out of memory, wherever in the call (the copy of the configuration, the file's
// stream, the writer's lists): it returns ZEPTL_RET_UNKNOWN_ERROR with the memory's text, closes
// the file it opened (no descriptor stays open) and leaves no line in it; or it saves the whole
// file. The next save writes the whole file.
TEST(ConfiguratorSaveAllocationFailure, ClosesTheFileAndLeavesNoPartOfIt) {
    if (!zept::test::failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    ASSERT_NE(lib().init, nullptr);
    const std::string out_of_memory =
        std::to_string(static_cast<uint32_t>(ZEPTL_RET_UNKNOWN_ERROR)) + " " + text_out_of_memory;
    size_t failed_saves = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string reference = save_trial(kind.device, 0, false, true);
        const auto parts_of = [](const std::string& report) {
            std::vector<std::string> parts;
            size_t from = 0;
            for (size_t end; (end = report.find("--\n", from)) != std::string::npos; from = end + 3)
                parts.push_back(report.substr(from, end - from));
            parts.push_back(report.substr(from));
            return parts;
        };
        const std::vector<std::string> ref = parts_of(reference);
        ASSERT_EQ(ref.size(), 5u) << reference;
        ASSERT_EQ(ref[0], "0 (null)\n");
        ASSERT_EQ(ref[1], "0\n");
        const std::string whole = ref[2];
        ASSERT_NE(whole.find("ZeptDevice="), std::string::npos);
        const uint64_t allocations = std::stoull(ref[4]);
        ASSERT_GT(allocations, 0u);
        for (const bool exhausted : {false, true}) {
            for (uint64_t n = 1; n <= allocations; ++n) {
                SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << allocations
                                                << (exhausted ? ", exhausted" : ""));
                const std::vector<std::string> r =
                    parts_of(save_trial(kind.device, n, exhausted, false));
                ASSERT_EQ(r.size(), 5u);
                EXPECT_EQ(r[1], "0\n") << "descriptors left open";
                EXPECT_EQ(r[3], whole) << "the save after it";
                if (r[0] == "0 (null)\n") {
                    EXPECT_EQ(r[2], whole);
                    continue;
                }
                EXPECT_EQ(r[0], out_of_memory + "\n");
                EXPECT_TRUE(r[2] == "(no file)" || r[2].empty()) << r[2];
                ++failed_saves;
            }
        }
    }
    EXPECT_GT(failed_saves, 0u);
}

}  // namespace
}  // namespace zept_test
