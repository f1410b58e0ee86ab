"""The Configurator's conversions of the control records, byte by byte: against a stand-in library
whose getters hand out fixed records (every field with a value of its own, the fields Python cannot
see included) and whose setters keep what they were given."""
import ctypes
import os

import pytest

import __zept_lib as zept

STUB = os.environ["ZEPT_STUB_CONFIGURATOR_LIB"]
DTU, PTU, OTGB, RECBUF = range(4)
u8, u16, i16, u32, u64 = ctypes.c_uint8, ctypes.c_uint16, ctypes.c_int16, ctypes.c_uint32, ctypes.c_uint64


# The C records of include/zept_types.h.
class AddrRange(ctypes.Structure):
    _fields_ = [("ctrl", u32), ("start", u32), ("end", u32)]


class DataRange(ctypes.Structure):
    _fields_ = [("ctrl", u32), ("decimal", u32), ("sign_bit", u8), ("start", u64), ("end", u64),
                ("mask", u64)]


class Tq(ctypes.Structure):
    _fields_ = [("statecdtn", u32), ("obdtm", u32), ("dtubmq", u32), ("busma", u32),
                ("busma_sub", i16), ("busma_qual1", u8), ("busma_qual2", u8), ("rqdop", u32),
                ("ar_data", AddrRange * 2)]


class Trig(ctypes.Structure):
    _fields_ = [("statecdtn", u32), ("ip_trig_condition", u32), ("tgact", u32), ("ar", AddrRange),
                ("dr", DataRange), ("acctp", u32)]


class Dtu(ctypes.Structure):
    _fields_ = [("tq", Tq), ("trig", Trig)]


class Ptu(ctypes.Structure):
    _fields_ = [("pobptm", u32), ("core_trace_mask", u32), ("tgact", u32), ("statecdtn_ip", u32),
                ("statecdtn_ip_tg", u32), ("ar_ip", AddrRange * 2), ("ar_ip_tg", AddrRange)]


class Param(ctypes.Structure):
    _fields_ = [("num_param", u16), ("reset", u8), ("value", u32 * 32)]


class Lane(ctypes.Structure):
    _fields_ = [("src", u8), ("instance", u16), ("ts16", u16), ("param", Param)]


class Otgb(ctypes.Structure):
    _fields_ = [("otgb16", Lane * 2)]


class Recbuf(ctypes.Structure):
    _fields_ = [(name, u32) for name in ("addr_kb_start", "size_kb", "base_addr", "zctrl_recbuf",
                                         "zctrl_tritra", "memory")]


RECORDS = {DTU: Dtu, PTU: Ptu, OTGB: Otgb, RECBUF: Recbuf}
stub = ctypes.CDLL(STUB)


def record(kind, last):
    r = RECORDS[kind]()
    assert stub.zept_stub_record(kind, last, ctypes.byref(r)) == ctypes.sizeof(r)
    return r


def fixed(kind):
    """The record the stand-in's getter hands out."""
    return record(kind, 0)


def passed(kind):
    """The record the stand-in's setter received last."""
    return record(kind, 1)


@pytest.fixture
def cfg():
    c = zept.Configurator(STUB)
    assert c.lib_loaded()
    stub.zept_stub_fail_gets(0)
    stub.zept_stub_clear()
    yield c
    stub.zept_stub_fail_gets(0)


def ok(code):
    return code == zept.ZEPTL_RET_SUCCESS


def addr_range(ctrl, start, end):
    r = zept.zctrl_addr_range_st()
    r.ctrl, r.start, r.end = ctrl, start, end
    return r


def got_dtu(cfg):
    dtu = zept.zeptcl_dtu_ctrl()
    assert ok(cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_CPU0, dtu))
    return dtu


def got_ptu(cfg):
    ptu = zept.zeptcl_ptu_ctrl()
    assert ok(cfg.zeptcl_get_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu))
    return ptu


def got_otgb(cfg):
    otgb = zept.zctrl_otgb_ctrl()
    assert ok(cfg.zeptcl_get_otgb_ctrl(otgb))
    return otgb


# ----- data-trace and program-trace controls, recording buffer ---------------------------------
# Each case makes the Python object (from a get or from scratch), changes it, and says what the
# setter must receive: a change of the fixed record, or of an all-zero record.

