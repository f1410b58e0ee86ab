// A stand-in for zept_configurator in the conversion tests of the Python module: every zeptcl_*
// export is present; the getters of the control records hand out fixed records whose every field
// (the ones Python cannot see included) holds a value of its own, and the setters keep a copy of
// the record they were given. The tests read both through zept_stub_record and compare them byte
// by byte with what the module should have passed.
//
// zept_stub_fail_gets(1) makes every getter fail (0x1000000) without writing its record.
// zept_stub_calls() counts the calls of the record getters and setters.
#include <stddef.h>
#include <string.h>

#include "zept_types.h"

#define EXPORT __attribute__((visibility("default")))

enum { KIND_DTU, KIND_PTU, KIND_OTGB, KIND_RECBUF };

static zeptcl_dtu_ctrl_st fixed_dtu, last_dtu;
static zeptcl_ptu_ctrl_st fixed_ptu, last_ptu;
static zctrl_otgb_ctrl_st fixed_otgb, last_otgb;
static zctrl_recbuf_ctrl_st fixed_recbuf, last_recbuf;
static int fail_gets;
static int calls;

static zctrl_addr_range_st range(uint32_t ctrl, uint32_t start, uint32_t end) {
    zctrl_addr_range_st r;
    memset(&r, 0, sizeof r);
    r.ctrl = ctrl;
    r.start = start;
    r.end = end;
    return r;
}

// Zero bytes first, so that the padding is 0 as in every record the module builds.
__attribute__((constructor)) static void make_fixed_records(void) {
    memset(&fixed_dtu, 0, sizeof fixed_dtu);
    fixed_dtu.tq.statecdtn = ZCTRL_STATECDTN_IN;
    fixed_dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    fixed_dtu.tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
    fixed_dtu.tq.busma = ZCTRL_BUSMA_CPU1;
    fixed_dtu.tq.busma_sub = 0x1234;
    fixed_dtu.tq.busma_qual1 = 5;
    fixed_dtu.tq.busma_qual2 = 6;
    fixed_dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    fixed_dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70001000, 0x70001FFF);
    fixed_dtu.tq.ar_data[1] = range(ZCTRL_RANGE_OO, 0x70002000, 0x70002FFF);
    fixed_dtu.trig.statecdtn = ZCTRL_STATECDTN_OO;
    fixed_dtu.trig.ip_trig_condition = ZCTRL_RANGE_IN;
    fixed_dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    fixed_dtu.trig.ar = range(ZCTRL_RANGE_OO, 0x70003000, 0x70003FFF);
    fixed_dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
    fixed_dtu.trig.dr.decimal = 1;
    fixed_dtu.trig.dr.sign_bit = 15;
    fixed_dtu.trig.dr.start = 0x1111222233334444ull;
    fixed_dtu.trig.dr.end = 0x5555666677778888ull;
    fixed_dtu.trig.dr.mask = 0xFFFF0000FFFF0000ull;
    fixed_dtu.trig.acctp = ZCTRL_ACCTP_WRITE;

    memset(&fixed_ptu, 0, sizeof fixed_ptu);
    fixed_ptu.pobptm = ZCTRL_POBPTM_FLOW;
    fixed_ptu.core_trace_mask = 0xA5;
    fixed_ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    fixed_ptu.statecdtn_ip = ZCTRL_STATECDTN_IN;
    fixed_ptu.statecdtn_ip_tg = ZCTRL_STATECDTN_OO;
    fixed_ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF);
    fixed_ptu.ar_ip[1] = range(ZCTRL_RANGE_OO, 0x80010000, 0x8001FFFF);
    fixed_ptu.ar_ip_tg = range(ZCTRL_RANGE_IN, 0x80020000, 0x80020003);

    memset(&fixed_otgb, 0, sizeof fixed_otgb);
    fixed_otgb.otgb16[0].src = ZCTRL_OTGB_SRC_INT;
    fixed_otgb.otgb16[0].instance = 3;
    fixed_otgb.otgb16[0].ts16 = ZCTRL_OTGB_TS16_INT_IS;
    fixed_otgb.otgb16[0].param.num_param = 5;
    fixed_otgb.otgb16[1].src = ZCTRL_OTGB_SRC_PMS;
    fixed_otgb.otgb16[1].instance = 7;
    fixed_otgb.otgb16[1].ts16 = ZCTRL_OTGB_TS16_PMS_ADCMON;
    fixed_otgb.otgb16[1].param.num_param = 2;
    fixed_otgb.otgb16[1].param.reset = 1;
    for (uint32_t i = 0; i < ZCTRL_OTGB_NUM_PARAM; ++i) {
        fixed_otgb.otgb16[0].param.value[i] = 0x100 + i;
        fixed_otgb.otgb16[1].param.value[i] = 0x200 + i;
    }

    memset(&fixed_recbuf, 0, sizeof fixed_recbuf);
    fixed_recbuf.addr_kb_start = 4;
    fixed_recbuf.size_kb = 16;
    fixed_recbuf.base_addr = 0xB0000000;
    fixed_recbuf.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
    fixed_recbuf.zctrl_tritra = ZCTRL_TRITRA_60;
    fixed_recbuf.trace_memory = 3;
}

