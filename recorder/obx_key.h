// Checksums of the access-server keys.
#pragma once

#include <cstdint>

#include "obx_api.h"

namespace zept::recorder {

// Longest key text read: a key field holds 64 bytes.
inline constexpr int obx_key_max_len = 64;

// Running CRC-32 state of key_crc32 (reflected polynomial 0xEDB88320).
struct KeyCrcState {
    uint32_t crc = 0xFFFFFFFFu;
};

// Feeds one 32-bit word into the state, bit 0 first.
void key_crc32_word(KeyCrcState& state, uint32_t word);

// Checksums a key text (read up to its terminating zero, at most 64 bytes; null reads as empty) in
// 32-bit little-endian words, a partial last word padded with zero bytes. The inverted running
// value after each of the first three whole words is checkpoint 0, 1, 2; a padded tail writes
// checkpoint min(whole words, 2); unset checkpoints are 0. With num_words 3 `out` receives
// checkpoints 0 to 2; with 1 it receives the checkpoint written last (0 for an empty key).
void key_crc32(KeyCrcState& state, const char* key, int num_words, uint32_t* out);

// Builds the key record: three words of the server key, one of the system key.
void build_key_record(const char* server_key, const char* system_key, ObxKeyRecord* record);

}  // namespace zept::recorder
