"""Script code that runs in the middle of a list assignment or of a list's release: a collection
set off by the assignment's own allocations (its finalisers delete the owner, in this thread or
let another thread delete it), and weak-reference callbacks of the released items that call the
getter again or assign the same list. The assignment completes before the delete or raises
RuntimeError, and no freed record is ever referenced. Each case runs in its own interpreter."""
import pytest

from isolated import run_isolated

# attribute: (the owner, a view path to the list's record or "" for the owner itself, three items)
LISTS = {
    "ar_data": ("zept.zeptcl_dtu_ctrl()", ".tq",
                "[zept.zctrl_addr_range_st() for _ in range(3)]"),
    "ar_ip": ("zept.zeptcl_ptu_ctrl()", "", "[zept.zctrl_addr_range_st() for _ in range(3)]"),
    "otgb16": ("zept.zctrl_otgb_ctrl()", "", "[zept.zctrl_otgb16_ctrl() for _ in range(3)]"),
    "value": ("zept.zctrl_otgb_param()", "", "(1, 2, 3)"),
}

COLLECTION_IN_THIS_THREAD = """
import gc
holder = [{owner}]
items = {items}
assigning = []
starts = []
deleted = []

def delete_owner(phase, info):
    # Deletes the owner at the chosen start of a collection within the assignment statement.
    if phase != "start" or not assigning or deleted:
        return
    starts.append(1)
    if len(starts) == assigning[0] and shiboken2.isValid(holder[0]):
        deleted.append(1)
        shiboken2.delete(holder[0])

gc.callbacks.append(delete_owner)
outcomes = set()
written_after_delete = 0
for round in range(30):
    holder[:] = [{owner}]
    target = holder[0]{view}
    starts.clear()
    deleted.clear()
    gc.set_threshold(1, 1, 1)
    assigning.append(round % 6 + 1)
    try:
        target.{attr} = items
        outcome = "assigned"
    except RuntimeError:
        outcome = "refused"
    assigning.clear()
    gc.set_threshold(700, 10, 10)
    outcomes.add(outcome)
    # Deleted within the statement: only before the write, which then refuses.
    if deleted and outcome == "assigned":
        written_after_delete += 1
gc.callbacks.remove(delete_owner)
print(written_after_delete, sorted(outcomes))
"""


@pytest.mark.parametrize("attr", sorted(LISTS))
def test_collection_during_an_assignment_in_this_thread(attr):
    owner, view, items = LISTS[attr]
    out = run_isolated(COLLECTION_IN_THIS_THREAD.format(owner=owner, view=view, items=items,
                                                        attr=attr))
    # Every assignment completed before a delete (the collector is off while it writes) or met the
    # deleted owner and was refused; none went on writing after the owner was deleted.
    written, _, outcomes = out.strip().partition(" ")
    assert written == "0", out
    assert outcomes in ("['assigned']", "['refused']", "['assigned', 'refused']"), out


COLLECTION_LETS_ANOTHER_THREAD_DELETE = """
import gc
import threading
import time

holder = [{owner}]
items = {items}
go = threading.Event()
stop = threading.Event()

class ReleasesTheLock:
    # A garbage cycle whose finaliser lets the other thread run.
    def __del__(self):
        go.set()
        time.sleep(0.01)

def deleter():
    while not stop.is_set():
        if go.wait(0.05):
            go.clear()
            if holder:
                holder.clear()

thread = threading.Thread(target=deleter)
thread.start()
gc.set_threshold(1, 1, 1)
outcomes = set()
for _ in range(40):
    holder[:] = [{owner}]
    target = holder[0]{view}
    garbage = ReleasesTheLock()
    garbage.cycle = garbage
    del garbage
    try:
        target.{attr} = items
        outcomes.add("assigned")
    except RuntimeError:
        outcomes.add("refused")
    del target
stop.set()
thread.join()
gc.set_threshold(700, 10, 10)
print("done")
"""


@pytest.mark.parametrize("attr", sorted(LISTS))
def test_collection_during_an_assignment_lets_another_thread_delete(attr):
    owner, view, items = LISTS[attr]
    out = run_isolated(COLLECTION_LETS_ANOTHER_THREAD_DELETE.format(owner=owner, view=view,
                                                                    items=items, attr=attr))
    assert out == "done\n"


