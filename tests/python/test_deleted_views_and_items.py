"""shiboken2.delete of an object whose record is its parent's: a view, an item read from a list, a
view of such an item, an item of a view's list, a trace marker or a connection description that a
class handed out. The object alone ends (it and the objects below it raise RuntimeError); its record
stays its parent's, unchanged: the parent reads and writes it as before, and the parent's own end,
deleted or dropped, ends the parent's other objects and frees everything once. Each case runs in its
own interpreter whose objects are freed through the C allocator with Python's debug hooks, so that a
freed object read afterwards faults at once."""
import pytest

from isolated import run_isolated
from owner_objects import CONFIGURATOR, RECORDER_CONNECTED

# Each set-up makes `parent`, the `child` to delete, the objects `below` it (read once, so that
# they are its children) and a `sibling` of it under the same parent.
SCRIPT = """
import os
{setup}
before = {read}
shiboken2.delete(child)
try:
    {use}
    used = "usable"
except RuntimeError:
    used = "RuntimeError"
print(shiboken2.isValid(child), used, [shiboken2.isValid(obj) for obj in below])
print({read} == before, shiboken2.isValid(sibling))
{write}
print({read})
kept = {kept}
{end}
print([shiboken2.isValid(obj) for obj in kept])
"""

DTU = """parent = zept.zeptcl_dtu_ctrl()
r = zept.zctrl_addr_range_st()
r.start = 7
parent.tq.ar_data = [r, r]
parent.trig.ar.start = 3
"""
DTU_READ = "([i.start for i in parent.tq.ar_data], parent.trig.ar.start, parent.trig.dr.mask)"
DTU_WRITE = "parent.tq.ar_data = [r]\nparent.trig.ar.start = 4\nparent.trig.dr.mask = 5"
DTU_KEPT = "[parent.tq, parent.trig, parent.trig.ar] + parent.tq.ar_data"

PTU = """parent = zept.zeptcl_ptu_ctrl()
ranges = [zept.zctrl_addr_range_st() for _ in range(2)]
ranges[0].start, ranges[1].start = 7, 8
parent.ar_ip = ranges
"""

OTGB = """parent = zept.zctrl_otgb_ctrl()
lanes = [zept.zctrl_otgb16_ctrl() for _ in range(2)]
lanes[0].instance, lanes[1].instance = 1, 2
lanes[0].param.value = [5, 6]
parent.otgb16 = lanes
lanes = parent.otgb16
"""
OTGB_READ = "[(lane.instance, lane.param.value, lane.param.int_is.irq0) for lane in parent.otgb16]"

DTU_WRITTEN = "([7], 4, 5)"
OTGB_KEPT = "[view for lane in parent.otgb16 for view in (lane, lane.param, lane.param.int_is)]"

