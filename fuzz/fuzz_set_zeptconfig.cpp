// Fuzz target of zeptcl_set_zeptconfig: the input's bytes are a configuration record (bytes
// beyond it are dropped, missing ones are zero). A record the library takes is read back through
// every getter, for every set-up observation point, and written as a .zeptc file.
//
// Input: the record's bytes.
#include <cstring>

#include "fuzz_support.h"
#include "zept_configurator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    // Every function but the version handshake needs a current configuration object first.
    static const bool initialised = zeptcl_init(0x001E9083) == ZEPTL_RET_SUCCESS;
    fuzz::check(initialised, "zeptcl_init failed");
    static zeptl_zeptc_st record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    if (zeptcl_set_zeptconfig(&record) != ZEPTL_RET_SUCCESS) return 0;

    for (int32_t crsv : {0, 1, 2, 4, 6, 9, 12, 77}) {
        const zeptl_zeptc_st* out = nullptr;
        const zeptl_zeptc_st* cleanup = nullptr;
        fuzz::check(zeptcl_get_zeptconfig(static_cast<zeptl_crsv_et>(crsv), &out, &cleanup) ==
                        ZEPTL_RET_SUCCESS,
                    "export refused");
        fuzz::check(
            out->num_reg <= ZEPTL_ZEPTC_MAX_REGS && cleanup->num_reg <= ZEPTL_ZEPTC_MAX_REGS,
            "exported record too long");
    }
    const zctrl_opoint_et* points = nullptr;
    const unsigned int count = zeptcl_get_active_opoints(&points);
    fuzz::check(count <= 16, "more than 16 active points");
    for (unsigned int i = 0; i < count; ++i) {
        const zctrl_opoint_et p = points[i];
        zctrl_dienc_et dcu;
        zeptcl_get_dcu(p, &dcu);
        zeptcl_dtu_ctrl_st dtu;
        zeptcl_get_dtu_ctrl(p, &dtu);
        zctrl_addr_range_st csa;
        zeptcl_get_dtu_exclude_csa(p, &csa);
        zeptcl_ptu_ctrl_st ptu;
        zeptcl_get_ptu_ctrl(p, &ptu);
    }
    zctrl_otgb_ctrl_st otgb;
    zeptcl_get_otgb_ctrl(&otgb);
    zctrl_recbuf_ctrl_st recbuf;
    zeptcl_get_recbuf(&recbuf);
    zctrl_time_et time;
    zeptcl_get_mcx_time(&time);
    for (int32_t tg : {0, 1, 2, 3}) {
        zctrl_tgact_et action;
        zeptcl_get_tg(static_cast<zeptcl_tg_type_et>(tg), nullptr, &action);
    }
    const uint32_t pairs =
        record.num_reg < ZEPTL_ZEPTC_MAX_REGS ? record.num_reg : ZEPTL_ZEPTC_MAX_REGS;
    for (uint32_t i = 0; i < pairs && i < 64; ++i) {
        uint32_t value = 0;
        zeptcl_get_reg(record.reg_data[i], &value);
    }
    zeptcl_save_zeptc_file(ZEPTL_CRSV_HOT, fuzz::scratch_file().c_str());
    return 0;
}
