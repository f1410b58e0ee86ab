"""Objects deleted with shiboken2.delete while a method call or an assignment converts its arguments
(by the script code that a conversion runs), or before they are passed: the runtime's
deleted-object RuntimeError, no library call, and an attribute that keeps its value. Each case runs
in its own interpreter; every delete is checked to have taken effect."""
import pytest

from isolated import run_isolated

CHILD = """
import os
STUB = os.environ["ZEPT_STUB_LIB"]

def delete(obj):
    shiboken2.delete(obj)
    assert not shiboken2.isValid(obj), "the runtime ignored the delete"

class Deleting:
    # An integer whose conversion deletes the given objects.
    def __init__(self, *victims):
        self.victims = victims
    def __index__(self):
        for victim in self.victims:
            delete(victim)
        return 1

class DeletingSequence:
    # A sequence of one item whose first read deletes `victim`.
    def __init__(self, victim, item):
        self.victim, self.item = victim, item
    def __getitem__(self, index):
        if index:
            raise IndexError(index)
        delete(self.victim)
        return self.item

class DeletingRange(zept.zctrl_addr_range_st):
    # A record of the module that is also an integer: its conversion deletes the given objects.
    def __init__(self, *victims):
        super().__init__()
        self.victims = victims
    def __index__(self):
        for victim in self.victims:
            delete(victim)
        return 7

def gone(make):
    obj = make()
    delete(obj)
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
    # An integer-like record of the module is taken by its integer value before the owner is
    # checked, on every integer width, through a view, and as an item of a list of numbers.
    "owner deleted by an integer-like record (uint32_t)":
        ("r = zept.zctrl_addr_range_st()", "r.start = DeletingRange(r)", "",
         "zctrl_addr_range_st"),
    "owner deleted by an integer-like record (uint16_t)":
        ("lane = zept.zctrl_otgb16_ctrl()", "lane.instance = DeletingRange(lane)", "",
         "zctrl_otgb16_ctrl"),
    "owner deleted by an integer-like record (C int)":
        ("msg = zept.zeptdl_msg()", "msg.msg_type = DeletingRange(msg)", "", "zeptdl_msg"),
    "parent of a view deleted by an integer-like record (uint64_t)":
        ("d = zept.zeptcl_dtu_ctrl(); v = d.trig.dr", "v.mask = DeletingRange(d)", "",
         "zctrl_data_range_st"),
    "owner deleted by an integer-like record among list items":
        ("p = zept.zctrl_otgb_param()", "p.value = [1, DeletingRange(p), 3]", "",
         "zctrl_otgb_param"),
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_deleted_object_raises(case):
    setup, statement, after, type_name = CASES[case]
    out = run_isolated(CHILD.format(setup=setup, statement=statement, after=after))
    lines = out.splitlines()
    assert lines[0] == f"Internal C++ object (__zept_lib.{type_name}) already deleted."
    if after:
        assert lines[1:] == ["[7]" if "ar_data" in statement else "7"]


# The `void` parameters that take the runtime's void-pointer conversion: the call, with {v} for the
# parameter and {n} for an integer argument before it (None where no integer comes before it).
# Every other `void` argument is a buffer large enough for what the method asks.
VOID_PARAMETERS = {
    "Recorder num_devices": 'r.zeptrl_qry_num_devices("", {n}, {v})',
    "Recorder set_trace_buf trace_buf": None,
    "Recorder get_data_from_fifo trace_buf": None,
    "Recorder get_data_from_fifo trace_size_kb": "r.zeptrl_get_data_from_fifo(B(), {n}, {v})",
    "Recorder recstate": None,
    "Recorder read value": "r.zeptrl_read({n}, {v})",
    "Recorder read_block data": "r.zeptrl_read_block({n}, {v}, 4, B())",
    "Recorder read_block num_bytes_ok": "r.zeptrl_read_block({n}, B(), 4, {v})",
    "Recorder write_block data": "r.zeptrl_write_block({n}, {v}, 4, B())",
    "Recorder write_block num_bytes_ok": "r.zeptrl_write_block({n}, B(), 4, {v})",
    "Recorder read_list addr": None,
    "Recorder read_list value": None,
    "Recorder read_list num_ok": "r.zeptrl_read_list(B(), B(), {n}, {v})",
    "Recorder write_list addr": None,
    "Recorder write_list value": None,
    "Recorder write_list num_ok": "r.zeptrl_write_list(B(), B(), {n}, {v})",
    "Recorder frequency_hz": None,
    "Recorder max_deviation_hz": None,
    "Recorder cpu0_is_running": None,
    "Configurator get_tg param": None,
    "Configurator set_tg param": None,
}
# The calls where the parameter is given directly ({v} only).
DIRECT_CALLS = {
    "Recorder set_trace_buf trace_buf": "r.zeptrl_set_trace_buf({v}, 0)",
    "Recorder get_data_from_fifo trace_buf": "r.zeptrl_get_data_from_fifo({v}, 0, B())",
    "Recorder recstate": "r.zeptrl_get_recstate({v}, zept.zeptrl_trace_state_st())",
    "Recorder read_list addr": "r.zeptrl_read_list({v}, B(), 1, B())",
    "Recorder read_list value": "r.zeptrl_read_list(B(), {v}, 1, B())",
    "Recorder write_list addr": "r.zeptrl_write_list({v}, B(), 1, B())",
    "Recorder write_list value": "r.zeptrl_write_list(B(), {v}, 1, B())",
    "Recorder frequency_hz": "r.zeptrl_zept_frequency_measurement({v}, B(), B())",
    "Recorder max_deviation_hz": "r.zeptrl_zept_frequency_measurement(B(), {v}, B())",
    "Recorder cpu0_is_running": "r.zeptrl_zept_frequency_measurement(B(), B(), {v})",
    "Configurator get_tg param":
        "c.zeptcl_get_tg(zept.ZEPTCL_TGT_RESET, {v}, zept.ZCTRL_TGACT_DISABLED)",
    "Configurator set_tg param":
        "c.zeptcl_set_tg(zept.ZEPTCL_TGT_RESET, {v}, zept.ZCTRL_TGACT_DISABLED)",
}
VOID_CASES = [(name, "directly") for name in VOID_PARAMETERS] + \
    [(name, "by an earlier argument") for name, call in VOID_PARAMETERS.items() if call]

VOID_CHILD = """
import ctypes, os
STUB = os.environ["ZEPT_STUB_LIB"]
stub = ctypes.CDLL(STUB)
r, c = zept.Recorder(STUB), zept.Configurator(STUB)

