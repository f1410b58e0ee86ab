// Configuration-register object: the abstract base of the trace-module configuration classes.
//
// A configuration object holds the configuration of one device's trace module as an image of the
// module's registers and translates between that image and the control records of zept_types.h
// through 57 virtual operations. One class per trace-module kind derives from it
// (CZeptConfigRegsK1g, CZeptConfigRegsK2g, CZeptConfigRegsK3g, CZeptConfigRegsMz).
//
// The family factories return each new object to their caller, who owns it: the configurator
// library keeps its one current object, the decoder's context the objects it decodes with.
// Nothing here is locked: one caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_records.h"
#include "zept_types.h"
#include "zeptc_record.h"

namespace zept {

// Register lines the configuration text writers emit at most.
inline constexpr uint16_t zeptc_text_max_regs = 1450;
// find_opoint_block: no block observes the point. Callers treat every result >= 100 as "none".
inline constexpr uint32_t no_block = 0xFFFFFFFF;
// Observation points with a fixed meaning in the common operations.
inline constexpr uint32_t opoint_module = 16;  // the trace module itself (triggers 0..15)
inline constexpr uint32_t opoint_otgb = 20;    // the trigger bus
inline constexpr uint32_t opoint_spb = 176;

// ---------------------------------------------------------------------------------------------
// Register list: three parallel arrays (addresses, values, names) that a list operation appends to.
// The arrays belong to the caller; the list only writes into them and never past `capacity`:
// an entry that does not fit is dropped and the list remembers that it overflowed. The clean-up
// list has no names (names == nullptr). Names are pointers to constant texts, never allocated.
class RegisterList {
public:
    // addresses and values must have room for `capacity` entries, and names too unless it is null.
    RegisterList(uint32_t* addresses, uint32_t* values, const char** names, uint32_t capacity)
        : addresses_(addresses), values_(values), names_(names), capacity_(capacity) {}

    // Appends one entry. Returns true when it was stored, false (entry dropped, overflow noted)
    // when the list is full.
    bool add(uint32_t address, uint32_t value, const char* name = nullptr) {
        if (count_ >= capacity_) {
            overflow_ = true;
            return false;
        }
        addresses_[count_] = address;
        values_[count_] = value;
        if (names_ != nullptr) names_[count_] = name;
        ++count_;
        return true;
    }

    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    // True when at least one entry was dropped for lack of room.
    bool overflowed() const { return overflow_; }
    // Entry i (i < count()).
    uint32_t address(uint32_t i) const { return addresses_[i]; }
    uint32_t value(uint32_t i) const { return values_[i]; }
    const char* name(uint32_t i) const { return names_ != nullptr ? names_[i] : nullptr; }

private:
    uint32_t* addresses_;
    uint32_t* values_;
    const char** names_;
    uint32_t capacity_;
    uint32_t count_ = 0;
    bool overflow_ = false;
};

// ---------------------------------------------------------------------------------------------
// Register image: one u32 per register number of a class's register map (863 for the full module
// of generations 1 and 2, 124 for the mini module, 1425 for generation 3).
class RegisterImage {
public:
    RegisterImage() = default;
    explicit RegisterImage(uint32_t count) : regs_(count, 0u) {}

    uint32_t size() const { return static_cast<uint32_t>(regs_.size()); }
    // Direct access; number must be below size().
    uint32_t operator[](uint32_t number) const { return regs_[number]; }
    uint32_t& operator[](uint32_t number) { return regs_[number]; }
    // Checked access: false (value untouched) when number >= size().
    bool get(uint32_t number, uint32_t* value) const {
        if (number >= regs_.size()) return false;
        *value = regs_[number];
        return true;
    }
    // Checked write: false (nothing written) when number >= size().
    bool set(uint32_t number, uint32_t value) {
        if (number >= regs_.size()) return false;
        regs_[number] = value;
        return true;
    }
    // Copies size() values from `defaults` (which must hold at least size() values).
    void load(const uint32_t* defaults) {
        for (size_t i = 0; i < regs_.size(); ++i) regs_[i] = defaults[i];
    }

private:
    std::vector<uint32_t> regs_;
};

// ---------------------------------------------------------------------------------------------
class CZeptConfigRegs {
public:
    // Text the reset trigger's descriptor carries.
    static constexpr const char* default_reset_text = "System or Application Reset";

