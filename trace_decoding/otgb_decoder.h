// CZeptOtgbDecoder: turns the observed value of a trigger-bus message into readable text according
// to how the configuration sets up the bus's two 16-bit lanes (which peripheral signal drives each
// lane). One subclass per family of trigger sources: CZeptOtgbDecoderK1g2g (generations 1 and 2)
// and CZeptOtgbDecoderK3g (generation 3).
//
// The message list owns one decoder, deletes it through the base, configures it from the
// configuration object at each set-up and post-processing, and asks it for the text of every
// trigger-bus message. A decoder allocates nothing and is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_model/config_object/config_regs.h"
#include "raw_message.h"
#include "zept_types.h"

namespace zept {

class CZeptOtgbDecoder {
public:
    CZeptOtgbDecoder(const CZeptOtgbDecoder&) = delete;
    CZeptOtgbDecoder& operator=(const CZeptOtgbDecoder&) = delete;
    virtual ~CZeptOtgbDecoder() = default;

    // Reads the lane set-up of the configuration object (get_otgb_ctrl) and its device id and
    // keeps them with the lanes' provider names (configure_lanes). The object is only read during
    // the call; the decoder keeps a pointer to it for reference but never uses it afterwards.
    virtual void configure(CZeptConfigRegs& config);

    // Writes the text of the record's trigger-bus value (its `data`) into `text`, NUL-terminated
    // and cut to size - 1 characters (nothing at all when size is 0): lane 1 first, then lane 0,
    // each lane's part preceded by three blanks when the text is not empty. A lane without source
    // shows "OTGB<lane> <value>" when no lane is set up or its value is not 0; a lane that the
    // registers do not describe in one way always shows it; a set-up lane shows its source's text.
    // `text` must hold size bytes; the message list passes its 128-character comment field.
    virtual void format_value(const RawMessage& record, char* text, size_t size) const;

    // Keeps `lanes` and `device_type` as the set-up to format by, and looks up the provider name of
    // every lane that shows interrupt service providers. No result.
    void configure_lanes(uint32_t device_type, const zctrl_otgb_ctrl_st& lanes);

    // Appends "OTGB[2] %8.8X" with bits 32-63 of the record's data to the NUL-terminated text in
    // `text`, after three blanks when the text is not empty; cut to size - 1 characters.
    // format_value does not use it. `text` must hold size bytes and a terminated text.
    void append_upper_word(const RawMessage& record, char* text, size_t size) const;

    const zctrl_otgb_ctrl_st& lanes() const { return lanes_; }
    bool any_lane_set() const { return any_lane_set_ != 0; }
    uint32_t device_type() const { return device_type_; }
    // Provider name of a lane showing interrupt service providers, null otherwise.
    const char* lane_name(uint32_t lane) const { return lane < 2 ? lane_names_[lane] : nullptr; }
    // The configuration object last configured from (null before the first configure).
    const CZeptConfigRegs* config() const { return config_; }

protected:
    CZeptOtgbDecoder() = default;

    // Bounded text that pieces are appended to.
    class Text {
    public:
        Text(char* buf, size_t size);
        bool empty() const { return length_ == 0; }
        // Appends a formatted piece (printf format of integers and texts), cut at the end.
        void add(const char* format, ...) __attribute__((format(printf, 2, 3)));

    private:
        char* buf_;
        size_t size_;
        size_t length_;
    };

    // Called by configure_lanes after the lanes and device are stored: sets the generation's own
    // members from them.
    virtual void on_configure() {}

    // Returns the provider name of interrupt service provider `provider` of the configured device.
    // Never null.
    virtual const char* provider_name(uint32_t provider) const = 0;

    // Appends the text of value `v` of lane `lane` set up as `setup` (ts16 neither 0 nor 0xC000);
    // nothing for a source or selection without a text.
    virtual void append_lane(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup,
                             uint32_t v) const = 0;

    // Texts that generation 3 shares with generations 1 and 2: the DMA selections.
    static void append_dma(Text& out, uint32_t ts16, uint32_t v);

private:
    zctrl_otgb_ctrl_st lanes_{};
    uint8_t any_lane_set_ = 0;
    CZeptConfigRegs* config_ = nullptr;
    uint32_t device_type_ = 0;
    const char* lane_names_[2] = {nullptr, nullptr};
};

}  // namespace zept
