// PostProcessor: the passes that turn the raw messages of a message list into flow records and
// the output list: the time lines, the links between status messages, the program flow of every
// traced core (instruction addresses, flow types, covering functions), call depths, the output
// filter, context saves, the order by time, the trace markers and the error counters. It keeps
// the running state of these passes, which a continuous decoding carries from one buffer to the
// next, and the names of the functions that flow records refer to.
//
// Each message list owns one (MessageList::post_process runs it). It reads the list's set-up and
// raw messages, writes the list's flow records and output order, and keeps every other result
// itself: the readers of a message (records, texts) ask it through the const accessors below.
// Used by one thread at a time, like its list. Corrupt trace never makes a pass fail: defects
// become error marks, counters and hidden messages.
//
// The passes live in one file per stage: the driver, the walks over the whole raw array that
// count, index core records, give times and link status messages, the data-address pass and the
// ordering by time (post_processing.cpp), program-flow reconstruction (flow_reconstruction.cpp),
// call tracking (call_tracking.cpp), the output filter with context-save detection and trace
// markers (output_filter.cpp), and the state carried between the buffers of a continuous
// decoding (carried_state.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/code_source.h"
#include "flow_record.h"
#include "name_table.h"
#include "trace_decoding/raw_message.h"
#include "zept_decoder.h"

namespace zept {

class MessageList;

class PostProcessor {
public:
    static constexpr uint32_t channel_count_max = 2;
    // Records that a later buffer refers to, copied at the end of every run: per core its last
    // reconstructed program-trace message (entries 0-15), per observation point its last status
    // message (entries 16-271). The list keeps room for them behind its raw messages.
    static constexpr uint32_t carried_capacity = opoint_slot_count + 256;

    // A post-processor of `list` (kept, not owned; the list owns the post-processor), with no
    // running state.
    explicit PostProcessor(MessageList& list);
    ~PostProcessor();

    PostProcessor(const PostProcessor&) = delete;
    PostProcessor& operator=(const PostProcessor&) = delete;

    // Runs every pass over the list's raw messages and sets the list's output count; the list's
    // post-processing switch (MessageList::post_processing) tells whether the output is filtered
    // and ordered or every raw message in raw order. `setup` resets the running state (counters,
    // markers, time lines, call stacks, carried records) and refreshes the list's recording-buffer
    // settings from its configuration object. Without it the raw messages continue the stream of
    // the earlier runs: each core's walk, its previous program-trace message, each source's
    // previous status message and the count of records before this buffer go on from where the
    // previous run left them.
    void run(bool setup);

    // Forgets where the walk of every core stands (trace starts, virtual machines, the state
    // carried between buffers); the list's set-up calls it.
    void forget_core_walks();

    // No records carried into the list's raw array, trace markers reset (num_msg 0, the rest 0xFF
    // bytes); the list's reset calls it. The running state stays for the next buffer.
    void forget_output();

    // Keeps the running state as it stands before a run of a continuous decoding, with that run's
    // `setup` flag, so that the run can be made again over the same raw messages.
    void save_state_before_run(bool setup);
    // Puts the state kept by save_state_before_run back and returns the kept `setup` flag: a run
    // with it over the same raw messages starts where the kept run started (false when nothing
    // was kept since the post-processor was made).
    bool restore_state_before_run();
    // Keeps the running state as a run left it, and puts it back (the trace markers, which
    // describe the output list, excepted): a re-run without post-processing then leaves the state
    // that a run with it gives, which the next buffer of a recording goes on from.
    void save_state_after_run();
    void restore_state_after_run();

    // Whether the runs belong to a continuous decoding (a recording), where a repeated gap hides
    // only the records that repeat it; false for single decodings.
    void set_continuous(bool continuous) { continuous_ = continuous ? 1 : 0; }

    // Sets every error counter to 0.
    void clear_error_counters() { error_counters_ = zeptdl_error_counter_st{}; }
    // The error counters as they stand, and back to such a state.
    const zeptdl_error_counter_st& error_counters() const { return error_counters_; }
    void set_error_counters(const zeptdl_error_counter_st& counters) { error_counters_ = counters; }

