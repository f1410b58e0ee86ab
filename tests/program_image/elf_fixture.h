// Real ELF files for the program-image tests, made at test time with binutils: an assembly text
// (symbols placed with .set/.type/.size, section contents as .byte/.short/.fill data) is assembled
// with `as --32` and linked with `ld -m elf_i386` and a linker script that puts the sections at
// the target addresses a test wants.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zept::test {

// A temporary directory that lives as long as the object.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/zept_elf_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made != nullptr) path_ = made;
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t get32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Output of a shell command.
inline std::string command_output(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Assembles each source (one object file each) and links them with `script` into dir/name; returns
// the path of the ELF file, or an empty text (with the tools' output on standard error) when a tool
// failed. Local labels (".L...") are kept so that tests can see them in the symbol table.
inline std::string build_elf(const TempDir& dir, const std::string& name,
                             const std::vector<std::string>& sources, const std::string& script) {
    const std::string ld = dir.file(name + ".ld");
    const std::string elf = dir.file(name + ".elf");
    write_text(ld, script);
    std::string cmd;
    std::string objects;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string s = dir.file(name + std::to_string(i) + ".s");
        const std::string o = dir.file(name + std::to_string(i) + ".o");
        write_text(s, sources[i]);
        cmd += "as --32 -L -o '" + o + "' '" + s + "' 2>&1 && ";
        objects += " '" + o + "'";
    }
    cmd += "ld -m elf_i386 -T '" + ld + "' -o '" + elf + "'" + objects + " 2>&1";
    const std::string log = command_output(cmd + " || echo BUILD_FAILED");
    if (log.find("BUILD_FAILED") != std::string::npos) {
        std::fprintf(stderr, "building %s failed:\n%s\n", name.c_str(), log.c_str());
        return std::string();
    }
    return elf;
}

// Assembly lines that define a symbol of a type ("function" or "object") and binding ("globl",
// "local" or "weak") at a fixed address with a size.
inline std::string symbol_line(const std::string& name, const char* type, uint32_t address,
                               uint32_t size, const char* binding = "globl") {
    char text[512];
    std::string bind = std::strcmp(binding, "local") == 0
                           ? std::string()
                           : "." + std::string(binding) + " " + name + "\n";
    std::snprintf(text, sizeof text, "%s.type %s,@%s\n.set %s, 0x%X\n.size %s, 0x%X\n",
                  bind.c_str(), name.c_str(), type, name.c_str(), address, name.c_str(), size);
    return text;
}

// A linker script with one executable segment (sections .text at `code` and .zbss, uninitialised,
// behind it) and one writable data segment (.data at `data`).
inline std::string two_segment_script(uint32_t code, uint32_t data) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "PHDRS { code PT_LOAD FLAGS(5); data PT_LOAD FLAGS(6); }\n"
                  "SECTIONS {\n"
                  "  .text 0x%X : { *(.text) } :code\n"
                  "  .zbss : { *(.zbss) } :code\n"
                  "  .data 0x%X : { *(.data) } :data\n"
                  "}\n",
                  code, data);
    return text;
}

}  // namespace zept::test
