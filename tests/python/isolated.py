"""Running a piece of script in a new interpreter, so that a crash fails one test case and not the
whole run (in the sanitizer build the child inherits the preloaded runtime and reports there)."""
import os
import subprocess
import sys
import textwrap

PRELUDE = "import shiboken2\nimport __zept_lib as zept\n"


def run_isolated(*parts, timeout=120, python_malloc=None):
    """Runs PRELUDE and the pieces of code `parts` (each dedented on its own) in a new interpreter
    with this process's environment and returns what it printed; a crash, a sanitizer report or an
    uncaught exception fails the calling test. `python_malloc` sets the child's PYTHONMALLOC:
    "malloc_debug" frees every Python object through the C allocator after filling it with a
    pattern, so that a freed object read afterwards faults at once (and the sanitizer sees it)."""
    code = PRELUDE + "".join(textwrap.dedent(part) for part in parts)
    env = dict(os.environ)
    if python_malloc is not None:
        env["PYTHONMALLOC"] = python_malloc
    if "ASAN_OPTIONS" in env:
        # The binding runtime leaves a flag of its object records uninitialised (set, shiboken2.delete
        # does nothing at all); the sanitizer's allocator fills new memory, so it is filled with 0.
        env["ASAN_OPTIONS"] += ":malloc_fill_byte=0"
    result = subprocess.run([sys.executable, "-c", code],
                            capture_output=True, text=True, env=env, timeout=timeout)
    assert result.returncode == 0, f"exit status {result.returncode}\n{result.stdout}\n{result.stderr}"
    return result.stdout