    // Recomputes sum_of_all and returns the error counters (owned by the post-processor).
    const zeptdl_error_counter_st* get_error_counter();

    // The trace markers (owned by the post-processor).
    const zeptdl_trace_marker_st* trace_markers() const { return &trace_markers_; }

    // ----- results of the last run, for the readers of its messages ---------------------------

    const CoreWalk& core_walk(uint32_t k) const { return walks_[k & 15]; }
    const CallStack& call_stack(uint32_t k) const { return call_stacks_[k & 15]; }
    const NameTable& names() const { return names_; }
    // Name of a flow record's function (null when none).
    const char* function_name(const FlowRecord& f) const { return names_.name(f.function_name); }
    const char* callee_name(const FlowRecord& f) const { return names_.name(f.callee_name); }
    // True when `raw_index` is the trace start of core `core` (found in this buffer).
    bool is_trace_start(uint32_t core, uint32_t raw_index) const {
        const CoreWalk& w = walks_[core & 15];
        return !w.started_earlier && w.first_index == static_cast<int32_t>(raw_index);
    }
    // Records carried from earlier buffers and placed behind the raw messages in the last run.
    uint32_t carried_count() const { return context_count_; }
    bool has_gaps() const { return has_gaps_ != 0; }
    bool times_complete() const { return times_complete_ != 0; }
    bool time_stamp_seen() const { return time_stamp_seen_ != 0; }
    bool time_delta_seen() const { return time_delta_seen_ != 0; }
    bool task_qualified_time() const { return task_qualified_time_ != 0; }
    // Tick time of the message output before the first one of this run: the last output message
    // of the earlier buffers of a continuous decoding; -1 when there is none (after a reset).
    int64_t time_before_first() const { return time_before_first_; }
    // The tick time that the relative times (time_r texts) of the last run's messages count from:
    // that of the message that triggered recording, found in this run or in an earlier buffer of
    // the recording, unless it is the recording's first output message; else 0. -1 when that
    // message has no time.
    int64_t time_base() const;

private:
    // ----- driver and whole-list passes (post_processing.cpp) -----
    void reset_running_state();
    // Fills slot_of_ from the list's table of traced cores; true when more than one slot takes
    // records (several cores are traced).
    bool map_core_slots();
    // Counts each slot's records: core_begin_.
    void count_core_records();
    // Sets time_delta_seen_ when a record carries time.
    void find_time_delta();
    // The walk over the raw messages: indexes each core's records (from core_begin_ when
    // `several_cores`; else it sets core_begin_), counts the error and gap records, clears every
    // flow record and gives it its time, and links the status messages.
    void time_and_status_pass(bool several_cores);
    void order_by_time();
    void data_address_pass();

