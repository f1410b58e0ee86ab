#include "device_connection.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "config_model/catalogue/trace_module_kind.h"
#include "obx_command_batch.h"
#include "obx_key.h"
#include "obx_library.h"
#include "obx_session.h"
#include "trace_module_registers.h"
#include "recorder_texts.h"

namespace zept::recorder {

namespace {

// Device types the connect scans for the wanted core.
constexpr uint32_t first_connect_device_type = 3;
constexpr uint32_t last_connect_device_type = 24;
// Reset modes of the client library.
constexpr uint32_t reset_mode_none = 0;
constexpr uint32_t reset_mode_reset = 2;
constexpr uint32_t reset_mode_reset_halt = 6;
// Probe clocks below this are taken for unset and replaced by the default.
constexpr uint32_t min_probe_clock_hz = 2000000;
constexpr uint32_t default_probe_clock_hz = 80000000;
// The window of list writes that may be merged into one command.
constexpr uint32_t module_window_size = 0x60000;
constexpr uint32_t block_chunk_size = 0x10000;
constexpr uint32_t max_command_bytes = 1024;

// A copy of a key field: at most 64 bytes read, always terminated.
void copy_key(char (&out)[obx_key_max_len + 1], const char* field) {
    std::memset(out, 0, sizeof out);
    if (field != nullptr) std::memcpy(out, field, strnlen(field, obx_key_max_len));
}

// Clears a buffer that held a key so that the compiler cannot drop the stores.
void wipe(void* data, size_t size) {
    volatile auto* p = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// Outcome of the search for the core a connect asks for.
enum class CoreSearch { found, not_found, stopped_on_error };

// The access servers running on the record's host into `list`; false when the query failed.
bool get_running_servers(const ObxApiTable& api, const mcd_core_con_info_st& record,
                         ObxServerList* list) {
    char host[sizeof record.host + 1] = {};
    std::memcpy(host, record.host, strnlen(record.host, sizeof record.host - 1));
    uint32_t e = 0;
    api.get_running_servers(host, list, &e);
    return e == 0;
}

// The server to use from the list: the one on `port` when a port is given; else the first whose
// name holds the preferred part, or the first of all. Null when none fits.
const ObxServerEntry* choose_server(const ObxServerList& list, uint32_t port) {
    const uint32_t n = server_count(list);
    for (uint32_t i = 0; i < n; ++i) {
        const ObxServerEntry& s = list.entries[i];
        if (port != 0) {
            char text[sizeof s.port + 1] = {};
            std::memcpy(text, s.port, sizeof s.port);
            char* end = nullptr;
            const unsigned long value = std::strtoul(text, &end, 10);
            if (end != text && value == port) return &s;
        } else {
            char name[sizeof s.name + 1] = {};
            std::memcpy(name, s.name, sizeof s.name);
            if (std::strstr(name, obx_preferred_server_part) != nullptr) return &s;
        }
    }
    return port == 0 && n > 0 ? &list.entries[0] : nullptr;
}

// Opens the chosen server with the record's keys; when the server refuses them, once more with
// the installation's fallback system key, if one is set. The keys are wiped afterwards. Null when
// the server could not be opened.
ObxHandle open_server_with_keys(const ObxApiTable& api, const ObxServerEntry& entry,
                                const mcd_core_con_info_st& record) {
    char server[sizeof entry.server + 1] = {};
    std::memcpy(server, entry.server, sizeof entry.server);
    char server_key[obx_key_max_len + 1];
    char system_key[obx_key_max_len + 1];
    copy_key(server_key, record.server_key);
    copy_key(system_key, record.system_key);
    ObxKeyRecord keys{};
    build_key_record(server_key, system_key, &keys);
    uint32_t e = 0;
    ObxHandle handle = api.open_server(0, server, &keys, &e);
    if (e == obx_error_keys_refused) {
        // The fallback system key is a setting of the installation, read at each connect; without
        // it the refusal stands. The key itself is never logged, shown or handed back.
        const char* fallback = std::getenv(fallback_system_key_variable);
        if (fallback != nullptr && fallback[0] != '\0') {
            copy_key(system_key, fallback);
            build_key_record(server_key, system_key, &keys);
            e = 0;
            handle = api.open_server(0, server, &keys, &e);
        }
    }
    wipe(server_key, sizeof server_key);
    wipe(system_key, sizeof system_key);
    wipe(&keys, sizeof keys);
    return e == 0 ? handle : nullptr;
}

// Whether the core just opened is the one the record asks for: its JTAG id (any when the record
// gives 0) and, when the record names one, its access hardware.
bool core_matches(ObxHandle handle, const ObxCoreInfo& info, const mcd_core_con_info_st& record) {
    ObxCoreInfo opened{};
    const uint32_t jtag = handle_core_info(handle, &opened) ? opened.jtag_id : info.jtag_id;
    bool match = record.device_type == 0 || record.device_type == jtag;
    if (match && record.acc_hw[0] != '\0') {
        char text[64];
        access_hw_text(handle, text);
        match = std::strncmp(record.acc_hw, text, sizeof record.acc_hw) == 0;
    }
    return match;
}

// Opens the cores of the selected device one after the other until one matches (it stays open);
// each core that does not match is closed again. The first access error ends the search.
CoreSearch open_matching_core_of_device(const ObxApiTable& api, ObxHandle handle,
                                        const mcd_core_con_info_st& record) {
    for (uint32_t core = 0; core < 256; ++core) {
        ObxCoreInfo info{};
        uint32_t e = 0;
        api.open_core(handle, static_cast<uint8_t>(core), &info, &e);
        if ((e & 0x7FFFFFFFu) == obx_error_no_core) return CoreSearch::not_found;
        if (e != 0) return CoreSearch::stopped_on_error;
        if (core_matches(handle, info, record)) return CoreSearch::found;
        e = 0;
        api.close_core(handle, &e);
    }
    return CoreSearch::not_found;
}

// Selects each device the server reports, device type by device type, and searches its cores for
// the one the record asks for (`reset`: the device is selected for a reset). The first access
// error ends the search.
CoreSearch open_matching_core(const ObxApiTable& api, ObxHandle handle, const ObxServerEntry& entry,
                              const mcd_core_con_info_st& record, bool reset) {
    const uint32_t flag = reset ? 0 : 1;
    for (uint32_t t = first_connect_device_type; t <= last_connect_device_type; ++t) {
        for (uint32_t d = 0; d < entry.devices[t]; ++d) {
            uint32_t e = 0;
            api.select_device(handle, flag, t, d, &e);
            if (e != 0) return CoreSearch::stopped_on_error;
            const CoreSearch search = open_matching_core_of_device(api, handle, record);
            if (search != CoreSearch::not_found) return search;
        }
    }
    return CoreSearch::not_found;
}

// Gives up a server on which no core was found: waits until it is idle, closes the last core
// opened and the server.
void give_up_server(const ObxApiTable& api, ObxHandle handle) {
    uint32_t e = 0;
    api.wait_idle(handle, obx_connection_timeout_ms, &e);
    e = 0;
    api.close_core(handle, &e);
    e = 0;
    api.close_server(handle, &e);
}

}  // namespace

bool DeviceConnection::connect(const mcd_core_con_info_st& record, bool reset) {
    jtag_id_ = 0;
    descriptor_ = nullptr;
    module0_used_ = module1_used_ = 0;
    reset_counter_ = 0;
    bandwidth_ = 0;
    if (handle_ != nullptr) close();
    connected_ = 0;

    open_server_and_device(record, reset);
    const ObxApiTable* api = obx_api();
    if (handle_ != nullptr) {
        uint32_t e = 0;
        api->reset_device(handle_, nullptr, reset ? reset_mode_reset_halt : reset_mode_none, &e);
        if (e != 0) {
            error_text_ = e == 2 ? "Device is locked" : "Device access error";
            close();
        }
    }
    if (handle_ != nullptr) {
        // The counter as it stands now: a later access failing with the reset bit reports a
        // power-on reset only when the counter moved since the connect.
        uint32_t counter = 0;
        if (read_reset_counter(&counter)) reset_counter_ = counter;
        uint32_t clock = 0;
        uint32_t e = 0;
        obx_read_word(handle_, obx_space_access_hw, obx_reg_probe_clock, &clock, &e);
        if (e == 0) {
            if (clock < min_probe_clock_hz) {
                clock = default_probe_clock_hz;
                uint32_t we = 0;
                obx_write_word(handle_, obx_space_access_hw, obx_reg_probe_clock, clock, &we);
            }
            bandwidth_ = clock / 30000;
        }
    }
    if (handle_ == nullptr) {
        connected_ = 0;
        return false;
    }
    ObxCoreInfo info{};
    const bool have_info = handle_core_info(handle_, &info);
    jtag_id_ = info.jtag_id;
    descriptor_ = find_device_descriptor(jtag_id_);
    if (descriptor_->generation == 1 && have_info && info.ed == 0) {
        descriptor_ = find_production_device_descriptor(jtag_id_);
    }
    const uint16_t blocks = descriptor_->num_cpu_blocks;
    if (descriptor_->generation == 3) {
        module0_used_ = blocks == 4 || blocks == 6;
        module1_used_ = blocks == 2 || blocks == 6;
    } else {
        module0_used_ = blocks != 0;
    }
    // The enable write's own result does not count, but its error mapping closes the connection
    // when the access server dropped it: then the connect has failed with the mapping's text.
    if (descriptor_->zept_version != 0) enable_trace_module();
    if (handle_ == nullptr) return false;
    connected_ = 1;
    return true;
}

bool DeviceConnection::open_server_and_device(const mcd_core_con_info_st& record, bool reset) {
    handle_ = nullptr;
    const ObxApiTable* api = obx_api();
    if (api == nullptr) {
        error_text_ = text_no_obx_library;
        return false;
    }
    auto list = std::make_unique<ObxServerList>();
    if (!get_running_servers(*api, record, list.get())) {
        error_text_ = "Could not get OBX Server list";
        return false;
    }
    const ObxServerEntry* entry = choose_server(*list, record.server_port);
    if (entry == nullptr) {
        error_text_ = "OBX Server not found";
        return false;
    }
    const ObxHandle handle = open_server_with_keys(*api, *entry, record);
    if (handle == nullptr) {
        error_text_ = "Could not open OBX Server";
        return false;
    }
    const CoreSearch search = open_matching_core(*api, handle, *entry, record, reset);
    if (search != CoreSearch::found) {
        give_up_server(*api, handle);
        error_text_ = search == CoreSearch::stopped_on_error
                          ? "OBX Server connection"
                          : "Device not connected (anymore) to OBX Server";
        return false;
    }
    handle_ = handle;
    error_text_ = nullptr;
    return true;
}

void DeviceConnection::close() {
    // The connection is forgotten before the client library closes its handle: a close that fails
    // or throws leaves no device connected whose handle is gone.
    const ObxHandle handle = handle_;
    handle_ = nullptr;
    jtag_id_ = 0;
    descriptor_ = nullptr;
    connected_ = 0;
    if (handle != nullptr) close_core_handle(handle);
}

bool DeviceIdentity::operator==(const DeviceIdentity& other) const {
    return std::memcmp(server, other.server, sizeof server) == 0 &&
           std::memcmp(port, other.port, sizeof port) == 0 && jtag_id == other.jtag_id &&
           device_id == other.device_id;
}

DeviceIdentity DeviceConnection::identity() const {
    DeviceIdentity out;
    if (connected_ == 0 || handle_ == nullptr) return out;
    if (const ObxServerEntry* server = handle_server(handle_); server != nullptr) {
        // Texts up to their terminator only: what follows it in the client library's record is not
        // the server's.
        std::memcpy(out.server, server->server, strnlen(server->server, sizeof out.server - 1));
        std::memcpy(out.port, server->port, strnlen(server->port, sizeof out.port - 1));
    }
    ObxCoreInfo info{};
    if (handle_core_info(handle_, &info)) {
        out.jtag_id = info.jtag_id;
        out.device_id = info.device_id;
    }
    return out;
}

void DeviceConnection::disconnect() {
    if (connected_ != 0) close();
}

void DeviceConnection::translate(uint32_t address, bool write, uint8_t* space,
                                 uint32_t* sent) const {
    *space = obx_space_system;
    *sent = address;
    if (descriptor_ == nullptr) return;
    // The chip's rules, which its generation sets; the addresses come from the profile that serves
    // the device (its module's, or its chip generation's full module's).
    const TraceModuleProfile& chip = device_profile(*descriptor_, jtag_id_);
    if (descriptor_->generation == 1) {
        // The trace memory of generation 1 (4 MB), reached through the window.
        const uint32_t trace_memory = chip.trace_mem_base;
        if (address >= 0xF9000000u && address <= 0xF90FFFFFu) {
            *space = obx_space_window;
            *sent = address & chip.window_address_mask;
        } else if (address >= trace_memory && address <= trace_memory + 0x3FFFFFu &&
                   !(write && device_no_window_writes(jtag_id_))) {
            *space = obx_space_window;
            *sent = (address & 0x3FFFFFu) | chip.trace_memory_window;
        }
    } else if (descriptor_->generation == 2) {
        if (address == chip.emem_control_base) {
            *space = write ? obx_space_system : obx_space_window;
        } else if ((address >> 24) == 0xFAu || (address & 0xDF000000u) == 0x99000000u) {
            *space = obx_space_window;
        }
    }
}

bool DeviceConnection::read_reset_counter(uint32_t* value) {
    if (handle_ == nullptr) return false;
    uint32_t e = 0;
    obx_read_word(handle_, obx_space_access_hw, obx_reg_reset_counter, value, &e);
    return e == 0;
}

uint32_t DeviceConnection::map_error(uint32_t error) {
    uint32_t code = 0;
    if ((error & ~0xBu) != 0) {
        if (error == 4) {
            error_text_ = text_device_lost;
            return 0x100;
        }
        close();
        error_text_ = text_tool_lost;
        return 0x300;
    }
    if ((error & 8) != 0) {
        error_text_ = (error & 2) != 0
                          ? "Data access failed because device was (temporarily) locked"
                          : text_data_access_failed;
        code = 16;
    } else if ((error & 2) != 0) {
        error_text_ = "Device is locked";
        code = 16;
    } else {
        error_text_ = nullptr;
    }
    if ((error & 1) != 0 && handle_ != nullptr) {
        uint32_t counter = 0;
        if (read_reset_counter(&counter) && counter != reset_counter_) {
            reset_counter_ = counter;
            error_text_ = "Data access failed and power-on reset (PORST) detected";
            return 17;
        }
    }
    return code;
}

uint32_t DeviceConnection::short_read_failed() {
    error_text_ = text_data_access_failed;
    return ZEPTL_RET_FUNCTION_FAILED;
}

template <typename Count>
bool DeviceConnection::closed(Count* done) {
    if (handle_ != nullptr) return false;
    *done = 0;
    error_text_ = text_no_device;
    return true;
}

uint32_t DeviceConnection::access_word(uint32_t address, uint32_t* value, bool write) {
    const uint32_t kind = handle_access_kind(handle_);
    if (kind != 3 && kind != 4) {
        error_text_ = text_data_access_failed;
        return 16;
    }
    uint8_t space = 0;
    uint32_t sent = 0;
    translate(address, write, &space, &sent);
    uint32_t e = 0;
    uint32_t done = 4;
    if (write) {
        obx_write_word(handle_, space, sent, *value, &e);
    } else {
        obx_read_word(handle_, space, sent, value, &e, &done);
    }
    const uint32_t code = map_error(e);
    // A word read has no count that could tell which of its bytes came: one that came back short
    // is a failed access also when the access server reported no error with it, since its value is
    // not the device's word.
    if (code == 0 && done < 4) return short_read_failed();
    return code;
}

uint32_t DeviceConnection::read(uint32_t address, uint32_t* value) {
    return access_word(address, value, false);
}

uint32_t DeviceConnection::write(uint32_t address, uint32_t value) {
    return access_word(address, &value, true);
}

uint32_t DeviceConnection::access_list(const uint32_t* addresses, uint32_t* values, uint16_t count,
                                       uint16_t* done, bool write) {
    if (closed(done)) return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    ObxCommandBatch* batch = &batch_;
    batch->reset(handle_, obx_connection_timeout_ms);
    const uint32_t base = descriptor_ != nullptr ? descriptor_->zept_base : 0;
    uint32_t e = 0;
    uint32_t done_count = 0;
    uint32_t in_batch = 0;
    // A read whose reply came back short without an error bit: its element is a failed word read.
    bool short_read = false;
    uint32_t i = 0;
    while (i < count) {
        uint8_t space = 0;
        uint32_t sent = 0;
        translate(addresses[i], write, &space, &sent);
        uint32_t n = 1;
        if (write && addresses[i] >= base && addresses[i] - base < module_window_size) {
            while (i + n < count && addresses[i + n] == addresses[i + n - 1] + 4 &&
                   4 * n < max_command_bytes) {
                ++n;
            }
        }
        bool full = false;
        batch->add(space, write, obx_width_word, sent, static_cast<uint16_t>(4 * n), &values[i],
                   &full);
        i += n;
        in_batch += n;
        if (full || i == count) {
            batch->send(&e);
            if (e > 1) break;
            uint32_t bytes = 0;
            batch->collect(&bytes, &e);
            if (e > 1 || (!write && bytes < 4 * in_batch)) {
                done_count += bytes / 4;
                short_read = e <= 1;
                break;
            }
            done_count += in_batch;
            in_batch = 0;
            batch->reset(nullptr, 0);
        }
    }
    if (e > 1) {
        uint32_t we = 0;
        obx_api()->wait_idle(handle_, obx_connection_timeout_ms, &we);
        *done = static_cast<uint16_t>(done_count);
    } else {
        *done = short_read ? static_cast<uint16_t>(done_count) : count;
    }
    const uint32_t code = map_error(e);
    if (code == 0 && short_read) return short_read_failed();
    return code;
}

uint32_t DeviceConnection::read_list(const uint32_t* addresses, uint32_t* values, uint16_t count,
                                     uint16_t* done) {
    return access_list(addresses, values, count, done, false);
}

uint32_t DeviceConnection::write_list(const uint32_t* addresses, uint32_t* values, uint16_t count,
                                      uint16_t* done) {
    return access_list(addresses, values, count, done, true);
}

uint32_t DeviceConnection::access_chunk(uint32_t address, uint8_t* data, uint32_t size,
                                        uint32_t* bytes_done, bool write) {
    if (address < module_window_size && descriptor_ != nullptr) address += descriptor_->zept_base;
    uint8_t space = 0;
    uint32_t sent = 0;
    translate(address, write, &space, &sent);
    ObxCommandBatch* batch = &batch_;
    batch->reset(handle_, obx_connection_timeout_ms);
    for (uint32_t pos = 0; pos < size; pos += max_command_bytes) {
        const uint32_t n = size - pos < max_command_bytes ? size - pos : max_command_bytes;
        batch->add(space, write, obx_width_word, sent + pos, static_cast<uint16_t>(n), data + pos);
    }
    uint32_t e = 0;
    *bytes_done = 0;
    batch->send(&e);
    if (e > 1) {
        uint32_t we = 0;
        obx_api()->wait_idle(handle_, obx_connection_timeout_ms, &we);
    } else {
        batch->collect(bytes_done, &e);
    }
    return map_error(e);
}

uint32_t DeviceConnection::access_block(uint32_t address, uint8_t* data, uint32_t size,
                                        uint32_t* bytes_done, bool write) {
    if (closed(bytes_done)) return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    uint32_t code = 0;
    uint32_t pos = 0;
    uint32_t done = 0;
    while (pos < size) {
        const uint32_t chunk = size - pos < block_chunk_size ? size - pos : block_chunk_size;
        uint32_t chunk_done = 0;
        code = access_chunk(address + pos, data + pos, chunk, &chunk_done, write);
        done += chunk_done < chunk ? chunk_done : chunk;
        // A short chunk ends the access: the next one must not start behind a hole.
        if (code >= 16 || chunk_done < chunk) break;
        pos += chunk;
    }
    *bytes_done = code == 0x100 || code == 0x300 ? 0 : done;
    return code;
}

uint32_t DeviceConnection::read_block(uint32_t address, uint8_t* data, uint32_t size,
                                      uint32_t* bytes_done) {
    return access_block(address, data, size, bytes_done, false);
}

uint32_t DeviceConnection::write_block(uint32_t address, uint8_t* data, uint32_t size,
                                       uint32_t* bytes_done) {
    return access_block(address, data, size, bytes_done, true);
}

uint32_t DeviceConnection::module_write(uint32_t address, uint32_t value) {
    if (descriptor_ != nullptr && descriptor_->generation == 3) {
        if (module0_used_ != 0 && module1_used_ != 0) {
            const uint32_t addresses[2] = {address, address + second_module_offset};
            uint32_t values[2] = {value, value};
            uint16_t done = 0;
            return write_list(addresses, values, 2, &done);
        }
        if (module1_used_ != 0) return write(address + second_module_offset, value);
    }
    return write(address, value);
}

uint32_t DeviceConnection::enable_trace_module() {
    return module_write(descriptor_ != nullptr ? descriptor_->zept_base : 0, 0);
}

uint32_t DeviceConnection::read_trace_module_state(uint32_t* state) {
    const uint32_t base = descriptor_ != nullptr ? descriptor_->zept_base : 0;
    uint32_t words[2] = {0, 0};
    uint32_t code = 0;
    if (descriptor_ != nullptr && descriptor_->generation == 3 && module0_used_ != 0 &&
        module1_used_ != 0) {
        const uint32_t addresses[2] = {
            base + k12g_regs::zept_fifoctl.offset,
            base + second_module_offset + k12g_regs::zept_fifoctl.offset};
        uint16_t done = 0;
        code = read_list(addresses, words, 2, &done);
    } else {
        const uint32_t module =
            descriptor_ != nullptr && descriptor_->generation == 3 && module1_used_ != 0
                ? second_module_offset
                : 0;
        code = read(base + module + k12g_regs::zept_fifoctl.offset, &words[0]);
        words[1] = words[0];
    }
    if (code == 17) {
        *state = ZEPTRL_RECSTATE_IDLE;
        error_text_ = text_porst;
        return 1;
    }
    if (code != 0) {
        *state = ZEPTRL_RECSTATE_UNKNOWN;
        return code;
    }
    uint32_t s = ZEPTRL_RECSTATE_UNKNOWN;
    for (uint32_t w : words) {
        if ((w & 0x2000) != 0) {
            s = ZEPTRL_RECSTATE_IDLE;
            break;
        }
        if ((w & 1) == 0) {
            s = ZEPTRL_RECSTATE_PRE_TRIG;
        } else if (s != ZEPTRL_RECSTATE_PRE_TRIG) {
            s = ZEPTRL_RECSTATE_POST_TRIG;
        }
    }
    *state = s;
    return 0;
}

bool DeviceConnection::is_halted() {
    if (handle_ == nullptr) return false;
    uint32_t value = 0;
    uint32_t e = 0;
    obx_read_word(handle_, obx_space_access_hw, obx_reg_halt_status, &value, &e);
    if (e > 1) return false;
    return (value & obx_halted_bits) == obx_halted_bits;
}

uint32_t DeviceConnection::reset_device(bool halt) {
    const ObxApiTable* api = obx_api();
    if (api == nullptr || handle_ == nullptr) {
        error_text_ = text_no_device;
        return 0x1000000;
    }
    uint32_t e = 0;
    if (handle_access_kind(handle_) != 1) {
        uint32_t we = 0;
        api->wait_idle(handle_, obx_connection_timeout_ms, &we);
        we = 0;
        api->close_core(handle_, &we);
    }
    ObxCoreInfo info{};
    api->open_core(handle_, handle_core_index(handle_), &info, &e);
    if (e == 0) {
        const char* option = obx_api_version() < 0x304 ? "" : nullptr;
        api->reset_device(handle_, option, halt ? reset_mode_reset_halt : reset_mode_reset, &e);
    }
    uint32_t counter = 0;
    if (read_reset_counter(&counter) && counter != reset_counter_) reset_counter_ = counter;
    return map_error(e);
}

void DeviceConnection::fill_con_info(mcd_core_con_info_st* record) const {
    if (record == nullptr) return;
    std::memset(record, 0, sizeof *record);
    if (handle_ != nullptr) fill_con_info_from_handle(handle_, record);
}

zeptrl_cplty_et capability_of_kind(TraceModuleKind kind) {
    switch (kind) {
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k2g_full:
        case TraceModuleKind::k3g:
        case TraceModuleKind::k3g_a_step: return ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE;
        case TraceModuleKind::k1g_mini:
        case TraceModuleKind::k2g_mini: return ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY;
        case TraceModuleKind::none: break;
    }
    return ZEPTRL_CPLTY_NO_TRACE;
}

}  // namespace zept::recorder