    // Base part of every object: device 0 with the "Unknown" descriptor, mini flag 0, no bus
    // blocks. The trace clock and recording time start at 0. Marks start clear here; every class
    // constructor then sets the read-only mark, so a fresh object refuses setters until
    // init_device. register_count sizes the register image (0: the class keeps its own).
    explicit CZeptConfigRegs(uint32_t register_count = 0);
    virtual ~CZeptConfigRegs();

    CZeptConfigRegs& operator=(const CZeptConfigRegs&) = delete;

    // ----- base data -------------------------------------------------------------------------
    uint32_t device_type() const { return device_type_; }
    // The device's catalogue record; never null.
    const DeviceDescriptor* descriptor() const { return descriptor_; }
    // Trace-module clock in Hz, 0 when none was given.
    float trace_clock_hz() const { return trace_clock_hz_; }
    void set_trace_clock_hz(float hz) { trace_clock_hz_ = hz; }
    // Start of the recording the configuration came from (seconds since 1970, UTC), 0 when none.
    int64_t recording_time() const { return recording_time_; }
    void set_recording_time(int64_t t) { recording_time_ = t; }
    // True when the object describes a device's mini module (set only by the mini-module class).
    bool is_mini() const { return mini_ != 0; }
    // Number of bus observation blocks the class offers (0 when none).
    uint32_t bus_block_count() const { return bus_block_count_; }
    // While set, every setter returns at once without effect. Set by the class constructors and by
    // the trace-file loader; cleared only by init_device.
    bool is_read_only() const { return read_only_ != 0; }
    void set_read_only() { read_only_ = 1; }
    // Set by every setter allowed to act since init_device.
    bool is_modified() const { return modified_ != 0; }
    const char* reset_text() const { return reset_text_; }
    uint32_t num_cpu_blocks() const { return descriptor_->num_cpu_blocks; }

    // ----- the 57 virtual operations, in slot order -------------------------------------------
    // "Block" arguments are CPU observation-block indices (below num_cpu_blocks()) or bus-block
    // indices (below bus_block_count()). Getters of records clear the record first; a block out of
    // range gives the cleared record, and a setter for it does nothing. Setters return at once on a
    // read-only object and otherwise set the modified mark before anything else. Pointers the
    // operations hand out (descriptors, names) stay valid while the object lives. Operations marked
    // "default" have a base implementation that does nothing (outputs untouched), so callers of
    // such a getter initialise the output first. Enum-valued arguments are passed as u32.

