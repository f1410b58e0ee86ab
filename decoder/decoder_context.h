// DecoderContext: the one decoding state of zept_decoder. It owns the message list, refers to the
// program image, and runs the decoding of one trace buffer (a caller's TDR or QBRX bytes, or the
// data of a .zept trace file) from the raw bytes to post-processed messages.
//
// The context owns the configuration object it decodes with: a default one from its constructor,
// then the one each configuration it is given makes (apply_config, load_config, a trace-file load).
//
// The library's global objects are defined together in decoder_globals.cpp, in the order in which
// they must be built: the program image, then the decoder context (whose constructor makes its
// default configuration object and sets its device in the program image), then the ARTI context.
// Used by one thread at a time, like the rest of the library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "isa/disasm_decoder.h"
#include "large_array.h"
#include "decoder/texts/message_comments.h"
#include "message_list.h"
#include "program_code.h"
#include "trace_decoding/raw_message_text.h"
#include "decoder/trace_files/zept_file_writer.h"
#include "zept_types.h"

namespace zept {

class CZeptConfigRegs;
class ProgramImage;

// zeptdl_decode's re-run request: no data, size 0 and this data format post-process the kept raw
// messages again.
inline constexpr uint32_t tdf_keep = ZCTRL_TDF_KEEP;
// Decoding mode of a single decoding without post-processing (messages in stream order, nothing
// hidden).
inline constexpr uint32_t decoding_mode_raw = ZEPTDL_DM_SINGLE_RAW;
// Largest trace buffer zeptdl_decode accepts, in KB.
inline constexpr uint32_t max_trace_size_kb = 20480;

// The text of a decoding that stopped at data it cannot parse.
inline constexpr const char* fatal_decoding_text =
    "FATAL ERROR in ZEPT message decoding.\n"
    "ZEPT trace data is corrupted. Decoding stopped at this point.\n"
    "Possible root causes:\n"
    "Device software wrote to the trace memory\n"
    "Clocking is not properly configured (e.g. after reset)";
// The text of a continuous decoding mode refused for the configured recording-buffer mode.
inline constexpr const char* decode_mode_refused_text =
    "ZEPTDL_DM_SINGLE is mandatory except for IFTG and IFSD trace";

class DecoderContext {
public:
    // Builds the message list, makes its own generation-1 configuration object for the QV1FxED
    // and sets that device in `image` (kept, not owned; it must outlive the context).
    explicit DecoderContext(ProgramImage& image);
    // Frees the trace-file buffer, then the message list; also the configuration object (the list
    // forgets it first).
    ~DecoderContext();

    DecoderContext(const DecoderContext&) = delete;
    DecoderContext& operator=(const DecoderContext&) = delete;

    // Decodes `bytes` TDR bytes at `data` (a full circular buffer is unwrapped on a copy first).
    // `mode` is the decoding mode (ZEPTDL_DM_SINGLE, decoding_mode_raw or a continuous mode).
    // `text` receives null, the mode refusal or the fatal-decoding text. `data` is read during
    // the call only; it may be null when bytes is 0.
    void decode_tdr(const uint8_t* data, uint32_t bytes, const char** text, uint32_t mode);

    // Decodes `blocks` QBRX blocks of 1024 bytes at `data`: every block of a wrapped circular
    // recording in sequence order, else every block in place, each break of the sequence a gap in
    // the running streams; a single decoding whose blocks after the ascending run from block 0 hold
    // no frame decodes that run alone. `text` and `mode` as for decode_tdr.
    void decode_qbrx(const uint8_t* data, uint32_t blocks, const char** text, uint32_t mode);

    // Applies a decoding mode for a recording-buffer mode: sets decode_mode and decoder_ready and
    // returns whether the message list must be set up. A single decoding always sets up and ends
    // a recording; a continuous decoding sets up when no recording is under way (after
    // construction, clear, a trace-file load or a single decoding) and then is one. A continuous
    // mode without a FIFO recording-buffer mode is refused: false with the refusal in `text`
    // (decode_mode becomes 1, decoder_ready and the recording stay). `text` receives null
    // otherwise.
    bool check_decode_mode(uint32_t mode, uint32_t recbuf_mode, const char** text);

    // Switches post-processing on or off for the kept raw messages; when the switch changes and raw
    // messages exist, they are post-processed again (redo_post_processing). `text` receives null or
    // the fatal-decoding text of the decoding that made the raw messages.
    void set_post_processing(bool on, const char** text);

    // Sets the message list up again with the configuration the kept raw messages were decoded
    // with (not one applied since) and post-processes them; the trace bytes are not read again,
    // the code and symbols are those loaded now. While a recording is under way the list
    // keeps its set-up and stream decoders, and the kept messages are post-processed again from
    // the running state before the last buffer, so that the next buffer goes on as without the
    // re-run. `text` (may be null) receives the fatal-decoding text when the decoding that made
    // the raw messages stopped at a fatal error.
    void redo_post_processing(const char** text);

