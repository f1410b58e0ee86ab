/*
 * Checks and holds the raw-address arguments of Recorder calls, keeps per library load the memory
 * that the recorder library goes on using after a call, and puts an argument check in front of
 * zeptrl_device_connected. A RawAddress tests its object in the constructor, hands out an address
 * for the call, and in its destructor releases the buffer export and copies the writable bytes of
 * a record back. lend moves what keeps the memory alive into a registry keyed by load handle.
 * lent_buffer_add_recorder and lent_buffer_drop_recorder count the Recorder objects on a load and
 * free the entry when that count reaches zero. apply_device_connected_rule swaps the generated
 * method descriptor for a wrapper that calls the saved generated function.
 */
#include "recorder_binding.h"

#include <basewrapper.h>
#include <gilstate.h>
#include <sbkconverter.h>
#include <voidptr.h>

#include <cstring>
#include <map>
#include <new>

#include "__zept_lib_python.h"
#include "control_types.h"
#include "decoder_records.h"
#include "recorder_conversion.h"
#include "recorder_types.h"

namespace zept_py {

namespace {

// The module's records that have the C layout and hold nothing but bytes: their size (0 for any
// other object) and type.
uint64_t flat_record_size(PyObject* object, PyTypeObject*& type) {
    // Each entry pairs an index into the module's type table with the byte size of that type's C
    // record. The first type that the object is an instance of, subtypes included, supplies the
    // size.
    const struct {
        int index;
        size_t size;
    } records[] = {
        {SBK_ZEPT_PY_ZEPTRL_CPLTY_ST_IDX, sizeof(zeptrl_cplty_st)},
        {SBK_ZEPT_PY_ZEPTRL_TRACE_STATE_ST_IDX, sizeof(zeptrl_trace_state_st)},
        {SBK_ZEPT_PY_ZCTRL_ADDR_RANGE_ST_IDX, sizeof(zctrl_addr_range_st)},
        {SBK_ZEPT_PY_ZCTRL_DATA_RANGE_ST_IDX, sizeof(zctrl_data_range_st)},
        {SBK_ZEPT_PY_ZCTRL_RECBUF_CTRL_ST_IDX, sizeof(zctrl_recbuf_ctrl_st)},
        {SBK_ZEPT_PY_ZEPTCL_DTU_CTRL_TRIG_ST_IDX, sizeof(zeptcl_dtu_ctrl_trig_st)},
        {SBK_ZEPT_PY_ZEPTDL_MSG_ST_IDX, sizeof(zeptdl_msg_st)},
        {SBK_ZEPT_PY_ZEPTDL_MSG_STR_ST_IDX, sizeof(zeptdl_msg_str_st)},
    };
    for (const auto& record : records) {
        type = Sbk__zept_libTypes[record.index];
        if (PyObject_TypeCheck(object, type)) return record.size;
    }
    // Without this reset, a caller would see the last type the loop tried even though nothing
    // matched.
    type = nullptr;
    return 0;
}

// The native record seen as `type`. Callers pass the type that flat_record_size stored.
void* record_of(PyObject* object, PyTypeObject* type) {
    return Shiboken::Object::cppPointer(reinterpret_cast<SbkObject*>(object), type);
}

// For example, needed 16 and has 8 gives "m(): 'p' needs 16 bytes, the object has 8".
void raise_too_small(const char* full_name, const char* param, uint64_t needed, uint64_t has) {
    PyErr_Format(PyExc_TypeError, "%s(): '%s' needs %llu bytes, the object has %llu", full_name,
                 param, static_cast<unsigned long long>(needed),
                 static_cast<unsigned long long>(has));
}

// One registry entry per load. `recorders` counts the Recorder objects on the load, and the lent
// memory is kept either as a buffer export (view, has_view) or as a strong reference (object).
struct LentBuffer {
    int recorders = 0;
    Py_buffer view{};
    bool has_view = false;
    PyObject* object = nullptr;

