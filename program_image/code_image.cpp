/*
 * Caches target memory for code reads in a page table of 65,536 pointers, made with its first
 * page, each page holding 64 KiB and one flag byte per 32-byte line. read splits a request at a
 * line boundary and serves held lines directly; otherwise read_span fetches from the device
 * through the callbacks, marking whole lines valid. store_line fills lines from a trace file
 * instead. Every line asked for gets LINE_USED, and next_line lists exactly those lines.
 */
#include "code_image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "config_model/catalogue/device_catalogue.h"
#include "memory_map.h"

namespace zept {

// Codes hold the bytes in memory order from the low byte up, as a little-endian load gives them.
static_assert(std::endian::native == std::endian::little);

CodeImage::~CodeImage() {
    drop_all();
    std::free(pages_);
}

void CodeImage::set_device(uint32_t device_type) {
    device_ = device_type;
    generation_ = static_cast<uint32_t>(device_generation(device_type));
}

uint32_t CodeImage::callback_device_id() const {
    return callbacks_ && callbacks_->get_device_id ? callbacks_->get_device_id() : 0;
}

bool CodeImage::code_from_device() const {
    return callbacks_ && callbacks_->code_from_device && callbacks_->code_from_device() != 0;
}

// Segment 8 maps onto its 0xA alias by setting bit 29: 0x80001000 becomes 0xA0001000.
uint32_t CodeImage::image_address(uint8_t core, uint32_t address) const {
    const uint32_t segment = address >> 28;
    if (segment == 8) return address | 0x20000000u;
    if (segment == 0xC || segment == 0xD) return scratchpad_to_global(generation_, core, address);
    return address;
}

CodeImage::Page* CodeImage::add_page(uint32_t number) {
    if (pages_ == nullptr) {
        // calloc leaves the untouched pages of the table to the system's zero pages.
        pages_ = static_cast<Page**>(std::calloc(code_page_count, sizeof(Page*)));
        if (pages_ == nullptr) return nullptr;
    }
    if (pages_[number] == nullptr) {
        pages_[number] = static_cast<Page*>(std::calloc(1, sizeof(Page)));
        if (pages_[number] == nullptr) return nullptr;
        lowest_page_ = std::min(lowest_page_, number);
    }
    return pages_[number];
}

void CodeImage::drop_all() {
    // The count changes even when nothing is held. No page below lowest_page_ was ever made, so
    // the loop can start there.
    ++changes_;
    if (pages_ != nullptr) {
        for (uint32_t p = lowest_page_; p < code_page_count; ++p) {
            std::free(pages_[p]);
            pages_[p] = nullptr;
        }
    }
    lowest_page_ = code_page_count;
}

uint32_t CodeImage::page_count() const {
    uint32_t count = 0;
    if (pages_ != nullptr)
        for (uint32_t p = lowest_page_; p < code_page_count; ++p) count += pages_[p] != nullptr;
    return count;
}

uint8_t CodeImage::line_flags(uint32_t image_address) const {
    const Page* pg = page(image_address >> 16);
    return pg ? pg->flags[(image_address & 0xFFFF) / code_line_size] : 0;
}

bool CodeImage::copy_line(uint32_t image_address, uint8_t bytes[code_line_size]) const {
    const Page* pg = page(image_address >> 16);
    const uint32_t line = (image_address & 0xFFFF) / code_line_size;
    if (pg == nullptr || !(pg->flags[line] & LINE_VALID)) return false;
    std::memcpy(bytes, pg->bytes + line * code_line_size, code_line_size);
    return true;
}

bool CodeImage::read(uint8_t core, uint32_t address, uint8_t length, uint64_t* code) {
    const uint32_t t = image_address(core, address);
    length = std::min<uint8_t>(length, 8);
    uint8_t bytes[8] = {};
    *code = 0;
    // Bytes past the line's end go to a second span. With t % 32 = 28 and length 8, e is 4, so 4
    // bytes come from this line and 4 from the next. A read ending exactly at the line's end gives
    // e = 0 and stays one span.
    const uint32_t e = ((t % code_line_size) + length) % code_line_size;
    uint32_t first = length;
    uint32_t second = 0;
    if (e < length) {
        first = length - e;
        second = e;
    }
    // The common case, a read inside one line that is held: one load of the eight bytes from the
    // read's start (all inside the line), the bytes past the length masked off.
    const uint32_t o = t & 0xFFFF;
    Page* const held = second == 0 ? page(t >> 16) : nullptr;
    // An offset of at most 24 within the line keeps the 8-byte load inside it; e.g. offset 26 with
    // length 2 takes the slow path.
    if (held != nullptr && (held->flags[o / code_line_size] & LINE_VALID) &&
        o % code_line_size <= code_line_size - 8) {
        uint64_t w = 0;
        std::memcpy(&w, held->bytes + o, 8);
        *code = length == 8 ? w : w & ((uint64_t{1} << (8 * length)) - 1);
        held->flags[o / code_line_size] |= LINE_USED;
        return true;
    }
    bool ok = true;
    // A read of 0 bytes still asks for the line (and fetches it), so it tells whether the line is
    // there.
    if (!read_span(t, first, bytes))
        ok = false;
    else if (second > 0 && !read_span(t + first, second, bytes + first))
        ok = false;
    // bytes[0] ends up in the low byte of the code, matching the little-endian fast path.
    for (int i = 7; i >= 0; --i) *code = (*code << 8) | bytes[i];
    return ok;
}

// The line is marked LINE_USED even when the read fails, so next_line also lists lines that were
// asked for but hold no target memory.
bool CodeImage::read_span(uint32_t t, uint32_t n, uint8_t* out) {
    const uint32_t p = t >> 16;
    const uint32_t o = t & 0xFFFF;
    const uint32_t l = o / code_line_size;
    bool ok = false;
    Page* pg = page(p);
    if (pg != nullptr && (pg->flags[l] & LINE_VALID)) {
        std::memcpy(out, pg->bytes + o, n);
        ok = true;
    } else if (callback_device_id() != 0) {
        // The page is made before fetch, which writes into it without checking.
        if (pg != nullptr || add_page(p) != nullptr) ok = fetch(t, n, out);
    }
    if (Page* after = page(p)) after->flags[l] |= LINE_USED;
    return ok;
}

bool CodeImage::fetch(uint32_t t, uint32_t n, uint8_t* out) {
    if (callbacks_ == nullptr || callbacks_->read_memory == nullptr) return false;
    const uint32_t p = t >> 16;
    const uint32_t o = t & 0xFFFF;
    const uint32_t l = o / code_line_size;
    const uint32_t line_address = t & ~(code_line_size - 1);
    // At most 512 bytes from the line's start, never past a 4 KiB boundary: line address 0x1F80
    // reads 128 bytes. As pages are 64 KiB aligned, the read stays inside the page.
    const uint32_t length = std::min<uint32_t>(512, 4096 - (line_address % 4096));
    Page* pg = page(p);
    uint32_t bytes_read = 0;
    ++changes_;
    callbacks_->read_memory(line_address, pg->bytes + (line_address & 0xFFFF), length, &bytes_read);
    // The callback may deliver at most what was asked for.
    bytes_read = std::min(bytes_read, length);
    // The cache is dropped and only the bytes just read survive; kept has room for them, since
    // length is at most 512.
    if (bytes_read > 0 && callbacks_->code_changed && callbacks_->code_changed() != 0) {
        // Everything cached before this read is stale; the bytes just read are kept.
        uint8_t kept[512];
        std::memcpy(kept, pg->bytes + (line_address & 0xFFFF), bytes_read);
        drop_all();
        pg = add_page(p);
        if (pg == nullptr) return false;
        std::memcpy(pg->bytes + (line_address & 0xFFFF), kept, bytes_read);
    }
    // A read that delivers nothing drops the whole image and fails.
    if (bytes_read == 0) {
        drop_all();
        return false;
    }
    // Only complete lines become valid: 100 bytes mark three lines, the last 4 bytes stay
    // unmarked, and fewer than 32 bytes leave the requested line invalid.
    if (bytes_read < code_line_size) return false;
    const uint32_t lines = bytes_read / code_line_size;
    for (uint32_t i = 0; i < lines && l + i < code_lines_per_page; ++i)
        pg->flags[l + i] |= LINE_VALID;
    // The n bytes lie inside line l, which is valid here because read splits at line boundaries.
    std::memcpy(out, pg->bytes + o, n);
    return true;
}

uint32_t CodeImage::stored_line_address(uint32_t address) {
    const uint32_t line_address = address & ~(code_line_size - 1);
    // E.g. 0x80000013 is stored under 0xA0000000.
    return (line_address >> 28) == 8 ? line_address | 0x20000000u : line_address;
}

bool CodeImage::store_line(uint32_t address, const uint8_t bytes[code_line_size]) {
    const uint32_t line_address = stored_line_address(address);
    Page* pg = add_page(line_address >> 16);
    if (pg == nullptr) return false;
    ++changes_;
    std::memcpy(pg->bytes + (line_address & 0xFFFF), bytes, code_line_size);
    // The flags are replaced, not merged: a stored line is valid and used whatever it held before.
    pg->flags[(line_address & 0xFFFF) / code_line_size] = LINE_VALID | LINE_USED;
    return true;
}

uint32_t CodeImage::next_line(uint32_t* address, uint8_t bytes[code_line_size], bool first) {
    if (first) {
        cursor_page_ = lowest_page_;
        cursor_line_ = 0;
    }
    if (pages_ != nullptr) {
        // The cursor names the line after the one delivered last; the start line applies only to
        // the cursor's own page.
        for (uint32_t p = cursor_page_; p < code_page_count; ++p) {
            const Page* pg = pages_[p];
            const uint32_t from = p == cursor_page_ ? cursor_line_ : 0;
            if (pg == nullptr) continue;
            for (uint32_t l = from; l < code_lines_per_page; ++l) {
                if (!(pg->flags[l] & LINE_USED)) continue;
                *address = (p << 16) | (l * code_line_size);
                std::memcpy(bytes, pg->bytes + l * code_line_size, code_line_size);
                cursor_page_ = p;
                cursor_line_ = l + 1;
                return code_line_size;
            }
        }
    }
    // Parking the cursor past the last page makes later calls return 0 until `first` restarts the
    // listing.
    cursor_page_ = code_page_count;
    cursor_line_ = code_lines_per_page;
    return 0;
}

}  // namespace zept
