// MessageList: everything one decoding produces. It holds the raw messages that the per-channel
// trace decoders parse from the trace bytes, the flow records and the output order that
// post-processing builds from them, the error counters and trace markers, and the set-up of the
// configured device (decoders, trigger-bus decoder, table of traced cores).
//
// The list is used by one thread at a time. Its operations never fail on corrupt trace: defects
// become error records, error marks, counters and hidden messages.
//
// Parts of the class live in several files, one per stage: block decoding (message_list.cpp),
// post-processing and time order (post_processing.cpp), program-flow reconstruction
// (flow_reconstruction.cpp), call and status tracking (call_tracking.cpp), the output filter and
// context-save detection (output_filter.cpp), message records (message_records.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "code_source.h"
#include "flow_record.h"
#include "large_array.h"
#include "message_text_record.h"
#include "name_table.h"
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

// JTAG id of the QV3Fx A-step device, whose bus status and sideband words have their own rules.
inline constexpr uint32_t device_qv3fx_a = 0x1021E083u;

// Raw id of the decoding-error record that stands for a message cut off by the end of the data.
inline constexpr uint16_t raw_id_incomplete_message = 0xE0F3;

// True for the DEBUG instruction a debugger writes into target memory: 16-bit, 32-bit, or (with
// `only_low` clear) 16-bit in the upper halfword.
bool is_debug_instruction(uint32_t w, bool only_low);

class MessageList {
public:
    static constexpr uint32_t opoint_slot_count = 16;
    static constexpr uint32_t channel_count_max = 2;

    // A list without decoders or arrays. `classifier` is the list's own instruction decoder
    // (owned; must not be null).
    explicit MessageList(std::unique_ptr<FlowClassifier> classifier);
    ~MessageList();

    MessageList(const MessageList&) = delete;
    MessageList& operator=(const MessageList&) = delete;

    // ----- set-up and decoding -----------------------------------------------------------------

    // Sets the list up for the configuration object's device: makes the trace decoders of its
    // generation and the trigger-bus decoder, reads the multiplexers, the time mode, the active
    // observation points and the program-flow settings of every CPU block. `config` is used
    // during the call and kept (not owned) for message queries until release_config() or the
    // next set-up; `code` (not owned, may be null: no code) is kept until the next set-up.
    void setup(CZeptConfigRegs& config, CodeSource* code);

    // Forgets the configuration object of the last set-up; the caller calls it before that object
    // is destroyed or replaced. Until the next set-up, message queries leave out what they would
    // have read from it (trigger look-ups, trigger-bus sources), post-processing and block
    // decoding keep the recording-buffer settings read last.
    void release_config();

    // No raw and no output messages, trace markers reset (num_msg 0, the rest 0xFF bytes).
    // Capacities, arrays, decoders, error counters and the set-up stay.
    void reset();

    // Grows the raw array to at least max(count, 8192) entries when it holds fewer than count;
    // its contents are then dropped.
    void reserve_raw(uint32_t count);

    // Decodes a TDR buffer (`bytes` bytes at data) with the channel-0 decoder into the raw array,
    // block by block. The blocks are counted from the stream's start: a buffer that continues the
    // stream of earlier calls since the set-up goes on in the block where the previous one ended,
    // and a block-end marker or, in the gap mode, an end of trace skips to the end of the stream's
    // block, also when that lies in a later buffer. `data_ends`: the buffer is the end of the
    // trace (a single decoding); a message that is then still incomplete becomes a decoding-error
    // record (a time count or a skip cut there leaves none: they carry no message). Reports the
    // raw count and the decoder's fatal mark. Requires a set-up.
    void decode_tdr_blocks(const uint8_t* data, uint32_t bytes, uint32_t& raw_count, uint8_t& fatal, bool data_ends);

    // Decodes `blocks` QBRX blocks of 1024 bytes at data, each stream with its channel's decoder.
    // Each stream waits for its start frame and stops at its end of trace; both states go on from
    // the earlier calls since the set-up. `fresh`: the streams start here (as after a set-up).
    // `data_ends` as for decode_tdr_blocks. Requires a set-up.
    void decode_qbrx_blocks(const uint8_t* data, uint32_t blocks, uint32_t& raw_count, uint8_t& fatal, bool fresh,
                            bool data_ends);

