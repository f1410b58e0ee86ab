/*
 * Wraps the decoder library for the Python module. Each method takes the lock returned for its
 * library load, then converts its inputs, calls the bound function from DecoderLibTable and
 * converts the results back. Value objects are packed into C records, and C results are filled
 * into value objects, only inside a PythonSide scope. When that scope tests false, the method
 * returns an error value without calling the library, or leaves the output object as it was. Words
 * that the library writes into caller buffers pass through OutWord, and texts are copied out with
 * copy_text while the lock is still held.
 */
#include "decoder_class.h"

#include <cstring>
#include <memory>

#include "call_scope.h"
#include "class_support.h"
#include "decoder_lib_table.h"
#include "library_lock.h"
#include "message_conversion.h"
#include "raw_address_checks.h"
#include "zeptc_conversion.h"

namespace zept_py {

namespace {

// A 32-bit value that the library writes through a pointer goes through a local, aligned word:
// the caller's buffer may sit at any address. The word starts from the buffer's bytes, so a
// library that writes nothing leaves the buffer as it was.
template <class T>
struct OutWord {
    // Reads sizeof(T) bytes from target.data, which the caller's address must cover; the
    // destructor writes the same number of bytes back.
    explicit OutWord(const zept_void_address& address) : target(address) {
        std::memcpy(&value, target.data, sizeof value);
    }
    ~OutWord() { std::memcpy(target.data, &value, sizeof value); }
    // A copy would write the word back a second time when it is destroyed.
    OutWord(const OutWord&) = delete;
    OutWord& operator=(const OutWord&) = delete;

