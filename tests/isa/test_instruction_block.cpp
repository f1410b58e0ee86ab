// InstructionBlock: set-up per core-version group, look-up of instruction words, record search and
// the accessors. Only the ids that a look-up answers are checked against known values; the record
// contents are covered by the table tests.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "isa/instruction_block.h"

namespace zept {
namespace {

// A word whose opcode byte is `op1` and whose secondary field (at `shift`) holds `field`, with the
// co-processor number `ext` in bits 16-17.
uint32_t word(uint32_t op1, uint32_t field = 0, uint32_t shift = 0, uint32_t ext = 0) {
    return op1 | (field << shift) | (ext << 16);
}

uint32_t cop_rr(uint32_t ext, uint32_t field) { return word(0x4B, field, 20, ext); }
uint32_t cop_rrr(uint32_t ext, uint32_t field) { return word(0x6B, field, 20, ext); }

struct GroupCounts {
    std::vector<int> versions;
    std::size_t records, primary, secondary;
    bool no_cop2_fallback;
};

const GroupCounts groups[] = {
    {{258, 259}, 799, 193, 803, false},
    {{517}, 822, 208, 826, false},
    {{1542, 1543, 1544, 1545, 2572, 2573, 2574}, 834, 208, 838, false},
    {{1546, 1547}, 842, 208, 846, false},
    {{5647, 5648, 5649, 5650, 5651, 5652, 5653, 5654}, 908, 210, 912, true},
};

TEST(InstructionBlock, CountsOfEveryVersionGroup) {
    for (const GroupCounts& group : groups) {
        for (int version : group.versions) {
            SCOPED_TRACE(version);
            InstructionBlock block(version);
            EXPECT_TRUE(block.initialised());
            EXPECT_EQ(block.version(), version);
            EXPECT_EQ(block.record_count(), group.records);
            EXPECT_EQ(block.primary_count(), group.primary);
            EXPECT_EQ(block.secondary_key_count(), group.secondary);
            EXPECT_EQ(block.no_cop2_fallback(), group.no_cop2_fallback);
            EXPECT_FALSE(block.no_cop3_fallback());
            int with_record = 0;
            for (int id = 0; id < InstructionBlock::record_limit; ++id)
                with_record += block.has_record(id);
            EXPECT_EQ(static_cast<std::size_t>(with_record), group.records);
        }
    }
}

// Every key of every map leads to its id, every id a map names has a record, and every record but
// the id-0 record is reached by some word. A leaf byte's key 0 is checked to name the leaf's id.
void check_maps_reach_every_record(const InstructionBlock& block) {
    std::set<int> reached;
    for (int op1 = 0; op1 < 256; ++op1) {
        SCOPED_TRACE(testing::Message() << "op1 0x" << std::hex << op1);
        const DecodeEntry* entry = block.primary_entry(op1);
        const auto& keys = block.secondary_keys(op1);
        if (!entry) {
            EXPECT_TRUE(keys.empty());
            EXPECT_EQ(block.lookup(static_cast<uint32_t>(op1)), 0);
            continue;
        }
        ASSERT_FALSE(keys.empty());
        if (entry->kind == DecodeEntry::kind_leaf) {
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].key, 0);
            EXPECT_EQ(keys[0].id, entry->id);
            EXPECT_TRUE(block.has_record(entry->id));
            EXPECT_EQ(block.lookup(static_cast<uint32_t>(op1) | 0xFFFFFF00u), entry->id);
            reached.insert(entry->id);
            continue;
        }
        for (const InstructionBlock::SecondaryKey& key : keys) {
            const bool coprocessor = op1 == 0x4B || op1 == 0x6B;
            const uint32_t field = static_cast<uint32_t>(coprocessor ? key.key & 0xFFF : key.key);
            ASSERT_LE(field, static_cast<uint32_t>(entry->mask));
            const uint32_t ext = coprocessor ? static_cast<uint32_t>(key.key >> 12) : 0;
            EXPECT_EQ(block.lookup(word(static_cast<uint32_t>(op1), field,
                                        static_cast<uint32_t>(entry->shift), ext)),
                      key.id)
                << "key " << key.key;
            ASSERT_TRUE(block.has_record(key.id)) << key.id;
            const Instruction* record = block.record_by_id(key.id);
            if (op1 != 0xEF) {
                EXPECT_EQ(record->op1, op1);
                EXPECT_EQ(record->op2, static_cast<int32_t>(field));
            }
            reached.insert(key.id);
        }
    }
    for (int id = 1; id < InstructionBlock::record_limit; ++id)
        EXPECT_EQ(block.has_record(id), reached.count(id) == 1) << "id " << id;
    EXPECT_EQ(reached.count(0), 0u);
}

