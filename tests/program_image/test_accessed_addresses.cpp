// Collection of accessed code and data addresses and their listings: symbols each once in address
// order, only while collection is on, and a block that never overflows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program_image/accessed_address_list.h"
#include "program_image/program_image.h"
#include "tests/devices.h"

namespace zept {
namespace {

using namespace zept_devices;

std::vector<uint32_t> drain(AccessedAddressList& list) {
    std::vector<uint32_t> out;
    uint32_t a = 0;
    while (list.next(&a)) out.push_back(a);
    return out;
}

TEST(SortUnique, CountsDistinctValuesBelowTheSentinel) {
    struct Case {
        std::vector<uint32_t> words;
        std::vector<uint32_t> front;
    };
    const Case cases[] = {
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {}},
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x104, 0x100, 0x104, 0},
         {0, 0x100, 0x104}},
        {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF},
         {0x7FFFFFFF, 0x80000000}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> w = c.words;
        const uint32_t n = sort_unique(w.data(), static_cast<uint32_t>(w.size() - 1));
        ASSERT_EQ(n, c.front.size());
        EXPECT_EQ(std::vector<uint32_t>(w.begin(), w.begin() + n), c.front);
    }
}

TEST(AccessedAddressList, RecordsOnlyWhileCollectingAndSkipsTheLastFive) {
    AccessedAddressList list;
    list.record(0x100);  // not collecting: nothing, and no block
    EXPECT_FALSE(list.has_block());
    list.start();
    ASSERT_TRUE(list.collecting());
    EXPECT_EQ(list.last_written(), 4u);
    for (uint32_t a : {0x100u, 0x104u, 0x100u, 0x108u, 0x10Cu, 0x110u, 0x114u, 0x100u})
        list.record(a);
    // 0x100 repeats within the last five once (skipped), then after five others (appended).
    EXPECT_EQ(list.last_written(), 4u + 7u);
    list.finish();
    EXPECT_FALSE(list.collecting());
    EXPECT_EQ(drain(list), (std::vector<uint32_t>{0x100, 0x104, 0x108, 0x10C, 0x110, 0x114}));
    list.record(0x200);  // collection has ended
    list.finish();       // lists the sorted entries again from the start
    EXPECT_EQ(drain(list).size(), 6u);
    list.start();  // afresh
    list.finish();
    EXPECT_TRUE(drain(list).empty());
}

TEST(AccessedAddressList, AFullBlockIsCompactedAndKeepsEveryDistinctAddress) {
    AccessedAddressList list;
    list.start();
    // Seven addresses in turn defeat the last-five test: the block fills up many times over.
    const uint32_t rounds = accessed_list_words;
    for (uint32_t i = 0; i < rounds; ++i) list.record(0x1000 + (i % 7) * 4);
    list.record(0x9000);
    EXPECT_LT(list.last_written(), accessed_list_words);
    list.finish();
    const std::vector<uint32_t> got = drain(list);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got.front(), 0x1000u);
    EXPECT_EQ(got.back(), 0x9000u);
}

TEST(AccessedAddressList, DistinctAddressesBeyondTheBlockAreDroppedNotWrittenPast) {
    AccessedAddressList list;
    list.start();
    const uint32_t total = accessed_list_words + 1000;
    for (uint32_t i = 0; i < total; ++i) list.record(i * 4);
    EXPECT_EQ(list.last_written(), accessed_list_words - 1);
    list.finish();
    EXPECT_EQ(list.distinct(), accessed_list_words - accessed_list_sentinels);
    uint32_t a = 0;
    ASSERT_TRUE(list.next(&a));
    EXPECT_EQ(a, 0u);
}

