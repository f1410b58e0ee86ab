// Common operations of the configuration classes, written once against the virtual interface:
// block look-up, active points, device acceptance, family id, record export, moving CPU-block
// settings and the condition texts of trigger descriptors.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/texts/comparison_expr.h"
#include "config_ops.h"
#include "config_regs.h"
#include "zeptc_format.h"

namespace zept {

namespace {

// Capacity of g_active_opoints; get_active_opoints drops any further non-zero opoint once this
// many are stored.
constexpr uint32_t max_active_opoints = 16;

// Library-owned results of get_active_opoints and get_zeptconfig.
uint32_t g_active_opoints[max_active_opoints];
// One record shared by every object: each get_zeptconfig call overwrites it, so a pointer handed
// out by an earlier call then shows the newer contents.
zeptl_zeptc_st g_zeptconfig;
// Filled only when get_zeptconfig is asked for a cleanup record; it is otherwise left as the last
// such call wrote it.
zeptl_zeptc_st g_zeptconfig_cleanup;

// Appends printf-formatted text to out[0..size), keeping it terminated; text that does not fit is
// cut.
void append(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void append(char* out, size_t size, const char* format, ...) {
    // `out` must already hold a terminated text. When only its terminator still fits (used + 1 >=
    // size), nothing is appended; otherwise vsnprintf cuts the new text at the remaining size -
    // used bytes.
    size_t used = std::strlen(out);
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out + used, size - used, format, args);
    va_end(args);
}

}  // namespace

// Returns the index of the block whose opoint equals `opoint` and sets *is_cpu_block (0 for a bus
// block, 1 for a CPU block). It returns no_block, leaving *is_cpu_block untouched, when no block
// matches. For an opoint that is not a CPU trace opoint, bus blocks are tried first and win over a
// CPU block holding the same opoint.
uint32_t CZeptConfigRegs::find_opoint_block(uint32_t opoint, uint8_t* is_cpu_block) {
    if (!is_cpu_trace_opoint(static_cast<int>(opoint))) {
        for (uint32_t b = 0; b < bus_block_count_; ++b) {
            uint32_t p = 0;
            get_bus_block_opoint(b, &p);
            if (p == opoint) {
                if (is_cpu_block != nullptr) *is_cpu_block = 0;
                return b;
            }
        }
    }
    // CPU blocks are searched for every opoint, so a CPU trace opoint can only ever match here.
    for (uint32_t b = 0; b < num_cpu_blocks(); ++b) {
        uint32_t p = 0;
        get_cpu_block_opoint(b, &p);
        if (p == opoint) {
            if (is_cpu_block != nullptr) *is_cpu_block = 1;
            return b;
        }
    }
    return no_block;
}

bool CZeptConfigRegs::accepts_device(uint32_t device_type, uint8_t mini) const {
    const uint32_t id = device_type & device_id_mask;
    const uint32_t version = descriptor_->zept_version;
    // Same masked id as this object's device: accepted when neither side is mini, or when both are
    // mini and this object's record module profile is a mini one.
    if (id == (device_type_ & device_id_mask)) {
        if (mini_ == 0 && mini == 0) return true;
        return mini_ != 0 && mini != 0 && record_module_profile(*descriptor_).mini;
    }
    // A silicon step with records of its own (the QV2Fx A-step, a device of the K1g full module)
    // is a device of its main record's module.
    if (device_step_has_records(device_type))
        return mini == 0 && find_device_descriptor(device_type)->zept_version == version;
    // Any other concrete device whose trace module of the kind asked for (the mini module when
    // `mini` is set, else the main one) has this object's version.
    const bool mini_version = record_module_profile(*descriptor_).mini;
    // A version of 0 never matches, the asked-for kind (mini or main) must agree with this
    // object's profile, and a device of generation 0 is refused.
    if (version == 0 || (mini != 0) != mini_version || device_generation(device_type) == 0)
        return false;
    const DeviceDescriptor* device =
        mini != 0 ? find_mini_device_descriptor(device_type) : find_device_descriptor(device_type);
    // The descriptor found must carry exactly the masked id asked for and this object's version.
    return device->device_type == id && device->zept_version == version;
}

uint32_t CZeptConfigRegs::generic_device_id() const {
    return record_module_profile(*descriptor_).family_id;
}

// Collects the non-zero opoints of the CPU blocks, then the bus blocks, then opoint_spb when the
// SPB has a DCU or an obdtm setting. At most max_active_opoints are kept, and duplicates are not
// removed. Returns the count; *list points into the shared array, which the next call overwrites.
uint32_t CZeptConfigRegs::get_active_opoints(const uint32_t** list) {
    std::memset(g_active_opoints, 0, sizeof g_active_opoints);
    uint32_t n = 0;
    auto push = [&n](uint32_t opoint) {
        if (opoint != 0 && n < max_active_opoints) g_active_opoints[n++] = opoint;
    };
    for (uint32_t b = 0; b < num_cpu_blocks(); ++b) {
        uint32_t p = 0;
        get_cpu_block_opoint(b, &p);
        push(p);
    }
    for (uint32_t b = 0; b < bus_block_count_; ++b) {
        uint32_t p = 0;
        get_bus_block_opoint(b, &p);
        push(p);
    }
    if (has_spb_opoint()) {
        uint32_t dcu = 0;
        // The DCU is consulted only for generations 1 and 2; for any other generation only the
        // DTU's obdtm decides.
        if (descriptor_->generation == 1 || descriptor_->generation == 2) get_spb_dcu(&dcu);
        zeptcl_dtu_ctrl_st dtu;
        init_dtu_ctrl(dtu);
        get_spb_dtu_ctrl(&dtu);
        if (dcu != 0 || dtu.tq.obdtm != 0) push(opoint_spb);
    }
    // Descending order: opoints collected as {3, 9, 5} come out as {9, 5, 3}. Only the first n
    // entries are sorted; the rest stay zero from the memset.
    std::sort(g_active_opoints, g_active_opoints + n, std::greater<uint32_t>());
    if (list != nullptr) *list = g_active_opoints;
    return n;
}

void CZeptConfigRegs::get_zeptconfig(uint32_t variant, const zeptl_zeptc_st** record,
                                     const zeptl_zeptc_st** cleanup) {
    // Names are produced by the list operation but not kept in the record.
    const char* names[zeptc_max_regs];

    zeptl_zeptc_st& rec = g_zeptconfig;
    std::memset(&rec, 0, sizeof rec);
    rec.zept_device = generic_device_id();
    rec.device_type = device_type_;
    rec.crsv = variant;
    rec.vsi = zeptc_max_regs;
    // In: the capacity offered to get_config_list. Out: the number of registers it listed, clamped
    // below in case it exceeds the capacity.
    uint16_t count = zeptc_max_regs;
    get_config_list(&rec.reg_data[0], &rec.reg_data[zeptc_max_regs], names, &count, variant);
    rec.num_reg = std::min<uint32_t>(count, zeptc_max_regs);
    // Runs after num_reg is set, since the compaction works on the record's own count.
    compact_zeptc(rec);
    if (record != nullptr) *record = &rec;

    if (cleanup != nullptr) {
        zeptl_zeptc_st& clean = g_zeptconfig_cleanup;
        std::memset(&clean, 0, sizeof clean);
        clean.zept_device = rec.zept_device;
        clean.device_type = rec.device_type;
        // The cleanup record differs from the main one in its crsv marker and its register list;
        // device fields are copied from the main record.
        clean.crsv = ZEPTL_CRSV_CLEANUP;
        clean.vsi = zeptc_max_regs;
        uint32_t clean_count = zeptc_max_regs;
        get_cleanup_list(&clean.reg_data[0], &clean.reg_data[zeptc_max_regs], &clean_count);
        clean.num_reg = std::min<uint32_t>(clean_count, zeptc_max_regs);
        compact_zeptc(clean);
        *cleanup = &clean;
    }
}

// Copies the PTU, DCU and DTU settings of block `from` into block `to`, then clears `from`'s
// opoint. Out-of-range or equal indices do nothing; `to`'s opoint is not set here.
void CZeptConfigRegs::move_cpu_block(uint32_t from, uint32_t to) {
    const uint32_t blocks = num_cpu_blocks();
    if (from >= blocks || to >= blocks || from == to) return;
    zeptcl_ptu_ctrl_st ptu{};
    get_cpu_block_ptu_ctrl(from, &ptu);
    set_cpu_block_ptu_ctrl(to, &ptu);
    set_cpu_block_dcu(to, get_cpu_block_dcu(from));
    zeptcl_dtu_ctrl_st dtu;
    init_dtu_ctrl(dtu);
    get_cpu_block_dtu_ctrl(from, &dtu);
    set_cpu_block_dtu_ctrl(to, &dtu);
    // Only the opoint of `from` is cleared; its other settings are left as they were.
    set_cpu_block_opoint(from, 0);
}

void CZeptConfigRegs::format_data_condition(char* out, size_t out_size,
                                            const zeptcl_dtu_ctrl_trig_st* trig,
                                            uint8_t width) const {
    if (out == nullptr || out_size == 0) return;
    out[0] = '\0';

    const char* access = "??";
    switch (trig->acctp) {
        case ZCTRL_ACCTP_ALL:
        case ZCTRL_ACCTP_COMPLEX: access = "A"; break;
        case ZCTRL_ACCTP_READ: access = "Ar"; break;
        case ZCTRL_ACCTP_WRITE: access = "Aw"; break;
        default: break;
    }
    const char* task_prefix = "";
    if (trig->statecdtn == ZCTRL_STATECDTN_IN) task_prefix = "TASK && ";
    if (trig->statecdtn == ZCTRL_STATECDTN_OO) task_prefix = "!TASK && ";
    const char* ip_prefix = trig->ip_trig_condition != 0 ? "IP && " : "";
    // Parentheses are needed whenever something is joined to the address comparison by &&.
    // Example: a READ access with an IN range 0x1000..0x1000 and no task or IP condition gives "Ar
    // == 0x00001000"; with statecdtn IN it gives "TASK && (Ar == 0x00001000)".
    const bool parens = task_prefix[0] != '\0' || ip_prefix[0] != '\0' || trig->dr.ctrl != 0;

    // Address comparison.
    char compare[64] = "";
    const uint32_t s = trig->ar.start;
    const uint32_t e = trig->ar.end;
    if (trig->ar.ctrl == ZCTRL_RANGE_IN) {
        if (s == e) {
            std::snprintf(compare, sizeof compare, parens ? "(%s == 0x%8.8X)" : "%s == 0x%8.8X",
                          access, s);
        } else {
            std::snprintf(compare, sizeof compare,
                          parens ? "(0x%8.8X <= %s <= 0x%8.8X)" : "0x%8.8X <= %s <= 0x%8.8X", s,
                          access, e);
        }
    } else if (trig->ar.ctrl == ZCTRL_RANGE_OO) {
        if (s == e) {
            std::snprintf(compare, sizeof compare, parens ? "(%s != 0x%8.8X)" : "%s != 0x%8.8X",
                          access, s);
        } else {
            // An excluded range always takes this negated form, which carries its own parentheses
            // whatever `parens` says.
            std::snprintf(compare, sizeof compare, "!(0x%8.8X <= %s <= 0x%8.8X)", s, access, e);
        }
    }

    append(out, out_size, "%s%s", task_prefix, ip_prefix);
    // A data condition is shown only together with an address comparison; with only dr.ctrl set,
    // just the prefixes are written. An ar.ctrl other than IN or OO leaves `compare` empty.
    if (trig->ar.ctrl != 0 && trig->dr.ctrl != 0) {
        char data[256] = "";
        format_data_range(data, sizeof data, width, trig->dr, 200, 200);
        // The data text is kept only while the whole condition stays within one descriptor line.
        if (std::strlen(data) < 80) {
            append(out, out_size, "%s && (%s)", compare, data);
        } else {
            append(out, out_size, "%s && (data condition)", compare);
        }
    } else if (trig->ar.ctrl != 0) {
        append(out, out_size, "%s", compare);
    }
}

// Example: statecdtn OO with an IN range 0x100..0x1FF gives "!TASK && (0x00000100 <= IP <=
// 0x000001FF)". When the range control is neither IN nor OO and there is no task prefix, `out`
// keeps its previous contents.
void CZeptConfigRegs::format_ip_condition(char* out, size_t out_size, uint32_t statecdtn,
                                          const zctrl_addr_range_st* range) const {
    if (out == nullptr || out_size == 0) return;
    const char* prefix = "";
    if (statecdtn == ZCTRL_STATECDTN_IN) prefix = "TASK && ";
    if (statecdtn == ZCTRL_STATECDTN_OO) prefix = "!TASK && ";
    const bool parens = prefix[0] != '\0';
    const uint32_t s = range->start;
    const uint32_t e = range->end;
    if (range->ctrl == ZCTRL_RANGE_IN && s != e) {
        std::snprintf(out, out_size,
                      parens ? "%s(0x%8.8X <= IP <= 0x%8.8X)" : "%s0x%8.8X <= IP <= 0x%8.8X",
                      prefix, s, e);
    } else if (range->ctrl == ZCTRL_RANGE_IN) {
        std::snprintf(out, out_size, parens ? "%s(IP == 0x%8.8X)" : "%sIP == 0x%8.8X", prefix, s);
    } else if (range->ctrl == ZCTRL_RANGE_OO && s != e) {
        std::snprintf(out, out_size, "%s!(0x%8.8X <= IP <= 0x%8.8X)", prefix, s, e);
    } else if (range->ctrl == ZCTRL_RANGE_OO) {
        std::snprintf(out, out_size, parens ? "%s(IP != 0x%8.8X)" : "%sIP != 0x%8.8X", prefix, s);
    } else if (parens) {
        std::snprintf(out, out_size, "%s", prefix);
    }
}

}  // namespace zept
