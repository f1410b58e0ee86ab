// C exports of zept_decoder. Each export checks its arguments, calls the decoder context (also for
// its configuration object), the program image or the query disassembler, and turns the
// outcome into a return code and the last-error text. Enum arguments arrive as 32-bit words: the
// public enums have a fixed underlying type in C++, so a value outside the items is read as it is.
#include <cstdio>
#include <memory>

#include "decoder/texts/arti_context.h"
#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zeptc_format.h"
#include "config_model/config_object/zeptc_record.h"
#include "config_model/export_failure.h"
#include "config_model/last_error.h"
#include "config_model/open_file.h"
#include "config_model/refusal_texts.h"
#include "decoder_context.h"
#include "decoder/texts/message_text.h"
#include "program_image/program_image.h"
#include "zept_decoder.h"
#include "decoder/trace_files/zept_file_loading.h"

namespace {

using zept::g_decoder_context;
using zept::g_program_image;
using zept::text_a_step;
using zept::text_null_pointer;
using zept::text_record_counts;

// The library's version; its major number is the one zeptdl_lib_init accepts.
constexpr zeptl_version_st g_decoder_version = {3, 5, 0};

// The last-error text: null after a success, else a static text or a library buffer.
constinit zept::LastError g_last_error;

// The text buffers of zeptdl_get_msg_str (constant-initialised; the listing buffers are allocated
// by the first listing and kept, nothing is allocated per text).
constinit zept::MessageTextRenderer g_message_texts;

// The raw-view columns of a message for its texts.
void tdr_columns_of(void*, uint32_t output_index, zept::RawHeaderColumns& out) {
    g_decoder_context.format_tdr_columns(output_index, out);
}

constexpr const char* text_decodes_with_errors = "Trace file decodes with errors";
constexpr const char* text_keep_mode =
    "ZEPTDL_DM_CONT not supported for zeptdl_decode(NULL, 0, ZCTRL_TDF_KEEP, dm)";
constexpr const char* text_trace_size = "Maximum trace_size_kb is 20480 (20MB)";
constexpr const char* text_trace_format = "This trace data format is not supported";
constexpr const char* text_not_cpu = "Not a CPU opoint";
constexpr const char* text_no_code = "Binary code not avialable for this instruction";

zeptl_return_et fail(zeptl_return_et code, const char* text) {
    return g_last_error.fail(code, text);
}

zeptl_return_et succeed() {
    g_last_error.clear();
    return ZEPTL_RET_SUCCESS;
}

// The start of an export that changes the decoding state: what fail_and_clear puts back.
void begin_change() noexcept { g_decoder_context.keep_error_counters(); }

// The catch of an export that changes the decoding state (configuration, trace-file load,
// decoding, ELF load) and stopped half-way, the memory run out: its messages are dropped (as
// zeptdl_clear), so that no query reads what the call left half made, and the error counters
// are those of before the call (begin_change), which zeptdl_clear leaves as they are. Called
// inside a catch handler only.
zeptl_return_et fail_and_clear() noexcept {
    g_decoder_context.drop_after_failure();
    return zept::fail_by_exception(g_last_error);
}

zeptl_return_et fail_null_pointer() {
    return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
}

// The end of every decoding, file load and ELF load: errors other than flow messages without code
// make the call report "decodes with errors".
zeptl_return_et by_error_counters() {
    const zeptdl_error_counter_st* c =
        g_decoder_context.list().post_processor().get_error_counter();
    if (c->sum_of_all > c->wced)
        return fail(ZEPTL_RET_TRACE_DECODING_ERRORS, text_decodes_with_errors);
    return succeed();
}

// The core of an observation point for the symbol look-ups: n for the CPU points 192 + n, else 0.
uint8_t core_of(unsigned char opoint) {
    return zept::is_cpu_trace_opoint(opoint) ? opoint - 192 : 0;
}

// The ARTI context reads the addresses of its variables again: symbols may have changed.
void refresh_arti() { zept::g_arti_context.refresh(); }

}  // namespace

extern "C" {

zeptl_return_et zeptdl_lib_init(unsigned int version_major) {
    if ((version_major & 0xFFu) != g_decoder_version.major)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, zept::text_lib_version);
    return succeed();
}

const zeptl_version_st* zeptdl_lib_version(void) { return &g_decoder_version; }

