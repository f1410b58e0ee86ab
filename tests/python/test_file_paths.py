"""A path is the path given: every method that takes a path, and the library path of each class,
hands the library the bytes the file system uses for it, as Python's own file functions do. A `str`
with a NUL raises ValueError and no file is touched; a name that is no valid UTF-8 (as os.listdir
gives it) names that file and no other; `bytes` and os.PathLike paths name the same file."""
import os
import pathlib
import shutil

import pytest

import __zept_lib as zept
from build_programs import run_tool

QV1FX = 0x001E9083
HOT = zept.ZEPTL_CRSV_HOT
RAW_NAME = b"name\xff"  # the bytes of a file name that no UTF-8 text gives


def ok(code):
    return code == zept.ZEPTL_RET_SUCCESS


def configurator():
    cfg = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_LIB"])
    assert ok(cfg.zeptcl_init(QV1FX))
    return cfg


@pytest.fixture(scope="module")
def sources(tmp_path_factory):
    """A .zeptc file, a .zept trace file of the main job, a file that is no ELF file, and the three
    libraries."""
    folder = tmp_path_factory.mktemp("sources")
    zeptc, trace = folder / "main_job.zeptc", folder / "main_job.zept"
    assert ok(configurator().zeptcl_save_zeptc_file(HOT, str(zeptc)))
    run_tool(os.environ["ZEPT_SAMPLE_MAKER"], zeptc, os.environ["ZEPT_MAIN_JOB_DESCRIPTION"], trace)
    not_elf = folder / "not_elf"
    not_elf.write_bytes(b"x" * 64)
    libraries = pathlib.Path(os.environ["ZEPT_DECODER_LIB"]).parent
    return {"zeptc": zeptc, "zept": trace, "elf": not_elf,
            "Decoder": libraries / "libzept_decoder.so",
            "Configurator": libraries / "libzept_configurator.so",
            "Recorder": libraries / "libzept_recorder_obx.so"}


def decoder():
    return zept.Decoder(os.environ["ZEPT_DECODER_LIB"])


# The roads that read a file: (the source they read, the call, whether its answer shows that the
# file was read).
READS = {
    "Configurator.zeptcl_load_zeptc_file":
        ("zeptc", lambda path: configurator().zeptcl_load_zeptc_file(path), ok),
    "Decoder.zeptdl_set_zeptconfig_with_file":
        ("zeptc", lambda path: decoder().zeptdl_set_zeptconfig_with_file(path), ok),
    "Decoder.zeptdl_zept_file_load":
        ("zept", lambda path: decoder().zeptdl_zept_file_load(path),
         lambda code: code == zept.ZEPTL_RET_TRACE_DECODING_ERRORS),
    # A file that is found and read, but is no ELF file.
    "Decoder.zeptdl_elf_file_load":
        ("elf", lambda path: (lambda d: (d.zeptdl_elf_file_load(path, 0), d.zeptdl_get_error()))(
            decoder()),
         lambda answer: answer[1] == "Not identified as elf object code"),
    # A class binds every function of its library (of a copy under the name given).
    **{f"{cls}(dllPath)": (cls, lambda path, cls=cls: getattr(zept, cls)(path).lib_loaded(), bool)
       for cls in ("Configurator", "Decoder", "Recorder")},
}

# The roads that write a file: the call, and whether its answer says that it wrote.
WRITES = {
    "Configurator.zeptcl_save_zeptc_file":
        (lambda path: configurator().zeptcl_save_zeptc_file(HOT, path), ok),
    "Recorder.zeptrl_open_trace_file":
        (lambda path: zept.Recorder().zeptrl_open_trace_file(path), ok),
}

# The forms of one name: (the path object given, for the file name's bytes).
FORMS = {
    "str": lambda folder, raw: str(folder / os.fsdecode(raw)),
    "bytes": lambda folder, raw: os.fsencode(folder) + b"/" + raw,
    "os.PathLike": lambda folder, raw: folder / os.fsdecode(raw),
}


def files(folder):
    return sorted(os.listdir(os.fsencode(folder)))


@pytest.mark.parametrize("form", sorted(FORMS))
@pytest.mark.parametrize("road", sorted(READS))
def test_a_read_takes_the_file_it_is_given(road, form, sources, tmp_path):
    source, call, read = READS[road]
    shutil.copyfile(sources[source], os.fsencode(tmp_path) + b"/" + RAW_NAME)
    answer = call(FORMS[form](tmp_path, RAW_NAME))
    assert read(answer), answer


@pytest.mark.parametrize("form", sorted(FORMS))
@pytest.mark.parametrize("road", sorted(WRITES))
def test_a_write_makes_the_file_it_is_given(road, form, tmp_path):
    call, written = WRITES[road]
    answer = call(FORMS[form](tmp_path, RAW_NAME + b".out"))
    assert written(answer), answer
    assert files(tmp_path) == [RAW_NAME + b".out"]


@pytest.mark.parametrize("road", sorted(READS) + sorted(WRITES))
@pytest.mark.parametrize("form", ["str", "bytes"])
def test_a_path_with_a_nul_is_refused_and_touches_no_file(road, form, sources, tmp_path):
    call = READS[road][1] if road in READS else WRITES[road][0]
    if road in READS:
        # The file a cut path would name is there to be read.
        shutil.copyfile(sources[READS[road][0]], tmp_path / "keep")
    path = str(tmp_path / "keep\0.zeptc")
    with pytest.raises(ValueError, match="embedded null byte"):
        call(path if form == "str" else os.fsencode(path))
    assert files(tmp_path) == ([b"keep"] if road in READS else [])


def test_a_name_the_file_system_cannot_encode_is_refused(tmp_path):
    with pytest.raises(UnicodeEncodeError):
        configurator().zeptcl_save_zeptc_file(HOT, str(tmp_path / "lone\ud800.zeptc"))
    assert files(tmp_path) == []


def test_other_objects_are_no_paths(tmp_path):
    cfg = configurator()
    for wrong in (5, bytearray(b"x.zeptc")):
        with pytest.raises(TypeError, match="zeptcl_save_zeptc_file"):
            cfg.zeptcl_save_zeptc_file(HOT, wrong)

    class NoText:
        def __fspath__(self):
            return 5

    with pytest.raises(TypeError):
        cfg.zeptcl_save_zeptc_file(HOT, NoText())
    assert files(tmp_path) == []
