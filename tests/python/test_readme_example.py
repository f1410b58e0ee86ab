"""The README's Python example: tools/decoder_example.py decodes the main job's trace file through
__zept_lib and prints the rows the C example prints, and the README shows its command and its code
as they are."""
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from build_programs import run_program, run_tool

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "tools" / "decoder_example.py"
README = ROOT / "README.md"


def run_python(*args):
    """Runs a script under this interpreter, with the test environment as it is."""
    return subprocess.run([sys.executable] + [str(arg) for arg in args], capture_output=True, text=True)


@pytest.fixture(scope="module")
def sample(tmp_path_factory):
    """The main job's trace file: the configurator example's .zeptc and the sample maker's .zept."""
    folder = tmp_path_factory.mktemp("readme")
    zeptc, zept_file = folder / "configurator_example.zeptc", folder / "decoder_example.zept"
    run_tool(os.environ["ZEPT_CONFIGURATOR_EXAMPLE"], os.environ["ZEPT_CONFIGURATOR_LIB"], zeptc)
    run_tool(os.environ["ZEPT_SAMPLE_MAKER"], zeptc, os.environ["ZEPT_MAIN_JOB_DESCRIPTION"], zept_file)
    return zept_file


def readme_blocks():
    """The README's indented code blocks, each as its lines without the indentation."""
    blocks, current = [], []
    for line in README.read_text().splitlines() + [""]:
        if line.startswith("    "):
            current.append(line[4:])
        elif line.strip() == "" and current:
            current.append("")
        elif current or line.strip():
            if current:
                blocks.append([entry for entry in "\n".join(current).rstrip("\n").split("\n")])
            current = []
    return blocks


@pytest.mark.parametrize("trace", ["sample", "missing"])
def test_the_python_example_prints_what_the_c_example_prints(sample, tmp_path, trace):
    path = sample if trace == "sample" else tmp_path / "missing.zept"
    # Bound without a library path, as the README runs it: the decoder beside the module.
    python = run_python(SCRIPT, path)
    c = run_program(os.environ["ZEPT_DECODER_EXAMPLE"], os.environ["ZEPT_DECODER_LIB"], path, check=False)
    assert python.stderr == ""
    assert python.stdout == c.stdout
    assert python.returncode == c.returncode == (0 if trace == "sample" else 1)
    if trace == "sample":  # every message and its listing line, not only the frame
        assert f"{path}: 8 messages" in python.stdout
        assert re.search(r"^ +IP CALL +80000108 +main_loop\+8  CALL 0x40$", python.stdout, re.M)


def test_a_library_that_cannot_be_bound_ends_the_example(sample, tmp_path):
    python = run_python(SCRIPT, sample, tmp_path / "no_such_library.so")
    assert python.returncode == 1
    assert python.stdout == "" and python.stderr.strip() == "zept_decoder not found"


def test_the_readme_shows_the_command_and_the_code_of_the_example():
    blocks = readme_blocks()
    command = "PYTHONPATH=build/python /usr/bin/python3 tools/decoder_example.py build/tools/decoder_example.zept"
    assert [command] in blocks
    # The code shown after the command is the example's own, line for line and in order.
    shown = blocks[blocks.index([command]) + 1]
    script = iter(SCRIPT.read_text().splitlines())
    assert len(shown) > 10
    for line in shown:
        assert any(line == candidate for candidate in script), line
