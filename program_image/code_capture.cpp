/*
 * Keeps captured code lines in a map made on the first start and only emptied on later starts, so
 * holds and next_line still work after stop. store adds lines only while capturing. next_line
 * resumes one past the address it delivered last; its 64-bit cursor parks at 2^32 at the end, so
 * later calls return 0 until `first` restarts the listing.
 */
#include "code_capture.h"

#include <cstring>
#include <new>

namespace zept {

CodeCapture::~CodeCapture() = default;

void CodeCapture::start() {
    if (lines_ == nullptr)
        lines_.reset(new (std::nothrow) Lines());
    else
        lines_->clear();
    capturing_ = lines_ != nullptr;
    cursor_ = 0;
}

void CodeCapture::release() {
    lines_.reset();
    capturing_ = false;
    cursor_ = 0;
}

bool CodeCapture::holds(uint32_t line_address) const {
    return lines_ != nullptr && lines_->find(line_address) != lines_->end();
}

void CodeCapture::store(uint32_t line_address, const uint8_t (&bytes)[captured_line_size]) {
    if (!capturing_) return;
    std::array<uint8_t, captured_line_size> line;
    std::memcpy(line.data(), bytes, captured_line_size);
    lines_->emplace(line_address, line);
}

uint32_t CodeCapture::next_line(uint32_t* address, uint8_t bytes[captured_line_size], bool first) {
    if (first) cursor_ = 0;
    if (lines_ == nullptr || cursor_ > UINT32_MAX) return 0;
    const auto it = lines_->lower_bound(static_cast<uint32_t>(cursor_));
    if (it == lines_->end()) {
        cursor_ = uint64_t{UINT32_MAX} + 1;
        return 0;
    }
    *address = it->first;
    std::memcpy(bytes, it->second.data(), captured_line_size);
    cursor_ = uint64_t{it->first} + 1;
    return captured_line_size;
}

}  // namespace zept
