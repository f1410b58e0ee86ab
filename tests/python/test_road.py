"""The whole road through the three libraries from Python: the Configurator makes a configuration
with program and data trace and a recording buffer, the Recorder records it against the simulated
access server (one-shot and continuous) into a .zept trace file, and the Decoder loads that file.
The trace the simulated device holds is a stream of the test encoder, so the decoder's messages are
compared with the records the stream was encoded from."""
import os
import time

import pytest

import __zept_lib as zept
from build_programs import run_tool
from obx_sim import SIM, add_device, delivered, fresh_world

DEVICE_TRACE = os.environ["ZEPT_DEVICE_TRACE"]
DECODER = os.environ["ZEPT_DECODER_LIB"]

# One object of each class kept for the whole file keeps one load of each library and its started
# state; the tests make their own objects on those loads.
KEEP = zept.Recorder()
assert KEEP.zeptrl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
CONFIGURATOR = zept.Configurator()
assert CONFIGURATOR.zeptcl_lib_init(zept.ZEPTCLIB_VERSION_MAJOR) == zept.ZEPTL_RET_SUCCESS
DECODER_KEPT = zept.Decoder(DECODER)
assert DECODER_KEPT.zeptdl_lib_init(3) == zept.ZEPTL_RET_SUCCESS

QV1FX = 0x001E9083  # generation 1, full trace module as emulation device
QV2FX = 0x00205083  # generation 2, full trace module
QV3FX = 0x0022B083  # generation 3, 6 observation blocks, 48 KB of trace buffer
FIFO_END = 0x2001   # module status: the recording has ended


def ok(code):
    return code == zept.ZEPTL_RET_SUCCESS


def encode(device, script, folder, kb):
    """The device's trace memory holding the encoded script, and the encoded records: one dict per
    record with its row name and values."""
    (folder / "script.txt").write_text(script)
    out = run_tool(DEVICE_TRACE, hex(device), folder / "script.txt", folder / "trace.bin", kb)
    records = []
    for line in out.splitlines():
        name, *values = line.split()
        record = {key: int(value, 0) for key, value in (word.split("=") for word in values)}
        record["name"] = name
        records.append(record)
    return (folder / "trace.bin").read_bytes(), records


def script(ptu, ends):
    """Program trace of CPU 0 (full addresses and increments) with data writes and reads on the
    SPB, after a time count; the end of trace when the recording ends in the device."""
    lines = ["time 7", f"{ptu}.IPA b=0x80000100"]
    for i in range(300):
        lines.append(f"{ptu}.IPI b={2 + i % 5}")
        op = "DTW" if i % 3 else "DTR"
        size = (1, 2, 4)[i % 3]
        lines.append(f"DTU_SPB.{op} a=0x3FF b={0xF0000010 + 4 * i:#x} d={(0x5A + 0x1111 * i) % (1 << 8 * size):#x}"
                     f" size={size}")
        if i % 100 == 99:
            lines.append("time 3")
    lines.append(f"{ptu}.IPA b=0x80001000")
    if ends:
        lines.append("eot")
    return "\n".join(lines) + "\n"


def messages(decoder):
    out = []
    for i in range(decoder.zeptdl_get_num_msg()):
        msg = zept.zeptdl_msg()
        assert decoder.zeptdl_get_msg(i, msg) == i
        out.append(msg)
    return out


def fields(msg):
    """Every number of a message: the common part, the program-trace view and the data view
    (which spans the union's bytes)."""
    ptu, data = msg.mt_ptu, msg.mt_data
    return (msg.time_r, msg.index, msg.opoint, msg.msg_type, msg.res_dbg, ptu.subtype, ptu.start_of_trace,
            ptu.end_of_trace, ptu.mstp_sequence.first, ptu.mstp_sequence.last, data.data, data.addr,
            data.sideband, data.r_not_w, data.num_bytes, data.addr_valid, data.sideband_valid)


def assert_message_is_record(msg, record, ptu, time_r):
    """A decoded message against the record it was encoded from (and its time in ticks, when the
    decoder can give one)."""
    name = record["name"]
    assert msg.res_dbg == record["id"] & 0xFF
    if time_r is not None:
        assert msg.time_r == time_r
    if name.startswith(ptu + "."):
        assert (msg.msg_type, msg.opoint) == (int(zept.ZCTRL_MT_PTU), int(zept.ZCTRL_OPOINT_CPU0))
        if name.endswith(".IPA"):
            assert msg.mt_ptu.subtype == int(zept.ZCTRL_MSTP_SEQUENCE)
            assert msg.mt_ptu.mstp_sequence.first == record["b"]
    elif name.startswith("DTU_SPB."):
        assert (msg.msg_type, msg.opoint) == (int(zept.ZCTRL_MT_DATA), int(zept.ZCTRL_OPOINT_SPB))
        data = msg.mt_data
        assert (data.addr, data.data, data.num_bytes, data.sideband) == \
            (record["b"], record["d"], record["size"], record["a"])
        assert data.r_not_w == (1 if name.endswith(".DTR") else 0)
    else:
        assert name == "eot"
        assert msg.msg_type == int(zept.ZCTRL_MT_ENDOFTRACE)


