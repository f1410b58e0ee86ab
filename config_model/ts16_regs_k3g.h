// Peripheral trigger-source registers of generation 3 (see ts16_regs.h for the scheme).
#pragma once

#include <cstdint>

#include "config_regs.h"
#include "device_catalogue.h"
#include "ts16_regs.h"
#include "zept_types.h"

namespace zept {

class Ts16RegsK3g {
public:
    static constexpr uint32_t kCount = 43;

    // A fresh set: no device, every register unwritten, lane summary 0.
    Ts16RegsK3g();

    // Stores the device and its catalogue record and clears all values and written marks. The lane
    // summary is kept.
    void init(uint32_t device_type);

    // Fills `out` (cleared first) from the written registers and updates the lane summary. Within
    // one class a later register on the same lane replaces an earlier one; two classes on one lane
    // read back as a complex lane.
    void get_otgb_ctrl(zctrl_otgb_ctrl_st& out);
    // Replaces the whole trigger-source configuration by the one the lanes ask for.
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st& in);

    // Stores a register value by target address: true; false when the address is none of the
    // registers.
    bool set_reg(uint32_t address, uint32_t value);
    // Reads a written register: true and *value; false (value untouched) for an address that is
    // none of the registers or a register that was not written.
    bool get_reg(uint32_t address, uint32_t* value) const;
    // The register's table name (constant text), null when the address is none of the registers.
    const char* get_reg_name(uint32_t address) const;

    // Appends the written registers to the configuration list for the variant, with the extra bits
    // the peripherals need ("_OCS" bit 3, the DMA "_OTSS" bit 15, "OCSTM" bit 7) and, for
    // ZEPTL_CRSV_HAR, each block's "_CLC" register first. Registers without a known address are
    // left out.
    void add_config_regs(RegisterList& list, uint32_t variant) const;
    // Appends the written registers whose address the database names, with value 0 plus the extra
    // bits, to the clean-up list.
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
