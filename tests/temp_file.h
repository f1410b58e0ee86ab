// Temporary files of the tests: a C stream closed by its holder, one made from a text, and the
// text a stream holds.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace zept::test {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A temporary file holding `text`, positioned at its start.
inline File text_file(const std::string& text) {
    File f(std::tmpfile());
    std::fwrite(text.data(), 1, text.size(), f.get());
    std::rewind(f.get());
    return f;
}

// The rest of the file from its current position.
inline std::string rest_of_file(std::FILE* f) {
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// Everything written to the file.
inline std::string contents(std::FILE* f) {
    std::rewind(f);
    return rest_of_file(f);
}

}  // namespace zept::test
