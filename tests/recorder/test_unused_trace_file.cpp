// A trace file that no recording uses, through the recorder's C interface against the simulated
// access server: a stop or a disconnect closes it, as the stop of a recording closes the
// recording's file, on every catalogue device with a trace module.
#include "recording_helpers.h"
#include "tests/catalogue_ids.h"

namespace zept_test {
namespace {

class UnusedTraceFile : public Recording {
protected:
    // The concrete catalogue devices that connect with a trace module and whose records the
    // configurator exports.
    std::vector<uint32_t> devices_with_trace_module() {
        std::vector<uint32_t> out;
        for (const uint32_t id : catalogue_key_ids(false)) {
            if (zept::device_generation(id) == 0) continue;
            reset_world();
            add_device(id);
            const mcd_core_con_info_st r = request(id);
            if (rec().connect_device(&r, nullptr) != ZEPTL_RET_SUCCESS) continue;
            if (conf().init(id) != ZEPTL_RET_SUCCESS) continue;
            out.push_back(id);
        }
        reset_world();
        return out;
    }
};

// A trace file opened, then a start that the device refuses because its trace module is in use
// (its OCS register set), or no start at all; then a stop (0, nothing to stop), a disconnect, or a
// stop without a device of a file opened after the disconnect.
// The file is closed: it holds nothing, and after a new connect a trace buffer is accepted, which
// is refused while a trace file is open.
TEST_F(UnusedTraceFile, StopOrDisconnectClosesIt) {
    enum class Start { refused, none };
    enum class End { stop, disconnect, stop_without_device };
    const struct Row {
        const char* name;
        Start start;
        End end;
    } rows[] = {
        {"refused start, stop", Start::refused, End::stop},
        {"refused start, disconnect", Start::refused, End::disconnect},
        {"refused start, disconnect, a file opened, stop", Start::refused,
         End::stop_without_device},
        {"no start, stop", Start::none, End::stop},
        {"no start, disconnect", Start::none, End::disconnect},
    };
    const std::vector<uint32_t> devices = devices_with_trace_module();
    EXPECT_GE(devices.size(), 20u);
    for (const uint32_t id : devices) {
        const zept::DeviceDescriptor* d = zept::find_device_descriptor(id);
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message()
                         << d->name << " (" << std::hex << id << std::dec << "), " << row.name);
            reset_world();
            connect(id);
            sim().poke(d->zept_base + 4, 0x02000000);
            ASSERT_EQ(conf().init(id), ZEPTL_RET_SUCCESS);
            const Records records = exported_records();
            ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            const std::string file = path(".zept");
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS) << error_text();
            if (row.start == Start::refused) {
                EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED,
                            "ZEPT init state is not as expected (OCS register). Possible causes:\n"
                            "1. The last session terminated without calling "
                            "zeptrl_stop_recording()\n"
                            "This can be resolved by a device reset.\n"
                            "2. Another tool or SW configured ZEPT");
            }
            zeptrl_trace_state_st ts{1, 1, 1};
            if (row.end == End::stop) {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
            } else {
                EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
                if (row.end == End::stop_without_device) {
                    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                                expected_text_no_device);
                }
            }
            EXPECT_EQ(read_file(file), "");
            const mcd_core_con_info_st again = request(id);
            EXPECT_ZEPT(rec().connect_device(&again, nullptr), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
        }
    }
}

}  // namespace
}  // namespace zept_test
