"""The 39 value types: every attribute's default, type word and refusals, integer ranges, views,
copies and record lists."""
import gc

import pytest

import __zept_lib as zept
from isolated import run_isolated

# type: attribute type-word, ... (165 attributes in all)
ATTRIBUTES = """
zeptcl_dtu_ctrl: tq zeptcl_dtu_ctrl_tq, trig zeptcl_dtu_ctrl_trig_st
zeptcl_dtu_ctrl_tq: statecdtn zctrl_statecdtn_et, obdtm zctrl_obdtm_et, dtubmq zctrl_dtubmq_et,
    busma zctrl_busma_et, rqdop zctrl_rqdop_et, ar_data QList
zeptcl_dtu_ctrl_trig_st: statecdtn zctrl_statecdtn_et, ip_trig_condition zctrl_range_et,
    tgact zctrl_tgact_et, ar zctrl_addr_range_st, dr zctrl_data_range_st, acctp zctrl_acctp_et
zeptcl_ptu_ctrl: pobptm zctrl_pobptm_et, tgact zctrl_tgact_et, statecdtn_ip zctrl_statecdtn_et,
    statecdtn_ip_tg zctrl_statecdtn_et, ar_ip QList, ar_ip_tg zctrl_addr_range_st
zctrl_addr_range_st: ctrl zctrl_range_et, start uint32_t, end uint32_t
zctrl_data_range_st: ctrl zctrl_range_et, sign_bit uint8_t, start uint64_t, end uint64_t,
    mask uint64_t
zctrl_recbuf_ctrl_st: addr_kb_start uint32_t, size_kb uint32_t, base_addr uint32_t,
    zctrl_recbuf zctrl_recbuf_et, zctrl_tritra zctrl_tritra_et
zctrl_otgb_ctrl: otgb16 QList
zctrl_otgb16_ctrl: src zctrl_otgb_src_et, instance uint16_t, ts16 zctrl_otgb_ts16_et,
    param zctrl_otgb_param
zctrl_otgb32_ctrl: src zctrl_otgb_src_et, instance uint16_t, param zctrl_otgb_param
zctrl_otgb_param: num_param uint16_t, reset uint8_t, value QList, int_is int_is_cl,
    int_sp int_sp_cl, pms_adcmon pms_adcmon_cl, pms_evrcon pms_evrcon_cl
int_is_cl: irq0 uint32_t, irq1 uint32_t, irq2 uint32_t, irq3 uint32_t, mirq uint32_t
int_sp_cl: tos uint32_t
pms_adcmon_cl: lam uint32_t, ham uint32_t
pms_evrcon_cl: ec uint32_t, dmonad uint32_t, smcdbg uint32_t
zeptdl_error_counter: sum_of_all uint32_t, wced uint32_t, eiaa uint32_t, eitm uint32_t,
    edem uint32_t, etfo uint32_t, etfop uint32_t, ecthg uint32_t
zeptdl_msg_st:
zeptdl_msg_str_st:
zeptdl_trace_marker: num_msg int32_t, mi_trigger_trace int32_t, mi_all_zept_start int32_t,
    mi_all_zept_end int32_t, reserved QString
zeptl_version: v zeptl_version_struct, version32 uint32_t
zeptl_version_struct: major uint8_t, minor uint8_t, build uint16_t
zeptdl_msg: time_r int64_t, index uint32_t, opoint zctrl_opoint_et8, msg_type int,
    res_dbg uint8_t, mt_time mt_time_cl, mt_status mt_status_cl, mt_watch mt_watch_cl,
    mt_counter mt_counter_cl, mt_data mt_data_cl, mt_ptu mt_ptu_cl
mt_time_cl: time uint64_t, is_tsa uint8_t
mt_status_cl: value uint32_t, value_last uint32_t, value_last_valid uint8_t
mt_watch_cl: watchpoints uint32_t, trigger_trace uint8_t, ifsd uint8_t
mt_counter_cl: value uint64_t, index uint32_t
mt_data_cl: data uint64_t, addr uint32_t, sideband uint32_t, r_not_w uint8_t, num_bytes uint8_t,
    addr_valid uint8_t, sideband_valid uint8_t
mt_ptu_cl: subtype uint8_t, start_of_trace uint8_t, end_of_trace uint8_t,
    mstp_sequence mstp_sequence_cl, mstp_cft_call mstp_cft_call_cl, mstp_cft_ret mstp_cft_ret_cl,
    mstp_cft_sample mstp_cft_sample_cl
mstp_sequence_cl: first uint32_t, last uint32_t
mstp_cft_call_cl: source uint32_t, target uint32_t
mstp_cft_ret_cl: source uint32_t, target uint32_t
mstp_cft_sample_cl: sample uint32_t
zeptdl_msg_str: index uint32_t, time_a QString, time_r QString, ticks QString, opoint QString,
    origin QString, operation QString, addr QString, data QString, trace_state QString,
    symbol QString, symbol_offset QString, comment QString, stream_state QString, cft QString,
    tdr_msg QString, tdr_addr QString, tdr_len QString, tdr_msg_head QString
zeptl_zeptc_hdr: zeptc_hdr_type uint8_t, zept_device uint32_t, device_type uint32_t,
    crsv uint32_t, num_reg uint32_t, vsi uint32_t
zeptl_zeptc: hdr zeptl_zeptc_hdr
zeptl_version_st:
mcd_core_con_info: host QString, server_port uint32_t, server_key QString, system_key QString,
    device_key QString, system QString, system_instance QString, acc_hw QString,
    device_type uint32_t, device QString, device_id uint32_t, core QString, core_type uint32_t,
    core_id uint32_t
zeptrl_cplty_st: cplty zeptrl_cplty_et, bandwidth_kb uint32_t, trace_buf_kb uint32_t
zeptrl_trace_state_st: trace_size_kb uint32_t, recording_time_ms uint32_t,
    num_trace_gaps uint32_t
"""

