/*
 * Computes the CRC-32 checksums of the access-server keys that open_server receives. Each key text
 * is fed as little-endian 32-bit words into a running state, and the inverted values taken after
 * its first words become the words of the key record.
 */
#include "obx_key.h"

#include <cstring>

namespace zept::recorder {

void key_crc32_word(KeyCrcState& state, uint32_t word) {
    uint32_t crc = state.crc;
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t in = (word >> bit) & 1u;
        // Each step XORs the next input bit into the register's low bit and, when that bit is set,
        // shifts in the reflected polynomial.
        crc = ((crc ^ in) & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    state.crc = crc;
}

void key_crc32(KeyCrcState& state, const char* key, int num_words, uint32_t* out) {
    // strnlen stops at 64, so a key whose field holds no zero ends at the field's end.
    const size_t len = key != nullptr ? strnlen(key, obx_key_max_len) : 0;
    uint32_t checkpoint[3] = {0, 0, 0};
    int last = -1;
    const size_t whole = len / 4;
    for (size_t w = 0; w < whole; ++w) {
        const auto* p = reinterpret_cast<const uint8_t*>(key) + 4 * w;
        key_crc32_word(state, uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                  uint32_t{p[3]} << 24);
        // Later words still change the state but set no checkpoint: a 20-byte key with num_words 1
        // returns the value after its third word, though all five are fed.
        if (w < 3) {
            checkpoint[w] = ~state.crc;
            last = static_cast<int>(w);
        }
    }
    if (len % 4 != 0) {
        uint8_t tail[4] = {0, 0, 0, 0};
        std::memcpy(tail, key + 4 * whole, len % 4);
        key_crc32_word(state, uint32_t{tail[0]} | uint32_t{tail[1]} << 8 | uint32_t{tail[2]} << 16 |
                                  uint32_t{tail[3]} << 24);
        // Example: a 6-byte key's one whole word sets checkpoint 0 and its 2-byte tail writes
        // checkpoint 1; a 14-byte key's tail overwrites checkpoint 2.
        last = whole < 2 ? static_cast<int>(whole) : 2;
        checkpoint[last] = ~state.crc;
    }
    if (num_words == 3) {
        for (int i = 0; i < 3; ++i) out[i] = checkpoint[i];
    } else {
        out[0] = last >= 0 ? checkpoint[last] : 0;
    }
}

void build_key_record(const char* server_key, const char* system_key, ObxKeyRecord* record) {
    // Each key gets its own fresh state, so the server key's running value never carries into the
    // system key.
    KeyCrcState server;
    key_crc32(server, server_key, 3, record->server_key);
    KeyCrcState system;
    key_crc32(system, system_key, 1, &record->system_key);
}

}  // namespace zept::recorder
