// Expectations on a call of a library's C interface: its return code and the error text that the
// library holds after the call. The loader header of the library under test defines
// ZEPT_TEST_LAST_ERROR() as the call of that library's get_error function.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zept_types.h"

namespace zept_expect {

// An error text as a string, "(null)" when the library holds none.
inline std::string text_of(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace zept_expect

// Expects a successful call and a cleared error text.
#define EXPECT_ZEPT_OK(call)                                                  \
    do {                                                                      \
        const zeptl_return_et rc_ = (call);                                   \
        EXPECT_EQ(rc_, ZEPTL_RET_SUCCESS)                                     \
            << #call << ": " << zept_expect::text_of(ZEPT_TEST_LAST_ERROR()); \
        EXPECT_EQ(ZEPT_TEST_LAST_ERROR(), nullptr) << #call;                  \
    } while (0)
#define ASSERT_ZEPT_OK(call)                                                  \
    do {                                                                      \
        const zeptl_return_et rc_ = (call);                                   \
        ASSERT_EQ(rc_, ZEPTL_RET_SUCCESS)                                     \
            << #call << ": " << zept_expect::text_of(ZEPT_TEST_LAST_ERROR()); \
    } while (0)

// Expects a call's return code, compared as the 32-bit word a C caller gets, and its error text
// ("(null)": none).
#define EXPECT_ZEPT(call, code, text)                                                        \
    do {                                                                                     \
        const uint32_t rc_ = static_cast<uint32_t>(call);                                    \
        EXPECT_EQ(rc_, static_cast<uint32_t>(code))                                          \
            << #call << ": " << zept_expect::text_of(ZEPT_TEST_LAST_ERROR());                \
        EXPECT_EQ(zept_expect::text_of(ZEPT_TEST_LAST_ERROR()), std::string(text)) << #call; \
    } while (0)

// Expects a refused call with its code and text.
#define EXPECT_ZEPT_FAIL(call, code, text)                                                   \
    do {                                                                                     \
        const zeptl_return_et rc_ = (call);                                                  \
        EXPECT_EQ(rc_, (code)) << #call;                                                     \
        EXPECT_EQ(zept_expect::text_of(ZEPT_TEST_LAST_ERROR()), std::string(text)) << #call; \
    } while (0)
