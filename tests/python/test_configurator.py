"""The Configurator class against the real zept_configurator: its methods, the conversions of the
control records and configuration records, and the configurator example done from Python."""
import os
import re

import pytest

import __zept_lib as zept
from build_programs import run_program

QV1FX = 0x001E9083      # QV1FxED: generation-1 full trace module
QV3AX = 0x00219083      # generation 3
QV1FX_MINI = 0x0A00DD83  # generic id of the QV1Fx's mini module


def ok(code):
    return code == zept.ZEPTL_RET_SUCCESS


@pytest.fixture
def cfg():
    c = zept.Configurator()
    assert c.lib_loaded()
    assert ok(c.zeptcl_lib_init(zept.ZEPTCLIB_VERSION_MAJOR))
    assert ok(c.zeptcl_init(QV1FX))
    return c


@pytest.fixture
def cfg_named():
    """The configurator built with register-name tables that also name the trigger-source
    registers (tests/configurator/trigger_source_names/): the lanes of the trigger bus go out there,
    while the shipped tables, which name none of them, refuse every lane that switches one on."""
    c = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_TRIGGER_SOURCES_LIB"])
    assert c.lib_loaded()
    assert ok(c.zeptcl_init(QV1FX))
    return c


def register_lines(path):
    with open(path, encoding="latin-1") as f:
        return [line.split()[:2] for line in f if re.match(r"[0-9A-F]{8} [0-9A-F]{8}", line)]


def printed_words(c, zeptc, capfd):
    capfd.readouterr()
    assert ok(c.zeptcl_print_zeptconfig(zeptc))
    out = capfd.readouterr().out.splitlines()
    assert all(re.fullmatch(r"0x[0-9a-f]{8}", line) for line in out)
    return [int(line, 16) for line in out]


def settle(c):
    """Exports the configuration once and drops the result. On generation 1 the first export of a
    configuration that leaves bus block 1 unused claims that block (ZEPT_MUX bits 8-15 become 0x8E);
    every later export, save and load gives the same registers."""
    assert ok(c.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zept.zeptl_zeptc(), zept.zeptl_zeptc()))


def header(zeptc):
    h = zeptc.hdr
    return (h.zeptc_hdr_type, h.zept_device, h.device_type, h.crsv, h.num_reg, h.vsi)


@pytest.mark.parametrize("device,device_type,expected", [
    ("QV1Fx", 5, QV1FX_MINI), ("qv1fx", 5, QV1FX_MINI), ("SAK-QV1FXED-512", 6, QV1FX_MINI),
    ("QV1F", 7, 7), ("QV2Fx", 8, 8), ("", 9, 9)])
def test_init_device_type(device, device_type, expected):
    con = zept.mcd_core_con_info()
    con.device = device
    con.device_type = device_type
    assert zept.Configurator().zeptcl_get_init_device_type(con) == expected


def test_get_zeptconfig_needs_a_configuration_object_then_fills_both(capfd):
    # Nothing else in this process has loaded the library yet when this test runs first; any
    # current object is dropped by a refused zeptcl_init.
    c = zept.Configurator()
    assert c.zeptcl_init(0x10205083) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    zeptc.hdr.vsi = 77
    cleanup.hdr.num_reg = 78
    assert c.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup) == \
        zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert c.zeptcl_get_error() == "Call zeptcl_init() first"
    assert header(zeptc) == (0, 0, 0, 0, 0, 77) and header(cleanup) == (0, 0, 0, 0, 78, 0)
    assert printed_words(c, zeptc, capfd) == []

    assert ok(c.zeptcl_init(QV1FX))
    for _ in range(2):
        assert ok(c.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup))
    assert zeptc.hdr.device_type == QV1FX and zeptc.hdr.crsv == int(zept.ZEPTL_CRSV_HOT)
    assert cleanup.hdr.crsv == int(zept.ZEPTL_CRSV_CLEANUP)
    words = printed_words(c, zeptc, capfd)
    assert len(words) == 3000 and len(printed_words(c, cleanup, capfd)) == 3000
    assert zeptc.hdr.num_reg > 0