# case: (set-up, the parent's values read, an access of the deleted object, what writes the parent
# afterwards, the parent's values read then, the parent's objects read before its end)
CASES = {
    "view at the start of its parent (tq)": (
        DTU + "below = parent.tq.ar_data\nchild, sibling = parent.tq, parent.trig",
        DTU_READ, "child.ar_data", DTU_WRITE, DTU_WRITTEN, DTU_KEPT),
    "view of a view (trig.ar)": (
        DTU + "below = []\nchild, sibling = parent.trig.ar, parent.trig.dr",
        DTU_READ, "child.start", DTU_WRITE, DTU_WRITTEN, DTU_KEPT),
    "view with views of its own (trig)": (
        DTU + "below = [parent.trig.ar, parent.trig.dr]\nchild, sibling = parent.trig, parent.tq",
        DTU_READ, "child.ar", DTU_WRITE, DTU_WRITTEN, DTU_KEPT),
    "item of a view's list (tq.ar_data)": (
        DTU + "below = []\nchild, sibling = parent.tq.ar_data[0], parent.tq",
        DTU_READ, "child.start", DTU_WRITE, DTU_WRITTEN, DTU_KEPT),
    "item read from a list (ar_ip)": (
        PTU + "below = []\nchild, sibling = parent.ar_ip",
        "[i.start for i in parent.ar_ip]", "child.start",
        "sibling.start = 9\nparent.ar_ip = parent.ar_ip[::-1]", "[9, 7]", "parent.ar_ip"),
    "item read from a list, with views (otgb16)": (
        OTGB + "below = [lanes[0].param, lanes[0].param.int_is]\nchild, sibling = lanes",
        OTGB_READ, "child.instance",
        "lanes[1].param.int_is.irq0 = 3\nparent.otgb16 = parent.otgb16[::-1]",
        "[(2, [], 3), (1, [5, 6], 0)]", OTGB_KEPT),
    "view of a list item (otgb16[0].param)": (
        OTGB + "below = [lanes[0].param.int_is]\nchild, sibling = lanes[0].param, lanes[0]",
        OTGB_READ, "child.value",
        "lanes[0].param.int_is.irq0 = 3\nparent.otgb16 = parent.otgb16[::-1]",
        "[(2, [], 0), (1, [5, 6], 3)]", OTGB_KEPT),
    "trace marker of a Decoder": (
        "parent = zept.Decoder(os.environ['ZEPT_DECODER_LIB'])\nbelow = []\n"
        "child, sibling = parent.zeptdl_get_trace_marker(), parent.zeptdl_get_trace_marker()",
        "(sibling.num_msg, ord(sibling.reserved))", "child.num_msg",
        "more = parent.zeptdl_get_trace_marker()", "(0, 255)", "[sibling, more]"),
    "connection description of a Recorder": (
        RECORDER_CONNECTED + "below = []\n"
        "child, sibling = parent.zeptrl_device_connected(), parent.zeptrl_device_connected()",
        "(hex(sibling.device_type), sibling.host)", "child.host",
        "more = parent.zeptrl_device_connected()", "('0x22b083', 'localhost:5000')",
        "[sibling, more]"),
}


@pytest.mark.parametrize("end", ["deleted", "dropped"])
@pytest.mark.parametrize("case", sorted(CASES))
def test_deleting_an_object_whose_record_is_its_parents_ends_that_object_alone(case, end):
    setup, read, use, write, written, kept = CASES[case]
    script = SCRIPT.format(setup=setup, read=read, use=use, write=write, kept=kept,
                           end="shiboken2.delete(parent)" if end == "deleted" else "del parent")
    lines = run_isolated(script, python_malloc="malloc_debug", timeout=60).splitlines()
    deleted, used, below = lines[0].split(" ", 2)
    # The object alone ended, with the objects below it.
    assert (deleted, used) == ("False", "RuntimeError"), lines
    assert "True" not in below, lines
    # The parent's record is unchanged, and its other objects stay usable and writable.
    assert lines[1] == "True True", lines
    assert lines[2] == written, lines
    # The parent's end ends every object of it still held.
    assert lines[3] == str([False] * lines[3].count("False")) and lines[3] != "[]", lines


# One thread deletes `child` while another ends its record: lets go of it (a list assignment, a
# getter, a copy over the view that holds the list), or deletes or drops the owner. The deleting
# thread holds the interpreter lock in C code (no switch point) until the other thread waits for
# it; shiboken2.delete then hands the lock over as it releases it before the destructor, so the
# other thread's work runs in the middle of the delete (all of it, unless it lets go of the lock
# itself: a library call, a destructor).
IN_THE_MIDDLE = """
import collections, itertools, sys, threading
sys.setswitchinterval(0.001)
{setup}
ready = threading.Event()
go = threading.Event()
outcome = []

def end_the_record():
    ready.set()
    go.wait(10)
    try:
        {action}
        outcome.append("done")
    except RuntimeError as error:
        outcome.append(str(error))

other = threading.Thread(target=end_the_record)
other.start()
ready.wait(10)
go.set()
collections.deque(map(shiboken2.delete, itertools.chain(
    filter(None, itertools.repeat(0, 20_000_000)), [child])), maxlen=0)
in_the_middle = bool(outcome)
other.join()
print(shiboken2.isValid(child), outcome, in_the_middle)
print({after})
"""

