// MessageList: the messages of one decoding. It holds the set-up of the configured device
// (decoders, trigger-bus decoder, table of traced cores, the program's code source), decodes trace
// buffers block by block into raw messages, keeps the arrays of raw messages, flow records and
// output order, and answers the exported message records from them.
//
// Its post-processor (post_processor.h) fills the flow records and the output order and keeps
// what else post-processing works out (counters, markers, names, call stacks); the texts of a
// message are rendered by MessageComments (message_comments.h), which only reads the list.
//
// The list is used by one thread at a time. Its operations never fail on corrupt trace: defects
// become error records, error marks, counters and hidden messages.
//
// The class lives in two files: set-up, block decoding and code access (message_list.cpp), and
// message records (message_records.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "code_source.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "decoder/post_processing/flow_record.h"
#include "large_array.h"
#include "decoder/post_processing/post_processor.h"
#include "trace_decoding/raw_message.h"
#include "zept_decoder.h"
#include "zept_types.h"

namespace zept {

class CZeptConfigRegs;
class CZeptDecoder;
class CZeptOtgbDecoder;
struct DeviceDescriptor;

// Least number of entries of the message arrays once they exist.
inline constexpr uint32_t min_message_capacity = 8192;
// Most entries of the raw array: its capacity is a 32-bit count.
inline constexpr uint32_t max_raw_capacity = 0xFFFFFFFFu;

// True for the DEBUG instruction a debugger writes into target memory: 16-bit, 32-bit, or (with
// `only_low` clear) 16-bit in the upper halfword of the instruction `code`.
bool is_debug_instruction(uint32_t code, bool only_low);

class MessageList {
public:
    // A list without decoders or arrays. `classifier` is the list's own instruction decoder
    // (owned; must not be null).
    explicit MessageList(std::unique_ptr<FlowClassifier> classifier);
    ~MessageList();

    MessageList(const MessageList&) = delete;
    MessageList& operator=(const MessageList&) = delete;

    // ----- set-up and decoding -----------------------------------------------------------------

    // Sets the list up for the configuration object's device: makes the trace decoders of its
    // generation and the trigger-bus decoder, reads the multiplexers, the time mode, the active
    // observation points and the program-flow settings of every CPU block, and makes the
    // post-processor forget the walk of every core. `config` is used during the call and kept for
    // message queries until release_config() or the next set-up; the list shares its ownership,
    // so that the messages of this set-up (and the rest of a recording) read the configuration
    // they were set up with, whatever replaces the caller's object meanwhile. `code` (not owned,
    // may be null: no code) is kept until the next set-up.
    void setup(std::shared_ptr<CZeptConfigRegs> config, CodeSource* code);
    // The same with an object the caller owns and keeps alive until release_config() or the next
    // set-up (not owned by the list).
    void setup(CZeptConfigRegs& config, CodeSource* code);

    // Sets the list up again (as setup) with the configuration object of its last set-up and
    // `code`: for post-processing the kept raw messages again with the configuration they were
    // decoded with, whatever object the caller holds now. False, changing nothing, when the list
    // holds no configuration object (no set-up yet, or release_config()).
    bool setup_again(CodeSource* code);

    // Forgets the configuration object of the last set-up; the caller calls it before that object
    // is destroyed or replaced. Until the next set-up, message queries leave out what they would
    // have read from it (trigger look-ups, trigger-bus sources), post-processing and block
    // decoding keep the recording-buffer settings read last.
    void release_config();

    // No raw and no output messages, trace markers reset (num_msg 0, the rest 0xFF bytes).
    // Capacities, arrays, decoders, error counters and the set-up stay.
    void reset();

    // Grows the raw array to at least max(count, 8192) entries when it holds fewer than count;
    // its contents are then dropped (the raw count becomes 0). std::bad_alloc when the memory runs
    // out, the array then empty.
    void reserve_raw(uint32_t count);

