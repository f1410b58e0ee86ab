// Streams and readers of the continuous-decoding tests: a TDR stream written item by item with
// the test encoder, target memory with a small loop for the device callbacks, and one output
// message as the caller reads it (record and texts).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "decoder_library.h"
#include "text_fields.h"
#include "tools/trace_encoder/trace_encoder.h"

namespace zept_dl_test {

using zept::test::TdrEncoder;
using zept::test::TraceItem;

inline constexpr uint32_t qv3bx_id =
    0x00226083;  // generation 3, two CPU blocks: no ordering by time
inline constexpr uint32_t loop_address = 0x80002000;  // the traced loop: two NOPs and a jump back
inline constexpr uint32_t junk_ip = 0x80009990;       // an IP in data that the stream's rules skip

// Target memory: 16-bit NOPs everywhere, and at loop_address + 4 a jump back to loop_address
// (segment bits aside, since reads may ask for the image address).
inline uint32_t g_device_type = 0;
inline uint32_t device_id() { return g_device_type; }
inline int no_change() { return 0; }
inline uint32_t read_memory(uint32_t addr, uint8_t* buffer, uint32_t length, uint32_t* bytes_read) {
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t a = (addr + i) & 0x0FFFFFFF;
        buffer[i] = a == (loop_address & 0x0FFFFFFF) + 4   ? 0x3C
                    : a == (loop_address & 0x0FFFFFFF) + 5 ? 0xFE
                                                           : 0x00;
    }
    *bytes_read = length;
    return 0;
}
inline const zeptdl_device_callback_st loop_code{nullptr, &device_id, &no_change, &no_change,
                                                 &read_memory};

// A TDR stream written item by item, with idle nibbles to place an item at a chosen byte.
// Scripts name CPU 0's trace unit "@": TCX or TCZ, where the configuration's multiplexer puts it.
class StreamWriter {
public:
    StreamWriter(uint32_t device, uint8_t mini, const std::string& unit = "TCX")
        : encoder_(device, mini), unit_(unit) {}

    void add(std::string script) {
        for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at))
            script.replace(at, 1, unit_);
        std::string error;
        EXPECT_TRUE(encoder_.add_script(script, &error)) << error;
    }
    // Idle nibbles up to byte `offset`: the next item starts there.
    void idle_to(uint32_t offset) {
        ASSERT_LE(encoder_.nibble_count(), 2 * offset)
            << "the items before byte " << offset << " do not fit";
        TraceItem idle;
        idle.kind = TraceItem::Kind::idle;
        idle.count = 2 * offset - encoder_.nibble_count();
        if (idle.count > 0) encoder_.add(idle);
    }
    uint32_t size() const { return encoder_.nibble_count() / 2; }
    std::vector<uint8_t> bytes(uint32_t size) {
        idle_to(size);
        return encoder_.bytes();
    }

private:
    TdrEncoder encoder_;
    std::string unit_;
};

// One output message as the caller sees it: its record without the output index, and its texts
// (the raw view aside, whose byte positions count within the caller's buffer).
struct Message {
    zeptdl_msg_st record;
    std::string text;
    bool operator==(const Message& o) const { return text == o.text; }
};

inline std::string describe(DecoderLib& dl, const zeptdl_msg_st& m) {
    zeptdl_msg_st copy = m;
    copy.index = 0;
    std::ostringstream s;
    const auto* p = reinterpret_cast<const uint8_t*>(&copy);
    for (size_t i = 0; i < sizeof copy; ++i)
        s << std::hex << static_cast<int>(p[i]) << (i % 8 == 7 ? " " : ".");
    zeptdl_msg_str_st texts;
    std::memset(&texts, 0, sizeof texts);
    dl.get_msg_str(&m, ZEPTDL_MSO_BSCA, 0, &texts);
    for (const char* field :
         {"time_a", "time_r", "ticks", "opoint", "origin", "operation", "addr", "data",
          "trace_state", "symbol", "symbol_offset", "comment", "stream_state", "cft"})
        s << " | " << field << "=" << zept::test::text_field(texts, field);
    return s.str();
}

// The messages of the stream decoded in continuous calls, cut before each KB of `cuts_kb`;
// `last_call` (when given) receives the number of messages of the last call.
inline std::vector<Message> decode_pieces(const std::vector<uint8_t>& bytes,
                                          zctrl_trace_data_format_et tdf,
                                          const std::vector<size_t>& cuts_kb,
                                          size_t* last_call = nullptr) {
    lib().clear();
    std::vector<Message> out;
    size_t from = 0;
    std::vector<size_t> ends = cuts_kb;
    ends.push_back(bytes.size() / 1024);
    for (size_t to : ends) {
        const zeptl_return_et rc = lib().decode(
            bytes.data() + from * 1024, static_cast<unsigned>(to - from), tdf, ZEPTDL_DM_CONT);
        if (rc != ZEPTL_RET_SUCCESS) {
            EXPECT_EQ(error_text(), expected_text_decodes_with_errors);
        }
        const std::vector<zeptdl_msg_st> call = messages();
        for (const zeptdl_msg_st& m : call) out.push_back({m, describe(lib(), m)});
        if (last_call != nullptr) *last_call = call.size();
        from = to;
    }
    return out;
}

}  // namespace zept_dl_test
