// The end of a record or a class object that a Python object owns. The binding runtime runs a
// native object's destructor with the interpreter lock released and marks its object deleted only
// afterwards, so a method or an attribute access in another thread could still find the object (or
// a child of it) alive while the native object is being freed. The module therefore destroys its
// native objects itself.
#ifndef ZEPT_PY_RECORD_LIFETIME_H
#define ZEPT_PY_RECORD_LIFETIME_H

struct SbkObject;

namespace zept_py {

class HeldObjects;

// Gives every value type of the module a destructor function that first takes the interpreter
// lock, which every fill, pack and attribute access of a record holds for its whole work on the
// record (so the destructor waits for one in progress), marks the record's object and its views
// deleted (any later use raises the runtime's deleted-object RuntimeError), and only then destroys
// the record. The three classes get the same, their children (trace markers, connection
// descriptions) marked with them, and a native object on which method calls still run is
// destroyed by the last of them when it returns (see CallScope). Marking an object deleted, and
// the runtime's deallocation of an object whose last reference went, walk its views and children:
// those are held across the walk and let go of after it (see HeldObjects), so that no script code
// runs, and no other thread frees one of them, in the middle of it. Call once, after the types are
// registered. shiboken2.delete of an object whose record is not its own (a view, an item read
// from a list, their views, a child that a class handed out) ends that object alone (see
// end_object_alone) and leaves the record to its parent.
void guard_record_destruction();

// Ends `object`, whose record it does not own, without touching the record: marks it and the
// objects below it deleted and detaches it from its parent, with all of them held in `held` (let
// go of by the caller last, see HeldObjects). The object keeps its pointer array (the record's
// address is only compared from then on), so that a shiboken2.delete of it that another thread
// began meanwhile, and that reads the array when it resumes, finds it ended. Interpreter lock
// held.
void end_object_alone(SbkObject* object, HeldObjects& held);

}  // namespace zept_py

#endif  // ZEPT_PY_RECORD_LIFETIME_H
