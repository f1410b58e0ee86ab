// Message list: construction, set-up for the configured device, block decoding of TDR and QBRX
// buffers into raw messages, the arrays that post-processing fills, and code access for the
// post-processor and the message records.
#include "message_list.h"

#include <algorithm>
#include <cstring>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/regmaps/regs_k12g_full.h"
#include "config_model/regmaps/regs_k12g_mini.h"
#include "config_model/regmaps/regs_k3g.h"
#include "trace_decoding/decoder_factory.h"
#include "trace_decoding/otgb_decoder.h"
#include "trace_decoding/qbrx_container.h"
#include "trace_decoding/trace_decoder.h"

namespace zept {

namespace {

// Raw messages one QBRX block can produce at most: every frame a run of its own (the smallest
// runs give the most records per byte), each with a restart record before it.
constexpr uint32_t qbrx_block_room =
    qbrx_frames_per_block * (CZeptDecoder::block_capacity(qbrx_frame_size) + 1);

}  // namespace

MessageList::MessageList(std::unique_ptr<FlowClassifier> classifier)
    : classifier_(std::move(classifier)),
      linear_cache_(new LinearAnswer[linear_cache_size]()),
      post_(*this) {
    classifier_->reset_version();
}

MessageList::~MessageList() = default;

void MessageList::setup(CZeptConfigRegs& config, CodeSource* code) {
    // Not owned: an empty owner with the object's address.
    setup(std::shared_ptr<CZeptConfigRegs>(std::shared_ptr<CZeptConfigRegs>(), &config), code);
}

void MessageList::setup(std::shared_ptr<CZeptConfigRegs> shared, CodeSource* code) {
    CZeptConfigRegs& config = *shared;
    code_ = code;
    config_ = std::move(shared);
    device_type_ = config.device_type();
    descriptor_ = config.descriptor();
    generation_ = descriptor_->generation;
    zept_version_ = descriptor_->zept_version;
    cpu_count_ = descriptor_->num_cpus;
    cpu_block_count_ = descriptor_->num_cpu_blocks;
    mini_ = config.is_mini() ? 1 : 0;
    classifier_->reset_version();

    decoders_[0].reset();
    decoders_[1].reset();
    otgb_decoder_.reset();
    // The multiplexer registers of the full and the mini module lie at the same offsets.
    static_assert(mz_regs::minizept_mux.offset == k12g_regs::zept_mux.offset &&
                  mz_regs::minizept_mux_tc_rc.offset == k12g_regs::zept_mux_tc_rc.offset);
    auto reg = [&config](RegisterId id) {
        uint32_t value = 0;
        return config.get_reg(id.offset, &value) ? value : 0u;
    };
    const TraceModuleKind kind = trace_module_kind_of_record(*descriptor_, device_type_);
    profile_ = &trace_module_profile(kind);
    device_profile_ = &zept::device_profile(*descriptor_, device_type_);
    switch (kind) {
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k1g_mini:
            decoders_[0] = make_decoder_for_device(device_type_, mini_);
            decoders_[0]->init(0, device_type_, reg(k12g_regs::zept_mux), 0, mini_, 1, nullptr);
            break;
        case TraceModuleKind::k2g_full:
        case TraceModuleKind::k2g_mini:
            decoders_[0] = make_decoder_for_device(device_type_, mini_);
            decoders_[0]->init(0, device_type_, reg(k12g_regs::zept_mux),
                               reg(k12g_regs::zept_mux_tc_rc), mini_, 1, nullptr);
            break;
        case TraceModuleKind::none:
        case TraceModuleKind::k3g:
        case TraceModuleKind::k3g_a_step:
            for (uint8_t c = 0; c < 2; ++c) {
                decoders_[c] = make_decoder_for_device(device_type_, 0);
                const RegisterId mux = c == 0 ? k3g_regs::zept4p_mux : k3g_regs::zept2p_mux;
                const RegisterId tc_rc =
                    c == 0 ? k3g_regs::zept4p_muxtcrc : k3g_regs::zept2p_muxtcrc;
                decoders_[c]->init(c, device_type_, reg(mux), reg(tc_rc), 0, 1, nullptr);
            }
            break;
    }
    otgb_decoder_ = make_otgb_decoder_for_kind(kind);
    otgb_decoder_->configure(config);

    for (OpointSlot& s : opoint_slots_) s = OpointSlot{};
    post_.forget_core_walks();
    stream_ = StreamPosition{};
    time_mode_ = config.get_mcx_time();
    config.read_recbuf(&recbuf_);

    const uint32_t* active = nullptr;
    const uint32_t active_count = config.get_active_opoints(&active);
    std::memset(opoint_param_, 0, sizeof opoint_param_);
    for (uint32_t i = 0; i < active_count; ++i)
        opoint_param_[active[i] & 0xFF] = config.get_opoint_param(active[i] & 0xFF);

    const uint32_t blocks = std::min<uint32_t>(cpu_block_count_, opoint_slot_count);
    if (active_count == 0) {
        for (uint32_t j = 0; j < blocks; ++j)
            opoint_slots_[j].opoint = static_cast<uint8_t>(192 + j);
        return;
    }
    for (uint32_t j = 0; j < cpu_block_count_; ++j) {
        uint32_t opoint = 0;
        config.get_cpu_block_opoint(j, &opoint);
        if (!is_cpu_trace_opoint(static_cast<int>(opoint))) continue;
        const uint32_t k = opoint_core_index(generation_, opoint);
        if (k >= opoint_slot_count) continue;
        OpointSlot& s = opoint_slots_[k];
        s.opoint = static_cast<uint8_t>(opoint);
        uint8_t unconditional = 0;
        uint16_t field_a = 0, field_b = 0;
        s.cft_on = config.get_cpu_block_cft(j, &unconditional, &field_a, &field_b);
        s.cft_unconditional = unconditional;
        s.cft_field_a = field_a;
        s.cft_field_b = field_b;
    }
}

bool MessageList::setup_again(CodeSource* code) {
    if (config_ == nullptr) return false;
    setup(config_, code);
    return true;
}

void MessageList::release_config() { config_.reset(); }

void MessageList::reset() {
    raw_count_ = 0;
    output_count_ = 0;
    post_.forget_output();
}

void MessageList::reserve_raw(uint32_t count) {
    if (raw_capacity() >= count) return;
    const uint32_t capacity = std::max(count, min_message_capacity);
    // The raw messages go with the old array, also when the new one cannot be made.
    raw_count_ = 0;
    raw_.allocate(capacity);
}

void MessageList::assign_raw(const RawMessage* records, uint32_t count) {
    reserve_raw(count);
    if (count > 0) std::memcpy(raw_.get(), records, sizeof(RawMessage) * count);
    raw_count_ = count;
}

void MessageList::grow_raw_keeping(uint32_t count) {
    if (raw_capacity() >= count) return;
    const uint32_t capacity = std::max(count, min_message_capacity);
    raw_.reallocate_keeping(capacity, raw_count_);
}

bool MessageList::make_raw_room(uint32_t count) {
    const uint64_t needed = uint64_t{raw_count_} + count;
    if (needed <= raw_capacity()) return true;
    if (needed > max_raw_capacity) return false;
    // Doubled, so that the records are copied about once in all however many the trace holds.
    const uint64_t doubled = uint64_t{raw_capacity()} * 2;
    const uint64_t capacity = std::min<uint64_t>(
        std::max<uint64_t>({needed, doubled, min_message_capacity}), max_raw_capacity);
    raw_.reallocate_keeping(static_cast<size_t>(capacity), raw_count_);
    return true;
}

void MessageList::refresh_recbuf() {
    if (config_ != nullptr) config_->read_recbuf(&recbuf_);
}

void MessageList::refresh_from_config() {
    if (config_ == nullptr) return;
    config_->refresh_from_registers();
    config_->read_recbuf(&recbuf_);
    if (otgb_decoder_ != nullptr) otgb_decoder_->configure(*config_);
}

void MessageList::decode_tdr_blocks(const uint8_t* data, uint32_t bytes, uint32_t& raw_count,
                                    uint8_t& fatal) {
    const uint32_t block = mini_ ? 1024 : 4096;
    // The buffer is cut into the stream's blocks: the first piece runs to the end of the block
    // that earlier buffers began, the others are whole blocks, the last may end early.
    const auto piece_length = [&](uint32_t offset) {
        return std::min(block - (stream_.tdr_block_offset + offset) % block, bytes - offset);
    };
    refresh_recbuf();
    raw_count_ = 0;
    fatal = 0;
    CZeptDecoder* d = decoders_[0].get();
    if (d == nullptr) {
        raw_count = 0;
        return;
    }
    for (uint32_t offset = 0; offset < bytes;) {
        const uint32_t length = piece_length(offset);
        if (!stream_.tdr_skip_block && !stream_.tdr_ended && !fatal) {
            uint32_t consumed = length;
            uint32_t capacity = CZeptDecoder::block_capacity(length);
            if (!make_raw_room(capacity)) break;
            uint8_t carry = 0, block_end = 0, end_of_trace = 0;
            uint32_t status = 0;
            d->decode_block(data + offset, consumed, raw_.get() + raw_count_, capacity, carry,
                            block_end, end_of_trace, status, fatal, static_cast<int32_t>(offset));
            raw_count_ += capacity;
            // A block-end marker leaves the rest of the block undecoded; so does an end of trace
            // in the gap mode, after which the stream starts afresh with the next block. Any
            // other end of trace ends the stream.
            if (block_end) stream_.tdr_skip_block = 1;
            if (end_of_trace) {
                if (recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG) {
                    d->reset_state();
                    stream_.tdr_skip_block = 1;
                } else {
                    stream_.tdr_ended = 1;
                }
            }
        }
        offset += length;
        stream_.tdr_block_offset = (stream_.tdr_block_offset + length) % block;
        if (stream_.tdr_block_offset == 0) stream_.tdr_skip_block = 0;
    }
    raw_count = raw_count_;
}

void MessageList::decode_qbrx_blocks(const uint8_t* data, uint32_t blocks, uint32_t& raw_count,
                                     uint8_t& fatal, bool fresh, bool data_ends) {
    refresh_recbuf();
    raw_count_ = 0;
    fatal = 0;
    // Each stream is decoded from its first start frame to its end of trace, whatever the calls
    // that bring its blocks.
    if (fresh) {
        for (uint32_t s = 0; s < 2; ++s) stream_.qbrx_started[s] = stream_.qbrx_ended[s] = 0;
    }
    uint8_t* const ended = stream_.qbrx_ended;
    uint8_t* const started = stream_.qbrx_started;
    // A restart record in a stream, whose decoder then begins afresh.
    auto restart_stream = [&](uint8_t s) {
        RawMessage& m = raw_[raw_count_++];
        m = RawMessage{};
        m.channel = s;
        m.msg_class = raw_class_control;
        m.msg_kind = raw_kind_restart;
        m.source = raw_source_control;
        decoders_[s]->reset_state();
    };
    for (uint32_t b = 0; b < blocks && !fatal; ++b) {
        // Room for the block's runs and the restart records of a gap before it.
        if (!make_raw_room(qbrx_block_room + 2)) break;
        const uint8_t* block = data + static_cast<size_t>(b) * qbrx_block_size;
        // Blocks whose sequence number does not follow the previous block's (in this buffer or an
        // earlier one of a recording) come after lost blocks, or begin another recording: a gap in
        // each stream that started, which waits for its next start frame, since its data before
        // that may begin inside a message. A stream that met its end of trace before the break
        // begins again there: its end closed the trace before the break only.
        if (!data_ends) {
            const uint16_t sequence = qbrx_sequence(block);
            if (stream_.qbrx_sequence_known && sequence != stream_.qbrx_next_sequence) {
                for (uint8_t s = 0; s < 2; ++s) {
                    if (!started[s] || decoders_[s] == nullptr) continue;
                    restart_stream(s);
                    started[s] = 0;
                    ended[s] = 0;
                }
            }
            stream_.qbrx_sequence_known = 1;
            stream_.qbrx_next_sequence = static_cast<uint16_t>(sequence + 1);
        }
        const uint8_t* tags = block + qbrx_tags_offset;
        uint32_t frame = 0, run = 0;
        uint8_t stream = 0, start = 0, restart = 0;
        while (!fatal && qbrx_next_frame_run(tags, frame, run, stream, start, restart)) {
            const uint32_t first = frame;
            frame += run;
            if (stream > 1 || decoders_[stream] == nullptr) continue;
            CZeptDecoder* d = decoders_[stream].get();
            if (ended[stream]) continue;
            if (restart && started[stream]) restart_stream(stream);
            if (!started[stream] && !start) continue;
            started[stream] = 1;
            const uint32_t offset = b * qbrx_block_size + first * qbrx_frame_size;
            uint32_t length = run * qbrx_frame_size;
            uint32_t capacity = CZeptDecoder::block_capacity(length);
            uint8_t carry = 0, block_end = 0, end_of_trace = 0;
            uint32_t status = 0;
            d->decode_block(data + offset, length, raw_.get() + raw_count_, capacity, carry,
                            block_end, end_of_trace, status, fatal, static_cast<int32_t>(offset));
            raw_count_ += capacity;
            if (end_of_trace) ended[stream] = 1;
        }
    }
    raw_count = raw_count_;
}

int32_t MessageList::raw_index(uint32_t output_index) const {
    if (!post_processing_)
        return output_index < raw_count_ ? static_cast<int32_t>(output_index) : -1;
    if (output_index >= output_count_) return -1;
    return static_cast<int32_t>(output_order_[output_index]);
}

void MessageList::post_process(bool post_processing, uint32_t& output_count, bool setup) {
    post_processing_ = post_processing ? 1 : 0;
    // Answers about the code are worked out again for every decoding.
    if (raw_count_ != 0) forget_linear_answers();
    post_.run(setup);
    output_count = output_count_;
}

void MessageList::ensure_flow_capacity() {
    // Records carried from an earlier buffer are placed behind the raw messages.
    const uint32_t needed = raw_count_ + PostProcessor::carried_capacity;
    if (flow_capacity() >= needed) return;
    const uint32_t capacity = std::max(needed, min_message_capacity);
    // The old arrays go first, so that old and new never take memory together. The two arrays
    // grow as one: when either cannot be made, both are left empty (capacity 0, as before the
    // first post-processing), never a flow array whose output array is too small for it.
    flow_.reset();
    output_order_.reset();
    try {
        flow_.allocate(capacity);
        output_order_.allocate(size_t{capacity} + 1);  // one more place for records of no core
    } catch (...) {
        flow_.reset();
        output_order_.reset();
        throw;
    }
}

bool MessageList::read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t& code,
                            uint64_t& provider_code) const {
    code = provider_code = 0;
    return code_ != nullptr && code_->read_code(core, address, length, code, provider_code);
}

int MessageList::decode_instruction(uint64_t code, int& type, int& offset, bool& absolute,
                                    bool& is_flow) const {
    const int size = classifier_->decode(code);
    type = ZEPTDL_FIT_NONE;
    offset = 0;
    absolute = false;
    is_flow = classifier_->get_flow_info(type, offset, absolute);
    if (!is_flow) type = ZEPTDL_FIT_NONE;
    return size;
}

}  // namespace zept
