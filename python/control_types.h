// The configurator's control records as Python value types: address and data ranges, the data
// trigger and the recording-buffer control keep the C layout (with enum-typed fields), so that the
// library can read and write an object's own record; the data-trace qualification, the whole
// data-trace control and the program-trace control hold their ranges as a list instead of the C
// array and are converted field by field.
#ifndef ZEPT_PY_CONTROL_TYPES_H
#define ZEPT_PY_CONTROL_TYPES_H

#include <QList>

#include <cstddef>
#include <cstdint>

#include "owned_records.h"
#include "zept_types.h"

namespace zept_py {

struct zctrl_addr_range_st {
    zctrl_range_et ctrl{};
    uint32_t start = 0;
    uint32_t end = 0;
};

struct zctrl_data_range_st {
    zctrl_range_et ctrl{};
    uint32_t decimal = 0;  // no attribute: travels with the record
    uint8_t sign_bit = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t mask = 0;
};

struct zctrl_recbuf_ctrl_st {
    uint32_t addr_kb_start = 0;
    uint32_t size_kb = 0;
    uint32_t base_addr = 0;
    zctrl_recbuf_et zctrl_recbuf{};
    zctrl_tritra_et zctrl_tritra{};
    uint32_t memory = 0;  // no attribute: travels with the record
};

struct zeptcl_dtu_ctrl_trig_st {
    zctrl_statecdtn_et statecdtn{};
    zctrl_range_et ip_trig_condition{};
    zctrl_tgact_et tgact{};
    zctrl_addr_range_st ar;
    zctrl_data_range_st dr;
    zctrl_acctp_et acctp{};
};

struct zeptcl_dtu_ctrl_tq {
    zctrl_statecdtn_et statecdtn{};
    zctrl_obdtm_et obdtm{};
    zctrl_dtubmq_et dtubmq{};
    zctrl_busma_et busma{};
    int16_t bmsub = 0;    // no attribute
    uint8_t bmqual1 = 0;  // no attribute
    uint8_t bmqual2 = 0;  // no attribute
    zctrl_rqdop_et rqdop{};
    QList<zctrl_addr_range_st*> ar_data;
    OwnedRecords<zctrl_addr_range_st> ar_data_records;

    zeptcl_dtu_ctrl_tq() = default;
    zeptcl_dtu_ctrl_tq(const zeptcl_dtu_ctrl_tq& other) { *this = other; }
    // Copies every field, the hidden ones included, and the ranges of the list.
    zeptcl_dtu_ctrl_tq& operator=(const zeptcl_dtu_ctrl_tq& other) {
        if (this != &other) {
            // The ranges first: a copy that runs out of memory (std::bad_alloc) changes nothing.
            ReplacedRecords replaced = ar_data_records.adopt(ar_data, other.ar_data);
            statecdtn = other.statecdtn;
            obdtm = other.obdtm;
            dtubmq = other.dtubmq;
            busma = other.busma;
            bmsub = other.bmsub;
            bmqual1 = other.bmqual1;
            bmqual2 = other.bmqual2;
            rqdop = other.rqdop;
            // Last: the release of the ranges replaced can run script code.
            replaced.release();
        }
        return *this;
    }
};

struct zeptcl_dtu_ctrl {
    zeptcl_dtu_ctrl_tq tq;
    zeptcl_dtu_ctrl_trig_st trig;
};

struct zeptcl_ptu_ctrl {
    zctrl_pobptm_et pobptm{};
    uint32_t pobfilt = 0;  // no attribute: the core trace mask
    zctrl_tgact_et tgact{};
    zctrl_statecdtn_et statecdtn_ip{};
    zctrl_statecdtn_et statecdtn_ip_tg{};
    QList<zctrl_addr_range_st*> ar_ip;
    zctrl_addr_range_st ar_ip_tg;
    OwnedRecords<zctrl_addr_range_st> ar_ip_records;

