// Configuration classes of the full trace module of generations 1 and 2: CZeptConfigRegsK1g
// (trace-module version 0x310) and CZeptConfigRegsK2g (0x410).
//
// Both keep an image of the module's 863 registers (numbered by regmap_k12g_full.h) and a
// Ts16Regs member for the peripheral trigger-source registers, and translate between them and the
// control records of zept_types.h. Nothing here touches a device. The two generations share one
// implementation, CZeptConfigRegsK12g: facts that differ only in value (addresses, register
// numbers, fields, bit patterns) come from the generation's layout record
// (config_regs_k12g_layout.h); the code asks its generation only where the two differ in what they
// do.
//
// The implementation is split by concern:
//   config_regs_k12g.cpp           object, device set-up, register access, refresh, small queries
//   config_regs_k12g_recbuf.cpp    recording buffer
//   config_regs_k12g_fields.cpp    encoders of observation and trigger fields
//   config_regs_k12g_bus.cpp       SPB and bus observation blocks, task qualifier
//   config_regs_k12g_cpu.cpp       CPU observation blocks (assignment, set-up, status trace)
//   config_regs_k12g_ptu.cpp       program trace and instruction-pointer trigger of CPU blocks
//   config_regs_k12g_dtu.cpp       data trace and data trigger of CPU blocks
//   config_regs_k12g_time.cpp      time stamps and trigger bus
//   config_regs_k12g_triggers.cpp  module triggers and trigger descriptors
//   config_regs_k12g_lists.cpp     configuration and clean-up lists
//   config_regs_k12g_layout.h      per-generation layout records
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "config_model/config_object/config_records.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/trigger_sources/ts16_regs.h"
#include "zept_types.h"

namespace zept {

namespace k12g {
struct Layout;
}  // namespace k12g

class CZeptConfigRegsK12g : public CZeptConfigRegs {
public:
    // Sizes of the object's trigger descriptors and texts.
    static constexpr uint32_t trigger_groups = 7;  // SPB, bus, five CPU blocks
    static constexpr uint32_t triggers_per_group = 8;
    static constexpr uint32_t module_triggers = 16;
    static constexpr uint32_t trigger_texts = 16;
    static constexpr uint32_t trigger_text_size = 134;  // longest condition text and terminator
    static constexpr uint32_t max_cpu_blocks = 5;       // CPU groups of descriptors
    static constexpr uint32_t max_bus_blocks = 2;

    ~CZeptConfigRegsK12g() override = default;

    // Generation of the class: 1 or 2.
    uint32_t generation() const { return gen_; }

