// The last-error text of a library, the text its get_error export returns: null after a success,
// else the text of the last failure. Each of the three libraries keeps one; nothing is locked, as
// the libraries' callers keep their calls in order.
#pragma once

namespace zept {

class LastError {
public:
    constexpr LastError() = default;

    // The text of the last failure, or null when the last call succeeded. The text is static or a
    // buffer of the library; the caller never frees it.
    const char* text() const { return text_; }

    // Keeps `text` as the text of the last failure (null: none). The text must outlive the next
    // call that sets or clears it.
    void set(const char* text) { text_ = text; }

    // A success: no text.
    void clear() { text_ = nullptr; }

    // Keeps `text` and returns `code`: the last step of a failing call.
    template <typename Code>
    Code fail(Code code, const char* text) {
        text_ = text;
        return code;
    }

private:
    const char* text_ = nullptr;
};

}  // namespace zept