TEST(InstructionBlock, MapsAreConsistentWithTheRecordsInEveryGroup) {
    for (const GroupCounts& group : groups) {
        SCOPED_TRACE(group.versions.front());
        InstructionBlock block(group.versions.front());
        check_maps_reach_every_record(block);
    }
}

TEST(InstructionBlock, DefaultVersionLookUps) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    struct Case {
        uint32_t word;
        int id;
    };
    // clang-format off
    const Case cases[] = {
        {0x00000000, 683},              // 16-bit NOP
        {0xFFFF0000, 683},              // bits 16-31 of a 16-bit word do not count
        {word(0x00, 8, 12), 725},       // RFE
        {word(0x00, 9, 12), 723},       // RET
        {word(0x0D, 0, 22), 684},       // 32-bit NOP
        {word(0x0D, 7, 22), 726},       // RFE
        {word(0x0D, 5, 22), 728},       // RFM
        {word(0x0D, 6, 22), 724},       // RET
        {word(0x0D, 23, 22), 727},      // RFH, added by the default group
        {word(0x0D, 3, 22), 211},       // FRET, added by every group from 517 on
        {word(0x0B, 0x1C, 20), 1},      // ABS
        {word(0x0B, 0x1E, 20), 0},      // a key 0x0B lacks
        {0x0A, 0},                      // an opcode byte without entry
        {0x000000FF, 258},              // JGE, bit 31 clear
        {0x800000FF, 260},              // JGE.U, bit 31 set
        {0x0000006F, 297},              // JZ.T
        {0x8000006F, 289},              // JNZ.T
        {0x000000EF, 297},
        {0x800000EF, 289},
        {0xFFFFFF10, 43},               // ADDSC.A under every byte that leads to it
        {0x00000050, 43},
        {0x12345690, 43},
        {0xABCDEFD0, 43},
        {0x0000F002, 523},              // a leaf ignores bits 12-15
        {cop_rr(0, 0), 0},              // extension 0 and 1 have no fallback
        {cop_rr(1, 0x04), 640},         // MUL.F
        {cop_rr(0, 0x04), 0},
        {cop_rr(1, 0x00), 139},         // CMP.F
        {cop_rr(2, 0x00), 138},         // CMP.DF
        {cop_rr(2, 0x12), 165},         // DFTOU
        {cop_rr(2, 0xFF), 0},           // co-processor-2 fallback off
        {cop_rr(3, 0x00), 147},         // COP3RR by its key
        {cop_rr(3, 0x12), 147},         // and by the fallback
        {cop_rr(3, 0xFF), 147},
        {cop_rr(0, 34), 716},           // POPCNT.W
        {cop_rr(1, 12), 892},           // UPDFL
        {cop_rrr(0, 0), 713},           // PACK
        {cop_rrr(2, 2), 27},            // ADD.DF
        {cop_rrr(2, 0), 0},
        {cop_rrr(3, 0), 148},           // COP3RRR by its key
        {cop_rrr(3, 9), 148},           // and by the fallback
        {cop_rrr(1, 2), 28},            // ADD.F
        {0x0000004F, 512},              // MFDCR
        {0x000000CF, 633},              // MTDCR
        {word(0xB3, 60, 18), 0},        // MULMS.H exists only for 258 and 259
        {word(0x93, 1, 18), 646},       // MUL.Q
        {0x0000FFFC, 393},              // 16-bit LOOP
        {0x00003C00 | 0x39, 320},       // LD.BU, a leaf of the common set
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(block.lookup(c.word), c.id) << "word 0x" << std::hex << c.word;
}

