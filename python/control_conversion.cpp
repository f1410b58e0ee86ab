/*
 * Copies control records between the configurator's C layout and the module's value types. Scalar
 * fields are cast one by one between C integers and enum types. Parts whose mirror has the exact C
 * layout (the trigger record and single address ranges) are copied byte for byte. C arrays become
 * lists of new records installed into the object's OwnedRecords, and install returns the records
 * it replaced. Packing always starts from a zeroed C record, so entries missing from a short list
 * reach the library as zeros.
 */
#include "control_conversion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zept_py {

namespace {

// The two ranges of a C record as new records. A fill installs them last and returns the records
// they replace: letting go of those can run script code, which may assign the list again or delete
// the object.
std::vector<std::unique_ptr<zctrl_addr_range_st>> filled_ranges(
    const ::zctrl_addr_range_st (&ranges)[2]) {
    // Makes two new records, each a byte copy of one C range. The copies line up field for field
    // because control_types.h asserts that the mirror has the C size and the same field offsets.
    auto fresh = OwnedRecords<zctrl_addr_range_st>::fresh(2);
    for (size_t i = 0; i < 2; ++i)
        std::memcpy(static_cast<void*>(fresh[i].get()), &ranges[i], sizeof ranges[i]);
    return fresh;
}

// Copies min(2, list size) entries. A list of three leaves out its third entry, and a list of one
// leaves ranges[1] as the caller had it, which every pack function here has zeroed.
void pack_ranges(const QList<zctrl_addr_range_st*>& list, ::zctrl_addr_range_st (&ranges)[2]) {
    for (int i = 0; i < std::min(2, static_cast<int>(list.size())); ++i)
        std::memcpy(&ranges[i], list[i], sizeof ranges[i]);
}

}  // namespace

ReplacedRecords fill_dtu_ctrl(const ::zeptcl_dtu_ctrl_st& record, zeptcl_dtu_ctrl& dtu) {
    zeptcl_dtu_ctrl_tq& tq = dtu.tq;
    tq.statecdtn = static_cast<zctrl_statecdtn_et>(record.tq.statecdtn);
    tq.obdtm = static_cast<zctrl_obdtm_et>(record.tq.obdtm);
    tq.dtubmq = static_cast<zctrl_dtubmq_et>(record.tq.dtubmq);
    tq.busma = static_cast<zctrl_busma_et>(record.tq.busma);
    tq.bmsub = record.tq.busma_sub;
    tq.bmqual1 = record.tq.busma_qual1;
    tq.bmqual2 = record.tq.busma_qual2;
    tq.rqdop = static_cast<zctrl_rqdop_et>(record.tq.rqdop);
    // The trigger mirror has the exact C layout, so it is copied whole rather than field by field.
    std::memcpy(static_cast<void*>(&dtu.trig), &record.trig, sizeof record.trig);
    return tq.ar_data_records.install(tq.ar_data, filled_ranges(record.tq.ar_data));
}

void pack_dtu_ctrl(const zeptcl_dtu_ctrl& dtu, ::zeptcl_dtu_ctrl_st& record) {
    // Zeroing first means that any field not set below, and any padding, reaches the library as
    // zero.
    std::memset(&record, 0, sizeof record);
    const zeptcl_dtu_ctrl_tq& tq = dtu.tq;
    record.tq.statecdtn = static_cast<uint32_t>(tq.statecdtn);
    record.tq.obdtm = static_cast<uint32_t>(tq.obdtm);
    record.tq.dtubmq = static_cast<uint32_t>(tq.dtubmq);
    record.tq.busma = static_cast<uint32_t>(tq.busma);
    record.tq.busma_sub = tq.bmsub;
    record.tq.busma_qual1 = tq.bmqual1;
    record.tq.busma_qual2 = tq.bmqual2;
    record.tq.rqdop = static_cast<uint32_t>(tq.rqdop);
    pack_ranges(tq.ar_data, record.tq.ar_data);
    std::memcpy(&record.trig, &dtu.trig, sizeof record.trig);
}