    // Raw index of an output index, -1 when there is none.
    int32_t raw_index(uint32_t output_index) const;

    // ----- post-processing ---------------------------------------------------------------------

    // Runs every pass over the raw messages and writes the number of output messages. `setup`
    // resets the running state (counters, markers, time lines, call stacks). Without it the raw
    // messages continue the stream of the earlier runs: each core's walk, its previous
    // program-trace message, each source's previous status message and the count of records
    // before this buffer go on from where the previous run left them.
    void post_process(bool post_processing, uint32_t& output_count, bool setup);

    // Sets every error counter to 0.
    void clear_error_counters() { error_counters_ = zeptdl_error_counter_st{}; }

    // Recomputes sum_of_all and returns the error counters (owned by the list).
    const zeptdl_error_counter_st* get_error_counter();

    // The trace markers (owned by the list).
    const zeptdl_trace_marker_st* trace_markers() const { return &trace_markers_; }

    // ----- message records ---------------------------------------------------------------------

    // Fills `msg` for output index i. Returns i, or -1 (zero record, index 0xFFFFFFFF).
    int32_t get_msg(uint32_t i, zeptdl_msg_st& msg);

    // Searches from ref.index forward or backward for the next message of ref's observation point
    // (any when 0) and message type (any when 0), ref's own index included. Returns its index, or
    // -1 (zero record, index 0xFFFFFFFF). `out` may be `ref` itself.
    int32_t find_msg(const zeptdl_msg_st& ref, zeptdl_msg_st& out, bool forward);

    // True when the code of core `core` from `from` runs to `to` without a flow change other than
    // a direct branch (at most 4000 instructions are looked at; beyond them the answer is true).
    bool is_linear_code(uint8_t core, uint32_t from, uint32_t to);

    // ----- message texts (message_comments.cpp, sequence_listing.cpp) -------------------------

    // Fills `rec` with the text columns of output message i. With `line_count` (in: the line
    // limit, 0 for the largest; out: the listing's line count, at least 1) the listing of a
    // program-trace message is built as well and the record is kept for listing_line. With
    // `listing`, it receives the listing when that has lines, else null. An index without a
    // message gives the comment "ERROR no msg available" and nothing else.
    void format_msg(uint32_t i, MessageTextRecord& rec, uint32_t* line_count, const Listing** listing);

    // Line `line` of the listing built last: the record kept by format_msg with its address,
    // symbol, symbol-offset and comment columns replaced by that line's texts. The kept record
    // itself when no listing lines were built; all columns empty for a line beyond the listing.
    void listing_line(uint32_t i, uint32_t line, MessageTextRecord& out);

    // ----- read access -------------------------------------------------------------------------

    uint32_t raw_count() const { return raw_count_; }
    uint32_t output_count() const { return output_count_; }
    uint32_t raw_capacity() const { return raw_capacity_; }
    uint32_t flow_capacity() const { return flow_capacity_; }
    const RawMessage* raw() const { return raw_.get(); }
    const FlowRecord* flow() const { return flow_.get(); }
    const uint32_t* output_order() const { return output_order_.get(); }
    const OpointSlot& opoint_slot(uint32_t k) const { return opoint_slots_[k & 15]; }
    const CallStack& call_stack(uint32_t k) const { return call_stacks_[k & 15]; }
    const NameTable& names() const { return names_; }
    // Name of a flow record's function (null when none).
    const char* function_name(const FlowRecord& f) const { return names_.name(f.function_name); }
    const char* callee_name(const FlowRecord& f) const { return names_.name(f.callee_name); }
    uint32_t device_type() const { return device_type_; }
    uint32_t generation() const { return generation_; }
    uint32_t cpu_block_count() const { return cpu_block_count_; }
    const DeviceDescriptor* descriptor() const { return descriptor_; }
    CodeSource* code_source() const { return code_; }
    // Configuration object of the last set-up, null after release_config().
    CZeptConfigRegs* config() const { return config_; }
    const zctrl_recbuf_ctrl_st& recbuf() const { return recbuf_; }
    bool post_processing() const { return post_processing_ != 0; }
    bool has_gaps() const { return has_gaps_ != 0; }
    bool times_complete() const { return times_complete_ != 0; }
    // Tick time of the message output before the first one of this run: the last output message
    // of the earlier buffers of a continuous decoding; -1 when there is none (after a reset).
    int64_t time_before_first() const { return time_before_first_; }
    CZeptDecoder* decoder(uint32_t channel) const { return channel < 2 ? decoders_[channel].get() : nullptr; }
    CZeptOtgbDecoder* otgb_decoder() const { return otgb_decoder_.get(); }

