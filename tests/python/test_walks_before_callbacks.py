"""The walks over a group of objects of the module, in one thread: whatever marks a group deleted or
detaches it (an owner deleted or dropped, with its children and views; the items a list lets go
of, with their views) marks every one of them before the first weak-reference callback of any of
them runs, so that no script code, and no other thread, runs in the middle of a walk. Each case
runs in its own interpreter."""
import pytest

from isolated import run_isolated
from owner_objects import CONFIGURATOR, lane_views

# A callback counts the watched objects still alive and not yet marked.
WALK = """
import os, weakref
{setup}
counts = []

def count_unmarked(_):
    counts.append(sum(1 for ref in watched if ref() is not None and shiboken2.isValid(ref())))

watched = [weakref.ref(obj, count_unmarked) for obj in {watched}]
{act}
print(counts, sum(ref() is None for ref in watched), len(watched))
"""

DTU = """o = zept.zeptcl_dtu_ctrl()
o.tq.ar_data = [zept.zctrl_addr_range_st() for _ in range(3)]"""
DTU_VIEWS = "[o.tq, o.trig, o.trig.ar, o.trig.dr] + o.tq.ar_data"
OTGB = """o = zept.zctrl_otgb_ctrl()
o.otgb16 = [zept.zctrl_otgb16_ctrl() for _ in range(3)]"""
OTGB_VIEWS = lane_views("o")
PTU = """o = zept.zeptcl_ptu_ctrl()
o.ar_ip = [zept.zctrl_addr_range_st() for _ in range(3)]"""
DECODER = 'o = zept.Decoder(os.environ["ZEPT_DECODER_LIB"])'
MARKERS = "[o.zeptdl_get_trace_marker() for _ in range(3)]"

# walk: (set-up of `o`, the objects watched, what runs the walk)
WALKS = {
    "ptu_ctrl deleted": (PTU, "o.ar_ip", "shiboken2.delete(o)"),
    "ptu_ctrl dropped": (PTU, "o.ar_ip", "del o"),
    "dtu_ctrl deleted": (DTU, DTU_VIEWS, "shiboken2.delete(o)"),
    "dtu_ctrl dropped": (DTU, DTU_VIEWS, "del o"),
    "otgb_ctrl deleted": (OTGB, OTGB_VIEWS, "shiboken2.delete(o)"),
    "otgb_ctrl dropped": (OTGB, OTGB_VIEWS, "del o"),
    "Decoder deleted": (DECODER, MARKERS, "shiboken2.delete(o)"),
    "Decoder dropped": (DECODER, MARKERS, "del o"),
    "ar_ip assigned": (PTU, "o.ar_ip", "o.ar_ip = []"),
    "ar_data of a view assigned": (DTU, "o.tq.ar_data", "o.tq.ar_data = []"),
    "tq copied over": (DTU, "o.tq.ar_data", "o.tq = zept.zeptcl_dtu_ctrl_tq()"),
    "otgb16 assigned": (OTGB, OTGB_VIEWS, "o.otgb16 = []"),
    "otgb_ctrl copied over": (OTGB, OTGB_VIEWS, "o.otgb16 = zept.zctrl_otgb_ctrl().otgb16"),
    "otgb16 by the getter": (OTGB + "\n" + CONFIGURATOR, OTGB_VIEWS,
                             "assert cfg.zeptcl_get_otgb_ctrl(o) == 0"),
}


@pytest.mark.parametrize("walk", sorted(WALKS))
def test_a_walk_marks_every_object_before_any_callback_runs(walk):
    setup, watched, act = WALKS[walk]
    out = run_isolated(WALK.format(setup=setup, watched=watched, act=act))
    counts, dead, count = out.rsplit(" ", 2)
    # Each watched object went, and each callback found every other one already marked.
    assert dead == count.strip() and int(dead) >= 3, out
    assert counts == str([0] * int(dead)), out

