// DisasmDecoder: the decoder that renders instructions as text. Each format printer of the table
// g_format_printers is one formatted print of its text with the mnemonic and the operands its
// selectors name, taken from the last decoded word: registers as "D%u"/"A%u"/"E%u"/"P%u"/"Q%u"
// numbers, constants, offsets and addresses as "0x" and lower-case hexadecimal of their 32-bit
// value (a negative offset shows as eight digits of its two's complement), the access size in
// decimal.
#pragma once

#include <cstdint>

#include "instruction_decoder.h"

namespace zept {

class DisasmDecoder final : public Decoder {
public:
    // The tables of `isa_version` (an unknown version ends the process); see Decoder.
    explicit DisasmDecoder(int isa_version);
    ~DisasmDecoder() override;

    // Writes the text of `printer` for the last decoded word into the text buffer, NUL-terminated
    // (cut at the buffer's end, which no format reaches). Allocates nothing.
    void print(const FormatPrinter& printer) override;
};

}  // namespace zept