    // 1. Makes the object describe the device: stores the id, clears the read-only and modified
    // marks, resets all registers to their defaults (reset_regs), takes the descriptor (through
    // adopt_device, which also selects the register-name database) and sets up the device state.
    virtual void init_device(uint32_t device_type) = 0;
    // 2. Switches to another device of the same family keeping the register image when
    // accepts_device allows it: true; false and nothing changes otherwise.
    virtual bool change_device(uint32_t device_type) = 0;
    // 3. Rebuilds every derived setting (block assignments, trigger descriptors, buffer settings)
    // from the register image; called after registers were set directly.
    virtual void refresh_from_registers() = 0;
    // 4. Recording-buffer settings read from the registers; zctrl_recbuf and zctrl_tritra are 255
    // when the registers hold no expressible setting. out must not be null.
    virtual void get_recbuf(zctrl_recbuf_ctrl_st* out) = 0;
    // 5. Writes the buffer settings. in must not be null.
    virtual void set_recbuf(const zctrl_recbuf_ctrl_st* in) = 0;
    // 6. Target memory range from which recorded trace is read (size at most 2 MiB); both 0 when no
    // buffer is set. Generation 3 leaves both as the caller set them. Neither may be null.
    virtual void get_trace_memory_window(uint32_t* start, uint32_t* size) = 0;
    // 7. Default. Trace-memory tiles the buffer occupies: one bit per tile and two bits per tile.
    virtual void get_memory_tiles(uint32_t* tiles, uint32_t* tile_pairs);
    // 8. Whether observation point 176 is served by the SPB operations below.
    virtual bool has_spb_opoint() = 0;
    // 9. Default. Enable of the SPB status trace (zctrl_dienc_et).
    virtual void get_spb_dcu(uint32_t* dienc);
    // 10. Default.
    virtual void set_spb_dcu(uint32_t dienc);
    // 11. Default. Action of the "Trig SPB Error" trigger (zctrl_tgact_et).
    virtual void get_spb_error_trigger(uint32_t* tgact);
    // 12. Default.
    virtual void set_spb_error_trigger(uint32_t tgact);
    // 13. Default. Data observation and data trigger of the SPB point.
    virtual void get_spb_dtu_ctrl(zeptcl_dtu_ctrl_st* out);
    // 14. Default.
    virtual void set_spb_dtu_ctrl(const zeptcl_dtu_ctrl_st* in);
    // 15. Default. Observation point assigned to a bus block, 0 when unused.
    virtual void get_bus_block_opoint(uint32_t block, uint32_t* opoint);
    // 16. Default. Assigns a point; 0 releases the block and clears its settings.
    virtual void set_bus_block_opoint(uint32_t block, uint32_t opoint);
    // 17. Default. Enable of the bus status trace (one setting for all bus blocks).
    virtual void get_bus_block_dcu(uint32_t* dienc);
    // 18. Default.
    virtual void set_bus_block_dcu(uint32_t dienc);
    // 19. Default. Action of the "Trig SRI Error" trigger.
    virtual void get_sri_error_trigger(uint32_t* tgact);
    // 20. Default.
    virtual void set_sri_error_trigger(uint32_t tgact);
    // 21. Default. Data observation and data trigger of a bus block.
    virtual void get_bus_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out);
    // 22. Default.
    virtual void set_bus_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in);
    // 23. Default. Task-qualified data observation of a bus block (getter clears the whole record).
    virtual void get_bus_block_task_dtu_ctrl(uint32_t block, TaskDtuCtrl* out);
    // 24. Default.
    virtual void set_bus_block_task_dtu_ctrl(uint32_t block, const TaskDtuCtrl* in);
    // 25. Default (returns 0). 0 block unused, 1 plainly set up, 255 set up in a way the records
    // cannot express.
    virtual uint32_t get_bus_block_state(uint32_t block);
    // 26. Time-stamp mode (zctrl_time_et), from the register image alone.
    virtual uint32_t get_mcx_time() = 0;
    // 27.
    virtual void set_mcx_time(uint32_t time) = 0;
    // 28. Gives the point a free observation block that can observe it (bus blocks for bus points,
    // CPU blocks for CPU points, possibly moving CPU settings with move_cpu_block); true when the
    // point is observed afterwards (also when it already was).
    virtual bool setup_opoint(uint32_t opoint) = 0;
    // 29. Point observed by a CPU block (192 + n for core n, 20 for the trigger bus, 0 unused).
    virtual void get_cpu_block_opoint(uint32_t block, uint32_t* opoint) = 0;
    // 30. Assigns a point; 0 releases the block and clears its settings.
    virtual void set_cpu_block_opoint(uint32_t block, uint32_t opoint) = 0;
    // 31. Program observation and instruction-pointer trigger ("Trig CPU IP").
    virtual void get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) = 0;
    // 32.
    virtual void set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) = 0;
    // 33. Enable of the block's status trace; 0 for a block that does not exist.
    virtual uint32_t get_cpu_block_dcu(uint32_t block) = 0;
    // 34.
    virtual void set_cpu_block_dcu(uint32_t block, uint32_t dienc) = 0;
    // 35. Data observation and data trigger of the block.
    virtual void get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) = 0;
    // 36.
    virtual void set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) = 0;
    // 37. Whether the core's context-save-area accesses are excluded from data trace (ctrl 2) or
    // not (0); only generation 3 can exclude, the other classes clear the record. opoint is
    // 192..207.
    virtual void get_cpu_block_dtu_exclude_csa(uint32_t opoint, zctrl_addr_range_st* out) = 0;
    // 38. ctrl 2 excludes, anything else includes; does nothing on generations 1, 2 and mini.
    virtual void set_cpu_block_dtu_exclude_csa(uint32_t opoint, const zctrl_addr_range_st* in) = 0;
    // 39. Whether the block traces program flow (1/0); when it does, whether unconditionally and
    // the two 10-bit fields (bits 16..25 and 0..9) of its flow-trace register. None may be null.
    virtual uint8_t get_cpu_block_cft(uint32_t block, uint8_t* unconditional, uint16_t* field_high,
                                      uint16_t* field_low) = 0;
    // 40. The two trigger-bus lanes.
    virtual void get_otgb_ctrl(zctrl_otgb_ctrl_st* out) = 0;
    // 41.
    virtual void set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) = 0;
    // 42. Copies the three-byte lane summary: source class of lane 0, of lane 1, a reserved 0.
    virtual void get_otgb_sources(uint8_t sources[3]) = 0;
    // 43. The ordered register writes that configure the device for the variant (zeptl_crsv_et).
    // *count holds on entry the capacity of the three arrays (entries) and receives the number of
    // entries written; nothing is written past the capacity. Works on a read-only object too and
    // changes nothing of the object, its modified mark included (a class that normalises its
    // settings for the list does so on a copy). names receives pointers to constant texts.
    // Implementations append through a RegisterList.
    virtual void get_config_list(uint32_t* addresses, uint32_t* values, const char** names,
                                 uint16_t* count, uint32_t variant) = 0;
    // 44. Addresses and default values of the module's settable registers (the clean-up list):
    // every setting register that get_config_list writes away from its default, from the same
    // normalised settings; *count: capacity on entry, entries written on return.
    virtual void get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) = 0;
    // 45. Action of the "Trig RESET" trigger.
    virtual void get_reset_trigger(uint32_t* tgact) = 0;
    // 46.
    virtual void set_reset_trigger(uint32_t tgact) = 0;
    // 47. Action of the trigger on the debug system's suspend signal.
    virtual void get_krab_suspend_trigger(uint32_t* tgact) = 0;
    // 48.
    virtual void set_krab_suspend_trigger(uint32_t tgact) = 0;
    // 49. A key up to the class's offset limit (0xFFFF; 0x101FFF on generation 3) is an offset in
    // the module's register window, a larger one a target address (inside the window the module's
    // register, outside it the trigger-source registers and, on generation 3, the cores' trace
    // registers). True and *value set when a register answers; false (value untouched) otherwise.
    virtual bool get_reg(uint32_t address, uint32_t* value) = 0;
    // 50. Writes one register by target address; false for an unknown register or a read-only
    // object.
    virtual bool set_reg(uint32_t address, uint32_t value) = 0;
    // 51. set_reg over the pairs in order (a refused pair does not stop the loop); *accepted (when
    // not null) = number of pairs taken; true when all were taken.
    virtual bool set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                          uint16_t* accepted) = 0;
    // 52. The register's name (constant text); the class says what an unknown address gives.
    virtual const char* get_reg_name(uint32_t address) = 0;
    // 53. Default value of the register at that offset in the module's window; 0 when none.
    virtual uint32_t get_reg_default(uint32_t offset) = 0;
    // 54. Copies the class's defaults into the register image and resets all derived state.
    virtual void reset_regs() = 0;
    // 55. Per-point value the decoder keeps for each active point (0 when none).
    virtual uint8_t get_opoint_param(uint32_t opoint) = 0;
    // 56. Combines the trigger-action parts t (own condition registers), w (watchpoint routing)
    // and r (trace-recording routing) into one zctrl_tgact_et. Base rules below; the mini module
    // has its own.
    virtual uint32_t combine_tgact(uint32_t t, uint32_t w, uint32_t r);
    // 57. Descriptor of a trigger: point 16 has triggers 0..15, other points 0..7. The descriptor's
    // index is set to `number`. Null for point 0 and numbers out of range. Owned by the object.
    virtual TriggerInfo* get_trigger_info(uint32_t opoint, uint32_t number) = 0;

    // A copy of the object (register image, derived settings, descriptors, marks), of its class,
    // that the caller owns. An export works on one, so that what it reads or normalises leaves the
    // object as it was.
    virtual std::unique_ptr<CZeptConfigRegs> clone() const = 0;

    // The recording buffer as the configuration list writes it: what get_recbuf reads from the
    // copy that the list is built from, in which a class rewrites buffer registers written
    // directly as set_recbuf writes the buffer they describe. Where the list writes the buffer
    // as the image holds it, that is what get_recbuf reads. The object does not change (neither
    // its registers nor its kept buffer settings and descriptors). out must not be null.
    // Default: get_recbuf of a copy.
    virtual void get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const;

    // The recording buffer as the configuration's users read it, the configurator's getter and the
    // decoder alike: the kept buffer settings follow the registers (get_recbuf), and the buffer
    // read is the one the configuration list writes (get_exported_recbuf), which is the one the
    // device records into and a saved file gives back. out must not be null.
    void read_recbuf(zctrl_recbuf_ctrl_st* out);

    // The text with which a caller's set_recbuf of `in` is refused, as a buffer the device cannot
    // hold where its recording reads it; null when set_recbuf takes it. Default: null.
    virtual const char* recbuf_refusal(const zctrl_recbuf_ctrl_st& in) const;

    // The text with which a caller's data-trace record `in` is refused, as a request the device
    // cannot do (a trace mode or a bus-master qualification the observation that would take it
    // lacks); null when the setter takes it. The SPB point's record goes to spb_dtu_refusal, a
    // block's to cpu_block_dtu_refusal or bus_block_dtu_refusal with the block's index. Default:
    // null.
    virtual const char* spb_dtu_refusal(const zeptcl_dtu_ctrl_st& in) const;
    virtual const char* cpu_block_dtu_refusal(uint32_t block, const zeptcl_dtu_ctrl_st& in) const;
    virtual const char* bus_block_dtu_refusal(uint32_t block, const zeptcl_dtu_ctrl_st& in) const;

    // After the SPB point's release (its status and data trace switched off): puts back the
    // defaults of the registers that only the point's settings use (its comparators, events and
    // actions), so that nothing of them stays in the lists. Nothing on a read-only object or one
    // without the SPB point. Default: nothing.
    virtual void clear_spb_settings();

    // Whether `address` (a key as get_reg takes it) names a register that the device's trace
    // module lacks, so that no list ever writes it: a register of a block or module that the
    // device's module does not have, or a trace register of a core the device does not have, or a
    // word of the trace buffer of a missing module. get_reg and set_reg still answer for such a
    // register as for any other of the class's map (a record applied keeps it in the image).
    // Default: false.
    virtual bool lacks_register(uint32_t address) const;

    // The trigger-source registers that set_otgb_ctrl(in) would write, for a lane it switches on,
    // without an address in the device's register-name database: a lane that needs one of them
    // cannot reach the device whole. Their names (constant texts), the first `capacity` of them
    // in `names`, and their count as the result; 0 when the set switches no lane on or every
    // register it writes has an address. Changes nothing, its modified mark included. `names` may
    // be null only when `capacity` is 0. Default: 0.
    virtual uint32_t otgb_registers_without_address(const zctrl_otgb_ctrl_st& in,
                                                    const char** names, uint32_t capacity);

    // ----- common operations over the virtual interface -----------------------------------------
    // Block observing the point: bus blocks first (unless it is a CPU point 192..207), then CPU
    // blocks. Sets *is_cpu_block (when not null) on a match. no_block when none (flag untouched).
    // Point 0 yields the first unused block.
    uint32_t find_opoint_block(uint32_t opoint, uint8_t* is_cpu_block);
    // Whether the object may switch to that JTAG id (mini: the id's mini module is meant).
    bool accepts_device(uint32_t device_type, uint8_t mini) const;
    // zept_device of the object's family (0x0BADBAD0 for none).
    uint32_t generic_device_id() const;
    // Active observation points in descending order in a library-owned static array of 16 (valid
    // until the next call; *list set when list is not null). Returns their count.
    uint32_t get_active_opoints(const uint32_t** list);
    // Exports the configuration for the variant as a compact record, and the clean-up list as a
    // second one when `cleanup` is not null. Both records are library-owned statics valid until the
    // next call.
    void get_zeptconfig(uint32_t variant, const zeptl_zeptc_st** record,
                        const zeptl_zeptc_st** cleanup);
    // Copies program observation, status enable and data observation of CPU block `from` to block
    // `to` and releases `from`. Nothing when either is out of range or they are equal.
    void move_cpu_block(uint32_t from, uint32_t to);
    // Condition text of a data trigger (width 32 for the SPB, 64 for bus and CPU blocks). The text
    // is at most 133 characters; out must hold out_size >= 1 bytes, 134 for the whole text (a
    // shorter buffer gets a cut text, always terminated).
    void format_data_condition(char* out, size_t out_size, const zeptcl_dtu_ctrl_trig_st* trig,
                               uint8_t width) const;
    // Condition text of an instruction-pointer trigger (at most 42 characters). Without prefix and
    // with ctrl 0 the buffer is left as it was.
    void format_ip_condition(char* out, size_t out_size, uint32_t statecdtn,
                             const zctrl_addr_range_st* range) const;