class AccessedSymbolsTest : public ::testing::Test {
protected:
    AccessedSymbolsTest() {
        image = std::make_unique<ProgramImage>();
        image->set_device(qv1fx_id, nullptr);
        image->add_trace_file_code_symbol(0x80000000, 0x100, "f");
        image->add_trace_file_code_symbol(0x80000200, 0x20, "g");
        image->add_trace_file_code_symbol(0xC0000100, 0x10, "spr_local");
        image->add_trace_file_code_symbol(0x60100100, 0x10, "spr_global");  // core 1's scratchpad
        image->add_trace_file_data_symbol(0x70000100, 4, "d0");
        image->add_trace_file_data_symbol(0x70000104, 4, "d1");
        image->add_trace_file_data_symbol(0x70000200, 0x40, "table");
    }
    std::vector<std::string> code_names() {
        std::vector<std::string> names;
        SymbolInfo out{};
        for (bool first = true; image->next_code_symbol(&out, first); first = false)
            names.push_back(out.name ? out.name : "(none)");
        return names;
    }
    std::vector<std::string> data_names() {
        std::vector<std::string> names;
        SymbolInfo out{};
        for (bool first = true; image->next_data_symbol(&out, first); first = false)
            names.push_back(out.name);
        return names;
    }
    void touch_code() {
        SymbolInfo out{};
        uint64_t code = 0, provider = 0;
        image->get_code_symbol(0, 0x80000210, 4, &out, &code, &provider);
        image->read_code(0, 0x80000010, 2, &code, &provider);
        image->get_code_symbol(0, 0x80000500, 0, &out, nullptr, nullptr);  // no symbol there
        image->get_code_symbol(1, 0xC0000104, 0, &out, nullptr, nullptr);  // core 1's own view
        image->get_code_symbol(0, 0x80000020, 0, &out, nullptr, nullptr);
    }
    void touch_data() {
        for (uint32_t a : {0x70000104u, 0x70000100u, 0x70000104u, 0x70000102u, 0x70000230u,
                           0x70000204u, 0x70008000u})
            image->record_data_access(a);
    }

    std::unique_ptr<ProgramImage> image;
};

TEST_F(AccessedSymbolsTest, NothingIsCollectedWhileCollectionIsOff) {
    touch_code();
    touch_data();
    EXPECT_FALSE(image->accessed_code().has_block());
    EXPECT_FALSE(image->accessed_data().has_block());
    EXPECT_TRUE(code_names().empty());
    EXPECT_TRUE(data_names().empty());
}

TEST_F(AccessedSymbolsTest, ListingsDeliverEachTouchedSymbolOnceInAddressOrder) {
    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    touch_code();
    touch_data();
    // The core-local symbol is listed as the look-up found it, under its own address: a look-up
    // by core 1's global scratchpad address would not give it.
    EXPECT_EQ(code_names(), (std::vector<std::string>{"f", "g", "spr_local"}));
    // Addresses without a table symbol (a region only) are not listed.
    EXPECT_EQ(data_names(), (std::vector<std::string>{"d0", "d1", "table"}));
    // A listing started again delivers the same.
    EXPECT_EQ(code_names().size(), 3u);
    EXPECT_EQ(data_names().size(), 3u);
    // Listing ended the collection: later look-ups add nothing.
    image->record_data_access(0x70000230);
    SymbolInfo out{};
    image->get_code_symbol(0, 0x80000000, 0, &out, nullptr, nullptr);
    EXPECT_FALSE(image->accessed_code().collecting());
    EXPECT_FALSE(image->accessed_data().collecting());
}

TEST_F(AccessedSymbolsTest, ReadCodeDeliversTheSameBytesWhetherCollectingOrNot) {
    const uint8_t line[32] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    image->store_code_line(0xA0000000, line);  // segment 8 is kept under its non-cached view
    uint64_t off_code = 0, off_provider = 0, on_code = 0, on_provider = 0;
    const uint8_t off = image->read_code(0, 0x80000002, 4, &off_code, &off_provider);
    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    const uint8_t on = image->read_code(0, 0x80000002, 4, &on_code, &on_provider);
    EXPECT_EQ(off, 2);
    EXPECT_EQ(on, off);
    EXPECT_EQ(on_code, off_code);
    EXPECT_EQ(on_provider, off_provider);
    EXPECT_EQ(on_code, 0x66554433u);
    EXPECT_EQ(code_names(), (std::vector<std::string>{"f"}));
}

TEST_F(AccessedSymbolsTest, DeviceChangeAndCollectOffEndTheCollection) {
    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    touch_data();
    image->set_code_source(ZCTRL_RCFD_DEVICE, false);
    EXPECT_FALSE(image->accessed_data().has_block());
    EXPECT_TRUE(data_names().empty());

    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    touch_data();
    image->set_device(qv1fx_id, nullptr);
    EXPECT_FALSE(image->accessed_data().collecting());
    EXPECT_TRUE(data_names().empty());
    EXPECT_TRUE(code_names().empty());
}

