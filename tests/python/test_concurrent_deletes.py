"""Objects deleted while another thread, or script code that a call runs, still works on them: the
object whose method runs, the records that a method handed out (read by another thread while their
parent goes), the source of a copy, and a record passed as a `void` address. The work completes
before the delete or raises RuntimeError, and nothing freed is touched. Each case runs in its own
interpreter; the races are forced with events and the library stand-in's gate, or repeated a
bounded number of times."""
import pytest

from isolated import run_isolated
from owner_objects import RECORDER_CONNECTED
from stub_gate import GATE

DELETED = "Internal C++ object (__zept_lib.{}) already deleted."

# class: (the object, a call on `target` that waits at the stand-in's gate, what its result shows,
# the outcome)
GATED_CALLS = {
    # The record is not filled for a deleted object.
    "Configurator": ("zept.Configurator(STUB)",
                     "target.zeptcl_get_dtu_ctrl(zept.ZCTRL_OPOINT_SPB, zept.zeptcl_dtu_ctrl())",
                     "int(result)", DELETED.format("Configurator")),
    # The marker that the call made and kept goes with the Decoder when the call returns.
    "Decoder": ("zept.Decoder(STUB)", "target.zeptdl_get_trace_marker()",
                "shiboken2.isValid(result)", "False"),
    # The description is not filled (the call then releases the buffer lent on this load).
    "Recorder": ("zept.Recorder(STUB)",
                 "target.zeptrl_connect_device(None, zept.mcd_core_con_info())", "int(result)",
                 DELETED.format("Recorder")),
}


@pytest.mark.parametrize("cls", sorted(GATED_CALLS))
def test_object_deleted_by_another_thread_while_its_method_runs(cls):
    make, call, show, outcome = GATED_CALLS[cls]
    out = run_isolated(GATE, f"""
        def calling(target, outcome):
            try:
                result = {call}
                outcome.append(str({show}))
            except RuntimeError as error:
                outcome.append(str(error))

        obj, outcome = {make}, []
        worker = threading.Thread(target=calling, args=(obj, outcome))
        gate.stub_gate_close()
        started(worker)
        shiboken2.delete(obj)
        print(shiboken2.isValid(obj))
        # A new object on the same library shares the lock that the running call holds: its call
        # waits for the first one (a bounded wait for it to get into the library too).
        second, second_outcome = {make}, []
        follower = threading.Thread(target=calling, args=(second, second_outcome))
        follower.start()
        for _ in range(200):
            if gate.stub_inside() > 1:
                break
            time.sleep(0.005)
        gate.stub_gate_open()
        worker.join()
        follower.join()
        print(outcome[0])
        print(gate.stub_most_inside(), second_outcome[0])
        """)
    # Deleted at once; the call, whose library call had started, completes on the object and
    # keeps the calls into its library serialised.
    second = {"Configurator": "0", "Decoder": "True", "Recorder": "0"}[cls]
    assert out.splitlines() == ["False", outcome, f"1 {second}"]


def test_configurator_deleted_by_a_release_callback_of_its_own_getter():
    out = run_isolated("""
        import os, threading, weakref
        path = os.environ["ZEPT_CONFIGURATOR_LIB"]
        cfg = zept.Configurator(path)
        assert cfg.zeptcl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
        assert cfg.zeptcl_init(0x001E9083) == zept.ZEPTL_RET_SUCCESS
        assert cfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_OTGB) == zept.ZEPTL_RET_SUCCESS
        o = zept.zctrl_otgb_ctrl()
        cfg.zeptcl_get_otgb_ctrl(o)
        waiting, others = [], []

        def delete_the_configurator(_):
            shiboken2.delete(cfg)
            # The getter let go of the library before it let go of the items: a call into the
            # same library from another thread runs at once (a bounded wait).
            other = zept.Configurator(path)
            others.append(threading.Thread(target=other.zeptcl_get_error))
            others[0].start()
            others[0].join(10)
            waiting.append(others[0].is_alive())

        w = weakref.ref(o.otgb16[0], delete_the_configurator)
        print(int(cfg.zeptcl_get_otgb_ctrl(o)))
        others[0].join()
        print(shiboken2.isValid(cfg), len(o.otgb16), waiting)
        """)
    # The getter completed; the Configurator went when the call returned.
    assert out.splitlines() == ["0", "False 2 [False]"]


# class: (set-up that makes `parent`, a child it hands out, what reading a child touches)
PARENTS = {
    "Decoder": ("import os\nparent = zept.Decoder(os.environ['ZEPT_DECODER_LIB'])",
                "parent.zeptdl_get_trace_marker()", "child.num_msg, child.reserved"),
    "Recorder": (RECORDER_CONNECTED, "parent.zeptrl_device_connected()",
                 "child.device_type, child.host, child.core"),
}


@pytest.mark.parametrize("cls", sorted(PARENTS))
def test_children_read_by_another_thread_while_their_parent_is_deleted(cls):
    setup, make_child, read = PARENTS[cls]
    out = run_isolated(setup, f"""
        import threading
        children = [{make_child} for _ in range(500)]
        assert all(child is not None for child in children)
        reading = threading.Event()
        outcome = []
        def read():
            try:
                for _ in range(100000):
                    for child in children:
                        {read}
                    reading.set()
                outcome.append("never deleted")
            except RuntimeError as error:
                outcome.append(str(error))
        reader = threading.Thread(target=read)
        reader.start()
        assert reading.wait(60)
        shiboken2.delete(parent)
        reader.join()
        print(outcome[0].split("(")[0])
        """)
    assert out == "Internal C++ object \n"