protected:
    // A copy of the object, for a class's copy of itself: an export builds its lists from a copy
    // that it may normalise, so that the object itself never changes.
    CZeptConfigRegs(const CZeptConfigRegs&) = default;

    // Stores the device id and its descriptor (never null: a null descriptor becomes the
    // "Unknown" record) and selects the register-name database for the id, so that the
    // trigger-source registers resolve their addresses. Classes call it from init_device and
    // change_device.
    void adopt_device(uint32_t device_type, const DeviceDescriptor* descriptor);
    // Setter prologue: false on a read-only object; otherwise sets the modified mark and returns
    // true.
    bool begin_set() {
        if (read_only_) return false;
        modified_ = 1;
        return true;
    }
    // set_reg over the pairs, the common body of set_regs.
    bool set_regs_one_by_one(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                             uint16_t* accepted);

    uint32_t device_type_ = 0;
    const DeviceDescriptor* descriptor_;
    float trace_clock_hz_ = 0.0f;
    int64_t recording_time_ = 0;
    uint8_t mini_ = 0;
    uint32_t bus_block_count_ = 0;
    uint8_t read_only_ = 0;
    uint8_t modified_ = 0;
    const char* reset_text_ = default_reset_text;
    // The register image, indexed by register number; sized by the class.
    RegisterImage regs_;
};

// Body of the classes' create functions: a new T, not initialised (the caller follows with
// init_device). std::bad_alloc when the memory runs out: a device the library serves is never
// refused for memory.
template <class T>
std::unique_ptr<CZeptConfigRegs> make_config_regs() {
    return std::unique_ptr<CZeptConfigRegs>(new T());
}

}  // namespace zept
