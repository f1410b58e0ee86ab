// The message list's access to the program image and its own instruction decoder: the two
// implementations of CodeSource and FlowClassifier that the library uses.
#pragma once

#include <cstdint>

#include "code_source.h"
#include "isa/disasm_decoder.h"
#include "program_image/device_memory.h"

namespace zept {

class ProgramImage;

// Code and function symbols from a program image (not owned; it must outlive this object). Data
// symbols are looked up on the device kept by keep_device (the image's device until the first
// call), so that the texts of decoded messages read the memory map and register names of the
// device they were decoded on.
class ProgramImageCode final : public CodeSource {
public:
    explicit ProgramImageCode(ProgramImage& image) : image_(image) {}

    // Takes the image's device (its memory map and register names) as the one data symbols are
    // looked up on, until the next call: the device of a decoding's messages.
    void keep_device();
    // The kept device; null before the first keep_device.
    DeviceMemory* kept_device() { return memory_.selected() ? &memory_ : nullptr; }

    void get_code_symbol(uint8_t core, uint32_t address, uint8_t length, CodeSymbol& out,
                         uint64_t* code, uint64_t* provider_code) override;
    bool read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t& code,
                   uint64_t& provider_code) override;
    void get_data_symbol(uint8_t core, uint32_t address, CodeSymbol& out) override;
    uint32_t revision() const override;
    // Whether the program image is collecting accessed data addresses.
    bool collects_data_addresses() const override;
    void record_data_access(uint32_t address) override;

private:
    ProgramImage& image_;
    DeviceMemory memory_;
};

// Sizes and flow kinds from a DisasmDecoder of the default core version, owned by this object.
class DisasmClassifier final : public FlowClassifier {
public:
    DisasmClassifier();

    void reset_version() override;
    int decode(uint64_t code) override;
    bool get_flow_info(int& type, int& offset, bool& absolute) override;
    int disassemble(uint64_t code, const char*& text) override;

private:
    DisasmDecoder decoder_;
};

}  // namespace zept
