// Records that a list attribute of a value type points to, owned by the object that holds the
// list. Assigning a list copies the given records here, so the list never refers to an object
// that Python code may drop; reading the list hands out the records themselves. A class keeps the
// records it hands out to Python (its children) here too.
#ifndef ZEPT_PY_OWNED_RECORDS_H
#define ZEPT_PY_OWNED_RECORDS_H

#include <QList>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zept_py {

// Called with the records that a list frees, before they are freed, so that the binding can detach
// the Python objects that still refer to them. Null until the module installs it.
using RecordReleaseHook = void (*)(const void* const* records, size_t count);
extern RecordReleaseHook record_release_hook;

// Records that a list no longer points to. Letting go of them (release(), or the end of this
// object) detaches the Python objects that still refer to them, which can run script code (their
// weak-reference callbacks and finalisers), and then frees them. A method that replaces a list
// under a library's lock hands them out of its lock, so that such script code runs after the
// lock is let go and may wait for calls into the same library.
class ReplacedRecords {
public:
    ReplacedRecords() = default;
    // Takes `records` once what it needs is allocated: std::bad_alloc leaves them with the caller.
    template <class T>
    explicit ReplacedRecords(std::vector<std::unique_ptr<T>>&& records) {
        addresses_.reserve(records.size());
        auto held = std::make_shared<std::vector<std::unique_ptr<T>>>();
        for (const auto& record : records) addresses_.push_back(record.get());
        *held = std::move(records);
        records_ = std::move(held);
    }
    ~ReplacedRecords() { release(); }
    ReplacedRecords(ReplacedRecords&& other) noexcept
        : addresses_(std::exchange(other.addresses_, {})), records_(std::move(other.records_)) {}
    // Takes the records of `other`; lets go of the ones held before, last.
    ReplacedRecords& operator=(ReplacedRecords&& other) noexcept {
        ReplacedRecords before(std::move(*this));
        addresses_ = std::exchange(other.addresses_, {});
        records_ = std::move(other.records_);
        return *this;
    }
    ReplacedRecords(const ReplacedRecords&) = delete;
    ReplacedRecords& operator=(const ReplacedRecords&) = delete;

    // Lets go of the records now; this object is empty before any script code runs.
    void release() {
        const std::vector<const void*> addresses = std::exchange(addresses_, {});
        const std::shared_ptr<void> records = std::move(records_);
        if (record_release_hook != nullptr && !addresses.empty())
            record_release_hook(addresses.data(), addresses.size());
    }

private:
    std::vector<const void*> addresses_;
    std::shared_ptr<void> records_;  // a vector of the records, with its own type
};

template <class T>
class OwnedRecords {
public:
    OwnedRecords() = default;
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;
    ~OwnedRecords() {
        try {
            ReplacedRecords(std::move(records_)).release();
        } catch (const std::bad_alloc&) {
            // Without the memory to detach their Python objects the records stay, unowned (a
            // leak): an object that still refers to one never reads freed memory.
            for (auto& record : records_) static_cast<void>(record.release());
        }
    }

    // Points `list` at copies of the records `source` points to (by default `list` itself), owned
    // here (copied first, so that a list that points into this storage is copied correctly);
    // returns the records held before, as install() does. std::bad_alloc, nothing changed, when the
    // memory runs out.
    [[nodiscard]] ReplacedRecords adopt(QList<T*>& list) { return adopt(list, list); }
    [[nodiscard]] ReplacedRecords adopt(QList<T*>& list, const QList<T*>& source) {
        std::vector<std::unique_ptr<T>> copies;
        copies.reserve(static_cast<size_t>(source.size()));
        for (const T* record : source)
            copies.push_back(record != nullptr ? std::make_unique<T>(*record)
                                               : std::make_unique<T>());
        return install(list, std::move(copies));
    }

    // `count` new records in their initial state, for filling before install() takes them.
    static std::vector<std::unique_ptr<T>> fresh(size_t count) {
        std::vector<std::unique_ptr<T>> records;
        records.reserve(count);
        for (size_t i = 0; i < count; ++i) records.push_back(std::make_unique<T>());
        return records;
    }

    // Points `list` at `records`, filled already, owned here, and returns the records held
    // before. Letting go of those can run script code that calls in again and replaces the list,
    // or deletes the object that holds it: the list and the records held are consistent before,
    // and the records returned are the caller's own, which nothing else reaches. So letting go of
    // them is the last step of a fill: once it has begun, the caller touches neither `list` nor
    // the object that holds it.
    // std::bad_alloc, nothing changed (`records` freed), when the memory runs out: whatever the
    // change needs is allocated before the list, the records held and those handed out change.
    [[nodiscard]] ReplacedRecords install(QList<T*>& list,
                                          std::vector<std::unique_ptr<T>> records) {
        QList<T*> pointers;
        pointers.reserve(static_cast<int>(records.size()));
        for (auto& record : records) pointers.append(record.get());
        // Takes the records held only once what it needs is allocated.
        ReplacedRecords before(std::move(records_));
        records_ = std::move(records);
        list.swap(pointers);
        return before;
    }

    // Keeps `record` with the records held, until they are all released; returns it.
    T* keep(std::unique_ptr<T> record) {
        records_.push_back(std::move(record));
        return records_.back().get();
    }

private:
    std::vector<std::unique_ptr<T>> records_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_OWNED_RECORDS_H
