// Records that a list attribute of a value type points to, owned by the object that holds the
// list. Assigning a list copies the given records here, so the list never refers to an object
// that Python code may drop; reading the list hands out the records themselves. A class keeps the
// records it hands out to Python (its children) here too.
#ifndef ZEPT_PY_OWNED_RECORDS_H
#define ZEPT_PY_OWNED_RECORDS_H

#include <QList>

#include <memory>
#include <utility>
#include <vector>

namespace zept_py {

// Called with each record that a list frees, before it is freed, so that the binding can detach
// the Python objects that still refer to it. Null until the module installs it.
using RecordReleaseHook = void (*)(const void* record);
extern RecordReleaseHook record_release_hook;

template <class T>
class OwnedRecords {
public:
    OwnedRecords() = default;
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;
    ~OwnedRecords() { release(records_); }

    // Points `list` at copies of the records it points to now, owned here; frees the records held
    // before (after copying, so a list that points into this storage is copied correctly). As with
    // install(), the release comes last.
    void adopt(QList<T*>& list) {
        std::vector<std::unique_ptr<T>> copies;
        copies.reserve(static_cast<size_t>(list.size()));
        for (const T* record : list)
            copies.push_back(record != nullptr ? std::make_unique<T>(*record)
                                               : std::make_unique<T>());
        install(list, std::move(copies));
    }

    // `count` new records in their initial state, for filling before install() takes them.
    static std::vector<std::unique_ptr<T>> fresh(size_t count) {
        std::vector<std::unique_ptr<T>> records;
        records.reserve(count);
        for (size_t i = 0; i < count; ++i) records.push_back(std::make_unique<T>());
        return records;
    }

    // Points `list` at `records`, filled already, owned here; frees the records held before. Their
    // release can run script code (see replace()), so this is the last step of a fill: once it has
    // begun, the caller touches neither `list` nor the object that holds it.
    void install(QList<T*>& list, std::vector<std::unique_ptr<T>> records) {
        list.clear();
        for (auto& record : records) list.append(record.get());
        replace(std::move(records));
    }

    // Keeps `record` with the records held, until they are all released; returns it.
    T* keep(std::unique_ptr<T> record) {
        records_.push_back(std::move(record));
        return records_.back().get();
    }

private:
    // Takes `records` as the records held (the list already points to them), then releases the
    // ones held before. The release hook detaches their Python objects, which can run script code
    // (weak-reference callbacks, finalisers) that calls in again and replaces the list: the list
    // and the records held are consistent before any of it runs, and the records being released
    // are this call's own, which nothing else reaches. The script code may also delete the object
    // that holds this storage: nothing of it is touched once the release has begun.
    void replace(std::vector<std::unique_ptr<T>> records) {
        std::vector<std::unique_ptr<T>> before = std::move(records_);
        records_ = std::move(records);
        release(before);
    }

    static void release(std::vector<std::unique_ptr<T>>& records) {
        if (record_release_hook != nullptr) {
            for (auto& record : records) record_release_hook(record.get());
        }
        records.clear();
    }

    std::vector<std::unique_ptr<T>> records_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_OWNED_RECORDS_H