    // ----- the 57 operations (contracts in config_regs.h) ---------------------------------------
    void init_device(uint32_t device_type) override;
    bool change_device(uint32_t device_type) override;
    void refresh_from_registers() override;
    void get_recbuf(zctrl_recbuf_ctrl_st* out) override;
    // Writes the buffer registers. A start or size that does not fit its memory is clipped; a
    // buffer asked for in a memory the device lacks (the XTM of a device without one, or a memory
    // kind other than TCM and XTM) is placed in the TCM. Memory kind 0 chooses the XTM for a
    // buffer from start 0 that fits it, the TCM for any other.
    void set_recbuf(const zctrl_recbuf_ctrl_st* in) override;
    // The buffer of export_copy(), as get_recbuf reads it; a buffer never set reads as never set,
    // although the lists write the device's default buffer for it.
    void get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const override;
    // A FIFO mode on generation 1 without an XTM: the continuous trace drains its FIFO from the
    // XTM, so no place of the trace memory is the FIFO it reads. A buffer whose bounds would read
    // back in the other memory: one in the XTM from a start other than its first byte, one in
    // the TCM from the XTM's place in the FIFO address space that ends inside the XTM.
    const char* recbuf_refusal(const zctrl_recbuf_ctrl_st& in) const override;
    // Data-trace records the blocks cannot do (config_regs_k12g_dtu.cpp). The CPU blocks of
    // generation 1 have no trace of read data alone (ZCTRL_OBDTM_ADR). A bus-master qualification
    // names a master that the generation's comparators know; a generation-2 CPU block observing its
    // own core has its access comparator set to the access class and no bus-master qualification.
    const char* spb_dtu_refusal(const zeptcl_dtu_ctrl_st& in) const override;
    const char* cpu_block_dtu_refusal(uint32_t block, const zeptcl_dtu_ctrl_st& in) const override;
    const char* bus_block_dtu_refusal(uint32_t block, const zeptcl_dtu_ctrl_st& in) const override;
    void get_trace_memory_window(uint32_t* start, uint32_t* size) override;
    // Tiles 0 to 31 (tile_pairs: 0 to 15) only; tiles beyond are not representable and left out.
    void get_memory_tiles(uint32_t* tiles, uint32_t* tile_pairs) override;
    bool has_spb_opoint() override;
    void get_spb_dcu(uint32_t* dienc) override;
    void set_spb_dcu(uint32_t dienc) override;
    void get_spb_error_trigger(uint32_t* tgact) override;
    void set_spb_error_trigger(uint32_t tgact) override;
    void get_spb_dtu_ctrl(zeptcl_dtu_ctrl_st* out) override;
    void set_spb_dtu_ctrl(const zeptcl_dtu_ctrl_st* in) override;
    // Bus-block operations ignore block indices at or above the bus-block count (getters leave
    // their output untouched, setters do nothing, get_bus_block_state returns 0).
    void get_bus_block_opoint(uint32_t block, uint32_t* opoint) override;
    void set_bus_block_opoint(uint32_t block, uint32_t opoint) override;
    void get_bus_block_dcu(uint32_t* dienc) override;
    void set_bus_block_dcu(uint32_t dienc) override;
    void get_sri_error_trigger(uint32_t* tgact) override;
    void set_sri_error_trigger(uint32_t tgact) override;
    void get_bus_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) override;
    void set_bus_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) override;
    void get_bus_block_task_dtu_ctrl(uint32_t block, TaskDtuCtrl* out) override;
    void set_bus_block_task_dtu_ctrl(uint32_t block, const TaskDtuCtrl* in) override;
    uint32_t get_bus_block_state(uint32_t block) override;
    uint32_t get_mcx_time() override;
    void set_mcx_time(uint32_t time) override;
    // A point that no block can serve leaves the object as it was: blocks offered the point, or
    // moved to make room for it, are put back (the modified mark stays set).
    bool setup_opoint(uint32_t opoint) override;
    void get_cpu_block_opoint(uint32_t block, uint32_t* opoint) override;
    void set_cpu_block_opoint(uint32_t block, uint32_t opoint) override;
    void get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) override;
    void set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) override;
    uint32_t get_cpu_block_dcu(uint32_t block) override;
    void set_cpu_block_dcu(uint32_t block, uint32_t dienc) override;
    void get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) override;
    void set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) override;
    void get_cpu_block_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* out) override;
    void set_cpu_block_dtu_exclude_csa(uint32_t opoint, const zctrl_addr_range_st* in) override;
    uint8_t get_cpu_block_cft(uint32_t block, uint8_t* unconditional, uint16_t* field_high,
                              uint16_t* field_low) override;
    void get_otgb_ctrl(zctrl_otgb_ctrl_st* out) override;
    // With both lanes disabled, also clears the data trace of the observation block (CPU or bus)
    // that observes the trigger bus, and resets the trigger-source registers.
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) override;
    void get_otgb_sources(uint8_t sources[3]) override;
    // The SPB point's comparators, events, actions and the time stamp of its data trigger; the
    // recording byte it shares with the module's triggers keeps what the release wrote.
    void clear_spb_settings() override;
    // The registers of the map that the generation-1 module or the reduced generation-2 module
    // does not have.
    bool lacks_register(uint32_t address) const override;
    // The trigger-source registers of the lanes that have no address on the device (none for two
    // disabled lanes, which write no register).
    uint32_t otgb_registers_without_address(const zctrl_otgb_ctrl_st& in, const char** names,
                                            uint32_t capacity) override;
    // Both lists are built from a copy of the object as an export sees it (export_copy), so the
    // clean-up list returns every setting register of the configuration list and the object
    // itself does not change.
    void get_config_list(uint32_t* addresses, uint32_t* values, const char** names, uint16_t* count,
                         uint32_t variant) override;
    void get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) override;
    void get_reset_trigger(uint32_t* tgact) override;
    void set_reset_trigger(uint32_t tgact) override;
    void get_krab_suspend_trigger(uint32_t* tgact) override;
    void set_krab_suspend_trigger(uint32_t tgact) override;
    bool get_reg(uint32_t address, uint32_t* value) override;
    bool set_reg(uint32_t address, uint32_t value) override;
    bool set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                  uint16_t* accepted) override;
    // "ERROR" for an address that is no register of the module nor a trigger-source register.
    const char* get_reg_name(uint32_t address) override;
    uint32_t get_reg_default(uint32_t offset) override;
    void reset_regs() override;
    uint8_t get_opoint_param(uint32_t opoint) override;
    TriggerInfo* get_trigger_info(uint32_t opoint, uint32_t number) override;

