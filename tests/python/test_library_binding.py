"""Binding libraries at run time, against small stand-in libraries: the export table, unbound
functions, the interpreter lock around calls, shared state and unloading."""
import ctypes
import _ctypes
import gc
import os
import threading

import pytest

import __zept_lib as zept

STUB = os.environ["ZEPT_STUB_LIB"]
PARTIAL = os.environ["ZEPT_STUB_PARTIAL_LIB"]
CLASSES = {"Configurator": "zeptcl", "Decoder": "zeptdl", "Recorder": "zeptrl"}
# What the partial stand-in leaves out, per class: a text, a record and a code result.
MISSING = {"Configurator": "zeptcl_get_error", "Decoder": "zeptdl_lib_version",
           "Recorder": "zeptrl_lib_init"}


def call(obj, prefix, name, *args):
    return getattr(obj, f"{prefix}_{name}")(*args)


def mapped(path):
    with open("/proc/self/maps") as maps:
        return path in maps.read()


@pytest.mark.parametrize("cls", sorted(CLASSES))
def test_lib_loaded(cls):
    make = getattr(zept, cls)
    assert make(STUB).lib_loaded()
    assert make(dllPath=STUB).lib_loaded()
    assert not make(PARTIAL).lib_loaded()
    assert not make("/nonexistent/libzept_none.so").lib_loaded()
    assert not make("").lib_loaded()


@pytest.mark.parametrize("cls", sorted(CLASSES))
def test_constructor_argument_rule(cls):
    make = getattr(zept, cls)
    with pytest.raises(TypeError, match=rf"__zept_lib\.{cls}\(\): too many arguments"):
        make(STUB, STUB)
    with pytest.raises(TypeError, match="too many arguments"):
        make(STUB, dllPath=STUB)
    # A single keyword of another name is ignored: the default path is used.
    assert make(path=STUB).lib_loaded() == make().lib_loaded()
    with pytest.raises(TypeError, match=rf"__zept_lib\.{cls}"):
        make(5)


@pytest.mark.parametrize("cls", sorted(CLASSES))
def test_unbound_function_raises_and_calls_nothing(cls):
    prefix = CLASSES[cls]
    obj = getattr(zept, cls)(PARTIAL)
    missing = MISSING[cls]
    method = getattr(obj, missing)
    args = (1,) if missing.endswith("lib_init") else ()
    with pytest.raises(RuntimeError) as error:
        method(*args)
    assert str(error.value) == f"{missing} is not bound: not found in {PARTIAL}"
    # The bound neighbours still work.
    assert call(obj, prefix, "lib_version" if not missing.endswith("version") else "get_error") \
        is not None


@pytest.mark.parametrize("cls", sorted(CLASSES))
def test_handshake_results(cls):
    prefix = CLASSES[cls]
    obj = getattr(zept, cls)(STUB)
    code = call(obj, prefix, "lib_init", 7)
    assert type(code) is zept.zeptl_return_et and int(code) == 0x10100 and code.name is None
    with pytest.raises(OverflowError):
        call(obj, prefix, "lib_init", 256)
    with pytest.raises(TypeError, match=rf"__zept_lib\.{cls}\.{prefix}_lib_init"):
        call(obj, prefix, "lib_init", "3")
    version = call(obj, prefix, "lib_version")
    assert (version.v.major, version.v.minor, version.v.build) == (1, 2, 0x0304)
    assert version.version32 == 0x03040201
    assert call(obj, prefix, "lib_version") is not version


@pytest.mark.parametrize("cls", sorted(CLASSES))
def test_library_call_runs_without_the_interpreter_lock(cls):
    prefix = CLASSES[cls]
    obj = getattr(zept, cls)(STUB)
    # The module serialises calls into one library, so the other thread asks for the error text
    # past it, straight from the library (whose load is given back, so that it can unload).
    library = ctypes.CDLL(STUB)
    try:
        get_error = getattr(library, f"{prefix}_get_error")
        result = []
        # lib_init(9) returns only once get_error has been called in another thread (or fails
        # after a time-out, so that a held interpreter lock makes the test fail instead of hang).
        worker = threading.Thread(target=lambda: result.append(call(obj, prefix, "lib_init", 9)))
        worker.start()
        while worker.is_alive() and not result:
            get_error()
            worker.join(0.01)
        worker.join()
    finally:
        _ctypes.dlclose(library._handle)
    assert result == [zept.ZEPTL_RET_SUCCESS]


def test_objects_on_one_file_share_state_and_unloading_starts_afresh():
    first, second = zept.Configurator(STUB), zept.Configurator(STUB)
    gc.collect()
    start = int(first.zeptcl_get_error().split()[1])
    assert first.zeptcl_lib_init(5) == zept.ZEPTL_RET_SUCCESS
    assert second.zeptcl_get_error() == f"state {start + 5}"
    assert mapped(STUB)
    del first
    gc.collect()
    assert mapped(STUB)
    assert second.zeptcl_get_error() == f"state {start + 5}"
    del second
    gc.collect()
    assert not mapped(STUB)
    fresh = zept.Configurator(STUB)
    assert fresh.zeptcl_get_error() == "state 0"
    del fresh
    gc.collect()
    assert not mapped(STUB)
