"""Objects deleted while another thread still works on them: the source of a copy. The copy holds
the values of its source or raises RuntimeError, and nothing freed is read. Each case runs in its
own interpreter; the race is repeated a bounded number of times."""
import pytest

from isolated import run_isolated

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
