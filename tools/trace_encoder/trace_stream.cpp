// A long trace stream as a CPU's program and data trace looks, for benchmarks.
#include "trace_stream.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "trace_encoder.h"

namespace zept::test {

// A stream of about `target` bytes as a CPU's program and data trace looks: mostly compressed
// instruction increments and data accesses near the previous ones, now and then a full address,
// a call or return, a status message and a time count.
TraceStream make_trace_stream(uint32_t device, std::size_t target) {
    TdrEncoder enc(device);
    std::mt19937_64 rng(12345);
    auto id_of = [&](const char* name) { return enc.find_message(name); };
    const int ipi = id_of("PTU_TCX.IPI");
    const int ipa = id_of("PTU_TCX.IPA");
    const int ipc = id_of("PTU_TCX.IPC");
    const int ipr = id_of("PTU_TCX.IPR");
    const int dst = id_of("DCU_TCX.DST");
    int writes[2] = {id_of("DTU0_TCX.DTW"), id_of("DTU_SPB.DTW")};
    int reads[2] = {id_of("DTU0_TCX.DTR"), id_of("DTU_SPB.DTR")};
    if (reads[0] < 0)
        reads[0] =
            id_of("DTU0_TCX.DTRA");  // the CPU data units of generation 1 trace read addresses
    uint32_t ip = 0x80000000;
    uint32_t address = 0x70000000;
    auto add = [&](int id, bool compressed, uint32_t a, uint32_t b, uint64_t d, uint8_t size) {
        TraceItem item;
        item.id = static_cast<uint16_t>(id + (compressed ? 32 : 0));
        item.value_a = a;
        item.value_b = b;
        item.data = d;
        item.size = size;
        std::string error;
        if (!enc.add(item, &error)) {
            std::fprintf(stderr, "encoder: %s (id %d)\n", error.c_str(), id);
            std::abort();
        }
    };
    // References for every compressed message.
    add(ipa, false, 0, ip, 0, 0);
    add(ipi, false, 0, 4, 0, 0);
    for (int k = 0; k < 2; ++k) {
        add(writes[k], false, 0, address, 0x12, 1);
        add(reads[k], false, 0, address, 0x34, 1);
    }
    while (enc.nibble_count() / 2 < target) {
        const uint32_t pick = static_cast<uint32_t>(rng() % 100);
        const uint8_t sizes[] = {1, 2, 4, 4};
        if (pick < 40) {
            add(ipi, true, 0, static_cast<uint32_t>(2 + rng() % 30), 0, 0);
        } else if (pick < 45) {
            ip += static_cast<uint32_t>(rng() % 4096);
            add(ipa, true, 0, ip, 0, 0);
        } else if (pick < 48) {
            const uint32_t target_ip = ip + static_cast<uint32_t>(rng() % 0x10000);
            add(ipc, true, 0, ip + 4, target_ip, 0);
            ip = target_ip;
        } else if (pick < 50) {
            const uint32_t back = ip - static_cast<uint32_t>(rng() % 0x10000);
            add(ipr, true, 0, ip + 2, back, 0);
            ip = back;
        } else if (pick < 51) {
            add(dst, false, 0, static_cast<uint32_t>(rng() % 64), 0, 0);
        } else if (pick < 55) {
            TraceItem t;
            t.kind = TraceItem::Kind::time_count;
            t.count = static_cast<uint32_t>(rng() % 200);
            enc.add(t);
        } else {
            const int unit = pick < 90 ? 0 : 1;
            const bool write = rng() % 2 == 0;
            address += static_cast<uint32_t>(rng() % 64) * 4;
            const uint8_t size = sizes[rng() % 4];
            const uint64_t data = rng() & (size == 4 ? 0xFFFFFFFFull : size == 2 ? 0xFFFF : 0xFF);
            const int id = write ? writes[unit] : reads[unit];
            const bool has_data = enc.tables().definition(id).data_width > 0;
            add(id, true, static_cast<uint32_t>(rng() % 8), address, has_data ? data : 0,
                has_data ? size : 0);
        }
    }
    TraceStream s;
    s.bytes = enc.bytes();
    s.messages = static_cast<uint32_t>(enc.expected_records().size());
    return s;
}

}  // namespace zept::test
