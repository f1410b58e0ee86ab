// What post-processing needs of the traced program: code bytes and covering function symbols by
// address (from the program image), and the size and flow kind of an instruction (from an
// instruction decoder). The message list reaches both through these two interfaces, so that the
// passes do not depend on how code is stored and decoded.
#pragma once

#include <cstdint>

namespace zept {

// Flags of a CodeSymbol.
inline constexpr uint8_t code_symbol_found = 1;       // a symbol or region was found
inline constexpr uint8_t code_symbol_has_code = 2;    // code bytes were delivered
inline constexpr uint8_t code_symbol_from_table = 4;  // the symbol comes from a symbol table

// Result of a code look-up: the covering function symbol. `name` belongs to the symbol's source
// and may go away with it; null when nothing was found.
struct CodeSymbol {
    uint32_t start;
    uint32_t size;
    uint8_t flags;
    const char* name;
};

class CodeSource {
public:
    virtual ~CodeSource() = default;

    // Looks up the function symbol covering `address` of core `core` and reads up to `length`
    // bytes (0-8) of code there. `code` receives the bytes as the code-source mode prefers them
    // (target memory over the ELF files when both have them), `provider_code` those of the ELF
    // files (or the same bytes when only one source had them); both 0 without code. Either
    // pointer may be null. `out` is cleared on a miss. Never fails loudly.
    virtual void get_code_symbol(uint8_t core, uint32_t address, uint8_t length, CodeSymbol& out,
                                 uint64_t* code, uint64_t* provider_code) = 0;

    // Reads up to `length` bytes of code at `address` without a symbol. Returns true when bytes
    // were found; both outputs follow the rule of get_code_symbol.
    virtual bool read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t& code,
                           uint64_t& provider_code) = 0;

    // Looks up the data symbol at `address` of core `core` (a symbol of the program, else a
    // register, task-state or memory-region name). `out` is cleared on a miss. A source without
    // data symbols finds none.
    virtual void get_data_symbol(uint8_t core, uint32_t address, CodeSymbol& out) {
        (void)core;
        (void)address;
        out = CodeSymbol{};
    }

    // A count that changes whenever the code or symbols this source answers may have changed;
    // answers worked out from them and kept must be worked out again when it has. A source that
    // never changes answers 0.
    virtual uint32_t revision() const { return 0; }

    // True while the program image collects the data addresses that the decoder touched.
    virtual bool collects_data_addresses() const = 0;

    // Appends a data address to that collection.
    virtual void record_data_access(uint32_t address) = 0;
};

class FlowClassifier {
public:
    virtual ~FlowClassifier() = default;

    // Prepares the decoder for the default core version again (called at every set-up).
    virtual void reset_version() = 0;

    // Decodes the instruction whose bytes are the low 32 bits of `code` (bits 0-15 the halfword at
    // its address). Returns its size, 2 or 4.
    virtual int decode(uint64_t code) = 0;

    // Reports on the instruction decoded last: true for a flow instruction, with its
    // zeptdl_flow_instr_type_et in `type`, its branch offset in bytes (from the instruction's own
    // address unless `absolute`) in `offset`. False for any other instruction, with type
    // ZEPTDL_FIT_NONE (1) and offset and absolute untouched.
    virtual bool get_flow_info(int& type, int& offset, bool& absolute) = 0;

    // Decodes and disassembles the instruction of `code` like decode; `text` receives its text,
    // owned by the classifier and valid until its next decode or disassembly. Returns the size.
    virtual int disassemble(uint64_t code, const char*& text) {
        text = "";
        return decode(code);
    }
};

}  // namespace zept