static int get(void* out, const void* fixed, size_t size) {
    ++calls;
    if (fail_gets) return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    memcpy(out, fixed, size);
    return ZEPTL_RET_SUCCESS;
}

static int set(void* last, const void* in, size_t size) {
    ++calls;
    memcpy(last, in, size);
    return ZEPTL_RET_SUCCESS;
}

EXPORT int zeptcl_get_dtu_ctrl(int opoint, zeptcl_dtu_ctrl_st* r) {
    (void)opoint;
    return get(r, &fixed_dtu, sizeof *r);
}
EXPORT int zeptcl_set_dtu_ctrl(int opoint, const zeptcl_dtu_ctrl_st* r) {
    (void)opoint;
    return set(&last_dtu, r, sizeof *r);
}
EXPORT int zeptcl_get_ptu_ctrl(int opoint, zeptcl_ptu_ctrl_st* r) {
    (void)opoint;
    return get(r, &fixed_ptu, sizeof *r);
}
EXPORT int zeptcl_set_ptu_ctrl(int opoint, const zeptcl_ptu_ctrl_st* r) {
    (void)opoint;
    return set(&last_ptu, r, sizeof *r);
}
EXPORT int zeptcl_get_otgb_ctrl(zctrl_otgb_ctrl_st* r) { return get(r, &fixed_otgb, sizeof *r); }
EXPORT int zeptcl_set_otgb_ctrl(const zctrl_otgb_ctrl_st* r) {
    return set(&last_otgb, r, sizeof *r);
}
EXPORT int zeptcl_get_recbuf(zctrl_recbuf_ctrl_st* r) { return get(r, &fixed_recbuf, sizeof *r); }
EXPORT int zeptcl_set_recbuf(const zctrl_recbuf_ctrl_st* r) {
    return set(&last_recbuf, r, sizeof *r);
}

// The test's window on the records: `last` 0 the fixed record a getter hands out, 1 the record the
// last setter received. Copies it to `out` and returns its size (0 for an unknown kind).
EXPORT size_t zept_stub_record(int kind, int last, void* out) {
    const void* record = NULL;
    size_t size = 0;
    switch (kind) {
        case KIND_DTU:
            record = last ? (const void*)&last_dtu : (const void*)&fixed_dtu;
            size = sizeof fixed_dtu;
            break;
        case KIND_PTU:
            record = last ? (const void*)&last_ptu : (const void*)&fixed_ptu;
            size = sizeof fixed_ptu;
            break;
        case KIND_OTGB:
            record = last ? (const void*)&last_otgb : (const void*)&fixed_otgb;
            size = sizeof fixed_otgb;
            break;
        case KIND_RECBUF:
            record = last ? (const void*)&last_recbuf : (const void*)&fixed_recbuf;
            size = sizeof fixed_recbuf;
            break;
        default: return 0;
    }
    memcpy(out, record, size);
    return size;
}

// Forgets what the setters received (all bytes 0xEE, so that a record not passed shows).
EXPORT void zept_stub_clear(void) {
    memset(&last_dtu, 0xEE, sizeof last_dtu);
    memset(&last_ptu, 0xEE, sizeof last_ptu);
    memset(&last_otgb, 0xEE, sizeof last_otgb);
    memset(&last_recbuf, 0xEE, sizeof last_recbuf);
    calls = 0;
}

EXPORT void zept_stub_fail_gets(int fail) { fail_gets = fail; }
EXPORT int zept_stub_calls(void) { return calls; }

static const zeptl_version_st version = {3, 2, 0};
EXPORT const zeptl_version_st* zeptcl_lib_version(void) { return &version; }
EXPORT const char* zeptcl_get_error(void) { return NULL; }

// The other exports exist only to be found.
#define STUB(name) \
    EXPORT int name(void) { return 0x10; }
STUB(zeptcl_lib_init)
STUB(zeptcl_get_active_opoints)
STUB(zeptcl_get_dcu)
STUB(zeptcl_get_dtu_exclude_csa)
STUB(zeptcl_get_zeptconfig)
STUB(zeptcl_get_mcx_time)
STUB(zeptcl_get_reg)
STUB(zeptcl_get_tg)
STUB(zeptcl_init)
STUB(zeptcl_load_zeptc_file)
STUB(zeptcl_release_opoint)
STUB(zeptcl_save_zeptc_file)
STUB(zeptcl_set_dcu)
STUB(zeptcl_set_dtu_exclude_csa)
STUB(zeptcl_set_zeptconfig)
STUB(zeptcl_set_mcx_time)
STUB(zeptcl_set_reg)
STUB(zeptcl_set_tg)
STUB(zeptcl_setup_opoint)