    // Drops the lent memory but leaves `recorders` alone, so the entry outlives a connect or a
    // disconnect.
    void release() {
        if (has_view) PyBuffer_Release(&view);
        has_view = false;
        Py_CLEAR(object);
    }
};

// Lives to the end of the process: buffers still lent then are never released.
std::map<const void*, LentBuffer>& lent_buffers() {
    static auto* registry = new std::map<const void*, LentBuffer>;
    return *registry;
}

}  // namespace

RawAddress::RawAddress(PyObject* object, uint64_t needed, bool writable, const char* full_name,
                       const char* param, RawUse use)
    : object_(object) {
    // The order of the tests matters. A VoidPtr is tried first as an unsized address, then as a
    // buffer. Only after that are the module's records tried.
    const bool void_ptr = PyObject_TypeCheck(object, SbkVoidPtrTypeF());
    // A negative length means the VoidPtr carries no size; the error that the length query set is
    // cleared.
    if (void_ptr && PyObject_Length(object) < 0) {
        PyErr_Clear();  // a bare address: its size is unknown, so it passes unchecked
        ok_ = true;
        return;
    }
    if (void_ptr || PyObject_CheckBuffer(object)) {
        // A writable request fails on a read-only exporter such as bytes, and this becomes the
        // "writable contiguous buffer" TypeError.
        if (PyObject_GetBuffer(object, &view_, writable ? PyBUF_WRITABLE : PyBUF_SIMPLE) != 0) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "%s(): '%s' must be a %scontiguous buffer", full_name,
                         param, writable ? "writable " : "");
            return;
        }
        // Set before the size test so that the destructor also releases the export of a refused
        // buffer. For example, needed 16 and bytearray(8) gives len 8, then TypeError, then
        // release.
        has_view_ = true;
        if (static_cast<uint64_t>(view_.len) < needed) {
            raise_too_small(full_name, param, needed, static_cast<uint64_t>(view_.len));
            return;
        }
        ok_ = true;
        return;
    }
    if (Shiboken::Object::checkType(object)) {
        // Also stores record_type_, which record_of later needs in the destructor.
        const uint64_t size = flat_record_size(object, record_type_);
        if (size == 0) {
            PyErr_Format(PyExc_TypeError, "%s(): '%s' takes a buffer or a flat record, not %s",
                         full_name, param, Py_TYPE(object)->tp_name);
            return;
        }
        if (size < needed) {
            raise_too_small(full_name, param, needed, size);
            return;
        }
        // The library works on a copy while the interpreter lock is released: another thread may
        // delete the record meanwhile. The call's conversion checked that the record is alive.
        if (use == RawUse::call && Shiboken::Object::isValid(object, false)) {
            // A lent record, or one already deleted, gets no copy. address() then yields the
            // runtime's conversion.
            copy_.reset(new (std::nothrow) unsigned char[size]);
            if (copy_ == nullptr) {
                PyErr_NoMemory();
                return;
            }
            std::memcpy(copy_.get(), record_of(object, record_type_), size);
            // Example: a 32-byte record with needed 16 that the library writes copies 16 bytes
            // back. A read-only one gets 0, so the destructor skips the copy.
            copy_back_ = writable ? static_cast<size_t>(needed) : 0;
        }
    }
    ok_ = true;
}

RawAddress::~RawAddress() {
    if (has_view_) PyBuffer_Release(&view_);
    // Nothing to write back, whether the use is read-only, uses no copy, or was refused.
    if (copy_back_ == 0) return;
    if (Shiboken::Object::isValid(object_, false)) {
        std::memcpy(record_of(object_, record_type_), copy_.get(), copy_back_);
    } else if (PyErr_Occurred() == nullptr) {
        Shiboken::Object::isValid(object_);  // raises the deleted-object RuntimeError
    }
}

void RawAddress::lend(const void* load) {
    // A null load has no registry entry, so the buffer stays with this object and is released at
    // scope end.
    if (load == nullptr) return;
    LentBuffer& lent = lent_buffers()[load];
    // Whatever the load held before is let go of first, so each load keeps at most one lent
    // memory.
    lent.release();
    if (has_view_) {
        lent.view = view_;
        lent.has_view = true;
        // Ownership of the export moves to the registry; clearing the flag stops the destructor
        // from releasing it.
        has_view_ = false;
    } else {
        // A record or an unsized VoidPtr has no export, so a reference keeps the object alive
        // instead.
        Py_INCREF(object_);
        lent.object = object_;
    }
}

void lent_buffer_add_recorder(const void* load) {
    if (load == nullptr) return;
    Shiboken::GilState gil;
    // operator[] creates the entry with a count of 0 on the load's first Recorder.
    ++lent_buffers()[load].recorders;
}

void lent_buffer_drop_recorder(const void* load) {
    if (load == nullptr) return;
    Shiboken::GilState gil;
    auto& registry = lent_buffers();
    const auto found = registry.find(load);
    // For example, two Recorders: the first drop takes the count to 1 and keeps the entry; the
    // second takes it to 0, releases the memory and erases the entry. An unknown load does
    // nothing.
    if (found == registry.end() || --found->second.recorders > 0) return;
    found->second.release();
    registry.erase(found);
}

void lent_buffer_release(const void* load) {
    if (load == nullptr) return;
    Shiboken::GilState gil;
    const auto found = lent_buffers().find(load);
    // The entry and its count stay, and only the hold on the memory goes.
    if (found != lent_buffers().end()) found->second.release();
}