# The roads: device, how it records, the trace-module base, where the configuration puts the trace
# (the emulation memory's address as sent), and the program-trace messages that carry CPU 0.
ROADS = [
    ("generation1-emem", QV1FX, "emem", 0xF90E8000, 0x9F20E000, "PTU_TCX"),
    ("generation2-emem", QV2FX, "emem", 0xFA010000, 0xB943E000, "PTU_TCZ"),
    ("generation3-trace-buffer", QV3FX, "trace_buffer", 0xFA000000, 0, "PTU_TCX"),
    ("generation2-continuous", QV2FX, "continuous", 0xFA010000, 0xB943E000, "PTU_TCZ"),
]


@pytest.fixture
def world():
    """No device connected; one running access server with no device."""
    KEEP.zeptrl_stop_recording(zept.zeptrl_trace_state_st())
    KEEP.zeptrl_disconnect_device()
    fresh_world()
    yield
    KEEP.zeptrl_stop_recording(zept.zeptrl_trace_state_st())
    KEEP.zeptrl_disconnect_device()
    assert SIM.obxsim_open_handles() == 0


def configure(device, road):
    """The Configurator's configuration and clean-up records: program trace of CPU 0 with tick time
    stamps, data trace of the SPB (addresses and data of reads and writes), and the recording
    buffer (stop when full, or the FIFO for continuous recording)."""
    cfg = zept.Configurator()
    assert ok(cfg.zeptcl_init(device)), cfg.zeptcl_get_error()
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_CPU0)), cfg.zeptcl_get_error()
    assert ok(cfg.zeptcl_set_mcx_time(zept.ZCTRL_TIME_TICKS)), cfg.zeptcl_get_error()
    assert ok(cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_SPB)), cfg.zeptcl_get_error()
    dtu = zept.zeptcl_dtu_ctrl()
    assert ok(cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, dtu))
    dtu.tq.obdtm = zept.ZCTRL_OBDTM_ADRW
    assert ok(cfg.zeptcl_set_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, dtu)), cfg.zeptcl_get_error()
    recbuf = zept.zctrl_recbuf_ctrl_st()
    assert ok(cfg.zeptcl_get_recbuf(recbuf))
    recbuf.zctrl_tritra = zept.ZCTRL_TRITRA_START
    recbuf.zctrl_recbuf = zept.ZCTRL_RECBUF_FIFO_IFTG if road == "continuous" else zept.ZCTRL_RECBUF_STOP_FULL
    assert ok(cfg.zeptcl_set_recbuf(recbuf)), cfg.zeptcl_get_error()
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert ok(cfg.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup)), cfg.zeptcl_get_error()
    return zeptc, cleanup


def query_and_connect(rec, device, generation):
    """Finds the one device behind the local server and connects it by its description."""
    add_device(device, generation=generation)
    count = bytearray(4)
    assert ok(rec.zeptrl_qry_num_devices("", 4, count)), rec.zeptrl_get_error()
    assert int.from_bytes(count, "little") == 1
    found = zept.mcd_core_con_info()
    assert ok(rec.zeptrl_qry_device("", 0, found))
    assert found.device_type == device
    connected = zept.mcd_core_con_info()
    assert ok(rec.zeptrl_connect_device(found, connected)), rec.zeptrl_get_error()
    assert (connected.device_type, connected.host) == (device, "localhost:5000")
    cplty = zept.zeptrl_cplty_st()
    assert rec.zeptrl_device_connected(cplty).device_type == device
    assert cplty.cplty != zept.ZEPTRL_CPLTY_UNKNOWN


def recstate(rec):
    state, trace_state = bytearray(4), zept.zeptrl_trace_state_st()
    assert ok(rec.zeptrl_get_recstate(state, trace_state)), rec.zeptrl_get_error()
    return int.from_bytes(state, "little"), trace_state


