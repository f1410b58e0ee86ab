// Address look-up and register lists of the trigger-source register sets.
#include "ts16_register_set.h"

#include <cstdio>
#include <cstring>

#include "config_model/register_database/register_database.h"

namespace zept::ts16 {

namespace {

// Block of a register name: the part before the first underscore, at most 63 characters.
void block_of(const char* name, char (&block)[64]) {
    size_t n = 0;
    while (n < sizeof block - 1 && name[n] != '\0' && name[n] != '_') {
        block[n] = name[n];
        ++n;
    }
    block[n] = '\0';
}

}  // namespace

uint32_t find_index(const RegisterTable& table, uint32_t address) {
    if (table.fixed_index < table.count && address == table.fixed_address) return table.fixed_index;
    const char* name = g_register_database.find_name(address);
    if (name == nullptr) return table.count;
    for (uint32_t i = 0; i < table.count; ++i) {
        if (std::strncmp(table.names[i], name, 64) == 0) return i;
    }
    return table.count;
}

uint32_t find_address(const RegisterTable& table, uint32_t index) {
    if (index >= table.count) return 0;
    if (index == table.fixed_index) return table.fixed_address;
    return g_register_database.find_address(table.names[index]);
}

void append_config_regs(const RegisterTable& table, const uint32_t* values, const uint8_t* written,
                        uint32_t generation, RegisterList& list, uint32_t variant) {
    char last_block[64] = "";
    for (uint32_t i = 0; i < table.count; ++i) {
        if (written[i] == 0) continue;
        const uint32_t address = find_address(table, i);
        // A register the device's database cannot place is not written anywhere.
        if (address == 0) continue;
        const char* name = table.names[i];
        char block[64];
        block_of(name, block);
        if (table.clc_block != nullptr) table.clc_block(generation, block);
        if (std::strncmp(block, last_block, 16) != 0) {
            std::memcpy(last_block, block, sizeof block);
            if (variant == ZEPTL_CRSV_HAR) {
                char clc[64];
                std::snprintf(clc, sizeof clc, "%.16s_CLC", block);
                const uint32_t clc_address = g_register_database.find_address(clc);
                if (clc_address != 0) {
                    list.add(clc_address, 0, g_register_database.find_name(clc_address));
                }
            }
        }
        list.add(address, values[i] | table.list_bits(name), name);
    }
}

void append_cleanup_regs(const RegisterTable& table, const uint8_t* written, RegisterList& list) {
    for (uint32_t i = 0; i < table.count; ++i) {
        if (written[i] == 0) continue;
        // Every register the configuration list writes goes back: also one at a fixed address
        // that the device's database does not name (a family id has no database).
        const uint32_t address = find_address(table, i);
        if (address == 0) continue;
        list.add(address, table.list_bits(table.names[i]));
    }
}

}  // namespace zept::ts16
