#include "instruction_decoder.h"

#include <bit>
#include <cstring>

#include "zept_types.h"

namespace zept {

namespace {

// Bits lo..hi of `word` as an unsigned number.
constexpr uint32_t bits(uint32_t word, unsigned lo, unsigned hi)
{
    return (word >> lo) & ((uint32_t{1} << (hi - lo + 1)) - 1);
}

// `value` sign-extended from `width` bits to 32.
constexpr uint32_t sign_extend(uint32_t value, unsigned width)
{
    const uint32_t sign = uint32_t{1} << (width - 1);
    return ((value & ((sign << 1) - 1)) ^ sign) - sign;
}

constexpr int32_t as_signed(uint32_t value)
{
    return static_cast<int32_t>(value);
}

// 10-bit displacement of the base-plus-offset forms: bits 16-21 and 28-31, sign-extended.
constexpr uint32_t offset_10(uint32_t w)
{
    return sign_extend(bits(w, 16, 21) | (bits(w, 28, 31) << 6), 10);
}

// 16-bit displacement of the long-offset forms: bits 16-21, 28-31 and 22-27, sign-extended.
constexpr uint32_t offset_16(uint32_t w)
{
    return sign_extend(bits(w, 16, 21) | (bits(w, 28, 31) << 6) | (bits(w, 22, 27) << 10), 16);
}

// Absolute address of the absolute-addressing forms: an 18-bit field whose top four bits become
// address bits 28-31.
constexpr uint32_t absolute_18(uint32_t w)
{
    return bits(w, 16, 21) | (bits(w, 28, 31) << 6) | (bits(w, 22, 25) << 10) | (bits(w, 12, 15) << 28);
}

// 15-bit branch displacement of the conditional branches and loops, in bytes.
constexpr uint32_t branch_15(uint32_t w)
{
    return sign_extend(bits(w, 16, 30), 15) << 1;
}

static_assert(std::endian::native == std::endian::little, "destination texts are assembled as little-endian words");

// The decimal digits of a register number 0-15 as the bytes of a little-endian word, followed by
// NULs: a destination text is its letter and these.
constexpr uint32_t register_digits[16] = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    '1' | '0' << 8, '1' | '1' << 8, '1' | '2' << 8, '1' | '3' << 8, '1' | '4' << 8, '1' | '5' << 8,
};

}  // namespace

Decoder::Decoder(int isa_version) : block_(std::make_unique<InstructionBlock>(isa_version))
{
    cache_.build(*block_);
    decoded_.reset();
    decoded_.instruction = block_->record_by_id(0);
    text_[0] = 0;
}

Decoder::~Decoder() = default;

int Decoder::instruction_size(uint32_t word) const
{
    return (word & 1) != 0 ? 4 : 2;
}

