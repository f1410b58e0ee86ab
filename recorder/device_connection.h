// The recorder's one connection with one core of a device behind the access server: server and
// device choice, address translation per device generation, word, list and block access, reset,
// the trace module's state, and the mapping of the access server's error bits to return codes.
#pragma once

#include <cstdint>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "obx_api.h"
#include "obx_command_batch.h"
#include "zept_recorder_obx.h"

namespace zept::recorder {

// Largest element count of one list access.
inline constexpr uint16_t max_list_elements = 1024;
// Name of the setting that holds the fallback system key.
inline constexpr const char* fallback_system_key_variable = "ZEPTRL_FALLBACK_SYSTEM_KEY";

// Which device a connection reaches: its access server (text and port) and its core's JTAG id and
// device id. Taken from the handle alone, without a device access.
struct DeviceIdentity {
    char server[64] = {};
    char port[32] = {};
    uint32_t jtag_id = 0;
    uint32_t device_id = 0;

    bool operator==(const DeviceIdentity& other) const;
};

// Not thread-safe: used by the calling thread only.
class DeviceConnection {
public:
    // Connects to the core the record describes (record fields: host, server_port, server_key,
    // system_key, acc_hw, device_type). `reset` resets and halts the device at connect. Returns
    // true when connected; false with the error text set and the connection closed.
    bool connect(const mcd_core_con_info_st& record, bool reset);

    // Forgets the device, then waits idle and closes core and server: a close that the client
    // library fails or breaks off leaves nothing connected. Safe when nothing is open.
    void close();
    // Closes when connected.
    void disconnect();

    // Word, block and list access by system address. Each returns a zeptl_return_et code and sets
    // the error text (null on success). Word access needs a handle of access kind 3 or 4. A word or
    // list read that comes back short without an error bit fails with 16 "Data access failed" (a
    // list's done count ends before the short element); a block access shows it in its count.
    uint32_t read(uint32_t address, uint32_t* value);
    uint32_t write(uint32_t address, uint32_t value);
    // An address below 0x60000 is an offset from the trace-module base.
    uint32_t read_block(uint32_t address, uint8_t* data, uint32_t size, uint32_t* bytes_done);
    uint32_t write_block(uint32_t address, uint8_t* data, uint32_t size, uint32_t* bytes_done);
    // At most 1024 elements (the exports enforce it).
    uint32_t read_list(const uint32_t* addresses, uint32_t* values, uint16_t count, uint16_t* done);
    uint32_t write_list(const uint32_t* addresses, uint32_t* values, uint16_t count,
                        uint16_t* done);

    // Writes `value` at `address` of each used trace module (generation 3: module 1 lies 0x40000
    // above module 0; both at once by one list write); generations 1 and 2: one word write.
    uint32_t module_write(uint32_t address, uint32_t value);
    // Writes 0 at the trace-module base (its clock control).
    uint32_t enable_trace_module();
    // The trace module's recording state (zeptrl_recstate_et) into `state`; returns the code.
    uint32_t read_trace_module_state(uint32_t* state);
    // Whether the access hardware reports the device halted.
    bool is_halted();
    // Resets the device (halting it when asked); returns the code.
    uint32_t reset_device(bool halt);

    // Zeroes the record and, with a handle, describes the connected core in it. Null: nothing.
    void fill_con_info(mcd_core_con_info_st* record) const;

    bool connected() const { return connected_ != 0; }
    // The connected device's identity; all zero while no device is connected.
    DeviceIdentity identity() const;
    uint32_t get_jtag_id() const { return jtag_id_; }
    const DeviceDescriptor* descriptor() const { return descriptor_; }
    // The kind of the connected device's trace module (of its catalogue record); none while no
    // device is connected.
    TraceModuleKind kind() const {
        return descriptor_ != nullptr ? trace_module_kind_of_record(*descriptor_, jtag_id_)
                                      : TraceModuleKind::none;
    }
    uint32_t bandwidth() const { return bandwidth_; }
    const char* error_text() const { return error_text_; }
    ObxHandle handle() const { return handle_; }
    uint32_t reset_counter() const { return reset_counter_; }

private:
    bool open_server_and_device(const mcd_core_con_info_st& record, bool reset);
    // Address space and address sent for a system address.
    void translate(uint32_t address, bool write, uint8_t* space, uint32_t* sent) const;
    uint32_t access_word(uint32_t address, uint32_t* value, bool write);
    uint32_t access_block(uint32_t address, uint8_t* data, uint32_t size, uint32_t* bytes_done,
                          bool write);
    uint32_t access_chunk(uint32_t address, uint8_t* data, uint32_t size, uint32_t* bytes_done,
                          bool write);
    uint32_t access_list(const uint32_t* addresses, uint32_t* values, uint16_t count,
                         uint16_t* done, bool write);
    // A connection closed on the way (an error mapping closes it when the access server dropped it)
    // takes no further list or block access: true with `done` 0 and "No device connected" then, so
    // that no closed handle reaches the client library.
    template <typename Count>
    bool closed(Count* done);
    // Turns an error word into a code and text; may close the connection or read the reset counter.
    uint32_t map_error(uint32_t error);
    // A read that came back with fewer bytes than asked and no error: 16 "Data access failed".
    uint32_t short_read_failed();
    // Reads the reset counter; true with the value when the read succeeded.
    bool read_reset_counter(uint32_t* value);

    uint32_t reset_counter_ = 0;
    uint32_t bandwidth_ = 0;
    ObxHandle handle_ = nullptr;
    uint8_t module0_used_ = 0;
    uint8_t module1_used_ = 0;
    const char* error_text_ = nullptr;
    uint32_t jtag_id_ = 0;
    const DeviceDescriptor* descriptor_ = nullptr;
    uint8_t connected_ = 0;
    // The batch of every list and block access, made with the connection: an access allocates
    // nothing, so that no access (of a stop, say) can fail for memory half-way.
    ObxCommandBatch batch_;
};

// The recording capability of a trace-module kind: continuous trace (unreliable) for the full
// modules, on-chip trace only for the mini modules, no trace without a module.
zeptrl_cplty_et capability_of_kind(TraceModuleKind kind);

}  // namespace zept::recorder