# A weak-reference callback on an item of a list that the configurator's getter releases calls the
# getter again for the same object, or an item's callback assigns the list while an assignment
# releases it: the inner call completes, the list ends as one of the two results.
REENTRANT = """
import os
import weakref
cfg = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_LIB"])
assert cfg.zeptcl_lib_init(3) == zept.ZEPTL_RET_SUCCESS
assert cfg.zeptcl_init(0x001E9083) == zept.ZEPTL_RET_SUCCESS
spb, otgb = zept.ZCTRL_OPOINT_SPB, zept.ZCTRL_OPOINT_OTGB
for point in (spb, otgb):
    assert cfg.zeptcl_setup_opoint(point) == zept.ZEPTL_RET_SUCCESS
calls = []
"""

REENTRANT_CASES = {
    "getter again from a range's callback": """
        d = zept.zeptcl_dtu_ctrl()
        cfg.zeptcl_get_dtu_ctrl(spb, d)
        def again(_):
            calls.append(1)
            cfg.zeptcl_get_dtu_ctrl(spb, d)
        w = weakref.ref(d.tq.ar_data[0], again)
        cfg.zeptcl_get_dtu_ctrl(spb, d)
        print(len(calls), [(r.ctrl, r.start, r.end) for r in d.tq.ar_data])
        """,
    "getter again from a lane's callback": """
        o = zept.zctrl_otgb_ctrl()
        cfg.zeptcl_get_otgb_ctrl(o)
        def again(_):
            calls.append(1)
            cfg.zeptcl_get_otgb_ctrl(o)
        w = weakref.ref(o.otgb16[0], again)
        cfg.zeptcl_get_otgb_ctrl(o)
        print(len(calls), [lane.instance for lane in o.otgb16])
        """,
    "assignment from a lane's callback": """
        o = zept.zctrl_otgb_ctrl()
        first = zept.zctrl_otgb16_ctrl()
        first.instance = 9
        o.otgb16 = [first]
        lane = zept.zctrl_otgb16_ctrl()
        lane.instance = 5
        def assign(_):
            calls.append(1)
            o.otgb16 = [lane]
        w = weakref.ref(o.otgb16[0], assign)
        three = [zept.zctrl_otgb16_ctrl() for _ in range(3)]
        for n, item in enumerate(three):
            item.instance = n + 1
        o.otgb16 = three
        print(len(calls), [item.instance for item in o.otgb16])
        """,
}


@pytest.mark.parametrize("case", sorted(REENTRANT_CASES))
def test_callback_that_reenters_while_a_list_is_released(case):
    out = run_isolated(REENTRANT, REENTRANT_CASES[case])
    count, _, rest = out.strip().partition(" ")
    assert count == "1"
    if case == "assignment from a lane's callback":
        assert rest in ("[5]", "[1, 2, 3]")
    elif case == "getter again from a lane's callback":
        assert rest == "[0, 0]"
    else:
        assert rest.startswith("[(") and rest.count("(") == 2


# A getter of the configurator whose release of the old items runs a weak-reference callback that
# assigns the same list: the getter's records are complete before any old item goes, so the list
# ends as exactly the assigned items (the callback runs last), never mixed and never written after
# the callback.
# list: (the owner, the view to the list's record, the getter, the item type, an integer field)
GETTERS = {
    "ar_data": ("zept.zeptcl_dtu_ctrl()", ".tq", "cfg.zeptcl_get_dtu_ctrl(spb, {o})",
                "zept.zctrl_addr_range_st", "start"),
    "ar_ip": ("zept.zeptcl_ptu_ctrl()", "", "cfg.zeptcl_get_ptu_ctrl(cpu0, {o})",
              "zept.zctrl_addr_range_st", "start"),
    "otgb16": ("zept.zctrl_otgb_ctrl()", "", "cfg.zeptcl_get_otgb_ctrl({o})",
               "zept.zctrl_otgb16_ctrl", "instance"),
}

GETTER_PRELUDE = REENTRANT + """
cpu0 = zept.ZCTRL_OPOINT_CPU0
assert cfg.zeptcl_setup_opoint(cpu0) == zept.ZEPTL_RET_SUCCESS
"""

