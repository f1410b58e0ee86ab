// Hand-made compact configuration records for the recorder tests.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "zept_types.h"

namespace zept_test {

// A compact record of register pairs: the addresses, then their values from `vsi`.
inline zeptl_zeptc_st make_record(uint32_t zept_device, uint32_t device_type,
                                  const std::vector<std::pair<uint32_t, uint32_t>>& regs,
                                  uint32_t crsv = ZEPTL_CRSV_HOT) {
    zeptl_zeptc_st r{};
    r.zept_device = zept_device;
    r.device_type = device_type;
    r.crsv = crsv;
    r.num_reg = static_cast<uint32_t>(regs.size());
    r.vsi = r.num_reg;
    for (size_t i = 0; i < regs.size(); ++i) {
        r.reg_data[i] = regs[i].first;
        r.reg_data[r.vsi + i] = regs[i].second;
    }
    return r;
}

}  // namespace zept_test
