// The Recorder class of the Python module: zept_recorder_obx bound at run time.
#ifndef ZEPT_PY_RECORDER_CLASS_H
#define ZEPT_PY_RECORDER_CLASS_H

#include <QString>

#include <cstdint>
#include <memory>

#include "decoder_records.h"
#include "zept_types.h"

namespace zept_py {

struct RecorderLibTable;

class Recorder {
public:
    // Binds the library at `dllPath`, exactly as given ("" binds nothing); a null text binds
    // libzept_recorder_obx.so through the module's library search path. Never fails.
    explicit Recorder(const QString& dllPath = QString());
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // True when every function of the table was found.
    bool lib_loaded();
    // The library's last-error text; the null text when it has none.
    QString zeptrl_get_error();
    zeptl_return_et zeptrl_lib_init(uint8_t version_major);
    // A new version object, owned by the caller.
    zeptl_version* zeptrl_lib_version();

    // The bound functions, for the binding's checks; no Python method.
    const RecorderLibTable& table() const { return *table_; }

private:
    std::unique_ptr<RecorderLibTable> table_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_RECORDER_CLASS_H
