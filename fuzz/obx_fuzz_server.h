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

// While `bytes` is nonzero, every read command of more than 8 bytes that the stream answers whole
// comes back `bytes` short (at least nothing), with status 0 and the error word the stream gives:
// a short reply without error. 0 turns it off; obxfuzz_begin does too.
void obxfuzz_cut_reads(uint32_t bytes);

// Handles handed out and not yet closed by close_server.
int obxfuzz_open_handles(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // OBX_FUZZ_SERVER_H