    zeptcl_ptu_ctrl() = default;
    zeptcl_ptu_ctrl(const zeptcl_ptu_ctrl& other) { *this = other; }
    zeptcl_ptu_ctrl& operator=(const zeptcl_ptu_ctrl& other) {
        if (this != &other) {
            // The ranges first: a copy that runs out of memory (std::bad_alloc) changes nothing.
            ReplacedRecords replaced = ar_ip_records.adopt(ar_ip, other.ar_ip);
            pobptm = other.pobptm;
            pobfilt = other.pobfilt;
            tgact = other.tgact;
            statecdtn_ip = other.statecdtn_ip;
            statecdtn_ip_tg = other.statecdtn_ip_tg;
            ar_ip_tg = other.ar_ip_tg;
            // Last: the release of the ranges replaced can run script code.
            replaced.release();
        }
        return *this;
    }
};

// The records that the library reads and writes in place have exactly the C layout.
#define ZEPT_PY_SAME_FIELD(T, mirror_field, c_field)                              \
    static_assert(offsetof(zept_py::T, mirror_field) == offsetof(::T, c_field) && \
                      sizeof(zept_py::T::mirror_field) == sizeof(::T::c_field),   \
                  #T "." #mirror_field " lies as in the C record")
static_assert(sizeof(zept_py::zctrl_addr_range_st) == sizeof(::zctrl_addr_range_st), "addr range");
ZEPT_PY_SAME_FIELD(zctrl_addr_range_st, ctrl, ctrl);
ZEPT_PY_SAME_FIELD(zctrl_addr_range_st, start, start);
ZEPT_PY_SAME_FIELD(zctrl_addr_range_st, end, end);
static_assert(sizeof(zept_py::zctrl_data_range_st) == sizeof(::zctrl_data_range_st), "data range");
ZEPT_PY_SAME_FIELD(zctrl_data_range_st, ctrl, ctrl);
ZEPT_PY_SAME_FIELD(zctrl_data_range_st, decimal, decimal);
ZEPT_PY_SAME_FIELD(zctrl_data_range_st, sign_bit, sign_bit);
ZEPT_PY_SAME_FIELD(zctrl_data_range_st, start, start);
ZEPT_PY_SAME_FIELD(zctrl_data_range_st, end, end);
ZEPT_PY_SAME_FIELD(zctrl_data_range_st, mask, mask);
static_assert(sizeof(zept_py::zctrl_recbuf_ctrl_st) == sizeof(::zctrl_recbuf_ctrl_st), "recbuf");
ZEPT_PY_SAME_FIELD(zctrl_recbuf_ctrl_st, addr_kb_start, addr_kb_start);
ZEPT_PY_SAME_FIELD(zctrl_recbuf_ctrl_st, size_kb, size_kb);
ZEPT_PY_SAME_FIELD(zctrl_recbuf_ctrl_st, base_addr, base_addr);
ZEPT_PY_SAME_FIELD(zctrl_recbuf_ctrl_st, zctrl_recbuf, zctrl_recbuf);
ZEPT_PY_SAME_FIELD(zctrl_recbuf_ctrl_st, zctrl_tritra, zctrl_tritra);
ZEPT_PY_SAME_FIELD(zctrl_recbuf_ctrl_st, memory, trace_memory);
static_assert(sizeof(zept_py::zeptcl_dtu_ctrl_trig_st) == sizeof(::zeptcl_dtu_ctrl_trig_st),
              "trig");
ZEPT_PY_SAME_FIELD(zeptcl_dtu_ctrl_trig_st, statecdtn, statecdtn);
ZEPT_PY_SAME_FIELD(zeptcl_dtu_ctrl_trig_st, ip_trig_condition, ip_trig_condition);
ZEPT_PY_SAME_FIELD(zeptcl_dtu_ctrl_trig_st, tgact, tgact);
ZEPT_PY_SAME_FIELD(zeptcl_dtu_ctrl_trig_st, ar, ar);
ZEPT_PY_SAME_FIELD(zeptcl_dtu_ctrl_trig_st, dr, dr);
ZEPT_PY_SAME_FIELD(zeptcl_dtu_ctrl_trig_st, acctp, acctp);

}  // namespace zept_py

#endif  // ZEPT_PY_CONTROL_TYPES_H