    // Decodes a TDR buffer (`bytes` bytes at data) with the channel-0 decoder into the raw array,
    // block by block. The blocks are counted from the stream's start: a buffer that continues the
    // stream of earlier calls since the set-up goes on in the block where the previous one ended,
    // and a block-end marker or, in the gap mode, an end of trace skips to the end of the stream's
    // block, also when that lies in a later buffer. An item that the buffer's end cuts stays with
    // the decoder for a further buffer of the stream and leaves no record (the last buffer of the
    // trace ends there). Reports the raw count and the decoder's fatal mark. Requires a set-up.
    // The raw array grows block by block as the messages fill it (make_raw_room); std::bad_alloc
    // when the memory runs out.
    void decode_tdr_blocks(const uint8_t* data, uint32_t bytes, uint32_t& raw_count,
                           uint8_t& fatal);

    // Decodes `blocks` QBRX blocks of 1024 bytes at data, each stream with its channel's decoder.
    // Each stream waits for its start frame and stops at its end of trace; both states go on from
    // the earlier calls since the set-up. `fresh`: the streams start here (as after a set-up).
    // An item cut by the buffer's end is kept as in decode_tdr_blocks. `data_ends`: the buffer is
    // the whole trace in one ascending sequence (a single decoding of a run, or of a wrapped
    // recording rotated); without it (a recording, or a single buffer whose sequence breaks) a
    // block whose sequence number does not follow the previous block's, also across calls, puts a
    // restart record (a gap) into each stream that started (also one that met its end of trace
    // before), which then waits for its next start frame. Requires a set-up. The raw array grows
    // as in decode_tdr_blocks.
    void decode_qbrx_blocks(const uint8_t* data, uint32_t blocks, uint32_t& raw_count,
                            uint8_t& fatal, bool fresh, bool data_ends);

    // Raw index of an output index, -1 when there is none.
    int32_t raw_index(uint32_t output_index) const;

    // ----- post-processing ---------------------------------------------------------------------

    // Runs the post-processor over the raw messages (PostProcessor::run) and writes the number of
    // output messages. Without `post_processing` every raw message is output, in raw order.
    void post_process(bool post_processing, uint32_t& output_count, bool setup);

    // The post-processor and what it worked out besides the flow records and the output order.
    PostProcessor& post_processor() { return post_; }
    const PostProcessor& post_processor() const { return post_; }

    // ----- message records (message_records.cpp) ----------------------------------------------

    // Fills `msg` for output index i. Returns i, or -1 (zero record, index 0xFFFFFFFF).
    int32_t get_msg(uint32_t i, zeptdl_msg_st& msg) const;

    // Fills `msg` for output index i whose raw index is r (below the raw count), as get_msg does
    // once the output list holds r at i; for the post-processor while it writes that list.
    void fill_msg(uint32_t i, uint32_t r, zeptdl_msg_st& msg) const;

    // Searches from ref.index forward or backward for the next message of ref's observation point
    // (any when 0) and message type (any when 0), ref's own index included. Returns its index, or
    // -1 (zero record, index 0xFFFFFFFF). `out` may be `ref` itself.
    int32_t find_msg(const zeptdl_msg_st& ref, zeptdl_msg_st& out, bool forward) const;

    // Fills the program-trace part of `msg` (msg_type, mt_ptu) for the program-trace message at
    // raw index r; the other fields stay as they were.
    void fill_ptu_view(uint32_t r, zeptdl_msg_st& msg) const;

    // True when the code of core `core` from `from` runs to `to` without a flow change other than
    // a direct branch (at most 4000 instructions are looked at; beyond them the answer is true).
    bool is_linear_code(uint8_t core, uint32_t from, uint32_t to) const;

    // True for a record that `related` may name: a raw message of this run or a record carried
    // from an earlier buffer (placed behind the raw messages).
    bool has_record(int32_t j) const {
        return j >= 0 && static_cast<uint32_t>(j) < raw_count_ + post_.carried_count();
    }

    // ----- code of the traced program (message_list.cpp) ---------------------------------------

    // Reads up to `length` bytes of code of core `core` at `address` from the code source (see
    // CodeSource::read_code); false, with both outputs 0, without a code source or code there.
    bool read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t& code,
                   uint64_t& provider_code) const;

