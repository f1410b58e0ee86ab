// Configuration-register class of generation-3 devices (trace-module version 0x500).
//
// A generation-3 device carries up to two trace modules and a trace interface, kept here in one
// image of the 1425 registers of regmap_k3g.h: ZEPT4P (four trace cores, numbers 0..828), ZEPT2P
// (two trace cores, 829..1393) and TRIF (1394..1424). A device has ZEPT4P, ZEPT2P or both; settings
// that belong to the module as a whole go through a masked access that writes every present module
// and reads them back. Beside the image the object holds the peripheral trigger-source registers
// (Ts16RegsK3g), the per-core trace registers (CpuTraceRegs), the trigger descriptors the message
// texts ask for, and the last recording-buffer settings.
//
// The class is split over several files, one concern each: config_regs_k3g.cpp (object, device,
// register access, defaults, shared helpers), config_regs_k3g_recbuf.cpp (recording buffer),
// config_regs_k3g_blocks.cpp (observation blocks and program trace), config_regs_k3g_data.cpp
// (data observation of the blocks and of the SPB), config_regs_k3g_triggers.cpp (time stamps,
// trigger bus, module triggers, trigger descriptors) and config_regs_k3g_lists.cpp (configuration
// and clean-up lists).
//
// CPU observation blocks and their trace cores:
//   six blocks:  0 ZEPT4P TCX, 1 ZEPT4P TCY, 2 ZEPT4P TCZ, 3 ZEPT4P TCW, 4 ZEPT2P TCX, 5 ZEPT2P TCW
//   four blocks: blocks 0..3 as above (ZEPT4P only)
//   two blocks:  0 ZEPT2P TCX, 1 ZEPT2P TCW (ZEPT2P only)
// A block's multiplexer lane belongs to its trace core's module (ZEPT2P uses its lanes 0 and 3),
// and its column of the device's source table is that of its trace core (4 and 5 for ZEPT2P), the
// column the trace decoder reads for the same lane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_model/config_object/config_records.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/trigger_sources/ts16_regs.h"
#include "cpu_trace_regs.h"
#include "zept_types.h"

namespace zept {

// Returns true when register `number` of the generation-3 map is one that a configuration sets
// (and the configuration list carries when it is away from its default); false for the 155
// registers that hold identification, status, counters, access protection and the fixed parts of
// the start-up sequence, and for numbers above 1424.
bool k3g_reg_is_configurable(uint32_t number);

class CZeptConfigRegsK3g : public CZeptConfigRegs {
public:
    // Most CPU observation blocks a generation-3 device has.
    static constexpr uint32_t max_blocks = 6;
    // Length of the condition texts of the trigger descriptors (terminator included).
    static constexpr size_t trigger_text_size = 134;
    // Value of ZEPT4P_MCXEVT0 (and its twin) that marks a configuration written by this class.
    static constexpr uint32_t marker_not_set = 0xFFDDDDFDu;

    // Creation hook of the family factory: a new object (read-only, no device); null when it could
    // not be allocated.
    static std::unique_ptr<CZeptConfigRegs> create();

    // A read-only object without device: id 0, no module present, register image all zero,
    // descriptors, recording-buffer settings and per-core registers cleared.
    CZeptConfigRegsK3g();
    ~CZeptConfigRegsK3g() override;
    std::unique_ptr<CZeptConfigRegs> clone() const override;

    // ----- the virtual operations (contracts in config_regs.h) --------------------------------
    // Stores the id, clears both marks, resets the registers, sets up the per-core registers and
    // takes the descriptor, the module window and which modules the device has.
    void init_device(uint32_t device_type) override;
    // Moves to another generation-3 id keeping the image and the per-core and trigger-source
    // registers; false (nothing changed) when accepts_device refuses the id.
    bool change_device(uint32_t device_type) override;
    // Rebuilds the trigger descriptors and the kept recording-buffer settings from the image.
    void refresh_from_registers() override;

