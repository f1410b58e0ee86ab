// Task labels: short texts that name a task and optionally its core and virtual machine, such as
// "CPU1 TASK 12" or "T5 C0 VM2", read into the task qualifier of a bus observation block.
#pragma once

#include "task_qualifier.h"

namespace zept {

// Reads a task label into `qualifier` (cleared first). Case does not matter; the task is "T" or
// "TASK" and a number of up to 6 characters, the core "C" or "CPU" and up to 2, the virtual machine
// "V" or "VM" and up to 3 (a blank may stand between word and number); the last "T", "C" and "V" of
// the label are the ones read. Only the first line and at most 253 characters of the text count.
// Returns true and sets valid, task, cpu (when given; its low 8 bits) and vm with vm_valid (when
// given) when a task number was found; returns false and leaves the qualifier all zero otherwise,
// whatever else the label names. `text` may be null (returns false); otherwise it must be
// null-terminated.
bool parse_task_label(const char* text, TaskQualifier& qualifier);

}  // namespace zept