    // Decodes the instruction of `code` with the list's classifier: `is_flow` tells whether it is
    // a flow instruction, `type` its zeptdl_flow_instr_type_et (ZEPTDL_FIT_NONE when it is none),
    // `offset` and `absolute` its branch target (0 and false when it is none). Returns its size.
    int decode_instruction(uint64_t code, int& type, int& offset, bool& absolute,
                           bool& is_flow) const;

    // The list's instruction decoder, for disassembly; its last decoding is its only state.
    FlowClassifier& classifier() const { return *classifier_; }

    // ----- read access -------------------------------------------------------------------------

    uint32_t raw_count() const { return raw_count_; }
    uint32_t output_count() const { return output_count_; }
    uint32_t raw_capacity() const { return static_cast<uint32_t>(raw_.size()); }
    uint32_t flow_capacity() const { return static_cast<uint32_t>(flow_.size()); }
    const RawMessage* raw() const { return raw_.get(); }
    const FlowRecord* flow() const { return flow_.get(); }
    const uint32_t* output_order() const { return output_order_.get(); }
    const OpointSlot& opoint_slot(uint32_t k) const { return opoint_slots_[k & 15]; }
    uint32_t device_type() const { return device_type_; }
    uint32_t generation() const { return generation_; }
    uint32_t cpu_count() const { return cpu_count_; }
    uint32_t cpu_block_count() const { return cpu_block_count_; }
    bool is_mini() const { return mini_ != 0; }
    // Time mode of the set-up's configuration (ZCTRL_TIME_*).
    uint32_t time_mode() const { return time_mode_; }
    const DeviceDescriptor* descriptor() const { return descriptor_; }
    // Profile of the kind of trace module the set-up decodes (that of no module before a set-up).
    const TraceModuleProfile& module_profile() const { return *profile_; }
    // The profile that serves the device (device_profile): its module's, or for a device without
    // a module that of its chip generation's full module.
    const TraceModuleProfile& device_profile() const { return *device_profile_; }
    CodeSource* code_source() const { return code_; }
    // Configuration object of the last set-up, null after release_config().
    CZeptConfigRegs* config() const { return config_.get(); }
    const zctrl_recbuf_ctrl_st& recbuf() const { return recbuf_; }
    // Whether the last post-processing filtered and ordered the output (else: every raw message).
    bool post_processing() const { return post_processing_ != 0; }
    CZeptDecoder* decoder(uint32_t channel) const {
        return channel < 2 ? decoders_[channel].get() : nullptr;
    }
    CZeptOtgbDecoder* otgb_decoder() const { return otgb_decoder_.get(); }

    // Replaces the raw messages by `count` copies from `records` (the raw array grows as needed).
    // For the decoder context's replay of kept messages and for tests of single passes.
    void assign_raw(const RawMessage* records, uint32_t count);

    // ----- written by the post-processor -------------------------------------------------------

    // The arrays for writing: the raw messages (the post-processor places the records it carries
    // behind them), the flow records and the output order.
    RawMessage* mutable_raw() { return raw_.get(); }
    FlowRecord* mutable_flow() { return flow_.get(); }
    uint32_t* mutable_output_order() { return output_order_.get(); }
    void set_output_count(uint32_t count) { output_count_ = count; }

    // Makes the flow and output arrays hold the raw messages and the carried records behind them
    // (the output array one place more). Their contents are dropped when they grow. std::bad_alloc
    // when the memory runs out, both arrays then empty (flow_capacity() 0).
    void ensure_flow_capacity();

    // Grows the raw array to at least max(count, 8192) entries, keeping the raw messages.
    void grow_raw_keeping(uint32_t count);