void Decoder::decode(uint64_t code)
{
    DecodedInstruction& d = decoded_;
    const auto w = static_cast<uint32_t>(code);
    const int id = cache_.lookup(w);
    size_ = instruction_size(w);
    const DecodeCache::Entry& entry = cache_.entry(id);
    const DecodePlan& plan = entry.plans[size_ == 4 ? 1 : 0];

    d.printer = nullptr;
    d.word = w;
    d.code = code;
    d.ra = bits(w, 8, 11);
    d.rb = bits(w, 12, 15);
    d.rc = size_ == 4 ? bits(w, 28, 31) : 0;
    d.rd = size_ == 4 ? bits(w, 24, 27) : 0;
    d.offset = 0;
    d.const1 = 0;
    d.const2 = 0;
    d.const3 = 0;
    d.id = static_cast<uint32_t>(id);
    d.instruction = entry.record;
    d.is_flow = plan.is_flow;
    d.absolute = false;
    d.flow_type = plan.flow_type;

    switch (plan.extraction) {
    case Extraction::none:
        break;
    case Extraction::bits16_17:
        d.const1 = bits(w, 16, 17);
        break;
    case Extraction::const9:
        d.const1 = bits(w, 12, 20);
        break;
    case Extraction::const9s:
        d.const1 = sign_extend(bits(w, 12, 20), 9);
        break;
    case Extraction::const16:
        d.const1 = bits(w, 12, 27);
        break;
    case Extraction::const16s:
        d.const1 = sign_extend(bits(w, 12, 27), 16);
        break;
    case Extraction::const16_high:
        d.const1 = bits(w, 12, 27) << 16;
        break;
    case Extraction::pos_width:
        d.const1 = bits(w, 16, 20);
        d.const2 = bits(w, 23, 27);
        break;
    case Extraction::width:
        d.const1 = bits(w, 16, 20);
        break;
    case Extraction::const4_width:
        d.const1 = bits(w, 12, 15);
        d.const2 = bits(w, 16, 20);
        break;
    case Extraction::pos_then_width:
        d.const1 = bits(w, 23, 27);
        d.const2 = bits(w, 16, 20);
        break;
    case Extraction::const4_pos_width:
        d.const1 = bits(w, 12, 15);
        d.const2 = bits(w, 23, 27);
        d.const3 = bits(w, 16, 20);
        break;
    case Extraction::const4:
        d.const1 = bits(w, 12, 15);
        break;
    case Extraction::absolute18:
        d.offset = as_signed(absolute_18(w));
        break;
    case Extraction::offset16:
        d.offset = as_signed(offset_16(w));
        break;
    case Extraction::offset10:
        d.offset = as_signed(offset_10(w));
        break;
    case Extraction::absolute_bit:
        d.offset = as_signed(absolute_18(w));
        d.const1 = bits(w, 8, 10);
        d.const2 = bits(w, 11, 11);
        break;
    case Extraction::high18:
        d.offset = as_signed(
            (bits(w, 16, 21) | (bits(w, 28, 31) << 6) | (bits(w, 22, 25) << 10) | (bits(w, 12, 15) << 14)) << 14);
        break;
    case Extraction::branch15:
        d.offset = as_signed(branch_15(w));
        break;
    case Extraction::branch24:
        d.offset = as_signed(sign_extend(bits(w, 16, 31) | (bits(w, 8, 15) << 16), 24) << 1);
        break;
    case Extraction::branch_absolute:
        d.offset = as_signed((bits(w, 16, 31) << 1) | (bits(w, 8, 11) << 17) | (bits(w, 12, 15) << 28));
        d.absolute = true;
        break;
    case Extraction::branch15_const4:
        d.const1 = bits(w, 12, 15);
        d.offset = as_signed(branch_15(w));
        break;
    case Extraction::branch15_const4s:
        d.const1 = sign_extend(bits(w, 12, 15), 4);
        d.offset = as_signed(branch_15(w));
        break;
    case Extraction::branch15_bit:
        d.const1 = (bits(w, 7, 7) << 4) | bits(w, 12, 15);
        d.offset = as_signed(branch_15(w));
        break;
    case Extraction::short_const4:
        d.const1 = bits(w, 12, 15);
        break;
    case Extraction::short_const4s:
        d.const1 = sign_extend(bits(w, 12, 15), 4);
        break;
    case Extraction::short_branch8:
        d.ra = 0;
        d.offset = as_signed(sign_extend(bits(w, 8, 15), 8) << 1);
        break;
    case Extraction::short_branch4:
        d.ra = 15;
        d.offset = as_signed((bits(w, 8, 11) | plan.fill) << 1);
        break;
    case Extraction::short_branch4_const4:
        d.ra = 15;
        d.const1 = bits(w, 12, 15);
        d.offset = as_signed((bits(w, 8, 11) | plan.fill) << 1);
        break;
    case Extraction::short_branch4_const4s:
        d.ra = 15;
        d.const1 = sign_extend(bits(w, 12, 15), 4);
        d.offset = as_signed((bits(w, 8, 11) | plan.fill) << 1);
        break;
    case Extraction::short_offset4_high:
        d.offset = as_signed(bits(w, 12, 15) * plan.multiplier);
        break;
    case Extraction::short_bits6_7:
        d.const1 = bits(w, 6, 7);
        break;
    case Extraction::short_const8:
        d.const1 = bits(w, 8, 15);
        d.offset = as_signed(bits(w, 8, 15) << 2);
        break;
    case Extraction::short_const8s:
        d.const1 = sign_extend(bits(w, 8, 15), 8);
        d.offset = as_signed(bits(w, 8, 15) << 2);
        break;
    case Extraction::short_bit_branch:
        d.const1 = bits(w, 12, 15);
        d.offset = as_signed(bits(w, 8, 11) << 1);
        break;
    case Extraction::short_offset4_low:
        d.ra = 15;
        d.offset = as_signed(bits(w, 8, 11) * plan.multiplier);
        break;
    }

    // The destination: its number from the field the plan names (after the extraction has set
    // ra), its file and, for records with a destination, its text. The text is chosen without a
    // branch: a decoder sees words of every kind in no predictable order.
    const uint32_t registers[] = {0, d.ra, d.rb, d.rc, 15, 11, 10};
    d.dest_reg = registers[static_cast<uint8_t>(plan.destination)];
    d.dest_file = plan.dest_file;
    uint32_t old_text;
    std::memcpy(&old_text, d.dest_text, sizeof old_text);
    const uint32_t new_text = static_cast<uint8_t>(plan.dest_letter) | register_digits[d.dest_reg & 15] << 8;
    const bool has_destination = plan.dest_letter != 0;
    const uint32_t text = has_destination ? new_text : old_text;
    std::memcpy(d.dest_text, &text, sizeof text);
    d.dest_text[4] = has_destination ? 0 : d.dest_text[4];
}

int Decoder::disassemble(uint64_t code)
{
    decode(code);
    const auto format = static_cast<uint32_t>(decoded_.instruction->format);
    const FormatPrinter& printer = g_format_printers[format < format_printer_count ? format : 0];
    decoded_.printer = &printer;
    print(printer);
    return size_;
}

void Decoder::print_format(int format)
{
    if (format >= 0 && format < format_printer_count)
        print(g_format_printers[format]);
}

bool Decoder::get_flow_info(int& type, int& offset, bool& absolute) const
{
    if (!decoded_.is_flow) {
        type = ZEPTDL_FIT_NONE;
        return false;
    }
    type = decoded_.flow_type;
    offset = decoded_.offset;
    absolute = decoded_.absolute;
    return true;
}

void Decoder::set_version(int isa_version)
{
    block_->setup_instructions(isa_version);
    cache_.build(*block_);
    decoded_.instruction = cache_.record(static_cast<int>(decoded_.id));
}

const char* Decoder::mnemonic_of(int op1, int key) const
{
    return block_->mnemonic_of(op1, key);
}

}  // namespace zept