def dtu_unchanged(cfg):
    return got_dtu(cfg), fixed(DTU)


def dtu_from_scratch(cfg):
    dtu = zept.zeptcl_dtu_ctrl()
    dtu.tq.obdtm = zept.ZCTRL_OBDTM_ADRW
    want = Dtu()
    want.tq.obdtm = int(zept.ZCTRL_OBDTM_ADRW)
    return dtu, want   # busma_sub, busma_qual1 and busma_qual2 0


def dtu_second_get(cfg):
    dtu = got_dtu(cfg)
    dtu.tq.ar_data[0].start = 1
    dtu.trig.tgact = zept.ZCTRL_TGACT_DISABLED
    assert ok(cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_CPU0, dtu))
    assert len(dtu.tq.ar_data) == 2
    return dtu, fixed(DTU)


def dtu_empty_list(cfg):
    dtu = got_dtu(cfg)
    dtu.tq.ar_data = []
    want = fixed(DTU)
    want.tq.ar_data[0] = want.tq.ar_data[1] = AddrRange()
    return dtu, want


def dtu_three_ranges(cfg):
    dtu = got_dtu(cfg)
    dtu.tq.ar_data = [addr_range(zept.ZCTRL_RANGE_OO, 1, 2), addr_range(zept.ZCTRL_RANGE_IN, 3, 4),
                      addr_range(zept.ZCTRL_RANGE_IN, 5, 6)]
    want = fixed(DTU)
    want.tq.ar_data[0] = AddrRange(2, 1, 2)
    want.tq.ar_data[1] = AddrRange(1, 3, 4)
    return dtu, want


def dtu_one_range_changed(cfg):
    dtu = got_dtu(cfg)
    dtu.tq.ar_data[1].end = 0x7000FFFF
    dtu.trig.dr.mask = 0xFF
    want = fixed(DTU)
    want.tq.ar_data[1].end = 0x7000FFFF
    want.trig.dr.mask = 0xFF   # the data range's decimal word stays
    return dtu, want


def dtu_assigned_parts(cfg):
    dtu = zept.zeptcl_dtu_ctrl()
    source = got_dtu(cfg)
    dtu.tq = source.tq          # the hidden qualification fields go with the copy
    dtu.trig = source.trig
    source.trig.tgact = zept.ZCTRL_TGACT_DISABLED
    return dtu, fixed(DTU)


def ptu_unchanged(cfg):
    return got_ptu(cfg), fixed(PTU)


def ptu_from_scratch(cfg):
    ptu = zept.zeptcl_ptu_ctrl()
    ptu.pobptm = zept.ZCTRL_POBPTM_FLOW
    want = Ptu()
    want.pobptm = int(zept.ZCTRL_POBPTM_FLOW)
    return ptu, want   # core_trace_mask 0


def ptu_second_get_three_ranges(cfg):
    ptu = got_ptu(cfg)
    assert ok(cfg.zeptcl_get_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu))
    assert len(ptu.ar_ip) == 2
    ptu.ar_ip = list(ptu.ar_ip) + [addr_range(zept.ZCTRL_RANGE_IN, 7, 8)]
    ptu.ar_ip_tg.start = 0x80020004
    want = fixed(PTU)
    want.ar_ip_tg.start = 0x80020004
    return ptu, want


def ptu_empty_list(cfg):
    ptu = got_ptu(cfg)
    ptu.ar_ip = []
    want = fixed(PTU)
    want.ar_ip[0] = want.ar_ip[1] = AddrRange()
    return ptu, want


CONTROL_CASES = [
    ("dtu", dtu_unchanged), ("dtu", dtu_from_scratch), ("dtu", dtu_second_get),
    ("dtu", dtu_empty_list), ("dtu", dtu_three_ranges), ("dtu", dtu_one_range_changed),
    ("dtu", dtu_assigned_parts),
    ("ptu", ptu_unchanged), ("ptu", ptu_from_scratch), ("ptu", ptu_second_get_three_ranges),
    ("ptu", ptu_empty_list),
]