    // Replaces the raw messages by `count` copies from `records` (the raw array grows as needed).
    // For the decoder context's replay of kept messages and for tests of single passes.
    void assign_raw(const RawMessage* records, uint32_t count);

private:
    // ----- post-processing passes (post_processing.cpp) -----
    void reset_running_state();
    void count_pass();
    void time_pass();
    void order_by_time();
    void trace_marker_pass();
    void data_address_pass();
    void index_core_records();

    // ----- program-flow reconstruction (flow_reconstruction.cpp) -----
    // Result of one code look-up of a reconstruction step.
    struct Lookup {
        CodeSymbol symbol;
        uint64_t code;
        uint64_t provider_code;
        void clear() { *this = Lookup{}; }
    };
    // Raw indices of core k's program-trace records (class 192 of the slot's point), in raw order.
    const uint32_t* core_records_begin(uint32_t k) const { return output_order_.get() + core_begin_[k]; }
    const uint32_t* core_records_end(uint32_t k) const { return output_order_.get() + core_begin_[k + 1]; }
    void reconstruct_core_flow(uint32_t k);
    void reconstruct_ptu_message(uint32_t k, uint32_t j);
    bool fetch_ip(uint32_t k, uint32_t j, uint32_t a, Lookup& l);
    bool locate_flow_instruction(uint32_t k, uint32_t j, uint32_t a, uint8_t kind, Lookup& l);
    bool walk_sequence(uint32_t k, uint32_t j, uint32_t s, uint32_t n, Lookup& l);
    bool walk_empty_sequence(uint32_t k, uint32_t j, uint32_t s, Lookup& l);
    bool reconstruct_ip_end(uint32_t k, uint32_t j, uint32_t s, uint32_t n, Lookup& l);
    void reconstruct_cft_increment(uint32_t k, uint32_t j, Lookup& l);
    void classify_sequence_end(uint32_t k, uint32_t j, uint64_t code);
    void count_flow_error(uint32_t j);
    void drop_record(uint32_t j);
    void hide_empty_increments(uint32_t k);
    void code_symbol(uint32_t k, uint32_t address, uint8_t length, Lookup& l);
    bool read_code(uint32_t k, uint32_t address, uint8_t length, uint64_t& code, uint64_t& provider_code);
    int decode(uint64_t code, int& type, int& offset, bool& absolute, bool& is_flow);
    bool first_of_opoint(uint32_t k) const;

    // ----- call and status tracking (call_tracking.cpp) -----
    void link_status_messages();
    void track_calls(uint32_t k);
    void mark_cft_record(uint32_t k, uint32_t j);
    void push_call(uint32_t k, uint32_t j);
    void pop_cft_return(uint32_t k, uint32_t j);
    void pop_flow_return(uint32_t k, uint32_t j);

    // ----- output filter and context saves (output_filter.cpp) -----
    struct CsaBurst {
        uint8_t kind;
        uint8_t source;
        uint8_t members;  // bit n: member n seen
        uint32_t frame;
        uint32_t records[4];
    };
    void filter_output(bool setup);
    void detect_context_saves();
    void hide_before_time_stamp(int64_t a);
    void rebase_channel_ticks(uint32_t c);
    void hide_gap_repeats(uint32_t a);
    void hide_duplicate_time_stamps();
    void hide_suspend_status(uint32_t j);
    void hide_record(uint32_t j) { flow_[j].flags |= FLOW_HIDDEN; }
    bool csa_burst_start(uint32_t j, CsaBurst& burst) const;
    int csa_burst_member(uint32_t j, CsaBurst& burst) const;
    int csa_normalised_kind(uint32_t j) const;