def test_printed_words_are_the_records_registers(cfg, tmp_path, capfd):
    settle(cfg)
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup))
    words = printed_words(cfg, zeptc, capfd)
    n, vsi = zeptc.hdr.num_reg, zeptc.hdr.vsi
    path = tmp_path / "hot.zeptc"
    assert ok(cfg.zeptcl_save_zeptc_file(zept.ZEPTL_CRSV_HOT, str(path)))
    saved = [(int(a, 16), int(v, 16)) for a, v in register_lines(path)]
    assert n == vsi and 10 < n <= 1450
    assert list(zip(words[:n], words[vsi:vsi + n])) == saved
    assert words[2 * n:] == [0] * (3000 - 2 * n)


def test_save_load_get_gives_the_same_record(cfg, tmp_path, capfd):
    first, second, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_CPU0))
    settle(cfg)
    assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, first, cleanup))
    for name in ("config.zeptc", "konfig-\u00e4\u00f6\u00fc-\u20ac.zeptc"):
        path = str(tmp_path / name)
        assert ok(cfg.zeptcl_save_zeptc_file(zept.ZEPTL_CRSV_HOT, path))
        assert os.path.exists(path)
        assert ok(cfg.zeptcl_init(QV3AX))
        assert ok(cfg.zeptcl_load_zeptc_file(path))
        assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, second, cleanup))
        assert header(second) == header(first)
        assert printed_words(cfg, second, capfd) == printed_words(cfg, first, capfd)


def test_set_zeptconfig_passes_the_object_and_the_library_checks_it(cfg, capfd):
    settle(cfg)
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup))
    assert ok(cfg.zeptcl_set_zeptconfig(zeptc))
    assert cfg.zeptcl_get_error() == ""
    again = zept.zeptl_zeptc()
    assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, again, cleanup))
    assert printed_words(cfg, again, capfd) == printed_words(cfg, zeptc, capfd)
    zeptc.hdr.num_reg = 1501
    assert cfg.zeptcl_set_zeptconfig(zeptc) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert cfg.zeptcl_get_error() == "num_reg or vsi of the zeptc record exceeds the record"
    # A new object packs to a record with no registers.
    empty = zept.zeptl_zeptc()
    empty.hdr.device_type = QV1FX
    empty.hdr.zept_device = zeptc.hdr.zept_device
    assert ok(cfg.zeptcl_set_zeptconfig(empty))


def test_two_objects_share_the_configuration():
    first, second = zept.Configurator(), zept.Configurator()
    assert ok(first.zeptcl_init(QV3AX))
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert ok(second.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup))
    assert zeptc.hdr.device_type == QV3AX


def test_observation_points_with_the_librarys_refusals(cfg):
    cpu0 = zept.ZCTRL_OPOINT_CPU0
    ptu = zept.zeptcl_ptu_ctrl()
    assert cfg.zeptcl_get_ptu_ctrl(cpu0, ptu) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert cfg.zeptcl_get_error() == "Call zeptcl_setup_opoint() first"
    assert ok(cfg.zeptcl_setup_opoint(cpu0))
    assert cfg.zeptcl_setup_opoint(cpu0) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert cfg.zeptcl_get_error() == "Setup function was already called for this opoint"
    assert ok(cfg.zeptcl_get_ptu_ctrl(cpu0, ptu))
    assert cfg.zeptcl_get_error() == ""
    assert ok(cfg.zeptcl_release_opoint(cpu0))
    assert cfg.zeptcl_get_ptu_ctrl(cpu0, ptu) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    # The item of value 0 is an item like any other; the int 0 is refused before any call.
    assert type(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_DISABLED)) is zept.zeptl_return_et
    with pytest.raises(TypeError, match=r"__zept_lib\.Configurator\.zeptcl_setup_opoint"):
        cfg.zeptcl_setup_opoint(0)


