// Code image: a sparse copy of the target's 4 GiB address space in 32-byte lines inside 64 KiB
// pages, filled from the running device through the caller's memory-read callback the first time
// an address is asked for, or line by line from a trace file; it lists the lines it holds for a
// writer of that trace-file section.
//
// The cached and non-cached views of one memory (segments 8 and 0xA) share one copy; core-local
// scratchpad addresses (segments 0xC and 0xD) are stored under their global address. Pages live
// until drop_all; nothing else evicts them.
#pragma once

#include <cstdint>

#include "zept_decoder.h"

namespace zept {

inline constexpr uint32_t code_line_size = 32;
inline constexpr uint32_t code_page_size = 0x10000;
inline constexpr uint32_t code_page_count = 0x10000;
inline constexpr uint32_t code_lines_per_page = code_page_size / code_line_size;  // 2048

// Flag bits of a line.
inline constexpr uint8_t LINE_VALID = 0x01;  // the line's 32 bytes hold target memory
inline constexpr uint8_t LINE_USED = 0x80;   // the line was read or stored since its page was made

class CodeImage {
public:
    // An empty image: no callbacks, device 0, generation 0, no pages. Allocates nothing; the page
    // table is made when the first page is.
    constexpr CodeImage() noexcept = default;
    ~CodeImage();
    CodeImage(const CodeImage&) = delete;
    CodeImage& operator=(const CodeImage&) = delete;

    // Keeps the caller's callback record (by pointer; null removes the callbacks). The record must
    // stay valid until it is replaced.
    void set_callbacks(const zeptdl_device_callback_st* callbacks) { callbacks_ = callbacks; }
    const zeptdl_device_callback_st* callbacks() const { return callbacks_; }

    // Stores the device and its generation, used to translate core-local addresses.
    void set_device(uint32_t device_type);
    uint32_t device() const { return device_; }
    uint32_t generation() const { return generation_; }

    // The callback record's get_device_id answer; 0 without a record or without that entry.
    uint32_t callback_device_id() const;

    // Whether the record's code_from_device answers nonzero; false without a record.
    bool code_from_device() const;

    // Reads `length` (0 to 8) bytes at the address as `core` sees it into the low bytes of `code`
    // in memory order (the rest 0). A missing line is read from the device while the callbacks
    // report a device. True when every byte was found; false otherwise (`code` then holds what was
    // read before the failure).
    bool read(uint8_t core, uint32_t address, uint8_t length, uint64_t* code);

    // Stores one 32-byte line read from a trace file, under stored_line_address of the address,
    // marking it valid and used. Returns true; false, the line unstored and nothing changed, when
    // its page cannot be allocated.
    bool store_line(uint32_t address, const uint8_t bytes[code_line_size]);

    // The line under which store_line keeps a line of a trace file: the line that holds the
    // address (an unaligned address is taken down to its line), a line of the cached segment 8
    // under its alias in segment 0xA, where reads look for it. Core-local lines (segments 0xC and
    // 0xD) name no core and stay as they are; every other address is its own image address.
    static uint32_t stored_line_address(uint32_t address);

    // Lists the used lines in ascending address order: with `first` set the listing starts again.
    // Returns 32 and the line's address and bytes, or 0 at the end.
    uint32_t next_line(uint32_t* address, uint8_t bytes[code_line_size], bool first);

    // Frees every page.
    void drop_all();

    // The address under which target memory of (core, address) is kept.
    uint32_t image_address(uint8_t core, uint32_t address) const;

    // Flags of the line that holds an image address; 0 when its page does not exist (for tests).
    uint8_t line_flags(uint32_t image_address) const;

    // Copies the 32 bytes of the line that holds an image address when the line holds target
    // memory (LINE_VALID); false, with `bytes` untouched, otherwise. Marks nothing and reads
    // nothing from the device.
    bool copy_line(uint32_t image_address, uint8_t bytes[code_line_size]) const;

    // Number of pages held (for tests).
    uint32_t page_count() const;

    // A count that changes with every change of what the image holds (a line stored or read from
    // the device, pages dropped), so that answers derived from its bytes can tell they are stale.
    uint32_t changes() const { return changes_; }

private:
    struct Page {
        uint8_t bytes[code_page_size];
        uint8_t flags[code_lines_per_page];
    };
    static_assert(sizeof(Page) == 67584, "a page is 64 KiB of memory and one flag byte per line");

    Page* page(uint32_t number) const { return pages_ ? pages_[number] : nullptr; }
    Page* add_page(uint32_t number);
    bool read_span(uint32_t t, uint32_t n, uint8_t* out);
    bool fetch(uint32_t t, uint32_t n, uint8_t* out);

    const zeptdl_device_callback_st* callbacks_ = nullptr;
    uint32_t device_ = 0;
    uint32_t generation_ = 0;
    Page** pages_ = nullptr;  // code_page_count entries, made with the first page
    uint32_t lowest_page_ = code_page_count;
    uint32_t cursor_page_ = code_page_count;
    uint32_t cursor_line_ = code_lines_per_page;
    uint32_t changes_ = 0;
};

}  // namespace zept