    // ----- program-flow reconstruction (flow_reconstruction.cpp) -----
    // Result of one code look-up of a reconstruction step.
    struct Lookup {
        CodeSymbol symbol;
        uint64_t code;
        uint64_t provider_code;
        void clear() { *this = Lookup{}; }
    };
    // Each helper works on one core by its slot index `core` (0-15) and, where it takes one, on
    // the record at `raw_index` of the raw messages and flow records.
    // The raw indices of the core's program-trace records (class 192 of the slot's point), in raw
    // order; needs the time and status pass (or count_core_records) of this run.
    const uint32_t* core_records_begin(uint32_t core) const {
        return output_order_ + core_begin_[core];
    }
    const uint32_t* core_records_end(uint32_t core) const {
        return output_order_ + core_begin_[core + 1];
    }
    // Needs the time and status pass; finds the core's trace start, hides the resynchronisation
    // after a FIFO overrun, reconstructs each program-trace message, marks records inside an
    // interrupt service, counts the error marks and keeps the walk for the next buffer.
    void reconstruct_core_flow(uint32_t core);
    // Needs a program-trace message; links it to the core's previous one and sets its addresses,
    // flow type, target, covering function and error mark; it becomes the core's previous one.
    void reconstruct_ptu_message(uint32_t core, uint32_t raw_index);
    // An IP outside call-flow mode: true with the record's address = `address` and `lookup` its
    // code when the code there is known; false otherwise.
    bool fetch_ip(uint32_t core, uint32_t raw_index, uint32_t address, Lookup& lookup);
    // The flow instruction of message kind `kind` (0: the jump after a call or return) that ends
    // right before `next_address`: true with the record's address = its start and `lookup` its
    // code; false with WCED or EIAA on the record, unless the trace start excuses missing code.
    bool locate_flow_instruction(uint32_t core, uint32_t raw_index, uint32_t next_address,
                                 uint8_t kind, Lookup& lookup);
    // Steps over the instructions of `length` bytes from `start`: true with the record's address
    // = the last one and `lookup` its code when one ends exactly there; false otherwise (EIAA on
    // the record when the sizes overshoot outside the BROM window). `start` 0: false.
    bool walk_sequence(uint32_t core, uint32_t raw_index, uint32_t start, uint32_t length,
                       Lookup& lookup);
    // A sequence of no bytes at `start`: the record's address = `start` for an IP end; else the
    // flow instruction right after a plain one at `start`, or the one at `start`; `lookup` its
    // code; false when there is no code at `start`.
    bool walk_empty_sequence(uint32_t core, uint32_t raw_index, uint32_t start, Lookup& lookup);
    // An IP-end message of `length` bytes from `start`; in call-flow mode an IP right before it
    // gives the start and is dropped; false and hidden inside the BROM window, else walk_sequence.
    bool reconstruct_ip_end(uint32_t core, uint32_t raw_index, uint32_t start, uint32_t length,
                            Lookup& lookup);
    // An increment in call-flow mode, hidden; after a call or return message it follows the jump
    // there to the call or return instruction, which the earlier record then shows (unhidden).
    void reconstruct_cft_increment(uint32_t core, uint32_t raw_index, Lookup& lookup);
    // Needs the record's address; sets its flow type and target from the instruction `code` found
    // there and the message kind.
    void classify_sequence_end(uint32_t core, uint32_t raw_index, uint64_t code);
    // Adds the record's error mark to the error counters.
    void count_flow_error(uint32_t raw_index);
    // Hides the record and clears its error mark, which then counts for nothing.
    void drop_record(uint32_t raw_index);
    // Needs the core's reconstruction; outside call-flow mode hides each increment of 0 bytes
    // right before a status message of the core (within nine records), and the IP it followed.
    void hide_empty_increments(uint32_t core);
    // `lookup` cleared, then the code source's symbol and code of `length` bytes at `address`
    // (nothing more without a code source).
    void code_symbol(uint32_t core, uint32_t address, uint8_t length, Lookup& lookup);
    // True when no earlier slot traces the core's observation point (later slots are skipped).
    bool first_of_opoint(uint32_t core) const;

    // ----- call tracking (call_tracking.cpp) -----
    // Needs the core's reconstruction; marks its call-flow records, pairs calls and returns on
    // its call stack and sets each record's call depth and interrupt base depth, unless a WCED
    // mark (on any core since the last reset) or an unreconstructed flow message forbids it.
    void track_calls(uint32_t core);
    // Call-flow mode: marks an IP with an address, a call or a return message FLOW_CFT; an IP of
    // unconditional call-flow trace without flow type becomes a call.
    void mark_cft_record(uint32_t core, uint32_t raw_index);
    // Pushes the call record onto the core's stack; an overflow marks it and stops the stack.
    void push_call(uint32_t core, uint32_t raw_index);
    // Call-flow return: pops down to the call it returns to, marking the calls above it short and
    // naming the function that really returned; unmatched, the bottom moves down (below entry 0
    // the record is marked and the stack stops).
    void pop_cft_return(uint32_t core, uint32_t raw_index);
    // A return outside call-flow mode: ends the newest pending call; none pending, the bottom
    // moves down (below entry 0 the record is marked and the stack stops).
    void pop_flow_return(uint32_t core, uint32_t raw_index);

