// The configuration record's fit check and compaction.
#include "zeptc_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zept {

bool zeptc_record_fits(const zeptl_zeptc_st& record) {
    return record.num_reg <= zeptc_max_regs &&
           uint64_t{record.vsi} + record.num_reg <= ZEPTL_ZEPTC_NUM_WORDS;
}

uint32_t compact_zeptc(zeptl_zeptc_st& record) {
    if (!zeptc_record_fits(record)) return 0;
    const uint32_t n = record.num_reg;
    std::memmove(&record.reg_data[n], &record.reg_data[record.vsi], n * sizeof(uint32_t));
    // Every word behind the values is 0: the move leaves old values there otherwise.
    std::fill(std::begin(record.reg_data) + 2 * n, std::end(record.reg_data), 0u);
    record.vsi = n;
    return 32 + 8 * n;
}

}  // namespace zept