TEST_F(AccessedSymbolsTest, DataSymbolsThatLookUpsFindAreListed) {
    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    SymbolInfo out{};
    image->get_data_symbol(0, 0x70000204, &out, 0);  // a text shows "table"
    image->get_data_symbol(0, 0x70008000, &out, 0);  // a region only
    image->record_data_access(0x70000100);
    EXPECT_EQ(data_names(), (std::vector<std::string>{"d0", "table"}));
}

// Every code read while collecting captures the lines it read from, whole, from the source that
// delivered the bytes, under the address at which the code image keeps them; the listing of code
// lines then delivers exactly those lines.
TEST_F(AccessedSymbolsTest, CodeReadsCaptureTheirLinesWhole) {
    uint8_t a[32], b[32];
    for (uint8_t i = 0; i < 32; ++i) {
        a[i] = static_cast<uint8_t>(0x10 + i);
        b[i] = static_cast<uint8_t>(0x80 + i);
    }
    image->store_code_line(0xA0000000, a);
    image->store_code_line(0xA0000020, b);
    image->store_code_line(0xA0000200, b);  // never read
    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    uint64_t code = 0, provider = 0;
    SymbolInfo out{};
    EXPECT_EQ(image->read_code(0, 0x8000001E, 4, &code, &provider),
              2);  // across two lines, cached view
    image->get_code_symbol(0, 0xA0000004, 2, &out, &code, &provider);    // a line held already
    image->get_code_symbol(0, 0x80000204, 0, &out, nullptr, nullptr);    // no bytes read
    EXPECT_EQ(image->read_code(0, 0x80000300, 4, &code, &provider), 0);  // nothing there
    EXPECT_EQ(image->captured_code().line_count(), 2u);

    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> lines;
    uint32_t address = 0;
    uint8_t bytes[32];
    for (bool first = true; image->next_code_line(&address, bytes, first) != 0; first = false)
        lines.emplace_back(address, std::vector<uint8_t>(bytes, bytes + 32));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, 0xA0000000u);
    EXPECT_EQ(lines[0].second, std::vector<uint8_t>(a, a + 32));
    EXPECT_EQ(lines[1].first, 0xA0000020u);
    EXPECT_EQ(lines[1].second, std::vector<uint8_t>(b, b + 32));
    // The listing ended the capture: later reads add nothing.
    image->read_code(0, 0x80000200, 4, &code, &provider);
    EXPECT_EQ(image->captured_code().line_count(), 2u);
    // Collection off: the lines go, and the code image's lines are listed again.
    image->set_code_source(ZCTRL_RCFD_DEVICE, false);
    EXPECT_FALSE(image->captured_code().started());
    ASSERT_EQ(image->next_code_line(&address, bytes, true), 32u);
    EXPECT_EQ(address, 0xA0000000u);
}

// Without collection the listing delivers the code image's used lines that hold target memory;
// a line that was only asked for is left out.
TEST_F(AccessedSymbolsTest, LinesWithoutMemoryAreNotListed) {
    uint8_t a[32] = {7};
    image->store_code_line(0xA0000100, a);
    uint64_t code = 0, provider = 0;
    EXPECT_EQ(image->read_code(0, 0xA0000040, 4, &code, &provider), 0);  // asked for, never held
    EXPECT_EQ(image->code_image().line_flags(0xA0000040), LINE_USED);
    uint32_t address = 0;
    uint8_t bytes[32];
    ASSERT_EQ(image->next_code_line(&address, bytes, true), 32u);
    EXPECT_EQ(address, 0xA0000100u);
    EXPECT_EQ(image->next_code_line(&address, bytes, false), 0u);
}

TEST_F(AccessedSymbolsTest, CodeLinesAreListedInAddressOrder) {
    // Lines of the cached segment 8 are kept, and listed, under their non-cached alias.
    uint8_t a[32] = {1}, b[32] = {2};
    image->store_code_line(0x80000220, b);
    image->store_code_line(0x80000200, a);
    uint32_t address = 0;
    uint8_t bytes[32];
    ASSERT_EQ(image->next_code_line(&address, bytes, true), 32u);
    EXPECT_EQ(address, 0xA0000200u);
    EXPECT_EQ(bytes[0], 1);
    ASSERT_EQ(image->next_code_line(&address, bytes, false), 32u);
    EXPECT_EQ(address, 0xA0000220u);
    EXPECT_EQ(image->next_code_line(&address, bytes, false), 0u);
}

}  // namespace
}  // namespace zept
