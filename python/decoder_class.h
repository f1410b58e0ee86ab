// The Decoder class of the Python module: zept_decoder bound at run time.
#ifndef ZEPT_PY_DECODER_CLASS_H
#define ZEPT_PY_DECODER_CLASS_H

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

#include "decoder_records.h"
#include "file_path.h"
#include "message_types.h"
#include "owned_records.h"
#include "raw_address.h"
#include "text_config_types.h"
#include "zept_types.h"

namespace zept_py {

struct DecoderLibTable;

// Every method calls the bound export of the same name; the binding has checked beforehand that
// the export is bound, that no record argument is None and that every `void` buffer is large
// enough (and writable where the library writes), and holds those buffers for the call. Each method
// runs under the lock of its library load; records are packed and filled here, next to the library
// call, with the interpreter lock held.
class Decoder {
public:
    // Binds the library at `dllPath`, exactly as given ("" binds nothing); no path (None) binds
    // libzept_decoder.so through the module's library search path. Never fails.
    explicit Decoder(const zept_path& dllPath = zept_path());
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // True when every export of the table was found.
    bool lib_loaded();
    // The library's last-error text; the null text when it has none.
    QString zeptdl_get_error();
    zeptl_return_et zeptdl_lib_init(uint8_t version_major);
    // A new version object, owned by the caller.
    zeptl_version* zeptdl_lib_version();
    int32_t zeptdl_get_num_msg();

    // The instruction at `addr`: its word and size (4 bytes each, written as unsigned 32-bit
    // values) and its disassembly copied into `instr_str` (cut to the buffer with a zero byte;
    // untouched when the library gives no text).
    zeptl_return_et zeptdl_get_instr(uint8_t opoint_ptu, uint32_t addr, zept_void_address instr,
                                     zept_void_address instr_size, zept_void_address instr_str);
    // The flow kind of `instr`, with its signed branch offset and its absolute flag (4 bytes each).
    zeptdl_flow_instr_type_et zeptdl_get_instr_type(uint32_t instr, zept_void_address offset,
                                                    zept_void_address absolute);
    // 1 when a code (data) symbol covers `addr`, else 0; its name copied into `symbol` (cut to the
    // buffer with a zero byte; untouched when there is none), its start and size (4 bytes each).
    uint32_t zeptdl_get_code_symbol(uint8_t opoint_ptu, uint32_t addr, zept_void_address symbol,
                                    zept_void_address start_addr, zept_void_address size);
    uint32_t zeptdl_get_data_symbol(uint8_t opoint_ptu, uint32_t addr, zept_void_address symbol,
                                    zept_void_address start_addr, zept_void_address size);

    // Fills `msg` with message `mi`; returns mi, or -1 (msg then reads index 4294967295, all else
    // 0).
    int32_t zeptdl_get_msg(int32_t mi, zeptdl_msg* msg);
    // The text lines of `msg` (packed as a reference message) for the options `mso`: fills
    // `msg_str` with line `line` and returns the number of lines.
    uint32_t zeptdl_get_msg_str(zeptdl_msg* msg, zeptdl_msg_str_option_et mso, uint32_t line,
                                zeptdl_msg_str* msg_str);
    // The message after (before) `msg_ref` with its observation point and type, into `msg`; its
    // index, or -1. `msg_ref` and `msg` may be the same object.
    int32_t zeptdl_get_next_msg(zeptdl_msg* msg_ref, zeptdl_msg* msg);
    int32_t zeptdl_get_previous_msg(zeptdl_msg* msg_ref, zeptdl_msg* msg);

    // Paths go to the library as the file system's bytes; no path (None) as an empty one.
    zeptl_return_et zeptdl_elf_file_load(const zept_path& elf_file_name, uint32_t add_file);
    void zeptdl_elf_file_unload_all();
    zeptl_return_et zeptdl_zept_file_load(const zept_path& zept_file_name);
    zeptl_return_et zeptdl_set_zeptconfig(zeptl_zeptc* zeptc, float zept_frequency_hz);
    zeptl_return_et zeptdl_set_zeptconfig_with_file(const zept_path& zeptc_file_name);
    // Decodes trace_size_kb x 1024 bytes of `trace_data`, read in place; None (no address) passes
    // a null pointer, as the re-run request zeptdl_decode(None, 0, ZCTRL_TDF_KEEP, dm) needs.
    zeptl_return_et zeptdl_decode(zept_void_address trace_data, uint32_t trace_size_kb,
                                  zctrl_trace_data_format_et tdf, zeptdl_decoding_mode_et dm);
    void zeptdl_clear();

    // A new copy of the library's error counters, owned by the caller.
    zeptdl_error_counter* zeptdl_get_error_counter();
    // A new copy of the library's trace markers (null when the library gives none), owned by this
    // object: it lives, and holds its memory, until the Decoder goes (its Python object is a child
    // of the Decoder's and becomes invalid with it).
    zeptdl_trace_marker* zeptdl_get_trace_marker();

    // The bound functions, for the binding's checks; no Python method.
    const DecoderLibTable& table() const { return *table_; }

private:
    std::unique_ptr<DecoderLibTable> table_;
    std::shared_ptr<std::recursive_mutex> lock_;
    // Released first when the object goes: their Python objects become invalid before the
    // markers are freed.
    OwnedRecords<zeptdl_trace_marker> markers_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_DECODER_CLASS_H
