// Fuzz target of the configuration text: the .zeptc reader on its own, then the file loaded
// through zeptcl_load_zeptc_file of the configurator library; a loaded configuration is exported
// as a record and written back as a file.
//
// Input: the file's bytes.
#include <cstdio>
#include <cstring>

#include "config_model/config_object/zeptc_format.h"
#include "fuzz_support.h"
#include "zept_configurator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    // Every function but the version handshake needs a current configuration object first.
    static const bool initialised = zeptcl_init(0x001E9083) == ZEPTL_RET_SUCCESS;
    fuzz::check(initialised, "zeptcl_init failed");
    if (size > 256 * 1024) return 0;
    if (size > 0) {
        std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (f != nullptr) {
            static zeptl_zeptc_st record;
            double clock = 0;
            int64_t time = 0;
            read_zeptc(f, &record, &clock, &time);
            std::fclose(f);
            fuzz::check(record.num_reg <= ZEPTL_ZEPTC_MAX_REGS && record.vsi == record.num_reg,
                        "read_zeptc gave a record outside the compact layout");
        }
    }
    if (!fuzz::write_scratch_file(data, size)) return 0;
    if (zeptcl_load_zeptc_file(fuzz::scratch_file().c_str()) != ZEPTL_RET_SUCCESS) return 0;
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    fuzz::check(zeptcl_get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup) == ZEPTL_RET_SUCCESS &&
                    record != nullptr,
                "a loaded configuration does not export");
    fuzz::check(record->num_reg <= ZEPTL_ZEPTC_MAX_REGS, "exported record too long");
    zeptcl_save_zeptc_file(ZEPTL_CRSV_HOT, fuzz::scratch_file().c_str());
    return 0;
}