    // ----- message records (message_records.cpp) -----
    void fill_data_view(uint32_t r, zeptdl_msg_st& msg);
    void fill_pair_view(uint32_t r, zeptdl_msg_st& msg);
    void fill_sideband(const RawMessage& m, zeptdl_msg_st& msg) const;
    void fill_watch_view(uint32_t i, uint32_t r, zeptdl_msg_st& msg);
    void fill_ptu_view(uint32_t r, zeptdl_msg_st& msg);
    void fill_sequence(uint8_t core, uint32_t first, uint32_t last, bool continued, zeptdl_msg_st& msg);

    // ----- message texts (message_comments.cpp, sequence_listing.cpp) -----
    uint8_t text_core(uint8_t source) const;
    void format_data_comment(uint32_t r, MessageTextRecord& rec);
    void format_csa_comment(uint32_t r, MessageTextRecord& rec, uint32_t& w);
    void format_task_state(uint32_t r, MessageTextRecord& rec);
    void format_flow_comment(uint32_t r, MessageTextRecord& rec, bool listing);
    void format_cft_comment(uint32_t r, MessageTextRecord& rec, bool listing);
    void format_flow_operation(uint32_t r, MessageTextRecord& rec);
    void format_ip_line(uint32_t r, uint32_t a, MessageTextRecord& rec);
    void format_stream_state(uint32_t r, MessageTextRecord& rec);
    void list_call_lines(uint32_t r, MessageTextRecord& rec, uint32_t t);
    void list_sequence_lines(uint32_t r, uint32_t first, uint32_t last);

    // ----- state carried between the buffers of a continuous decoding (carried_state.cpp) -----
    void reset_carried_state();
    void resume_carried_state();
    void keep_carried_state();
    uint32_t place_carried_record(uint32_t c);
    void grow_raw_keeping(uint32_t count);
    // True for a record that `related` may name: a raw message of this run or a record carried
    // from an earlier buffer (placed behind the raw messages).
    bool has_record(int32_t j) const { return j >= 0 && static_cast<uint32_t>(j) < raw_count_ + context_count_; }
    // True when raw index j is core k's trace start (found in this buffer).
    bool is_trace_start(uint32_t k, uint32_t j) const
    {
        const OpointSlot& s = opoint_slots_[k & 15];
        return !s.started_earlier && s.first_index == static_cast<int32_t>(j);
    }

    // ----- block decoding (message_list.cpp) -----
    void refresh_recbuf();
    void append_incomplete_record(uint32_t channel, uint32_t position, uint32_t& room_left);
    void ensure_flow_capacity();

    // Where a continuous decoding stands in the trace stream between two of the caller's buffers:
    // the caller cuts the stream at any whole KB, while block ends, ends of trace and stream
    // starts are the stream's own. Cleared at every set-up.
    struct StreamPosition {
        uint32_t tdr_block_offset = 0;  // bytes of the current TDR block that earlier buffers held
        uint8_t tdr_skip_block = 0;     // the rest of that block is skipped (block-end marker, or an
                                        // end of trace in the gap mode)
        uint8_t tdr_ended = 0;          // the stream ended (end of trace outside the gap mode)
        uint8_t qbrx_started[2] = {};   // QBRX stream s met its start frame
        uint8_t qbrx_ended[2] = {};     // QBRX stream s met its end of trace
    };

