// The task qualifier of a bus observation block, the record a task label is read into.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// Task qualification of a bus observation block: the accesses of one core that carry a given task
// id (and, optionally, virtual-machine number). All zero when no qualification is set.
struct TaskQualifier {
    uint8_t valid;     // 1 when the qualifier is set
    uint8_t cpu;       // core index
    uint8_t vm;        // virtual-machine number
    uint8_t vm_valid;  // 1 when vm takes part
    uint32_t task;     // task id (24 bits)
};
static_assert(sizeof(TaskQualifier) == 8, "TaskQualifier is an 8-byte record");
static_assert(offsetof(TaskQualifier, cpu) == 1);
static_assert(offsetof(TaskQualifier, vm) == 2);
static_assert(offsetof(TaskQualifier, vm_valid) == 3);
static_assert(offsetof(TaskQualifier, task) == 4);

}  // namespace zept