def test_single_value_round_trips(cfg):
    spb = zept.ZCTRL_OPOINT_SPB
    assert ok(cfg.zeptcl_setup_opoint(spb))
    # Setting up the SPB point switches its status trace on.
    code, dcu = cfg.zeptcl_get_dcu(spb, zept.ZCTRL_DIENC_COMPLEX)
    assert ok(code) and dcu is zept.ZCTRL_DIENC_ENABLED
    assert ok(cfg.zeptcl_set_dcu(spb, zept.ZCTRL_DIENC_DISABLED))
    assert cfg.zeptcl_get_dcu(spb, zept.ZCTRL_DIENC_ENABLED) == (zept.ZEPTL_RET_SUCCESS,
                                                                zept.ZCTRL_DIENC_DISABLED)
    # A failed get gives the argument back.
    assert cfg.zeptcl_get_dcu(zept.ZCTRL_OPOINT_CPU1, zept.ZCTRL_DIENC_COMPLEX) == \
        (zept.ZEPTL_RET_FUNCTION_USED_WRONGLY, zept.ZCTRL_DIENC_COMPLEX)

    assert ok(cfg.zeptcl_set_mcx_time(zept.ZCTRL_TIME_TICKS))
    assert cfg.zeptcl_get_mcx_time(zept.ZCTRL_TIME_DISABLED) == (zept.ZEPTL_RET_SUCCESS,
                                                                zept.ZCTRL_TIME_TICKS)

    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup))
    code, value = cfg.zeptcl_get_reg(0x12345678, 0)
    assert code == zept.ZEPTL_RET_FUNCTION_FAILED and value == 0
    assert cfg.zeptcl_get_reg(0x1234567C, 123) == (zept.ZEPTL_RET_FUNCTION_FAILED, 123)

    buffer = bytearray(4)
    assert ok(cfg.zeptcl_set_tg(zept.ZEPTCL_TGT_RESET, buffer, zept.ZCTRL_TGACT_TRACE_REC))
    assert cfg.zeptcl_get_tg(zept.ZEPTCL_TGT_RESET, buffer, zept.ZCTRL_TGACT_DISABLED) == \
        (zept.ZEPTL_RET_SUCCESS, zept.ZCTRL_TGACT_TRACE_REC)
    assert cfg.zeptcl_get_tg(zept.zeptcl_tg_type_et(9), buffer, zept.ZCTRL_TGACT_COMPLEX) == \
        (zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, zept.ZCTRL_TGACT_COMPLEX)
    assert cfg.zeptcl_get_error() == "tg_type value not supported"


def test_reg_round_trip(cfg):
    zept_mux = 0xF90E8014   # the multiplexer register of the QV1FxED's trace module
    code, value = cfg.zeptcl_get_reg(zept_mux, 0)
    assert ok(code)
    # The offset in the module's window names the same register; the argument is no result.
    assert cfg.zeptcl_get_reg(zept_mux - 0xF90E8000, 7) == (zept.ZEPTL_RET_SUCCESS, value)
    assert ok(cfg.zeptcl_set_reg(zept_mux, value ^ 0x01000001))
    assert cfg.zeptcl_get_reg(zept_mux, 0) == (zept.ZEPTL_RET_SUCCESS, value ^ 0x01000001)
    assert cfg.zeptcl_set_reg(0x12345678, 1) == zept.ZEPTL_RET_FUNCTION_FAILED
    assert cfg.zeptcl_get_error() == "Register does not exist"
    # An address out of range is refused even when the next argument converts.
    with pytest.raises(OverflowError):
        cfg.zeptcl_set_reg(2**32, 0)
    with pytest.raises(OverflowError):
        cfg.zeptcl_get_reg(-1, 0)
    assert cfg.zeptcl_get_error() == "Register does not exist"
    with pytest.raises(OverflowError):
        cfg.zeptcl_get_reg(zept_mux, -1)


