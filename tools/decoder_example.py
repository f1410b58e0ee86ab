"""Loads a .zept trace file through __zept_lib and prints every decoded message as text columns,
one further row per listed instruction, then the return code and the error counters.

    PYTHONPATH=build/python /usr/bin/python3 tools/decoder_example.py TRACE.zept [libzept_decoder.so]
"""
import sys

import __zept_lib as zept


def row(texts, continued=False):
    if continued:  # a further listing line: only its operation and address
        head = f"{'':5}  {'':13} {'':6} {'':6} {texts.operation:9} {texts.addr:8} {'':8} "
    else:
        head = (f"{texts.index:5}  {texts.time_a:13} {texts.time_r:6} {texts.opoint:6} "
                f"{texts.operation:9} {texts.addr:8} {texts.data:8} ")
    symbol = texts.symbol + ("+" + texts.symbol_offset if texts.symbol_offset else "")
    comment = "  " + texts.comment if texts.comment else ""
    return (head + symbol + comment).rstrip(" ")


trace = sys.argv[1]
decoder = zept.Decoder(*sys.argv[2:3])  # without a path: libzept_decoder.so beside the module
if not decoder.lib_loaded():
    sys.exit("zept_decoder not found")
version = decoder.zeptdl_lib_version()  # keep the record: .v is a view into it
print(f"zept_decoder {version.v.major}.{version.v.minor}.{version.v.build}")
if decoder.zeptdl_lib_init(int(zept.ZEPTDLIB_VERSION_MAJOR)) != zept.ZEPTL_RET_SUCCESS:
    sys.exit("zeptdl_lib_init failed: " + decoder.zeptdl_get_error())

code = decoder.zeptdl_zept_file_load(trace)
error = decoder.zeptdl_get_error()
count = decoder.zeptdl_get_num_msg()
print(f"{trace}: {count} messages")
print("index  time_a        time_r point  operation addr     data     symbol  comment")
msg, texts = zept.zeptdl_msg(), zept.zeptdl_msg_str()
for i in range(count):
    if decoder.zeptdl_get_msg(i, msg) != i:
        break
    # Line 0 gives the number of listing lines; the others follow one call each.
    lines = decoder.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSC, 0, texts)
    print(row(texts))
    for line in range(1, lines):
        decoder.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSC, line, texts)
        print(row(texts, continued=True))
print(f"return code 0x{int(code):X} ({error or 'no error'})")
counters = decoder.zeptdl_get_error_counter()
print("error counters: " + " ".join(f"{name}={getattr(counters, name)}" for name in (
    "sum_of_all", "wced", "eiaa", "eitm", "edem", "etfo", "etfop", "ecthg")))
sys.exit(0 if code in (zept.ZEPTL_RET_SUCCESS, zept.ZEPTL_RET_TRACE_DECODING_ERRORS) else 1)
