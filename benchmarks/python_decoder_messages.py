"""Messages and message texts per second through the Python binding, over the 20 MB generation-2
trace file of the C benchmark, with the C interface's figures beside them (bench_decoder_interface,
run on the same file). Not run by ctest.

    PYTHONPATH=build/python /usr/bin/python3 benchmarks/python_decoder_messages.py build
"""
import os
import subprocess
import sys
import tempfile
import time

import __zept_lib as zept


def rate(call, count, seconds=2.0):
    """Calls per second of call(i) for i cycling over range(count), run for about `seconds`."""
    done, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        for i in range(min(count, 20000)):
            call((done + i) % count)
        done += min(count, 20000)
    return done / (time.perf_counter() - start)


def main(build):
    bench = os.path.join(build, "benchmarks", "bench_decoder_interface")
    library = os.path.join(build, "lib", "libzept_decoder.so")
    with tempfile.TemporaryDirectory() as folder:
        sample = os.path.join(folder, "bench_20mb.zept")
        subprocess.run([bench, "--write-sample", sample], check=True)
        decoder = zept.Decoder(library)
        start = time.perf_counter()
        code = decoder.zeptdl_zept_file_load(sample)
        print(f"load: {code!r} in {time.perf_counter() - start:.2f} s, "
              f"{decoder.zeptdl_get_num_msg()} messages")
        count = decoder.zeptdl_get_num_msg()
        msg, text = zept.zeptdl_msg(), zept.zeptdl_msg_str()
        print(f"python zeptdl_get_msg: {rate(lambda i: decoder.zeptdl_get_msg(i, msg), count):,.0f}/s")
        if decoder.lib_loaded():
            def one_text(i):
                decoder.zeptdl_get_msg(i, msg)
                decoder.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSCMAT, 0, text)
            print(f"python zeptdl_get_msg + zeptdl_get_msg_str: {rate(one_text, count):,.0f}/s")
        else:
            print("python zeptdl_get_msg_str: not exported by this library")
        del decoder
        subprocess.run([bench, "--sample", sample], check=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build")
