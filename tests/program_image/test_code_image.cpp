// Code image: reads through the device callbacks with read-ahead, lines stored from a trace file,
// the listing of used lines, and the image addresses of aliases and core-local scratchpads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fake_device.h"
#include "program_image/code_image.h"

namespace zept {
namespace {

using test::device_code;
using test::FakeDevice;

class CodeImageTest : public ::testing::Test {
protected:
    CodeImageTest() {
        image.set_device(0x1E9083);
        image.set_callbacks(&device.callbacks);
    }
    FakeDevice device;
    CodeImage image;
};

TEST_F(CodeImageTest, MissReadsAheadUpToTheNext4KiBBoundary) {
    uint64_t code = 0;
    ASSERT_TRUE(image.read(0, 0xA0000FE0, 4, &code));
    EXPECT_EQ(code, device_code(0xA0000FE0, 4));
    ASSERT_TRUE(image.read(0, 0xA0000104, 4, &code));
    EXPECT_EQ(code, device_code(0xA0000104, 4));
    using Read = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(device.reads, (std::vector<Read>{{0xA0000FE0, 32}, {0xA0000100, 512}}));
    // The lines read ahead answer without a further device read.
    ASSERT_TRUE(image.read(0, 0xA00002F8, 8, &code));
    EXPECT_EQ(code, device_code(0xA00002F8, 8));
    EXPECT_EQ(device.reads.size(), 2u);
    EXPECT_EQ(device.code_changed_calls, 2);
}

TEST_F(CodeImageTest, ReadAcrossALineBoundary) {
    uint64_t code = 0;
    ASSERT_TRUE(image.read(0, 0x7000101E, 4, &code));
    EXPECT_EQ(code, device_code(0x7000101E, 4));
    // From stored lines only: the second line is missing and the whole read fails.
    image.set_callbacks(nullptr);
    image.drop_all();
    uint8_t line[32];
    std::memset(line, 0xAB, sizeof line);
    image.store_line(0x70002000, line);
    EXPECT_TRUE(image.read(0, 0x7000201C, 4, &code));
    EXPECT_EQ(code, 0xABABABABu);
    EXPECT_FALSE(image.read(0, 0x7000201E, 4, &code));
}

TEST_F(CodeImageTest, CachedAndNonCachedViewsShareOneCopy) {
    uint64_t a = 0, b = 0;
    ASSERT_TRUE(image.read(0, 0x80001000, 4, &a));
    ASSERT_TRUE(image.read(0, 0xA0001000, 4, &b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(device.reads.size(), 1u);
    EXPECT_EQ(device.reads[0].first, 0xA0001000u);
    // Segment 9 is not folded onto 0xB.
    ASSERT_TRUE(image.read(0, 0x90001000, 4, &a));
    ASSERT_TRUE(image.read(0, 0xB0001000, 4, &b));
    EXPECT_EQ(device.reads.size(), 3u);
}

TEST_F(CodeImageTest, NoDeviceNoRead) {
    device.device_id = 0;
    uint64_t code = 1;
    EXPECT_FALSE(image.read(0, 0x80000000, 4, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(device.reads.empty());
    EXPECT_EQ(device.code_changed_calls, 0);
    EXPECT_EQ(image.page_count(), 0u);
}

TEST_F(CodeImageTest, ShortReadsMakeOnlyCompleteLinesValid) {
    device.forced_bytes_read = 40;
    uint64_t code = 0;
    ASSERT_TRUE(image.read(0, 0x70000010, 8, &code));
    EXPECT_EQ(code, device_code(0x70000010, 8));
    EXPECT_EQ(image.line_flags(0x70000000), LINE_VALID | LINE_USED);
    EXPECT_EQ(image.line_flags(0x70000020), 0);
    // 1 to 31 bytes: the read fails, nothing else changes.
    device.forced_bytes_read = 31;
    EXPECT_FALSE(image.read(0, 0x70000040, 4, &code));
    EXPECT_EQ(image.line_flags(0x70000000), LINE_VALID | LINE_USED);
    EXPECT_EQ(image.line_flags(0x70000040), LINE_USED);
}

TEST_F(CodeImageTest, MoreBytesThanAskedAreClampedToTheRequest) {
    device.forced_bytes_read = 0x10000;
    uint64_t code = 0;
    ASSERT_TRUE(image.read(0, 0x70000FE0, 4, &code));
    EXPECT_EQ(device.reads.back(), std::make_pair(0x70000FE0u, 32u));
    EXPECT_EQ(image.line_flags(0x70000FE0), LINE_VALID | LINE_USED);
    EXPECT_EQ(image.line_flags(0x70001000), 0);        // not read: must not be taken as valid
    ASSERT_TRUE(image.read(0, 0x7000FE00, 4, &code));  // a 512-byte read at the page's end
    EXPECT_EQ(image.line_flags(0x7000FFE0), LINE_VALID);
    EXPECT_EQ(image.page_count(), 1u);
}

TEST_F(CodeImageTest, EmptyDeviceReadDropsEverything) {
    uint8_t line[32] = {1, 2, 3};
    image.store_line(0x50000000, line);
    device.forced_bytes_read = 0;
    uint64_t code = 0;
    EXPECT_FALSE(image.read(0, 0x70000000, 4, &code));
    EXPECT_EQ(image.page_count(), 0u);
    device.device_id = 0;
    EXPECT_FALSE(image.read(0, 0x50000000, 1, &code));  // the stored line is gone too
}

TEST_F(CodeImageTest, ChangedCodeKeepsOnlyTheBytesJustRead) {
    uint8_t line[32];
    std::memset(line, 0xEE, sizeof line);
    image.store_line(0x70000100, line);  // same page as the next read
    image.store_line(0x50000000, line);  // another page
    device.code_changed = 1;
    uint64_t code = 0;
    ASSERT_TRUE(image.read(0, 0x70000208, 8, &code));
    EXPECT_EQ(code, device_code(0x70000208, 8));  // the bytes just read survive the drop
    EXPECT_EQ(image.page_count(), 1u);
    EXPECT_EQ(image.line_flags(0x70000100), 0);  // the stored line of the same page is gone
    EXPECT_EQ(image.line_flags(0x70000200), LINE_VALID | LINE_USED);
    device.code_changed = 0;
    ASSERT_TRUE(image.read(0, 0x700003F8, 8, &code));
    EXPECT_EQ(code, device_code(0x700003F8, 8));
}

TEST_F(CodeImageTest, ListingDeliversUsedLinesInAddressOrder) {
    image.set_callbacks(nullptr);
    uint8_t line[32];
    for (uint32_t address : {0x80000040u, 0x70000020u, 0x70000000u}) {
        std::memset(line, static_cast<int>(address >> 4), sizeof line);
        image.store_line(address, line);
    }
    uint64_t code = 0;
    EXPECT_FALSE(image.read(0, 0x70000060, 4, &code));  // asked for, read failed: listed as used
    std::vector<uint32_t> listed;
    uint32_t address = 0;
    uint8_t bytes[32];
    for (bool first = true; image.next_line(&address, bytes, first) == 32; first = false) {
        listed.push_back(address);
        EXPECT_EQ(bytes[0], address == 0x70000060 ? 0 : static_cast<uint8_t>(address >> 4));
    }
    // The line of the cached segment 8 is kept under its non-cached alias.
    EXPECT_EQ(listed, (std::vector<uint32_t>{0x70000000, 0x70000020, 0x70000060, 0xA0000040}));
    EXPECT_EQ(image.next_line(&address, bytes, false), 0u);
    EXPECT_EQ(image.next_line(&address, bytes, true), 32u);  // again from the start
    EXPECT_EQ(address, 0x70000000u);
}

TEST_F(CodeImageTest, UnalignedStoreStaysInItsLine) {
    image.set_callbacks(nullptr);
    uint8_t line[32];
    std::memset(line, 0x5A, sizeof line);
    image.store_line(0x7000FFF0, line);  // 16 bytes before the page's end
    EXPECT_EQ(image.line_flags(0x7000FFE0), LINE_VALID | LINE_USED);
    for (uint32_t l = 0; l < 0xFFE0; l += 32) ASSERT_EQ(image.line_flags(0x70000000 + l), 0) << l;
    uint64_t code = 0;
    ASSERT_TRUE(image.read(0, 0x7000FFE0, 8, &code));
    EXPECT_EQ(code, 0x5A5A5A5A5A5A5A5Au);
}

TEST_F(CodeImageTest, CoreLocalAddresses) {
    EXPECT_EQ(image.image_address(2, 0xD0000010), 0x50000010u);
    EXPECT_EQ(image.image_address(0, 0xC0000010), 0x70100010u);
    EXPECT_EQ(image.image_address(0, 0x80000010), 0xA0000010u);
    EXPECT_EQ(image.image_address(0, 0x90000010), 0x90000010u);
    uint64_t code = 0;
    ASSERT_TRUE(image.read(2, 0xD0000010, 4, &code));
    EXPECT_EQ(code, device_code(0x50000010, 4));
    image.set_device(0x0BADBAD0);
    EXPECT_EQ(image.image_address(2, 0xD0000010), 0u);
}

TEST(CodeImage, ConstructionAllocatesNothing) {
    CodeImage image;
    EXPECT_EQ(image.page_count(), 0u);
    EXPECT_EQ(image.callback_device_id(), 0u);
    EXPECT_FALSE(image.code_from_device());
    uint32_t address = 0;
    uint8_t bytes[32];
    EXPECT_EQ(image.next_line(&address, bytes, true), 0u);
    uint64_t code = 0;
    EXPECT_FALSE(image.read(0, 0, 4, &code));
}

// Reads of every length at every offset of stored lines: inside a line, across two lines and
// across two pages; a read that reaches a line that is not there fails.
TEST(CodeImage, ReadsOfEveryLengthAndOffsetOfStoredLines) {
    CodeImage image;
    auto byte_at = [](uint32_t a) { return static_cast<uint8_t>(a * 7 + (a >> 8) + 3); };
    const uint32_t first = 0x7000FFC0, end = 0x70010020;  // three lines, the third in the next page
    for (uint32_t line = first; line < end; line += 32) {
        uint8_t bytes[32];
        for (uint32_t i = 0; i < 32; ++i) bytes[i] = byte_at(line + i);
        image.store_line(line, bytes);
    }
    for (uint32_t a = first; a < end; ++a) {
        for (uint8_t length = 0; length <= 8; ++length) {
            uint64_t expected = 0;
            for (uint32_t i = length; i-- > 0;)
                expected = (expected << 8) | (a + i < end ? byte_at(a + i) : 0);
            uint64_t code = 0xDEAD;
            const bool ok = image.read(0, a, length, &code);
            EXPECT_EQ(ok, a + length <= end) << std::hex << a << " length " << int{length};
            if (ok) {
                EXPECT_EQ(code, expected) << std::hex << a << " length " << int{length};
            }
        }
    }
}

}  // namespace
}  // namespace zept