def test_dtu_round_trip_and_list_rules(cfg):
    spb = zept.ZCTRL_OPOINT_SPB
    assert ok(cfg.zeptcl_setup_opoint(spb))
    dtu = zept.zeptcl_dtu_ctrl()
    dtu.trig.tgact = zept.ZCTRL_TGACT_COMPLEX
    assert cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_CPU2, dtu) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert dtu.trig.tgact is zept.ZCTRL_TGACT_COMPLEX and dtu.tq.ar_data == []
    for _ in range(2):
        assert ok(cfg.zeptcl_get_dtu_ctrl(spb, dtu))
        assert len(dtu.tq.ar_data) == 2
    dtu.tq.obdtm = zept.ZCTRL_OBDTM_ADRW
    r = zept.zctrl_addr_range_st()
    r.ctrl, r.start, r.end = zept.ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF
    dtu.tq.rqdop = zept.ZCTRL_RQDOP_IN
    dtu.tq.ar_data = [r]
    assert ok(cfg.zeptcl_set_dtu_ctrl(spb, dtu))
    back = zept.zeptcl_dtu_ctrl()
    assert ok(cfg.zeptcl_get_dtu_ctrl(spb, back))
    assert back.tq.obdtm is zept.ZCTRL_OBDTM_ADRW and back.tq.rqdop is zept.ZCTRL_RQDOP_IN
    first, second = back.tq.ar_data
    assert (first.ctrl, first.start, first.end) == (zept.ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF)
    assert second.ctrl is zept.ZCTRL_RANGE_DISABLED
    # Another get into another object leaves these ranges alone.
    other = zept.zeptcl_dtu_ctrl()
    assert ok(cfg.zeptcl_get_dtu_ctrl(spb, other))
    other.tq.ar_data[0].start = 5
    assert back.tq.ar_data[0].start == 0x70000000
    # An empty list passes disabled ranges.
    back.tq.rqdop = zept.ZCTRL_RQDOP_DISABLED
    back.tq.ar_data = []
    assert ok(cfg.zeptcl_set_dtu_ctrl(spb, back))
    assert ok(cfg.zeptcl_get_dtu_ctrl(spb, back))
    assert [x.ctrl for x in back.tq.ar_data] == [zept.ZCTRL_RANGE_DISABLED] * 2


def test_unchanged_get_set_passes_the_same_record(cfg, tmp_path):
    for point in (zept.ZCTRL_OPOINT_SPB, zept.ZCTRL_OPOINT_CPU0):
        assert ok(cfg.zeptcl_setup_opoint(point))
    settle(cfg)
    dtu, ptu = zept.zeptcl_dtu_ctrl(), zept.zeptcl_ptu_ctrl()
    dtu_scratch = zept.zeptcl_dtu_ctrl()
    assert ok(cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, dtu))
    assert ok(cfg.zeptcl_get_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu))
    before = tmp_path / "before.zeptc"
    after = tmp_path / "after.zeptc"
    assert ok(cfg.zeptcl_save_zeptc_file(zept.ZEPTL_CRSV_HOT, str(before)))
    assert ok(cfg.zeptcl_set_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, dtu))
    assert ok(cfg.zeptcl_set_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu))
    assert ok(cfg.zeptcl_save_zeptc_file(zept.ZEPTL_CRSV_HOT, str(after)))
    assert register_lines(after) == register_lines(before)
    # A record built from scratch passes zero hidden fields and is accepted.
    assert ok(cfg.zeptcl_set_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, dtu_scratch))


