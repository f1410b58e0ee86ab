// The build-time generator that turns register data files ("address name" per line) into the
// constant device tables: accepted forms, ordering, and refusal of malformed data.
#include <gtest/gtest.h>

#include <string>

#include "generator_fixture.h"

namespace {

using RegisterTableGenerator = zept::test::DataGenerator;
using zept::test::in_order;

TEST_F(RegisterTableGenerator, SortsByAddressKeepingFileOrderWithinOneAddress) {
    std::string data =
        "# comment line\n"
        "\n"
        "0xF0000010 SECOND\r\n"
        "  f0000000\tFIRST  \n"
        "F0000010 SECOND_ALIAS\n"
        "0x0 ZERO\n"
        "0xFFFFFFFF LAST\n"
        "F0000008 QUOTE\"D\n";
    ASSERT_EQ(run("names", {write("devx.txt", data), write("empty_dev.txt", "# nothing yet\n")}),
              0);
    std::string out = generated();
    const char* order[] = {"{0x00000000, \"ZERO\"}",         "{0xF0000000, \"FIRST\"}",
                           "{0xF0000008, \"QUOTE\\\"D\"}",   "{0xF0000010, \"SECOND\"}",
                           "{0xF0000010, \"SECOND_ALIAS\"}", "{0xFFFFFFFF, \"LAST\"}"};
    ASSERT_TRUE(in_order(out, order));
    EXPECT_NE(out.find("{\"devx\", table_devx, 6}"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"empty_dev\", nullptr, 0}"), std::string::npos) << out;
    EXPECT_NE(out.find("register_table_count = 2;"), std::string::npos) << out;
}

TEST_F(RegisterTableGenerator, RefusesMalformedData) {
    const std::string too_long(53, 'N');
    const char* bad_lines[] = {
        "F0000000\n",             // no name
        "F0000000 \n",            // no name after the blank
        "XYZ NAME\n",             // no address
        "0x NAME\n",              // prefix without digits
        "1F0000000 NAME\n",       // wider than 32 bits
        "F0000000NAME\n",         // no blank between address and name
        "F0000000 NAME EXTRA\n",  // text after the name
        "F0000000 NA\x01ME\n",    // control character in the name
    };
    for (const char* line : bad_lines) {
        EXPECT_EQ(run("names", {write("dev.txt", std::string("F0000004 GOOD\n") + line)}), 1)
            << line;
    }
    EXPECT_EQ(run("names", {write("dev.txt", "F0000000 " + too_long + "\n")}), 1);
    EXPECT_EQ(run("names", {write("dev.txt", "F0000000 " + too_long.substr(1) + "\n")}), 0);
    // Table names become identifiers: the file stem must fit, and must be unique.
    EXPECT_EQ(run("names", {write("Dev-X.txt", "F0000000 A\n")}), 1);
    EXPECT_EQ(run("names", {write("dev.txt", "F0000000 A\n"), write("dev.data", "F0000000 B\n")}),
              1);
    EXPECT_EQ(run("names", {dir() + "missing.txt"}), 1);
}

}  // namespace