ReplacedRecords fill_ptu_ctrl(const ::zeptcl_ptu_ctrl_st& record, zeptcl_ptu_ctrl& ptu) {
    ptu.pobptm = static_cast<zctrl_pobptm_et>(record.pobptm);
    ptu.pobfilt = record.core_trace_mask;
    ptu.tgact = static_cast<zctrl_tgact_et>(record.tgact);
    ptu.statecdtn_ip = static_cast<zctrl_statecdtn_et>(record.statecdtn_ip);
    ptu.statecdtn_ip_tg = static_cast<zctrl_statecdtn_et>(record.statecdtn_ip_tg);
    std::memcpy(static_cast<void*>(&ptu.ar_ip_tg), &record.ar_ip_tg, sizeof record.ar_ip_tg);
    return ptu.ar_ip_records.install(ptu.ar_ip, filled_ranges(record.ar_ip));
}

void pack_ptu_ctrl(const zeptcl_ptu_ctrl& ptu, ::zeptcl_ptu_ctrl_st& record) {
    std::memset(&record, 0, sizeof record);
    record.pobptm = static_cast<uint32_t>(ptu.pobptm);
    record.core_trace_mask = ptu.pobfilt;
    record.tgact = static_cast<uint32_t>(ptu.tgact);
    record.statecdtn_ip = static_cast<uint32_t>(ptu.statecdtn_ip);
    record.statecdtn_ip_tg = static_cast<uint32_t>(ptu.statecdtn_ip_tg);
    pack_ranges(ptu.ar_ip, record.ar_ip);
    std::memcpy(&record.ar_ip_tg, &ptu.ar_ip_tg, sizeof record.ar_ip_tg);
}

ReplacedRecords fill_otgb_ctrl(const ::zctrl_otgb_ctrl_st& record, zctrl_otgb_ctrl& otgb) {
    // The new lanes are built in full before otgb is touched; the object changes only in the
    // install on the last line.
    auto lanes = OwnedRecords<zctrl_otgb16_ctrl>::fresh(2);
    for (size_t i = 0; i < 2; ++i) {
        const ::zctrl_otgb16_ctrl& from = record.otgb16[i];
        zctrl_otgb16_ctrl& lane = *lanes[i];
        lane.src = static_cast<zctrl_otgb_src_et>(from.src);
        lane.instance = from.instance;
        lane.ts16 = static_cast<zctrl_otgb_ts16_et>(from.ts16);
        lane.param.num_param = from.param.num_param;
        lane.param.reset = from.param.reset;
        // Appends every word of the C array onto the fresh lane's list, so each lane ends up
        // holding as many words as the array has.
        for (uint32_t word : from.param.value) lane.param.value.append(word);
        const uint32_t* words = from.param.value;
        lane.param.int_is = {words[0], words[1], words[2], words[3], words[4]};
        // int_is takes words 0 to 4 and int_sp.tos also takes word 0, so both views start from the
        // same first word.
        lane.param.int_sp.tos = words[0];
    }
    // Last: letting go of the lanes replaced can run script code (see filled_ranges).
    return otgb.otgb16_records.install(otgb.otgb16, std::move(lanes));
}

void pack_otgb_ctrl(const zctrl_otgb_ctrl& otgb, ::zctrl_otgb_ctrl_st& record) {
    std::memset(&record, 0, sizeof record);
    // Only the first two lanes are packed; if the list holds fewer, each missing lane stays zero.
    for (int i = 0; i < std::min(2, static_cast<int>(otgb.otgb16.size())); ++i) {
        const zctrl_otgb16_ctrl& lane = *otgb.otgb16[i];
        ::zctrl_otgb16_ctrl& to = record.otgb16[i];
        to.src = static_cast<uint8_t>(lane.src);
        to.instance = lane.instance;
        to.ts16 = static_cast<uint16_t>(lane.ts16);
        to.param.num_param = lane.param.num_param;
        to.param.reset = lane.param.reset;
        uint32_t* words = to.param.value;
        // Example: a lane that holds 3 words fills words 0 to 2 here and leaves the remaining
        // words at zero before the int_is stores below.
        const int count = std::min(static_cast<int>(ZCTRL_OTGB_NUM_PARAM),
                                   static_cast<int>(lane.param.value.size()));
        for (int w = 0; w < count; ++w) words[w] = lane.param.value[w];
        const int_is_cl& is = lane.param.int_is;
        // Trace: value [7, 8, 9], int_is irq0 through mirq = 1 to 5 and tos 6 end as words 0 to 4
        // = 6, 2, 3, 4, 5. For those words the int_is and tos stores win over the list.
        words[0] = is.irq0;
        words[1] = is.irq1;
        words[2] = is.irq2;
        words[3] = is.irq3;
        words[4] = is.mirq;
        words[0] = lane.param.int_sp.tos;
    }
}

}  // namespace zept_py
