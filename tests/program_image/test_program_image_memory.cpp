// The program image reserves large tables (the trace-file symbol tables and name pool, about
// 64 MiB, and the code image's page table) without touching their pages: neither loading the
// decoder library nor setting a device makes the process's resident memory grow by their size.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <fstream>
#include <memory>
#include <string>

#include "program_image/program_image.h"

namespace zept {
namespace {

// Resident memory of the process in KiB (VmRSS of /proc/self/status), -1 when unknown.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

constexpr long margin_kib = 16 * 1024;

TEST(ProgramImageMemory, SettingTheDeviceTouchesNoLargeTable) {
    const long before = resident_kib();
    ASSERT_GT(before, 0);
    auto image = std::make_unique<ProgramImage>();
    image->set_device(0x1E9083, nullptr);
    image->add_trace_file_code_symbol(0x80000000, 4, "main");
    const uint8_t line[32] = {};
    image->store_code_line(0x80000000, line);
    EXPECT_TRUE(image->trace_file_symbols().has_storage());
    EXPECT_LT(resident_kib() - before, margin_kib);
}

TEST(ProgramImageMemory, LoadingTheDecoderLibraryTouchesNoLargeTable) {
    const long before = resident_kib();
    void* library = ::dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_LT(resident_kib() - before, margin_kib);
    ::dlclose(library);
}

}  // namespace
}  // namespace zept