protected:
    // gen: 1 or 2. The object starts read-only with an empty register image (filled by
    // init_device).
    explicit CZeptConfigRegsK12g(uint32_t gen);
    CZeptConfigRegsK12g(const CZeptConfigRegsK12g&) = default;

private:
    // Registers and field positions of one data trigger (address and value comparison).
    struct DataTriggerRegs {
        uint16_t ea_bnd, ea_rng;
        bool wide;  // 64-bit value comparator: each value register is followed by its high word
        uint16_t wd_msk, wd_sgn, wd_bnd, wd_rng;
        uint16_t evt;
        uint8_t addr_field, data_field, state_field;
        uint32_t pattern;
    };
    // Registers of one bus-observation parameter set (SPB, bus block 0, bus block 1).
    struct BusParams {
        uint16_t range_evt;
        uint8_t range_state_field;
        uint16_t bnd[3], rng[3];
        uint16_t master_msk, master_bnd, master_rng, master_evt;
        uint8_t master_field;
        uint16_t act[4];
        uint32_t act_value;
        DataTriggerRegs trig;
        uint16_t kind_bnd, kind_rng, kind_msk;
        uint16_t wp_reg;
        uint32_t wp_code;
        uint16_t rec_reg;    // the recording byte lives in rec_reg at rec_shift (and the
        uint32_t rec_shift;  // time-stamp byte of a bus block at the same place of SRIACT26)
        uint32_t rec_value;  // unshifted byte value
    };

    // In the helpers below, register numbers (u16) must be below 863 and CPU block indices below
    // the device's CPU-block count (cpu_block_ok); bus block indices are 0 or 1. None of them
    // checks the read-only mark: the operations that call them do. Records passed by reference
    // are filled or read as the comments say; nothing is allocated.

    // ----- object, device set-up (config_regs_k12g.cpp) -----------------------------------------
    // Takes the device's descriptor and sets the geometry, window and block counts of the device
    // (an id the set-up table lacks keeps the previous geometry).
    void setup_device();
    bool gen2() const { return gen_ == 2; }
    // Addresses, register numbers, fields and bit patterns of the generation.
    const k12g::Layout& layout() const { return layout_; }
    // Generation 1: whether the device's module has no XTM (its record says so), and whether its
    // flash ports are observed in pairs (its catalogue row says so).
    bool xtm_absent() const { return !gen2() && xtm_absent_; }
    bool paired_flash() const;
    // Whether the device's module has register `number` (any value may be given).
    bool reg_exists(uint16_t number) const;
    // ZEPT_MCXEVT0 after a reset: the mark of a recording buffer whose event logic is unused.
    uint32_t not_set_marker() const;
    // Number of a CPU block's register given relative to the block (k12g::tc).
    uint16_t cpu_reg(uint32_t block, uint16_t relative) const;
    // Distance of a CPU block's registers from TCX's; 0 for indices without a block.
    uint16_t cpu_block_reg_offset(uint32_t block) const;
    bool cpu_block_ok(uint32_t block) const { return block < num_cpu_blocks() && block < 6; }
    bool bus_block_ok(uint32_t block) const { return block < bus_block_count_; }
    // Whether a target address lies inside the module's register window.
    bool in_window(uint32_t address) const {
        return address >= module_start_ && address < module_end_;
    }
    // The map number of the module register that a register key names (an offset below 0x10000, or
    // a target address in the window; the number may lie beyond the map): true; false for any
    // other address, which is a trigger-source register's.
    bool module_reg_number(uint32_t address, uint16_t* number) const;
    uint32_t& reg(uint16_t n) { return regs_[n]; }
    uint32_t reg(uint16_t n) const { return regs_[n]; }
    // Text buffer i (below trigger_texts) of the trigger descriptors; owned by the object.
    char* trig_text(uint32_t i) { return trig_text_[i]; }

    // ----- recording buffer (config_regs_k12g_recbuf.cpp) -----------------------------------
    uint32_t xtm_size_kb() const { return xtm_kb_; }
    // FIFO address of the XTM's first byte.
    uint32_t xtm_fifo_position() const;
    // Whether a buffer of these FIFO bounds and mode (zctrl_recbuf_et) reads as one of the XTM.
    bool reads_as_xtm(uint32_t bot, uint32_t top, uint32_t mode) const;
    // The settings set_recbuf keeps for `in`: start and size rounded and clipped, the memory
    // chosen. False when the device has no trace memory to place a buffer in.
    bool place_buffer(const zctrl_recbuf_ctrl_st& in, zctrl_recbuf_ctrl_st* placed) const;
    // Distance of the XTM's target address from the trace-memory base.
    uint32_t xtm_target_offset() const { return xtm_offset_; }
    // Size of one EMEM tile in bytes; 0 before a generation-1 device is set up.
    uint32_t tile_bytes() const { return tile_kb_ * 1024u; }
    // Trigger position (zctrl_tritra_et) of the buffer registers under the cached mode.
    uint32_t derive_trigger_position() const;
    // Writes ZEPT_FIFOPRE for the cached mode and trigger position.
    void apply_trigger_position();
    // Writes the buffer again as the registers describe it (get_recbuf, then set_recbuf): a buffer
    // never set becomes the device's default buffer, registers written directly a buffer that
    // set_recbuf writes. A buffer that set_recbuf wrote stays as it is: a circular buffer that
    // keeps its bounds keeps its FIFOPRE while that lies inside the buffer. The kept settings
    // then describe the registers.
    void normalise_recbuf();
    // The buffer registers of set_recbuf; false, with nothing written, on a read-only object or
    // without trace memory.
    bool write_recbuf(const zctrl_recbuf_ctrl_st& buffer);

    // ----- field encoders (config_regs_k12g_fields.cpp) -------------------------------------
    // Field i (0-15) of event register n, and its replacement (only those two bits change).
    uint32_t get_evt_field(uint16_t n, uint8_t i) const;
    void set_evt_field(uint16_t n, uint8_t i, uint32_t v);
    // Whether register n holds its default value; and putting it back.
    bool is_default_reg(uint16_t n) const;
    void restore_default_reg(uint16_t n);
    // Three-window range qualification and state condition of traced accesses (tq.ar_data,
    // tq.statecdtn).
    void get_range_qual(uint16_t evt, uint8_t state_field, const uint16_t bnd[3],
                        const uint16_t rng[3], zeptcl_dtu_ctrl_tq_st& tq) const;
    void set_range_qual(uint16_t evt, uint8_t state_field, const uint16_t bnd[3],
                        const uint16_t rng[3], const zeptcl_dtu_ctrl_tq_st& tq);
    // One-comparator range qualification of a task-qualified bus block (always bus block 0's
    // comparator).
    void get_task_range_qual(zeptcl_dtu_ctrl_tq_st& tq) const;
    void set_task_range_qual(const zeptcl_dtu_ctrl_tq_st& tq);
    // Bus-master qualification (tq.dtubmq, tq.busma, tq.busma_sub; the writer reads tq.obdtm for
    // the read/write bits of generation 2).
    void get_bus_master_qual(uint16_t msk, uint16_t bnd, uint16_t rng, uint16_t evt, uint8_t field,
                             zeptcl_dtu_ctrl_tq_st& tq) const;
    // Null when the master writer can encode the record's bus master (no qualification, a master
    // of the generation's table, all cores, or COMPLEX, which leaves the master as it is); else
    // the refusal text.
    const char* master_refusal(const zeptcl_dtu_ctrl_tq_st& tq) const;
    void set_bus_master_qual(uint16_t msk, uint16_t bnd, uint16_t rng, uint16_t evt, uint8_t field,
                             const zeptcl_dtu_ctrl_tq_st& tq);
    // Trace mode (zctrl_obdtm_et) of four action registers (write data, write address, read data,
    // read address) that hold `value` when on; 0xC0 for a combination without a mode. The writer
    // switches all four off for a mode it does not know.
    uint32_t get_trace_mode(const uint16_t act[4], uint32_t value) const;
    void set_trace_mode(const uint16_t act[4], uint32_t value, uint32_t obdtm);
    // Watchpoint action register of a trigger: 0, 4 (0xC0 | code) or 255.
    uint32_t get_wp_action(uint16_t n, uint32_t code) const;
    void set_wp_action(uint16_t n, uint32_t code, uint32_t tgact);
    // Access kind of an SPB or bus data trigger (trig.acctp; the reader may set trig.tgact 255).
    void get_access_kind(uint16_t bnd, uint16_t rng, uint16_t msk,
                         zeptcl_dtu_ctrl_trig_st& trig) const;
    void set_access_kind(uint16_t bnd, uint16_t rng, uint16_t msk,
                         const zeptcl_dtu_ctrl_trig_st& trig);
    // Event, address and value comparison of a data trigger. The reader leaves trig.tgact 0 (no
    // trigger), 4 (provisional) or 255 and fills statecdtn, ar and dr.
    void get_addr_data_trigger(const DataTriggerRegs& p, zeptcl_dtu_ctrl_trig_st& trig) const;
    void set_addr_data_trigger(const DataTriggerRegs& p, const zeptcl_dtu_ctrl_trig_st& trig);
    // Recording part (0, 2 or 255) of a CPU block's trigger: the low byte (IP trigger) or the
    // upper byte (data trigger) of the block's trace-recording action.
    uint32_t get_cpu_block_rec_action(uint32_t block, bool upper) const;

    // ----- bus and SPB observation (config_regs_k12g_bus.cpp) --------------------------------
    // Register sets of the SPB and of bus block 0 or 1 (any index but 0 gives block 1's).
    BusParams spb_params() const;
    BusParams bus_params(uint32_t block) const;
    // Puts back the defaults of the registers that only a parameter set's point uses: comparators,
    // event and action registers, its watchpoint action (not the recording byte it shares).
    void restore_bus_params(const BusParams& p);
    // Switches the bus blocks' shared status trace off when none of them serves a point.
    void release_bus_status_trace();
    // Range, master and trace-mode part of a block's data observation into rec.tq.
    void get_block_dtu(const BusParams& p, zeptcl_dtu_ctrl_st& rec, bool spb);
    // Data trigger of a parameter set without its time-stamp part.
    void get_data_trigger(const BusParams& p, zeptcl_dtu_ctrl_trig_st& trig);
    void set_data_trigger(const BusParams& p, const zeptcl_dtu_ctrl_trig_st& trig);
    // Data triggers of the SPB and of a bus block; the readers rewrite the trigger's descriptor.
    void get_spb_data_trigger(zeptcl_dtu_ctrl_trig_st& trig);
    void set_spb_data_trigger(const zeptcl_dtu_ctrl_trig_st& trig);
    void get_bus_data_trigger(uint32_t block, zeptcl_dtu_ctrl_trig_st& trig);
    void set_bus_data_trigger(uint32_t block, const zeptcl_dtu_ctrl_trig_st& trig);
    // Task qualifier of the task-qualified bus observation. The reader leaves `task` and the
    // descriptors (16, 6) and (16, 7) alone unless the module's task logic is set up.
    void get_task_qualifier(TaskQualifier& task);
    void set_task_qualifier(const TaskQualifier& task);
    // Generation 1: reserves an unused bus block (code 14 with the enable bit).
    void claim_bus_block(uint32_t block);
    // Rewrites a data trigger's descriptor (nothing when info is null): cleared, and for the
    // actions 2, 4 and 5 given the point, the name and the condition text written into `text`
    // (trigger_text_size bytes; the value range alone when otgb_form is set).
    void describe_data_trigger(TriggerInfo* info, uint32_t opoint, const char* name, char* text,
                               const zeptcl_dtu_ctrl_trig_st& trig, uint8_t width, bool otgb_form);

    // ----- CPU blocks (config_regs_k12g_cpu.cpp, _ptu.cpp, _dtu.cpp) --------------------------
    // Multiplexer code with which a CPU block observes the point; 0 when it cannot.
    uint32_t cpu_mux_code(uint32_t block, uint32_t opoint) const;
    // What a set-up of a point can change: the register image, the block caches and the
    // descriptors and texts that the readers of moved settings rewrite.
    struct SetupState;
    SetupState save_setup_state() const;
    void restore_setup_state(const SetupState& state);
    // Finding a block for a point, per generation (setup_opoint after its prologue).
    bool setup_opoint_k1g(uint32_t opoint);
    bool setup_opoint_k2g(uint32_t opoint);
    // Offers a non-CPU point to the bus blocks in order; true when one observes it afterwards.
    bool try_bus_blocks(uint32_t opoint);
    // A place for a point that the search by order did not find: the points of the bus blocks,
    // or of the CPU blocks, with the new one, on blocks that each take their point, moving as
    // few points (with their settings) as can be. True when the point is observed then.
    bool place_by_moving(uint32_t opoint);
    // A place for a point that no move within one kind of block finds: a point that a free block
    // of the other kind observes moves there with its settings, and the new point is placed as
    // before. No move is made that changes a setting the points set up read (then false).
    bool place_across_kinds(uint32_t opoint);
    // Moves the point of a bus block (`from_bus`) or CPU block to the free block `to` of the other
    // kind, with its data and status trace; false when that block does not take it.
    bool move_across_kinds(bool from_bus, uint32_t from, uint32_t to);
    // The points the blocks observe and their settings as the getters read them, in one text.
    std::string settings_of_points();
    // Whether the bus block (`bus`) or CPU block, freed, observes the point it is offered.
    bool block_takes(bool bus, uint32_t block, uint32_t opoint) const;
    // Moves a bus block's point and data observation to a free bus block; the first is released.
    void move_bus_block(uint32_t from, uint32_t to);
    // Whether a CPU block other than `block` observes the core of `opoint` (in any form).
    bool core_observed_elsewhere(uint32_t block, uint32_t opoint);
    // Generation 2: the cached flag that the block observes a core itself (false for others).
    bool block_observes_core(uint32_t block) const;
    // Program-trace mode (zctrl_pobptm_et; 192 when the registers hold none) and its writer.
    uint32_t get_pob_mode(uint32_t block) const;
    void set_pob_mode(uint32_t block, uint32_t mode);
    // Writes the suspend field of the block's program-trace event as the buffer and the block's
    // point ask: 3 while the buffer is the FIFO that suspends the device and the block observes a
    // point, 1 otherwise.
    void write_suspend_field(uint32_t block);
    // Instruction-pointer ranges and state condition of program trace (rec.ar_ip, statecdtn_ip).
    void get_ip_ranges(uint32_t block, zeptcl_ptu_ctrl_st& rec) const;
    void set_ip_ranges(uint32_t block, const zeptcl_ptu_ctrl_st& rec);
    // Instruction-pointer trigger (rec.tgact, statecdtn_ip_tg, ar_ip_tg); the reader rewrites
    // the block's descriptor (index 6), the writer ignores actions it cannot encode.
    void read_ip_trigger(uint32_t block, zeptcl_ptu_ctrl_st& rec);
    void write_ip_trigger(uint32_t block, const zeptcl_ptu_ctrl_st& rec);
    // Data-trace state condition and ranges (tq.statecdtn, tq.ar_data; the writer reads
    // tq.obdtm).
    void get_dtu_ranges(uint32_t block, zeptcl_dtu_ctrl_tq_st& tq) const;
    void set_dtu_ranges(uint32_t block, const zeptcl_dtu_ctrl_tq_st& tq);
    // Generation 2: bus-master qualification of the block's data trace.
    void set_dtu_master(uint32_t block, const zeptcl_dtu_ctrl_tq_st& tq);
    // Data-trace mode and range qualification (tq.obdtm, tq.rqdop; the reader needs
    // tq.ar_data already read). The writer writes nothing for modes it cannot encode.
    void get_dtu_mode(uint32_t block, zeptcl_dtu_ctrl_tq_st& tq) const;
    void set_dtu_mode(uint32_t block, uint32_t obdtm, uint32_t rqdop);
    // CPU data trigger; the reader rewrites the block's descriptor (index 7).
    void read_cpu_data_trigger(uint32_t block, zeptcl_dtu_ctrl_trig_st& trig);
    void write_cpu_data_trigger(uint32_t block, const zeptcl_dtu_ctrl_trig_st& trig);
    DataTriggerRegs cpu_data_trigger_regs(uint32_t block) const;

    // ----- lists (config_regs_k12g_lists.cpp) ------------------------------------------------
    // Status, counter and identification registers that no list takes from the register loop.
    bool never_taken(uint16_t number) const;
    // Appends the EMEM clock, trace-memory initialisation and buffer marks of the config list.
    void add_emem_list(RegisterList& list, uint32_t variant);
    // The object as an export sees it: a copy with the recording buffer normalised
    // (normalise_recbuf). The lists are built from it; the object itself does not change.
    std::unique_ptr<CZeptConfigRegsK12g> export_copy() const;
    // The two lists of the object as it is.
    void add_config_list(RegisterList& list, uint32_t variant);
    void add_cleanup_list(RegisterList& list);

    const uint32_t gen_;
    const k12g::Layout& layout_;
    // Trace-memory geometry: per device on generation 1, the layout's on generation 2.
    uint16_t xtm_kb_ = 0;
    bool xtm_absent_ = false;
    uint16_t tcm_kb_ = 0;
    uint16_t tile_kb_ = 0;
    uint32_t xtm_offset_ = 0;
    uint8_t reduced_module_ = 0;  // generation 2: no SPB and no bus observation blocks
    Ts16Regs ts16_;
    uint8_t bus1_claimed_ = 0;                  // generation 1
    uint32_t bus_opoint_[max_bus_blocks] = {};  // generation 1: last point read per bus block
    uint8_t core_flags_[6] = {};                // generation 2: block observes a core itself
    TriggerInfo trig_info_[trigger_groups * triggers_per_group] = {};
    TriggerInfo trig_info_module_[module_triggers] = {};
    char trig_text_[trigger_texts][trigger_text_size] = {};
    uint32_t module_start_ = 0;
    uint32_t module_end_ = 0;
    uint32_t emem_base_ = 0;
    uint32_t trace_mem_base_ = 0;
    zctrl_recbuf_ctrl_st recbuf_ = {};
};

