// The two ways a set-up ends the process: a version of no group, and more records than the
// tables hold. Both write their text to standard output and exit with status 1; the death
// statements send standard output to standard error so that the text is matched too.
#include <unistd.h>

#include <gtest/gtest.h>

#include "isa/instruction_block.h"

namespace zept {
namespace {

void set_up_with_stdout_on_stderr(int isa_version) {
    dup2(2, 1);
    InstructionBlock block(isa_version);
}

void check_limit_with_stdout_on_stderr(std::size_t count) {
    dup2(2, 1);
    check_record_limit(count);
    std::exit(0);
}

TEST(SetupExitsDeathTest, VersionOfNoGroupEndsTheProcess) {
    for (int version : {0, 257, 260, 600, 1541, 1548, 2571, 2575, 5646, 5655, -5651}) {
        SCOPED_TRACE(version);
        EXPECT_EXIT(
            set_up_with_stdout_on_stderr(version), testing::ExitedWithCode(1),
            "^Error: InstructionBlock::setup_instructions: Unimplemented NARDO version selected\\.\n$");
    }
}

TEST(SetupExitsDeathTest, MoreRecordsThanTheLimitEndTheProcess) {
    EXPECT_EXIT(
        check_limit_with_stdout_on_stderr(916), testing::ExitedWithCode(1),
        "^Error: InstructionBlock::setup_instructions: Error allocating decode tables\\.\n$");
    EXPECT_EXIT(check_limit_with_stdout_on_stderr(915), testing::ExitedWithCode(0), "^$");
}

TEST(SetupExitsDeathTest, ExitOfARebuildKeepsNothingOfTheEarlierVersion) {
    // A block already set up for 5651 that is set up again with an unknown version still exits.
    auto rebuild = [] {
        dup2(2, 1);
        InstructionBlock block(ISA_VERSION_DEFAULT);
        block.setup_instructions(600);
    };
    EXPECT_EXIT(rebuild(), testing::ExitedWithCode(1), "Unimplemented NARDO version selected");
}

}  // namespace
}  // namespace zept
