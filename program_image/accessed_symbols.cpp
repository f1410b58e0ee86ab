// The listings of the accessed code symbols, accessed data symbols and code lines that a writer of
// a trace file's symbols and code sections reads.
#include "program_image.h"

namespace zept {

void ProgramImage::stop_collecting() {
    // A listing's own look-ups must add nothing to what the listings deliver.
    captured_code_.stop();
}

uint32_t ProgramImage::next_code_line(uint32_t* address, uint8_t bytes[code_line_size],
                                      bool first) {
    if (first) stop_collecting();
    if (captured_code_.started()) return captured_code_.next_line(address, bytes, first);
    // Lines that were asked for but never held target memory are not delivered: written out they
    // would read back as code of zero bytes.
    for (;;) {
        if (code_image_.next_line(address, bytes, first) == 0) return 0;
        if ((code_image_.line_flags(*address) & LINE_VALID) != 0) return code_line_size;
        first = false;
    }
}

bool ProgramImage::next_trace_file_symbol(bool is_code, const AccessedAddressList& list,
                                          SymbolInfo* out, uint64_t* order) {
    uint32_t& cursor = table_cursor_[is_code ? 1 : 0];
    while (const TraceFileSymbol* entry = trace_file_.entry(is_code, cursor)) {
        const uint32_t index = cursor++;
        if (entry->size == 0 || !list.contains(entry->start)) continue;
        *out = SymbolInfo{entry->start, entry->size, SYMBOL_FOUND | SYMBOL_FROM_TABLE, entry->name};
        if (order != nullptr) *order = index;
        return true;
    }
    return false;
}

bool ProgramImage::next_code_symbol(SymbolInfo* out, bool first, uint64_t* order) {
    if (first) {
        stop_collecting();
        accessed_code_.finish();
        table_cursor_[1] = 0;
    }
    // Overlapping symbols of a trace file: a look-up by start would give the one added last for
    // each of them.
    if (trace_file_in_use()) return next_trace_file_symbol(true, accessed_code_, out, order);
    uint32_t start = 0;
    if (!accessed_code_.next(&start)) return false;
    // The list has stopped collecting, so this look-up records nothing.
    uint64_t scratch = 0, provider_scratch = 0;
    get_code_symbol(0, start, 2, out, &scratch, &provider_scratch);
    if (order != nullptr) *order = (uint64_t{1} << 32) | start;
    return true;
}

bool ProgramImage::next_data_symbol(SymbolInfo* out, bool first, uint64_t* order,
                                    DeviceMemory* memory) {
    const auto look_up = [this, memory](uint32_t address, SymbolInfo* symbol) {
        if (memory != nullptr)
            get_data_symbol(*memory, 0, address, symbol, 0);
        else
            get_data_symbol(0, address, symbol, 0);
    };
    if (first) {
        stop_collecting();
        if (accessed_data_.collecting()) {
            accessed_data_.finish();
            // Many accessed addresses share one symbol: the list keeps each symbol start once.
            accessed_data_.remap([&look_up](uint32_t address) {
                SymbolInfo symbol;
                look_up(address, &symbol);
                return symbol.name != nullptr ? symbol.start : 0u;
            });
        }
        accessed_data_.finish();
        table_cursor_[0] = 0;
    }
    if (trace_file_in_use()) return next_trace_file_symbol(false, accessed_data_, out, order);
    uint32_t start = 0;
    while (accessed_data_.next(&start)) {
        look_up(start, out);
        if ((out->flags & (SYMBOL_FOUND | SYMBOL_FROM_TABLE)) ==
            (SYMBOL_FOUND | SYMBOL_FROM_TABLE)) {
            if (order != nullptr) *order = (uint64_t{1} << 32) | out->start;
            return true;
        }
    }
    return false;
}

}  // namespace zept