COPYABLE = {"zeptcl_dtu_ctrl_trig_st", "zctrl_addr_range_st", "zctrl_data_range_st",
            "zctrl_recbuf_ctrl_st", "zeptdl_msg_st", "zeptdl_msg_str_st", "zeptrl_cplty_st",
            "zeptrl_trace_state_st"}

INT_RANGES = {
    "uint8_t": (0, 2**8 - 1), "zctrl_opoint_et8": (0, 2**8 - 1), "uint16_t": (0, 2**16 - 1),
    "uint32_t": (0, 2**32 - 1), "int32_t": (-2**31, 2**31 - 1), "int": (-2**31, 2**31 - 1),
    "int64_t": (-2**63, 2**63 - 1), "uint64_t": (0, 2**64 - 1),
}


def parse_attributes():
    types = {}
    for line in " ".join(ATTRIBUTES.split("\n    ")).strip().splitlines():
        name, _, rest = line.partition(":")
        types[name] = [tuple(a.split()) for a in rest.split(",") if a.strip()]
    return types


TYPES = parse_attributes()
ROWS = [(t, attr, word) for t, attrs in TYPES.items() for attr, word in attrs]
INT_ROWS = [row for row in ROWS if row[2] in INT_RANGES]
VIEW_ROWS = [row for row in ROWS if hasattr(zept, row[2]) and isinstance(getattr(zept, row[2]), type)
             and not hasattr(getattr(zept, row[2]), "values")]
ENUM_ROWS = [row for row in ROWS if hasattr(getattr(zept, row[2], None), "values")]


def test_the_table_covers_39_types_and_165_attributes():
    assert len(TYPES) == 39
    assert len(ROWS) == 165


@pytest.mark.parametrize("type_name", sorted(TYPES))
def test_a_type_has_exactly_its_attributes(type_name):
    cls = getattr(zept, type_name)
    attributes = {n for n, v in vars(cls).items() if type(v).__name__ == "getset_descriptor"}
    assert attributes == {attr for attr, _ in TYPES[type_name]}
    assert hasattr(cls, "__copy__") == (type_name in COPYABLE)


@pytest.mark.parametrize("type_name,attr,word", ROWS)
def test_attribute_default_wrong_type_and_delete(type_name, attr, word):
    obj = getattr(zept, type_name)()
    value = getattr(obj, attr)
    if word in INT_RANGES:
        assert value == 0 and type(value) is int
    elif word == "QString":
        assert value == ""
    elif word == "QList":
        assert value == []
    elif (type_name, attr, word) in ENUM_ROWS:
        assert type(value) is getattr(zept, word) and int(value) == 0
    else:
        assert type(value) is getattr(zept, word)
    with pytest.raises(TypeError) as wrong:
        setattr(obj, attr, object())
    assert str(wrong.value) == \
        f"wrong type attributed to '{attr}', '{word}' or convertible type expected"
    with pytest.raises(TypeError) as deleted:
        delattr(obj, attr)
    assert str(deleted.value) == f"'{attr}' may not be deleted"