def test_ptu_round_trip(cfg):
    cpu0 = zept.ZCTRL_OPOINT_CPU0
    assert ok(cfg.zeptcl_setup_opoint(cpu0))
    ptu = zept.zeptcl_ptu_ctrl()
    assert ok(cfg.zeptcl_get_ptu_ctrl(cpu0, ptu))
    assert len(ptu.ar_ip) == 2
    ptu.pobptm = zept.ZCTRL_POBPTM_FLOW
    r = zept.zctrl_addr_range_st()
    r.ctrl, r.start, r.end = zept.ZCTRL_RANGE_IN, 0x80000000, 0x800FFFFF
    extra = zept.zctrl_addr_range_st()
    extra.ctrl, extra.start, extra.end = zept.ZCTRL_RANGE_IN, 0x90000000, 0x900000FF
    ptu.ar_ip = [r, zept.zctrl_addr_range_st(), extra]   # the third entry is not passed
    assert ok(cfg.zeptcl_set_ptu_ctrl(cpu0, ptu))
    assert len(ptu.ar_ip) == 3
    back = zept.zeptcl_ptu_ctrl()
    assert ok(cfg.zeptcl_get_ptu_ctrl(cpu0, back))
    assert back.pobptm is zept.ZCTRL_POBPTM_FLOW
    assert [(x.ctrl, x.start, x.end) for x in back.ar_ip] == \
        [(zept.ZCTRL_RANGE_IN, 0x80000000, 0x800FFFFF), (zept.ZCTRL_RANGE_DISABLED, 0, 0)]


def test_recbuf_round_trip_copies_and_failed_get(cfg):
    recbuf = zept.zctrl_recbuf_ctrl_st()
    recbuf.size_kb = 16
    recbuf.zctrl_recbuf = zept.ZCTRL_RECBUF_CIRCULAR
    recbuf.zctrl_tritra = zept.ZCTRL_TRITRA_90
    assert ok(cfg.zeptcl_set_recbuf(recbuf))
    got = zept.zctrl_recbuf_ctrl_st()
    assert ok(cfg.zeptcl_get_recbuf(got))
    assert (got.size_kb, got.zctrl_recbuf, got.zctrl_tritra) == \
        (16, zept.ZCTRL_RECBUF_CIRCULAR, zept.ZCTRL_TRITRA_90)
    # The hidden sixth word travels with copies: setting a copy reproduces the set-up exactly.
    for copy in (zept.zctrl_recbuf_ctrl_st(got), got.__copy__()):
        assert ok(cfg.zeptcl_set_recbuf(copy))
        again = zept.zctrl_recbuf_ctrl_st()
        assert ok(cfg.zeptcl_get_recbuf(again))
        assert (again.addr_kb_start, again.size_kb, again.base_addr) == \
            (got.addr_kb_start, got.size_kb, got.base_addr)
    # A failed get leaves the record as it was.
    c = zept.Configurator()
    assert c.zeptcl_init(0x10205083) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    kept = zept.zctrl_recbuf_ctrl_st(got)
    assert c.zeptcl_get_recbuf(kept) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert (kept.size_kb, kept.zctrl_recbuf) == (16, zept.ZCTRL_RECBUF_CIRCULAR)
    assert ok(c.zeptcl_init(QV1FX))


def test_otgb_round_trip_and_views(cfg_named):
    cfg = cfg_named
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_OTGB))
    otgb = zept.zctrl_otgb_ctrl()
    for _ in range(2):
        assert ok(cfg.zeptcl_get_otgb_ctrl(otgb))
        assert len(otgb.otgb16) == 2
        assert [len(lane.param.value) for lane in otgb.otgb16] == [32, 32]
    lane = otgb.otgb16[0]
    lane.src = zept.ZCTRL_OTGB_SRC_INT
    lane.ts16 = zept.ZCTRL_OTGB_TS16_INT_IS
    lane.param.num_param = 5
    lane.param.int_is.irq0 = 0x12
    lane.param.int_is.irq1 = 0x34
    assert ok(cfg.zeptcl_set_otgb_ctrl(otgb))
    back = zept.zctrl_otgb_ctrl()
    assert ok(cfg.zeptcl_get_otgb_ctrl(back))
    got = back.otgb16[0]
    assert (got.src, got.ts16) == (zept.ZCTRL_OTGB_SRC_INT, zept.ZCTRL_OTGB_TS16_INT_IS)
    # irq0 alone does not reach word 0: int_sp.tos, set from the old word 0 by the get, wins.
    assert got.param.int_is.irq1 == 0x34 and got.param.value[1] == 0x34
    assert got.param.int_is.irq0 == 0 and got.param.value[0] == 0
    lane.param.int_sp.tos = 0x12
    assert ok(cfg.zeptcl_set_otgb_ctrl(otgb))
    assert ok(cfg.zeptcl_get_otgb_ctrl(back))
    assert back.otgb16[0].param.value[0] == 0x12 and back.otgb16[0].param.int_is.irq0 == 0x12
    # An empty lane list passes two disabled lanes.
    back.otgb16 = []
    assert ok(cfg.zeptcl_set_otgb_ctrl(back))
    assert ok(cfg.zeptcl_get_otgb_ctrl(back))
    assert [x.src for x in back.otgb16] == [zept.ZCTRL_OTGB_SRC_DISABLED] * 2