const char* zeptdl_get_error(void) { return g_last_error.text(); }

// ----- configuration ---------------------------------------------------------------------------

zeptl_return_et zeptdl_set_zeptconfig(const zeptl_zeptc_st* zeptc, float zept_frequency_hz) try {
    begin_change();
    if (zeptc == nullptr) return fail_null_pointer();
    if (zept::device_refused(zeptc->device_type))
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_a_step);
    if (!zept::zeptc_record_fits(*zeptc))
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_record_counts);
    if (!g_decoder_context.apply_config(*zeptc) || g_decoder_context.config() == nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, zept::text_device_not_supported);
    g_program_image.set_device(zeptc->device_type, nullptr);
    g_decoder_context.config()->set_trace_clock_hz(zept_frequency_hz);
    zept::ensure_disassembler();
    return succeed();
} catch (...) {
    return fail_and_clear();
}

zeptl_return_et zeptdl_set_zeptconfig_with_file(const char* zeptc_file_name) try {
    begin_change();
    if (zeptc_file_name == nullptr) return fail_null_pointer();
    zept::OpenFile file = zept::open_file(zeptc_file_name, "r");
    if (file == nullptr) return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, "Could not open .zeptc file");
    uint32_t device = 0, registers = 0, section = 0;
    const bool applied =
        g_decoder_context.load_config(file.get(), &device, &registers, &section, 1);
    file.reset();
    if (device == 0) return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, zept::text_zeptc_no_device);
    if (!applied || g_decoder_context.config() == nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, zept::text_device_not_supported);
    if (registers == 0) return fail(ZEPTL_RET_ERROR_ZEPTC_FILE, zept::text_zeptc_no_registers);
    if (zept::device_refused(device)) {
        g_decoder_context.config()->init_device(0);
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_a_step);
    }
    g_program_image.set_device(device, nullptr);
    zept::ensure_disassembler();
    return succeed();
} catch (...) {
    return fail_and_clear();
}

// ----- decoding --------------------------------------------------------------------------------

zeptl_return_et zeptdl_zept_file_load(const char* zept_file_name) try {
    begin_change();
    if (zept_file_name == nullptr) return fail_null_pointer();
    zept::OpenFile file = zept::open_file(zept_file_name, "rb");
    if (file == nullptr) return fail(ZEPTL_RET_ERROR_TRACE_FILE, "Could not open .zept file");
    const char* text = nullptr;
    const int result = g_decoder_context.read_zept_file(file.get(), &text);
    file.reset();
    refresh_arti();
    zept::ensure_disassembler();
    if (result < 0) return fail(ZEPTL_RET_ERROR_TRACE_FILE, text);
    return by_error_counters();
} catch (...) {
    return fail_and_clear();
}

zeptl_return_et zeptdl_decode(const unsigned char* trace_data, unsigned int trace_size_kb,
                              zctrl_trace_data_format_et tdf, zeptdl_decoding_mode_et dm) try {
    begin_change();
    refresh_arti();
    const uint32_t format = static_cast<uint32_t>(tdf);
    const uint32_t mode = static_cast<uint32_t>(dm);
    const char* text = nullptr;
    if (trace_data == nullptr && trace_size_kb == 0 && format == zept::tdf_keep) {
        // The re-run request: post-processing of the kept raw messages switched on or off.
        if (mode == ZEPTDL_DM_SINGLE)
            g_decoder_context.set_post_processing(true, &text);
        else if (mode == zept::decoding_mode_raw)
            g_decoder_context.set_post_processing(false, &text);
        else
            return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_keep_mode);
    } else {
        if (trace_size_kb > zept::max_trace_size_kb)
            return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_trace_size);
        if (format != ZCTRL_TDF_TDR && format != ZCTRL_TDF_QBRX)
            return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_trace_format);
        if (trace_data == nullptr && trace_size_kb > 0) return fail_null_pointer();
        if (format == ZCTRL_TDF_TDR)
            g_decoder_context.decode_tdr(trace_data, trace_size_kb * 1024, &text, mode);
        else
            g_decoder_context.decode_qbrx(trace_data, trace_size_kb, &text, mode);
    }
    if (text != nullptr) return fail(ZEPTL_RET_TRACE_DECODING_ERRORS, text);
    return by_error_counters();
} catch (...) {
    return fail_and_clear();
}

