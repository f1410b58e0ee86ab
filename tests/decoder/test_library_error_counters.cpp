// The error counters through the shared object: an item cut off by the end of the data.
#include "decoder_library.h"
#include "library_samples.h"

namespace zept_dl_test {
namespace {

struct CutCase {
    const char* what;
    std::string item;       // script of the item that the end of the data cuts
    uint32_t bytes_before;  // idle bytes before it in the 1 KB buffer
    int messages;           // error records made for it
};

// An item cut off by the end of the data: a message becomes an error record counted as a gap of
// the trace (not as a FIFO overrun); a time count or a skip, which carry no message, leave none.
TEST(ErrorCounters, ItemCutByTheEndOfTheData)
{
    const CutCase cases[] = {
        {"a data message", "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12345678 size=4", 1020, 1},
        {"a message whose id is cut", "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12345678 size=4", 1023, 1},
        {"a time count", "time 200", 1023, 0},
        {"time counts, the last of them cut", "time 100000", 1022, 0},
        {"a skip", "skip len=40", 1021, 0},
    };
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    ASSERT_DL_OK(lib().set_zeptconfig(&record, 100e6f));
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = encode(SampleSetup{}, "idle " + std::to_string(2 * c.bytes_before) + "\n" + c.item);
        ASSERT_GT(bytes.size(), 1024u);
        bytes.resize(1024);
        const zeptl_return_et rc = lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
        const auto m = messages();
        EXPECT_EQ(m.size(), static_cast<size_t>(c.messages));
        const zeptdl_error_counter_st* e = lib().get_error_counter();
        EXPECT_EQ(e->etfo, 0u);
        EXPECT_EQ(e->etfop, 0u);
        EXPECT_EQ(e->ecthg, static_cast<uint32_t>(c.messages));
        if (c.messages > 0) {
            EXPECT_EQ(m.empty() ? 0 : m[0].msg_type, ZCTRL_MT_ERROR_MSG_OTHER);
            EXPECT_EQ(rc, ZEPTL_RET_TRACE_DECODING_ERRORS);
        } else {
            EXPECT_EQ(rc, ZEPTL_RET_SUCCESS) << error_text();
        }
    }
}

}  // namespace
}  // namespace zept_dl_test
