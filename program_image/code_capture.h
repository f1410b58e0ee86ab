// The code lines captured for a trace file's code section: while collection runs, every 32-byte
// line of target memory from which a code read took bytes is kept, with the bytes that the read's
// source (the code image or a symbol provider) holds for the whole line, under the address at
// which the code image keeps that memory. A writer lists them in address order, so that the file
// carries the code the decoded messages read, whatever its source.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace zept {

inline constexpr uint32_t captured_line_size = 32;

class CodeCapture {
public:
    // Holds nothing and captures nothing. Allocates nothing: the lines are made when capturing
    // starts.
    constexpr CodeCapture() noexcept = default;
    ~CodeCapture();
    CodeCapture(const CodeCapture&) = delete;
    CodeCapture& operator=(const CodeCapture&) = delete;

    // Starts afresh: every line is dropped and capturing is on. Without memory for the line table
    // capturing stays off.
    void start();
    // Drops every line; capturing is off and the capture counts as never started.
    void release();
    // Capturing stops; the lines stay for listing.
    void stop() { capturing_ = false; }

    // Whether lines are being captured now.
    bool capturing() const { return capturing_; }
    // Whether capturing has started since the last release (the lines are the capture's, also
    // when there are none).
    bool started() const { return lines_ != nullptr; }

    // Whether the line at `line_address` (a multiple of 32) is held.
    bool holds(uint32_t line_address) const;
    // Keeps the 32 bytes of the line at `line_address` (a multiple of 32) while capturing; a line
    // held already keeps its bytes.
    void store(uint32_t line_address, const uint8_t (&bytes)[captured_line_size]);

    // Lists the lines in ascending address order; `first` starts the listing again. Returns 32 with
    // the line's address and bytes, or 0 at the end.
    uint32_t next_line(uint32_t* address, uint8_t bytes[captured_line_size], bool first);

    // Number of lines held.
    uint32_t line_count() const {
        return lines_ != nullptr ? static_cast<uint32_t>(lines_->size()) : 0;
    }

private:
    using Lines = std::map<uint32_t, std::array<uint8_t, captured_line_size>>;

    std::unique_ptr<Lines> lines_;
    bool capturing_ = false;
    uint64_t cursor_ = 0;  // the lowest address the listing delivers next (2^32 at its end)
};

}  // namespace zept