@pytest.mark.parametrize("kind,case", CONTROL_CASES, ids=[c.__name__ for _, c in CONTROL_CASES])
def test_control_record_passed_to_the_library(cfg, kind, case):
    obj, want = case(cfg)
    setter = getattr(cfg, f"zeptcl_set_{kind}_ctrl")
    assert ok(setter(zept.ZCTRL_OPOINT_CPU0, obj))
    assert bytes(passed(DTU if kind == "dtu" else PTU)) == bytes(want)


def test_control_lists_after_a_get():
    c = zept.Configurator(STUB)
    stub.zept_stub_fail_gets(0)
    first, second = zept.zeptcl_dtu_ctrl(), zept.zeptcl_dtu_ctrl()
    first.tq.ar_data = [addr_range(zept.ZCTRL_RANGE_IN, 1, 2)] * 3
    for obj in (first, second):
        assert ok(c.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_CPU0, obj))
    f = fixed(DTU)
    assert [(int(r.ctrl), r.start, r.end) for r in first.tq.ar_data] == \
        [(x.ctrl, x.start, x.end) for x in f.tq.ar_data]
    # The ranges belong to each object.
    first.tq.ar_data[0].start = 9
    assert second.tq.ar_data[0].start == f.tq.ar_data[0].start
    tq, trig = first.tq, first.trig
    assert (tq.statecdtn, tq.obdtm, tq.dtubmq, tq.busma, tq.rqdop) == \
        (zept.ZCTRL_STATECDTN_IN, zept.ZCTRL_OBDTM_ADRW, zept.ZCTRL_DTUBMQ_ONLY,
         zept.ZCTRL_BUSMA_CPU1, zept.ZCTRL_RQDOP_IN)
    assert (trig.statecdtn, trig.ip_trig_condition, trig.tgact, trig.acctp) == \
        (zept.ZCTRL_STATECDTN_OO, zept.ZCTRL_RANGE_IN, zept.ZCTRL_TGACT_WATCHPOINT,
         zept.ZCTRL_ACCTP_WRITE)
    assert (trig.dr.sign_bit, trig.dr.start, trig.dr.end, trig.dr.mask) == \
        (15, 0x1111222233334444, 0x5555666677778888, 0xFFFF0000FFFF0000)

    ptu = zept.zeptcl_ptu_ctrl()
    assert ok(c.zeptcl_get_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu))
    assert (ptu.pobptm, ptu.tgact, ptu.statecdtn_ip, ptu.statecdtn_ip_tg) == \
        (zept.ZCTRL_POBPTM_FLOW, zept.ZCTRL_TGACT_TRACE_REC, zept.ZCTRL_STATECDTN_IN,
         zept.ZCTRL_STATECDTN_OO)
    assert [(r.start, r.end) for r in ptu.ar_ip] == [(0x80000000, 0x8000FFFF), (0x80010000, 0x8001FFFF)]
    assert (ptu.ar_ip_tg.start, ptu.ar_ip_tg.end) == (0x80020000, 0x80020003)


def test_recording_buffer_in_place_and_its_sixth_word(cfg):
    recbuf = zept.zctrl_recbuf_ctrl_st()
    assert ok(cfg.zeptcl_get_recbuf(recbuf))
    assert (recbuf.addr_kb_start, recbuf.size_kb, recbuf.base_addr, recbuf.zctrl_recbuf,
            recbuf.zctrl_tritra) == (4, 16, 0xB0000000, zept.ZCTRL_RECBUF_CIRCULAR, zept.ZCTRL_TRITRA_60)
    # The sixth word (the trace memory) travels with the object and with its copies.
    for obj in (recbuf, zept.zctrl_recbuf_ctrl_st(recbuf), recbuf.__copy__()):
        stub.zept_stub_clear()
        assert ok(cfg.zeptcl_set_recbuf(obj))
        assert bytes(passed(RECBUF)) == bytes(fixed(RECBUF))
    scratch = zept.zctrl_recbuf_ctrl_st()
    scratch.size_kb = 8
    assert ok(cfg.zeptcl_set_recbuf(scratch))
    assert bytes(passed(RECBUF)) == bytes(Recbuf(size_kb=8))


# ----- a failing getter leaves the Python record as it was ----------------------------------------