void zeptdl_clear(void) {
    g_last_error.clear();
    g_decoder_context.clear();
}

// ----- messages --------------------------------------------------------------------------------

int zeptdl_get_num_msg(void) {
    g_last_error.clear();
    return static_cast<int>(g_decoder_context.output_count());
}

int zeptdl_get_msg(int mi, zeptdl_msg_st* msg) try {
    if (msg == nullptr) {
        fail_null_pointer();
        return -1;
    }
    g_last_error.clear();
    return g_decoder_context.list().get_msg(static_cast<uint32_t>(mi), *msg);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return -1;
}

static int find_message(const zeptdl_msg_st* msg_ref, zeptdl_msg_st* msg, bool forward) {
    if (msg_ref == nullptr || msg == nullptr) {
        fail_null_pointer();
        return -1;
    }
    g_last_error.clear();
    return g_decoder_context.list().find_msg(*msg_ref, *msg, forward);
}

int zeptdl_get_next_msg(const zeptdl_msg_st* msg_ref, zeptdl_msg_st* msg) try {
    return find_message(msg_ref, msg, true);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return -1;
}

int zeptdl_get_previous_msg(const zeptdl_msg_st* msg_ref, zeptdl_msg_st* msg) try {
    return find_message(msg_ref, msg, false);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return -1;
}

const zeptdl_error_counter_st* zeptdl_get_error_counter(void) {
    g_last_error.clear();
    return g_decoder_context.list().post_processor().get_error_counter();
}

const zeptdl_trace_marker_st* zeptdl_get_trace_marker(void) {
    g_last_error.clear();
    return g_decoder_context.list().post_processor().trace_markers();
}

// ----- program image and instructions ----------------------------------------------------------

zeptl_return_et zeptdl_elf_file_load(const char* elf_file_name, unsigned int add_file) try {
    begin_change();
    if (elf_file_name == nullptr) return fail_null_pointer();
    const char* text = nullptr;
    if (g_program_image.load_elf_file(elf_file_name, add_file != 0, &text) != 0)
        return fail(ZEPTL_RET_ERROR_ELF_FILE, text);
    zept::ensure_disassembler();
    // Messages decoded before take the new symbols and code into account. The load answers by the
    // error counters as they then stand, as the re-run request does: those of that
    // post-processing, or without messages those the last decoding left.
    if (g_decoder_context.output_count() > 0) g_decoder_context.redo_post_processing(nullptr);
    return by_error_counters();
} catch (...) {
    return fail_and_clear();
}

void zeptdl_elf_file_unload_all(void) try {
    g_last_error.clear();
    g_program_image.unload_all();
} catch (...) {
    zept::fail_by_exception(g_last_error);
}

unsigned int zeptdl_set_device_callback(zctrl_rcfd_et mode,
                                        const zeptdl_device_callback_st* callbacks) try {
    // A null record removes the callbacks (the device becomes 0), so that a caller can detach
    // before it frees its record.
    g_program_image.set_code_source(mode, false);
    g_program_image.set_device(0, callbacks);
    return 0;
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return 0;
}

unsigned int zeptdl_get_code_symbol(unsigned char opoint_ptu, unsigned int addr,
                                    const char** symbol, unsigned int* start_addr,
                                    unsigned int* size) try {
    // Refused without touching the last-error text, which the symbol look-ups keep.
    if (start_addr == nullptr || size == nullptr) return 0;
    zept::SymbolInfo info{};
    g_program_image.get_code_symbol(core_of(opoint_ptu), addr, 0, &info, nullptr, nullptr);
    if (symbol != nullptr) *symbol = info.name;
    *start_addr = info.start;
    *size = info.size;
    return info.name != nullptr ? 1 : 0;
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return 0;
}

unsigned int zeptdl_get_data_symbol(unsigned char opoint_ptu, unsigned int addr,
                                    const char** symbol, unsigned int* start_addr,
                                    unsigned int* size) try {
    if (start_addr == nullptr || size == nullptr) return 0;
    zept::SymbolInfo info{};
    g_program_image.get_data_symbol(core_of(opoint_ptu), addr, &info, 0);
    const bool found = info.name != nullptr;
    if (symbol != nullptr) *symbol = info.name;
    *start_addr = found ? info.start : 0;
    *size = found ? info.size : 0;
    return found ? 1 : 0;
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return 0;
}