bool refuse_long_texts(const mcd_core_con_info* info, const char* full_name, const char* param) {
    // core_con_info_too_long yields the name of an overlong text field, or null when none is too
    // long.
    const char* name = info != nullptr ? core_con_info_too_long(*info) : nullptr;
    if (name == nullptr) return false;
    PyErr_Format(PyExc_TypeError,
                 "'%s' called with wrong argument values: %s.%s has more than %d characters",
                 full_name, param, name, MCD_CON_INFO_TEXT_LEN - 1);
    return true;
}

bool is_success(PyObject* result) {
    // A null result (a failed call or conversion) and a value that cannot be made a number both
    // count as failure.
    if (result == nullptr) return false;
    Shiboken::AutoDecRef number(PyNumber_Long(result));
    if (number.isNull()) {
        PyErr_Clear();
        return false;
    }
    return PyLong_AsLong(number) == 0;
}

namespace {

const char* const device_connected_name = "__zept_lib.Recorder.zeptrl_device_connected";
// A copy of the generated method definition. A non-null ml_meth marks that the wrapper is already
// installed.
PyMethodDef generated_device_connected{};

PyObject* device_connected_with_rule(PyObject* self, PyObject* args, PyObject* kwds) {
    const Py_ssize_t keywords = kwds != nullptr ? PyDict_Size(kwds) : 0;
    // Positional and keyword arguments count together. For example, one positional plus cplty=...
    // gives 2, which raises the error.
    if (PyTuple_GET_SIZE(args) + keywords >= 2) {
        PyErr_Format(PyExc_TypeError, "%s(): too many arguments", device_connected_name);
        return nullptr;
    }
    // The generated method gets its argument positionally only.
    Shiboken::AutoDecRef positional(static_cast<PyObject*>(nullptr));
    if (keywords == 1) {
        PyObject* cplty = PyDict_GetItemString(kwds, "cplty");
        // A keyword named cplty becomes the single positional argument; a keyword of any other
        // name leaves an empty tuple.
        positional.reset(cplty != nullptr ? PyTuple_Pack(1, cplty) : PyTuple_New(0));
    } else {
        // Referenced here because the AutoDecRef releases it later.
        Py_INCREF(args);
        positional.reset(args);
    }
    if (positional.isNull()) return nullptr;
    // The generated function may take keywords. It is called without them, through a cast by way
    // of void(*)().
    if (generated_device_connected.ml_flags & METH_KEYWORDS) {
        auto call = reinterpret_cast<PyCFunctionWithKeywords>(
            reinterpret_cast<void (*)()>(generated_device_connected.ml_meth));
        return call(self, positional, nullptr);
    }
    return generated_device_connected.ml_meth(self, positional);
}

// Its doc text becomes the method's doc, and its flags let keyword arguments reach the wrapper.
PyMethodDef device_connected_def = {
    "zeptrl_device_connected",
    reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(device_connected_with_rule)),
    METH_VARARGS | METH_KEYWORDS,
    "zeptrl_device_connected(cplty=None) -> mcd_core_con_info or None\n\n"
    "The connected device's description, or None when no device is connected; a given\n"
    "zeptrl_cplty_st receives the recording capability (all 0 without a device).\n"
    "Each call returns a new description that belongs to this Recorder object: it becomes\n"
    "invalid once the Recorder object is deleted, and the memory of every description\n"
    "returned stays in use until then, so a script that polls this method for a long time\n"
    "holds a growing number of them."};

}  // namespace

void apply_device_connected_rule(PyTypeObject* recorder_type) {
    PyObject* descriptor = PyDict_GetItemString(recorder_type->tp_dict, "zeptrl_device_connected");
    // Does nothing when the attribute is missing, is not a method descriptor, or was already
    // swapped by an earlier call.
    if (descriptor == nullptr || !PyObject_TypeCheck(descriptor, &PyMethodDescr_Type) ||
        generated_device_connected.ml_meth != nullptr)
        return;
    // Copied by value before the dictionary entry is replaced, so the generated function stays
    // callable once the old descriptor goes.
    generated_device_connected = *reinterpret_cast<PyMethodDescrObject*>(descriptor)->d_method;
    Shiboken::AutoDecRef replacement(PyDescr_NewMethod(recorder_type, &device_connected_def));
    if (replacement.isNull() ||
        PyDict_SetItemString(recorder_type->tp_dict, "zeptrl_device_connected", replacement) < 0) {
        // On failure the generated method stays in place and no error escapes.
        PyErr_Clear();
        return;
    }
    // Invalidates the type's attribute cache so that lookups see the wrapper.
    PyType_Modified(recorder_type);
}

}  // namespace zept_py
