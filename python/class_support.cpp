#include "class_support.h"

#include <cstring>

namespace zept_py {

std::string library_path(const QString& dllPath, const char* default_file_name) {
    if (dllPath.isNull()) return default_file_name;
    const QByteArray bytes = dllPath.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

zeptl_version* new_version(const ::zeptl_version_st* record) {
    auto* version = new zeptl_version;
    if (record != nullptr) {
        uint8_t bytes[4];
        std::memcpy(bytes, record, sizeof bytes);
        version->v.major = bytes[0];
        version->v.minor = bytes[1];
        version->v.build = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
        version->version32 =
            static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    return version;
}

QString error_text(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

}  // namespace zept_py
