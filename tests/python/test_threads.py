"""Calls from several Python threads: buffers held for the whole library call, calls into one
library serialised (with the interpreter lock released while they wait), and record conversions,
device caches and file loads that other threads cannot pull away underneath a call. Each case runs
in its own interpreter; the stress cases hammer one object from two threads for a while."""
import os

import pytest

from build_programs import run_tool
from isolated import run_isolated
from stub_gate import GATE

HERE = os.path.dirname(os.path.abspath(__file__))

# class: the call, on `obj` with the buffer `buf` (1024 bytes)
BUFFER_CALLS = {
    "Decoder": "obj.zeptdl_decode(buf, 1, zept.ZCTRL_TDF_TDR, zept.ZEPTDL_DM_SINGLE)",
    "Configurator": "obj.zeptcl_get_tg(zept.ZEPTCL_TGT_RESET, buf, zept.ZCTRL_TGACT_DISABLED)",
    "Recorder": "obj.zeptrl_read_block(0, buf, 1024, bytearray(4))",
}


@pytest.mark.parametrize("cls", sorted(BUFFER_CALLS))
def test_buffer_cannot_be_resized_during_the_call(cls):
    out = run_isolated(GATE, f"""
        obj = zept.{cls}(STUB)
        buf = bytearray(1024)
        result = []
        worker = threading.Thread(target=lambda: result.append({BUFFER_CALLS[cls]}))
        gate.stub_gate_close()
        started(worker)
        try:
            buf.extend(bytes(1 << 20))
            print("resized during the call")
        except BufferError:
            print("BufferError")
        gate.stub_gate_open()
        worker.join()
        buf.extend(b"x")
        print(code(result[0]), len(buf))
        """)
    assert out.splitlines() == ["BufferError", "0 1025"]


def test_calls_into_one_library_wait_for_each_other_with_the_interpreter_lock_released():
    # A Decoder and a Configurator bound to the same file share one lock.
    out = run_isolated(GATE, """
        d, c = zept.Decoder(STUB), zept.Configurator(STUB)
        results = []
        first = threading.Thread(target=lambda: results.append(d.zeptdl_zept_file_load("a")))
        second = threading.Thread(target=lambda: results.append(
            c.zeptcl_get_tg(zept.ZEPTCL_TGT_RESET, bytearray(4), zept.ZCTRL_TGACT_DISABLED)))
        gate.stub_gate_close()
        started(first)
        second.start()
        # This thread runs on while the second call waits for the first.
        time.sleep(0.2)
        print(gate.stub_inside(), second.is_alive())
        gate.stub_gate_open()
        first.join()
        second.join()
        # Both calls passed the gate in time: neither waited for it with the interpreter lock.
        print(gate.stub_most_inside(), [code(result) for result in results])
        """)
    assert out.splitlines() == ["1 True", "1 [0, 0]"]


# class: (the record, a call that fills it after the library returns)
FILLING_CALLS = {
    "Decoder": ("zept.zeptdl_msg()", "obj.zeptdl_get_msg(0, rec)"),
    "Configurator": ("zept.zeptcl_dtu_ctrl()", "obj.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, rec)"),
    "Recorder": ("zept.zeptrl_trace_state_st()", "obj.zeptrl_stop_recording(rec)"),
}


@pytest.mark.parametrize("cls", sorted(FILLING_CALLS))
def test_record_deleted_by_another_thread_during_the_call(cls):
    record, call = FILLING_CALLS[cls]
    out = run_isolated(GATE, f"""
        obj, rec = zept.{cls}(STUB), {record}
        outcome = []
        def filling_call():
            try:
                {call}
                outcome.append("filled")
            except RuntimeError as error:
                outcome.append(str(error))
        worker = threading.Thread(target=filling_call)
        gate.stub_gate_close()
        started(worker)
        shiboken2.delete(rec)
        assert not shiboken2.isValid(rec), "the runtime ignored the delete"
        gate.stub_gate_open()
        worker.join()
        print(outcome[0])
        """)
    assert out == f"Internal C++ object (__zept_lib.{record[5:-2]}) already deleted.\n"


HAMMER = """
import threading, time

def hammer(*loops, seconds=1.0):
    # Runs each loop over and over in a thread of its own until the time is up; a loop's
    # exception ends the test.
    stop = time.monotonic() + seconds
    errors = []
    def run(loop):
        try:
            while time.monotonic() < stop:
                loop()
        except BaseException as error:
            errors.append(repr(error))
    threads = [threading.Thread(target=run, args=(loop,)) for loop in loops]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(errors or "done")
"""


def test_control_records_while_another_thread_assigns_their_lists():
    out = run_isolated(HAMMER, """
        import os
        cfg = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_LIB"])
        assert cfg.zeptcl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
        assert cfg.zeptcl_init(0x001E9083) == zept.ZEPTL_RET_SUCCESS
        spb, cpu0, otgb = zept.ZCTRL_OPOINT_SPB, zept.ZCTRL_OPOINT_CPU0, zept.ZCTRL_OPOINT_OTGB
        for point in (spb, cpu0, otgb):
            assert cfg.zeptcl_setup_opoint(point) == zept.ZEPTL_RET_SUCCESS
        dtu, ptu, bus = zept.zeptcl_dtu_ctrl(), zept.zeptcl_ptu_ctrl(), zept.zctrl_otgb_ctrl()
        ranges = [zept.zctrl_addr_range_st() for _ in range(3)]
        lanes = [zept.zctrl_otgb16_ctrl() for _ in range(3)]

        def calls():
            cfg.zeptcl_get_dtu_ctrl(spb, dtu)
            cfg.zeptcl_set_dtu_ctrl(spb, dtu)
            cfg.zeptcl_get_ptu_ctrl(cpu0, ptu)
            cfg.zeptcl_set_ptu_ctrl(cpu0, ptu)
            cfg.zeptcl_get_otgb_ctrl(bus)
            cfg.zeptcl_set_otgb_ctrl(bus)

        def assignments():
            dtu.tq.ar_data = ranges
            ptu.ar_ip = ranges
            bus.otgb16 = lanes
            for lane in bus.otgb16:
                try:
                    lane.param.value = range(40)
                except RuntimeError:
                    pass  # a get in the other thread replaced the lane meanwhile

        hammer(calls, assignments)
        """)
    assert out == "done\n"


