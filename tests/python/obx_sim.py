"""The simulated access server (tools/obx_sim) for the Python tests: loaded by its absolute path
before the recorder library starts, so that the recorder's load of the client library by file name
finds this instance; its controls shape the simulated servers, devices and trace."""
import ctypes
import os


class LogEntry(ctypes.Structure):
    _fields_ = [("call", ctypes.c_int), ("handle", ctypes.c_int), ("space", ctypes.c_uint32),
                ("address", ctypes.c_uint32), ("size", ctypes.c_uint32), ("value", ctypes.c_uint32),
                ("arg", ctypes.c_uint32), ("write", ctypes.c_int), ("key", ctypes.c_uint32 * 4),
                ("text", ctypes.c_char * 72)]


OBXSIM_GET_RUNNING = 12

SIM_PATH = os.environ["ZEPT_OBX_SIM_LIB"]
SIM = ctypes.CDLL(SIM_PATH)

for name, res, argtypes in [
        ("obxsim_reset", None, []),
        ("obxsim_add_server", ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]),
        ("obxsim_add_device", ctypes.c_int, [ctypes.c_int, ctypes.c_uint32]),
        ("obxsim_add_core", ctypes.c_int, [ctypes.c_int, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint8,
                                           ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p]),
        ("obxsim_poke", None, [ctypes.c_uint32, ctypes.c_uint32]),
        ("obxsim_peek", ctypes.c_uint32, [ctypes.c_uint32]),
        ("obxsim_set_module_status", None, [ctypes.c_uint32, ctypes.c_uint32]),
        ("obxsim_set_reset_behaviour", None, [ctypes.c_uint32, ctypes.c_int]),
        ("obxsim_log_count", ctypes.c_int, []),
        ("obxsim_log_get", ctypes.c_int, [ctypes.c_int, ctypes.POINTER(LogEntry)]),
        ("obxsim_log_clear", None, []),
        ("obxsim_open_handles", ctypes.c_int, []),
        ("obxsim_trace_setup", None, [ctypes.c_int, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                      ctypes.c_uint32]),
        ("obxsim_set_keep_trailers", None, [ctypes.c_int]),
        ("obxsim_produce", None, [ctypes.c_char_p, ctypes.c_uint32]),
        ("obxsim_trace_delivered", ctypes.c_uint32, [ctypes.c_void_p, ctypes.c_uint32]),
]:
    getattr(SIM, name).restype = res
    getattr(SIM, name).argtypes = argtypes


def fresh_world():
    """Everything back to the start, with one running server on localhost and no device."""
    SIM.obxsim_reset()
    SIM.obxsim_add_server(b"localhost:5000", b"5000", b"EOBX server", 1)


def add_device(jtag, device_id=0x1234, server=0, generation=3):
    """A device of one core behind `server`; the core's number."""
    device = SIM.obxsim_add_device(server, 3)
    return SIM.obxsim_add_core(device, jtag, device_id, 1, generation, b"miniVarlock", b"SN0001")


def delivered():
    """The trace bytes the simulated device has served so far."""
    size = SIM.obxsim_trace_delivered(None, 0)
    out = ctypes.create_string_buffer(size)
    SIM.obxsim_trace_delivered(out, size)
    return out.raw
