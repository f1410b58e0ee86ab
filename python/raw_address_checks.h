// The binding's handling of untyped addresses: the conversion from a Python buffer object and the
// checks a method runs before the library reads or writes through one.
#ifndef ZEPT_PY_RAW_ADDRESS_CHECKS_H
#define ZEPT_PY_RAW_ADDRESS_CHECKS_H

#include <sbkpython.h>

#include "raw_address.h"
#include "runtime_address.h"

namespace zept_py {

// True when `object` offers the buffer protocol or is None (the conversion's check). None converts
// to no address (a null pointer), which only zeptdl_decode's trace_data takes; the other methods
// refuse it with their buffer checks.
bool is_raw_address(PyObject* object);

// True when the runtime's void-pointer conversion takes `object` (the conversion's check).
bool takes_runtime_address(PyObject* object);

// Takes the address of `object` through the runtime's void-pointer conversion. An object of the
// module whose native object is gone (deleted, or a view whose parent went) raises the runtime's
// deleted-object RuntimeError instead: the runtime's conversion would read its freed pointers.
// Takes nothing while the error of an earlier argument is pending; the method then calls nothing.
void to_runtime_address(PyObject* object, zept_runtime_address& out);

// Takes the address, length and writability of `object`'s buffer and holds its export until the
// last copy of `out` goes; leaves `out` empty (and no Python error pending) when the object offers
// none, and empty with MemoryError set when the memory for the hold runs out.
void to_raw_address(PyObject* object, zept_void_address& out);

// Holds an export of `object`'s buffer, when it offers one, until the last copy of the result goes
// (released with the interpreter lock taken); null otherwise, and null with MemoryError set when
// the memory for the hold runs out. For an untyped address that the runtime's own conversion took
// from the object.
std::shared_ptr<void> hold_buffer(PyObject* object);

// True when the buffer holds at least `size` bytes and, for `writable`, may be written.
bool fits(const zept_void_address& address, size_t size, bool writable);

// Raises the runtime's wrong-arguments TypeError for `args` of `full_name` and returns true when
// `ok` is false; returns false otherwise. For arguments the library reads or writes through.
bool refuse_argument(bool ok, PyObject* args, const char* full_name);

// Names the module's own argument types for the runtime's signature texts: the addresses as
// `void`, the file paths (zept_path) as what their conversion takes.
void register_argument_signatures();

// Copies `text` into the buffer, cut to the buffer's size minus one, with a terminating zero. A
// null text leaves the buffer untouched.
void copy_text(const char* text, const zept_void_address& address);

}  // namespace zept_py

#endif  // ZEPT_PY_RAW_ADDRESS_CHECKS_H