def B():
    return bytearray(64)

{statement_setup}
before = stub.stub_calls()
try:
    {statement}
    print("no error")
except RuntimeError as error:
    print(error)
print("library calls:", stub.stub_calls() - before)
"""


def test_the_void_table_covers_21_parameters():
    assert len(VOID_PARAMETERS) == 21
    assert {name for name, call in VOID_PARAMETERS.items() if call is None} == set(DIRECT_CALLS)


@pytest.mark.parametrize("name,how", VOID_CASES)
def test_deleted_object_as_a_void_argument(name, how):
    if how == "directly":
        call = DIRECT_CALLS.get(name) or VOID_PARAMETERS[name]
        setup = "victim = gone(zept.zeptrl_cplty_st)"
        statement = call.format(v="victim", n="1")
    else:
        setup = "victim = zept.zeptrl_cplty_st()"
        statement = VOID_PARAMETERS[name].format(v="victim", n="Deleting(victim)")
    child = CHILD.split("{setup}")[0] + VOID_CHILD.format(statement_setup=setup,
                                                          statement=statement)
    out = run_isolated(child)
    assert out.splitlines() == ["Internal C++ object (__zept_lib.zeptrl_cplty_st) already deleted.",
                                "library calls: 0"]


def test_no_collection_runs_while_a_list_attribute_is_read():
    # A finaliser that deletes the list's owner, which a collection set off by the objects the
    # read makes would run in the middle of the read: every allocation collects here.
    out = run_isolated(CHILD.split("{setup}")[0], """
        import gc
        tq = zept.zeptcl_dtu_ctrl_tq()
        tq.ar_data = [zept.zctrl_addr_range_st() for _ in range(8)]

        class DeletesOwner:
            def __del__(self):
                delete(tq)

        garbage = DeletesOwner()
        garbage.cycle = garbage
        del garbage
        gc.set_threshold(1)
        print(len(tq.ar_data))
        gc.set_threshold(700)
        gc.collect()
        print(shiboken2.isValid(tq))
        """)
    assert out.splitlines() == ["8", "False"]
