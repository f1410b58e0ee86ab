"""Running the programs of this build from the Python tests."""
import os
import subprocess


def program_env():
    """The environment for a program of this build: in the sanitizer build the programs carry their
    own sanitizer runtime, so the one preloaded for the interpreter is not handed on."""
    return {key: value for key, value in os.environ.items() if key != "LD_PRELOAD"}


def run_program(*args, check=True):
    """Runs a program of this build (or of the system); the finished process."""
    return subprocess.run([str(arg) for arg in args], check=check, capture_output=True, text=True,
                          env=program_env())


def run_tool(*args):
    """Runs a program that must succeed; its output."""
    return run_program(*args).stdout

