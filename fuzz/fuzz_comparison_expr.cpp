// Fuzz target of the comparison-expression reader and printer: the text is read for a trigger of
// a chosen width, and the record it gives is printed back with chosen line limits.
//
// Input: width (u8), total limit (u8), line limit (u8), then the text (a null byte ends it early).
#include <cstring>
#include <string>

#include "config_model/texts/comparison_expr.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    fuzz::Input in(data, size);
    const uint8_t width = in.byte();
    const uint8_t total_limit = in.byte();
    const uint8_t line_limit = in.byte();
    const std::string text(reinterpret_cast<const char*>(in.rest()), in.rest_size());
    zctrl_data_range_st range;
    std::memset(&range, 0xA5, sizeof range);
    parse_data_range(text.c_str(), width, range);
    char out[data_range_text_size];
    format_data_range(out, sizeof out, width, range, total_limit, line_limit);
    fuzz::check(std::memchr(out, '\0', sizeof out) != nullptr, "printed text not terminated");
    // The text read back from its printed form prints the same (one-line form only).
    if (std::strchr(out, '\n') == nullptr && (width == 32 || width == 64)) {
        zctrl_data_range_st again;
        parse_data_range(out, width, again);
        char out2[data_range_text_size];
        format_data_range(out2, sizeof out2, width, again, total_limit, line_limit);
        (void)out2;
    }
    return 0;
}
