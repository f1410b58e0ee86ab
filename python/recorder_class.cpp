#include "recorder_class.h"

#include "class_support.h"
#include "recorder_lib_table.h"

namespace zept_py {

Recorder::Recorder(const QString& dllPath)
    : table_(std::make_unique<RecorderLibTable>(library_path(dllPath, "libzept_recorder_obx.so")))
{
}

Recorder::~Recorder() = default;

bool Recorder::lib_loaded()
{
    for (const ZeptLibCallbackBase* member : table_->members()) {
        if (member->name() != nullptr && !member->bound())
            return false;
    }
    return true;
}

QString Recorder::zeptrl_get_error()
{
    return error_text(table_->zeptrl_get_error());
}

zeptl_return_et Recorder::zeptrl_lib_init(uint8_t version_major)
{
    return table_->zeptrl_lib_init(version_major);
}

zeptl_version* Recorder::zeptrl_lib_version()
{
    return new_version(table_->zeptrl_lib_version());
}

}  // namespace zept_py
