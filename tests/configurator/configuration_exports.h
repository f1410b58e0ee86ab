// Everything the exports of zept_configurator give of the current configuration, for tests that
// compare two configurations made on different roads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "catalogue_devices.h"
#include "configurator_library.h"

namespace zept_test {

// The records of every variant, the clean-up record and the file saved of every variant.
struct Exports {
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> records;
    std::vector<std::vector<std::string>> files;
    bool operator==(const Exports& o) const { return records == o.records && files == o.files; }
};

// The exports of the current configuration; the files are saved as `scratch_name` in the scratch
// folder.
inline Exports exports_of_current(const std::string& scratch_name) {
    Exports e;
    const std::string file = scratch_dir() + "/" + scratch_name;
    for (const zeptl_crsv_et variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                        ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G}) {
        // A record of generation 1 settles once its unused bus block 1 has been read.
        e.records.push_back(pairs_of(settled_record(variant)));
        EXPECT_ZEPT_OK(lib().save_zeptc_file(variant, file.c_str()));
        e.files.push_back(read_lines(file));
    }
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    EXPECT_ZEPT_OK(lib().get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup));
    if (cleanup != nullptr) e.records.push_back(pairs_of(*cleanup));
    return e;
}

}  // namespace zept_test
