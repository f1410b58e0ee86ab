"""The Recorder class against zept_recorder_obx and the simulated access server: the handshake,
the device cache, connecting, the device-access methods, raw-address checks, None, records
filled in place and the buffer lent for a one-shot read-out."""
import ctypes
import gc
import os
import subprocess
import sys
import textwrap

import pytest

import __zept_lib as zept

# Loaded first by its path: the recorder's load of the client library by file name finds it.
from obx_sim import OBXSIM_GET_RUNNING, SIM, SIM_PATH, LogEntry, add_device, fresh_world

QV3FX = 0x0022B083
QV2FX = 0x00205083
K3G_BASE = 0xFA000000


# One Recorder kept for the whole module keeps one load of the library (and its started state);
# the tests make and drop their own objects on that load.
KEEP = zept.Recorder()
assert KEEP.zeptrl_lib_init(3) == zept.ZEPTL_RET_SUCCESS


def log(call):
    entries = []
    for i in range(SIM.obxsim_log_count()):
        entry = LogEntry()
        SIM.obxsim_log_get(i, ctypes.byref(entry))
        if entry.call == call:
            entries.append(entry)
    return entries


def u32(buf, offset=0):
    return int.from_bytes(buf[offset:offset + 4], "little")


@pytest.fixture
def rec():
    """A Recorder on the kept load: no device connected, a fresh simulated world with one running
    server and no device."""
    KEEP.zeptrl_stop_recording(zept.zeptrl_trace_state_st())
    KEEP.zeptrl_disconnect_device()
    fresh_world()
    r = zept.Recorder()
    yield r
    r.zeptrl_stop_recording(zept.zeptrl_trace_state_st())
    r.zeptrl_disconnect_device()
    assert SIM.obxsim_open_handles() == 0


def connect(r, jtag=QV3FX):
    add_device(jtag, generation=3 if jtag == QV3FX else 2)
    connected = zept.mcd_core_con_info()
    assert r.zeptrl_connect_device(None, connected) == zept.ZEPTL_RET_SUCCESS, r.zeptrl_get_error()
    return connected


