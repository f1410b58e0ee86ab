// The end of a record that a Python object owns. The binding runtime runs a record's destructor
// with the interpreter lock released and marks its object deleted only afterwards, so a method or
// an attribute access in another thread could still find the object alive while the record is
// being freed. The module therefore destroys its records itself.
#ifndef ZEPT_PY_RECORD_LIFETIME_H
#define ZEPT_PY_RECORD_LIFETIME_H

namespace zept_py {

// Gives every value type of the module a destructor function that first takes the interpreter
// lock, which every fill, pack and attribute access of a record holds for its whole work on the
// record (so the destructor waits for one in progress), marks the record's object and its views
// deleted (any later use raises the runtime's deleted-object RuntimeError), and only then destroys
// the record. Call once, after the types are registered.
void guard_record_destruction();

}  // namespace zept_py

#endif  // ZEPT_PY_RECORD_LIFETIME_H
