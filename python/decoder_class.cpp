#include "decoder_class.h"

#include "class_support.h"
#include "decoder_lib_table.h"

namespace zept_py {

Decoder::Decoder(const QString& dllPath)
    : table_(std::make_unique<DecoderLibTable>(library_path(dllPath, "libzept_decoder.so")))
{
}

Decoder::~Decoder() = default;

bool Decoder::lib_loaded()
{
    for (const ZeptLibCallbackBase* member : table_->members()) {
        if (member->name() != nullptr && !member->bound())
            return false;
    }
    return true;
}

QString Decoder::zeptdl_get_error()
{
    return error_text(table_->zeptdl_get_error());
}

zeptl_return_et Decoder::zeptdl_lib_init(uint8_t version_major)
{
    return table_->zeptdl_lib_init(version_major);
}

zeptl_version* Decoder::zeptdl_lib_version()
{
    return new_version(table_->zeptdl_lib_version());
}

}  // namespace zept_py