    // Recording buffer (config_regs_k3g_recbuf.cpp). get_recbuf answers 255 in zctrl_recbuf and
    // zctrl_tritra (and zero elsewhere) for registers it cannot describe. A FIFO that suspends
    // the device when full reads back as the FIFO with trace gaps (2); the configuration list
    // keeps the suspension all the same, and the module's trigger descriptor 5 describes it
    // ("IFSD"; cleared otherwise).
    void get_recbuf(zctrl_recbuf_ctrl_st* out) override;
    void set_recbuf(const zctrl_recbuf_ctrl_st* in) override;
    // The buffer of export_copy(), as get_recbuf reads it, except that a FIFO whose configuration
    // list suspends the device when full (the kept suspension) reads as ZCTRL_RECBUF_FIFO_IFSD.
    void get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const override;
    // Leaves both outputs as the caller set them.
    void get_trace_memory_window(uint32_t* start, uint32_t* size) override;
    // TBUF0 tiles of 4 KB between ZEPT4P_FIFOBOT and ZEPT4P_FIFOTOP: bit t of *tiles and bits 2t,
    // 2t+1 of *tile_pairs; tiles beyond the masks are not reported. Neither may be null.
    void get_memory_tiles(uint32_t* tiles, uint32_t* tile_pairs) override;

    // True only for the device 0x1021E083 (all 32 bits), whose ZEPT2P SPB registers serve point
    // 176.
    bool has_spb_opoint() override;
    // SPB data observation (config_regs_k3g_data.cpp); only device 0x1021E083, else no effect.
    void get_spb_dtu_ctrl(zeptcl_dtu_ctrl_st* out) override;
    void set_spb_dtu_ctrl(const zeptcl_dtu_ctrl_st* in) override;

    // Time-stamp mode (config_regs_k3g_triggers.cpp); 255 when the modules disagree or the
    // registers hold another combination.
    uint32_t get_mcx_time() override;
    void set_mcx_time(uint32_t time) override;