def test_device_queries_while_another_thread_grows_the_device_cache():
    out = run_isolated(f"""
        import sys
        sys.path.insert(0, {HERE!r})
        # Loaded by its path before the recorder starts, which then finds this instance.
        from obx_sim import add_device, fresh_world
        """, HAMMER, """
        r = zept.Recorder()
        assert r.zeptrl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
        fresh_world()
        for device_id in range(4):
            add_device(0x0022B083, device_id=device_id)
        con, count = zept.mcd_core_con_info(), bytearray(4)
        size = [1]

        def queries():
            for index in range(0, size[0], 7):
                r.zeptrl_qry_device("", index, con)

        def growth():
            # Every larger maximum makes the cache anew.
            size[0] += 1
            r.zeptrl_qry_num_devices("", size[0], count)

        hammer(queries, growth)
        """)
    assert out == "done\n"


@pytest.fixture(scope="module")
def trace_file(tmp_path_factory):
    """The main job's .zept file, as the decoder tests make it."""
    folder = tmp_path_factory.mktemp("threads")
    zeptc, zept_file = folder / "main_job.zeptc", folder / "main_job.zept"
    run_tool(os.environ["ZEPT_CONFIGURATOR_EXAMPLE"], os.environ["ZEPT_CONFIGURATOR_LIB"], zeptc)
    run_tool(os.environ["ZEPT_SAMPLE_MAKER"], zeptc, os.environ["ZEPT_MAIN_JOB_DESCRIPTION"],
             zept_file)
    return zept_file


@pytest.mark.parametrize("decoders", ["one Decoder", "two Decoders on one library"])
def test_file_loads_from_two_threads(trace_file, decoders):
    second = "first" if decoders == "one Decoder" else "zept.Decoder(path)"
    out = run_isolated(HAMMER, f"""
        import os
        path = os.environ["ZEPT_DECODER_LIB"]
        first = zept.Decoder(path)
        second = {second}

        def reader(decoder):
            def load_and_read():
                decoder.zeptdl_zept_file_load({str(trace_file)!r})
                msg, texts = zept.zeptdl_msg(), zept.zeptdl_msg_str()
                for index in range(min(decoder.zeptdl_get_num_msg(), 30)):
                    decoder.zeptdl_get_msg(index, msg)
                    decoder.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSC, 0, texts)
            return load_and_read

        hammer(reader(first), reader(second))
        """)
    assert out == "done\n"


# case: (set-up, a new object, what one thread does with it over and over while another deletes
# it)
DELETED_WHILE_USED = {
    "message filled by the Decoder": (
        "d = zept.Decoder(os.environ['ZEPT_STUB_LIB'])",
        "zept.zeptdl_msg()",
        "d.zeptdl_get_msg(3, obj); d.zeptdl_get_next_msg(obj, obj)"),
    "data-trace control filled and packed by the Configurator": (
        "cfg = zept.Configurator(os.environ['ZEPT_CONFIGURATOR_LIB'])\n"
        "assert cfg.zeptcl_lib_init(3) == zept.ZEPTL_RET_SUCCESS\n"
        "assert cfg.zeptcl_init(0x001E9083) == zept.ZEPTL_RET_SUCCESS\n"
        "assert cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_SPB) == zept.ZEPTL_RET_SUCCESS",
        "zept.zeptcl_dtu_ctrl()",
        "cfg.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, obj); "
        "cfg.zeptcl_set_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, obj)"),
    "list attribute and its items read": (
        "def with_ranges(tq):\n"
        "    tq.ar_data = [zept.zctrl_addr_range_st() for _ in range(4)]\n"
        "    return tq",
        "with_ranges(zept.zeptcl_dtu_ctrl_tq())",
        "[item.start for item in obj.ar_data]"),
    "list attribute read through a view": (
        "def with_ranges(dtu):\n"
        "    dtu.tq.ar_data = [zept.zctrl_addr_range_st() for _ in range(4)]\n"
        "    return dtu",
        "with_ranges(zept.zeptcl_dtu_ctrl())",
        "view = obj.tq; [item.end for item in view.ar_data]; view.ar_data = view.ar_data"),
}


@pytest.mark.parametrize("case", sorted(DELETED_WHILE_USED))
def test_objects_deleted_by_another_thread_while_used(case):
    setup, make, use = DELETED_WHILE_USED[case]
    out = run_isolated(HAMMER, "import os\n", setup, f"""
        box = [{make}]
        counts = {{"used": 0, "deleted": 0}}

        def use():
            obj = box[0]
            try:
                {use}
                counts["used"] += 1
            except RuntimeError as error:
                assert "already deleted" in str(error), error

        def delete():
            obj = box[0]
            shiboken2.delete(obj)
            assert not shiboken2.isValid(obj), "the runtime ignored the delete"
            box[0] = {make}
            counts["deleted"] += 1

        hammer(use, delete, seconds=0.7)
        print(counts["used"] > 0, counts["deleted"] > 0)
        """)
    assert out.splitlines() == ["done", "True True"]
