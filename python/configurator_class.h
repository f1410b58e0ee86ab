// The Configurator class of the Python module: zept_configurator bound at run time.
#ifndef ZEPT_PY_CONFIGURATOR_CLASS_H
#define ZEPT_PY_CONFIGURATOR_CLASS_H

#include <QString>

#include <cstdint>
#include <memory>

#include "decoder_records.h"
#include "zept_types.h"

namespace zept_py {

struct ConfiguratorLibTable;

class Configurator {
public:
    // Binds the library at `dllPath`, exactly as given ("" binds nothing); a null text binds
    // libzept_configurator.so through the module's library search path. Never fails.
    explicit Configurator(const QString& dllPath = QString());
    ~Configurator();
    Configurator(const Configurator&) = delete;
    Configurator& operator=(const Configurator&) = delete;

    // True when every export of the table was found.
    bool lib_loaded();
    // The library's last-error text; the null text when it has none.
    QString zeptcl_get_error();
    zeptl_return_et zeptcl_lib_init(uint8_t version_major);
    // A new version object, owned by the caller.
    zeptl_version* zeptcl_lib_version();

    // The bound functions, for the binding's checks; no Python method.
    const ConfiguratorLibTable& table() const { return *table_; }

private:
    std::unique_ptr<ConfiguratorLibTable> table_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_CONFIGURATOR_CLASS_H
