#include "disasm_decoder.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace zept {

namespace {

static_assert(std::endian::native == std::endian::little,
              "texts are assembled as little-endian words");

// The printer table in the form the printer runs: for every format, the literal text pieces
// around its conversions (copied 16 bytes at a time from a padded pool) and the kind and operand
// of each conversion after the mnemonic. Worked out at compile time from g_format_printers.
enum ConversionKind : uint8_t { text_conversion, decimal_conversion, hex_conversion };

constexpr std::size_t max_literal = 16;  // longest literal piece the copy handles
constexpr std::size_t max_conversions = FormatPrinter::max_operands;

struct CompiledPrinter {
    uint8_t conversions = 0;                     // after the mnemonic
    ConversionKind kinds[max_conversions] = {};  // of conversions 1..count
    PrintOperand operands[max_conversions] = {};
    uint8_t literal_length[max_conversions + 1] =
        {};  // piece after the mnemonic and after each conversion
    uint16_t literal_offset[max_conversions + 1] = {};  // in the pool
};

consteval std::size_t pool_size() {
    std::size_t size = 0;
    for (const FormatPrinter& printer : g_format_printers)
        size += std::string_view(printer.text).size();
    return size + max_literal;
}

struct CompiledPrinters {
    CompiledPrinter printers[format_printer_count] = {};
    char pool[pool_size()] = {};
};

consteval CompiledPrinters compile_printers() {
    CompiledPrinters result{};
    std::size_t used = 0;
    for (int index = 0; index < format_printer_count; ++index) {
        const std::string_view text = g_format_printers[index].text;
        CompiledPrinter& compiled = result.printers[index];
        // Every text starts with the mnemonic's "%s"; pieces follow each conversion.
        std::size_t position = 2;
        std::size_t conversion = 0;
        while (true) {
            const std::size_t next = text.find('%', position);
            const std::size_t end = next == std::string_view::npos ? text.size() : next;
            if (end - position > max_literal) throw "a literal piece of a format text is too long";
            compiled.literal_offset[conversion] = static_cast<uint16_t>(used);
            compiled.literal_length[conversion] = static_cast<uint8_t>(end - position);
            for (std::size_t i = position; i < end; ++i) result.pool[used++] = text[i];
            if (next == std::string_view::npos) break;
            const char letter = text[next + 1];
            compiled.kinds[conversion] = letter == 's'   ? text_conversion
                                         : letter == 'u' ? decimal_conversion
                                                         : hex_conversion;
            compiled.operands[conversion] = g_format_printers[index].operands[conversion + 1];
            ++conversion;
            position = next + 2;
        }
        compiled.conversions = static_cast<uint8_t>(conversion);
    }
    return result;
}

constexpr CompiledPrinters compiled_printers = compile_printers();

// Two characters of the decimal numbers 0-99, the first digit first; a one-digit number has its
// digit first as well, so that writing the pair and advancing by the length works for both.
consteval std::array<uint16_t, 100> make_decimal_pairs() {
    std::array<uint16_t, 100> pairs{};
    for (unsigned v = 0; v < 100; ++v)
        pairs[v] = v < 10 ? static_cast<uint16_t>('0' + v)
                          : static_cast<uint16_t>(('0' + v / 10) | ('0' + v % 10) << 8);
    return pairs;
}

constexpr std::array<uint16_t, 100> decimal_pairs = make_decimal_pairs();

// Lower-case hexadecimal of a 32-bit value without leading zeros (at least one digit), as the
// bytes of a little-endian word; `length` gets the number of digits.
uint64_t hex_digits(uint32_t value, unsigned& length) {
    uint64_t v = value;
    v = (v | v << 16) & 0x0000FFFF0000FFFFull;
    v = (v | v << 8) & 0x00FF00FF00FF00FFull;
    v = (v | v << 4) & 0x0F0F0F0F0F0F0F0Full;  // nibble i in byte i
    v = __builtin_bswap64(v);                  // most significant nibble first
    const uint64_t letters =
        ((v + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;  // nibbles 10-15
    v += 0x3030303030303030ull + letters * ('a' - '0' - 10);
    const unsigned digits =
        value == 0 ? 1u : 8u - static_cast<unsigned>(std::countl_zero(value)) / 4;
    length = digits;
    return v >> (8 * (8 - digits));
}

// Decimal of a value below 100 as bytes, with its length.
uint64_t decimal_digits(uint32_t value, unsigned& length) {
    length = 1 + (value >= 10 ? 1u : 0u);
    return decimal_pairs[value % 100];
}

// The destination text (at most four characters and a NUL) as bytes, with its length.
uint64_t destination_digits(const char* text, unsigned& length) {
    uint32_t v;
    std::memcpy(&v, text, sizeof v);
    const uint64_t zero_bytes = (v - 0x01010101u) & ~v & 0x80808080u;
    length = static_cast<unsigned>(std::countr_zero(zero_bytes | uint64_t{1} << 32)) / 8;
    return v;
}

}  // namespace

DisasmDecoder::DisasmDecoder(int isa_version) : Decoder(isa_version) {}

DisasmDecoder::~DisasmDecoder() = default;

void DisasmDecoder::print(const FormatPrinter& printer) {
    const DecodedInstruction& d = decoded();
    const CompiledPrinter& compiled = compiled_printers.printers[&printer - g_format_printers];
    char* const text = text_buffer();
    // Each piece is written whole (up to 16 bytes) and the position advanced by its length, so
    // the buffer keeps that much room behind the longest text; no format reaches it.
    char* const limit = text + text_capacity - 1 - 2 * max_literal;

    // The mnemonic: copied whole from the padded copy of the decode cache, or, when it is long,
    // from the record and cut at 31 characters.
    const DecodeCache::Entry& entry = decoded_entry();
    char* p = text;
    if (entry.mnemonic_length != DecodeCache::Entry::long_mnemonic &&
        entry.record == d.instruction) {
        std::memcpy(p, entry.mnemonic, sizeof entry.mnemonic);
        p += entry.mnemonic_length;
    } else {
        const char* mnemonic = d.instruction->mnemonic != nullptr ? d.instruction->mnemonic : "";
        std::size_t length = std::strlen(mnemonic);
        length = length < 31 ? length : 31;
        std::memcpy(p, mnemonic, length);
        p += length;
    }

    const uint32_t values[] = {0,
                               0,
                               0,
                               d.ra,
                               d.rb,
                               d.rc,
                               d.rd,
                               d.const1,
                               d.const2,
                               d.const3,
                               static_cast<uint32_t>(d.offset),
                               static_cast<uint32_t>(d.instruction->scale)};
    static_assert(std::size(values) == static_cast<std::size_t>(PrintOperand::scale) + 1);

    for (unsigned i = 0;; ++i) {
        std::memcpy(p, compiled_printers.pool + compiled.literal_offset[i], max_literal);
        p += compiled.literal_length[i];
        if (i == compiled.conversions || p > limit) break;
        const uint32_t value = values[static_cast<uint8_t>(compiled.operands[i])];
        unsigned text_length;
        unsigned decimal_length;
        unsigned hex_length;
        const uint64_t as_text = destination_digits(d.dest_text, text_length);
        const uint64_t as_decimal = decimal_digits(value, decimal_length);
        const uint64_t as_hex = hex_digits(value, hex_length);
        // All three forms are made and one is taken by index, without a branch on the kind.
        const ConversionKind kind = compiled.kinds[i];
        const uint64_t forms[] = {as_text, as_decimal, as_hex};
        const unsigned lengths[] = {text_length, decimal_length, hex_length};
        const uint64_t bytes = forms[kind];
        unsigned n = lengths[kind];
        if (kind == decimal_conversion && value >= 100) {
            // Wider decimals (not met by any field the formats print) take the long way.
            char digits[10];
            n = 0;
            for (uint32_t v = value; v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
            for (unsigned k = 0; k < n; ++k) p[k] = digits[n - 1 - k];
            p += n;
            continue;
        }
        std::memcpy(p, &bytes, sizeof bytes);
        p += n;
    }
    *p = 0;
}

}  // namespace zept
