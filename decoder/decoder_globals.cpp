// The global objects of zept_decoder, defined in one place so that they are built in this order
// when the library is loaded and destroyed in the reverse order when it is unloaded:
//   - the disassembler's format-printer table and the register-name database are constant data
//     or constant-initialised (format_printers.h, register_database.cpp) and exist before any of
//     these;
//   - the program image (constant-initialised; destroyed after the decoder context);
//   - the decoder context, whose constructor makes the default configuration object and sets its
//     device in the program image, which must therefore exist first;
//   - the ARTI context (no variables known until its first refresh);
//   - the query disassembler, made on first need.
#include "decoder/texts/arti_context.h"
#include "decoder_context.h"
#include "program_image/program_image.h"

namespace zept {

constinit ProgramImage g_program_image;

DecoderContext g_decoder_context(g_program_image);

ArtiContext g_arti_context(g_program_image);

std::unique_ptr<DisasmDecoder> g_disassembler;

DisasmDecoder& ensure_disassembler() {
    if (g_disassembler == nullptr) {
        g_disassembler = std::make_unique<DisasmDecoder>(ISA_VERSION_DEFAULT);
        g_disassembler->set_version(ISA_VERSION_DEFAULT);
    }
    return *g_disassembler;
}

}  // namespace zept