    // No messages, trace markers reset, the next continuous decoding sets up again. The error
    // counters, the decoding mode, the fatal mark and the trace-file buffer stay.
    void clear();
    // At the start of a call that changes the decoding: keeps the error counters as they stand,
    // for drop_after_failure. Cannot fail.
    void keep_error_counters() noexcept;
    // After a call that stopped half-way at an exception (the memory ran out): clear, and nothing
    // of that call is kept as a loaded trace (no trace data for the writer, no collection for it
    // left running); the error counters are those keep_error_counters kept at the call's start,
    // as clear leaves them.
    void drop_after_failure();

    // The raw-header columns of output message `output_index`; all zero for an index without a
    // message.
    void format_tdr_columns(uint32_t output_index, RawHeaderColumns& out) const;

    // Reads an open .zept file from its start and decodes its trace data in a single decoding.
    // The messages and the error counters of before are gone, whatever follows. Returns 0, or -1
    // to -4 with a text (decoder_context_loading.cpp).
    int read_zept_file(std::FILE* file, const char** text);

    // Writes the loaded trace back as a .zept file at `path` (decoder_context_writer.cpp): the
    // configuration the trace data was decoded with (the file's, also when another configuration
    // was set since), with `with_symbols` the symbols and code that the decoded messages and their
    // texts use (written_program), and the trace data of the last file load, as raw bytes or with
    // `hex_rows` as rows of hexadecimal bytes, so that the file loads to the counters, markers and
    // messages of the time of the write, their program flow as the program it was decoded with
    // gives it, and the data symbols that the texts show at the write. Code that only the texts
    // read (after the decoding, e.g. through device callbacks given after a load without code) is
    // written too, so that the reloaded texts show it; the reload then reconstructs program flow
    // from it, and records whose flow the decoding could not reconstruct read as that code gives
    // them (an IPx may become an IP CALL). Writing changes nothing the caller sees: post-processing
    // is not run again, and the program image's collection is off afterwards. 0; -1 with `*text`
    // null when the file cannot be opened; -1 with a text when there is no loaded trace data (after
    // a decoding of a caller's buffer, or a failed load) or when writing fails (the C library's
    // text). `text` may be null.
    int write_zept_file(const char* path, bool with_symbols, bool hex_rows, const char** text);

    // Opens the .zept file at `path` and loads it with read_zept_file. -1 with `*text` null when it
    // cannot be opened.
    int load_zept_file_by_name(const char* path, const char** text);

    // Writes the text rows of the output messages from `first` on into a text file at `path`:
    // `count` messages, or up to the last message when count is 0 or the range passes the end
    // (decoder_context_writer.cpp). 0; -2 when `first` is not below the output count (no file is
    // made); -1 when the file cannot be opened or its text cannot be written completely.
    int export_text_rows(const char* path, uint32_t first, uint32_t count, bool raw_view);

    // The tab-separated rows of output message i in `buffer` (`capacity` bytes): one row per
    // listing line, the last one with every column; with `raw_view` also the raw-view columns.
    // Rows are appended whole: a row that does not fit ends the text there, so the buffer is never
    // written past. Returns the text's length (0 for an index without a message).
    uint32_t format_text_rows(uint32_t i, char* buffer, uint32_t capacity, bool raw_view);

    // True when only the second trace unit has a source: the configuration's source multiplexer
    // register of the first unit (0x14) reads 0 and that of the second (0x40014) reads nonzero.
    bool second_unit_only() const;

    // Called before the configuration object is replaced. When that object is the one a loaded
    // trace file's data was decoded with, its header and configuration section are kept for the
    // writer. The message list keeps the object of its last set-up alive (it shares it), so the
    // messages decoded and the rest of a recording read the configuration they were set up with.
    void release_config();

    // Applies a configuration record (apply_zeptc): a new object of the record's class holding
    // its registers (not read-only) replaces the configuration object, which is freed once the
    // message list no longer holds it. False when the record or its family is refused; the object
    // then stays.
    bool apply_config(const zeptl_zeptc_st& record);

    // Reads configuration text from `file` and applies it (load_zeptc, with its arguments and
    // result): a new object replaces the configuration object only when the text names a device
    // with a trace module and its family is built.
    bool load_config(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                     uint32_t* section, uint8_t store);

    // The configuration object the context decodes with, owned by the context (and shared with
    // the message list's set-up): valid until the next apply_config, load_config or trace-file load
    // that makes a new one. Null only when the constructor could not make the default one.
    const CZeptConfigRegs* config() const { return config_.get(); }
    CZeptConfigRegs* config() { return config_.get(); }

    // The configuration object the texts of the messages read: the one the messages were decoded
    // with (the list's set-up), or the current one before any decoding.
    CZeptConfigRegs* text_config() const {
        return list_.config() != nullptr ? list_.config() : config_.get();
    }