    // Reads the configuration object's registers again and, from them, the recording-buffer
    // settings and the trigger-bus decoder's set-up; nothing after release_config().
    void refresh_from_config();

private:
    // ----- message records (message_records.cpp) -----
    void fill_data_view(uint32_t r, zeptdl_msg_st& msg) const;
    void fill_pair_view(uint32_t r, zeptdl_msg_st& msg) const;
    void fill_sideband(const RawMessage& m, zeptdl_msg_st& msg) const;
    void fill_watch_view(uint32_t i, uint32_t r, zeptdl_msg_st& msg) const;
    void fill_sequence(uint8_t core, uint32_t first, uint32_t last, bool continued,
                       zeptdl_msg_st& msg) const;

    // ----- block decoding (message_list.cpp) -----
    void refresh_recbuf();
    // Makes room for `count` more raw messages behind the raw count, keeping those before it: the
    // raw array grows as the decoding fills it (doubled at each step), so that it takes memory by
    // the messages a trace holds, not by its size. False, changing nothing, when the array would
    // pass max_raw_capacity; std::bad_alloc (the array kept) when the memory runs out.
    bool make_raw_room(uint32_t count);

    // Where a continuous decoding stands in the trace stream between two of the caller's buffers:
    // the caller cuts the stream at any whole KB, while block ends, ends of trace and stream
    // starts are the stream's own. Cleared at every set-up.
    struct StreamPosition {
        uint32_t tdr_block_offset = 0;  // bytes of the current TDR block that earlier buffers held
        uint8_t tdr_skip_block = 0;    // the rest of that block is skipped (block-end marker, or an
                                       // end of trace in the gap mode)
        uint8_t tdr_ended = 0;         // the stream ended (end of trace outside the gap mode)
        uint8_t qbrx_started[2] = {};  // QBRX stream s met its start frame
        uint8_t qbrx_ended[2] = {};    // QBRX stream s met its end of trace
        uint8_t qbrx_sequence_known = 0;  // a QBRX block of the recording was decoded
        uint16_t qbrx_next_sequence = 0;  // the sequence number that follows that block's
    };

    // Arrays: allocated without initialisation (only the used entries are ever read), kept across
    // decodings and grown only. The output array has one place more than the flow array.
    LargeArray<RawMessage> raw_;
    LargeArray<FlowRecord> flow_;
    LargeArray<uint32_t> output_order_;
    uint32_t raw_count_ = 0;
    uint32_t output_count_ = 0;
    uint8_t post_processing_ = 0;

    // Set-up.
    uint8_t opoint_param_[256] = {};
    uint32_t device_type_ = 0;
    const DeviceDescriptor* descriptor_ = nullptr;
    uint32_t generation_ = 0;
    const TraceModuleProfile* profile_ = &trace_module_profile(TraceModuleKind::none);
    const TraceModuleProfile* device_profile_ = &trace_module_profile(TraceModuleKind::none);
    uint32_t zept_version_ = 0;
    uint32_t cpu_count_ = 0;
    uint32_t cpu_block_count_ = 0;
    uint8_t mini_ = 0;
    std::unique_ptr<CZeptDecoder> decoders_[2];
    CodeSource* code_ = nullptr;
    std::shared_ptr<CZeptConfigRegs> config_;
    std::unique_ptr<CZeptOtgbDecoder> otgb_decoder_;
    zctrl_recbuf_ctrl_st recbuf_{};
    uint32_t time_mode_ = 0;
    OpointSlot opoint_slots_[opoint_slot_count] = {};

    // Block decoding.
    StreamPosition stream_;

    std::unique_ptr<FlowClassifier> classifier_;

    // Answers of is_linear_code, by (core, from, to): reading every message asks the same
    // questions again. They hold for the code source's revision linear_revision_ only. A cache of
    // the const queries, hence mutable.
    struct LinearAnswer {
        uint32_t from;
        uint32_t to;
        uint8_t core;
        uint8_t valid;
        uint8_t answer;
    };
    static constexpr uint32_t linear_cache_size = 4096;
    std::unique_ptr<LinearAnswer[]> linear_cache_;
    mutable uint32_t linear_revision_ = 0;
    void forget_linear_answers() const;

    // Last: it reads the set-up above when it is made.
    PostProcessor post_;
};

}  // namespace zept