@pytest.mark.parametrize("road", ROADS, ids=[r[0] for r in ROADS])
def test_a_recording_decodes_to_the_encoded_records(world, tmp_path, road):
    _, device, kind, base, trace_at, ptu = road
    generation = {QV1FX: 1, QV2FX: 2, QV3FX: 3}[device]
    continuous = kind == "continuous"

    zeptc, cleanup = configure(device, kind)
    # The trace as the device holds it: the configured 16 KB or one 8 KB half of the FIFO on
    # generations 1 and 2, idle after the stream; QBRX blocks of the device's buffer on generation 3.
    trace, records = encode(device, script(ptu, ends=not continuous), tmp_path, 8 if continuous else 16)
    if generation == 3:
        assert len(trace) >= 3 * 1024  # several blocks

    rec = zept.Recorder()
    query_and_connect(rec, device, generation)
    SIM.obxsim_set_module_status(base + 0x210, 1)
    if generation == 3:
        SIM.obxsim_set_module_status(base + 0x40210, 1)
    if continuous:
        SIM.obxsim_trace_setup(12, base, 0, trace_at - 0xB9400000, trace_at)
    elif kind == "trace_buffer":
        SIM.obxsim_trace_setup(3, base, 48, 0, 0)
        SIM.obxsim_set_keep_trailers(1)
    assert ok(rec.zeptrl_set_zeptconfig(zeptc, cleanup)), rec.zeptrl_get_error()
    trace_file = tmp_path / "recording.zept"
    assert ok(rec.zeptrl_open_trace_file(str(trace_file))), rec.zeptrl_get_error()
    assert ok(rec.zeptrl_start_recording(None)), rec.zeptrl_get_error()
    # Recording: the module reports the post-trigger phase (status bit 0), a continuous recording
    # its own state.
    state, _ = recstate(rec)
    assert state == int(zept.ZEPTRL_RECSTATE_CONTINUOUS if continuous else zept.ZEPTRL_RECSTATE_POST_TRIG)

    # The device records.
    if kind == "emem":
        for at in range(0, len(trace), 4):
            SIM.obxsim_poke(trace_at + at, int.from_bytes(trace[at:at + 4], "little"))
    else:
        SIM.obxsim_produce(trace, len(trace))

    stopped = zept.zeptrl_trace_state_st()
    if continuous:
        deadline = time.monotonic() + 20
        while SIM.obxsim_trace_delivered(None, 0) < len(trace):
            assert time.monotonic() < deadline, "the recording thread did not drain the FIFO"
            time.sleep(0.005)
        assert ok(rec.zeptrl_stop_recording(stopped)), rec.zeptrl_get_error()
        # The stream's half, and nothing of the half behind it, into which the device wrote nothing.
        served = delivered()
        assert served == trace
        file_data = served
        assert stopped.trace_size_kb * 1024 == len(served)
    else:
        # The recording ends in the device and is read out into the trace file.
        SIM.obxsim_set_module_status(base + 0x210, FIFO_END)
        if generation == 3:
            SIM.obxsim_set_module_status(base + 0x40210, FIFO_END)
        state, trace_state = recstate(rec)
        assert state == int(zept.ZEPTRL_RECSTATE_IDLE)
        served = trace
        file_data = trace
        if kind == "trace_buffer":
            # The buffer serves the blocks with its own state in their trailers; two more blocks
            # are read behind them for their trailers, which the emptied buffer serves as zeros.
            served = delivered()
            assert len(served) == len(trace)
            file_data = served + bytes(2048)
        assert trace_state.trace_size_kb * 1024 == len(file_data)
        assert ok(rec.zeptrl_stop_recording(stopped)), rec.zeptrl_get_error()
    assert ok(rec.zeptrl_disconnect_device()), rec.zeptrl_get_error()
    assert rec.zeptrl_device_connected() is None

    # The file's data section holds the served bytes.
    content = trace_file.read_bytes()
    keyword = b"\nSTART_OF_QBRX\n" if generation == 3 else b"\nSTART_OF_TDR\n"
    assert content[content.index(keyword) + len(keyword):] == file_data

    # The Decoder loads the file; its messages are the encoded records, in order.
    decoder = zept.Decoder(DECODER)
    assert ok(decoder.zeptdl_zept_file_load(str(trace_file))), decoder.zeptdl_get_error()
    got = messages(decoder)
    # The encoded records and nothing more (a continuous recording has no end of its own).
    assert len(got) == len(records)
    assert any(r["name"].startswith("DTU_SPB.") for r in records)
    # The ticks add up from the start of a one-shot recording; a recording with trace gaps has no
    # time before its first time stamp, and this stream has none.
    time_r = 0
    for index, record in enumerate(records):
        time_r += record["time"]
        assert_message_is_record(got[index], record, ptu, None if continuous else time_r)

    # The same configuration and served bytes decoded directly give the same messages.
    assert ok(decoder.zeptdl_set_zeptconfig(zeptc, 0.0)), decoder.zeptdl_get_error()
    tdf = zept.ZCTRL_TDF_QBRX if generation == 3 else zept.ZCTRL_TDF_TDR
    assert ok(decoder.zeptdl_decode(served, len(served) // 1024, tdf, zept.ZEPTDL_DM_SINGLE))
    assert [fields(m) for m in messages(decoder)] == [fields(m) for m in got]
