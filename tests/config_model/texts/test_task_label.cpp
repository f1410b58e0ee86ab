// Task labels read into the task qualifier of a bus observation block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "config_model/texts/task_label.h"

namespace zept {
namespace {

struct Case {
    const char* label;
    bool valid;
    uint32_t task;
    uint8_t cpu;
    uint8_t vm;
    uint8_t vm_valid;
};

TEST(TaskLabel, Cases) {
    // clang-format off
    const Case cases[] = {
        {"cpu 2 task 17", true, 17, 2, 0, 0},
        {"T5 VM3", true, 5, 0, 3, 1},
        {"CPU1 TASK 12", true, 12, 1, 0, 0},
        {"T5 C0 VM2", true, 5, 0, 2, 1},
        {"t5 c3 v7", true, 5, 3, 7, 1},               // case does not matter
        {"T 123456", true, 123456, 0, 0, 0},          // blank between word and number
        {"TASK42", true, 42, 0, 0, 0},
        {"\tT\t9\tC\t1", true, 9, 1, 0, 0},           // tabs are blanks
        {"T1234567", true, 123456, 0, 0, 0},          // at most six characters of the task number
        {"T5 C123", true, 5, 12, 0, 0},               // at most two of the core
        {"T5 VM1234", true, 5, 0, 123, 1},            // at most three of the virtual machine
        {"T5 C300", true, 5, 30, 0, 0},
        {"T5 CPU 300", true, 5, 30, 0, 0},
        {"T5 V300", true, 5, 0, 44, 1},               // the virtual machine keeps its low 8 bits
        {"T+5", true, 5, 0, 0, 0},
        {"C2 T1 T7", true, 7, 2, 0, 0},               // the last "T" is read
        {"T7 CPU2 CPU3", true, 7, 3, 0, 0},           // the last "C" is read
        {"T5 C1 XC", true, 5, 0, 0, 0},               // the last "C" is not followed by a number
        {"CPU1", false, 0, 0, 0, 0},                  // no task, whatever else is named
        {"CPU1 VM2", false, 0, 0, 0, 0},
        {"TASK", false, 0, 0, 0, 0},
        {"T5 TX", false, 0, 0, 0, 0},                 // the last "T" carries no number
        {"XT5", false, 0, 0, 0, 0},                   // a word must start after a blank
        {"", false, 0, 0, 0, 0},
        {"C1\nT5", false, 0, 0, 0, 0},                // only the first line counts
        {"T5\r\nC1", true, 5, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        TaskQualifier q;
        std::memset(&q, 0xA5, sizeof q);
        EXPECT_EQ(parse_task_label(c.label, q), c.valid) << "\"" << c.label << "\"";
        EXPECT_EQ(q.valid, c.valid ? 1 : 0) << c.label;
        EXPECT_EQ(q.task, c.task) << c.label;
        EXPECT_EQ(q.cpu, c.cpu) << c.label;
        EXPECT_EQ(q.vm, c.vm) << c.label;
        EXPECT_EQ(q.vm_valid, c.vm_valid) << c.label;
    }
}

TEST(TaskLabel, NullTextGivesAClearQualifier) {
    TaskQualifier q;
    std::memset(&q, 0xA5, sizeof q);
    EXPECT_FALSE(parse_task_label(nullptr, q));
    EXPECT_EQ(q.valid, 0);
    EXPECT_EQ(q.task, 0u);
    EXPECT_EQ(q.cpu, 0);
    EXPECT_EQ(q.vm, 0);
    EXPECT_EQ(q.vm_valid, 0);
}

TEST(TaskLabel, OnlyTheFirst253CharactersCount) {
    // With the label's last character the 253rd, the whole number is read; one character later
    // its last digit is cut off, two later the number is gone.
    TaskQualifier q;
    std::string label = std::string(249, 'x') + " T12";
    ASSERT_EQ(label.size(), 253u);
    EXPECT_TRUE(parse_task_label(label.c_str(), q));
    EXPECT_EQ(q.task, 12u);

    label = std::string(250, 'x') + " T12";
    EXPECT_TRUE(parse_task_label(label.c_str(), q));
    EXPECT_EQ(q.task, 1u);

    label = std::string(251, 'x') + " T12";
    EXPECT_FALSE(parse_task_label(label.c_str(), q));

    std::string long_label(5000, 'x');  // long texts are read without overrun
    long_label = "T3 " + long_label;
    EXPECT_TRUE(parse_task_label(long_label.c_str(), q));
    EXPECT_EQ(q.task, 3u);
}

}  // namespace
}  // namespace zept
