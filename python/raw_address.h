// Untyped addresses that a Decoder method hands to the library or fills for it (the `void`
// arguments): any object with the buffer protocol (bytearray, bytes, memoryview, ctypes objects,
// arrays). The binding keeps the buffer's length and whether it may be written, so that a method
// can refuse a buffer too short or read-only for what the library reads or writes.
#ifndef ZEPT_PY_RAW_ADDRESS_H
#define ZEPT_PY_RAW_ADDRESS_H

#include <cstddef>

// The memory behind a `void` argument, taken while the interpreter lock is held. The object it
// came from stays referenced by the call's arguments for the whole call; the script does not
// resize it meanwhile (it may not touch argument objects during a call).
struct zept_void_address {
    void* data = nullptr;
    size_t size = 0;
    bool writable = false;
};

#endif  // ZEPT_PY_RAW_ADDRESS_H
