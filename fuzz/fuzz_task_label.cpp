// Fuzz target of the task-label reader.
//
// Input: the label text (a null byte ends it early).
#include <cstring>
#include <string>

#include "config_model/texts/task_label.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TaskQualifier q;
    std::memset(&q, 0xA5, sizeof q);
    const bool found = parse_task_label(text.c_str(), q);
    // The task number is taken as written, with its sign ("T -1" gives 0xFFFFFFFF).
    if (found)
        fuzz::check(q.valid == 1 && (q.vm_valid == 0 || q.vm_valid == 1), "qualifier fields");
    else
        fuzz::check(q.valid == 0 && q.task == 0 && q.cpu == 0 && q.vm == 0 && q.vm_valid == 0,
                    "a refused label leaves the qualifier zero");
    return 0;
}
