// Message texts: one decoded message rendered as the text columns a trace viewer shows (times,
// observation point, origin, operation, address, data, trace state, symbol, comment, call depth,
// call-flow name, raw view), chosen by option bits. Every call renders afresh from the message
// record, the message list, the program's symbols and the decoder's configuration object into the
// renderer's own buffers; nothing is allocated per call. The comments that the list's own
// knowledge gives (program trace, data accesses, trigger-bus values) come from the renderer's
// MessageComments, which reads the list and keeps the listing of a program-trace message for its
// later lines.
#pragma once

#include <cstdint>

#include "message_comments.h"
#include "message_text_record.h"
#include "trace_decoding/raw_message_text.h"
#include "zept_decoder.h"

namespace zept {

class ArtiContext;
class CZeptConfigRegs;
class MessageList;

// What a message text reads besides the message record.
struct MessageTextSources {
    const MessageList* list;  // the decoded messages (only read); required
    CZeptConfigRegs* config;  // the decoder's configuration object (clock, triggers); may be null
    ArtiContext* arti;        // texts of ARTI event writes; may be null
    // Fills the raw-view columns of an output index (all empty when it has none); may be null.
    void (*tdr_columns)(void* context, uint32_t output_index, RawHeaderColumns& out);
    void* tdr_context;
};

class MessageTextRenderer {
public:
    MessageTextRenderer() = default;
    MessageTextRenderer(const MessageTextRenderer&) = delete;
    MessageTextRenderer& operator=(const MessageTextRenderer&) = delete;

    // Writes every field of `out` for the message `msg` under the option bits `mso`
    // (zeptdl_msg_str_option_et); `line` picks the listing line of a program-trace comment (or
    // the line limit in the multi-line form). Returns the number of comment lines (at least 1),
    // or 0 without touching anything when `msg` or `out` is null. The texts stay valid until the
    // next call.
    uint32_t render(const MessageTextSources& src, const zeptdl_msg_st* msg, uint32_t mso,
                    uint32_t line, zeptdl_msg_str_st* out);

private:
    void format_times(const MessageTextSources& src, const zeptdl_msg_st& m,
                      zeptdl_msg_str_st& out);
    void format_origin(const MessageTextSources& src, const zeptdl_msg_st& m,
                       zeptdl_msg_str_st& out);
    const char* otgb_origin(const zeptdl_msg_st& m);
    void format_operation(const MessageTextSources& src, const zeptdl_msg_st& m,
                          zeptdl_msg_str_st& out);
    void format_basic(const MessageTextSources& src, const zeptdl_msg_st& m,
                      zeptdl_msg_str_st& out);
    void format_symbols(const MessageTextSources& src, const zeptdl_msg_st& m, uint32_t mso,
                        zeptdl_msg_str_st& out);
    uint32_t format_comment(const MessageTextSources& src, const zeptdl_msg_st& m, uint32_t mso,
                            uint32_t line, zeptdl_msg_str_st& out, bool& record_formatted);
    uint32_t format_ptu_comment(const MessageTextSources& src, const zeptdl_msg_st& m, uint32_t mso,
                                uint32_t line, zeptdl_msg_str_st& out, bool& record_formatted);
    const char* format_status_comment(const MessageTextSources& src, const zeptdl_msg_st& m);

    // The watch message's lowest watchpoint, multi flag and trigger descriptor.
    uint32_t watch_index_ = 0;
    bool watch_multi_ = false;
    const struct TriggerInfo* trigger_ = nullptr;

    char time_a_[32] = {};
    char time_r_[24] = {};
    char ticks_[24] = {};
    char raw_delta_[32] = {};
    char origin_[48] = {};
    uint8_t otgb_sources_[3] = {};
    bool otgb_cached_ = false;
    char otgb_origin_[48] = {};
    char operation_[64] = {};
    char addr_[24] = {};
    char data_[40] = {};
    char isr_[64] = {};
    char symbol_offset_[16] = {};
    char status_[80] = {};
    char dma_[40] = {};
    MessageTextRecord record_{};
    RawHeaderColumns tdr_{};
    MessageComments comments_;
};

// Bus-master name of a sideband word per generation (empty for an unnamed master); `opoint` is
// the message's observation point (generation 3 names DMA channels only below 191). `text` must
// hold `size` bytes; 48 hold every name.
void bus_master_name(uint32_t generation, uint32_t sideband, uint32_t sideband_bits, uint8_t opoint,
                     char* text, size_t size);

}  // namespace zept