    // Held by reference, so the address object must outlive the OutWord, as the methods' own
    // parameters do.
    const zept_void_address& target;
    T value;
};

// A code or data symbol look-up: start and size through aligned words, the name copied out once
// they are written back.
template <class Lookup>
uint32_t query_symbol(const Lookup& lookup, uint8_t opoint_ptu, uint32_t addr,
                      const zept_void_address& symbol, const zept_void_address& start_addr,
                      const zept_void_address& size) {
    const char* name = nullptr;
    uint32_t found;
    {
        OutWord<uint32_t> start(start_addr);
        OutWord<uint32_t> length(size);
        // Both words are written back when this block closes and before the name is copied, so the
        // caller's start and size buffers are final by then.
        found = lookup(opoint_ptu, addr, &name, &start.value, &length.value);
    }
    // The name is copied whatever found holds. This differs from zeptdl_get_instr, which copies
    // its text only on success.
    copy_text(name, symbol);
    return found;
}

// A step from a reference message to the next or previous one: the reference packed and the
// message found filled with the interpreter lock held, while the call's objects are alive.
template <class Step>
int32_t step_msg(const Step& step, const zeptdl_msg* msg_ref, zeptdl_msg* msg) {
    ::zeptdl_msg_st reference;
    // If PythonSide tests false, the method returns -1 and never calls the library.
    if (PythonSide python{})
        reference = pack_msg(*msg_ref);
    else
        return -1;
    ::zeptdl_msg_st record{};
    // The library call runs outside both PythonSide scopes.
    const int index = step(&reference, &record);
    // If this scope tests false, msg keeps its old content but the index is still returned.
    if (PythonSide python{}) fill_msg(record, *msg);
    return index;
}

}  // namespace

// The lock_ initialiser reads table_->members(), so it relies on table_ already being constructed.
// libzept_decoder.so is the name library_path receives for the case where no path is given.
Decoder::Decoder(const zept_path& dllPath)
    : table_(std::make_unique<DecoderLibTable>(library_path(dllPath, "libzept_decoder.so"))),
      lock_(library_lock(library_load(table_->members()))) {}

Decoder::~Decoder() = default;

// Skips members whose name is null, so an entry with no export name never counts as missing. It
// returns false at the first named member left unbound, returns true for a table with no such
// member, and runs without the library lock.
bool Decoder::lib_loaded() {
    for (const ZeptLibCallbackBase* member : table_->members()) {
        if (member->name() != nullptr && !member->bound()) return false;
    }
    return true;
}

QString Decoder::zeptdl_get_error() {
    LibraryHold hold(*lock_);
    return error_text(table_->zeptdl_get_error());
}

zeptl_return_et Decoder::zeptdl_lib_init(uint8_t version_major) {
    LibraryHold hold(*lock_);
    return table_->zeptdl_lib_init(version_major);
}

zeptl_version* Decoder::zeptdl_lib_version() {
    LibraryHold hold(*lock_);
    return new_version(table_->zeptdl_lib_version());
}

int32_t Decoder::zeptdl_get_num_msg() {
    LibraryHold hold(*lock_);
    return table_->zeptdl_get_num_msg();
}

zeptl_return_et Decoder::zeptdl_get_instr(uint8_t opoint_ptu, uint32_t addr,
                                          zept_void_address instr, zept_void_address instr_size,
                                          zept_void_address instr_str) {
    LibraryHold hold(*lock_);
    const char* text = nullptr;
    zeptl_return_et code;
    {
        OutWord<uint32_t> word(instr);
        OutWord<uint32_t> size(instr_size);
        // The words are written back as this block ends, so instr and instr_size change whatever
        // code the library returns, while instr_str changes only on success.
        code = table_->zeptdl_get_instr(opoint_ptu, addr, &word.value, &size.value, &text);
    }
    if (code == ZEPTL_RET_SUCCESS) copy_text(text, instr_str);
    return code;
}

zeptdl_flow_instr_type_et Decoder::zeptdl_get_instr_type(uint32_t instr, zept_void_address offset,
                                                         zept_void_address absolute) {
    LibraryHold hold(*lock_);
    // The OutWords are declared after hold, so they are destroyed first: both words reach the
    // caller's buffers before the library lock is released.
    OutWord<int> branch(offset);
    OutWord<uint32_t> is_absolute(absolute);
    return table_->zeptdl_get_instr_type(instr, &branch.value, &is_absolute.value);
}

uint32_t Decoder::zeptdl_get_code_symbol(uint8_t opoint_ptu, uint32_t addr,
                                         zept_void_address symbol, zept_void_address start_addr,
                                         zept_void_address size) {
    LibraryHold hold(*lock_);
    return query_symbol(table_->zeptdl_get_code_symbol, opoint_ptu, addr, symbol, start_addr, size);
}

uint32_t Decoder::zeptdl_get_data_symbol(uint8_t opoint_ptu, uint32_t addr,
                                         zept_void_address symbol, zept_void_address start_addr,
                                         zept_void_address size) {
    LibraryHold hold(*lock_);
    return query_symbol(table_->zeptdl_get_data_symbol, opoint_ptu, addr, symbol, start_addr, size);
}

int32_t Decoder::zeptdl_get_msg(int32_t mi, zeptdl_msg* msg) {
    LibraryHold hold(*lock_);
    ::zeptdl_msg_st record{};
    // record starts zeroed, so any field the library leaves alone reaches msg as zero; this call
    // has no reference message to pack beforehand.
    const int index = table_->zeptdl_get_msg(mi, &record);
    if (PythonSide python{}) fill_msg(record, *msg);
    return index;
}

uint32_t Decoder::zeptdl_get_msg_str(zeptdl_msg* msg, zeptdl_msg_str_option_et mso, uint32_t line,
                                     zeptdl_msg_str* msg_str) {
    LibraryHold hold(*lock_);
    ::zeptdl_msg_st reference;
    // If PythonSide tests false, the method returns 0 lines without calling the library.
    if (PythonSide python{})
        reference = pack_msg(*msg);
    else
        return 0;
    ::zeptdl_msg_str_st record{};
    const uint32_t lines = table_->zeptdl_get_msg_str(&reference, mso, line, &record);
    // The texts point into the library's buffers, which its next call rewrites: copied under the
    // library lock.
    if (PythonSide python{}) fill_msg_str(record, *msg_str);
    return lines;
}

int32_t Decoder::zeptdl_get_next_msg(zeptdl_msg* msg_ref, zeptdl_msg* msg) {
    LibraryHold hold(*lock_);
    return step_msg(table_->zeptdl_get_next_msg, msg_ref, msg);
}

int32_t Decoder::zeptdl_get_previous_msg(zeptdl_msg* msg_ref, zeptdl_msg* msg) {
    LibraryHold hold(*lock_);
    return step_msg(table_->zeptdl_get_previous_msg, msg_ref, msg);
}

zeptl_return_et Decoder::zeptdl_elf_file_load(const zept_path& elf_file_name, uint32_t add_file) {
    LibraryHold hold(*lock_);
    return table_->zeptdl_elf_file_load(elf_file_name.bytes.c_str(), add_file);
}

void Decoder::zeptdl_elf_file_unload_all() {
    LibraryHold hold(*lock_);
    table_->zeptdl_elf_file_unload_all();
}

zeptl_return_et Decoder::zeptdl_zept_file_load(const zept_path& zept_file_name) {
    LibraryHold hold(*lock_);
    return table_->zeptdl_zept_file_load(zept_file_name.bytes.c_str());
}

zeptl_return_et Decoder::zeptdl_set_zeptconfig(zeptl_zeptc* zeptc, float zept_frequency_hz) {
    LibraryHold hold(*lock_);
    // The packed configuration goes to the library by pointer and lives until the method returns.
    // When packing can't run, the method returns ZEPTL_RET_FUNCTION_USED_WRONGLY instead.
    auto record = std::make_unique<::zeptl_zeptc_st>();
    if (PythonSide python{})
        pack_zeptc(*zeptc, *record);
    else
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    return table_->zeptdl_set_zeptconfig(record.get(), zept_frequency_hz);
}

zeptl_return_et Decoder::zeptdl_set_zeptconfig_with_file(const zept_path& zeptc_file_name) {
    LibraryHold hold(*lock_);
    return table_->zeptdl_set_zeptconfig_with_file(zeptc_file_name.bytes.c_str());
}

zeptl_return_et Decoder::zeptdl_decode(zept_void_address trace_data, uint32_t trace_size_kb,
                                       zctrl_trace_data_format_et tdf, zeptdl_decoding_mode_et dm) {
    LibraryHold hold(*lock_);
    // The trace buffer's address is handed over as bytes, and the size in kilobytes is passed
    // unchanged.
    return table_->zeptdl_decode(static_cast<const uint8_t*>(trace_data.data), trace_size_kb, tdf,
                                 dm);
}

void Decoder::zeptdl_clear() {
    LibraryHold hold(*lock_);
    table_->zeptdl_clear();
}

zeptdl_error_counter* Decoder::zeptdl_get_error_counter() {
    LibraryHold hold(*lock_);
    // A new object is returned even when the library gives no record; its counters then stay as
    // they were constructed.
    auto* counters = new zeptdl_error_counter;
    if (const ::zeptdl_error_counter_st* record = table_->zeptdl_get_error_counter()) {
        counters->sum_of_all = record->sum_of_all;
        counters->wced = record->wced;
        counters->eiaa = record->eiaa;
        counters->eitm = record->eitm;
        counters->edem = record->edem;
        counters->etfo = record->etfo;
        counters->etfop = record->etfop;
        counters->ecthg = record->ecthg;
    }
    return counters;
}

zeptdl_trace_marker* Decoder::zeptdl_get_trace_marker() {
    LibraryHold hold(*lock_);
    const ::zeptdl_trace_marker_st* record = table_->zeptdl_get_trace_marker();
    // Returns null when the library gives no record, before any marker is created.
    if (record == nullptr) return nullptr;
    // markers_ keeps ownership of each marker it is given; the caller receives only a pointer to
    // it.
    zeptdl_trace_marker* marker = markers_.keep(std::make_unique<zeptdl_trace_marker>());
    marker->num_msg = record->num_msg;
    marker->mi_trigger_trace = record->mi_trigger_trace;
    marker->mi_all_zept_start = record->mi_all_zept_start;
    marker->mi_all_zept_end = record->mi_all_zept_end;
    // Only the first element of reserved is kept, as a one-character string. For example, a value
    // of 65 becomes the QChar with code 65.
    marker->reserved = QString(QChar(static_cast<ushort>(record->reserved[0])));
    return marker;
}

}  // namespace zept_py