    // ----- output filter and context saves (output_filter.cpp) -----
    struct CsaBurst {
        uint8_t kind;
        uint8_t source;
        uint8_t members;  // bit n: member n seen
        uint32_t frame;
        uint32_t records[4];
    };
    // Trace markers worked out from the output list in output order: per channel the first and
    // last output message and the first that is neither a time stamp nor an end of trace, and
    // whether the message that triggered recording was found.
    struct MarkerScan {
        bool active = false;  // false: the output list is not looked at (circular from the start)
        bool trigger_found = false;
        int32_t first[channel_count_max] = {-1, -1};
        int32_t last[channel_count_max] = {-1, -1};
        int32_t first_real[channel_count_max] = {-1, -1};
    };
    // Hides messages, pairs address-only data messages and writes the output list; on the way it
    // finds the context saves and, with `scan_markers` (the output list is not reordered after
    // it), the trace markers.
    void filter_output(bool setup, bool scan_markers);
    // The output filter's settings of a run, the same for every record.
    struct FilterSettings {
        uint32_t generation = 0;
        bool ticks = false;                // time mode of time stamps and ticks
        bool gap_mode = false;             // FIFO mode with gaps: an end of trace is a gap
        bool suspend_mode = false;         // FIFO mode that suspends the device when full
        bool circular_from_start = false;  // circular buffer with the trigger at its start
        uint32_t bus_ignored = 0;          // status bits of the bus units that change without news
    };
    FilterSettings filter_settings() const;
    // Before the loop, in the time mode with ticks: hides the records before each channel's first
    // time stamp and, at a set-up with a circular buffer triggered at its start, rebases the ticks.
    void hide_before_first_time_stamps(bool setup, const FilterSettings& s);
    // The rules of the filter's one loop over the raw messages, each for record j in raw order
    // (`m` and `f` its raw message and flow record).
    // A context-save burst starting at a record reads the pairs of the 30 records after it: the
    // search runs 30 records behind the filter, over records still in the cache. Takes and gives
    // the raw index where the search goes on.
    uint32_t detect_context_save_behind(uint32_t j, uint32_t next_burst);
    // Control: hides a skip record; an end of trace in the gap mode hides the repeats of the gap
    // (generations 1 and 2) and, with ticks, the records after it before the next time stamp.
    void hide_control_record(uint32_t j, const RawMessage& m, const FilterSettings& s);
    // Time unit: hides the watch-7 message among the stream's first four records; later, in the
    // suspend mode, the status changes that only report the suspend of a full FIFO.
    void hide_time_unit_record(uint32_t j, const RawMessage& m, const FilterSettings& s);
    // Bus units: an unchanged status, or an address message that a complete one repeats.
    void hide_bus_record(uint32_t j, const RawMessage& m, const FlowRecord& f,
                         const FilterSettings& s);
    // Hides a bus status whose bits, but for the `ignored` ones, equal its predecessor's.
    void hide_unchanged_bus_status(uint32_t j, const RawMessage& m, const FlowRecord& f,
                                   uint32_t ignored);
    // Hides an address message of bus A that a later complete message of the bus repeats
    // (within 20 records, before the address or its data change).
    void hide_repeated_bus_address(uint32_t j, const RawMessage& m);
    // Cores: an unchanged status, or a program-trace message of hide_cpu_ip_record.
    void hide_cpu_record(uint32_t j, const RawMessage& m, const FlowRecord& f,
                         const FilterSettings& s);
    // Hides an instruction-pointer message before its core's trace start, and an increment that
    // only reported the flow instruction at its IP's own target (the IP takes its flow type).
    void hide_cpu_ip_record(uint32_t j, const RawMessage& m, const FlowRecord& f,
                            const FilterSettings& s);
    // Links an address-only data message with the data message that completes it: the next
    // message of the same unit, fewer than 17 records on and without time in between.
    void pair_address_only(uint32_t j, const RawMessage& m, FlowRecord& f);
    // Hides a data message that completes an address-only one.
    void hide_paired_data(const RawMessage& m, FlowRecord& f);
    // Marks the context-save burst that starts at raw index i, if one does; returns the raw index
    // where the search goes on (past the burst, or i + 1). Reads the output filter's pairs of the
    // 30 records after i.
    uint32_t detect_context_save(uint32_t i);
    // Trace markers from the output list as it stands.
    void trace_marker_pass();
    // Keeps the message that triggered recording, when this run found the recording's first.
    void keep_recording_trigger();
    MarkerScan start_marker_scan() const;
    // Takes output index i (raw index j) into the scan.
    void scan_marker(MarkerScan& scan, uint32_t i, uint32_t j) {
        const RawMessage& m = raw_[j];
        const uint32_t c = m.channel & 1;
        const int32_t oi = static_cast<int32_t>(i);
        if (scan.first[c] < 0) scan.first[c] = oi;
        scan.last[c] = oi;
        if (scan.first_real[c] < 0 && m.msg_kind != raw_kind_time_stamp &&
            m.msg_kind != raw_kind_end_of_trace)
            scan.first_real[c] = oi;
        if (!scan.trigger_found &&
            (m.msg_kind == raw_kind_watch_number || m.msg_kind == raw_kind_watch_mask))
            scan_trigger(scan, i, j);
    }
    // Whether the watch message at output index i (raw index j) triggered recording.
    void scan_trigger(MarkerScan& scan, uint32_t i, uint32_t j);
    void finish_marker_scan(const MarkerScan& scan);
    // Drops, within the 40 records from raw index a, every record that lies before the first time
    // stamp of its channel there, up to the window's last time stamp. With `keep_timed` a channel
    // that had a time stamp before a (earlier in this run or in an earlier buffer) keeps its
    // records: their times are known.
    void hide_before_time_stamp(int64_t a, bool keep_timed = false);
    void rebase_channel_ticks(uint32_t c);
    void hide_gap_repeats(uint32_t a);
    void continue_gap_repeats(uint8_t left);
    void hide_duplicate_time_stamps();
    void hide_suspend_status(uint32_t j);
    void hide_record(uint32_t j) { flow_[j].flags |= FLOW_HIDDEN; }
    bool csa_burst_start(uint32_t j, CsaBurst& burst) const;
    int csa_burst_member(uint32_t j, CsaBurst& burst) const;
    int csa_normalised_kind(uint32_t j) const;

