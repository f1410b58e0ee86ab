// MessageComments: the text columns of one output message as the message list's own knowledge
// renders them: the raw view's columns, the covering function, the comments of program-trace and
// data messages (disassembly, calls and returns, context-save words, task states, data symbols,
// error marks), the call depth, and the listing of a program-trace message (every instruction of
// a reported sequence, or the source and target of a call or return, one line each).
//
// The texts are worked out from the list through its const accessors (the raw message, its flow
// record, what post-processing kept, the program's code and symbols); the list is never changed.
// A MessageComments keeps only the record of its last format_msg that built a listing, and that
// listing, so that a listing built once is read line by line. Every text user (the message-text
// renderer, the decoder context's text rows) owns one: one user's listing is never another's.
#pragma once

#include <cstdint>
#include <memory>

#include "message_text_record.h"

namespace zept {

class MessageList;

class MessageComments {
public:
    // No kept record (all columns empty) and no listing yet; the listing's buffers are allocated
    // by the first format_msg that builds one.
    MessageComments() = default;
    MessageComments(const MessageComments&) = delete;
    MessageComments& operator=(const MessageComments&) = delete;

    // Fills `rec` with the text columns of output message i of `list`. With `line_count` (in: the
    // line limit, 0 for the largest; out: the listing's line count, at least 1) the listing of a
    // program-trace message is built as well and the record is kept for listing_line. With
    // `listing`, it receives the listing built last when that has lines, else null (the listing
    // stays valid until the next format_msg with a line count). An index without a message gives
    // the comment "ERROR no msg available" and nothing else.
    void format_msg(const MessageList& list, uint32_t i, MessageTextRecord& rec,
                    uint32_t* line_count, const Listing** listing);

    // Line `line` of the listing built last: the record kept by format_msg with its address,
    // symbol, symbol-offset and comment columns replaced by that line's texts; `i` is the output
    // index the listing was built for. The kept record itself when no listing lines were built;
    // all columns empty for a line beyond the listing.
    void listing_line(const MessageList& list, uint32_t i, uint32_t line,
                      MessageTextRecord& out) const;

private:
    // The comments of one message, by raw index r (message_comments.cpp). `listing` is null when
    // no listing is wanted.
    static uint8_t text_core(const MessageList& list, uint8_t source);
    static void format_data_comment(const MessageList& list, uint32_t r, MessageTextRecord& rec);
    static void format_csa_comment(const MessageList& list, uint32_t r, MessageTextRecord& rec,
                                   uint32_t& w);
    static void format_task_state(const MessageList& list, uint32_t r, MessageTextRecord& rec);
    static void format_flow_comment(const MessageList& list, uint32_t r, MessageTextRecord& rec,
                                    Listing* listing);
    static void format_cft_comment(const MessageList& list, uint32_t r, MessageTextRecord& rec,
                                   Listing* listing);
    static void format_flow_operation(const MessageList& list, uint32_t r, MessageTextRecord& rec);
    static void format_ip_line(const MessageList& list, uint32_t r, uint32_t a,
                               MessageTextRecord& rec);
    static void format_stream_state(const MessageList& list, uint32_t r, MessageTextRecord& rec);

    // The listing lines of a program-trace message (sequence_listing.cpp): the source and target
    // of a call or return (`t` the target; the first line falls back to rec's address and symbol
    // columns), or every instruction from `first` to `last`.
    static void list_call_lines(const MessageList& list, uint32_t r, const MessageTextRecord& rec,
                                uint32_t t, Listing& out);
    static void list_sequence_lines(const MessageList& list, uint32_t r, uint32_t first,
                                    uint32_t last, Listing& out);

    MessageTextRecord kept_{};
    std::unique_ptr<Listing> listing_;
};

}  // namespace zept
