// Configuration class of the mini trace module (miniZEPT) of generations 1 and 2.
//
// Production devices of the first two generations carry a reduced trace module instead of the full
// one: trace-module version 0x320 (generation 1, and the mini module of the QV2Fx A-step) and 0x420
// (generation 2). It has 124 registers (regmap_mini.h), one CPU observation block, no bus
// observation blocks and no SPB point, and records into its own 8 KB trace RAM (TRAM). The trigger
// bus is served through the peripheral trigger-source registers (Ts16Regs).
//
// The operations are spread over the files config_regs_mz*.cpp, one concern each: device set-up and
// register access (config_regs_mz.cpp), recording buffer (_recbuf), observation point and program
// trace (_block), data trace and data trigger (_data), time stamps, module triggers, descriptors
// and trigger bus (_triggers), register lists (_lists).
//
// Every block index argument is ignored: the module has only block 0. Nothing here is locked: one
// caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "config_model/config_object/config_records.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/trigger_sources/ts16_regs.h"
#include "zept_types.h"

namespace zept {

class CZeptConfigRegsMz : public CZeptConfigRegs {
public:
    // Number of trigger descriptors of the object (indices 0..7).
    static constexpr uint32_t trigger_count = 8;

    // Creation hook of the family factory: a new object, read-only until init_device; null when it
    // could not be built.
    static std::unique_ptr<CZeptConfigRegs> create();

    // A read-only object of device "Unknown" with cleared descriptors and recording-buffer
    // settings, a zeroed register image, program-trace flag 0 and an empty trigger-bus lane
    // summary.
    CZeptConfigRegsMz();
    ~CZeptConfigRegsMz() override;
    std::unique_ptr<CZeptConfigRegs> clone() const override;

    // ----- device set-up, refresh ------------------------------------------------------------
    // Stores the id, clears the read-only and modified marks, resets the registers to their
    // defaults (which sets the modified mark again) and sets up the device: its mini-module
    // catalogue record, the module and TRAM windows and the version-dependent action registers. An
    // id without a mini module gets the "Unknown" record and empty windows.
    void init_device(uint32_t device_type) override;
    // Switches to another device of the same mini-module family (accepts_device with mini 1),
    // keeping the register image: true. False (nothing changes) when the family refuses the id.
    bool change_device(uint32_t device_type) override;
    // Rebuilds what derives from the image: the program-trace flag (1 while the block observes a
    // core's program, 192..197), the descriptors of the data trigger (7), the instruction-pointer
    // trigger (6) and the suspend trigger (4).
    void refresh_from_registers() override;

    // ----- recording buffer (config_regs_mz_recbuf.cpp) ---------------------------------------
    // Settings read from FIFOBOT/FIFOPRE/FIFOTOP and the stop action; also stored as the object's
    // settings. out must not be null.
    void get_recbuf(zctrl_recbuf_ctrl_st* out) override;
    // Setter. Buffer always at TRAM offset 0, 2 to 8 KB (0 means 8); mode and trigger position
    // written into FIFOPRE and the stop action. in must not be null.
    void set_recbuf(const zctrl_recbuf_ctrl_st* in) override;
    // The buffer of export_copy(), as get_recbuf reads it.
    void get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const override;
    // The FIFO modes: the mini module has no FIFO that a continuous trace drains, and its buffer
    // reads back in none of them.
    const char* recbuf_refusal(const zctrl_recbuf_ctrl_st& in) const override;
    // TRAM address + FIFOBOT and the buffer size (at most 2 MiB) while FIFOBOT < FIFOTOP, else both
    // 0. Neither may be null.
    void get_trace_memory_window(uint32_t* start, uint32_t* size) override;
    // Always false: the mini module never serves point 176.
    bool has_spb_opoint() override;

