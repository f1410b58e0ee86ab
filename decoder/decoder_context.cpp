// Decoder context: construction, the decoding of TDR and QBRX buffers, the decoding-mode check,
// re-running post-processing, clearing and the raw-header columns of a message.
#include "decoder_context.h"

#include <cstring>
#include <new>

#include "config_model/config_object/config_regs.h"
#include "config_model/k12g/config_regs_k12g.h"
#include "program_image/program_image.h"
#include "trace_decoding/buffer_unwrap.h"
#include "trace_decoding/qbrx_container.h"
#include "zept_types.h"

namespace zept {

DecoderContext::DecoderContext(ProgramImage& image)
    : config_(new (std::nothrow) CZeptConfigRegsK1g()),
      code_(image),
      list_(std::make_unique<DisasmClassifier>()),
      program_image_(image) {
    // The library starts with a default configuration for the QV1FxED. It is made while the library
    // is loaded, where nothing may throw: without the memory for it the library starts without
    // that configuration, or without the device's register names, which the first configuration
    // or trace file given selects.
    try {
        if (config_ != nullptr) config_->init_device(JOVT_DEVICE_TYPE_QV1FX);
    } catch (const std::bad_alloc&) {
        config_.reset();
    }
    try {
        program_image_.set_device(JOVT_DEVICE_TYPE_QV1FX, nullptr);
    } catch (const std::bad_alloc&) {
    }
    list_.reset();
}

DecoderContext::~DecoderContext() {
    trace_buffer_.reset();
    last_data_ = nullptr;
    // The configuration object is the context's and is not used after it: the list forgets it
    // before it is freed, rather than leaked at every unload of the library.
    list_.release_config();
    config_.reset();
}

void DecoderContext::setup_list() {
    if (config_ == nullptr) return;
    list_.setup(config_, &code_);
    // The texts of the messages look their data symbols up on the device they are decoded on.
    code_.keep_device();
}

void DecoderContext::keep_last_data(const uint8_t* data, uint32_t size, bool qbrx) {
    // A caller's buffer is read during the call only; the library keeps no pointer to it.
    const bool own = data != nullptr && data == trace_buffer_.get();
    last_data_ = own ? data : nullptr;
    last_size_ = own ? size : 0;
    last_qbrx_ = own && qbrx;
}

CZeptConfigRegs* DecoderContext::decoding_config(uint32_t mode) const {
    // A further buffer of a recording goes on with the recording's own set-up, whatever
    // configuration was applied since its first buffer: the object the list was set up with.
    const bool single = mode == ZEPTDL_DM_SINGLE || mode == decoding_mode_raw;
    if (!single && recording_ != 0 && list_.config() != nullptr) return list_.config();
    return config_.get();
}

bool DecoderContext::check_decode_mode(uint32_t mode, uint32_t recbuf_mode, const char** text) {
    *text = nullptr;
    if (mode == ZEPTDL_DM_SINGLE || mode == decoding_mode_raw) {
        decode_mode_ = mode == ZEPTDL_DM_SINGLE ? 1 : 0;
        decoder_ready_ = 1;
        // A single decoding ends any recording: the next continuous decoding is the first buffer
        // of a new one and starts afresh, as after clear.
        recording_ = 0;
        return true;
    }
    decode_mode_ = 1;
    if (recbuf_mode == ZCTRL_RECBUF_FIFO_IFTG || recbuf_mode == ZCTRL_RECBUF_FIFO_IFSD) {
        const bool setup = decoder_ready_ == 0 || recording_ == 0;
        decoder_ready_ = 1;
        recording_ = 1;
        return setup;
    }
    *text = decode_mode_refused_text;
    return false;
}

bool DecoderContext::start_decoding(uint32_t mode, uint32_t recbuf_mode, bool& setup,
                                    const char** text) {
    const char* refusal = nullptr;
    setup = check_decode_mode(mode, recbuf_mode, &refusal);
    if (refusal != nullptr) {
        *text = refusal;
        return false;
    }
    if (setup) setup_list();
    return true;
}

void DecoderContext::finish_decoding(bool setup, const char** text) {
    // A buffer of a recording is post-processed from the state the earlier buffers left; that
    // state is kept so that a re-run over this buffer's raw messages starts from it again.
    list_.post_processor().set_continuous(recording_ != 0);
    if (recording_) list_.post_processor().save_state_before_run(setup);
    list_.post_process(decode_mode_ != 0, output_count_, setup);
    if (fatal_error_) *text = fatal_decoding_text;
}

void DecoderContext::decode_tdr(const uint8_t* data, uint32_t bytes, const char** text,
                                uint32_t mode) {
    *text = nullptr;
    raw_count_ = 0;
    output_count_ = 0;
    list_.reset();
    keep_last_data(data, bytes, false);

    CZeptConfigRegs* const config = decoding_config(mode);
    zctrl_recbuf_ctrl_st recbuf{};
    if (config != nullptr) config->read_recbuf(&recbuf);

    // A buffer of exactly the configured size of a circular recording is a full circular buffer:
    // unwrapped on a copy (with spare bytes behind the data) so that the oldest data comes first.
    std::unique_ptr<uint8_t[]> unwrapped;
    const uint8_t* bytes_in = data;
    uint32_t count = bytes;
    if (recbuf.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR && bytes > 0 &&
        uint64_t{bytes} == uint64_t{recbuf.size_kb} * 1024 && config != nullptr) {
        unwrapped.reset(new uint8_t[static_cast<size_t>(bytes) + 16]());
        std::memcpy(unwrapped.get(), data, bytes);
        unwrap_circular_buffer(config->descriptor(), config->device_type(), unwrapped.get(), count);
        bytes_in = unwrapped.get();
    }

    bool setup = false;
    if (!start_decoding(mode, recbuf.zctrl_recbuf, setup, text)) return;
    list_.decode_tdr_blocks(bytes_in, count, raw_count_, fatal_error_);
    unwrapped.reset();
    finish_decoding(setup, text);
}

void DecoderContext::decode_qbrx(const uint8_t* data, uint32_t blocks, const char** text,
                                 uint32_t mode) {
    *text = nullptr;
    raw_count_ = 0;
    output_count_ = 0;
    list_.reset();

    CZeptConfigRegs* const config = decoding_config(mode);
    zctrl_recbuf_ctrl_st recbuf{};
    if (config != nullptr) config->read_recbuf(&recbuf);

    // The ascending run of blocks from block 0, or every block of a wrapped circular recording
    // rotated into sequence order. A buffer of a recording (a FIFO read-out) is decoded whole:
    // blocks lost before a break of the sequence are a gap in the trace, not the end of the data.
    // So is a single buffer whose blocks after the run hold trace (recordings joined, blocks lost
    // in a copy): no trace is left out unseen, each break is a gap in the running streams, counted
    // as such. Blocks after the run that hold no frame (memory the recording did not reach) end
    // the trace.
    const bool single = mode == ZEPTDL_DM_SINGLE || mode == decoding_mode_raw;
    std::unique_ptr<uint8_t[]> rotated;
    const uint8_t* blocks_in = data;
    uint32_t decoded = 0;
    bool breaks = false;
    if (blocks > 0 && data != nullptr) {
        uint32_t run = 0;
        if (qbrx_find_wrap(data, blocks, run)) {
            rotated.reset(new uint8_t[static_cast<size_t>(blocks) * qbrx_block_size]);
            qbrx_rotate_blocks(data, rotated.get(), blocks);
            blocks_in = rotated.get();
            decoded = blocks;
        } else if (!single ||
                   (run < blocks &&
                    qbrx_blocks_hold_stream_frames(
                        data + static_cast<size_t>(run) * qbrx_block_size, blocks - run))) {
            decoded = blocks;
            breaks = run < blocks;
        } else {
            decoded = run;
        }
    }
    keep_last_data(data, decoded * qbrx_block_size, true);

    bool setup = false;
    if (!start_decoding(mode, recbuf.zctrl_recbuf, setup, text)) return;
    list_.decode_qbrx_blocks(blocks_in, decoded, raw_count_, fatal_error_, setup,
                             single && !breaks);
    rotated.reset();
    finish_decoding(setup, text);
}

void DecoderContext::set_post_processing(bool on, const char** text) {
    *text = nullptr;
    const uint8_t wanted = on ? 1 : 0;
    if (wanted == decode_mode_) return;
    decode_mode_ = wanted;
    if (raw_count_ > 0) redo_post_processing(text);
}

void DecoderContext::redo_post_processing(const char** text) {
    if (recording_) {
        // In a recording the stream decoders keep the message cut at the buffer's end, the
        // compression references and the stream's position, and post-processing goes on from
        // the state before the last buffer: the re-run leaves everything as the buffer left it,
        // with what changed (code, symbols, the post-processing switch) taken into account, and
        // the next buffer goes on from there.
        PostProcessor& post = list_.post_processor();
        const bool setup = post.restore_state_before_run();
        if (decode_mode_ == 0) {
            // The buffers of a recording are post-processed: the next one goes on from the state
            // that a run with post-processing leaves, also after a re-run without it.
            list_.post_process(true, output_count_, setup);
            post.save_state_after_run();
            post.restore_state_before_run();
            list_.post_process(false, output_count_, setup);
            post.restore_state_after_run();
        } else {
            list_.post_process(true, output_count_, setup);
        }
    } else {
        // The messages of a loaded file change: a file written from them must carry what they
        // read.
        if (last_data_ != nullptr) start_decoded_capture();
        list_.post_processor().set_continuous(false);
        // With the configuration the messages were decoded with: one applied since applies from
        // the next decoding.
        if (!list_.setup_again(&code_)) setup_list();
        list_.post_process(decode_mode_ != 0, output_count_, true);
        finish_decoded_capture();
    }
    if (text != nullptr) *text = fatal_error_ ? fatal_decoding_text : nullptr;
}

void DecoderContext::clear() {
    list_.reset();
    raw_count_ = 0;
    output_count_ = 0;
    decoder_ready_ = 0;
    recording_ = 0;
}

void DecoderContext::keep_error_counters() noexcept {
    kept_error_counters_ = list_.post_processor().error_counters();
}

void DecoderContext::drop_after_failure() {
    clear();
    // The call may have started counting afresh before it stopped: the counters are those of
    // before it, as a clear leaves them.
    list_.post_processor().set_error_counters(kept_error_counters_);
    last_data_ = nullptr;
    last_size_ = 0;
    if (capturing_) {
        capturing_ = false;
        program_image_.set_code_source(program_image_.requested_mode(), false);
    }
}

void DecoderContext::format_tdr_columns(uint32_t output_index, RawHeaderColumns& out) const {
    std::memset(&out, 0, sizeof out);
    const int32_t r = list_.raw_index(output_index);
    const CZeptDecoder* decoder = list_.decoder(0);
    if (r < 0 || static_cast<uint32_t>(r) >= raw_count_ || decoder == nullptr) return;
    format_raw_header(*decoder, list_.raw()[r], out);
}

}  // namespace zept