    MessageList& list() { return list_; }
    const MessageList& list() const { return list_; }
    uint8_t decode_mode() const { return decode_mode_; }
    bool decoder_ready() const { return decoder_ready_ != 0; }
    // Whether a continuous decoding is under way: its next buffer goes on from the last one.
    bool recording() const { return recording_ != 0; }
    uint32_t raw_count() const { return raw_count_; }
    uint32_t output_count() const { return output_count_; }
    // The bytes of the last decoding while the library owns them (the trace-file buffer after a
    // file load); null after a decoding of a caller's buffer, which is not kept beyond the call.
    const uint8_t* last_data() const { return last_data_; }
    uint32_t last_size() const { return last_size_; }
    const uint8_t* trace_buffer() const { return trace_buffer_.get(); }
    // Bytes of the trace-file buffer's storage, which later loads reuse while it is large enough.
    size_t trace_buffer_capacity() const { return trace_buffer_.size(); }
    ProgramImage& program_image() { return program_image_; }

private:
    // Sets the list up for a decoding: the configuration object, the program image as code source,
    // and the image's device as the one the texts look data symbols up on.
    void setup_list();
    // The configuration object whose recording-buffer settings a decoding in `mode` reads (the mode
    // check, the unwrapping of a full circular buffer): for a further buffer of a recording under
    // way (a continuous mode while recording()) the object the recording was set up with, else
    // the current one (the decoding sets up with it).
    CZeptConfigRegs* decoding_config(uint32_t mode) const;
    // The header and configuration section of a trace file (load_trace_file_config) as the
    // configuration object.
    bool load_file_config(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                          uint32_t* section);
    // Collection of what post-processing of a loaded trace file's data reads (code lines and code
    // symbols, whatever their source; not its data accesses), for the writer: started before a
    // post-processing of the file's data, finished after it into decoded_program_. A later
    // change of the program image (ELF files unloaded, device callbacks, another configuration)
    // leaves the messages as they were, and the file written then must still carry what made
    // them.
    void start_decoded_capture();
    void finish_decoded_capture();
    // What a written trace file must carry: what post-processing read (decoded_program_), then
    // what every text of every output message shows now (rendered with collection started afresh:
    // code symbols found, data symbols shown, code lines read), and the ARTI variables whose
    // comments the texts show. The messages are not post-processed again.
    WrittenProgram written_program();
    // The start of a block decoding: check_decode_mode, then the list set up when the mode asks for
    // it (`setup`). False, with the refusal in `text`, when the mode is refused.
    bool start_decoding(uint32_t mode, uint32_t recbuf_mode, bool& setup, const char** text);
    // Post-processing after a block decoding and the fatal text.
    void finish_decoding(bool setup, const char** text);
    // Keeps `data` as the last decoded bytes only when it is the library's own trace-file buffer;
    // `qbrx` tells their form.
    void keep_last_data(const uint8_t* data, uint32_t size, bool qbrx);

    uint8_t decode_mode_ = 1;
    uint8_t fatal_error_ = 0;
    // Declared before the message list, which shares it: the list goes first.
    std::shared_ptr<CZeptConfigRegs> config_;
    ProgramImageCode code_;
    MessageList list_;
    uint8_t decoder_ready_ = 0;
    // A continuous decoding is under way (see check_decode_mode).
    uint8_t recording_ = 0;
    ProgramImage& program_image_;
    uint32_t raw_count_ = 0;
    uint32_t output_count_ = 0;
    const uint8_t* last_data_ = nullptr;
    // The trace data of the last file load; its storage is kept for the next load, which reuses
    // it when it is large enough.
    LargeArray<uint8_t> trace_buffer_;
    uint32_t trace_buffer_size_ = 0;
    uint32_t last_size_ = 0;
    bool last_qbrx_ = false;
    // The comments and listing of the text rows, apart from those of zeptdl_get_msg_str.
    MessageComments row_comments_;
    // What the last post-processing of a loaded file's data read (start_decoded_capture).
    WrittenProgram decoded_program_;
    bool capturing_ = false;
    // Whether the configuration object is the one the loaded file's data was decoded with; once it
    // is replaced, its header and configuration section and its data format are kept here.
    bool file_config_current_ = false;
    std::string decoded_header_;
    uint32_t decoded_format_ = 0;  // the trace-data format of its trace module
    // The error counters at the start of the call running now (keep_error_counters).
    zeptdl_error_counter_st kept_error_counters_{};
};

// Bytes of the row buffer of export_text_rows: the largest text of one message.
inline constexpr uint32_t text_row_buffer_size = 0x1B6000;

// The library's decoder context (decoder_globals.cpp).
extern DecoderContext g_decoder_context;

// The query disassembler of the instruction exports, made on first need (decoder_globals.cpp).
extern std::unique_ptr<DisasmDecoder> g_disassembler;

// Makes g_disassembler (core version ISA_VERSION_DEFAULT) when it does not exist yet; returns it.
DisasmDecoder& ensure_disassembler();

}  // namespace zept
