"""Objects deleted with shiboken2.delete while a method call or an assignment converts its arguments
(by the script code that a conversion runs), or before they are passed: the runtime's
deleted-object RuntimeError, no library call, and an attribute that keeps its value. Each case runs
in its own interpreter."""
import pytest

from isolated import run_isolated

CHILD = """
import os
STUB = os.environ["ZEPT_STUB_LIB"]

class Deleting:
    # An integer whose conversion deletes the given objects.
    def __init__(self, *victims):
        self.victims = victims
    def __index__(self):
        for victim in self.victims:
            shiboken2.delete(victim)
        return 1

class DeletingSequence:
    # A sequence of one item whose first read deletes `victim`.
    def __init__(self, victim, item):
        self.victim, self.item = victim, item
    def __getitem__(self, index):
        if index:
            raise IndexError(index)
        shiboken2.delete(self.victim)
        return self.item

def gone(make):
    obj = make()
    shiboken2.delete(obj)
    return obj

{setup}
try:
    {statement}
    print("no error")
except RuntimeError as error:
    print(error)
{after}
"""

# case: (set-up, the statement that meets a deleted object, what to print afterwards, the type named
# by the error)
CASES = {
    "receiver deleted by a Decoder argument":
        ("d = zept.Decoder(STUB)", "d.zeptdl_get_msg(Deleting(d), zept.zeptdl_msg())", "",
         "Decoder"),
    "receiver deleted by a Configurator argument":
        ("c = zept.Configurator(STUB)", "c.zeptcl_init(Deleting(c))", "", "Configurator"),
    "receiver deleted by a Recorder argument":
        ("r = zept.Recorder(STUB)", "r.zeptrl_write(Deleting(r), 5)", "", "Recorder"),
    "record argument deleted by a later argument":
        ("d = zept.Decoder(STUB); msg = zept.zeptdl_msg()",
         "d.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BASIC, Deleting(msg), zept.zeptdl_msg_str())",
         "", "zeptdl_msg"),
    "deleted range as a list item":
        ("tq = zept.zeptcl_dtu_ctrl_tq(); keep = zept.zctrl_addr_range_st(); keep.start = 7; "
         "tq.ar_data = [keep]",
         "tq.ar_data = [keep, gone(zept.zctrl_addr_range_st)]",
         "print([r.start for r in tq.ar_data])", "zctrl_addr_range_st"),
    "deleted copyable record assigned to a field":
        ("trig = zept.zeptcl_dtu_ctrl_trig_st(); trig.ar.start = 7",
         "trig.ar = gone(zept.zctrl_addr_range_st)", "print(trig.ar.start)",
         "zctrl_addr_range_st"),
    "deleted reference record assigned to a field":
        ("lane = zept.zctrl_otgb16_ctrl(); lane.param.num_param = 7",
         "lane.param = gone(zept.zctrl_otgb_param)", "print(lane.param.num_param)",
         "zctrl_otgb_param"),
    "owner deleted by reading the assigned sequence":
        ("tq = zept.zeptcl_dtu_ctrl_tq()",
         "tq.ar_data = DeletingSequence(tq, zept.zctrl_addr_range_st())", "",
         "zeptcl_dtu_ctrl_tq"),
    "parent of a view deleted by reading the assigned sequence":
        ("dtu = zept.zeptcl_dtu_ctrl(); tq = dtu.tq",
         "tq.ar_data = DeletingSequence(dtu, zept.zctrl_addr_range_st())", "",
         "zeptcl_dtu_ctrl_tq"),
    "owner deleted by the assigned integer":
        ("msg = zept.zeptdl_msg()", "msg.index = Deleting(msg)", "", "zeptdl_msg"),
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_deleted_object_raises(case):
    setup, statement, after, type_name = CASES[case]
    out = run_isolated(CHILD.format(setup=setup, statement=statement, after=after))
    lines = out.splitlines()
    assert lines[0] == f"Internal C++ object (__zept_lib.{type_name}) already deleted."
    if after:
        assert lines[1:] == ["[7]" if "ar_data" in statement else "7"]