    // ----- time stamps (config_regs_mz_triggers.cpp) ------------------------------------------
    // The zctrl_time_et whose two action values both match, else ZCTRL_TIME_COMPLEX.
    uint32_t get_mcx_time() override;
    // Setter; a mode without a row writes the DISABLED pair.
    void set_mcx_time(uint32_t time) override;

    // ----- observation block (config_regs_mz_block.cpp, config_regs_mz_data.cpp) --------------
    // Setter. False on a read-only object and for point 176. True at once when the block already
    // observes the point; otherwise the point replaces the block's previous one and the result is
    // whether the block observes it afterwards.
    bool setup_opoint(uint32_t opoint) override;
    // The observed point from the multiplexer registers (0 when none). opoint must not be null.
    void get_cpu_block_opoint(uint32_t block, uint32_t* opoint) override;
    // Setter. 0 releases the block (program trace, data trace and trace enable cleared first).
    void set_cpu_block_opoint(uint32_t block, uint32_t opoint) override;
    // Program trace mode, the first program-trace range and the instruction-pointer trigger (which
    // rewrites descriptor 6). out must not be null.
    void get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) override;
    // Setter. While the block observes no core's program an all-zero record is written instead.
    // in must not be null.
    void set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) override;
    // Trace enable (zctrl_dienc_et): ENABLED, DISABLED or COMPLEX.
    uint32_t get_cpu_block_dcu(uint32_t block) override;
    // Setter; values other than ENABLED and DISABLED write nothing.
    void set_cpu_block_dcu(uint32_t block, uint32_t dienc) override;
    // Data-trace qualification, mode and data trigger (which rewrites descriptor 7). out must not
    // be null.
    void get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) override;
    // Setter. in must not be null.
    void set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) override;
    // Version 0x320 has no read-data action: ZCTRL_OBDTM_ADR would trace, and read back as, the
    // addresses of reads alone (config_regs_mz_data.cpp).
    const char* cpu_block_dtu_refusal(uint32_t block, const zeptcl_dtu_ctrl_st& in) const override;
    // Always the all-zero record: the module cannot exclude context-save areas. out must not be
    // null.
    void get_cpu_block_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* out) override;
    // Does nothing at all (not even the modified mark).
    void set_cpu_block_dtu_exclude_csa(uint32_t opoint, const zctrl_addr_range_st* in) override;
    // 1 when the block traces program flow (with the unconditional flag and the two 10-bit fields
    // of MINIZEPT_TCXCFT), else 0 with all three outputs 0. None may be null.
    uint8_t get_cpu_block_cft(uint32_t block, uint8_t* unconditional, uint16_t* field_high,
                              uint16_t* field_low) override;

    // ----- trigger bus (config_regs_mz_triggers.cpp) ------------------------------------------
    // The lanes while the block observes the trigger bus (point 20), else the cleared record.
    // out must not be null.
    void get_otgb_ctrl(zctrl_otgb_ctrl_st* out) override;
    // Setter. Two empty lanes release the trigger bus (the data trace of a block observing point 20
    // is reset and every trigger-source register cleared); other lanes are taken only while a block
    // observes point 20. in must not be null.
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) override;
    // The trigger-source registers of the lanes that have no address on the device; none while no
    // block observes point 20 (the lanes are not taken then) and for two disabled lanes.
    uint32_t otgb_registers_without_address(const zctrl_otgb_ctrl_st& in, const char** names,
                                            uint32_t capacity) override;
    // The lane summary as last stored by the trigger-bus operations (all 0 before the first one).
    // sources must hold 3 bytes.
    void get_otgb_sources(uint8_t sources[3]) override;

    // ----- register lists (config_regs_mz_lists.cpp) ------------------------------------------
    // The register writes that configure the device for the variant (zeptl_crsv_et), in the order
    // the recorder performs them. *count holds the capacity of the arrays on entry and receives the
    // number of entries; nothing is written past the capacity. Names are constant texts owned by
    // the class or the register database. Works on a read-only object. Built from a copy of the
    // object as an export sees it (export_copy): the object itself, its modified mark too, does not
    // change. No pointer may be null.
    void get_config_list(uint32_t* addresses, uint32_t* values, const char** names, uint16_t* count,
                         uint32_t variant) override;
    // The writes that return the registers the configuration list changed to their defaults, built
    // from the same copy; *count as for get_config_list. No pointer may be null.
    void get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) override;

    // ----- module triggers (config_regs_mz_triggers.cpp) --------------------------------------
    // Always ZCTRL_TGACT_DISABLED: the mini module has no reset trigger. tgact must not be null.
    void get_reset_trigger(uint32_t* tgact) override;
    // Setter without further effect.
    void set_reset_trigger(uint32_t tgact) override;
    // DISABLED, WATCHPOINT, TRACE_REC (rewriting descriptor 4) or COMPLEX (descriptor 4 kept).
    // tgact must not be null.
    void get_krab_suspend_trigger(uint32_t* tgact) override;
    // Setter; other actions than DISABLED, WATCHPOINT and TRACE_REC write nothing.
    void set_krab_suspend_trigger(uint32_t tgact) override;

    // ----- register access (config_regs_mz.cpp) -----------------------------------------------
    // A key up to 0xFFFF is an offset in the module; a larger one a bus address (inside the module
    // window its register, outside the trigger-source registers on version 0x420; nothing on
    // 0x320). value must not be null.
    bool get_reg(uint32_t address, uint32_t* value) override;
    // Setter (false on a read-only object). Always a bus address, resolved as get_reg resolves it.
    // No register is protected: status and id registers can be written into the image too.
    bool set_reg(uint32_t address, uint32_t value) override;
    // set_reg over the pairs in order; *accepted (when not null) = pairs taken; true when all were.
    // addresses and values must hold count entries.
    bool set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                  uint16_t* accepted) override;
    // The register's name (constant text, never null), "ERROR" when the address names none.
    const char* get_reg_name(uint32_t address) override;
    // Default of the register at offset (low 16 bits of the key), 0 when there is none.
    uint32_t get_reg_default(uint32_t offset) override;
    // Setter: the image takes the defaults and the trigger-source registers are cleared. The
    // recording-buffer settings and the descriptors stay.
    void reset_regs() override;
    // 12 on version 0x420 for the points 191, 250 and 208..213 while neither access-comparator mask
    // has bit 14; 0 otherwise.
    uint8_t get_opoint_param(uint32_t opoint) override;
    // The module's own combination rules of trigger-action parts.
    uint32_t combine_tgact(uint32_t t, uint32_t w, uint32_t r) override;
    // The object's descriptor of that number (index set to it): 4 the suspend trigger, 6 the
    // instruction-pointer trigger, 7 the data trigger, the others empty. Null for point 0; a number
    // above 7 is taken as 0. The descriptor belongs to the object and stays valid while it lives.
    TriggerInfo* get_trigger_info(uint32_t opoint, uint32_t number) override;