    // Observation blocks (config_regs_k3g_blocks.cpp).
    bool setup_opoint(uint32_t opoint) override;
    void get_cpu_block_opoint(uint32_t block, uint32_t* opoint) override;
    void set_cpu_block_opoint(uint32_t block, uint32_t opoint) override;
    void get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) override;
    void set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) override;
    uint32_t get_cpu_block_dcu(uint32_t block) override;
    void set_cpu_block_dcu(uint32_t block, uint32_t dienc) override;
    // Data observation of a block (config_regs_k3g_data.cpp).
    void get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) override;
    void set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) override;
    // A bus-master qualification names a master of the module's code table, a core or every
    // core; any other master is refused (config_regs_k3g_data.cpp).
    const char* spb_dtu_refusal(const zeptcl_dtu_ctrl_st& in) const override;
    const char* cpu_block_dtu_refusal(uint32_t block, const zeptcl_dtu_ctrl_st& in) const override;
    // The first argument is a core's observation point (192..207); the setter does not set the
    // modified mark.
    void get_cpu_block_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* out) override;
    void set_cpu_block_dtu_exclude_csa(uint32_t opoint, const zctrl_addr_range_st* in) override;
    uint8_t get_cpu_block_cft(uint32_t block, uint8_t* unconditional, uint16_t* field_high,
                              uint16_t* field_low) override;

    // Trigger bus (config_regs_k3g_triggers.cpp).
    void get_otgb_ctrl(zctrl_otgb_ctrl_st* out) override;
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) override;
    void get_otgb_sources(uint8_t sources[3]) override;
    // The registers of a module the device does not have (ZEPT4P with two CPU observation blocks,
    // ZEPT2P with four), the words of that module's trace buffer, and the trace registers of a
    // core the device does not have.
    bool lacks_register(uint32_t address) const override;
    // The trigger-source registers of the lanes that have no address on the device (none for two
    // disabled lanes, which write no register).
    uint32_t otgb_registers_without_address(const zctrl_otgb_ctrl_st& in, const char** names,
                                            uint32_t capacity) override;

    // Register lists (config_regs_k3g_lists.cpp). The configuration list is built from a copy of
    // the object as an export sees it (export_copy); the object itself does not change.
    void get_config_list(uint32_t* addresses, uint32_t* values, const char** names, uint16_t* count,
                         uint32_t variant) override;
    void get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) override;

    // Module triggers (config_regs_k3g_triggers.cpp).
    void get_reset_trigger(uint32_t* tgact) override;
    void set_reset_trigger(uint32_t tgact) override;
    void get_krab_suspend_trigger(uint32_t* tgact) override;
    void set_krab_suspend_trigger(uint32_t tgact) override;

    // Register access. get_reg takes an offset below 0x102000 or an address in the module window
    // (the module's register), any other address goes to the trigger-source registers and then to
    // the per-core trace registers. set_reg
    // takes addresses only: inside the window a module register (TRIF_CTRL keeps its low four
    // bits; writes into the TBUF memory are taken and ignored), outside it the debug-system and
    // CPU0 registers of the configuration list (taken and ignored, but for the halt bit of TRMC,
    // which marks a FIFO that suspends the device, and TL1ST, which undoes that mark), the
    // trigger-source registers and the per-core trace registers.
    bool get_reg(uint32_t address, uint32_t* value) override;
    bool set_reg(uint32_t address, uint32_t value) override;
    bool set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                  uint16_t* accepted) override;
    // Module registers by address in the window, trigger-source registers outside it; "ERROR" for
    // any other address.
    const char* get_reg_name(uint32_t address) override;
    // Default of the register at that offset from the module base (ZEPT2P and TRIF offsets
    // included); 0 for an offset that names no register.
    uint32_t get_reg_default(uint32_t offset) override;
    // Default image, the not-set marker in the present modules, fresh trigger-source registers.
    // Per-core registers, descriptors and the kept recording-buffer settings stay.
    void reset_regs() override;
    // 19 for a data-trace point whose observing block (or the SPB) has data observation set, 0
    // otherwise.
    uint8_t get_opoint_param(uint32_t opoint) override;
    // Descriptor owned by the object (valid while it lives): point 16 has 0..15, every other point
    // 0..7 in the group of the block observing it (176 and unobserved points: the SPB group);
    // null for point 0 and numbers out of range.
    TriggerInfo* get_trigger_info(uint32_t opoint, uint32_t number) override;

    // ----- read-only views for callers that inspect the object --------------------------------
    bool has_zept4p() const { return has4_ != 0; }
    bool has_zept2p() const { return has2_ != 0; }
    uint32_t window_first() const { return window_first_; }

protected:
    CZeptConfigRegsK3g(const CZeptConfigRegsK3g&) = default;