GETTER_RELEASE_ASSIGNS = """
getter_read = {owner}
assert {get_read} == zept.ZEPTL_RET_SUCCESS
from_getter = [item.{field} for item in getter_read{view}.{attr}]
o = {owner}
assert {get_o} == zept.ZEPTL_RET_SUCCESS
assigned = []
for n in range({count}):
    item = {item}()
    item.{field} = 100 + n
    assigned.append(item)

def assign(_):
    calls.append(1)
    o{view}.{attr} = assigned

w = weakref.ref(o{view}.{attr}[0], assign)
code = {get_o}
now = [item.{field} for item in o{view}.{attr}]
print(len(calls), int(code), now == [100 + n for n in range({count})], now == from_getter)
"""


@pytest.mark.parametrize("count", [0, 1, 3])
@pytest.mark.parametrize("attr", sorted(GETTERS))
def test_getter_whose_release_assigns_the_list(attr, count):
    owner, view, get, item, field = GETTERS[attr]
    out = run_isolated(GETTER_PRELUDE, GETTER_RELEASE_ASSIGNS.format(
        owner=owner, view=view, get_read=get.format(o="getter_read"), get_o=get.format(o="o"),
        item=item, field=field, attr=attr, count=count))
    # The callback ran once, after the getter's records were complete: the assigned items.
    assert out.split() == ["1", "0", "True", "False"], out


GETTER_RELEASE_LETS_ANOTHER_THREAD_DELETE = """
import threading
o = {owner}
assert {get} == zept.ZEPTL_RET_SUCCESS
release_runs, deleted = threading.Event(), threading.Event()

def deleter():
    if release_runs.wait(60):
        shiboken2.delete(o)
        deleted.set()

def wait_for_the_delete(_):
    release_runs.set()
    assert deleted.wait(60), "the other thread never deleted the owner"

thread = threading.Thread(target=deleter)
thread.start()
w = weakref.ref(o{view}.{attr}[0], wait_for_the_delete)
try:
    print(int({get}))
except RuntimeError as error:
    print(error)
thread.join()
print(shiboken2.isValid(o))
"""


@pytest.mark.parametrize("attr", sorted(GETTERS))
def test_getter_whose_release_lets_another_thread_delete_the_owner(attr):
    owner, view, get, _, _ = GETTERS[attr]
    out = run_isolated(GETTER_PRELUDE, GETTER_RELEASE_LETS_ANOTHER_THREAD_DELETE.format(
        owner=owner, view=view, get=get.format(o="o"), attr=attr))
    # The getter completed before its release let the other thread run; nothing wrote the deleted
    # owner afterwards.
    assert out.splitlines() == ["0", "False"]


# A weak-reference callback on an item that a getter releases waits for another thread, which
# calls into the same library (through another object bound to the same file, which shares the
# library's lock): the getter has let go of the library before it lets go of the items, so the
# other call runs at once (a bounded wait; before that it waited for the getter, which waited for
# the callback).
GETTER_RELEASE_WAITS_FOR_ANOTHER_CALL = """
import threading
o = {owner}
assert {get} == zept.ZEPTL_RET_SUCCESS
other = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_LIB"])
calls_done, threads = [], []

def wait_for_a_call_into_the_library(_):
    thread = threading.Thread(target=lambda: calls_done.append(other.zeptcl_get_error()))
    threads.append(thread)
    thread.start()
    thread.join(10)
    calls.append(thread.is_alive())

w = weakref.ref(o{view}.{attr}[0], wait_for_a_call_into_the_library)
code = {get}
threads[0].join()
print(int(code), calls, len(calls_done))
"""


@pytest.mark.parametrize("attr", sorted(GETTERS))
def test_release_callback_that_waits_for_a_call_into_the_same_library(attr):
    owner, view, get, _, _ = GETTERS[attr]
    out = run_isolated(GETTER_PRELUDE, GETTER_RELEASE_WAITS_FOR_ANOTHER_CALL.format(
        owner=owner, view=view, get=get.format(o="o"), attr=attr))
    # The callback ran once and found the other call done.
    assert out.split() == ["0", "[False]", "1"], out