private:
    CZeptConfigRegsMz(const CZeptConfigRegsMz&) = default;

    // Register numbers that the version chooses for the data-trace and program-trace actions.
    struct ActionRegs {
        uint32_t read_data;  // no_register on version 0x320
        uint32_t read_address;
        uint32_t program_a;
        uint32_t program_b;
        uint32_t program_c;
    };

    bool is_v320() const { return descriptor_->zept_version == 0x320; }
    bool in_module_window(uint32_t address) const {
        return address >= module_base_ && address < module_end_;
    }
    // Device set-up common to init_device and change_device.
    void setup_device(uint32_t device_type);
    // What a set-up of a point can change: the register image, the buffer settings, the
    // program-trace flag and the descriptors with their texts.
    struct SavedState;
    SavedState save_state() const;
    void restore_state(const SavedState& state);
    // Clears descriptor `number` (below trigger_count) and returns it with its index kept.
    TriggerInfo* reset_descriptor(uint32_t number);

    // Recording buffer (config_regs_mz_recbuf.cpp): writes the buffer again as the registers
    // describe it (get_recbuf, then set_recbuf), so that the trace-RAM registers follow the
    // settings. A buffer that set_recbuf wrote stays as it is: a circular buffer that keeps its
    // bounds keeps its FIFOPRE while that lies inside the buffer.
    void normalise_recbuf();

    // Register lists (config_regs_mz_lists.cpp). The object as an export sees it: a copy with the
    // recording buffer normalised; the lists are built from it and the object does not change.
    std::unique_ptr<CZeptConfigRegsMz> export_copy() const;
    // The two lists of the object as it is.
    void add_config_list(RegisterList& list, uint32_t variant);
    void add_cleanup_list(RegisterList& list);

    // Observation block (config_regs_mz_block.cpp). The readers fill fields of a record that the
    // caller cleared; the writers act on the image only (the caller has checked the read-only
    // mark). Point observed according to the multiplexers, 0 when none.
    uint32_t observed_opoint() const;
    // Program-trace flag that the observed point implies: 1 for a core's program (192..197).
    uint8_t program_trace_of_observed() const;
    // Multiplexers and program-trace flag for the point (version 0x420 also clears program trace
    // and trace enable of a point without program flow).
    void write_opoint(uint32_t opoint);
    uint32_t read_pobptm() const;
    void write_pobptm(uint32_t mode);
    void read_program_range(zctrl_addr_range_st& range) const;
    void write_program_range(const zctrl_addr_range_st& range);
    // Reads tgact and ar_ip_tg and rewrites descriptor 6 (unless the event is 0 or unreadable).
    void read_ip_trigger(zeptcl_ptu_ctrl_st& ptu);
    void write_ip_trigger(const zeptcl_ptu_ctrl_st& ptu);

    // Data trace (config_regs_mz_data.cpp), same conventions.
    void read_qualification(zeptcl_dtu_ctrl_tq_st& tq) const;
    void write_qualification(const zeptcl_dtu_ctrl_tq_st& tq);
    // Needs tq.ar_data[0] as read_qualification left it.
    void read_mode(zeptcl_dtu_ctrl_tq_st& tq) const;
    void write_mode(uint32_t obdtm, uint32_t rqdop);
    // Reads the trigger and rewrites descriptor 7 while the block observes a point.
    void read_data_trigger(zeptcl_dtu_ctrl_trig_st& trig);
    void write_data_trigger(const zeptcl_dtu_ctrl_trig_st& trig);
    uint32_t read_access_kind() const;
    void write_access_kind(uint32_t acctp);

    Ts16Regs ts16_;
    TriggerInfo trig_info_[trigger_count] = {};
    // Condition text of descriptor 7: format_data_condition needs 134 bytes, format_data_range 128.
    char data_trig_text_[136] = {};
    // Condition text of descriptor 6 (format_ip_condition: at most 42 characters).
    char ip_trig_text_[48] = {};
    // Module register window [module_base_, module_end_), the TRAM address and where a read-out
    // reads the TRAM (the recording buffer's base); all 0 (empty) until a device with a mini module
    // is set.
    uint32_t module_base_ = 0;
    uint32_t module_end_ = 0;
    uint32_t tram_address_ = 0;
    uint32_t tram_read_address_ = 0;
    zctrl_recbuf_ctrl_st recbuf_ = {};
    // 1 while the block observes a core's program; on version 0x320 every point write sets it.
    uint8_t program_trace_ = 0;
    ActionRegs actions_;
};

struct CZeptConfigRegsMz::SavedState {
    RegisterImage regs;
    zctrl_recbuf_ctrl_st recbuf = {};
    uint8_t program_trace = 0;
    TriggerInfo trig_info[trigger_count] = {};
    char data_trig_text[sizeof data_trig_text_] = {};
    char ip_trig_text[sizeof ip_trig_text_] = {};
};

}  // namespace zept
