// Trigger-bus source and interrupt service provider names.
#include "trigger_bus_names.h"

#include <cstddef>

#include "config_model/texts/value_texts.h"

namespace zept {
namespace {

constexpr const char* unknown_provider = "ERROR";

template <std::size_t N>
const char* name_at(const char* const (&names)[N], uint32_t index) {
    return index < N ? names[index] : unknown_provider;
}

constexpr const char* k1g_providers_three_cpus[] = {"CPU0", "CPU1", "CPU2", "DMA"};
constexpr const char* k1g_providers_two_cpus[] = {"CPU0", "CPU1", "DMA"};
constexpr const char* k1g_providers_one_cpu[] = {"CPU0", "DMA"};
constexpr const char* k2g_providers[] = {"CPU0", "DMA", "CPU1", "CPU2", "CPU3", "CPU4", "CPU5"};
constexpr const char* k3g_providers[] = {"CPU0",  "CPU1", "CPU2", "CPU3", "CPU4", "CPU5",
                                         "CPUcs", "DMA0", "DMA1", "GTM",  "PPU"};

}  // namespace

const char* ts16_source_name(uint8_t source_class, uint8_t lane) {
    if (source_class == 0) {
        if (lane == 0) return "noO0";
        if (lane == 1) return "noO1";
        return "??";
    }
    if (source_class == 255) {
        if (lane == 0) return "O0";
        if (lane == 1) return "O1";
        return "??";
    }
    return otgb_src_to_text(source_class);
}

const char* k1g_tos_name(uint32_t device_type, uint32_t provider) {
    switch (device_type & 0x0FFFFFFFu) {
        case 0x1DA083:
        case 0x1E9083: return name_at(k1g_providers_three_cpus, provider);
        case 0x1E8083: return name_at(k1g_providers_two_cpus, provider);
        case 0x200083:
        case 0x201083:
        case 0x202083: return name_at(k1g_providers_one_cpu, provider);
        default: return unknown_provider;
    }
}

const char* k2g_tos_name(uint32_t provider) { return name_at(k2g_providers, provider); }

const char* k3g_tos_name(uint32_t provider) { return name_at(k3g_providers, provider); }

}  // namespace zept
