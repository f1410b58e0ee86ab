#include "configurator_class.h"

#include "class_support.h"
#include "configurator_lib_table.h"

namespace zept_py {

Configurator::Configurator(const QString& dllPath)
    : table_(std::make_unique<ConfiguratorLibTable>(library_path(dllPath, "libzept_configurator.so")))
{
}

Configurator::~Configurator() = default;

bool Configurator::lib_loaded()
{
    for (const ZeptLibCallbackBase* member : table_->members()) {
        if (member->name() != nullptr && !member->bound())
            return false;
    }
    return true;
}

QString Configurator::zeptcl_get_error()
{
    return error_text(table_->zeptcl_get_error());
}

zeptl_return_et Configurator::zeptcl_lib_init(uint8_t version_major)
{
    return table_->zeptcl_lib_init(version_major);
}

zeptl_version* Configurator::zeptcl_lib_version()
{
    return new_version(table_->zeptcl_lib_version());
}

}  // namespace zept_py
