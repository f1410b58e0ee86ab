// The C side of the public-header test: this file is compiled as C11, so the public headers must
// be valid C, and it reports the C compiler's view of every record and enum for comparison with
// the C++ view.
#include "record_layouts.h"

#define RECORD_ENTRY(type) {#type, sizeof(type), _Alignof(type)},
#define FIELD_ENTRY(type, member) {#type "." #member, offsetof(type, member), 0},

const zept_test_layout c_record_layouts[] = {ZEPT_TEST_RECORDS(RECORD_ENTRY){NULL, 0, 0}};
const zept_test_layout c_field_offsets[] = {ZEPT_TEST_FIELDS(FIELD_ENTRY){NULL, 0, 0}};
const zept_test_layout c_enum_layouts[] = {ZEPT_TEST_ENUMS(RECORD_ENTRY){NULL, 0, 0}};

int c_unknown_error_value(void) { return ZEPTL_RET_UNKNOWN_ERROR; }

int c_return_enum_is_signed(void) {
    zeptl_return_et code = ZEPTL_RET_UNKNOWN_ERROR;
    return code < 0;
}
