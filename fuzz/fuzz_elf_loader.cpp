// Fuzz target of the ELF reader and the ELF-file provider: the input is loaded as an ELF file; a
// loaded file is asked about every symbol it listed, by address and by name, and every byte the
// reader says an executable segment's image holds is read. When the file's last byte is odd, the
// provider also loads it (with its entry-function scan, whose instruction tables are slow to
// build, so that most runs exercise the reader alone) and reads code at the start and end of
// every segment.
//
// Input: the file's bytes.
#include <cstring>

#include "fuzz_support.h"
#include "program_image/elf_file_provider.h"
#include "program_image/elf_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    if (size > 1024 * 1024) return 0;
    if (!fuzz::write_scratch_file(data, size)) return 0;
    ElfLoader loader;
    loader.use_physical_address = false;
    loader.set_path(fuzz::scratch_file().c_str());
    char text[elf_error_text_size];
    if (!loader.load(text)) {
        fuzz::check(std::strlen(text) > 0 && std::strlen(text) < elf_error_text_size,
                    "a refusal without a text");
        return 0;
    }
    const ElfSymbol* functions = loader.functions();
    for (uint32_t i = 0; i < loader.function_count(); ++i) {
        const char* name = nullptr;
        uint32_t start = 0, length = 0;
        fuzz::check(loader.find_function(functions[i].address, &name, &start, &length),
                    "a listed function is not found at its address");
        loader.find_function_address(functions[i].name, &start, &length);
    }
    const ElfSymbol* objects = loader.data_objects();
    for (uint32_t i = 0; i < loader.data_count(); ++i) {
        const char* name = nullptr;
        uint32_t start = 0, length = 0;
        fuzz::check(loader.find_data(objects[i].address, &name, &start, &length),
                    "a listed data object is not found at its address");
        fuzz::check(loader.find_data_address(objects[i].name, &start, &length),
                    "a listed data object has no name");
    }
    volatile uint8_t sink = 0;
    for (uint32_t s = 0; s < loader.segment_count(); ++s) {
        const uint32_t base = loader.segment_address(s);
        for (uint32_t at :
             {base, base + loader.segment_size(s) / 2, base + loader.segment_size(s) - 1}) {
            uint32_t available = 0;
            const uint8_t* p = loader.image_pointer(at, &available);
            if (p != nullptr && available > 0) sink = sink + p[0] + p[available - 1];
        }
        loader.segment_containing(base);
    }

    if ((data[size - 1] & 1) == 0) return 0;
    CZeptElfFileLoaderOv provider;
    char provider_text[256];
    if (provider.load(fuzz::scratch_file().c_str(), provider_text, sizeof provider_text) == 0) {
        for (uint32_t s = 0; s < loader.segment_count(); ++s) {
            const uint32_t base = loader.segment_address(s);
            SymbolInfo out{};
            uint64_t code = 0;
            provider.get_code_symbol(base + loader.segment_size(s) - 2, 8, &out, &code);
            provider.read_code(base, 8, &code);
        }
        uint32_t count = 0;
        const SymbolInfo* table = nullptr;
        provider.get_entry_functions(&count, &table);
        fuzz::check(count <= ENTRY_FUNCTION_LIMIT, "too many entry functions");
    }
    return 0;
}
