"""An owner deleted or dropped while another thread releases the items of its record lists (the old
items of an assignment, a getter or a copy), with weak-reference callbacks on those items that let
other threads run: in an order forced with events, and as threads racing for a while. Neither the
invalidation of the owner's children nor the release of the items runs script code while it walks
the objects, so neither thread touches an object that the other freed. Each case runs in its own
interpreter whose objects are freed through the C allocator with Python's debug hooks, so that a
freed object read afterwards faults at once."""
import pytest

from isolated import run_isolated
from owner_objects import CONFIGURATOR, lane_views

# The order, forced with events: the releasing thread ("releaser") runs its statement; the first
# callback it runs hands over to the other thread ("ender"), which deletes or drops the owner, and
# waits for the ender's turn to be over.
# - ender_pauses: the ender's turn is over when it runs its first callback (an item that the
#   owner's end lets go of), which waits until the releaser has finished: so the releaser frees
#   what it has left to free while the ender is in the middle of its walk over the owner's
#   children, when that walk runs script code;
# - otherwise the ender's turn is over when the owner has ended: so the ender frees the owner's
#   objects while the releaser is in the middle of its walk over an item's views, when that walk
#   runs script code.
# Either way, once the owner ended, the release goes on.
ORDERED = """
import threading, weakref
ENDER_PAUSES = {ender_pauses}
handed_over, turn_over, released = (threading.Event() for _ in range(3))
first_callback = set()

def callback(_):
    me = threading.current_thread().name
    if me in first_callback:
        return
    first_callback.add(me)
    if me == "releaser":
        handed_over.set()
        turn_over.wait(10)
    elif me == "ender" and ENDER_PAUSES:
        turn_over.set()
        released.wait(10)

{setup}
# The objects read once (so that they are the owner's children, or their views) and then left
# to the owner alone, each with a callback.
watched = [weakref.ref(obj, callback) for obj in {watched}]
outcome = []

def release():
    try:
        result = {release}
        outcome.append("released" if result is None else str(int(result)))
    except RuntimeError as error:
        outcome.append(str(error))
    released.set()

def end():
    if handed_over.wait(10):
        {end}
    turn_over.set()

threads = [threading.Thread(target=release, name="releaser"),
           threading.Thread(target=end, name="ender")]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
print(outcome[0], handed_over.is_set())
print(sum(ref() is None for ref in watched), len(watched))
"""

THREE_RANGES = "[zept.zctrl_addr_range_st() for _ in range(3)]"
THREE_LANES = "[zept.zctrl_otgb16_ctrl() for _ in range(3)]"
LANE_VIEWS = lane_views("holder[0]")

