// InstructionBlock: the instruction set of one Orvanis core version — one Instruction record per
// instruction form under its fixed id, and the two-level decode map that turns a 16-bit or 32-bit
// instruction word into that id.
//
// A block is built in layers by setup_instructions: the base records, the base primary and
// secondary decode maps, then the patch sets of the version's group, which add that group's own
// forms. Every decoder of the system uses ISA_VERSION_DEFAULT.
//
// Storage is flat (one slot per id, one primary entry per opcode byte, a sorted key list per
// opcode byte) and is reused by every rebuild, so a set-up allocates nothing after the first.
// A block belongs to one decoder and is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "instruction.h"

namespace zept {

struct PatchSet;

// The core version every decoder of the system is created and set up with.
inline constexpr int ISA_VERSION_DEFAULT = 5651;

class InstructionBlock {
public:
    // Ids run from 0 to 914; more records than this after a set-up end the process.
    static constexpr int32_t record_limit = 915;

    // One key of a secondary map.
    struct SecondaryKey {
        int32_t key;  // field value (for 0x4B and 0x6B with word bits 16-17 in key bits 12-13)
        int32_t id;   // instruction id
    };

    // Builds the tables for `isa_version` (setup_instructions). A version of no group ends the
    // process with status 1 after writing its error text to standard output.
    explicit InstructionBlock(int isa_version);
    InstructionBlock(const InstructionBlock&) = delete;
    InstructionBlock& operator=(const InstructionBlock&) = delete;
    ~InstructionBlock();

    // (Re)builds the tables for a version: base records, base primary and secondary maps, then the
    // patch sets of the version's group and its two fallback flags. Accepted versions: 258, 259,
    // 517, 1542-1547, 2572-2574, 5647-5654. Any other version writes
    // "Error: InstructionBlock::setup_instructions: Unimplemented NARDO version selected.\n" to
    // standard output and exits with status 1. Rebuilding starts from empty maps, so nothing of an
    // earlier version survives. Record pointers obtained before stay valid as addresses but show
    // the records of the new set-up.
    void setup_instructions(int isa_version);

    // Returns the instruction id of a word (32 bits as read, also for a 16-bit instruction): the
    // primary entry of the low byte names it directly or leads to the secondary map of that byte
    // with key (word >> shift) & mask; for 0x4B and 0x6B word bits 16-17 go into key bits 12-13,
    // and a missing key falls back to the co-processor ids 145/146 (unless no_cop2_fallback) or
    // 147/148 (unless no_cop3_fallback) by those bits. 0 when no form matches. Changes nothing.
    int lookup(uint32_t word) const;

    // Returns the record of `id`, or the id-0 record ("ILLEGAL") when the id has none. Never null
    // after a set-up; the block owns the record.
    const Instruction* record_by_id(int id) const;

    // Removes every record and every decode entry, primary and secondary.
    void clear();

    // Returns the mnemonic that the primary entry of `op1` names, or for a branch entry the one the
    // secondary map names under `key` used unchanged (no shift, mask, extension bits or fallback;
    // a missing key reads as id 0). Null for an opcode byte without entry, "ERROR" for an id
    // without record.
    const char* mnemonic_of(int op1, int key) const;

    // Returns the class of the record of `id`, 0 for an id without record.
    int class_of(int id) const;

    // Store `value` in spare_ptr / spare_int of the record of `id` and return the record; null (and
    // nothing stored) for an id without record.
    Instruction* set_record_pointer(int id, void* value);
    Instruction* set_record_int(int id, int32_t value);

    // Read access to the tables.
    int32_t version() const { return version_; }                 // isa_version of the last set-up
    bool initialised() const { return initialised_; }            // a set-up has completed
    bool no_cop2_fallback() const { return no_cop2_fallback_; }  // lookup never answers 145/146
    bool no_cop3_fallback() const { return no_cop3_fallback_; }  // lookup never answers 147/148
    bool has_record(int id) const;                               // id 0..914 has a record
    std::size_t record_count() const { return record_count_; }  // records, the id-0 record included
    const DecodeEntry* primary_entry(int op1) const;            // null when op1 has no entry
    std::size_t primary_count() const { return primary_count_; }  // opcode bytes with an entry
    const std::vector<SecondaryKey>& secondary_keys(
        int op1) const;                       // ascending keys; empty if none
    std::size_t secondary_key_count() const;  // keys of all secondary maps

private:
    struct RecordSlot {
        bool present = false;
        Instruction record;
    };

    // Store one record / primary entry / secondary key by key (assignment when present).
    void store_record(int32_t id, const Instruction& record);
    void store_primary(int32_t op1, const DecodeEntry& entry);
    void store_secondary(int32_t op1, int32_t key, int32_t id);
    // The id the secondary map of `op1` holds under `key`, 0 when absent.
    int32_t secondary_id(int32_t op1, int32_t key) const;

    void build_base_records();
    void build_primary_map();
    void build_secondary_map();

    // The patch sets of the version groups: records, primary leaves, secondary keys.
    void apply_patch_records(const PatchSet& set);
    void apply_patch_primary(const PatchSet& set);
    void apply_patch_secondary(const PatchSet& set);
    void patch_records_258();
    void patch_secondary_258();
    void patch_records_common();
    void patch_primary_common();
    void patch_secondary_common();
    void patch_records_517();
    void patch_secondary_517();
    void patch_records_1542();
    void patch_secondary_1542();
    void patch_records_1546();
    void patch_secondary_1546();
    void patch_records_5651();
    void patch_primary_5651();
    void patch_secondary_5651();

    int32_t version_ = 0;
    std::array<RecordSlot, record_limit> records{};
    std::size_t record_count_ = 0;
    std::array<std::optional<DecodeEntry>, 256> primary{};
    std::size_t primary_count_ = 0;
    std::array<std::vector<SecondaryKey>, 256> secondary{};
    bool initialised_ = false;
    bool no_cop2_fallback_ = false;
    bool no_cop3_fallback_ = false;
};

// Ends the process with the allocation error of setup_instructions ("Error:
// InstructionBlock::setup_instructions: Error allocating decode tables.\n" on standard output,
// status 1) when `record_count` exceeds InstructionBlock::record_limit; returns otherwise.
void check_record_limit(std::size_t record_count);

}  // namespace zept
