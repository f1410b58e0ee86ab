"""The version handshakes of the three libraries of this system, bound through the default path
(their bare file names, found beside the module)."""
import pytest

import __zept_lib as zept

VERSIONS = {"Configurator": ("zeptcl", (3, 2, 0), 515),
            "Decoder": ("zeptdl", (3, 5, 0), 1283),
            "Recorder": ("zeptrl", (3, 0, 0), 3)}


@pytest.mark.parametrize("cls", sorted(VERSIONS))
def test_lib_version(cls):
    prefix, parts, word = VERSIONS[cls]
    version = getattr(getattr(zept, cls)(), f"{prefix}_lib_version")()
    assert (version.v.major, version.v.minor, version.v.build) == parts
    assert version.version32 == word


@pytest.mark.parametrize("cls", ["Configurator", "Decoder"])
def test_lib_init_refuses_another_major_version(cls):
    prefix = VERSIONS[cls][0]
    obj = getattr(zept, cls)()
    assert getattr(obj, f"{prefix}_lib_init")(2) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert getattr(obj, f"{prefix}_get_error")() == \
        "Requested lib version not supported by lib implementation"
    assert getattr(obj, f"{prefix}_lib_init")(3) == zept.ZEPTL_RET_SUCCESS
    assert getattr(obj, f"{prefix}_get_error")() == ""


def test_the_configurator_binds_every_export():
    assert zept.Configurator().lib_loaded()
