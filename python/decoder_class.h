// The Decoder class of the Python module: zept_decoder bound at run time.
#ifndef ZEPT_PY_DECODER_CLASS_H
#define ZEPT_PY_DECODER_CLASS_H

#include <QString>

#include <cstdint>
#include <memory>

#include "decoder_records.h"
#include "zept_types.h"

namespace zept_py {

struct DecoderLibTable;

class Decoder {
public:
    // Binds the library at `dllPath`, exactly as given ("" binds nothing); a null text binds
    // libzept_decoder.so through the module's library search path. Never fails.
    explicit Decoder(const QString& dllPath = QString());
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // True when every export of the table was found.
    bool lib_loaded();
    // The library's last-error text; the null text when it has none.
    QString zeptdl_get_error();
    zeptl_return_et zeptdl_lib_init(uint8_t version_major);
    // A new version object, owned by the caller.
    zeptl_version* zeptdl_lib_version();

    // The bound functions, for the binding's checks; no Python method.
    const DecoderLibTable& table() const { return *table_; }

private:
    std::unique_ptr<DecoderLibTable> table_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_DECODER_CLASS_H
