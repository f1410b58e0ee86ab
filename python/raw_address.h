// Untyped addresses that a Decoder method hands to the library or fills for it (the `void`
// arguments): any object with the buffer protocol (bytearray, bytes, memoryview, ctypes objects,
// arrays). The binding keeps the buffer's length and whether it may be written, so that a method
// can refuse a buffer too short or read-only for what the library reads or writes.
#ifndef ZEPT_PY_RAW_ADDRESS_H
#define ZEPT_PY_RAW_ADDRESS_H

#include <cstddef>
#include <memory>

// The memory behind a `void` argument, taken while the interpreter lock is held. The buffer export
// is held for as long as a copy of this value lives (the whole call): meanwhile the object can be
// neither resized nor freed by another thread (a bytearray refuses a resize with BufferError).
struct zept_void_address {
    void* data = nullptr;
    size_t size = 0;
    bool writable = false;
    std::shared_ptr<void> export_held;
};

#endif  // ZEPT_PY_RAW_ADDRESS_H
