// Everything the module generator wraps: the enums of the C interfaces, the value types and the
// three classes.
#ifndef ZEPT_PY_BINDINGS_H
#define ZEPT_PY_BINDINGS_H

#include "zept_types.h"

#include "configurator_class.h"
#include "control_types.h"
#include "decoder_class.h"
#include "decoder_records.h"
#include "message_types.h"
#include "recorder_class.h"
#include "recorder_types.h"
#include "text_config_types.h"
#include "trigger_bus_types.h"

#endif  // ZEPT_PY_BINDINGS_H
