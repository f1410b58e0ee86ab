// Memory regions of QV1Cx and the generation-1 trace-module ids.
// Scratchpads, caches and tags of every core, flash, local memories, the task-state area, and
// the register blocks of the trace module and the peripherals.
// Sorted by start; rows never overlap and never cross a 256 MiB segment.
#include "memory_region_tables.h"

namespace zept {

namespace {

constexpr MemoryRegion rows[] = {
    {0x70000000, 0x7002DFFF, 0xC0, ".CPU0.DSPR"},
    {0x700F0000, 0x700F1FFF, 0xC0, ".CPU0.DCACHE"},
    {0x700F8000, 0x700F87FF, 0xC0, ".CPU0.DTAG"},
    {0x70100000, 0x70101FFF, 0xC0, ".CPU0.PSPR"},
    {0x701E0000, 0x701E3FFF, 0xC0, ".CPU0.PCACHE"},
    {0x701F8000, 0x701F87FF, 0xC0, ".CPU0.PTAG"},
    {0x80000000, 0x801FFFFF, 0xF0, ".PF0"},
    {0x8FE70000, 0x8FE77FFF, 0xF8, ".OLDAcached"},
    {0x8FFF8000, 0x8FFFFFFF, 0xF6, ".BROM"},
    {0xA0000000, 0xA01FFFFF, 0xF0, ".PF0"},
    {0xAF000000, 0xAF017FFF, 0xF6, ".DF0"},
    {0xAF110000, 0xAF111FFF, 0xF6, ".DF1"},
    {0xAF120000, 0xAF121FFF, 0xF6, ".DFHSM"},
    {0xAFE70000, 0xAFE77FFF, 0xF8, ".OLDA"},
    {0xAFFF8000, 0xAFFFFFFF, 0xF6, ".BROM"},
    {0xF0000000, 0xF00000FF, 0x00, ".STM0"},
    {0xF0000600, 0xF00006FF, 0x00, ".ASCLIN0"},
    {0xF0000700, 0xF00007FF, 0x00, ".ASCLIN1"},
    {0xF0001800, 0xF00018FF, 0x00, ".GPT120"},
    {0xF0001C00, 0xF0001CFF, 0x00, ".QSPI0"},
    {0xF0002A00, 0xF0002AFF, 0x00, ".CCU60"},
    {0xF0005000, 0xF00053FF, 0x00, ".ERAY0"},
    {0xF0018000, 0xF001BFFF, 0x00, ".CAN"},
    {0xF0020000, 0xF0023FFF, 0x00, ".VADC"},
    {0xF0036000, 0xF00363FF, 0x00, ".SCU"},
    {0xF0036800, 0xF0036FFF, 0x00, ".SMU"},
    {0xF0037000, 0xF00370FF, 0x00, ".IR"},
    {0xF0038000, 0xF0039FFF, 0x00, ".SRC"},
    {0xF003A000, 0xF003A0FF, 0x00, ".P00"},
    {0xF003A200, 0xF003A2FF, 0x00, ".P02"},
    {0xF003B000, 0xF003B0FF, 0x00, ".P20"},
    {0xF0100000, 0xF019FFFF, 0x00, ".GTM"},
    {0xF8000000, 0xF80003FF, 0xF6, ".PMU.SFR"},
    {0xF8002000, 0xF8003FFF, 0xF6, ".PMU.FLASH0"},
    {0xF8700000, 0xF87003FF, 0xF7, ".XBAR.SFR"},
    {0xF8800000, 0xF880FFFF, 0xC0, ".CPU0.SFR"},
    {0xF8810000, 0xF881FFFF, 0xC0, ".CPU0.CSFR"},
    {0xF90E8000, 0xF90EFFFF, 0xF8, ".ZEPT"},
};

}  // namespace

const MemoryRegionTable memory_region_table_2 = {rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace zept
