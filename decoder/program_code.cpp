// The message list's access to the program image and its own instruction decoder.
#include "program_code.h"

#include "program_image/program_image.h"

namespace zept {

// Starts `info` zeroed, so any field the image does not fill comes out as zero in `out`, then
// copies start, size, flags and name across.
void ProgramImageCode::get_code_symbol(uint8_t core, uint32_t address, uint8_t length,
                                       CodeSymbol& out, uint64_t* code, uint64_t* provider_code) {
    SymbolInfo info{};
    image_.get_code_symbol(core, address, length, &info, code, provider_code);
    out = CodeSymbol{info.start, info.size, info.flags, info.name};
}

// True only when the image's read returns 2; any other result gives false, whatever it left in
// `code` and `provider_code`.
bool ProgramImageCode::read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t& code,
                                 uint64_t& provider_code) {
    return image_.read_code(core, address, length, &code, &provider_code) == 2;
}

// Once a device is selected here, get_data_symbol looks data symbols up through `memory_`.
void ProgramImageCode::keep_device() {
    memory_.select(image_.device(), image_.register_names_device());
}

void ProgramImageCode::get_data_symbol(uint8_t core, uint32_t address, CodeSymbol& out) {
    SymbolInfo info{};
    // Without a selected device (no keep_device call yet) the image's plain look-up is used.
    if (memory_.selected())
        image_.get_data_symbol(memory_, core, address, &info, 0);
    else
        image_.get_data_symbol(core, address, &info, 0);
    out = CodeSymbol{info.start, info.size, info.flags, info.name};
}

uint32_t ProgramImageCode::revision() const { return image_.revision(); }

bool ProgramImageCode::collects_data_addresses() const {
    return image_.accessed_data().collecting();
}

void ProgramImageCode::record_data_access(uint32_t address) { image_.record_data_access(address); }

DisasmClassifier::DisasmClassifier() : decoder_(ISA_VERSION_DEFAULT) {
    decoder_.set_version(ISA_VERSION_DEFAULT);
}

void DisasmClassifier::reset_version() { decoder_.set_version(ISA_VERSION_DEFAULT); }

// Returns the size the decoder reports for `code`, which get_flow_info then describes.
int DisasmClassifier::decode(uint64_t code) {
    decoder_.decode(code);
    return decoder_.size();
}

bool DisasmClassifier::get_flow_info(int& type, int& offset, bool& absolute) {
    return decoder_.get_flow_info(type, offset, absolute);
}

// `text` is set from the decoder after disassembling; the size is returned like decode's.
int DisasmClassifier::disassemble(uint64_t code, const char*& text) {
    const int size = decoder_.disassemble(code);
    text = decoder_.text();
    return size;
}

}  // namespace zept