# road: (set-up that puts the owner in holder[0], the objects watched, the releasing statement (an
# assignment, whose result is None, or a getter), how the owner ends, whether the ender pauses)
ROADS = {
    "ar_ip assigned, owner deleted": (
        f"holder = [zept.zeptcl_ptu_ctrl()]\nholder[0].ar_ip = {THREE_RANGES}",
        "holder[0].ar_ip", "setattr(holder[0], 'ar_ip', [zept.zctrl_addr_range_st()] * 2)",
        "shiboken2.delete(holder[0])", True),
    "ar_ip by the getter, owner deleted": (
        f"holder = [zept.zeptcl_ptu_ctrl()]\nholder[0].ar_ip = {THREE_RANGES}",
        "holder[0].ar_ip", "cfg.zeptcl_get_ptu_ctrl(cpu0, holder[0])",
        "shiboken2.delete(holder[0])", True),
    "ar_data of a view assigned, owner deleted": (
        f"holder = [zept.zeptcl_dtu_ctrl()]\nholder[0].tq.ar_data = {THREE_RANGES}",
        "holder[0].tq.ar_data",
        "setattr(holder[0].tq, 'ar_data', [zept.zctrl_addr_range_st()] * 2)",
        "shiboken2.delete(holder[0])", True),
    "ar_data of a view by the getter, owner deleted": (
        f"holder = [zept.zeptcl_dtu_ctrl()]\nholder[0].tq.ar_data = {THREE_RANGES}",
        "holder[0].tq.ar_data", "cfg.zeptcl_get_dtu_ctrl(spb, holder[0])",
        "shiboken2.delete(holder[0])", True),
    "tq copied over, owner deleted": (
        f"holder = [zept.zeptcl_dtu_ctrl()]\nholder[0].tq.ar_data = {THREE_RANGES}\n"
        "other = zept.zeptcl_dtu_ctrl()\nother.tq.ar_data = [zept.zctrl_addr_range_st()] * 2",
        "holder[0].tq.ar_data", "setattr(holder[0], 'tq', other.tq)",
        "shiboken2.delete(holder[0])", True),
    "ar_data of a held view assigned, owner dropped": (
        f"holder = [zept.zeptcl_dtu_ctrl()]\nholder[0].tq.ar_data = {THREE_RANGES}\n"
        "tq = holder[0].tq",
        "tq.ar_data", "setattr(tq, 'ar_data', [zept.zctrl_addr_range_st()] * 2)",
        "holder.clear()", True),
    "otgb16 assigned, owner deleted": (
        f"holder = [zept.zctrl_otgb_ctrl()]\nholder[0].otgb16 = {THREE_LANES}",
        "holder[0].otgb16", "setattr(holder[0], 'otgb16', [zept.zctrl_otgb16_ctrl()] * 2)",
        "shiboken2.delete(holder[0])", True),
    "views of otgb16 lanes assigned, owner deleted": (
        f"holder = [zept.zctrl_otgb_ctrl()]\nholder[0].otgb16 = {THREE_LANES}",
        LANE_VIEWS, "setattr(holder[0], 'otgb16', [zept.zctrl_otgb16_ctrl()] * 2)",
        "shiboken2.delete(holder[0])", False),
    "views of otgb16 lanes by the getter, owner deleted": (
        f"holder = [zept.zctrl_otgb_ctrl()]\nholder[0].otgb16 = {THREE_LANES}",
        LANE_VIEWS, "cfg.zeptcl_get_otgb_ctrl(holder[0])", "shiboken2.delete(holder[0])", False),
}


@pytest.mark.parametrize("road", sorted(ROADS))
def test_owner_ended_while_another_thread_releases_its_items(road):
    setup, watched, release, end, ender_pauses = ROADS[road]
    script = ORDERED.format(setup=setup, watched=watched, release=release, end=end,
                            ender_pauses=ender_pauses)
    out = run_isolated(CONFIGURATOR, script, python_malloc="malloc_debug", timeout=60)
    lines = out.splitlines()
    # The release completed (its records were written before any item was let go), the owner
    # ended in the middle of it, and every watched object went.
    assert lines[0] in ("released True", "0 True"), out
    dead, count = lines[1].split()
    assert dead == count, out


