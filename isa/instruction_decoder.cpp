#include "instruction_decoder.h"

#include <bit>
#include <cstring>

#include "zept_types.h"

namespace zept {

namespace {

// Bits lo..hi of `word` as an unsigned number.
constexpr uint32_t bits(uint32_t word, unsigned lo, unsigned hi) {
    return (word >> lo) & ((uint32_t{1} << (hi - lo + 1)) - 1);
}

constexpr int32_t as_signed(uint32_t value) { return static_cast<int32_t>(value); }

static_assert(std::endian::native == std::endian::little,
              "destination texts are assembled as little-endian words");

// The decimal digits of a register number 0-15 as the bytes of a little-endian word, followed by
// NULs: a destination text is its letter and these.
// clang-format off
constexpr uint32_t register_digits[16] = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    '1' | '0' << 8, '1' | '1' << 8, '1' | '2' << 8, '1' | '3' << 8, '1' | '4' << 8, '1' | '5' << 8,
};
// clang-format on

}  // namespace

Decoder::Decoder(int isa_version) : block_(std::make_unique<InstructionBlock>(isa_version)) {
    cache_.build(*block_);
    decoded_.reset();
    decoded_.instruction = block_->record_by_id(0);
    text_[0] = 0;
}

Decoder::~Decoder() = default;

int Decoder::instruction_size(uint32_t word) const {
    return 2 + 2 * static_cast<int>(word & 1);  // 4 when bit 0 is set, else 2
}

void Decoder::decode(uint64_t code) {
    DecodedInstruction& d = decoded_;
    const auto w = static_cast<uint32_t>(code);
    const int id = cache_.lookup(w);
    size_ = instruction_size(w);
    const DecodeCache::Entry& entry = cache_.entry(id);
    // 1 on the 32-bit path (size 4), 0 on the 16-bit one; taken arithmetically, since sizes
    // alternate unpredictably and a branch on them would be mispredicted often.
    const auto wide = static_cast<uint32_t>(size_ >> 2) & 1;
    const DecodePlan& plan = entry.plans[wide];
    const uint32_t wide_mask = 0xFu * wide;

    const auto field = [w](const BitField& f) { return std::rotr(w, f.rotate) & f.mask; };
    const auto sign_extend = [](uint32_t value, uint8_t shift) {
        return static_cast<uint32_t>(static_cast<int32_t>(value << shift) >> shift);
    };
    uint32_t offset = field(plan.offset_fields[0]) | field(plan.offset_fields[1]) |
                      field(plan.offset_fields[2]) | field(plan.offset_fields[3]);
    offset = (sign_extend(offset, plan.offset_sign_shift) | plan.offset_fill) << plan.offset_shift;
    uint32_t const1 = field(plan.const1_fields[0]) | field(plan.const1_fields[1]);
    const1 = sign_extend(const1, plan.const1_sign_shift) << plan.const1_shift;

    d.printer = nullptr;
    d.word = w;
    d.code = code;
    d.ra = (bits(w, 8, 11) & plan.ra_keep) | plan.ra_set;
    d.rb = bits(w, 12, 15);
    d.rc = (w >> 28) & wide_mask;
    d.rd = (w >> 24) & wide_mask;
    d.offset = as_signed(offset);
    d.const1 = const1;
    d.const2 = field(plan.const2_field);
    d.const3 = field(plan.const3_field);
    d.id = static_cast<uint32_t>(id);
    d.instruction = entry.record;
    d.is_flow = plan.is_flow;
    d.absolute = plan.absolute;
    d.flow_type = plan.flow_type;

    // The destination: its number, its file and, for records with a destination, its text. The
    // text is chosen without a branch as well.
    d.dest_reg = field(plan.dest_field) | plan.dest_fixed;
    d.dest_file = plan.dest_file;
    uint32_t old_text;
    std::memcpy(&old_text, d.dest_text, sizeof old_text);
    const uint32_t new_text =
        static_cast<uint8_t>(plan.dest_letter) | register_digits[d.dest_reg & 15] << 8;
    const uint32_t keep_new =
        0u - static_cast<uint32_t>(plan.dest_letter != 0);  // all ones or zero
    const uint32_t text = (new_text & keep_new) | (old_text & ~keep_new);
    std::memcpy(d.dest_text, &text, sizeof text);
    d.dest_text[4] = static_cast<char>(d.dest_text[4] & ~keep_new);
}

int Decoder::disassemble(uint64_t code) {
    decode(code);
    const auto format = static_cast<uint32_t>(decoded_.instruction->format);
    const FormatPrinter& printer = g_format_printers[format < format_printer_count ? format : 0];
    decoded_.printer = &printer;
    print(printer);
    return size_;
}

void Decoder::print_format(int format) {
    if (format >= 0 && format < format_printer_count) print(g_format_printers[format]);
}

void Decoder::set_version(int isa_version) {
    block_->setup_instructions(isa_version);
    cache_.build(*block_);
    decoded_.instruction = cache_.record(static_cast<int>(decoded_.id));
}

const char* Decoder::mnemonic_of(int op1, int key) const { return block_->mnemonic_of(op1, key); }

}  // namespace zept