def test_otgb_words_past_32_and_lanes_past_2_are_ignored(cfg_named):
    cfg = cfg_named
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_OTGB))
    otgb = zept.zctrl_otgb_ctrl()
    assert ok(cfg.zeptcl_get_otgb_ctrl(otgb))
    lane = otgb.otgb16[1]
    lane.src = zept.ZCTRL_OTGB_SRC_INT
    lane.ts16 = zept.ZCTRL_OTGB_TS16_INT_SP
    lane.param.num_param = 1
    lane.param.value = [0] * 40
    lane.param.int_sp.tos = 0x2   # two bits wide on generation 1
    third = zept.zctrl_otgb16_ctrl()
    third.src = zept.ZCTRL_OTGB_SRC_DMA
    otgb.otgb16 = list(otgb.otgb16) + [third]
    assert ok(cfg.zeptcl_set_otgb_ctrl(otgb))
    assert len(otgb.otgb16) == 3 and len(otgb.otgb16[1].param.value) == 40
    back = zept.zctrl_otgb_ctrl()
    assert ok(cfg.zeptcl_get_otgb_ctrl(back))
    assert len(back.otgb16) == 2 and back.otgb16[1].param.value[0] == 0x2


def test_a_lane_the_register_names_cannot_place_is_refused(cfg):
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_OTGB))
    otgb = zept.zctrl_otgb_ctrl()
    assert ok(cfg.zeptcl_get_otgb_ctrl(otgb))
    otgb.otgb16[0].src = zept.ZCTRL_OTGB_SRC_SMU
    otgb.otgb16[0].ts16 = zept.ZCTRL_OTGB_TS16_SMU_SMU
    assert cfg.zeptcl_set_otgb_ctrl(otgb) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert cfg.zeptcl_get_error() == ("Trigger-bus registers not in the device's register names: "
                                      "INT_OMISP, INT_OMISN, SMU_OCS")
    back = zept.zctrl_otgb_ctrl()
    assert ok(cfg.zeptcl_get_otgb_ctrl(back))
    assert [lane.src for lane in back.otgb16] == [zept.ZCTRL_OTGB_SRC_DISABLED] * 2


@pytest.mark.parametrize("method,args", [
    ("zeptcl_get_init_device_type", (None,)),
    ("zeptcl_get_zeptconfig", (zept.ZEPTL_CRSV_HOT, None, "zeptc")),
    ("zeptcl_get_zeptconfig", (zept.ZEPTL_CRSV_HOT, "zeptc", None)),
    ("zeptcl_set_zeptconfig", (None,)),
    ("zeptcl_print_zeptconfig", (None,)),
    ("zeptcl_get_dtu_ctrl", (zept.ZCTRL_OPOINT_SPB, None)),
    ("zeptcl_set_dtu_ctrl", (zept.ZCTRL_OPOINT_SPB, None)),
    ("zeptcl_get_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0, None)),
    ("zeptcl_set_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0, None)),
    ("zeptcl_get_otgb_ctrl", (None,)),
    ("zeptcl_set_otgb_ctrl", (None,)),
    ("zeptcl_get_recbuf", (None,)),
    ("zeptcl_set_recbuf", (None,)),
])
def test_none_for_a_record_is_refused(cfg, method, args):
    args = tuple(zept.zeptl_zeptc() if a == "zeptc" else a for a in args)
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_CPU0))
    with pytest.raises(TypeError, match=rf"__zept_lib\.Configurator\.{method}"):
        getattr(cfg, method)(*args)
    # Nothing reached the library: the last error text is still that of the set-up.
    assert cfg.zeptcl_get_error() == ""


