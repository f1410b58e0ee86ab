// Decoder: turns one Orvanis instruction word into a DecodedInstruction — its size (2 or 4 bytes),
// its instruction record from the tables of the decoder's core version, its register numbers,
// constants, memory displacement, absolute address or branch offset, its destination register
// and its control-flow kind — and, through the printer of the record's format, into one line of
// assembler text.
//
// Decoder is abstract: the rendering of a format is left to a subclass (DisasmDecoder). Each user
// creates its own decoder with ISA_VERSION_DEFAULT, calls set_version with the same value, then
// any number of decode or disassemble calls, each followed by reading text() or calling
// get_flow_info. A decoder keeps the record and text of its last word, allocates nothing while
// decoding, and is used by one thread at a time.
//
// An instruction arrives as a 64-bit code value whose low 32 bits hold the bytes at its address
// (bits 0-15 the first halfword). Bit 0 set means a 4-byte instruction; for a 2-byte one bits
// 16-31 belong to the next instruction and change nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "decode_cache.h"
#include "decoded_instruction.h"
#include "format_printers.h"
#include "instruction.h"
#include "instruction_block.h"
#include "zept_types.h"

namespace zept {

class Decoder {
public:
    // Capacity of the text buffer, terminating NUL included.
    static constexpr int text_capacity = 132;

    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Decodes the word in the low 32 bits of `code` into decoded() and sets size(). A word that no
    // record matches gives id 0 and the "ILLEGAL" record, with its size still taken from bit 0.
    virtual void decode(uint64_t code);

    virtual ~Decoder();

    // decode, then the printer of the record's format: returns the size (2 or 4) and leaves the
    // NUL-terminated text in text().
    virtual int disassemble(uint64_t code);

    // Renders the last decoded word with printer `printer` into the text buffer. Called by
    // disassemble with the printer of the record's format.
    virtual void print(const FormatPrinter& printer) = 0;

    // 4 when bit 0 of `word` is set, else 2.
    virtual int instruction_size(uint32_t word) const;

    // Renders the last decoded word with the printer of format `format` (0-196; any other value
    // leaves the text as it is). For callers that want a format other than the record's own.
    void print_format(int format);

    // When the last decoded word is a control-flow instruction, writes its flow kind
    // (zeptdl_flow_instr_type_et), its offset in bytes from the instruction's own address (or its
    // target address when `absolute` comes back true) and returns true. Otherwise writes
    // ZEPTDL_FIT_NONE to `type`, leaves `offset` and `absolute` as they were and returns false.
    bool get_flow_info(int& type, int& offset, bool& absolute) const {
        const bool flow = decoded_.is_flow;
        type = flow ? decoded_.flow_type : ZEPTDL_FIT_NONE;
        if (flow) {
            offset = decoded_.offset;
            absolute = decoded_.absolute;
        }
        return flow;
    }

    // Rebuilds the instruction tables for `isa_version` (see InstructionBlock::setup_instructions;
    // an unknown version ends the process). The last decoded record keeps its fields; its record
    // pointer moves to the rebuilt tables' record of the same id.
    void set_version(int isa_version);

    // The mnemonic the decode maps name under opcode byte `op1` and secondary key `key` used as is
    // (InstructionBlock::mnemonic_of); null when `op1` has no entry.
    const char* mnemonic_of(int op1, int key) const;

    // The record of the last decoded word (reset after construction).
    const DecodedInstruction& decoded() const { return decoded_; }
    // Size in bytes of the last decoded word: 2 or 4 (0 before the first decode).
    int size() const { return size_; }
    // Text of the last disassemble; empty after construction. Owned by the decoder and overwritten
    // by the next disassemble.
    const char* text() const { return text_; }
    // The instruction tables of the decoder's core version.
    const InstructionBlock& block() const { return *block_; }

protected:
    // Builds the instruction tables of `isa_version` (an unknown version ends the process) and
    // starts with an empty record pointing at the id-0 record and an empty text.
    explicit Decoder(int isa_version);

    char* text_buffer() { return text_; }
    // The decode cache's entry of the last decoded word's id (its record and padded mnemonic).
    const DecodeCache::Entry& decoded_entry() const {
        return cache_.entry(static_cast<int>(decoded_.id));
    }

private:
    std::unique_ptr<InstructionBlock> block_;
    DecodeCache cache_;
    DecodedInstruction decoded_{};
    int size_ = 0;
    char text_[text_capacity] = {};
};

}  // namespace zept