TEST(InstructionBlock, LookUpsThatDifferBetweenGroups) {
    struct Case {
        uint32_t word;
        std::map<int, int> id_by_version;
    };
    const Case cases[] = {
        // Co-processor 2 falls back to COP2RR / COP2RRR before 5647 whatever the field.
        {cop_rr(2, 0x00), {{258, 145}, {517, 145}, {1542, 145}, {1546, 145}, {5651, 138}}},
        {cop_rr(2, 0x12), {{258, 145}, {517, 145}, {2574, 145}, {1547, 145}, {5651, 165}}},
        {cop_rrr(2, 0x00), {{258, 146}, {517, 146}, {1545, 146}, {1546, 146}, {5651, 0}}},
        {cop_rrr(2, 0x06), {{259, 146}, {517, 146}, {1542, 146}, {1546, 146}, {5654, 415}}},
        {0x0000004F, {{258, 0}, {517, 0}, {1542, 0}, {1546, 0}, {5647, 512}}},
        {0x000000CF, {{258, 0}, {517, 0}, {1542, 0}, {1546, 0}, {5647, 633}}},
        {cop_rr(0, 34), {{258, 0}, {517, 0}, {1542, 0}, {1546, 715}, {1547, 715}, {5651, 716}}},
        {word(0xB3, 60, 18), {{258, 659}, {259, 659}, {517, 0}, {1542, 0}, {1546, 0}, {5651, 0}}},
        {word(0xB3, 63, 18), {{258, 662}, {517, 0}, {5651, 0}}},
        {word(0x0D, 3, 22), {{258, 0}, {517, 211}, {1542, 211}, {1546, 211}, {5651, 211}}},
        {0x00000061, {{258, 0}, {517, 207}, {5651, 207}}},
        {word(0x0D, 22, 22), {{258, 0}, {517, 0}, {1542, 895}, {1546, 895}, {5651, 895}}},
        {word(0x89, 10, 22), {{258, 0}, {517, 101}, {1542, 101}, {1546, 101}, {5651, 101}}},
    };
    for (const Case& c : cases) {
        for (const auto& [version, id] : c.id_by_version) {
            InstructionBlock block(version);
            EXPECT_EQ(block.lookup(c.word), id)
                << "word 0x" << std::hex << c.word << std::dec << " version " << version;
        }
    }
}

TEST(InstructionBlock, RecordsThatDifferBetweenGroups) {
    for (int version : {517, 1542, 2572}) {
        InstructionBlock block(version);
        for (int id : {99, 100, 101}) EXPECT_EQ(block.class_of(id), 18) << version << " " << id;
    }
    for (int version : {1546, 1547, 5651}) {
        InstructionBlock block(version);
        for (int id : {99, 100, 101}) EXPECT_EQ(block.class_of(id), 20) << version << " " << id;
    }
    // UPDFL prints a destination register only for 258 and 259.
    const Instruction* updfl_258 = nullptr;
    InstructionBlock block_258(258);
    updfl_258 = block_258.record_by_id(892);
    EXPECT_STREQ(updfl_258->mnemonic, "UPDFL");
    EXPECT_EQ(updfl_258->dest_kind, 1);
    EXPECT_EQ(updfl_258->dest_place, 5);
    EXPECT_EQ(updfl_258->format, 89);
    for (int version : {517, 1542, 1546, 5651}) {
        InstructionBlock block(version);
        const Instruction* updfl = block.record_by_id(892);
        EXPECT_STREQ(updfl->mnemonic, "UPDFL");
        EXPECT_EQ(updfl->dest_kind, 0) << version;
        EXPECT_EQ(updfl->format, 98) << version;
    }
}

TEST(InstructionBlock, DefaultGroupLacksExactlyTheOlderForms) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    const std::set<int> absent = {145, 146, 659, 660, 661, 662, 715};
    for (int id = 0; id <= 914; ++id) EXPECT_EQ(block.has_record(id), absent.count(id) == 0) << id;
}

TEST(InstructionBlock, RecordSearch) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    const Instruction* illegal = block.record_by_id(0);
    ASSERT_NE(illegal, nullptr);
    EXPECT_STREQ(illegal->mnemonic, "ILLEGAL");
    EXPECT_EQ(illegal->op1, -1);
    EXPECT_EQ(illegal->op2, -1);
    EXPECT_EQ(illegal->format, 0);
    EXPECT_EQ(illegal->iclass, 0);
    EXPECT_EQ(illegal->dest_kind, 0);
    EXPECT_EQ(illegal->scale, 0);
    EXPECT_EQ(illegal->spare_ptr, nullptr);
    EXPECT_EQ(illegal->spare_int, 0);
    for (int id : {-5, 145, 915, 100000, -2147483647 - 1})
        EXPECT_EQ(block.record_by_id(id), illegal) << id;
    EXPECT_STREQ(block.record_by_id(683)->mnemonic, "NOP");
    EXPECT_STREQ(block.record_by_id(914)->mnemonic, "XOR.T");
    EXPECT_STREQ(block.record_by_id(3)->mnemonic, "ABS.DF");
}