@pytest.mark.parametrize("method,args", [
    ("zeptcl_get_otgb_ctrl", ()), ("zeptcl_set_otgb_ctrl", ()), ("zeptcl_get_recbuf", ()),
    ("zeptcl_set_recbuf", ()), ("zeptcl_set_zeptconfig", ()), ("zeptcl_print_zeptconfig", ()),
    ("zeptcl_get_init_device_type", ()),
    ("zeptcl_get_dtu_ctrl", (zept.ZCTRL_OPOINT_SPB,)), ("zeptcl_set_dtu_ctrl", (zept.ZCTRL_OPOINT_SPB,)),
    ("zeptcl_get_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0,)), ("zeptcl_set_ptu_ctrl", (zept.ZCTRL_OPOINT_CPU0,)),
])
def test_a_32_bit_lane_is_refused_by_every_method(cfg, method, args):
    with pytest.raises(TypeError, match=rf"__zept_lib\.Configurator\.{method}"):
        getattr(cfg, method)(*args, zept.zctrl_otgb32_ctrl())


def test_the_configurator_example_from_python(tmp_path):
    c = zept.Configurator()
    assert ok(c.zeptcl_lib_init(zept.ZEPTCLIB_VERSION_MAJOR))
    assert ok(c.zeptcl_init(QV1FX))
    cpu0, spb = zept.ZCTRL_OPOINT_CPU0, zept.ZCTRL_OPOINT_SPB
    assert ok(c.zeptcl_setup_opoint(cpu0))
    ptu = zept.zeptcl_ptu_ctrl()
    assert ok(c.zeptcl_get_ptu_ctrl(cpu0, ptu))
    ptu.pobptm = zept.ZCTRL_POBPTM_FLOW
    assert ok(c.zeptcl_set_ptu_ctrl(cpu0, ptu))
    assert ok(c.zeptcl_setup_opoint(spb))
    dtu = zept.zeptcl_dtu_ctrl()
    assert ok(c.zeptcl_get_dtu_ctrl(spb, dtu))
    dtu.tq.obdtm = zept.ZCTRL_OBDTM_ADRW
    assert ok(c.zeptcl_set_dtu_ctrl(spb, dtu))
    recbuf = zept.zctrl_recbuf_ctrl_st()
    recbuf.size_kb = 16
    recbuf.zctrl_recbuf = zept.ZCTRL_RECBUF_CIRCULAR
    recbuf.zctrl_tritra = zept.ZCTRL_TRITRA_90
    assert ok(c.zeptcl_set_recbuf(recbuf))
    got = zept.zctrl_recbuf_ctrl_st()
    assert ok(c.zeptcl_get_recbuf(got))
    # The C example lists the active observation points here, which reads the unused bus block 1
    # and so claims it; the class has no such method, an export does the same.
    settle(c)
    python_file = tmp_path / "python.zeptc"
    assert ok(c.zeptcl_save_zeptc_file(zept.ZEPTL_CRSV_HOT, str(python_file)))

    c_file = tmp_path / "c.zeptc"
    run = run_program(os.environ["ZEPT_CONFIGURATOR_EXAMPLE"], os.environ["ZEPT_CONFIGURATOR_LIB"], c_file,
                      check=False)
    assert run.returncode == 0, run.stdout + run.stderr
    assert register_lines(python_file) == register_lines(c_file)
    assert len(register_lines(c_file)) > 10


def test_class_docs_give_the_error_convention_and_the_data_trace_advice():
    for cls in (zept.Configurator, zept.Decoder, zept.Recorder):
        assert "never raise" in cls.__doc__
    assert "zeptcl_get_dtu_ctrl" in zept.Configurator.__doc__
