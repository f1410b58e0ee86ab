"""The module's own code when the memory runs out: an interpreter with failing allocations
preloaded (failing_allocations_preload.cpp) makes one allocation of the module's C++ code, its
runtime or Qt fail, or that one and every later one, for each allocation of a step in turn. The step
raises MemoryError (a method of a class: MemoryError, or RuntimeError "std::bad_alloc" where the
generated call's catch makes it) and leaves the object as it was, or completes as with memory; the
interpreter goes on. Each case runs in its own interpreter. The sanitizer builds bring their own
allocator, which the preloaded one cannot replace."""
import os

import pytest

from isolated import run_isolated
from owner_objects import RECORDER_CONNECTED

pytestmark = pytest.mark.skipif("ASAN_OPTIONS" in os.environ or "TSAN_OPTIONS" in os.environ,
                                reason="the sanitizer's allocator cannot be replaced")

SWEEP = """
import ctypes
shim = ctypes.CDLL(None)
shim.zept_fail_allocations.argtypes = [ctypes.c_uint64, ctypes.c_int]
shim.zept_stop_failing_allocations.restype = ctypes.c_uint64

def sweep(prepare, step, read):
    '''Runs `step` once with memory, then with each of its allocations failing; returns the
    outcomes that are neither the result with memory nor MemoryError with the object as before.'''
    prepare()
    before = read()
    shim.zept_fail_allocations(0, 0)
    step()
    count = shim.zept_stop_failing_allocations()
    after = read()
    wrong = []
    for n in range(1, count + 1):
        for exhausted in (0, 1):
            prepare()
            shim.zept_fail_allocations(n, exhausted)
            try:
                step()
                outcome = "done"
            except MemoryError:
                outcome = "MemoryError"
            except RuntimeError as error:
                outcome = "RuntimeError " + str(error)
            finally:
                shim.zept_stop_failing_allocations()
            value = read()
            if not ((outcome == "done" and value == after) or
                    (outcome in ALLOWED and value == before)):
                wrong.append((n, exhausted, outcome, value))
    return count, wrong
"""

RANGES = """
def ranges(*starts):
    out = []
    for start in starts:
        r = zept.zctrl_addr_range_st()
        r.start = start
        out.append(r)
    return out
"""

