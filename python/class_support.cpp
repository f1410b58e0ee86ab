/*
 * Turns a library's inputs and outputs into the module's types: the path to load, a version object
 * built byte by byte from the first four bytes of the version record, and error text as a QString.
 */
#include "class_support.h"

#include <cstring>

namespace zept_py {

std::string library_path(const zept_path& dllPath, const char* default_file_name) {
    return dllPath.given ? dllPath.bytes : default_file_name;
}

zeptl_version* new_version(const ::zeptl_version_st* record) {
    auto* version = new zeptl_version;
    if (record != nullptr) {
        uint8_t bytes[4];
        std::memcpy(bytes, record, sizeof bytes);
        version->v.major = bytes[0];
        version->v.minor = bytes[1];
        // Bytes 2 and 3 are the build, low byte first: bytes 0x34 and 0x12 give build 0x1234.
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