    // Arrays: allocated without initialisation (only the used entries are ever read), kept across
    // decodings and grown only.
    LargeArray<RawMessage> raw_;
    LargeArray<FlowRecord> flow_;
    LargeArray<uint32_t> output_order_;
    // During the per-core passes of post-processing the output array holds the raw indices of
    // every traced core's records, core after core (core k's from core_begin_[k] to
    // core_begin_[k + 1]): the passes walk these instead of the whole raw array. The output filter
    // writes the output list over them afterwards. The array has flow_capacity_ + 1 places.
    uint32_t core_begin_[opoint_slot_count + 1] = {};
    uint32_t raw_count_ = 0;
    uint32_t output_count_ = 0;
    uint32_t raw_capacity_ = 0;
    uint32_t flow_capacity_ = 0;
    uint8_t opoint_param_[256] = {};
    uint8_t post_processing_ = 0;
    uint8_t has_gaps_ = 0;
    uint32_t device_type_ = 0;
    const DeviceDescriptor* descriptor_ = nullptr;
    uint32_t generation_ = 0;
    uint32_t zept_version_ = 0;
    uint32_t cpu_count_ = 0;
    uint32_t cpu_block_count_ = 0;
    uint8_t mini_ = 0;
    std::unique_ptr<CZeptDecoder> decoders_[2];
    CodeSource* code_ = nullptr;
    CZeptConfigRegs* config_ = nullptr;
    std::unique_ptr<CZeptOtgbDecoder> otgb_decoder_;
    zctrl_recbuf_ctrl_st recbuf_{};
    OpointSlot opoint_slots_[opoint_slot_count] = {};

    // Running state of post-processing.
    uint8_t task_qualified_time_ = 0;
    uint8_t time_stamp_seen_ = 0;
    uint8_t time_delta_seen_ = 0;
    uint8_t times_complete_ = 0;
    uint8_t ended_with_end_of_trace_ = 0;
    int32_t channel_count_[2] = {};
    int32_t channel_first_[2] = {-1, -1};
    int32_t channel_first_time_stamp_[2] = {-1, -1};
    int64_t channel_tick_[2] = {};
    uint8_t timing_on_ = 1;  // the time pass's timing switch (task-qualified time), kept between runs
    int32_t last_ptu_index_[opoint_slot_count] = {};
    // The status pass's table: per observation point the raw index of its last status message, -1
    // none. Kept at the end of a run for the next buffer.
    int32_t status_last_[256] = {};
    // Records that a later buffer refers to, copied at the end of every run: per core its last
    // reconstructed program-trace message (entries 0-15), per observation point its last status
    // message (entries 16-271). A run without reset places the valid ones behind its raw messages
    // (from raw index raw_count_ on), where `related` names them like any other record.
    struct CarriedRecord {
        RawMessage raw;
        FlowRecord flow;
        uint8_t valid;
    };
    static constexpr uint32_t carried_capacity = opoint_slot_count + 256;
    std::unique_ptr<CarriedRecord[]> carried_;
    uint32_t context_count_ = 0;  // carried records placed behind the raw messages in this run
    uint64_t stream_base_ = 0;    // raw messages of the earlier runs since the last reset
    int64_t time_before_first_ = -1;  // see time_before_first()
    int64_t last_output_time_ = -1;   // tick time of the last output message since the last reset
    uint8_t watch7_hidden_ = 0;   // the stream's first records held a watch-7 message of the time
                                  // unit that was hidden (set from the start for a mini module)
    // The time stamps among the stream's first 20 records, as far as examined.
    struct FirstTimeStamps {
        uint8_t seen = 0;     // the first one with a nonzero value was met
        uint8_t channel = 0;  // its channel
        uint32_t value = 0;   // its value
        uint8_t done = 0;     // the second one was met: the examination has ended
    };
    FirstTimeStamps first_time_stamps_;
    StreamPosition stream_;
    std::unique_ptr<CallStack[]> call_stacks_;
    uint32_t time_mode_ = 0;
    zeptdl_error_counter_st error_counters_{};
    zeptdl_trace_marker_st trace_markers_{};

    std::unique_ptr<FlowClassifier> classifier_;
    NameTable names_;

    // Answers of is_linear_code, by (core, from, to): reading every message asks the same
    // questions again. They hold for the code source's revision linear_revision_ only.
    struct LinearAnswer {
        uint32_t from;
        uint32_t to;
        uint8_t core;
        uint8_t valid;
        uint8_t answer;
    };
    static constexpr uint32_t linear_cache_size = 4096;
    std::unique_ptr<LinearAnswer[]> linear_cache_;
    uint32_t linear_revision_ = 0;
    void forget_linear_answers();

    // Text state: the record of the last format_msg with a line count, and its listing.
    std::unique_ptr<MessageTextRecord> cached_record_;
    std::unique_ptr<Listing> listing_;
};

}  // namespace zept