class CZeptConfigRegsK1g final : public CZeptConfigRegsK12g {
public:
    CZeptConfigRegsK1g() : CZeptConfigRegsK12g(1) {}
    std::unique_ptr<CZeptConfigRegs> clone() const override;
    // A new, not yet initialised CZeptConfigRegsK1g (the caller follows with init_device); null
    // when it could not be built.
    static std::unique_ptr<CZeptConfigRegs> create();
};

class CZeptConfigRegsK2g final : public CZeptConfigRegsK12g {
public:
    CZeptConfigRegsK2g() : CZeptConfigRegsK12g(2) {}
    std::unique_ptr<CZeptConfigRegs> clone() const override;
    // As CZeptConfigRegsK1g::create, for a CZeptConfigRegsK2g.
    static std::unique_ptr<CZeptConfigRegs> create();
};

struct CZeptConfigRegsK12g::SetupState {
    RegisterImage regs;
    uint8_t bus1_claimed = 0;
    uint32_t bus_opoint[max_bus_blocks] = {};
    uint8_t core_flags[6] = {};
    TriggerInfo trig_info[trigger_groups * triggers_per_group] = {};
    TriggerInfo trig_info_module[module_triggers] = {};
    char trig_text[trigger_texts][trigger_text_size] = {};
};

}  // namespace zept
