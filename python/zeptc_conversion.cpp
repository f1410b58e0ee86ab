/*
 * Copies a configuration record field by field between the libraries' fixed C layout and the
 * module's header-plus-vector form.
 */
#include "zeptc_conversion.h"

#include <algorithm>
#include <cstring>

namespace zept_py {

void fill_zeptc(const ::zeptl_zeptc_st& record, zeptl_zeptc& zeptc) {
    zeptc.hdr.zeptc_hdr_type = record.zeptc_hdr_type;
    zeptc.hdr.zept_device = record.zept_device;
    zeptc.hdr.device_type = record.device_type;
    zeptc.hdr.crsv = record.crsv;
    zeptc.hdr.num_reg = record.num_reg;
    zeptc.hdr.vsi = record.vsi;
    // Copies every element of reg_data, so words always ends with exactly the array's length.
    zeptc.words.assign(std::begin(record.reg_data), std::end(record.reg_data));
}

void pack_zeptc(const zeptl_zeptc& zeptc, ::zeptl_zeptc_st& record) {
    // Zeroing first leaves every field not assigned below, and every register word past the
    // vector's end, at zero.
    std::memset(&record, 0, sizeof record);
    record.zeptc_hdr_type = zeptc.hdr.zeptc_hdr_type;
    record.zept_device = zeptc.hdr.zept_device;
    record.device_type = zeptc.hdr.device_type;
    record.crsv = zeptc.hdr.crsv;
    record.num_reg = zeptc.hdr.num_reg;
    record.vsi = zeptc.hdr.vsi;
    // Clamped to the array's length. A shorter vector leaves the remaining words zero, and a
    // longer one has its extra words dropped.
    const size_t count = std::min(zeptc.words.size(), std::size(record.reg_data));
    std::copy_n(zeptc.words.begin(), count, record.reg_data);
}

}  // namespace zept_py
