/*
 * Builds and queries the instruction tables of one core version. setup_instructions empties the
 * flat storage, fills records, primary entries and secondary keys from the base rows, then applies
 * the patch sets of the version's group. It fills them through store_record, store_primary and
 * store_secondary, which replace an entry already stored under the same key, so a later set wins.
 * lookup reads the primary entry of the word's low byte and either returns a leaf id or
 * binary-searches that byte's sorted secondary key list, with co-processor bits and fallbacks for
 * 0x4B and 0x6B. Failures end the process through fatal.
 */
#include "instruction_block.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "isa/tables/instruction_table_rows.h"
#include "patch_sets.h"

namespace zept {

namespace {

constexpr int32_t op1_cop_rr = 0x4B;   // register forms with a co-processor number in bits 16-17
constexpr int32_t op1_cop_rrr = 0x6B;  // three-register forms with a co-processor number

// Ids lookup answers for an unmatched 0x4B or 0x6B key by word bits 16-17: 2 gives 146 (0x6B) or
// 145 (0x4B), and 3 gives 148 or 147.
constexpr int32_t id_cop2rr = 145;
constexpr int32_t id_cop2rrr = 146;
constexpr int32_t id_cop3rr = 147;
constexpr int32_t id_cop3rrr = 148;

// Writes to standard output, not standard error, and never returns, so callers need no error path
// after it.
[[noreturn]] void fatal(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    std::exit(1);
}

constexpr const char* unknown_version_text =
    "Error: InstructionBlock::setup_instructions: Unimplemented NARDO version selected.\n";
constexpr const char* allocation_text =
    "Error: InstructionBlock::setup_instructions: Error allocating decode tables.\n";

// Patch rows carry the same ten values as base rows; spare_ptr and spare_int start null and 0 as
// in every record.
Instruction make_record(const PatchRecordRow& row) {
    return Instruction(row.mnemonic, row.op1, row.op2, row.format, row.subformat, row.dest_kind,
                       row.dest_place, row.iclass, row.sign_mode, row.scale);
}

}  // namespace

// Fails only when the count is strictly greater than record_limit; exactly 915 records pass.
void check_record_limit(std::size_t record_count) {
    if (record_count > static_cast<std::size_t>(InstructionBlock::record_limit))
        fatal(allocation_text);
}

InstructionBlock::InstructionBlock(int isa_version) { setup_instructions(isa_version); }

InstructionBlock::~InstructionBlock() = default;

// Every slot goes back to absent with a default "ILLEGAL" record, so a rebuild sees nothing of
// earlier stores, and both counters return to zero.
void InstructionBlock::clear() {
    for (RecordSlot& slot : records) slot = RecordSlot{};
    record_count_ = 0;
    primary.fill(std::nullopt);
    primary_count_ = 0;
    for (std::vector<SecondaryKey>& keys : secondary)
        keys.clear();  // keeps the capacity: the next set-up refills without allocating
}

void InstructionBlock::setup_instructions(int isa_version) {
    // Always start from empty tables, so that a change of version leaves nothing of the last one.
    clear();
    // Stays false while the tables are half built and turns true only after the limit check
    // passes.
    initialised_ = false;
    build_base_records();
    build_primary_map();
    build_secondary_map();
    version_ = isa_version;

    // 258 and 259 take neither the common set nor any primary patch: their forms come from the
    // base maps and patch_set_258 alone.
    if (isa_version == 258 || isa_version == 259) {
        patch_records_258();
        patch_secondary_258();
        no_cop2_fallback_ = false;
    } else if (isa_version == 517) {
        // Common sets go first and the version's own sets after, so where both store the same id
        // or key the version's value stays.
        patch_records_common();
        patch_primary_common();
        patch_secondary_common();
        patch_records_517();
        patch_secondary_517();
        no_cop2_fallback_ = false;
    } else if ((isa_version >= 1542 && isa_version <= 1545) ||
               (isa_version >= 2572 && isa_version <= 2574)) {
        patch_records_common();
        patch_primary_common();
        patch_secondary_common();
        patch_records_1542();
        patch_secondary_1542();
        no_cop2_fallback_ = false;
    } else if (isa_version == 1546 || isa_version == 1547) {
        patch_records_common();
        patch_primary_common();
        patch_secondary_common();
        patch_records_1546();
        patch_secondary_1546();
        no_cop2_fallback_ = false;
    } else if (isa_version >= 5647 && isa_version <= 5654) {
        patch_records_common();
        patch_primary_common();
        patch_secondary_common();
        patch_records_5651();
        patch_primary_5651();
        patch_secondary_5651();
        no_cop2_fallback_ = true;
    } else {
        fatal(unknown_version_text);
    }
    // No group sets this flag, so the 147/148 fallback is on for every version.
    no_cop3_fallback_ = false;

    check_record_limit(record_count_);
    initialised_ = true;
}

// For 0x4B with a field value of 0x10 and word bits 16-17 equal to 2, the key becomes 0x2010. If
// that key is absent and no_cop2_fallback_ is false, the answer is 145.
int InstructionBlock::lookup(uint32_t word) const {
    const int32_t op1 = static_cast<int32_t>(word & 0xFFu);
    const std::optional<DecodeEntry>& entry = primary[static_cast<std::size_t>(op1)];
    // An opcode byte without a primary entry decodes as id 0, the "ILLEGAL" record.
    if (!entry) return 0;
    if (entry->kind != DecodeEntry::kind_secondary) return entry->id;

    int32_t key = static_cast<int32_t>((word >> entry->shift) & static_cast<uint32_t>(entry->mask));
    // For every other byte an absent key also gives 0 through secondary_id.
    if (op1 != op1_cop_rr && op1 != op1_cop_rrr) return secondary_id(op1, key);

    const int32_t ext = static_cast<int32_t>((word >> 16) & 3u);
    key |= ext << 12;
    if (const int32_t id = secondary_id(op1, key); id != 0) return id;
    if (op1 == op1_cop_rrr) {
        if (ext == 2 && !no_cop2_fallback_) return id_cop2rrr;
        if (ext == 3 && !no_cop3_fallback_) return id_cop3rrr;
    } else {
        if (ext == 2 && !no_cop2_fallback_) return id_cop2rr;
        if (ext == 3 && !no_cop3_fallback_) return id_cop3rr;
    }
    return 0;
}

// After a set-up slot 0 is always present, because build_base_records stores it first, so the
// fallback never points at an absent slot.
const Instruction* InstructionBlock::record_by_id(int id) const {
    if (has_record(id)) return &records[static_cast<std::size_t>(id)].record;
    return &records[0].record;
}

bool InstructionBlock::has_record(int id) const {
    // The range test comes first so that records is never indexed outside 0..914.
    return id >= 0 && id < record_limit && records[static_cast<std::size_t>(id)].present;
}

const DecodeEntry* InstructionBlock::primary_entry(int op1) const {
    if (op1 < 0 || op1 > 255 || !primary[static_cast<std::size_t>(op1)]) return nullptr;
    return &*primary[static_cast<std::size_t>(op1)];
}

const std::vector<InstructionBlock::SecondaryKey>& InstructionBlock::secondary_keys(int op1) const {
    // A static empty list gives out-of-range bytes a reference that never dangles.
    static const std::vector<SecondaryKey> none;
    if (op1 < 0 || op1 > 255) return none;
    return secondary[static_cast<std::size_t>(op1)];
}

std::size_t InstructionBlock::secondary_key_count() const {
    std::size_t count = 0;
    for (const std::vector<SecondaryKey>& keys : secondary) count += keys.size();
    return count;
}

// After a set-up an absent secondary key reads as id 0, which has a record, so it yields
// "ILLEGAL"; "ERROR" needs an id without a record.
const char* InstructionBlock::mnemonic_of(int op1, int key) const {
    const DecodeEntry* entry = primary_entry(op1);
    if (!entry) return nullptr;
    const int32_t id =
        entry->kind == DecodeEntry::kind_secondary ? secondary_id(op1, key) : entry->id;
    return has_record(id) ? records[static_cast<std::size_t>(id)].record.mnemonic : "ERROR";
}

// Class 0 is also iclass_integer, so an unknown id and an integer form look alike here.
int InstructionBlock::class_of(int id) const {
    return has_record(id) ? records[static_cast<std::size_t>(id)].record.iclass : 0;
}

// The value lasts only until the next setup_instructions, which clears every slot.
Instruction* InstructionBlock::set_record_pointer(int id, void* value) {
    if (!has_record(id)) return nullptr;
    Instruction& record = records[static_cast<std::size_t>(id)].record;
    record.spare_ptr = value;
    return &record;
}

Instruction* InstructionBlock::set_record_int(int id, int32_t value) {
    if (!has_record(id)) return nullptr;
    Instruction& record = records[static_cast<std::size_t>(id)].record;
    record.spare_int = value;
    return &record;
}

void InstructionBlock::store_record(int32_t id, const Instruction& record) {
    // The tables hold ids 0 to 914 only; an id beyond them is a table that cannot be allocated.
    if (id < 0 || id >= record_limit) fatal(allocation_text);
    RecordSlot& slot = records[static_cast<std::size_t>(id)];
    // The count grows only on the first store of an id, so a patch that replaces a base record
    // does not raise it.
    if (!slot.present) ++record_count_;
    slot.present = true;
    slot.record = record;
}

void InstructionBlock::store_primary(int32_t op1, const DecodeEntry& entry) {
    // The & 0xFF keeps the index in range: 0x14B would land on 0x4B.
    std::optional<DecodeEntry>& slot = primary[static_cast<std::size_t>(op1 & 0xFF)];
    if (!slot) ++primary_count_;
    slot = entry;
}

void InstructionBlock::store_secondary(int32_t op1, int32_t key, int32_t id) {
    std::vector<SecondaryKey>& keys = secondary[static_cast<std::size_t>(op1 & 0xFF)];
    // Inserting at the lower bound keeps each list ascending for the binary search in
    // secondary_id. An equal key has its id replaced, so a later patch overrides the base row.
    auto at = std::lower_bound(keys.begin(), keys.end(), key,
                               [](const SecondaryKey& entry, int32_t k) { return entry.key < k; });
    if (at != keys.end() && at->key == key)
        at->id = id;
    else
        keys.insert(at, SecondaryKey{key, id});
}

// An absent key and a key mapped to id 0 both give 0.
int32_t InstructionBlock::secondary_id(int32_t op1, int32_t key) const {
    const std::vector<SecondaryKey>& keys = secondary[static_cast<std::size_t>(op1 & 0xFF)];
    auto at = std::lower_bound(keys.begin(), keys.end(), key,
                               [](const SecondaryKey& entry, int32_t k) { return entry.key < k; });
    return (at != keys.end() && at->key == key) ? at->id : 0;
}

void InstructionBlock::build_base_records() {
    // Stored before the rows, so a base row with id 0 would replace the default record.
    store_record(0, Instruction());
    for (const BaseInstructionRow& row : base_instruction_rows())
        store_record(row.id, Instruction(row.mnemonic, row.op1, row.op2, row.format, row.subformat,
                                         row.dest_kind, row.dest_place, row.iclass, row.sign_mode,
                                         row.scale));
}

void InstructionBlock::build_primary_map() {
    for (const PrimaryMapRow& row : base_primary_rows())
        store_primary(row.op1, DecodeEntry{row.kind, row.shift, row.mask, row.id});
}

void InstructionBlock::build_secondary_map() {
    // The rows come in ascending key order per opcode byte, so every store appends.
    for (const SecondaryMapRow& row : base_secondary_rows())
        store_secondary(row.op1, row.key, row.id);
}

void InstructionBlock::apply_patch_records(const PatchSet& set) {
    for (const PatchRecordRow& row : set.records) store_record(row.id, make_record(row));
}

void InstructionBlock::apply_patch_primary(const PatchSet& set) {
    // Patches store only leaves, so they can turn a branch byte into a leaf but never the reverse.
    for (const PatchLeafRow& row : set.leaves)
        store_primary(row.op1, DecodeEntry{DecodeEntry::kind_leaf, -1, -1, row.id});
}

void InstructionBlock::apply_patch_secondary(const PatchSet& set) {
    // Keys come from the same record rows that apply_patch_records stores, so each patched record
    // gets a secondary key under its own op1.
    for (const PatchRecordRow& row : set.records)
        store_secondary(row.op1, patch_secondary_key(row), row.id);
}

void InstructionBlock::patch_records_258() { apply_patch_records(patch_set_258); }
void InstructionBlock::patch_secondary_258() { apply_patch_secondary(patch_set_258); }
void InstructionBlock::patch_records_common() { apply_patch_records(patch_set_common); }
void InstructionBlock::patch_primary_common() { apply_patch_primary(patch_set_common); }
void InstructionBlock::patch_secondary_common() { apply_patch_secondary(patch_set_common); }
void InstructionBlock::patch_records_517() { apply_patch_records(patch_set_517); }
void InstructionBlock::patch_secondary_517() { apply_patch_secondary(patch_set_517); }
void InstructionBlock::patch_records_1542() { apply_patch_records(patch_set_1542); }
void InstructionBlock::patch_secondary_1542() { apply_patch_secondary(patch_set_1542); }
void InstructionBlock::patch_records_1546() { apply_patch_records(patch_set_1546); }
void InstructionBlock::patch_secondary_1546() { apply_patch_secondary(patch_set_1546); }
void InstructionBlock::patch_records_5651() { apply_patch_records(patch_set_5651); }
void InstructionBlock::patch_primary_5651() { apply_patch_primary(patch_set_5651); }
void InstructionBlock::patch_secondary_5651() { apply_patch_secondary(patch_set_5651); }

}  // namespace zept
