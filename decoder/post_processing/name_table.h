// Table of the function names that flow records refer to. A flow record stores a 32-bit id into
// the table instead of a pointer into a symbol provider, so that unloading an ELF file (or a
// failed load) never leaves a record pointing at freed text, and the record stays small.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zept {

class NameTable {
public:
    NameTable();

    // Returns the id of the name (a copy is kept), 0 for null. The same text gives the same id
    // until clear().
    uint32_t intern(const char* name);

    // Returns the name of an id, null for 0 and for ids not handed out since the last clear().
    // The text stays valid until clear() or the table's destruction.
    const char* name(uint32_t id) const;

    // Forgets every name; ids handed out before are no longer valid. The names fixed by the
    // table itself (unknown_function) keep their ids.
    void clear();

    // Id of the text "Function name unknown", always valid.
    uint32_t unknown_function() const { return 1; }

    uint32_t size() const { return static_cast<uint32_t>(names_.size()); }

private:
    // One-entry cache of the last pointer interned: symbol look-ups of consecutive messages
    // usually return the same provider text. Valid only within one post-processing run, which
    // clears the table first.
    const char* last_pointer_ = nullptr;
    uint32_t last_id_ = 0;
    std::deque<std::string> names_;  // id n is names_[n - 1]; a deque keeps the texts in place
    std::unordered_map<std::string_view, uint32_t> ids_;
};

}  // namespace zept
