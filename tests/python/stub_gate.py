"""The gate of the library stand-in (stub_library.c), as a piece of child-interpreter script: a
thread started into a gated export stays inside the library until the test opens the gate."""

GATE = """
import ctypes, os, threading, time
STUB = os.environ["ZEPT_STUB_LIB"]
gate = ctypes.CDLL(STUB)

def started(thread):
    # Starts `thread` and waits until it is inside a gated export.
    before = gate.stub_inside()
    thread.start()
    for _ in range(10000):
        if gate.stub_inside() > before:
            return
        time.sleep(0.001)
    raise SystemExit("the call never reached the library")

def code(result):
    # The return code of a method's result (a getter of one value gives a pair).
    return int(result[0] if isinstance(result, tuple) else result)
"""