def test_failed_gets_leave_the_records(cfg):
    dtu, ptu, otgb, recbuf = got_dtu(cfg), got_ptu(cfg), got_otgb(cfg), zept.zctrl_recbuf_ctrl_st()
    assert ok(cfg.zeptcl_get_recbuf(recbuf))
    dtu.tq.ar_data = [addr_range(zept.ZCTRL_RANGE_IN, 1, 2)]
    dtu.trig.tgact = zept.ZCTRL_TGACT_DISABLED
    ptu.ar_ip = []
    otgb.otgb16 = [otgb.otgb16[1]]
    otgb.otgb16[0].param.value = [1, 2]
    recbuf.size_kb = 2
    stub.zept_stub_fail_gets(1)
    failed = zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_CPU0, dtu) == failed
    assert cfg.zeptcl_get_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu) == failed
    assert cfg.zeptcl_get_otgb_ctrl(otgb) == failed
    assert cfg.zeptcl_get_recbuf(recbuf) == failed
    assert [(r.start, r.end) for r in dtu.tq.ar_data] == [(1, 2)]
    assert dtu.trig.tgact is zept.ZCTRL_TGACT_DISABLED and dtu.tq.busma is zept.ZCTRL_BUSMA_CPU1
    assert ptu.ar_ip == [] and ptu.pobptm is zept.ZCTRL_POBPTM_FLOW
    assert len(otgb.otgb16) == 1 and otgb.otgb16[0].param.value == [1, 2]
    assert (recbuf.size_kb, recbuf.base_addr) == (2, 0xB0000000)
    # The object's hidden word is left too: setting it passes the fixed record's.
    stub.zept_stub_fail_gets(0)
    assert ok(cfg.zeptcl_set_recbuf(recbuf))
    assert passed(RECBUF).memory == fixed(RECBUF).memory


# ----- trigger bus ---------------------------------------------------------------------------------

def otgb_unchanged(cfg):
    return got_otgb(cfg), fixed(OTGB)


def otgb_second_get(cfg):
    otgb = got_otgb(cfg)
    otgb.otgb16[0].param.value = [0] * 40
    assert ok(cfg.zeptcl_get_otgb_ctrl(otgb))
    assert len(otgb.otgb16) == 2 and [len(x.param.value) for x in otgb.otgb16] == [32, 32]
    return otgb, fixed(OTGB)


def otgb_empty_list(cfg):
    otgb = got_otgb(cfg)
    otgb.otgb16 = []
    return otgb, Otgb()


def otgb_three_lanes_forty_words(cfg):
    otgb = got_otgb(cfg)
    extra = zept.zctrl_otgb16_ctrl()
    extra.src = zept.ZCTRL_OTGB_SRC_DMA
    otgb.otgb16 = list(otgb.otgb16) + [extra]
    otgb.otgb16[1].param.value = list(range(1000, 1040))
    want = fixed(OTGB)
    want.otgb16[1].param.value[:] = list(range(1000, 1032))
    # Words 0-4 come from the views, which the get filled from the old words.
    want.otgb16[1].param.value[:5] = [0x200, 0x201, 0x202, 0x203, 0x204]
    return otgb, want


def otgb_irq0_alone(cfg):
    otgb = got_otgb(cfg)
    otgb.otgb16[0].param.int_is.irq0 = 0xAB
    otgb.otgb16[0].param.int_is.irq1 = 0xCD
    words = otgb.otgb16[0].param.value
    otgb.otgb16[0].param.value = [0xEE] * 5 + words[5:]   # the views win over words 0-4
    want = fixed(OTGB)
    want.otgb16[0].param.value[1] = 0xCD   # word 0 comes last from int_sp.tos, the old word 0
    return otgb, want


def otgb_irq0_with_tos(cfg):
    otgb = got_otgb(cfg)
    otgb.otgb16[0].param.int_is.irq0 = 0xAB
    otgb.otgb16[0].param.int_sp.tos = 0xAB
    want = fixed(OTGB)
    want.otgb16[0].param.value[0] = 0xAB
    return otgb, want


def otgb_tos_wins(cfg):
    otgb = got_otgb(cfg)
    otgb.otgb16[0].param.int_is.irq0 = 0xAB
    otgb.otgb16[0].param.int_sp.tos = 0x12
    want = fixed(OTGB)
    want.otgb16[0].param.value[0] = 0x12
    return otgb, want


