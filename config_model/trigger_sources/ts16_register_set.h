// Storage, single-register access and register lists of a set of peripheral trigger-source
// registers, and the walk over a table of sources. TriggerSourceRegs (ts16_regs.h) derives from
// RegisterSet and adds the lane translation over the table's sources.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_object/config_regs.h"
#include "ts16_source.h"
#include "zept_types.h"

namespace zept::ts16 {

// Index of the first lane enable mask register (P) and of the second (N) in every table: bits 0-15
// enable lane 0, bits 16-31 lane 1.
inline constexpr uint32_t mask_p = 0;
inline constexpr uint32_t mask_n = 1;

// What one register set has of its own: its registers and the trigger sources they select.
struct RegisterTable {
    // `count` table names; a name is the key by which the register-name database gives the address.
    const char* const* names;
    uint32_t count;
    // One register whose address is fixed instead of looked up by name (none when fixed_index is
    // count or more).
    uint32_t fixed_index;
    uint32_t fixed_address;
    // Extra bits the named register carries in both lists: over its value in the configuration
    // list, over 0 in the clean-up list. Must not be null.
    uint32_t (*list_bits)(const char* name);
    // Adjusts, for a device generation, the block whose "_CLC" register precedes a run of the
    // block's registers in a ZEPTL_CRSV_HAR list (the part of the name before the first
    // underscore). Null when that part is always the block.
    void (*clc_block)(uint32_t generation, char (&block)[64]);
    // The trigger sources, in the order in which their lanes are read back and written.
    std::span<const Source> sources;
};

// Index of the table register at target address `address`: the fixed register for its fixed
// address, else the register that the database names for the address; table.count when none.
uint32_t find_index(const RegisterTable& table, uint32_t address);
// Target address of register `index`: the fixed address, else the database address of its name;
// 0 when the database lacks the name or index is table.count or more.
uint32_t find_address(const RegisterTable& table, uint32_t index);
// Appends the registers marked in `written` (table.count flags) with their `values` and extra bits
// to `list`, leaving out those without an address; for ZEPTL_CRSV_HAR each run of one block is
// preceded by the block's "_CLC" register with value 0 when the database knows it. The names
// stored in the list are the table's constant texts.
void append_config_regs(const RegisterTable& table, const uint32_t* values, const uint8_t* written,
                        uint32_t generation, RegisterList& list, uint32_t variant);
// Appends the written registers whose address the database names, with their extra bits as value,
// to the clean-up list.
void append_cleanup_regs(const RegisterTable& table, const uint8_t* written, RegisterList& list);

// N registers described by register_table (whose count must be N), their written marks, the device
// and the lane summary. The derived class translates between the registers and the lane
// description.
template <uint32_t N, const RegisterTable& register_table>
class RegisterSet {
public:
    static constexpr uint32_t set_size = N;

    // Stores the device and its catalogue record and clears all values and written marks. The lane
    // summary is kept.
    void init(uint32_t device_type) {
        device_ = device_type;
        descriptor_ = find_device_descriptor(device_type);
        clear_registers();
    }

    // Stores a register value by target address: true; false when the address is none of the
    // registers.
    bool set_reg(uint32_t address, uint32_t value) {
        const uint32_t index = index_of(address);
        if (index >= set_size) return false;
        write(index, value);
        return true;
    }
    // Reads a written register by target address: true and *value; false (value untouched) when
    // the address is none of the registers or the register was not written. `value` must not be
    // null.
    bool get_reg(uint32_t address, uint32_t* value) const {
        const uint32_t index = index_of(address);
        if (index >= set_size || written_[index] == 0) return false;
        *value = values_[index];
        return true;
    }
    // The register's table name (constant text), null when the address is none of the registers.
    const char* get_reg_name(uint32_t address) const { return name_of(index_of(address)); }

    // Appends the written registers to the configuration list for the variant (zeptl_crsv_et),
    // with the table's extra bits; for ZEPTL_CRSV_HAR each run of one peripheral block is preceded
    // by the block's "_CLC" register with value 0 (when the database knows it). Registers without
    // a known address are left out.
    void add_config_regs(RegisterList& list, uint32_t variant) const {
        append_config_regs(register_table, values_, written_, descriptor_->generation, list,
                           variant);
    }
    // Appends the written registers that add_config_regs lists (those with an address), with
    // value 0 plus the table's extra bits, to the clean-up list.
    void add_cleanup_regs(RegisterList& list) const {
        append_cleanup_regs(register_table, written_, list);
    }

    // Lane summary: source class of lane 0, of lane 1, and 0.
    const uint8_t* sources() const { return sources_; }

    // Index of a register by target address, or set_size when none.
    uint32_t index_of(uint32_t address) const { return find_index(register_table, address); }
    // Target address of a register index (0 when the database lacks its name).
    uint32_t address_of(uint32_t index) const { return find_address(register_table, index); }
    // Table name of an index below set_size (constant text), null for any other index.
    static const char* name_of(uint32_t index) {
        return index < set_size ? register_table.names[index] : nullptr;
    }

protected:
    // No device, every register unwritten, lane summary 0.
    RegisterSet() : descriptor_(find_device_descriptor(zept_device_none)) {}

    // Clears all values and written marks.
    void clear_registers() {
        std::memset(values_, 0, sizeof values_);
        std::memset(written_, 0, sizeof written_);
    }
    // Clears the lane summary, all values and written marks (before a new lane configuration).
    void clear_all() {
        std::memset(sources_, 0, sizeof sources_);
        clear_registers();
    }
    // Records the source classes of the lanes just read back as the lane summary.
    void note_sources(const zctrl_otgb_ctrl_st& lanes) {
        sources_[0] = lanes.otgb16[0].src;
        sources_[1] = lanes.otgb16[1].src;
        sources_[2] = 0;
    }

    // Reads back the lanes that source `s` (not of the interrupt layout) selects into the partial
    // description `part`; a later instance replaces an earlier one on the same lane. For each lane
    // it sets, read_params(kind, lane, selection register value, lane) fills the parameters.
    // Defined in ts16_source_walk.h.
    template <class ReadParams>
    void read_source(const Source& s, zctrl_otgb_ctrl_st& part, ReadParams read_params) const;
    // Writes the lanes of `in` that source `s` (not of the interrupt layout) takes into its
    // registers and enables them; for each lane with a kind, write_params(kind, lane, lane's
    // parameters) writes the parameter registers. Defined in ts16_source_walk.h.
    template <class WriteParams>
    void write_source(const Source& s, const zctrl_otgb_ctrl_st& in, WriteParams write_params);

    // Stores a value and marks the register written; index must be below set_size.
    void write(uint32_t index, uint32_t value) {
        values_[index] = value;
        written_[index] = 1;
    }
    // The value of a written register, 0 for one not written; index must be below set_size.
    uint32_t value_if_written(uint32_t index) const {
        return written_[index] != 0 ? values_[index] : 0;
    }
    // Sets the 16 enable bits of `lane` (0 or 1) in both lane enable mask registers.
    void enable_lane(uint32_t lane) {
        const uint32_t mask = 0xFFFFu << (16 * lane);
        write(mask_p, values_[mask_p] | mask);
        write(mask_n, values_[mask_n] | mask);
    }

    uint32_t device_ = 0;
    const DeviceDescriptor* descriptor_;
    uint8_t sources_[3] = {0, 0, 0};
    uint32_t values_[set_size] = {};
    // One mark per register and a spare byte that is cleared with them.
    uint8_t written_[set_size + 1] = {};
};

}  // namespace zept::ts16