# The script of the crash, in rounds bounded in time: four owners with two ranges each in a pool;
# two threads replace the list of an owner taken at random, one reads an owner's list and hangs a
# callback that lets other threads run on its first item, and one takes owners out of the pool
# (under a lock, so each is deleted once) and deletes them. With CHILD_DELETES, a fifth thread
# deletes a view or an item of an owner taken at random (shiboken2.delete of an object whose record
# is the owner's).
RACE = """
import random, sys, threading, time, weakref
sys.setswitchinterval(0.0005)
source = zept.zeptcl_dtu_ctrl()
source.tq.ar_data = [zept.zctrl_addr_range_st()] * 2
CHILD_DELETES = {child_deletes}
failures = []
threading.excepthook = lambda args: failures.append(repr(args.exc_value))

def fresh():
    {fresh}
    return o

def yielding(_):
    time.sleep(0)

for _ in range(3):
    pool = [fresh() for _ in range(4)]
    lock = threading.Lock()
    refs = []
    stop = time.monotonic() + 1

    def pick():
        with lock:
            return random.choice(pool)

    def replacer():
        while time.monotonic() < stop:
            try:
                o = pick()
                {replace}
            except RuntimeError:
                pass

    def reader():
        while time.monotonic() < stop:
            try:
                o = pick()
                refs.append(weakref.ref({items}[0], yielding))
            except RuntimeError:
                pass
            del refs[:-100]

    def deleter():
        while time.monotonic() < stop:
            with lock:
                i = random.randrange(len(pool))
                owner, pool[i] = pool[i], fresh()
            shiboken2.delete(owner)
            del owner

    def child_deleter():
        while time.monotonic() < stop:
            try:
                o = pick()
                shiboken2.delete({child})
            except RuntimeError:
                pass

    runs = (replacer, replacer, reader, deleter) + ((child_deleter,) if CHILD_DELETES else ())
    threads = [threading.Thread(target=run) for run in runs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
print(failures or "done")
"""

# variant: (statements that make an owner `o`, the statement that replaces its list, its list)
RACE_VARIANTS = {
    "ar_ip assigned": ("o = zept.zeptcl_ptu_ctrl()\n    o.ar_ip = [zept.zctrl_addr_range_st()] * 2",
                       "o.ar_ip = [zept.zctrl_addr_range_st()] * 2", "o.ar_ip"),
    "ar_ip by the getter": ("o = zept.zeptcl_ptu_ctrl()\n    cfg.zeptcl_get_ptu_ctrl(cpu0, o)",
                            "cfg.zeptcl_get_ptu_ctrl(cpu0, o)", "o.ar_ip"),
    "ar_data by the getter": ("o = zept.zeptcl_dtu_ctrl()\n    cfg.zeptcl_get_dtu_ctrl(spb, o)",
                              "cfg.zeptcl_get_dtu_ctrl(spb, o)", "o.tq.ar_data"),
    "otgb16 by the getter": ("o = zept.zctrl_otgb_ctrl()\n    cfg.zeptcl_get_otgb_ctrl(o)",
                             "cfg.zeptcl_get_otgb_ctrl(o)", "o.otgb16"),
    "tq copied over": ("o = zept.zeptcl_dtu_ctrl()\n    o.tq = source.tq", "o.tq = source.tq",
                       "o.tq.ar_data"),
}


@pytest.mark.parametrize("variant", sorted(RACE_VARIANTS))
def test_owners_deleted_while_threads_replace_and_read_their_lists(variant):
    fresh, replace, items = RACE_VARIANTS[variant]
    out = run_isolated(CONFIGURATOR, RACE.format(fresh=fresh, replace=replace, items=items,
                                                 child="None", child_deletes=False),
                       python_malloc="malloc_debug", timeout=120)
    assert out == "done\n"


# variant: (the variant of the script above, the object of the owner `o` that the fifth thread
# deletes)
CHILD_VARIANTS = {
    "ar_ip item, ar_ip assigned": ("ar_ip assigned", "o.ar_ip[0]"),
    "ar_data item, ar_data by the getter": ("ar_data by the getter", "o.tq.ar_data[1]"),
    "tq view, tq copied over": ("tq copied over", "o.tq"),
    "view of a lane, otgb16 by the getter": ("otgb16 by the getter", "o.otgb16[0].param"),
}


@pytest.mark.parametrize("variant", sorted(CHILD_VARIANTS))
def test_views_and_items_deleted_while_threads_replace_and_end_their_owners(variant):
    race, child = CHILD_VARIANTS[variant]
    fresh, replace, items = RACE_VARIANTS[race]
    out = run_isolated(CONFIGURATOR, RACE.format(fresh=fresh, replace=replace, items=items,
                                                 child=child, child_deletes=True),
                       python_malloc="malloc_debug", timeout=120)
    assert out == "done\n"
