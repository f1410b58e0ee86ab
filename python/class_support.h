// Conversions shared by the three classes of the Python module.
#ifndef ZEPT_PY_CLASS_SUPPORT_H
#define ZEPT_PY_CLASS_SUPPORT_H

#include <QString>

#include <string>

#include "decoder_records.h"
#include "file_path.h"
#include "zept_types.h"

namespace zept_py {

// The path a class loads: `dllPath` exactly as given, or the library's bare file name when no path
// (None) was given.
std::string library_path(const zept_path& dllPath, const char* default_file_name);

// A new version object from a library's version record: the three parts, and the four bytes read
// as one little-endian word. A null record gives a zero version.
zeptl_version* new_version(const ::zeptl_version_st* record);

// A library's error text (UTF-8) as a QString; a null pointer gives the null text.
QString error_text(const char* text);

}  // namespace zept_py

#endif  // ZEPT_PY_CLASS_SUPPORT_H
