// Table of function names by 32-bit id.
#include "name_table.h"

namespace zept {

NameTable::NameTable() { clear(); }

uint32_t NameTable::intern(const char* name) {
    if (name == nullptr) return 0;
    // A repeat of the previous call's pointer returns its id without hashing the text.
    if (name == last_pointer_) return last_id_;
    const std::string_view text(name);
    auto it = ids_.find(text);
    uint32_t id = 0;
    if (it != ids_.end()) {
        id = it->second;
    } else {
        names_.emplace_back(text);
        // Ids start at 1, so 0 stays "none". After clear(), the first name interned gets id 1.
        id = static_cast<uint32_t>(names_.size());
        // The key views the deque's own copy, which stays in place as the deque grows.
        ids_.emplace(std::string_view(names_.back()), id);
    }
    last_pointer_ = name;
    last_id_ = id;
    return id;
}

const char* NameTable::name(uint32_t id) const {
    if (id == 0 || id > names_.size()) return nullptr;
    return names_[id - 1].c_str();
}

void NameTable::clear() {
    names_.clear();
    ids_.clear();
    last_pointer_ = nullptr;
    last_id_ = 0;
    intern("Function name unknown");
    // The cache is emptied so that it only ever holds a caller's pointer.
    last_pointer_ = nullptr;
}

}  // namespace zept