# case: (code before the sweep, prepare, step, read, the failures a step may raise besides
# MemoryError)
CASES = {
    "a list of ranges assigned": (
        RANGES + "ptu = zept.zeptcl_ptu_ctrl()\ngiven = ranges(1, 2, 3)\n",
        "ptu.ar_ip = ranges(7)", "ptu.ar_ip = given", "[r.start for r in ptu.ar_ip]", ()),
    "a list of lanes assigned": (
        "otgb = zept.zctrl_otgb_ctrl()\nlanes = [zept.zctrl_otgb16_ctrl() for _ in range(3)]\n"
        "for i, lane in enumerate(lanes): lane.instance = i + 1\n",
        "otgb.otgb16 = []", "otgb.otgb16 = lanes", "[lane.instance for lane in otgb.otgb16]", ()),
    "a list of numbers assigned": (
        "param = zept.zctrl_otgb_param()\n",
        "param.value = [9]", "param.value = [1, 2, 3, 4]", "list(param.value)", ()),
    "a list of ranges read": (
        RANGES + "ptu = zept.zeptcl_ptu_ctrl()\nptu.ar_ip = ranges(4, 5)\nread_back = []\n",
        "read_back.clear()", "read_back.append([r.start for r in ptu.ar_ip])",
        "list(read_back)", ()),
    "a record with a list copied into a field": (
        RANGES + "dtu = zept.zeptcl_dtu_ctrl()\nsource = zept.zeptcl_dtu_ctrl_tq()\n"
        "source.ar_data = ranges(1, 2)\nsource.obdtm = zept.ZCTRL_OBDTM_ADRW\n",
        "dtu.tq = zept.zeptcl_dtu_ctrl_tq()", "dtu.tq = source",
        "([r.start for r in dtu.tq.ar_data], int(dtu.tq.obdtm))", ()),
    "a message record made": (
        "made = []\n", "made.clear()", "made.append(zept.zeptdl_msg())",
        "[m.index for m in made]", ()),
    "a text record made": (
        "made = []\n", "made.clear()", "made.append(zept.zeptdl_msg_str())",
        "[m.time_a for m in made]", ()),
    "a decoder made": (
        "made = []\n", "made.clear()",
        "made.append(zept.Decoder(os.environ['ZEPT_DECODER_LIB']))",
        "[d.lib_loaded() for d in made]", ()),
    # The buffers of a Decoder's `void` arguments (the stand-in library writes nothing).
    "a buffer argument converted": (
        "decoder = zept.Decoder(os.environ['ZEPT_STUB_LIB'])\nfound = []\n"
        "name, start, size = bytearray(8), bytearray(4), bytearray(4)\n",
        "found.clear()", "found.append(decoder.zeptdl_get_code_symbol(192, 4, name, start, size))",
        "(list(found), bytes(name), bytes(start), bytes(size))", ()),
    # The buffer that the Configurator's trigger call holds for the library.
    "a buffer held for a call": (
        "cfg = zept.Configurator(os.environ['ZEPT_STUB_LIB'])\ncodes = []\nvalue = bytearray(4)\n",
        "codes.clear()",
        "codes.append(int(cfg.zeptcl_set_tg(zept.ZEPTCL_TGT_RESET, value, "
        "zept.ZCTRL_TGACT_DISABLED)))",
        "(list(codes), bytes(value))", ()),
    # The copy of a record that the Recorder hands to the library for a call.
    "a record copied for a call": (
        "rec = zept.Recorder(os.environ['ZEPT_STUB_LIB'])\ncodes = []\n"
        "target = zept.zctrl_addr_range_st()\n",
        "codes.clear()", "codes.append(int(rec.zeptrl_read(0, target)))",
        "(list(codes), target.start)", ()),
    # A path: the bytes the file system takes (the file is not there: the library allocates
    # nothing).
    "a path converted": (
        "decoder = zept.Decoder(os.environ['ZEPT_DECODER_LIB'])\ncodes = []\n",
        "codes.clear()", "codes.append(int(decoder.zeptdl_zept_file_load('/nonexistent/t.zept')))",
        "list(codes)", ()),
    # A result that belongs to the object whose method made it: the module makes it its child.
    "a trace marker handed out": (
        "decoder = zept.Decoder(os.environ['ZEPT_STUB_LIB'])\nmarkers = []\n",
        "markers.clear()", "markers.append(decoder.zeptdl_get_trace_marker())",
        "[m.num_msg for m in markers]", ("RuntimeError std::bad_alloc",)),
    "a connection description handed out": (
        RECORDER_CONNECTED + "described = []\n",
        "described.clear()", "described.append(parent.zeptrl_device_connected())",
        "[d.device_type for d in described]", ("RuntimeError std::bad_alloc",)),
    "a configurator filling a record": (
        "cfg = zept.Configurator(os.environ['ZEPT_CONFIGURATOR_LIB'])\n"
        "cfg.zeptcl_init(0x001E9083)\ncfg.zeptcl_setup_opoint(zept.ZCTRL_OPOINT_CPU0)\n"
        "ptu = zept.zeptcl_ptu_ctrl()\n",
        "ptu.ar_ip = []", "cfg.zeptcl_get_ptu_ctrl(zept.ZCTRL_OPOINT_CPU0, ptu)",
        "(len(ptu.ar_ip), int(ptu.pobptm))", ("RuntimeError std::bad_alloc",)),
}


@pytest.mark.parametrize("case", sorted(CASES))
def test_a_step_that_runs_out_of_memory_raises_and_the_interpreter_goes_on(case):
    setup, prepare, step, read, allowed = CASES[case]
    env = os.environ.get("LD_PRELOAD")
    os.environ["LD_PRELOAD"] = os.environ["ZEPT_FAILING_ALLOCATIONS_LIB"]
    try:
        out = run_isolated("import os\n", SWEEP, f"ALLOWED = ('MemoryError',) + {allowed!r}\n",
                           setup, f"""
def prepare():
    {prepare}

def step():
    {step}

def read():
    return {read}

count, wrong = sweep(prepare, step, read)
print(count > 0, wrong)
print("the interpreter goes on")
""")
    finally:
        if env is None:
            del os.environ["LD_PRELOAD"]
        else:
            os.environ["LD_PRELOAD"] = env
    assert out.splitlines() == ["True []", "the interpreter goes on"]