# type with a copy constructor (the eight copyable types, and the three reference types whose
# records hold a list): (statements that give `o` known values, the expression that reads `c`)
COPIED = {
    "zctrl_addr_range_st": ("o.start = 0x11111111; o.end = 0x22222222", "(c.start, c.end)"),
    "zctrl_data_range_st": ("o.sign_bit = 0x33; o.start = 0x4444444444444444; o.end = 5; "
                            "o.mask = 0x6666666666666666", "(c.sign_bit, c.start, c.end, c.mask)"),
    "zctrl_recbuf_ctrl_st": ("o.addr_kb_start = 7; o.size_kb = 0x88888888; o.base_addr = 9",
                             "(c.addr_kb_start, c.size_kb, c.base_addr)"),
    "zeptcl_dtu_ctrl_trig_st": ("o.ar.start = 0x11111111; o.ar.end = 2; o.dr.mask = 0x3333333333",
                                "(c.ar.start, c.ar.end, c.dr.mask)"),
    "zeptdl_msg_st": ("raw(o)[:] = bytes(range(1, 41))", "bytes(raw(c))"),
    "zeptdl_msg_str_st": ("raw(o)[:] = bytes(range(1, 153))", "bytes(raw(c))"),
    "zeptrl_cplty_st": ("o.bandwidth_kb = 0x55555555; o.trace_buf_kb = 6",
                        "(c.bandwidth_kb, c.trace_buf_kb)"),
    "zeptrl_trace_state_st": ("o.trace_size_kb = 0x77777777; o.recording_time_ms = 8; "
                              "o.num_trace_gaps = 9",
                              "(c.trace_size_kb, c.recording_time_ms, c.num_trace_gaps)"),
    "zctrl_otgb_ctrl": ("lane = zept.zctrl_otgb16_ctrl(); lane.instance = 0x1234; "
                        "lane.param.value = [5, 6]; o.otgb16 = [lane, lane]",
                        "[(lane.instance, lane.param.value) for lane in c.otgb16]"),
    "zeptcl_dtu_ctrl_tq": ("r = zept.zctrl_addr_range_st(); r.start = 0x11111111; r.end = 2; "
                           "o.ar_data = [r, r, r]", "[(r.start, r.end) for r in c.ar_data]"),
    "zeptcl_ptu_ctrl": ("r = zept.zctrl_addr_range_st(); r.start = 0x11111111; o.ar_ip = [r, r]; "
                        "o.ar_ip_tg.end = 0x33333333",
                        "([(r.start, r.end) for r in c.ar_ip], c.ar_ip_tg.end)"),
}

COPY_WHILE_DELETED = """
import ctypes, sys, threading
SIZES = {{"zeptdl_msg_st": 40, "zeptdl_msg_str_st": 152}}

def raw(obj):
    # The bytes of a record that has no attributes.
    size = SIZES["{name}"]
    return (ctypes.c_ubyte * size).from_address(shiboken2.getCppPointer(obj)[0])

def fresh():
    o = zept.{name}()
    {fill}
    return o

def values(c):
    return {read}

known = values(fresh())
holder = [fresh()]
done = threading.Event()

def delete_and_replace():
    # Deletes the record that the copies read (the delete ends it with the interpreter lock
    # released), then offers a new one.
    while not done.is_set():
        shiboken2.delete(holder[0])
        holder[0] = fresh()

sys.setswitchinterval(1e-6)
deleter = threading.Thread(target=delete_and_replace)
deleter.start()
bad = refused = 0
try:
    for _ in range(100000):
        try:
            c = zept.{name}(holder[0])
        except RuntimeError:
            refused += 1
            continue
        if values(c) != known:
            bad += 1
finally:
    done.set()
    deleter.join()
    sys.setswitchinterval(0.005)
print(bad)
"""


@pytest.mark.parametrize("name", sorted(COPIED))
def test_copy_of_a_record_that_another_thread_deletes(name):
    fill, read = COPIED[name]
    out = run_isolated(COPY_WHILE_DELETED.format(name=name, fill=fill, read=read))
    # Every copy holds the source's values or was refused; none read a freed record.
    assert out == "0\n"


# case: (the object that another thread deletes, the record passed as a `void` address, its type)
VOID_RECORDS = {
    "record": ("zept.zeptrl_trace_state_st()", "victim", "zeptrl_trace_state_st"),
    "view whose parent goes": ("zept.zeptcl_dtu_ctrl()", "victim.trig.ar", "zctrl_addr_range_st"),
}


@pytest.mark.parametrize("case", sorted(VOID_RECORDS))
def test_void_address_record_deleted_by_another_thread_during_the_call(case):
    make, record, type_name = VOID_RECORDS[case]
    out = run_isolated(GATE, f"""
        obj = zept.Recorder(STUB)
        victim = {make}
        outcome = []
        def reading(record):
            try:
                outcome.append(str(code(obj.zeptrl_read_block(0, bytearray(8), 8, record))))
            except RuntimeError as error:
                outcome.append(str(error))
        worker = threading.Thread(target=reading, args=({record},))
        gate.stub_gate_close()
        started(worker)
        shiboken2.delete(victim)
        gate.stub_gate_open()
        worker.join()
        # A record that stays receives what the library wrote.
        kept = zept.zeptrl_trace_state_st()
        reading(kept)
        print(outcome[0])
        print(outcome[1], kept.trace_size_kb)
        """)
    assert out.splitlines() == [DELETED.format(type_name), "0 8"]
