// Python-side checks and bookkeeping of the Recorder class, called from the typesystem's injected
// code and from the class itself: raw-address arguments, the buffer lent to the library, None for
// records the library always uses, and the argument rule of zeptrl_device_connected.
#ifndef ZEPT_PY_RECORDER_BINDING_H
#define ZEPT_PY_RECORDER_BINDING_H

#include <sbkpython.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zept_py {

struct mcd_core_con_info;

// One raw-address (`void`) argument, tested while the interpreter lock is held and kept for the
// length of the call. The library reads `needed` bytes at the address and, when `writable`, writes
// them. Accepted:
// - an object that offers a contiguous buffer (bytearray, bytes, memoryview, array, a
//   shiboken2.VoidPtr of known size): at least `needed` bytes, writable where the library writes;
//   its buffer export is held until the end of the call, so a bytearray cannot be resized or freed
//   meanwhile;
// - an object of one of the module's C-layout records (zeptrl_cplty_st, zeptrl_trace_state_st,
//   ...), whose record must hold `needed` bytes. The library gets a copy of the record, taken now;
//   when the scope ends (interpreter lock held), the first `needed` bytes of a writable one go
//   back into the record, or, when the record was deleted meanwhile (by another thread), the
//   deleted-object RuntimeError is raised. A record lent beyond the call (RawUse::lent) is handed
//   over itself;
// - a shiboken2.VoidPtr of unknown size (made from a bare address): passed unchecked, since
//   nothing tells how much memory lies behind it.
// Other objects of the module (their records hold texts and lists, not raw bytes) are refused.
// A refusal raises TypeError naming the method, the parameter and the bytes needed; a record whose
// copy cannot be made for want of memory raises MemoryError.
// How long the library uses the address: during the call, or beyond it (a lent buffer).
enum class RawUse { call, lent };

class RawAddress {
public:
    RawAddress(PyObject* object, uint64_t needed, bool writable, const char* full_name,
               const char* param, RawUse use = RawUse::call);
    ~RawAddress();
    RawAddress(const RawAddress&) = delete;
    RawAddress& operator=(const RawAddress&) = delete;

    // False when the argument was refused (a Python error is set).
    bool ok() const { return ok_; }
    // The address of the held buffer or of the record's copy, or `converted` (the runtime's
    // conversion) when neither is held.
    void* address(void* converted) const {
        if (has_view_) return view_.buf;
        return copy_ != nullptr ? copy_.get() : converted;
    }

    // Hands what keeps the memory alive (the buffer export, else a reference to the object) to
    // the lent-buffer registry of the library load `load`, replacing what it held.
    void lend(const void* load);

private:
    PyObject* object_;
    Py_buffer view_{};
    bool has_view_ = false;
    bool ok_ = false;
    PyTypeObject* record_type_ = nullptr;
    std::unique_ptr<unsigned char[]> copy_;
    size_t copy_back_ = 0;
};

// The buffer that one load of the recorder library holds for its one-shot read-out, kept here with
// its buffer export per load (all Recorder objects on one load drive one library state). Every
// function takes the interpreter lock itself.
// A Recorder object bound to `load` (a library handle; null: nothing to track) was made or deleted.
// When the last one goes, the library unloads and the lent buffer is released.
void lent_buffer_add_recorder(const void* load);
void lent_buffer_drop_recorder(const void* load);
// The library of `load` dropped its buffer (connect, disconnect): release ours.
void lent_buffer_release(const void* load);

// Raises TypeError and returns true when a text of the connection description `info` (may be
// null) has more than 63 Latin-1 characters: cut to its field it would address something else.
bool refuse_long_texts(const mcd_core_con_info* info, const char* full_name, const char* param);

// True when `result` (a converted return code) is ZEPTL_RET_SUCCESS.
bool is_success(PyObject* result);

// zeptrl_device_connected takes at most one argument, positionally or as the keyword `cplty`;
// two or more raise "...: too many arguments", a single keyword of another name is ignored. Also
// sets the method's doc text. Call once, with the Recorder type.
void apply_device_connected_rule(PyTypeObject* recorder_type);

}  // namespace zept_py

#endif  // ZEPT_PY_RECORDER_BINDING_H