private:
    // Where a CPU observation block lives.
    struct BlockPlace {
        uint32_t core_base;  // added to a ZEPT4P TCX register number to reach the block's register
        uint32_t module;     // first number of the lane's module (0 ZEPT4P, 829 ZEPT2P)
        uint32_t lane;       // lane of that module's multiplexer (0..3)
        uint32_t column;     // column of the device's source table
    };

    // ----- shared helpers (config_regs_k3g.cpp) ------------------------------------------------
    // Takes the descriptor of the stored id, the module window and the module flags (a block
    // count other than 2, 4 or 6 leaves the flags as they were).
    void setup_device();
    // CPU observation blocks of the device, at most max_blocks.
    uint32_t block_count() const;
    // Trace core, lane and source-table column of a block below block_count().
    BlockPlace place_of(uint32_t block) const;
    // Register number of trace-core register `rel` (0..131, see config_regs_k3g_numbers.h) of a
    // block below block_count().
    uint32_t block_reg(uint32_t block, uint32_t rel) const;
    // True for the blocks whose trace core is a TCX core (carries the module's reset trigger).
    bool block_is_tcx(uint32_t block) const;
    // Image word / write of a register number below 1425 (not checked).
    uint32_t reg(uint32_t number) const { return regs_[number]; }
    void put(uint32_t number, uint32_t value) { regs_[number] = value; }
    // Masked write of a ZEPT4P register number below 566 into every present module: the bits of
    // `mask` are replaced by `value` (which is not masked).
    void set_masked(uint32_t number, uint32_t value, uint32_t mask);
    // Reads a ZEPT4P register number below 566 from the present modules into *value (never null):
    // the ZEPT2P word on a two-block device, the ZEPT4P word otherwise. False only when both
    // modules count and their words differ.
    bool get_masked(uint32_t number, uint32_t* value) const;
    // Whether the register's module is present (TRIF always; false above 1424).
    bool module_present(uint32_t number) const;
    // Whether the image word equals the default, and the write of the default.
    bool is_default(uint32_t number) const;
    void restore_default(uint32_t number);
    // Two-bit event field k (0..15) of a register: read, and write of that field alone.
    uint32_t field(uint32_t number, uint32_t k) const;
    void set_field(uint32_t number, uint32_t k, uint32_t value);
    // Number of the first present module's twin of a ZEPT4P register (ZEPT4P when present).
    uint32_t first_module(uint32_t number) const;
    // True while the observing block (or, on the FxA step, the SPB) has no data observation set.
    bool opoint_dtu_unset(uint32_t opoint);

    // ----- recording buffer (config_regs_k3g_recbuf.cpp) ----------------------------------------
    // Trigger position of the kept record from the FIFO registers.
    void compute_trigger_position();
    // FIFOPRE for the kept record's mode and trigger position.
    void apply_pretrigger();
    // Writes the buffer registers of a request as set_recbuf does, without its switch of the
    // time-stamp mode; false when the request names a trace memory that writes no registers.
    bool write_buffer(const zctrl_recbuf_ctrl_st& r);
    // Whether the buffer lies in system memory (TRIF_TMEBASE or TRIF_TMECTRL set), as get_recbuf
    // tells it.
    bool buffer_in_system_memory() const;
    // Bytes of a module's trace buffer (module: 0 for ZEPT4P, twin_offset for ZEPT2P).
    static uint32_t tbuf_capacity(uint32_t module);
    // Whether every present module's FIFOBOT and FIFOTOP hold values that set_recbuf writes
    // there: FIFOBOT 0, and FIFOTOP a whole number of 4 KB less one up to the module's trace
    // buffer, or, for a buffer in system memory, a whole number of KB less one from 16 KB to
    // 4 MB.
    bool bounds_as_written() const;
    // Restores the defaults of the buffer registers of a module the device lacks (the lists never
    // write them; get_recbuf reads them). Then writes bounds that set_recbuf does not write as it
    // writes the buffer they describe: each module's buffer starts at its bottom and is the whole
    // KB that get_recbuf reads, rounded as set_recbuf rounds a size (4 KB granules within the
    // trace buffer, 16 KB to 4 MB in system memory); a buffer that the registers then describe is
    // written again as set_recbuf writes it (not switching the time-stamp mode, which the
    // registers hold as the object reads it), keeping the suspension of a FIFO and, in a circular
    // buffer, the FIFOPRE that lies inside its module's buffer as set_recbuf bounds it. Bounds
    // that set_recbuf writes, and a read-only object, stay as they are.
    void normalise_recbuf();
    // The object as an export sees it: a copy with the recording buffer normalised.
    std::unique_ptr<CZeptConfigRegsK3g> export_copy() const;

    // ----- lists (config_regs_k3g_lists.cpp) ----------------------------------------------------
    // The configuration list of the object as it is.
    void add_config_list(RegisterList& list, uint32_t variant);

    // ----- observation blocks (config_regs_k3g_blocks.cpp) --------------------------------------
    // The device's source table (8 rows x 6 columns); never null.
    const uint32_t* source_table() const;
    // Point the block's lane selects, 0 for none or a block out of range; changes nothing.
    uint32_t lane_opoint(uint32_t block) const;
    // Writes source code, side and side class of the block's lane, nothing else.
    void write_lane(uint32_t block, uint32_t code, uint32_t side, uint32_t side_class);
    // Defaults into DCSTS..IPBND5 of the block's trace core; a TCX core keeps its reset trigger.
    void reset_trace_core(uint32_t block);
    // Whether the block's source-table column holds the point (a core in any of its forms).
    bool block_can_observe(uint32_t block, uint32_t opoint) const;
    // Moves the block's point and its settings to another block: true and the block free; false
    // and everything as it was when no other block can take the point.
    bool vacate_block(uint32_t block);
    // Copies the observation settings of one trace core to another (not the module's reset
    // trigger) and moves the lane's data-read flag.
    void move_trace_core(uint32_t from, uint32_t to);
    // Program-trace registers of the block from the record.
    void encode_ptu(uint32_t block, const zeptcl_ptu_ctrl_st& p);
    // Record-trigger byte `byte` (0 IP trigger, 1 data trigger) of a block's ACT19: 0, 2 or 255.
    uint32_t read_record_byte(uint32_t block, uint32_t byte, uint32_t code) const;
    // Clears the byte for actions 0, 4, 5, 6, 8, ORs in `code` for 2, leaves it otherwise.
    void write_record_byte(uint32_t block, uint32_t byte, uint32_t code, uint32_t tgact);

    // ----- data observation (config_regs_k3g_data.cpp) ------------------------------------------
    // Register numbers of a block's data observation, or of the SPB's.
    struct DataRegs;
    DataRegs block_data_regs(uint32_t block) const;
    DataRegs spb_data_regs() const;
    // Decoders fill their part of a record that starts fresh; encoders write the registers.
    void get_ranges(const DataRegs& r, zeptcl_dtu_ctrl_tq_st& tq) const;
    void set_ranges(const DataRegs& r, const zeptcl_dtu_ctrl_tq_st& tq);
    void get_bus_master(const DataRegs& r, zeptcl_dtu_ctrl_tq_st& tq) const;
    // The master bits (1-12) of the bus-master comparator before a setter writes the set: a
    // record whose master reads as COMPLEX keeps them.
    struct HeldMaster {
        uint32_t msk, bnd, rng;
    };
    HeldMaster held_master(const DataRegs& r) const;
    void set_bus_master(const DataRegs& r, const zeptcl_dtu_ctrl_tq_st& tq, uint32_t block,
                        const HeldMaster& held);
    const char* master_refusal(const zeptcl_dtu_ctrl_tq_st& tq) const;
    // Also refreshes the trigger's descriptor.
    void get_data_trigger(const DataRegs& r, zeptcl_dtu_ctrl_trig_st& trig, uint32_t block);
    void set_data_trigger(const DataRegs& r, const zeptcl_dtu_ctrl_trig_st& trig, uint32_t block);

    // ----- state, in the order of the data model -----------------------------------------------
    Ts16RegsK3g ts16_;
    uint8_t core_flags_[max_blocks] = {};
    // Group 0: the SPB point (176) and points no block observes; group b + 1: CPU block b.
    TriggerInfo block_triggers_[max_blocks + 1][8] = {};
    TriggerInfo module_triggers_[16] = {};
    char data_trigger_text_[max_blocks][trigger_text_size] = {};
    char ip_trigger_text_[max_blocks][trigger_text_size] = {};
    char spb_trigger_text_[trigger_text_size] = {};
    uint32_t window_first_ = 0;
    uint32_t window_end_ = 0;
    uint8_t has4_ = 0;
    uint8_t has2_ = 0;
    CpuTraceRegs cpu_trace_;
    // The register image is the base's regs_ (1425 words).
    zctrl_recbuf_ctrl_st recbuf_ = {};
    // The FIFO suspends the device when full: set by set_recbuf for that mode and by a TRMC
    // with its halt bit from a configuration list, cleared by any other buffer and by a
    // halt-after-reset list. Both FIFO modes have the same trace-module registers, so this is
    // all that tells them apart; the configuration list writes the debug system's part of the
    // suspension while the buffer is a FIFO and this is set.
    uint8_t suspend_when_full_ = 0;
};

}  // namespace zept
