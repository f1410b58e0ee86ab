// Temporary files of the tests: a C stream closed by its holder, one made from a text, the text a
// stream holds, and the scratch folder of a test program's run for files written by path.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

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

// The scratch folder of this run of the test program, made in the temporary folder at its first
// use and removed with its files when the program ends: runs at the same time (a normal and a
// sanitizer build, two checkouts) never write the same file. Empty when it could not be made.
inline const std::string& scratch_dir() {
    struct Scratch {
        std::string path;
        Scratch() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "zept_test_XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        }
        ~Scratch() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static const Scratch scratch;
    return scratch.path;
}

// A file of the scratch folder.
inline std::string scratch_file(const std::string& name) { return scratch_dir() + "/" + name; }

}  // namespace zept::test
