// Row-for-row comparison of a constant table with its checked-in listing.
//
// A table is printed one row per line; the listing under tests/ holds the lines the table held
// when it was last reviewed. Any added, lost or changed row fails the test, which names the first
// differing row and writes the whole current listing beside the test's temporary files, so that a
// reviewed change is checked in by copying that file over the listing.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace zept::test {

// printf-style formatting of one listing line.
inline std::string row_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string row_line(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Compares `rows` with the lines of the listing at `listing_path` (source-tree path).
inline void expect_rows_as_listed(const std::string& listing_path,
                                  const std::vector<std::string>& rows) {
    std::vector<std::string> listed;
    std::ifstream in(listing_path);
    ASSERT_TRUE(in) << "cannot read " << listing_path;
    for (std::string line; std::getline(in, line);) listed.push_back(line);

    size_t differ = 0;
    while (differ < rows.size() && differ < listed.size() && rows[differ] == listed[differ])
        ++differ;
    if (differ == rows.size() && differ == listed.size()) return;

    std::string base = listing_path.substr(listing_path.find_last_of('/') + 1);
    std::string actual = ::testing::TempDir() + base;
    {
        std::ofstream out(actual);
        for (const std::string& row : rows) out << row << '\n';
    }
    ADD_FAILURE() << listing_path << ": " << rows.size() << " rows, listing has " << listed.size()
                  << "; first difference at line " << differ + 1
                  << ":\n  listed:  " << (differ < listed.size() ? listed[differ] : "(none)")
                  << "\n  current: " << (differ < rows.size() ? rows[differ] : "(none)")
                  << "\ncurrent listing written to " << actual;
}

}  // namespace zept::test