def otgb_pms_views_not_carried(cfg):
    otgb = got_otgb(cfg)
    lane = otgb.otgb16[1]
    assert (lane.param.pms_adcmon.lam, lane.param.pms_evrcon.ec) == (0, 0)
    lane.param.pms_adcmon.lam = 0x77
    lane.param.pms_evrcon.smcdbg = 0x88
    return otgb, fixed(OTGB)


def otgb_lane_from_scratch(cfg):
    otgb = zept.zctrl_otgb_ctrl()
    lane = zept.zctrl_otgb16_ctrl()
    lane.src = zept.ZCTRL_OTGB_SRC_INT
    lane.ts16 = zept.ZCTRL_OTGB_TS16_INT_IS
    lane.param.num_param = 9   # passed as given, not counted from the list
    lane.param.value = list(range(1, 8))
    otgb.otgb16 = [lane]
    want = Otgb()
    want.otgb16[0].src = int(zept.ZCTRL_OTGB_SRC_INT)
    want.otgb16[0].ts16 = int(zept.ZCTRL_OTGB_TS16_INT_IS)
    want.otgb16[0].param.num_param = 9
    want.otgb16[0].param.value[5:7] = [6, 7]   # words 0-4 from the views, which are 0
    return otgb, want


OTGB_CASES = [otgb_unchanged, otgb_second_get, otgb_empty_list, otgb_three_lanes_forty_words,
              otgb_irq0_alone, otgb_irq0_with_tos, otgb_tos_wins, otgb_pms_views_not_carried,
              otgb_lane_from_scratch]


@pytest.mark.parametrize("case", OTGB_CASES, ids=[c.__name__ for c in OTGB_CASES])
def test_trigger_bus_record_passed_to_the_library(cfg, case):
    otgb, want = case(cfg)
    assert ok(cfg.zeptcl_set_otgb_ctrl(otgb))
    assert bytes(passed(OTGB)) == bytes(want)


def test_trigger_bus_after_a_get(cfg):
    otgb = got_otgb(cfg)
    f = fixed(OTGB)
    for lane, c_lane in zip(otgb.otgb16, f.otgb16):
        assert (int(lane.src), lane.instance, int(lane.ts16)) == (c_lane.src, c_lane.instance, c_lane.ts16)
        assert (lane.param.num_param, lane.param.reset) == (c_lane.param.num_param, c_lane.param.reset)
        assert lane.param.value == list(c_lane.param.value)
        is_ = lane.param.int_is
        assert [is_.irq0, is_.irq1, is_.irq2, is_.irq3, is_.mirq] == list(c_lane.param.value[:5])
        assert lane.param.int_sp.tos == c_lane.param.value[0]
    # The lanes belong to this record: another get into another object leaves them.
    otgb.otgb16[0].instance = 99
    other = got_otgb(cfg)
    assert other.otgb16[0].instance == 3 and otgb.otgb16[0].instance == 99


# ----- arguments that never reach the library ------------------------------------------------------

@pytest.mark.parametrize("method,args", [
    ("zeptcl_get_dtu_ctrl", (zept.ZCTRL_OPOINT_CPU0, None)),
    ("zeptcl_set_dtu_ctrl", (zept.ZCTRL_OPOINT_CPU0, None)),
    ("zeptcl_get_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0, None)),
    ("zeptcl_set_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0, None)),
    ("zeptcl_get_otgb_ctrl", (None,)), ("zeptcl_set_otgb_ctrl", (None,)),
    ("zeptcl_get_recbuf", (None,)), ("zeptcl_set_recbuf", (None,)),
    ("zeptcl_set_otgb_ctrl", (zept.zctrl_otgb32_ctrl(),)),
    ("zeptcl_get_otgb_ctrl", (zept.zctrl_otgb32_ctrl(),)),
    ("zeptcl_set_dtu_ctrl", (0, zept.zeptcl_dtu_ctrl())),
    ("zeptcl_set_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0, zept.zeptcl_dtu_ctrl())),
])
def test_refused_arguments_call_nothing(cfg, method, args):
    with pytest.raises(TypeError, match=rf"__zept_lib\.Configurator\.{method}"):
        getattr(cfg, method)(*args)
    assert stub.zept_stub_calls() == 0
    assert bytes(passed(DTU)) == b"\xee" * ctypes.sizeof(Dtu)