    // ----- state carried between the buffers of a continuous decoding (carried_state.cpp) -----
    void reset_carried_state();
    void resume_carried_state();
    void keep_carried_state();
    uint32_t place_carried_record(uint32_t c);

    MessageList& list_;

    // The list's arrays and raw count during a run, taken at its start once the arrays have
    // grown; read by the passes only. During the per-core passes the output array holds the raw
    // indices of every traced core's records, core after core (core k's from core_begin_[k] to
    // core_begin_[k + 1]): the passes walk these instead of the whole raw array. The output filter
    // writes the output list over them afterwards.
    RawMessage* raw_ = nullptr;
    FlowRecord* flow_ = nullptr;
    uint32_t* output_order_ = nullptr;
    uint32_t raw_count_ = 0;
    uint32_t core_begin_[opoint_slot_count + 1] = {};
    // Slot of each observation point's records of class 192: the first slot that traces the
    // point, no_slot when none does.
    static constexpr uint8_t no_slot = opoint_slot_count;
    uint8_t slot_of_[256] = {};

    // Running state.
    uint8_t has_gaps_ = 0;
    uint8_t task_qualified_time_ = 0;
    uint8_t time_stamp_seen_ = 0;
    uint8_t time_delta_seen_ = 0;
    uint8_t times_complete_ = 0;
    uint8_t ended_with_end_of_trace_ = 0;
    int32_t channel_count_[2] = {};
    int32_t channel_first_[2] = {-1, -1};
    int32_t channel_first_time_stamp_[2] = {-1, -1};
    // Per channel its first record since the last reset when this run brought it, else -1.
    int32_t channel_first_here_[2] = {-1, -1};
    // Per channel whether a time stamp of it came in an earlier buffer of the recording.
    bool channel_stamped_earlier_[2] = {false, false};
    uint8_t continuous_ = 0;  // see set_continuous
    int64_t channel_tick_[2] = {};
    uint8_t timing_on_ =
        1;  // the time pass's timing switch (task-qualified time), kept between runs
    int32_t last_ptu_index_[opoint_slot_count] = {};
    // The status pass's table: per observation point the raw index of its last status message, -1
    // none. Kept at the end of a run for the next buffer.
    int32_t status_last_[256] = {};
    CoreWalk walks_[opoint_slot_count] = {};
    // The carried records (see carried_capacity). A run without reset places the valid ones
    // behind its raw messages (from raw index raw_count_ on), where `related` names them like any
    // other record.
    struct CarriedRecord {
        RawMessage raw;
        FlowRecord flow;
        uint8_t valid;
    };
    std::unique_ptr<CarriedRecord[]> carried_;
    uint32_t context_count_ = 0;      // carried records placed behind the raw messages in this run
    uint64_t stream_base_ = 0;        // raw messages of the earlier runs since the last reset
    int64_t time_before_first_ = -1;  // see time_before_first()
    int64_t last_output_time_ = -1;   // tick time of the last output message since the last reset
    // The message that triggered recording, since the last reset: whether a run found it, and
    // the time base it gives (see time_base). The marker pass looks for no other after it.
    uint8_t trigger_seen_ = 0;
    int64_t trigger_time_base_ = 0;
    uint64_t output_base_ = 0;  // output messages of the earlier runs since the last reset
    // Taken from the three above at the start of every run, for the readers of its messages.
    uint8_t trigger_seen_earlier_ = 0;
    int64_t earlier_trigger_time_base_ = 0;
    uint64_t outputs_before_ = 0;
    uint8_t watch7_hidden_ = 0;  // the stream's first records held a watch-7 message of the time
                                 // unit that was hidden (set from the start for a mini module)
    // The time stamps among the stream's first 20 records, as far as examined.
    struct FirstTimeStamps {
        uint8_t seen = 0;     // the first one with a nonzero value was met
        uint8_t channel = 0;  // its channel
        uint32_t value = 0;   // its value
        uint8_t done = 0;     // the second one was met: the examination has ended
    };
    FirstTimeStamps first_time_stamps_;
    // Records of the gap-repeat search that the end of the last buffer cut off: how many of the
    // seven records after an end of trace are still to come (0 none), and whether those seen so
    // far only repeat the gap.
    uint8_t gap_repeat_left_ = 0;
    std::unique_ptr<CallStack[]> call_stacks_;
    zeptdl_error_counter_st error_counters_{};
    zeptdl_trace_marker_st trace_markers_{};
    NameTable names_;
    // Everything a run of a continuous decoding reads from the earlier runs and changes.
    struct SavedState {
        bool setup = false;
        uint8_t has_gaps = 0;
        uint8_t task_qualified_time = 0;
        uint8_t time_stamp_seen = 0;
        uint8_t time_delta_seen = 0;
        uint8_t times_complete = 0;
        uint8_t ended_with_end_of_trace = 0;
        uint8_t timing_on = 0;
        uint8_t watch7_hidden = 0;
        uint8_t gap_repeat_left = 0;
        int32_t channel_count[channel_count_max] = {};
        int32_t channel_first[channel_count_max] = {};
        int32_t channel_first_time_stamp[channel_count_max] = {};
        int64_t channel_tick[channel_count_max] = {};
        int32_t status_last[256] = {};
        CoreWalk walks[opoint_slot_count] = {};
        uint64_t stream_base = 0;
        int64_t time_before_first = -1;
        int64_t last_output_time = -1;
        uint8_t trigger_seen = 0;
        int64_t trigger_time_base = 0;
        uint64_t output_base = 0;
        FirstTimeStamps first_time_stamps;
        zeptdl_error_counter_st error_counters{};
        zeptdl_trace_marker_st trace_markers{};
        std::unique_ptr<CarriedRecord[]> carried{new CarriedRecord[carried_capacity]()};
        std::unique_ptr<CallStack[]> call_stacks{new CallStack[opoint_slot_count]()};
    };
    void save_state(SavedState& s) const;
    void restore_state(const SavedState& s);
    // The running state before the last run of a continuous decoding (save_state_before_run)
    // and after a run (save_state_after_run).
    std::unique_ptr<SavedState> saved_;
    std::unique_ptr<SavedState> saved_after_;
};

}  // namespace zept