static unsigned int find_symbol_address(bool is_code, const char* symbol, unsigned int* start_addr,
                                        unsigned int* last_offset) {
    if (symbol == nullptr || start_addr == nullptr || last_offset == nullptr) {
        if (start_addr != nullptr) *start_addr = 0;
        if (last_offset != nullptr) *last_offset = 0;
        return 0;
    }
    uint32_t start = 0, end = 0;
    if (!g_program_image.find_symbol_range(is_code, symbol, &start, &end, 255)) {
        *start_addr = 0;
        *last_offset = 0;
        return 0;
    }
    *start_addr = start;
    *last_offset = end - start;
    return 1;
}

unsigned int zeptdl_get_code_symbol_addr(unsigned char opoint_ptu, const char* symbol,
                                         unsigned int* start_addr, unsigned int* last_offset) try {
    (void)opoint_ptu;  // names are looked up in every segment
    return find_symbol_address(true, symbol, start_addr, last_offset);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return 0;
}

unsigned int zeptdl_get_data_symbol_addr(unsigned char opoint_ptu, const char* symbol,
                                         unsigned int* start_addr, unsigned int* last_offset) try {
    (void)opoint_ptu;
    return find_symbol_address(false, symbol, start_addr, last_offset);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return 0;
}

zeptl_return_et zeptdl_get_instr(unsigned char opoint_ptu, unsigned int addr, unsigned int* instr,
                                 unsigned int* instr_size, const char** instr_str) try {
    if (instr == nullptr || instr_size == nullptr) return fail_null_pointer();
    if (!zept::is_cpu_trace_opoint(opoint_ptu))
        return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_not_cpu);
    uint64_t code = 0, provider_code = 0;
    if (g_program_image.read_code(static_cast<uint8_t>(opoint_ptu - 192), addr, 4, &code,
                                  &provider_code) != 2) {
        *instr = 0;
        *instr_size = 0;
        if (instr_str != nullptr) *instr_str = nullptr;
        return fail(ZEPTL_RET_FUNCTION_FAILED, text_no_code);
    }
    zept::DisasmDecoder& disassembler = zept::ensure_disassembler();
    const int size = disassembler.disassemble(code);
    *instr_size = static_cast<unsigned int>(size);
    *instr = static_cast<unsigned int>(size == 2 ? (code & 0xFFFFu) : (code & 0xFFFFFFFFu));
    if (instr_str != nullptr) *instr_str = disassembler.text();
    return succeed();
} catch (...) {
    return zept::fail_by_exception(g_last_error);
}

zeptdl_flow_instr_type_et zeptdl_get_instr_type(unsigned int instr, int* offset,
                                                unsigned int* absolute) try {
    // Refused without touching the last-error text, which this query keeps.
    if (offset == nullptr || absolute == nullptr) return ZEPTDL_FIT_UNKNOWN;
    zept::DisasmDecoder& disassembler = zept::ensure_disassembler();
    disassembler.disassemble(instr);
    int type = ZEPTDL_FIT_NONE, branch = 0;
    bool is_absolute = false;
    if (!disassembler.get_flow_info(type, branch, is_absolute)) {
        *offset = 0;
        *absolute = 0;
        return ZEPTDL_FIT_NONE;
    }
    *offset = branch;
    *absolute = is_absolute ? 1 : 0;
    if (type < ZEPTDL_FIT_NONE || type > ZEPTDL_FIT_RFH) return ZEPTDL_FIT_UNKNOWN;
    return static_cast<zeptdl_flow_instr_type_et>(type);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return ZEPTDL_FIT_UNKNOWN;
}

unsigned int zeptdl_get_msg_str(const zeptdl_msg_st* msg, zeptdl_msg_str_option_et mso,
                                unsigned int line, zeptdl_msg_str_st* msg_str) try {
    const zept::MessageTextSources sources{&g_decoder_context.list(),
                                           g_decoder_context.text_config(), &zept::g_arti_context,
                                           tdr_columns_of, nullptr};
    return g_message_texts.render(sources, msg, static_cast<uint32_t>(mso), line, msg_str);
} catch (...) {
    zept::fail_by_exception(g_last_error);
    return 0;
}

}  // extern "C"
