// Controls of the fuzzing stand-in for the access server's client library (libobx_api.so of the
// fuzz build): every answer it gives (server lists, core information, identification records, read
// data, command status and bytes done, error words) comes from a byte stream that the fuzz target
// hands over per input. An exhausted stream answers success with zero data.
#ifndef OBX_FUZZ_SERVER_H
#define OBX_FUZZ_SERVER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Starts answering from `data` (kept, not copied, until the next call). Forgets packets that were
// submitted but never waited for.
void obxfuzz_begin(const uint8_t* data, size_t size);

// Handles handed out and not yet closed by close_server.
int obxfuzz_open_handles(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // OBX_FUZZ_SERVER_H