@pytest.mark.parametrize("type_name,attr,word", INT_ROWS)
def test_integer_attribute_range(type_name, attr, word):
    low, high = INT_RANGES[word]
    obj = getattr(zept, type_name)()
    for value in (low, high, 0, (high + 1) // 2):
        setattr(obj, attr, value)
        assert getattr(obj, attr) == value
    setattr(obj, attr, 5)
    for value in (low - 1, high + 1, 2**64 + 5, -2**64):
        with pytest.raises(OverflowError):
            setattr(obj, attr, value)
        assert getattr(obj, attr) == 5


@pytest.mark.parametrize("type_name,attr,word", INT_ROWS)
def test_integer_attribute_refuses_floats_and_complex_numbers(type_name, attr, word):
    obj = getattr(zept, type_name)()
    setattr(obj, attr, 7)
    for value in (1.9, float("nan"), float("inf"), 1e30, 1j):
        with pytest.raises(TypeError) as wrong:
            setattr(obj, attr, value)
        assert str(wrong.value) == \
            f"wrong type attributed to '{attr}', '{word}' or convertible type expected"
        assert getattr(obj, attr) == 7


def test_every_integer_attribute_takes_an_integer_like_record_by_its_value_first():
    # The record's __index__ deletes the owner: it runs before the owner is checked, so every
    # assignment raises RuntimeError instead of writing the freed record. In a new interpreter: a
    # write into a freed record must not take this one down.
    out = run_isolated(f"""
        class DeletingRange(zept.zctrl_addr_range_st):
            def __init__(self, victim):
                super().__init__()
                self.victim = victim
            def __index__(self):
                shiboken2.delete(self.victim)
                return 7

        written = []
        for type_name, attr, _ in {INT_ROWS!r}:
            obj = getattr(zept, type_name)()
            try:
                setattr(obj, attr, DeletingRange(obj))
                written.append(f"{{type_name}}.{{attr}}")
            except RuntimeError:
                pass
        kept = zept.zctrl_addr_range_st()
        kept.start = DeletingRange(zept.zctrl_addr_range_st())
        print(len({INT_ROWS!r}), written, kept.start)
        """)
    assert out == f"{len(INT_ROWS)} [] 7\n"


@pytest.mark.parametrize("type_name,attr,word", ENUM_ROWS)
def test_enum_attribute_takes_items_only(type_name, attr, word):
    obj = getattr(zept, type_name)()
    enum_type = getattr(zept, word)
    last = list(enum_type.values.values())[-1]
    setattr(obj, attr, last)
    assert getattr(obj, attr) is last
    with pytest.raises(TypeError):
        setattr(obj, attr, int(last))
    assert getattr(obj, attr) is last


def leaf_path(type_name):
    """The path to a number or enum attribute reachable inside a value of the type, and its word."""
    for attr, word in TYPES[type_name]:
        if word in INT_RANGES or hasattr(getattr(zept, word, None), "values"):
            return [attr], word
    for attr, word in TYPES[type_name]:
        if word in TYPES:
            inner = leaf_path(word)
            if inner:
                return [attr] + inner[0], inner[1]
    return None


def leaf_value(word, k):
    """The k-th test value for a leaf of type word `word` (k from 1)."""
    if word in INT_RANGES:
        return k
    items = list(getattr(zept, word).values.values())
    return items[k % len(items)]


def get_path(obj, path):
    for attr in path:
        obj = getattr(obj, attr)
    return obj


def set_path(obj, path, value):
    setattr(get_path(obj, path[:-1]), path[-1], value)


@pytest.mark.parametrize("type_name,attr,word", VIEW_ROWS)
def test_views_are_the_parents_storage(type_name, attr, word):
    parent = getattr(zept, type_name)()
    view = getattr(parent, attr)
    assert getattr(parent, attr) is view
    path, leaf = leaf_path(word)
    set_path(view, path, leaf_value(leaf, 1))
    assert get_path(getattr(parent, attr), path) == leaf_value(leaf, 1)
    # Assigning an object copies it: later changes of that object do not reach the parent.
    other = getattr(zept, word)()
    set_path(other, path, leaf_value(leaf, 2))
    setattr(parent, attr, other)
    assert get_path(parent, [attr] + path) == leaf_value(leaf, 2)
    set_path(other, path, leaf_value(leaf, 3))
    assert get_path(parent, [attr] + path) == leaf_value(leaf, 2)
    assert get_path(view, path) == leaf_value(leaf, 2)
    del parent
    gc.collect()
    with pytest.raises(RuntimeError):
        get_path(view, path)


def test_a_view_of_a_view_dies_with_the_outer_parent():
    msg = zept.zeptdl_msg()
    sequence = msg.mt_ptu.mstp_sequence
    sequence.first = 5
    assert msg.mt_ptu.mstp_sequence.first == 5
    assert msg.mt_ptu.mstp_cft_call.source == 0
    del msg
    gc.collect()
    with pytest.raises(RuntimeError):
        sequence.first


@pytest.mark.parametrize("type_name", sorted(COPYABLE))
def test_copies_are_independent(type_name):
    cls = getattr(zept, type_name)
    original = cls()
    found = leaf_path(type_name) if TYPES[type_name] else None
    if found:
        path, leaf = found
        set_path(original, path, leaf_value(leaf, 1))
    for copy in (cls(original), original.__copy__()):
        assert type(copy) is cls
        if found:
            assert get_path(copy, path) == leaf_value(leaf, 1)
            set_path(copy, path, leaf_value(leaf, 2))
            assert get_path(original, path) == leaf_value(leaf, 1)
    with pytest.raises(TypeError):
        cls(original, original)
    with pytest.raises(TypeError):
        cls(zept.zeptl_version())


def test_version_parts_and_word_are_separate_storage():
    version = zept.zeptl_version()
    version.v.major = 4
    assert version.version32 == 0
    struct = zept.zeptl_version_struct()
    struct.minor = 2
    first, second = zept.zeptl_version(), zept.zeptl_version()
    first.v = struct
    second.v = struct
    struct.minor = 3
    assert (first.v.minor, second.v.minor) == (2, 2)


RECORD_LISTS = [("zeptcl_dtu_ctrl_tq", "ar_data", "zctrl_addr_range_st", "start"),
                ("zeptcl_ptu_ctrl", "ar_ip", "zctrl_addr_range_st", "end"),
                ("zctrl_otgb_ctrl", "otgb16", "zctrl_otgb16_ctrl", "instance")]


@pytest.mark.parametrize("type_name,attr,item_type,field", RECORD_LISTS)
def test_record_lists_copy_what_is_assigned(type_name, attr, item_type, field):
    parent = getattr(zept, type_name)()
    item = getattr(zept, item_type)()
    setattr(item, field, 21)
    setattr(parent, attr, [item, item])
    setattr(parent, attr, [item])
    assert len(getattr(parent, attr)) == 1
    del item
    gc.collect()
    (kept,) = getattr(parent, attr)
    assert getattr(kept, field) == 21
    # Items read are the parent's own records.
    assert getattr(parent, attr)[0] is kept
    setattr(kept, field, 22)
    assert getattr(getattr(parent, attr)[0], field) == 22
    # A list with one item of another type is refused whole.
    with pytest.raises(TypeError):
        setattr(parent, attr, [getattr(zept, item_type)(), zept.zctrl_otgb32_ctrl()])
    assert len(getattr(parent, attr)) == 1
    # Replacing the list invalidates what was read from it; so does collecting the parent.
    setattr(parent, attr, [])
    with pytest.raises(RuntimeError):
        getattr(kept, field)
    setattr(parent, attr, [getattr(zept, item_type)()])
    read = getattr(parent, attr)[0]
    del parent
    gc.collect()
    with pytest.raises(RuntimeError):
        getattr(read, field)


def test_record_list_survives_assigning_itself():
    tq = zept.zeptcl_dtu_ctrl_tq()
    r = zept.zctrl_addr_range_st()
    r.start = 3
    tq.ar_data = [r, r]
    tq.ar_data = tq.ar_data
    assert [x.start for x in tq.ar_data] == [3, 3]


def test_copying_a_part_copies_its_list():
    first, second = zept.zeptcl_dtu_ctrl(), zept.zeptcl_dtu_ctrl()
    r = zept.zctrl_addr_range_st()
    r.end = 8
    first.tq.ar_data = [r]
    second.tq = first.tq
    first.tq.ar_data[0].end = 9
    assert second.tq.ar_data[0].end == 8


def test_number_list_replaces_and_refuses_whole():
    param = zept.zctrl_otgb_param()
    param.value = [1, 2, 3]
    param.value = (4,)
    assert param.value == [4]
    for bad in ([1, -1], [2**32], [1, "x"]):
        with pytest.raises((OverflowError, TypeError)):
            param.value = bad
        assert param.value == [4]
    param.value = [2**32 - 1] * 40
    assert len(param.value) == 40


def test_reference_types_have_no_copy():
    for name in ("zeptcl_dtu_ctrl", "zeptl_zeptc", "mcd_core_con_info", "zeptdl_msg"):
        assert not hasattr(getattr(zept, name), "__copy__")
