#include "record_lifetime.h"

#include <sbkpython.h>
#include <basewrapper.h>
#include <bindingmanager.h>
#include <gilstate.h>

#include <utility>

#include "__zept_lib_python.h"
#include "call_scope.h"
#include "configurator_class.h"
#include "control_types.h"
#include "decoder_class.h"
#include "decoder_records.h"
#include "held_objects.h"
#include "message_types.h"
#include "recorder_class.h"
#include "recorder_types.h"
#include "text_config_types.h"
#include "trigger_bus_types.h"

namespace zept_py {

namespace {

// The record whose owner the deallocation running on this thread ends (see held_dealloc).
thread_local const void* record_of_dropped_owner = nullptr;

// The object of the module of `type` whose record is at `record`, or null. A record at the start
// of its parent's has the parent's address, under which the runtime knows the parent only: the
// object is then the parent's child there, of `type`. Interpreter lock held.
SbkObject* object_of(PyTypeObject* type, void* record) {
    SbkObject* wrapper = Shiboken::BindingManager::instance().retrieveWrapper(record);
    if (wrapper == nullptr || PyObject_TypeCheck(reinterpret_cast<PyObject*>(wrapper), type))
        return wrapper;
    return Shiboken::Object::findColocatedChild(wrapper, reinterpret_cast<SbkObjectType*>(type));
}

// Marks the object of `record`, when it is one of `type`, deleted together with its views and
// children, with the interpreter lock held: from here on no access can start, and none is in
// progress. Returns those views and children, held: the runtime's invalidation drops them as it
// walks them, and holding them keeps that walk from running script code (see HeldObjects); the
// caller lets go of them last.
//
// Only an object that owns its record has it freed (`frees_record` stays true). shiboken2.delete
// reaches here for any object, also for one whose record is its parent's (a view, an item read
// from a list, a child that a class handed out): such an object is ended alone, detached from its
// parent, and the record is left to the parent, which stays usable and whose own end, walking its
// children, no longer meets that object. An object not found (or found ended) went already, with
// its parent or with the list that let go of its record: nothing is left to free.
HeldObjects mark_gone(PyTypeObject* type, void* record, bool& frees_record) {
    HeldObjects below;
    // A dropped owner is detached by the runtime before its record goes: nothing is left to mark.
    if (record == record_of_dropped_owner || !Py_IsInitialized()) return below;
    Shiboken::GilState gil;
    SbkObject* object = object_of(type, record);
    if (object == nullptr || !Shiboken::Object::isValid(object, false)) {
        frees_record = false;
        return below;
    }
    if (!Shiboken::Object::hasOwnership(object)) {
        frees_record = false;
        end_object_alone(object, below);
        return below;
    }
    below.hold_below(reinterpret_cast<PyObject*>(object));
    Shiboken::Object::invalidate(object);
    return below;
}

template <class T, int Index>
void destroy_record(void* record) {
    bool frees_record = true;
    const HeldObjects below = mark_gone(Sbk__zept_libTypes[Index], record, frees_record);
    if (frees_record) delete static_cast<T*>(record);
}

template <class T>
void destroy(void* object) {
    delete static_cast<T*>(object);
}

// The end of a class's native object: marked deleted with its children (the records it handed
// out) first, as a record is, and destroyed at once or, while method calls still run on it, by the
// last of them when it returns.
template <class T, int Index>
void end_class_object(void* object) {
    bool frees_object = true;
    const HeldObjects below = mark_gone(Sbk__zept_libTypes[Index], object, frees_object);
    if (!frees_object) return;
    if (Py_IsInitialized()) {
        Shiboken::GilState gil;
        if (end_after_calls(object, destroy<T>)) return;
    }
    delete static_cast<T*>(object);
}

// The runtime's deallocation of each type, replaced by held_dealloc.
destructor runtime_dealloc[SBK___zept_lib_IDX_COUNT] = {};

// The deallocation of an object of the module whose last reference went. The runtime invalidates
// the object's children and views there, walking them as the invalidation of a deleted object
// does: they are held across it, taken once the object's weak-reference callbacks have run (the
// last script code before the walk), and let go of last.
template <int Index>
void held_dealloc(PyObject* self) {
    if (PyObject_IS_GC(self)) PyObject_GC_UnTrack(self);
    if (PyType_SUPPORTS_WEAKREFS(Py_TYPE(self))) PyObject_ClearWeakRefs(self);
    HeldObjects below;
    below.hold_below(self);
    // The runtime detaches the object before it destroys the record that the object owns, so the
    // destructor finds no object under the record's address: it knows the record by this mark.
    auto* object = reinterpret_cast<SbkObject*>(self);
    const void* const outer = std::exchange(
        record_of_dropped_owner, Shiboken::Object::hasOwnership(object)
                                     ? Shiboken::Object::cppPointer(object, Py_TYPE(self))
                                     : nullptr);
    runtime_dealloc[Index](self);
    record_of_dropped_owner = outer;
}

template <int Index>
void hold_children_in_dealloc() {
    PyTypeObject* type = Sbk__zept_libTypes[Index];
    if (type->tp_dealloc == held_dealloc<Index>) return;
    runtime_dealloc[Index] = type->tp_dealloc;
    type->tp_dealloc = held_dealloc<Index>;
}

template <class T, int Index>
void guard() {
    Shiboken::ObjectType::setDestructorFunction(
        reinterpret_cast<SbkObjectType*>(Sbk__zept_libTypes[Index]), destroy_record<T, Index>);
    hold_children_in_dealloc<Index>();
}

template <class T, int Index>
void guard_class() {
    Shiboken::ObjectType::setDestructorFunction(
        reinterpret_cast<SbkObjectType*>(Sbk__zept_libTypes[Index]), end_class_object<T, Index>);
    hold_children_in_dealloc<Index>();
}

}  // namespace

void end_object_alone(SbkObject* object, HeldObjects& held) {
    held.hold(reinterpret_cast<PyObject*>(object));
    held.hold_below(reinterpret_cast<PyObject*>(object));
    Shiboken::Object::invalidate(object);
    Shiboken::Object::removeParent(object, false);
}

void guard_record_destruction() {
    guard_class<Configurator, SBK_ZEPT_PY_CONFIGURATOR_IDX>();
    guard_class<Decoder, SBK_ZEPT_PY_DECODER_IDX>();
    guard_class<Recorder, SBK_ZEPT_PY_RECORDER_IDX>();
    guard<int_is_cl, SBK_ZEPT_PY_INT_IS_CL_IDX>();
    guard<int_sp_cl, SBK_ZEPT_PY_INT_SP_CL_IDX>();
    guard<mcd_core_con_info, SBK_ZEPT_PY_MCD_CORE_CON_INFO_IDX>();
    guard<mstp_cft_call_cl, SBK_ZEPT_PY_MSTP_CFT_CALL_CL_IDX>();
    guard<mstp_cft_ret_cl, SBK_ZEPT_PY_MSTP_CFT_RET_CL_IDX>();
    guard<mstp_cft_sample_cl, SBK_ZEPT_PY_MSTP_CFT_SAMPLE_CL_IDX>();
    guard<mstp_sequence_cl, SBK_ZEPT_PY_MSTP_SEQUENCE_CL_IDX>();
    guard<mt_counter_cl, SBK_ZEPT_PY_MT_COUNTER_CL_IDX>();
    guard<mt_data_cl, SBK_ZEPT_PY_MT_DATA_CL_IDX>();
    guard<mt_ptu_cl, SBK_ZEPT_PY_MT_PTU_CL_IDX>();
    guard<mt_status_cl, SBK_ZEPT_PY_MT_STATUS_CL_IDX>();
    guard<mt_time_cl, SBK_ZEPT_PY_MT_TIME_CL_IDX>();
    guard<mt_watch_cl, SBK_ZEPT_PY_MT_WATCH_CL_IDX>();
    guard<pms_adcmon_cl, SBK_ZEPT_PY_PMS_ADCMON_CL_IDX>();
    guard<pms_evrcon_cl, SBK_ZEPT_PY_PMS_EVRCON_CL_IDX>();
    guard<zctrl_addr_range_st, SBK_ZEPT_PY_ZCTRL_ADDR_RANGE_ST_IDX>();
    guard<zctrl_data_range_st, SBK_ZEPT_PY_ZCTRL_DATA_RANGE_ST_IDX>();
    guard<zctrl_otgb16_ctrl, SBK_ZEPT_PY_ZCTRL_OTGB16_CTRL_IDX>();
    guard<zctrl_otgb32_ctrl, SBK_ZEPT_PY_ZCTRL_OTGB32_CTRL_IDX>();
    guard<zctrl_otgb_ctrl, SBK_ZEPT_PY_ZCTRL_OTGB_CTRL_IDX>();
    guard<zctrl_otgb_param, SBK_ZEPT_PY_ZCTRL_OTGB_PARAM_IDX>();
    guard<zctrl_recbuf_ctrl_st, SBK_ZEPT_PY_ZCTRL_RECBUF_CTRL_ST_IDX>();
    guard<zeptcl_dtu_ctrl, SBK_ZEPT_PY_ZEPTCL_DTU_CTRL_IDX>();
    guard<zeptcl_dtu_ctrl_tq, SBK_ZEPT_PY_ZEPTCL_DTU_CTRL_TQ_IDX>();
    guard<zeptcl_dtu_ctrl_trig_st, SBK_ZEPT_PY_ZEPTCL_DTU_CTRL_TRIG_ST_IDX>();
    guard<zeptcl_ptu_ctrl, SBK_ZEPT_PY_ZEPTCL_PTU_CTRL_IDX>();
    guard<zeptdl_error_counter, SBK_ZEPT_PY_ZEPTDL_ERROR_COUNTER_IDX>();
    guard<zeptdl_msg, SBK_ZEPT_PY_ZEPTDL_MSG_IDX>();
    guard<zeptdl_msg_st, SBK_ZEPT_PY_ZEPTDL_MSG_ST_IDX>();
    guard<zeptdl_msg_str, SBK_ZEPT_PY_ZEPTDL_MSG_STR_IDX>();
    guard<zeptdl_msg_str_st, SBK_ZEPT_PY_ZEPTDL_MSG_STR_ST_IDX>();
    guard<zeptdl_trace_marker, SBK_ZEPT_PY_ZEPTDL_TRACE_MARKER_IDX>();
    guard<zeptl_version, SBK_ZEPT_PY_ZEPTL_VERSION_IDX>();
    guard<zeptl_version_st, SBK_ZEPT_PY_ZEPTL_VERSION_ST_IDX>();
    guard<zeptl_version_struct, SBK_ZEPT_PY_ZEPTL_VERSION_STRUCT_IDX>();
    guard<zeptl_zeptc, SBK_ZEPT_PY_ZEPTL_ZEPTC_IDX>();
    guard<zeptl_zeptc_hdr, SBK_ZEPT_PY_ZEPTL_ZEPTC_HDR_IDX>();
    guard<zeptrl_cplty_st, SBK_ZEPT_PY_ZEPTRL_CPLTY_ST_IDX>();
    guard<zeptrl_trace_state_st, SBK_ZEPT_PY_ZEPTRL_TRACE_STATE_ST_IDX>();
}

}  // namespace zept_py
