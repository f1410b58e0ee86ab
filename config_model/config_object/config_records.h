// Internal records of the configuration-register object that do not cross the C interfaces: the
// trigger descriptor the object owns and hands out and the task-qualified data-observation record
// of a bus observation block.
#pragma once

#include <cstdint>

#include "config_model/texts/task_qualifier.h"
#include "zept_types.h"

namespace zept {

// Descriptor of one trigger, owned by the configuration object. All zero means "no such trigger".
struct TriggerInfo {
    uint32_t rec_trigger;  // 1 when the action is trace recording; 16 for the buffer-full entry
    uint32_t opoint;       // observation point owning the trigger (16 = the trace module itself)
    uint32_t index;        // trigger number within that point (set on every look-up)
    uint32_t reserved;     // 0
    const char* name;      // trigger name ("Trig RESET", "IFSD", ...), constant text; null: none
    const char* text;      // explanation or condition text (object-owned buffer); null: none
};

// Task-qualified data observation of a bus block: a data observation followed by its task
// qualifier. Getters clear the whole record before they fill it.
struct TaskDtuCtrl {
    zeptcl_dtu_ctrl_tq_st tq;
    zeptcl_dtu_ctrl_trig_st trig;
    TaskQualifier task;
};

}  // namespace zept
