// State of zept_configurator shared by all its functions: the last-error text, the access to the
// current configuration object and the checks every function starts with.
//
// The library owns its one current configuration object: the model's factories make each new one,
// and set_current makes it current. Nothing is locked; callers keep their calls in order.
#pragma once

#include <memory>

#include "config_model/config_object/config_regs.h"
#include "zept_types.h"

namespace zept::configurator {

// Texts shared by several functions (those shared with the other libraries: refusal_texts.h).
inline constexpr const char* text_init_first = "Call zeptcl_init() first";

// Returns the last-error text: null after a success, else a static text. Never allocated.
const char* last_error();

// Sets the last-error text to `text` (a static text, never freed) and returns `code`.
zeptl_return_et fail(zeptl_return_et code, const char* text);

// Clears the last-error text and returns ZEPTL_RET_SUCCESS.
zeptl_return_et succeed();

// The catch of an export whose body threw (export_failure.h): ZEPTL_RET_UNKNOWN_ERROR with the
// exception's text. Called inside a catch handler only.
zeptl_return_et fail_by_exception() noexcept;

// Returns the current configuration object, or null when no object is current.
CZeptConfigRegs* current();

// Makes `fresh` the current object and frees the previous one (null: no object is current).
void set_current(std::unique_ptr<CZeptConfigRegs> fresh);

// Sets `regs` up as zeptcl_init leaves a new object: `device` (the device the object is configured
// as) with its defaults and register-name table, every CPU observation block free.
void set_up_afresh(CZeptConfigRegs& regs, uint32_t device);

// Returns ZEPTL_RET_FUNCTION_USED_WRONGLY with "Call zeptcl_init() first": the result of a
// function that found no current object.
zeptl_return_et fail_no_object();

// Returns ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED with the null-pointer text.
zeptl_return_et fail_null_pointer();

// Chip generation of the object's device (1, 2 or 3; 0 for an unknown device).
inline uint32_t generation_of(const CZeptConfigRegs& regs) { return regs.descriptor()->generation; }

}  // namespace zept::configurator
