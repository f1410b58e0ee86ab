// Trigger-bus source and interrupt service provider names.
#include "trigger_bus_names.h"

#include <cstddef>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/texts/value_texts.h"

namespace zept {
namespace {

// Returned for every provider or table index beyond a name table.
constexpr const char* unknown_provider = "ERROR";

// N is deduced from the array, so the bound follows each table's length: index 11 on k3g_providers
// (11 entries) gives "ERROR".
template <std::size_t N>
const char* name_at(const char* const (&names)[N], uint32_t index) {
    return index < N ? names[index] : unknown_provider;
}

constexpr const char* k1g_cpu_providers[] = {"CPU0", "CPU1", "CPU2", "CPU3", "CPU4", "CPU5"};
// Generation 2 puts DMA at index 1, between CPU0 and CPU1.
constexpr const char* k2g_providers[] = {"CPU0", "DMA", "CPU1", "CPU2", "CPU3", "CPU4", "CPU5"};
constexpr const char* k3g_providers[] = {"CPU0",  "CPU1", "CPU2", "CPU3", "CPU4", "CPU5",
                                         "CPUcs", "DMA0", "DMA1", "GTM",  "PPU"};

}  // namespace

// Only classes 0 and 255 depend on the lane; every other class ignores it.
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
    // The device's CPUs, then its DMA; a device the catalogue gives no providers has none.
    const uint32_t cpus = device_trigger_bus_providers(device_type);
    // Example: with 3 CPUs, providers 0-2 name CPU0-CPU2, provider 3 is "DMA" and 4 or above is
    // "ERROR".
    if (cpus == 0 || provider > cpus) return unknown_provider;
    return provider == cpus ? "DMA" : name_at(k1g_cpu_providers, provider);
}

const char* k2g_tos_name(uint32_t provider) { return name_at(k2g_providers, provider); }

const char* k3g_tos_name(uint32_t provider) { return name_at(k3g_providers, provider); }

}  // namespace zept