PTU_ITEM = ("holder = [zept.zeptcl_ptu_ctrl()]\n"
            "holder[0].ar_ip = [zept.zctrl_addr_range_st()] * 2\nchild = holder[0].ar_ip[0]")
DTU_OWNER = ("holder = [zept.zeptcl_dtu_ctrl()]\n"
             "holder[0].tq.ar_data = [zept.zctrl_addr_range_st()] * 2\n")
OTGB_PARAM = ("holder = [zept.zctrl_otgb_ctrl()]\n"
              "holder[0].otgb16 = [zept.zctrl_otgb16_ctrl()] * 2\nchild = holder[0].otgb16[0].param")
OWNER_GONE = ("bool(holder) and shiboken2.isValid(holder[0])", "False")

# case: (set-up of the owner `holder[0]` and `child`, what ends the record in the other thread,
# whether that holds the lock throughout, what the owner holds afterwards and its value)
IN_THE_MIDDLE_CASES = {
    "ar_ip item, ar_ip assigned": (
        PTU_ITEM, "holder[0].ar_ip = [zept.zctrl_addr_range_st()] * 3", True,
        "len(holder[0].ar_ip)", "3"),
    "ar_ip item, ar_ip by the getter": (
        CONFIGURATOR + PTU_ITEM, "cfg.zeptcl_get_ptu_ctrl(cpu0, holder[0])", False,
        "len(holder[0].ar_ip)", "2"),
    "ar_ip item, owner deleted": (PTU_ITEM, "shiboken2.delete(holder[0])", False) + OWNER_GONE,
    "ar_ip item, owner dropped": (PTU_ITEM, "holder.clear()", False) + OWNER_GONE,
    "tq view, owner deleted": (
        DTU_OWNER + "child = holder[0].tq", "shiboken2.delete(holder[0])", False) + OWNER_GONE,
    "tq view, owner dropped": (DTU_OWNER + "child = holder[0].tq", "holder.clear()",
                               False) + OWNER_GONE,
    "ar_data item, tq copied over": (
        DTU_OWNER + "child = holder[0].tq.ar_data[0]", "holder[0].tq = zept.zeptcl_dtu_ctrl_tq()",
        True, "len(holder[0].tq.ar_data)", "0"),
    "lane view, otgb16 assigned": (
        OTGB_PARAM, "holder[0].otgb16 = [zept.zctrl_otgb16_ctrl()] * 3", True,
        "len(holder[0].otgb16)", "3"),
    "lane view, otgb16 by the getter": (
        CONFIGURATOR + OTGB_PARAM, "cfg.zeptcl_get_otgb_ctrl(holder[0])", False,
        "len(holder[0].otgb16)", "2"),
}


@pytest.mark.parametrize("case", sorted(IN_THE_MIDDLE_CASES))
def test_view_or_item_deleted_while_another_thread_ends_its_record(case):
    setup, action, whole, after, value = IN_THE_MIDDLE_CASES[case]
    # The other thread's work lands in the middle of the delete once its wake-up comes while the
    # deleting thread spins; on a loaded machine the wake-up can come late, and such a run (correct
    # all the same) is repeated, so that the order the case is about is run at least once.
    for _ in range(6):
        out = run_isolated(IN_THE_MIDDLE.format(setup=setup, action=action, after=after),
                           python_malloc="malloc_debug", timeout=60)
        lines = out.splitlines()
        deleted_and_done, in_the_middle = lines[0].rsplit(" ", 1)
        # Both completed: the object ended, the other thread's work too.
        assert deleted_and_done == "False ['done']", out
        assert lines[1] == value, out
        if in_the_middle == "True" or not whole:
            break
    assert in_the_middle == "True" or not whole, out