def run_fresh(code):
    """Runs `code` in a new interpreter: a fresh load of the library and the simulated server."""
    prelude = textwrap.dedent(f"""
        import ctypes, gc
        import __zept_lib as zept
        SIM = ctypes.CDLL({SIM_PATH!r})
        """)
    result = subprocess.run([sys.executable, "-c", prelude + textwrap.dedent(code)],
                            capture_output=True, text=True, env=os.environ, timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout


# --- handshake -----------------------------------------------------------------------------------

def test_lib_init_once_per_load_and_lib_loaded():
    r = zept.Recorder()
    assert r.lib_loaded()
    assert r.zeptrl_lib_init(3) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert r.zeptrl_get_error() == "Call zeptrl_lib_init() only once"


def test_lib_init_on_a_fresh_load():
    out = run_fresh("""
        r = zept.Recorder()
        print(int(r.zeptrl_lib_init(2)) == int(zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED))
        print(r.zeptrl_get_error())
        print(r.zeptrl_lib_init(3) == zept.ZEPTL_RET_SUCCESS)
        print(repr(r.zeptrl_get_error()))
        """)
    assert out.splitlines() == ["True", "Requested lib version not supported by lib implementation",
                                "True", "''"]


def test_frequency_measurement_is_offered_but_unbound():
    r = zept.Recorder()
    # lib_loaded() leaves it out, as the class doc says, and is True all the same.
    assert r.lib_loaded()
    assert "but zeptrl_zept_frequency_measurement" in zept.Recorder.__doc__
    assert "grows" in zept.Recorder.__doc__
    with pytest.raises(RuntimeError, match="zeptrl_zept_frequency_measurement is not bound"):
        r.zeptrl_zept_frequency_measurement(bytearray(4), bytearray(4), bytearray(4))


# --- without a device ----------------------------------------------------------------------------

def test_without_a_device(rec):
    assert rec.zeptrl_stop_recording(zept.zeptrl_trace_state_st()) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert rec.zeptrl_get_error() == "No device connected"
    assert rec.zeptrl_device_connected() is None
    cplty = zept.zeptrl_cplty_st()
    cplty.cplty = zept.ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY
    cplty.bandwidth_kb = 7
    cplty.trace_buf_kb = 9
    assert rec.zeptrl_device_connected(cplty) is None
    assert (cplty.cplty, cplty.bandwidth_kb, cplty.trace_buf_kb) == (zept.ZEPTRL_CPLTY_UNKNOWN, 0, 0)


# --- device cache --------------------------------------------------------------------------------

def test_qry_device_before_any_query(rec):
    con = zept.mcd_core_con_info()
    assert rec.zeptrl_qry_device("", 0, con) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY


def test_device_cache_with_one_device(rec):
    add_device(QV3FX, device_id=0x77)
    count = bytearray(4)
    assert rec.zeptrl_qry_num_devices("", 4, count) == zept.ZEPTL_RET_SUCCESS
    assert u32(count) == 1
    con = zept.mcd_core_con_info()
    assert rec.zeptrl_qry_device("ignored", 0, con) == zept.ZEPTL_RET_SUCCESS
    assert (con.device_type, con.device_id, con.acc_hw) == (QV3FX, 0x77, "miniVarlock SN0001")
    assert con.host == "localhost:5000"
    # Past the devices found but inside the cache: an empty description.
    assert rec.zeptrl_qry_device("", 3, con) == zept.ZEPTL_RET_SUCCESS
    assert (con.host, con.acc_hw, con.device, con.device_type, con.device_id) == ("", "", "", 0, 0)
    # Past the cache: refused, the description unchanged.
    con.host = "kept"
    assert rec.zeptrl_qry_device("", 4, con) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert con.host == "kept"


def test_device_cache_grows_for_a_larger_query(rec):
    for device_id in (1, 2, 3):
        add_device(QV3FX, device_id=device_id)
    count = bytearray(4)
    assert rec.zeptrl_qry_num_devices("", 1, count) == zept.ZEPTL_RET_SUCCESS
    assert u32(count) == 1
    con = zept.mcd_core_con_info()
    assert rec.zeptrl_qry_device("", 1, con) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert rec.zeptrl_qry_num_devices("", 4, count) == zept.ZEPTL_RET_SUCCESS
    assert u32(count) == 3
    assert rec.zeptrl_qry_device("", 2, con) == zept.ZEPTL_RET_SUCCESS
    assert con.device_id == 3
    # A smaller query later keeps the cache's size.
    assert rec.zeptrl_qry_num_devices("", 0, count) == zept.ZEPTL_RET_SUCCESS
    assert rec.zeptrl_qry_device("", 3, con) == zept.ZEPTL_RET_SUCCESS


def test_device_cache_of_capacity_zero_until_a_larger_query(rec):
    add_device(QV3FX)
    count = bytearray(4)
    assert rec.zeptrl_qry_num_devices("", 0, count) == zept.ZEPTL_RET_SUCCESS
    con = zept.mcd_core_con_info()
    assert rec.zeptrl_qry_device("", 0, con) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert rec.zeptrl_qry_num_devices("", 1, count) == zept.ZEPTL_RET_SUCCESS
    assert rec.zeptrl_qry_device("", 0, con) == zept.ZEPTL_RET_SUCCESS


def test_device_cache_belongs_to_its_object(rec):
    add_device(QV3FX)
    assert rec.zeptrl_qry_num_devices("", 2, bytearray(4)) == zept.ZEPTL_RET_SUCCESS
    other = zept.Recorder()
    assert other.zeptrl_qry_device("", 0, zept.mcd_core_con_info()) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY


def test_device_cache_that_cannot_be_allocated_raises_memory_error():
    # The sanitizer's allocator is told to answer a huge request with null, as the normal one does.
    env_options = os.environ.get("ASAN_OPTIONS", "")
    os.environ["ASAN_OPTIONS"] = env_options + ":allocator_may_return_null=1"
    try:
        out = run_fresh("""
            r = zept.Recorder()
            r.zeptrl_lib_init(3)
            count = bytearray(b"\\x05\\0\\0\\0")
            try:
                r.zeptrl_qry_num_devices("", 0xFFFFFFFF, count)
            except MemoryError:
                print("MemoryError", count[0])
            print(r.zeptrl_qry_device("", 0, zept.mcd_core_con_info()) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY)
            """)
    finally:
        os.environ["ASAN_OPTIONS"] = env_options
    assert out.splitlines() == ["MemoryError 5", "True"]


# --- connecting ----------------------------------------------------------------------------------

def test_failed_connect_leaves_the_description_empty(rec):
    connected = zept.mcd_core_con_info()
    for attr in ("host", "server_key", "system_key", "device_key", "system", "system_instance", "acc_hw",
                 "device", "core"):
        setattr(connected, attr, "old")
    for attr in ("server_port", "device_type", "device_id", "core_type", "core_id"):
        setattr(connected, attr, 5)
    assert rec.zeptrl_connect_device(None, connected) == zept.ZEPTL_RET_FUNCTION_FAILED
    assert [connected.host, connected.server_key, connected.system_key, connected.device_key, connected.system,
            connected.system_instance, connected.acc_hw, connected.device, connected.core] == [""] * 9
    assert [connected.server_port, connected.device_type, connected.device_id, connected.core_type,
            connected.core_id] == [0] * 5


def test_none_connects_on_localhost(rec):
    add_device(QV3FX)
    SIM.obxsim_log_clear()
    connected = zept.mcd_core_con_info()
    assert rec.zeptrl_connect_device(None, connected) == zept.ZEPTL_RET_SUCCESS
    assert log(OBXSIM_GET_RUNNING)[0].text == b"localhost"
    assert connected.device_type == QV3FX
    assert connected.host == "localhost:5000"


@pytest.mark.parametrize("attr", ["host", "server_key", "system_key", "device_key", "system",
                                  "system_instance", "acc_hw", "device", "core"])
def test_texts_longer_than_63_characters_are_refused(rec, attr):
    requested = zept.mcd_core_con_info()
    setattr(requested, attr, "h" * 64)
    SIM.obxsim_log_clear()
    with pytest.raises(TypeError, match=rf"__zept_lib\.Recorder\.zeptrl_connect_device.*{attr} has more than 63"):
        rec.zeptrl_connect_device(requested, zept.mcd_core_con_info())
    assert SIM.obxsim_log_count() == 0
    # Latin-1 characters count once: 63 of them fit.
    setattr(requested, attr, "\u00e9" * 63)
    connected = zept.mcd_core_con_info()
    rec.zeptrl_connect_device(requested, connected)


def test_a_63_character_host_reaches_the_server_whole(rec):
    requested = zept.mcd_core_con_info()
    requested.host = "h" * 63
    SIM.obxsim_log_clear()
    rec.zeptrl_connect_device(requested, zept.mcd_core_con_info())
    assert log(OBXSIM_GET_RUNNING)[0].text == b"h" * 63


def test_device_connected_arguments(rec):
    connect(rec)
    positional = zept.zeptrl_cplty_st()
    keyword = zept.zeptrl_cplty_st()
    first = rec.zeptrl_device_connected(positional)
    second = rec.zeptrl_device_connected(cplty=keyword)
    assert positional.cplty == keyword.cplty == zept.ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE
    assert positional.trace_buf_kb == keyword.trace_buf_kb == 48
    # Two calls: two objects with equal values.
    assert first is not second
    assert (first.device_type, first.host, first.acc_hw) == (second.device_type, second.host, second.acc_hw)
    assert first.device_type == QV3FX
    with pytest.raises(TypeError, match=r"__zept_lib\.Recorder\.zeptrl_device_connected\(\): too many arguments"):
        rec.zeptrl_device_connected(positional, cplty=keyword)
    with pytest.raises(TypeError, match="too many arguments"):
        rec.zeptrl_device_connected(positional, positional)
    # A single keyword of another name counts as no argument.
    untouched = zept.zeptrl_cplty_st()
    assert rec.zeptrl_device_connected(other=untouched).device_type == QV3FX
    assert untouched.cplty == zept.ZEPTRL_CPLTY_UNKNOWN
    assert rec.zeptrl_device_connected(None).device_type == QV3FX
    with pytest.raises(TypeError, match=r"__zept_lib\.Recorder\.zeptrl_device_connected"):
        rec.zeptrl_device_connected(zept.zeptrl_trace_state_st())
    assert "belongs to this Recorder" in type(rec).zeptrl_device_connected.__doc__


def test_descriptions_are_copies_that_die_with_the_recorder(rec):
    connect(rec)
    other = zept.Recorder()
    description = other.zeptrl_device_connected()
    rec.zeptrl_disconnect_device()
    # A copy: it keeps its values when the connection changes.
    assert description.device_type == QV3FX
    del other
    gc.collect()
    with pytest.raises(RuntimeError):
        description.device_type


# --- device access -------------------------------------------------------------------------------

def test_reset_read_write_block_and_list_access(rec):
    connect(rec)
    SIM.obxsim_set_reset_behaviour(0, 1)
    assert rec.zeptrl_reset_device(0) == zept.ZEPTL_RET_SUCCESS
    assert rec.zeptrl_write(0x70000000, 0x11223344) == zept.ZEPTL_RET_SUCCESS
    assert SIM.obxsim_peek(0x70000000) == 0x11223344
    value = bytearray(4)
    assert rec.zeptrl_read(0x70000000, value) == zept.ZEPTL_RET_SUCCESS
    assert u32(value) == 0x11223344

    data = bytes(range(1, 17))
    done = bytearray(4)
    assert rec.zeptrl_write_block(0x70000100, data, 16, done) == zept.ZEPTL_RET_SUCCESS
    assert u32(done) == 16
    assert SIM.obxsim_peek(0x7000010C) == 0x100F0E0D
    back = bytearray(16)
    assert rec.zeptrl_read_block(0x70000100, back, 16, done) == zept.ZEPTL_RET_SUCCESS
    assert bytes(back) == data

    addresses = b"".join(a.to_bytes(4, "little") for a in (0x70000200, 0x70000204, 0x70000208))
    values = b"".join(v.to_bytes(4, "little") for v in (7, 8, 9))
    num_ok = bytearray(2)
    assert rec.zeptrl_write_list(addresses, values, 3, num_ok) == zept.ZEPTL_RET_SUCCESS
    assert int.from_bytes(num_ok, "little") == 3
    assert [SIM.obxsim_peek(0x70000200 + 4 * i) for i in range(3)] == [7, 8, 9]
    read_values = bytearray(12)
    assert rec.zeptrl_read_list(addresses, read_values, 3, num_ok) == zept.ZEPTL_RET_SUCCESS
    assert bytes(read_values) == values


def test_device_access_without_device_is_the_librarys_answer(rec):
    assert rec.zeptrl_read(0x70000000, bytearray(4)) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert rec.zeptrl_get_error() == "No device connected"


# Each raw-address parameter: a buffer one byte short raises and nothing is called; one of the size
# needed works. (method, arguments, index of the checked argument, its size)
def raw_cases():
    four, two = bytearray(4), bytearray(2)
    return [
        ("zeptrl_read", [0x70000000, four], 1, 4),
        ("zeptrl_read_block", [0x70000000, bytearray(8), 8, four], 1, 8),
        ("zeptrl_read_block", [0x70000000, bytearray(8), 8, four], 3, 4),
        ("zeptrl_write_block", [0x70000000, bytearray(8), 8, four], 1, 8),
        ("zeptrl_write_block", [0x70000000, bytearray(8), 8, four], 3, 4),
        ("zeptrl_read_list", [bytearray(8), bytearray(8), 2, two], 0, 8),
        ("zeptrl_read_list", [bytearray(8), bytearray(8), 2, two], 1, 8),
        ("zeptrl_read_list", [bytearray(8), bytearray(8), 2, two], 3, 2),
        ("zeptrl_write_list", [bytearray(8), bytearray(8), 2, two], 0, 8),
        ("zeptrl_write_list", [bytearray(8), bytearray(8), 2, two], 1, 8),
        ("zeptrl_write_list", [bytearray(8), bytearray(8), 2, two], 3, 2),
        ("zeptrl_qry_num_devices", ["", 1, four], 2, 4),
        ("zeptrl_get_recstate", [four, zept.zeptrl_trace_state_st()], 0, 4),
        ("zeptrl_get_data_from_fifo", [bytearray(2048), 2, four], 0, 2048),
        ("zeptrl_get_data_from_fifo", [bytearray(2048), 2, four], 2, 4),
        ("zeptrl_set_trace_buf", [bytearray(4096), 4], 0, 4096),
    ]


@pytest.mark.parametrize("method,args,index,size", raw_cases(),
                         ids=[f"{c[0]}-{c[2]}" for c in raw_cases()])
def test_raw_address_too_small_is_refused(rec, method, args, index, size):
    connect(rec)
    args = list(args)
    args[index] = bytearray(size - 1)
    SIM.obxsim_log_clear()
    with pytest.raises(TypeError, match=rf"__zept_lib\.Recorder\.{method}\(\): '\w+' needs {size} bytes"):
        getattr(rec, method)(*args)
    assert SIM.obxsim_log_count() == 0
    args[index] = bytearray(size)
    result = getattr(rec, method)(*args)
    assert isinstance(result, zept.zeptl_return_et)


def test_raw_addresses_read_only_where_the_library_only_reads(rec):
    connect(rec)
    # Immutable data is fine for what the library reads ...
    assert rec.zeptrl_write_block(0x70000000, b"abcd", 4, bytearray(4)) == zept.ZEPTL_RET_SUCCESS
    assert rec.zeptrl_write_list(b"\0\0\0\x70", b"\1\0\0\0", 1, bytearray(2)) == zept.ZEPTL_RET_SUCCESS
    # ... and refused where it writes.
    for call in (lambda: rec.zeptrl_read(0x70000000, b"\0" * 4),
                 lambda: rec.zeptrl_read_block(0x70000000, b"\0" * 4, 4, bytearray(4)),
                 lambda: rec.zeptrl_write_block(0x70000000, b"abcd", 4, b"\0" * 4)):
        with pytest.raises(TypeError, match="must be a writable"):
            call()


def test_raw_address_objects(rec):
    connect(rec)
    SIM.obxsim_poke(0x70000000, 0x0A0B0C0D)
    # A record of the module with the C layout holds its own bytes.
    state = zept.zeptrl_trace_state_st()
    assert rec.zeptrl_read(0x70000000, state) == zept.ZEPTL_RET_SUCCESS
    assert state.trace_size_kb == 0x0A0B0C0D
    # A record with texts is no raw memory.
    with pytest.raises(TypeError, match="takes a buffer or a flat record"):
        rec.zeptrl_read(0x70000000, zept.mcd_core_con_info())
    # A shiboken2.VoidPtr of known size is checked, one made from a bare address is not.
    import shiboken2
    target = bytearray(4)
    with pytest.raises(TypeError, match="needs 4 bytes"):
        rec.zeptrl_read(0x70000000, shiboken2.VoidPtr(bytearray(2)))
    assert rec.zeptrl_read(0x70000000, shiboken2.VoidPtr(target)) == zept.ZEPTL_RET_SUCCESS
    assert u32(target) == 0x0A0B0C0D
    raw = (ctypes.c_uint32 * 1)()
    assert rec.zeptrl_read(0x70000000, shiboken2.VoidPtr(ctypes.addressof(raw))) == zept.ZEPTL_RET_SUCCESS
    assert raw[0] == 0x0A0B0C0D


def test_a_buffer_is_held_for_the_call(rec):
    connect(rec)
    data = bytearray(16)
    # The check and the call see one buffer: a resize from elsewhere cannot happen in between, and
    # after the call the bytearray is free again.
    assert rec.zeptrl_read_block(0x70000000, data, 16, bytearray(4)) == zept.ZEPTL_RET_SUCCESS
    data.extend(b"x")


# --- None ----------------------------------------------------------------------------------------

NONE_REFUSED = [
    ("zeptrl_connect_device", lambda: [zept.mcd_core_con_info(), None]),
    ("zeptrl_qry_device", lambda: ["", 0, None]),
    ("zeptrl_set_zeptconfig", lambda: [None, zept.zeptl_zeptc()]),
    ("zeptrl_set_zeptconfig", lambda: [zept.zeptl_zeptc(), None]),
    ("zeptrl_get_recstate", lambda: [bytearray(4), None]),
    ("zeptrl_stop_recording", lambda: [None]),
]


@pytest.mark.parametrize("method,args", NONE_REFUSED, ids=[f"{m}-{i}" for i, (m, _) in enumerate(NONE_REFUSED)])
def test_none_is_refused_where_a_record_is_always_used(rec, method, args):
    SIM.obxsim_log_clear()
    with pytest.raises(TypeError, match=rf"__zept_lib\.Recorder\.{method}"):
        getattr(rec, method)(*args())
    assert SIM.obxsim_log_count() == 0


def test_none_keeps_its_meaning_for_the_optional_records(rec):
    # con_requested: the default connection; cplty: none written; stop limits: none.
    assert rec.zeptrl_connect_device(None, zept.mcd_core_con_info()) == zept.ZEPTL_RET_FUNCTION_FAILED
    assert rec.zeptrl_device_connected(None) is None
    assert rec.zeptrl_start_recording(None) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert rec.zeptrl_get_error() == "No device connected"


def test_set_zeptconfig_returns_the_librarys_code_and_text(rec):
    zeptc = zept.zeptl_zeptc()
    zeptc.hdr.num_reg = 1501
    assert rec.zeptrl_set_zeptconfig(zeptc, zept.zeptl_zeptc()) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert rec.zeptrl_get_error() == "num_reg or vsi of the zeptc record exceeds the record"


# --- records filled in place ---------------------------------------------------------------------

def test_a_trace_state_copy_keeps_its_values(rec):
    state = zept.zeptrl_trace_state_st()
    state.trace_size_kb, state.recording_time_ms, state.num_trace_gaps = 1, 2, 3
    copy = zept.zeptrl_trace_state_st(state)
    copied = state.__copy__()
    rec.zeptrl_stop_recording(state)
    assert (state.trace_size_kb, state.recording_time_ms, state.num_trace_gaps) == (0, 0, 0)
    assert (copy.trace_size_kb, copy.recording_time_ms, copy.num_trace_gaps) == (1, 2, 3)
    assert (copied.trace_size_kb, copied.recording_time_ms, copied.num_trace_gaps) == (1, 2, 3)


def test_recstate_and_fifo_into_bytearrays(rec):
    connect(rec)
    recstate = bytearray(b"\xff" * 4)
    state = zept.zeptrl_trace_state_st()
    assert rec.zeptrl_get_recstate(recstate, state) == zept.ZEPTL_RET_SUCCESS
    assert u32(recstate) == int(zept.ZEPTRL_RECSTATE_IDLE)
    got = bytearray(b"\xff" * 4)
    # No continuous configuration: refused with a count of 0.
    assert rec.zeptrl_get_data_from_fifo(bytearray(1024), 1, got) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert u32(got) == 0


# --- the buffer lent for the one-shot read-out ---------------------------------------------------

class Buffer(bytearray):
    """A bytearray that can be watched through a weak reference."""


def resizable(buf):
    try:
        buf.append(0)
    except BufferError:
        return False
    del buf[-1]
    return True


def test_the_lent_buffer_is_kept_by_the_load_not_the_object(rec):
    import weakref
    first = zept.Recorder()
    buf = Buffer(8192)
    assert first.zeptrl_set_trace_buf(buf, 8) == zept.ZEPTL_RET_SUCCESS
    # Held with its buffer export: it cannot be resized under the library.
    assert not resizable(buf)
    watch = weakref.ref(buf)
    del buf, first
    gc.collect()
    assert watch() is not None
    # A refused buffer changes nothing: the library keeps the one it had.
    refused = Buffer(4096)
    assert rec.zeptrl_set_trace_buf(refused, 3) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert resizable(refused)
    assert watch() is not None
    # The next accepted buffer replaces it.
    second = Buffer(4096)
    assert rec.zeptrl_set_trace_buf(second, 4) == zept.ZEPTL_RET_SUCCESS
    gc.collect()
    assert watch() is None
    assert not resizable(second)


@pytest.mark.parametrize("release", ["connect", "disconnect"])
def test_connect_and_disconnect_release_the_lent_buffer(rec, release):
    buf = bytearray(4096)
    assert rec.zeptrl_set_trace_buf(buf, 4) == zept.ZEPTL_RET_SUCCESS
    assert not resizable(buf)
    if release == "connect":
        rec.zeptrl_connect_device(None, zept.mcd_core_con_info())
    else:
        zept.Recorder().zeptrl_disconnect_device()
    assert resizable(buf)


def test_unloading_the_library_releases_the_lent_buffer():
    out = run_fresh("""
        r = zept.Recorder()
        r.zeptrl_lib_init(3)
        buf = bytearray(4096)
        print(r.zeptrl_set_trace_buf(buf, 4) == zept.ZEPTL_RET_SUCCESS)
        try:
            buf.append(0)
        except BufferError:
            print("held")
        del r
        gc.collect()
        buf.append(0)
        print(len(buf))
        """)
    assert out.splitlines() == ["True", "held", "4097"]


K2G_BASE = 0xFA010000
K2G_EMEM = 0xB943E000  # the emulation memory's trace window of a generation-2 configuration, as sent


def test_a_recording_through_a_second_object_fills_the_lent_buffer(rec):
    import weakref
    # A one-shot configuration of the Configurator: the trace stops when the 16 KB are full.
    cfg = zept.Configurator()
    assert cfg.zeptcl_lib_init(zept.ZEPTCLIB_VERSION_MAJOR) == zept.ZEPTL_RET_SUCCESS
    assert cfg.zeptcl_init(QV2FX) == zept.ZEPTL_RET_SUCCESS
    assert cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_CPU0) == zept.ZEPTL_RET_SUCCESS
    recbuf = zept.zctrl_recbuf_ctrl_st()
    assert cfg.zeptcl_get_recbuf(recbuf) == zept.ZEPTL_RET_SUCCESS
    recbuf.zctrl_recbuf = zept.ZCTRL_RECBUF_STOP_FULL
    recbuf.zctrl_tritra = zept.ZCTRL_TRITRA_START
    assert cfg.zeptcl_set_recbuf(recbuf) == zept.ZEPTL_RET_SUCCESS
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup) == zept.ZEPTL_RET_SUCCESS

    connect(rec, QV2FX)
    SIM.obxsim_set_module_status(K2G_BASE + 0x210, 1)
    # Lent through one object (after the connect, which clears the library's buffer); then every
    # name of the buffer and of that object is dropped.
    first = zept.Recorder()
    buf = Buffer(16 * 1024)
    assert first.zeptrl_set_trace_buf(buf, 16) == zept.ZEPTL_RET_SUCCESS
    watch = weakref.ref(buf)
    del buf, first
    gc.collect()
    assert watch() is not None

    # Recorded through a second object: once the configuration is written, the device fills its
    # 16 KB of trace memory, the recording ends in the device and is read out into the lent buffer.
    second = zept.Recorder()
    assert second.zeptrl_set_zeptconfig(zeptc, cleanup) == zept.ZEPTL_RET_SUCCESS, second.zeptrl_get_error()
    assert second.zeptrl_start_recording(None) == zept.ZEPTL_RET_SUCCESS, second.zeptrl_get_error()
    served = bytes((i * 37 + (i >> 8)) & 0xFF for i in range(16 * 1024))
    for at in range(0, len(served), 4):
        SIM.obxsim_poke(K2G_EMEM + at, u32(served, at))
    SIM.obxsim_set_module_status(K2G_BASE + 0x210, 0x2001)
    recstate, state = bytearray(4), zept.zeptrl_trace_state_st()
    assert second.zeptrl_get_recstate(recstate, state) == zept.ZEPTL_RET_SUCCESS, second.zeptrl_get_error()
    assert (u32(recstate), state.trace_size_kb) == (int(zept.ZEPTRL_RECSTATE_IDLE), 16)
    assert second.zeptrl_stop_recording(state) == zept.ZEPTL_RET_SUCCESS
    buf = watch()
    assert buf is not None and bytes(buf) == served
    # The disconnect lets the buffer go.
    assert second.zeptrl_disconnect_device() == zept.ZEPTL_RET_SUCCESS
    assert resizable(buf)
