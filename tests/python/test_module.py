"""The module as a whole: its types, its enums against the public header, its import and its
shared object."""
import os
import re
import subprocess
import sys

import __zept_lib as zept

TYPE_NAMES = """
    Configurator Decoder Recorder
    zeptcl_dtu_ctrl zeptcl_dtu_ctrl_tq zeptcl_dtu_ctrl_trig_st zeptcl_ptu_ctrl zctrl_addr_range_st
    zctrl_data_range_st zctrl_recbuf_ctrl_st zctrl_otgb_ctrl zctrl_otgb16_ctrl zctrl_otgb32_ctrl
    zctrl_otgb_param int_is_cl int_sp_cl pms_adcmon_cl pms_evrcon_cl zeptdl_error_counter
    zeptdl_msg_st zeptdl_msg_str_st zeptdl_trace_marker zeptl_version zeptl_version_struct zeptdl_msg
    mt_time_cl mt_status_cl mt_watch_cl mt_counter_cl mt_data_cl mt_ptu_cl mstp_sequence_cl
    mstp_cft_call_cl mstp_cft_ret_cl mstp_cft_sample_cl zeptdl_msg_str zeptl_zeptc_hdr zeptl_zeptc
    zeptl_version_st mcd_core_con_info zeptrl_cplty_st zeptrl_trace_state_st""".split()

ENUM_NAMES = """
    zept_lib_version_et zeptcl_tg_type_et zeptdl_decoding_mode_et zeptdl_flow_instr_type_et
    zeptdl_msg_str_option_et zeptl_crsv_et zeptl_return_et zeptrl_cplty_et zeptrl_recstate_et
    zctrl_acctp_et zctrl_bmsub_et zctrl_busma_et zctrl_dienc_et zctrl_dtubmq_et
    zctrl_msg_subtype_ptu_et zctrl_msg_type_et zctrl_obdtm_et zctrl_opoint_et zctrl_otgb_src_et
    zctrl_otgb_ts16_et zctrl_pobptm_et zctrl_range_et zctrl_recbuf_et zctrl_rqdop_et
    zctrl_statecdtn_et zctrl_tgact_et zctrl_time_et zctrl_trace_data_format_et zctrl_tritra_et
    jovt_device_type_t""".split()


def header_enums():
    """{enum name: [(item, value)]} of include/zept_types.h, items in declaration order."""
    with open(os.path.join(os.environ["ZEPT_INCLUDE_DIR"], "zept_types.h")) as f:
        text = re.sub(r"//[^\n]*", "", f.read())
    enums = {}
    for name, body in re.findall(r"typedef\s+(?:enum\s+|ZEPT_ENUM\()(\w+)[^{]*\{(.*?)\}\s*\1\s*;", text, re.S):
        items = []
        for item, value in re.findall(r"(\w+)\s*=\s*([^,]+)", body):
            number = int(re.sub(r"\(\s*\w+\s*\)", "", value).strip(), 0) & 0xFFFFFFFF
            items.append((item, number - (1 << 32) if number & 0x80000000 else number))
        enums[name] = items
    return enums


def test_all_42_types_by_full_name():
    assert len(TYPE_NAMES) == 42
    for name in TYPE_NAMES:
        t = getattr(zept, name)
        assert isinstance(t, type)
        assert f"{t.__module__}.{t.__qualname__}" == f"__zept_lib.{name}"


def test_enums_match_the_header_in_names_values_and_order():
    enums = header_enums()
    assert len(ENUM_NAMES) == 30
    # zctrl_rcfd_et is the decoder's own and is not registered.
    assert set(ENUM_NAMES) <= set(enums)
    assert not hasattr(zept, "zctrl_rcfd_et")
    for name in ENUM_NAMES:
        enum_type = getattr(zept, name)
        assert f"{enum_type.__module__}.{enum_type.__name__}" == f"__zept_lib.{name}"
        registered = [(item, int(value)) for item, value in enum_type.values.items()]
        assert registered == enums[name], name
        for item, value in enums[name]:
            assert getattr(zept, item) is getattr(enum_type, item)
            assert int(getattr(zept, item)) == value


def test_unknown_error_is_bit_31_as_a_signed_value():
    assert int(zept.ZEPTL_RET_UNKNOWN_ERROR) == -2147483648
    assert zept.ZEPTL_RET_SUCCESS is zept.zeptl_return_et.ZEPTL_RET_SUCCESS


def test_shared_items_and_unnamed_values():
    assert zept.ZEPTL_RET_FUNCTION_FAILED == zept.ZEPTL_RET_DEVICE_DATA
    assert zept.ZCTRL_OPOINT_UNKNOWN == zept.ZCTRL_OPOINT_DISABLED
    assert int(zept.ZEPTDL_MSO_BSCMAT) == sum(int(x) for x in (
        zept.ZEPTDL_MSO_BASIC, zept.ZEPTDL_MSO_SYMBOL, zept.ZEPTDL_MSO_COMMENT_MULTILINE,
        zept.ZEPTDL_MSO_ADVANCED, zept.ZEPTDL_MSO_TDR))
    unnamed = zept.zeptl_return_et(0x10100)
    assert int(unnamed) == 0x10100 and unnamed.name is None


def test_module_has_no_doc_and_no_functions():
    assert not zept.__doc__
    assert not [n for n in dir(zept) if callable(getattr(zept, n)) and
                type(getattr(zept, n)).__name__ == "builtin_function_or_method"]


def test_import_fails_with_qtcore_error_without_pyside2():
    module_dir = os.path.dirname(zept.__file__)
    script = ("import sys\n"
              "sys.path = [p for p in sys.path if 'dist-packages' not in p]\n"
              f"sys.path.insert(0, {module_dir!r})\n"
              "import __zept_lib\n")
    result = subprocess.run([sys.executable, "-I", "-c", script], capture_output=True, text=True)
    assert result.returncode != 0
    assert "ImportError" in result.stderr
    assert "PySide2.QtCore" in result.stderr


def test_shared_object_exports_only_the_entry_point_and_needs_no_zept_library():
    symbols = subprocess.run(["nm", "-D", "--defined-only", zept.__file__],
                             capture_output=True, text=True, check=True).stdout.split()
    assert [s for s in symbols if not re.fullmatch(r"[0-9a-f]+|[A-Za-z]", s)] == \
        ["PyInit___zept_lib"]
    dynamic = subprocess.run(["readelf", "-d", zept.__file__],
                             capture_output=True, text=True, check=True).stdout
    assert "libzept" not in dynamic
    assert "RUNPATH" in dynamic and "$ORIGIN/../lib" in dynamic
