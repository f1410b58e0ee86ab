#include "disasm_decoder.h"

namespace zept {

namespace {

// Appends to a bounded text: `end` is the last byte, kept for the terminating NUL.
class TextWriter {
public:
    TextWriter(char* buffer, int capacity) : p_(buffer), end_(buffer + capacity - 1) {}

    void put(char c)
    {
        if (p_ < end_)
            *p_++ = c;
    }

    void put_text(const char* text)
    {
        if (text == nullptr)
            return;
        while (*text != 0 && p_ < end_)
            *p_++ = *text++;
    }

    void put_decimal(uint32_t value)
    {
        char digits[10];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            put(digits[--n]);
    }

    void put_hex(uint32_t value)
    {
        static constexpr char hex_digits[] = "0123456789abcdef";
        int shift = 28;
        while (shift > 0 && (value >> shift) == 0)
            shift -= 4;
        for (; shift >= 0; shift -= 4)
            put(hex_digits[(value >> shift) & 0xF]);
    }

    void finish() { *p_ = 0; }

private:
    char* p_;
    char* end_;
};

uint32_t number_of(PrintOperand operand, const DecodedInstruction& d)
{
    switch (operand) {
    case PrintOperand::ra:
        return d.ra;
    case PrintOperand::rb:
        return d.rb;
    case PrintOperand::rc:
        return d.rc;
    case PrintOperand::rd:
        return d.rd;
    case PrintOperand::const1:
        return d.const1;
    case PrintOperand::const2:
        return d.const2;
    case PrintOperand::const3:
        return d.const3;
    case PrintOperand::offset:
        return static_cast<uint32_t>(d.offset);
    case PrintOperand::scale:
        return static_cast<uint32_t>(d.instruction->scale);
    default:
        return 0;
    }
}

}  // namespace

DisasmDecoder::DisasmDecoder(int isa_version) : Decoder(isa_version) {}

DisasmDecoder::~DisasmDecoder() = default;

void DisasmDecoder::print(const FormatPrinter& printer)
{
    const DecodedInstruction& d = decoded();
    TextWriter out(text_buffer(), text_capacity);
    const PrintOperand* operand = printer.operands;
    for (const char* p = printer.text; *p != 0; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        // The table's own check guarantees a conversion letter and an operand for every '%'.
        switch (*++p) {
        case 's':
            out.put_text(*operand == PrintOperand::mnemonic ? d.instruction->mnemonic : d.dest_text);
            break;
        case 'u':
            out.put_decimal(number_of(*operand, d));
            break;
        default:
            out.put_hex(number_of(*operand, d));
            break;
        }
        ++operand;
    }
    out.finish();
}

}  // namespace zept
