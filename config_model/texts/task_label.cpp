// Reading of task labels.
#include "task_label.h"

#include <cstddef>
#include <cstring>

namespace zept {
namespace {

// Longest part of a label that is read.
constexpr std::size_t max_label_chars = 253;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Matches `text` against a scan pattern of blanks (any run of blanks, also none), literal
// characters and one conversion "%<n>d" (blanks, then up to n characters of an optional sign and
// decimal digits, at least one digit). Returns true and writes `number` when the conversion was
// read.
bool scan_number(const char* text, const char* pattern, int& number) {
    const char* t = text;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (*p == ' ') {
            while (is_blank(*t)) ++t;
        } else if (*p == '%') {
            int width = 0;
            for (++p; is_digit(*p); ++p) width = width * 10 + (*p - '0');
            // *p is the 'd' of the conversion.
            while (is_blank(*t)) ++t;
            bool negative = false;
            int used = 0;
            if ((*t == '-' || *t == '+') && used < width) {
                negative = *t == '-';
                ++t;
                ++used;
            }
            int value = 0;
            int digits = 0;
            while (used < width && is_digit(*t)) {
                value = value * 10 + (*t - '0');
                ++t;
                ++used;
                ++digits;
            }
            if (digits == 0) return false;
            number = negative ? -value : value;
            return true;
        } else if (*p != *t) {
            return false;
        } else {
            ++t;
        }
    }
    return false;
}

// Reads the number after one of the word forms of `patterns`, tried in order, from the position
// just before the last `letter` of `label`. Returns true and writes `number` when one form matched.
bool read_labelled_number(const char* label, char letter, const char* const (&patterns)[4],
                          int& number) {
    const char* last = std::strrchr(label, letter);
    if (last == nullptr || last == label) return false;
    for (const char* pattern : patterns) {
        if (scan_number(last - 1, pattern, number)) return true;
    }
    return false;
}

constexpr const char* task_patterns[4] = {" T%6d ", " T %6d ", " TASK%6d ", " TASK %6d "};
constexpr const char* core_patterns[4] = {" C%2d ", " C %2d ", " CPU%2d ", " CPU %2d "};
constexpr const char* vm_patterns[4] = {" V%3d ", " V %3d ", " VM%3d ", " VM %3d "};

}  // namespace

bool parse_task_label(const char* text, TaskQualifier& qualifier) {
    qualifier = TaskQualifier{};
    if (text == nullptr) return false;

    // Upper-cased copy of the first line between two blanks, tabs turned into blanks, so that every
    // word of the label starts after a blank.
    char label[max_label_chars + 3];
    std::size_t length = 0;
    label[length++] = ' ';
    for (const char* c = text; *c != '\0' && *c != '\n' && *c != '\r' && length <= max_label_chars;
         ++c) {
        char ch = *c == '\t' ? ' ' : *c;
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        label[length++] = ch;
    }
    label[length++] = ' ';
    label[length] = '\0';

    int task = 0;
    if (!read_labelled_number(label, 'T', task_patterns, task)) return false;
    int core = 0;
    const bool has_core = read_labelled_number(label, 'C', core_patterns, core);
    int vm = 0;
    const bool has_vm = read_labelled_number(label, 'V', vm_patterns, vm);

    qualifier.task = static_cast<uint32_t>(task);
    if (has_core) qualifier.cpu = static_cast<uint8_t>(core);
    if (has_vm) {
        qualifier.vm = static_cast<uint8_t>(vm);
        qualifier.vm_valid = 1;
    }
    qualifier.valid = 1;
    return true;
}

}  // namespace zept
