// Device-trace command: hands the test encoder to scripts (the Python tests) that cannot link it.
// Encodes a trace script for a device, writes the trace as the device's trace memory holds it and
// prints the records the stream was encoded from.
//
//   zept_device_trace DEVICE_ID SCRIPT OUTPUT [KB]
//
// DEVICE_ID  the device's id (decimal or 0x-hexadecimal); its generation chooses the message
//            tables and the layout of OUTPUT.
// SCRIPT     a file with the encoder's script text (one item per line, see trace_encoder.h).
// OUTPUT     the file written: on generations 1 and 2 the TDR stream bytes padded with zero
//            (idle) bytes to KB kilobytes (default 16; never cut); on generation 3 the stream as
//            QBRX stream 0 in 1 KB blocks whose sequence numbers start at 0x40.
//
// Standard output: one line per record the stream should decode to, in stream order:
//   NAME id=0xID a=0xVALUE_A b=0xVALUE_B d=0xDATA size=N time=N
// NAME is the message's row name ("PTU_TCX.IPA"), or "skip" (skip and block end), "eot" or "fifo"
// for the control records, "error" for a record without a row; time is the idle nibbles and time
// counts before the record. Exit status 0 on success, 1 when a file or the script fails, 2 on
// usage.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "trace_decoding/message_definition.h"

namespace {

bool parse_u32(const char* text, uint32_t& value) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

std::string record_name(const zept::test::TdrEncoder& encoder, const zept::RawMessage& m) {
    if (m.id == zept::raw_id_end_of_trace) return "eot";
    if (m.id == zept::raw_id_skip) return "skip";
    if (m.id >= zept::raw_id_fifo_overrun && m.id < zept::raw_id_fifo_overrun + 32) return "fifo";
    if (m.id < zept::message_definition_count) {
        const char* name = encoder.tables().definition(m.id).name;
        if (name != nullptr) return name;
    }
    return "error";
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t device = 0;
    uint32_t kb = 16;
    if ((argc != 4 && argc != 5) || !parse_u32(argv[1], device) ||
        (argc == 5 && !parse_u32(argv[4], kb))) {
        std::fprintf(stderr, "usage: %s DEVICE_ID SCRIPT OUTPUT [KB]\n", argv[0]);
        return 2;
    }
    const int generation = zept::device_generation(device);
    if (generation == 0) {
        std::fprintf(stderr, "0x%08" PRIX32 ": not a device with a trace module\n", device);
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", argv[2]);
        return 1;
    }
    std::ostringstream script;
    script << in.rdbuf();

    zept::test::TdrEncoder encoder(device);
    std::string error;
    if (!encoder.add_script(script.str(), &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> stream = encoder.bytes();
    std::vector<uint8_t> trace;
    if (generation == 3) {
        zept::test::QbrxBuilder qb;
        qb.add_stream_frames(0, stream.data(), stream.size(), zept::qbrx_state_start);
        trace = qb.blocks(0x40);
    } else {
        trace = stream;
        if (trace.size() < size_t{kb} * 1024) trace.resize(size_t{kb} * 1024, 0);
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot open\n", argv[3]);
        return 1;
    }
    const bool written = std::fwrite(trace.data(), 1, trace.size(), out) == trace.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write\n", argv[3]);
        return 1;
    }

    for (const zept::RawMessage& m : encoder.expected_records()) {
        std::printf("%s id=0x%" PRIX32 " a=0x%" PRIX32 " b=0x%" PRIX32 " d=0x%" PRIX64
                    " size=%u time=%" PRIu32 "\n",
                    record_name(encoder, m).c_str(), static_cast<uint32_t>(m.id), m.value_a,
                    m.value_b, m.data, static_cast<unsigned>(m.size), m.time_delta);
    }
    return 0;
}
