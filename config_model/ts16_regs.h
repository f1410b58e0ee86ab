// Peripheral trigger-source registers of the 16-bit trigger-bus lanes.
//
// The trace module's trigger bus has two 16-bit lanes; each carries the trigger signals of one
// peripheral source (interrupt router, DMA, safety unit, converter, power management ...), which
// is switched on by registers in the peripheral itself, outside the trace module. Ts16Regs (full
// and mini modules of generations 1 and 2) and Ts16RegsK3g (generation 3) hold the values that a
// configuration writes into those registers, translate between them and the lane description
// zctrl_otgb_ctrl_st, serve single-register access by target address and contribute the registers
// to the configuration and clean-up lists.
//
// Register addresses come from the register-name database of the selected device (by register
// name); a register whose address the database cannot give is left out of both lists, so that it
// is never written to a wrong address.
#pragma once

#include <cstdint>

#include "config_regs.h"
#include "device_catalogue.h"
#include "zept_types.h"

namespace zept {

// No lane carries the class (find_source_lane).
inline constexpr uint32_t kNoLane = 0xFFFF;

// Returns the lane (0 or 1) that carries source class `src`: lane 0 when it has that class and a
// source item, else lane 1 when it has the class and an item, else lane 0 when it has the class;
// else lane 1 when it has the class; else kNoLane. Callers treat every answer above 1 as none.
uint32_t find_source_lane(const zctrl_otgb_ctrl_st& lanes, uint32_t src);

class Ts16Regs {
public:
    static constexpr uint32_t kCount = 28;

    // A fresh set: no device, every register unwritten, lane summary 0.
    Ts16Regs();

    // Stores the device and its catalogue record and clears all values and written marks. The lane
    // summary is kept.
    void init(uint32_t device_type);

    // Fills `out` (cleared first) from the written registers and updates the lane summary. Two
    // classes on one lane read back as a complex lane (src 255, ts16 0xC000).
    void get_otgb_ctrl(zctrl_otgb_ctrl_st& out);
    // Replaces the whole trigger-source configuration by the one the lanes ask for (registers
    // written earlier through set_reg are dropped).
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st& in);

    // Stores a register value by target address: true, false when the address is none of the
    // registers.
    bool set_reg(uint32_t address, uint32_t value);
    // Reads a written register by target address: true and *value; false (value untouched) when
    // the address is none of the registers or the register was not written.
    bool get_reg(uint32_t address, uint32_t* value) const;
    // The register's table name (constant text), null when the address is none of the registers.
    const char* get_reg_name(uint32_t address) const;

    // Appends the written registers to the configuration list for the variant (zeptl_crsv_et):
    // for ZEPTL_CRSV_HAR each run of one peripheral block is preceded by the block's "_CLC"
    // register with value 0 (when the database knows it). "_OCS" registers are written with bit 3
    // set. Registers without a known address are left out.
    void add_config_regs(RegisterList& list, uint32_t variant) const;
    // Appends the written registers whose address the database names, with value 0 (8 for "_OCS"
    // registers), to the clean-up list.
    void add_cleanup_regs(RegisterList& list) const;

    // Lane summary: source class of lane 0, of lane 1, and 0.
    const uint8_t* sources() const { return sources_; }

    // Index of a register by target address, or kCount when none.
    uint32_t index_of(uint32_t address) const;
    // Target address of a register index (0 when the database lacks its name).
    uint32_t address_of(uint32_t index) const;
    // Table name of an index below kCount.
    static const char* name_of(uint32_t index);

private:
    void enable_lane(uint32_t lane);
    void write(uint32_t index, uint32_t value);
    uint32_t value_if_written(uint32_t index) const;

    uint32_t device_ = 0;
    const DeviceDescriptor* descriptor_;
    uint8_t sources_[3] = {0, 0, 0};
    uint32_t values_[kCount] = {};
    uint8_t written_[kCount + 1] = {};
};

}  // namespace zept
