// The end of a C export whose body threw: no C++ exception crosses a library's interface. Each
// export that can throw is a function-try-block whose catch (...) ends with fail_by_exception, so
// that the caller gets a return code and a text and the process lives on.
#pragma once

#include <new>

#include "last_error.h"
#include "refusal_texts.h"
#include "zept_types.h"

namespace zept {

// Called inside a catch (...) handler only: keeps in `error` the text of the exception being
// handled (text_out_of_memory for std::bad_alloc, text_internal_error for any other) and returns
// ZEPTL_RET_UNKNOWN_ERROR.
inline zeptl_return_et fail_by_exception(LastError& error) noexcept {
    const char* text = text_internal_error;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        text = text_out_of_memory;
    } catch (...) {
    }
    return error.fail(ZEPTL_RET_UNKNOWN_ERROR, text);
}

}  // namespace zept
