// Word, list and block access of a connected device: how accesses are grouped into commands,
// packets and batches, what is reported done, and how the access server's error bits become codes.
#include "recorder_library.h"

namespace zept_test {
namespace {

using DeviceAccess = RecorderTest;

// Command counts of the packets handed over since the log was cleared.
std::vector<uint32_t> packet_sizes() {
    std::vector<uint32_t> sizes;
    for (const auto& p : sim().calls(OBXSIM_PACKET)) sizes.push_back(p.arg);
    return sizes;
}

std::vector<uint32_t> command_sizes() {
    std::vector<uint32_t> sizes;
    for (const auto& e : sim().calls(OBXSIM_ACCESS)) {
        if (e.space != 0x84) sizes.push_back(e.size);
    }
    return sizes;
}

// Number of batches: each batch's packets are followed by its waits.
size_t batches() {
    size_t n = 0;
    int last = 0;
    for (const auto& e : sim().calls(0)) {
        if (e.call == OBXSIM_PACKET && last != OBXSIM_PACKET) ++n;
        if (e.call == OBXSIM_PACKET || e.call == OBXSIM_WAIT_PACKET) last = e.call;
    }
    return n;
}

TEST_F(DeviceAccess, ThirtyThreeWordsMakeTwoPackets) {
    connect(qv3fx_id);
    std::vector<uint32_t> addr(33), value(33);
    for (uint32_t i = 0; i < 33; ++i) {
        addr[i] = 0x70000000 + 8 * i;
        sim().poke(addr[i], i + 1);
    }
    uint16_t ok = 0;
    EXPECT_ZEPT(rec().read_list(addr.data(), value.data(), 33, &ok), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ok, 33);
    EXPECT_EQ(packet_sizes(), (std::vector<uint32_t>{32, 1}));
    for (uint32_t i = 0; i < 33; ++i) EXPECT_EQ(value[i], i + 1);
}

TEST_F(DeviceAccess, ThreeKilobyteCommandsMakeThreePackets) {
    connect(qv3fx_id);
    std::vector<uint8_t> data(3072);
    uint32_t ok = 0;
    EXPECT_ZEPT(rec().read_block(0x70000000, data.data(), 3072, &ok), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ok, 3072u);
    EXPECT_EQ(packet_sizes(), (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(command_sizes(), (std::vector<uint32_t>{1024, 1024, 1024}));
}

TEST_F(DeviceAccess, ConsecutiveWritesInTheModuleWindowAreMerged) {
    connect(qv3fx_id);
    std::vector<uint32_t> addr(1024), value(1024);
    for (uint32_t i = 0; i < 1024; ++i) {
        addr[i] = 0xFA000000 + 0x1000 + 4 * i;
        value[i] = 0x5000 + i;
    }
    uint16_t ok = 0;
    EXPECT_ZEPT(rec().write_list(addr.data(), value.data(), 1024, &ok), ZEPTL_RET_SUCCESS,
                "(null)");
    EXPECT_EQ(ok, 1024);
    EXPECT_EQ(command_sizes(), (std::vector<uint32_t>{1024, 1024, 1024, 1024}));
    EXPECT_EQ(batches(), 1u);
    EXPECT_EQ(sim().peek(0xFA001000), 0x5000u);
    EXPECT_EQ(sim().peek(0xFA001000 + 4 * 1023), 0x5000u + 1023);

    // The same words outside the window: one command each, four batches of 256.
    sim().log_clear();
    for (uint32_t i = 0; i < 1024; ++i) addr[i] = 0x70000000 + 4 * i;
    EXPECT_ZEPT(rec().write_list(addr.data(), value.data(), 1024, &ok), ZEPTL_RET_SUCCESS,
                "(null)");
    EXPECT_EQ(ok, 1024);
    EXPECT_EQ(command_sizes().size(), 1024u);
    EXPECT_EQ(batches(), 4u);
    EXPECT_EQ(sim().peek(0x70000000 + 4 * 1023), 0x5000u + 1023);
}

TEST_F(DeviceAccess, ListsAboveTheLimitSendNothing) {
    connect(qv3fx_id);
    std::vector<uint32_t> addr(1025, 0x70000000), value(1025);
    uint16_t ok = 7;
    EXPECT_ZEPT(rec().read_list(addr.data(), value.data(), 1025, &ok),
                ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "Parameter value is not supported by library");
    EXPECT_ZEPT(rec().write_list(addr.data(), value.data(), 1025, &ok),
                ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "Parameter value is not supported by library");
    EXPECT_TRUE(sim().calls(OBXSIM_PACKET).empty());
}

TEST_F(DeviceAccess, BlockAtOffsetZeroIsReadFromTheModuleBaseInChunks) {
    connect(qv3fx_id);
    sim().poke(0xFA000000, 0x11111111);
    sim().poke(0xFA000000 + 0x17FFC, 0x22222222);
    std::vector<uint8_t> data(0x18000);
    uint32_t ok = 0;
    EXPECT_ZEPT(rec().read_block(0, data.data(), 0x18000, &ok), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ok, 0x18000u);
    EXPECT_EQ(batches(), 2u);
    const auto sizes = command_sizes();
    EXPECT_EQ(sizes.size(), 96u);
    const auto accesses = sim().calls(OBXSIM_ACCESS);
    EXPECT_EQ(accesses.front().address, 0xFA000000u);
    uint32_t first = 0, last = 0;
    std::memcpy(&first, data.data(), 4);
    std::memcpy(&last, data.data() + 0x17FFC, 4);
    EXPECT_EQ(first, 0x11111111u);
    EXPECT_EQ(last, 0x22222222u);
}

TEST_F(DeviceAccess, BytesDoneCountUpToTheFirstFailedCommand) {
    connect(qv3fx_id);
    sim().add_fault(8, OBXSIM_FAULT_RANGE, 0x70000400, 0x700007FF);
    std::vector<uint8_t> data(3072);
    uint32_t ok = 0;
    EXPECT_ZEPT(rec().read_block(0x70000000, data.data(), 3072, &ok), ZEPTL_RET_DEVICE_DATA,
                "Data access failed");
    EXPECT_EQ(ok, 1024u);

    // A chunk that comes back short without an error bit ends the block: the next chunk is not
    // sent from behind the hole (it would run past the caller's buffer).
    sim().clear_faults();
    sim().add_fault(0, OBXSIM_FAULT_RANGE, 0x7000FC00, 0x7000FC03);
    std::vector<uint8_t> big(0x10800, 0xEE);
    EXPECT_ZEPT(rec().write_block(0x70000000, big.data(), 0x10800, &ok), ZEPTL_RET_SUCCESS,
                "(null)");
    EXPECT_EQ(ok, 0xFC00u);
    EXPECT_EQ(sim().peek(0x7000FBFC), 0xEEEEEEEEu);
    EXPECT_EQ(sim().peek(0x7000FC00), 0u);
    EXPECT_EQ(sim().peek(0x70010000), 0u);
}

// A block read one of whose commands comes back short with a good status (0 or 1) and no error
// bit counts its bytes up to the end of that reply: the later commands' bytes lie behind a hole
// and do not count, wherever the short command lies in its batch and in whichever batch of the
// read. A failed status (2) ends the count alike.
TEST_F(DeviceAccess, BytesDoneEndAtTheFirstShortCommand) {
    connect(qv3fx_id);
    constexpr uint32_t at = 0x70000000;
    constexpr uint32_t size = 0x18000;  // two batches: 64 and 32 commands of 1 KB
    std::vector<uint8_t> data(size);
    for (const uint8_t status : {0, 1, 2}) {
        for (uint32_t k = 0; k < size / 1024; ++k) {
            SCOPED_TRACE(::testing::Message() << "status " << int{status} << ", command " << k);
            sim().clear_faults();
            sim().add_short_reply(0, at + k * 1024, 1, 512, status);
            uint32_t ok = 0;
            EXPECT_ZEPT(rec().read_block(at, data.data(), size, &ok), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(ok, k * 1024 + 512);
        }
    }
}

// A word read has no count that could tell which bytes came: one that comes back short without an
// error bit (a good or a failed reply status, however few bytes are missing) fails with 16 "Data
// access failed". A list read counts the elements before its first short one and fails alike,
// wherever that element lies in its batches. A short reply with an error bit keeps its error's
// code, and a whole one reads as before; the connection stays open throughout.
TEST_F(DeviceAccess, WordOrListReadAnsweredShortFails) {
    connect(qv3fx_id);
    constexpr uint32_t at = 0x70000000;
    sim().poke(at, 0x11223344);
    for (const uint8_t status : {0, 1, 2}) {
        for (uint32_t done = 0; done < 4; ++done) {
            SCOPED_TRACE(::testing::Message()
                         << "word, status " << int{status} << ", " << done << " bytes done");
            sim().clear_faults();
            sim().add_short_reply(0, at, 0, done, status);
            uint32_t value = 0;
            EXPECT_ZEPT(rec().read(at, &value), ZEPTL_RET_FUNCTION_FAILED, "Data access failed");
        }
    }
    sim().clear_faults();
    sim().add_short_read(2, at, 0, 2);
    uint32_t value = 0;
    EXPECT_ZEPT(rec().read(at, &value), ZEPTL_RET_FUNCTION_FAILED, "Device is locked");
    sim().clear_faults();
    EXPECT_ZEPT(rec().read(at, &value), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(value, 0x11223344u);

    // 300 elements: batches of 256 and 44.
    std::vector<uint32_t> addr(300), values(300);
    for (uint32_t i = 0; i < 300; ++i) {
        addr[i] = at + 8 * i;
        sim().poke(addr[i], i + 1);
    }
    for (const uint32_t k : {0u, 1u, 255u, 256u, 299u}) {
        for (const uint8_t status : {1, 2}) {
            SCOPED_TRACE(::testing::Message()
                         << "list, element " << k << ", status " << int{status});
            sim().clear_faults();
            sim().add_short_reply(0, addr[k], 0, 2, status);
            std::fill(values.begin(), values.end(), 0);
            uint16_t ok = 999;
            EXPECT_ZEPT(rec().read_list(addr.data(), values.data(), 300, &ok),
                        ZEPTL_RET_FUNCTION_FAILED, "Data access failed");
            EXPECT_EQ(ok, k);
            for (uint32_t i = 0; i < k; ++i) ASSERT_EQ(values[i], i + 1) << i;
        }
    }
    sim().clear_faults();
    uint16_t ok = 0;
    EXPECT_ZEPT(rec().read_list(addr.data(), values.data(), 300, &ok), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ok, 300);
    EXPECT_NE(rec().device_connected(nullptr), nullptr);
}

TEST_F(DeviceAccess, FailedListReportsTheElementsDone) {
    connect(qv3fx_id);
    std::vector<uint32_t> addr(300), value(300);
    for (uint32_t i = 0; i < 300; ++i) addr[i] = 0x70000000 + 8 * i;
    // Element 260 fails: the first batch of 256 is done, of the second the four before it.
    sim().add_fault(8, OBXSIM_FAULT_RANGE, addr[260], addr[260] + 3);
    uint16_t ok = 0;
    EXPECT_ZEPT(rec().read_list(addr.data(), value.data(), 300, &ok), ZEPTL_RET_DEVICE_DATA,
                "Data access failed");
    EXPECT_EQ(ok, 260);
}

struct ErrorCase {
    uint32_t word;
    zeptl_return_et code;
    const char* text;
    bool stays_connected;
};

TEST_F(DeviceAccess, ErrorWordsBecomeCodes) {
    const ErrorCase cases[] = {
        {4, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost", true},
        {5, ZEPTL_RET_TOOL_HW_CONNECTION, "Tool HW connection lost", false},
        {0x200, ZEPTL_RET_TOOL_HW_CONNECTION, "Tool HW connection lost", false},
        {0x10, ZEPTL_RET_TOOL_HW_CONNECTION, "Tool HW connection lost", false},
        {10, ZEPTL_RET_DEVICE_DATA, "Data access failed because device was (temporarily) locked",
         true},
        {8, ZEPTL_RET_DEVICE_DATA, "Data access failed", true},
        {2, ZEPTL_RET_FUNCTION_FAILED, "Device is locked", true},
        {1, ZEPTL_RET_SUCCESS, "(null)",
         true},  // the reset counter has not moved since the connect
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.word);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        connect(qv3fx_id);
        sim().add_fault(c.word, OBXSIM_FAULT_PACKET, 1, 0);
        uint32_t value = 0;
        EXPECT_ZEPT(rec().read(0x70000000, &value), c.code, c.text);
        EXPECT_EQ(rec().device_connected(nullptr) != nullptr, c.stays_connected);
        if (!c.stays_connected) {
            EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                        expected_text_no_device);
            EXPECT_EQ(sim().open_handles(), 0);
        }
    }
}

TEST_F(DeviceAccess, PowerOnResetIsReportedWhenTheCounterMovedSinceTheConnect) {
    // The device's counter stands at 5 when it is connected.
    add_device(qv3fx_id);
    sim().set_reset_counter(5, 0);
    ASSERT_EQ(rec().connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS);
    uint32_t value = 0;
    // An access failing with the reset bit while the counter still reads 5: no reset happened.
    sim().add_fault(1, OBXSIM_FAULT_PACKET, 1, 0);
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
    // A power-on reset moves the counter and marks the next access.
    sim().set_reset_counter(6, 1);
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_DEVICE_DATA_PORST,
                "Data access failed and power-on reset (PORST) detected");
    // Reported once: the counter was taken over.
    sim().clear_faults();
    sim().add_fault(1, OBXSIM_FAULT_PACKET, 1, 0);
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
    // With a failed access too.
    sim().set_reset_counter(7, 0);
    sim().clear_faults();
    sim().add_fault(9, OBXSIM_FAULT_PACKET, 1, 0);
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_DEVICE_DATA_PORST,
                "Data access failed and power-on reset (PORST) detected");
}

TEST_F(DeviceAccess, ErrorOfAListOrBlockAccessIsMappedToo) {
    connect(qv3fx_id);
    sim().add_fault(4, OBXSIM_FAULT_FROM_ACCESS, 1, 0);
    std::vector<uint8_t> data(2048);
    uint32_t ok = 99;
    EXPECT_ZEPT(rec().read_block(0x70000000, data.data(), 2048, &ok), ZEPTL_RET_DEVICE_CONNECTION,
                "Device connection lost");
    EXPECT_EQ(ok, 0u);
    uint32_t addr[2] = {0x70000000, 0x70000010};
    uint32_t value[2] = {};
    uint16_t n = 99;
    EXPECT_ZEPT(rec().read_list(addr, value, 2, &n), ZEPTL_RET_DEVICE_CONNECTION,
                "Device connection lost");
    EXPECT_EQ(n, 0);
}

TEST_F(DeviceAccess, InvalidAccessKindSendsNothing) {
    for (uint32_t kind : {0u, 5u}) {
        SCOPED_TRACE(kind);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        sim().set_access_kind(kind);
        connect(qv3fx_id);
        uint32_t value = 0;
        EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_DEVICE_DATA, "Data access failed");
        EXPECT_ZEPT(rec().write(0x70000000, 1), ZEPTL_RET_DEVICE_DATA, "Data access failed");
        EXPECT_TRUE(sim().calls(OBXSIM_PACKET).empty());
    }
}

TEST_F(DeviceAccess, WordAccessNeedsAnAsynchronousHandle) {
    // Kinds 1 and 2 reach the device only by lists and blocks.
    sim().set_access_kind(1);
    connect(qv3fx_id);
    uint32_t value = 0;
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_DEVICE_DATA, "Data access failed");
    uint32_t addr = 0x70000000;
    uint16_t n = 0;
    sim().poke(0x70000000, 42);
    EXPECT_ZEPT(rec().read_list(&addr, &value, 1, &n), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(value, 42u);
}

TEST_F(DeviceAccess, DeviceExportsNeedADeviceFirstThenTheirPointers) {
    uint32_t value = 0;
    uint8_t data[4] = {};
    uint32_t ok = 0;
    uint32_t addr = 0;
    uint16_t n = 0;
    EXPECT_ZEPT(rec().read(0, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_no_device);
    EXPECT_ZEPT(rec().write(0, 0), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_no_device);
    EXPECT_ZEPT(rec().read_block(0, nullptr, 4, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                expected_text_no_device);
    EXPECT_ZEPT(rec().write_block(0, data, 4, &ok), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                expected_text_no_device);
    EXPECT_ZEPT(rec().read_list(nullptr, nullptr, 1, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                expected_text_no_device);
    EXPECT_ZEPT(rec().write_list(&addr, &value, 1, &n), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                expected_text_no_device);
    EXPECT_ZEPT(rec().reset_device(0), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_no_device);

    connect(qv3fx_id);
    EXPECT_ZEPT(rec().read(0, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().read_block(0, nullptr, 4, &ok), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().read_block(0, data, 4, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().write_block(0, nullptr, 4, &ok), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().read_list(nullptr, &value, 1, &n), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().read_list(&addr, nullptr, 1, &n), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().write_list(&addr, &value, 1, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_TRUE(sim().calls(OBXSIM_PACKET).empty());
    // A success clears the text.
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
}

}  // namespace
}  // namespace zept_test