TEST(InstructionBlock, Accessors) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    EXPECT_STREQ(block.mnemonic_of(0x0D, 7), "RFE");
    EXPECT_STREQ(block.mnemonic_of(0x02, 99), "MOV");         // a leaf ignores the key
    EXPECT_STREQ(block.mnemonic_of(0x4B, 0x2000), "CMP.DF");  // the key is used unchanged
    EXPECT_STREQ(block.mnemonic_of(0x4B, 0x00), "ILLEGAL");   // no fallback, no extension bits
    EXPECT_STREQ(block.mnemonic_of(0x0B, 0x1E), "ILLEGAL");
    EXPECT_EQ(block.mnemonic_of(0x0A, 0), nullptr);
    EXPECT_EQ(block.mnemonic_of(-1, 0), nullptr);
    EXPECT_EQ(block.mnemonic_of(256, 0), nullptr);

    EXPECT_EQ(block.class_of(726), 13);
    EXPECT_EQ(block.class_of(727), 39);
    EXPECT_EQ(block.class_of(145), 0);
    EXPECT_EQ(block.class_of(-1), 0);

    int marker = 0;
    Instruction* record = block.set_record_pointer(683, &marker);
    ASSERT_EQ(record, block.record_by_id(683));
    EXPECT_EQ(block.record_by_id(683)->spare_ptr, &marker);
    record = block.set_record_int(683, -7);
    ASSERT_EQ(record, block.record_by_id(683));
    EXPECT_EQ(block.record_by_id(683)->spare_int, -7);
    EXPECT_EQ(block.set_record_pointer(145, &marker), nullptr);
    EXPECT_EQ(block.set_record_int(915, 1), nullptr);
    EXPECT_EQ(block.record_by_id(0)->spare_ptr, nullptr);
    EXPECT_EQ(block.record_by_id(0)->spare_int, 0);

    // A rebuild makes the records afresh.
    block.setup_instructions(ISA_VERSION_DEFAULT);
    EXPECT_EQ(block.record_by_id(683)->spare_ptr, nullptr);
    EXPECT_EQ(block.record_by_id(683)->spare_int, 0);
}

// The full contents of a block, for comparing two set-ups.
struct Snapshot {
    std::map<int, std::string> records;
    std::map<int, std::vector<int>> primary;
    std::map<int, std::vector<std::pair<int, int>>> secondary;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const InstructionBlock& block) {
    Snapshot s;
    for (int id = 0; id < InstructionBlock::record_limit; ++id) {
        if (!block.has_record(id)) continue;
        const Instruction* r = block.record_by_id(id);
        s.records[id] = std::string(r->mnemonic) + " " + std::to_string(r->op1) + " " +
                        std::to_string(r->op2) + " " + std::to_string(r->format) + " " +
                        std::to_string(r->subformat) + " " + std::to_string(r->dest_kind) + " " +
                        std::to_string(r->dest_place) + " " + std::to_string(r->iclass) + " " +
                        std::to_string(r->sign_mode) + " " + std::to_string(r->scale);
    }
    for (int op1 = 0; op1 < 256; ++op1) {
        if (const DecodeEntry* e = block.primary_entry(op1))
            s.primary[op1] = {e->kind, e->shift, e->mask, e->id};
        for (const InstructionBlock::SecondaryKey& key : block.secondary_keys(op1))
            s.secondary[op1].push_back({key.key, key.id});
    }
    return s;
}

TEST(InstructionBlock, RebuildsGiveTheSameTables) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    const Snapshot first = snapshot(block);
    block.setup_instructions(ISA_VERSION_DEFAULT);
    EXPECT_EQ(block.record_count(), 908u);
    EXPECT_EQ(block.primary_count(), 210u);
    EXPECT_EQ(block.secondary_key_count(), 912u);
    EXPECT_TRUE(snapshot(block) == first);

    // 5647 applies the same set as 5651.
    InstructionBlock other(5647);
    Snapshot other_snapshot = snapshot(other);
    EXPECT_TRUE(other_snapshot == first);

    // A change of version keeps nothing of the earlier one: rebuilt from empty maps.
    block.setup_instructions(258);
    EXPECT_EQ(block.lookup(word(0xB3, 60, 18)), 659);
    block.setup_instructions(ISA_VERSION_DEFAULT);
    EXPECT_EQ(block.version(), ISA_VERSION_DEFAULT);
    EXPECT_EQ(block.lookup(word(0xB3, 60, 18)), 0);
    EXPECT_EQ(block.lookup(cop_rr(2, 0x77)), 0);
    EXPECT_TRUE(snapshot(block) == first);
}

}  // namespace
}  // namespace zept
