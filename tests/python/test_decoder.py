"""The Decoder class against the real zept_decoder and against a stand-in that shows what the class
hands to the library: messages and their byte maps, the decoder's records, configurations,
program images, the untyped buffers, and the refusals before any library call."""
import gc
import os

import pytest

import __zept_lib as zept
from build_programs import run_tool
from isolated import run_isolated

DECODER = os.environ["ZEPT_DECODER_LIB"]
STUB = os.environ["ZEPT_STUB_DECODER_LIB"]
STUB_NO_CLEAR = os.environ["ZEPT_STUB_DECODER_NO_CLEAR_LIB"]
LISTING = os.environ["ZEPT_DECODER_LISTING"]

MEMBERS = {
    "mt_time": ("time", "is_tsa"),
    "mt_status": ("value", "value_last", "value_last_valid"),
    "mt_watch": ("watchpoints", "trigger_trace", "ifsd"),
    "mt_counter": ("value", "index"),
    "mt_data": ("data", "addr", "sideband", "r_not_w", "num_bytes", "addr_valid", "sideband_valid"),
    "mt_ptu": ("subtype", "start_of_trace", "end_of_trace"),
    "mt_ptu.mstp_sequence": ("first", "last"),
    "mt_ptu.mstp_cft_call": ("source", "target"),
    "mt_ptu.mstp_cft_ret": ("source", "target"),
    "mt_ptu.mstp_cft_sample": ("sample",),
}


def attributes(msg):
    """Every number of a message object, by dotted name."""
    out = {name: getattr(msg, name) for name in ("time_r", "index", "opoint", "msg_type", "res_dbg")}
    for path, fields in MEMBERS.items():
        member = msg
        for part in path.split("."):
            member = getattr(member, part)
        out.update({f"{path}.{field}": getattr(member, field) for field in fields})
    return out


def expected(record):
    """What each attribute reads after a fill from the 40 record bytes, by the byte map."""
    def u(start, end, signed=False):
        return int.from_bytes(record[start:end], "little", signed=signed)
    wide, second, third = u(16, 24), u(20, 24), u(24, 28)
    return {
        "time_r": u(0, 8, True), "index": u(8, 12), "opoint": record[12], "msg_type": record[14],
        "res_dbg": record[15],
        "mt_time.time": wide, "mt_time.is_tsa": record[24],
        "mt_status.value": u(16, 20), "mt_status.value_last": second,
        "mt_status.value_last_valid": record[24],
        "mt_watch.watchpoints": u(16, 20), "mt_watch.trigger_trace": record[20],
        "mt_watch.ifsd": record[21],
        "mt_counter.value": wide, "mt_counter.index": third,
        "mt_data.data": wide, "mt_data.addr": third, "mt_data.sideband": u(28, 32),
        "mt_data.r_not_w": record[32], "mt_data.num_bytes": record[33],
        "mt_data.addr_valid": record[34], "mt_data.sideband_valid": record[35],
        "mt_ptu.subtype": record[16], "mt_ptu.start_of_trace": record[17],
        "mt_ptu.end_of_trace": record[18],
        "mt_ptu.mstp_sequence.first": second, "mt_ptu.mstp_sequence.last": third,
        "mt_ptu.mstp_cft_call.source": second, "mt_ptu.mstp_cft_call.target": third,
        "mt_ptu.mstp_cft_ret.source": second, "mt_ptu.mstp_cft_ret.target": third,
        "mt_ptu.mstp_cft_sample.sample": second,
    }


def packed(record):
    """The record a filled message packs back to: byte 13 and bytes 36-39 zero."""
    out = bytearray(record)
    out[13] = 0
    out[36:40] = bytes(4)
    return bytes(out)


def c_listing(zept_file, *text_args):
    """The C interface's view of a trace file: the records (and text lines) of every message."""
    out = run_tool(LISTING, DECODER, zept_file, *text_args)
    records = [bytes.fromhex(line.split()[2]) for line in out.splitlines() if line.startswith("msg ")]
    texts = []
    for line in out.splitlines():
        if line.startswith("text "):
            head = [int(word) for word in line.split(" ")[1:4]]
            texts.append(head + ["" if word == "-" else bytes.fromhex(word).decode("utf-8", "replace")
                                 for word in line.split(" ")[4:]])
    return records, texts


def tdr_bytes(zept_file):
    """The trace bytes of a .zept file's TDR data section."""
    data = zept_file.read_bytes()
    keyword = b"START_OF_TDR"
    at = data.index(keyword)
    return data[data.index(b"\n", at) + 1:]


@pytest.fixture(scope="module")
def sample(tmp_path_factory):
    """The main job's files: the configurator example's .zeptc, the sample maker's .zept, and the
    same trace without symbols and code."""
    folder = tmp_path_factory.mktemp("decoder")
    zeptc, zept_file = folder / "main_job.zeptc", folder / "main_job.zept"
    run_tool(os.environ["ZEPT_CONFIGURATOR_EXAMPLE"], os.environ["ZEPT_CONFIGURATOR_LIB"], zeptc)
    description = open(os.environ["ZEPT_MAIN_JOB_DESCRIPTION"]).read()
    trace_only = folder / "trace_only.txt"
    trace_only.write_text("".join(line for line in description.splitlines(keepends=True)
                                  if not line.startswith(("code", "data_symbol"))))
    for source, target in ((os.environ["ZEPT_MAIN_JOB_DESCRIPTION"], zept_file),
                           (trace_only, folder / "trace_only.zept")):
        run_tool(os.environ["ZEPT_SAMPLE_MAKER"], zeptc, source, target)
    return zeptc, zept_file, folder / "trace_only.zept"


@pytest.fixture
def decoder():
    return zept.Decoder(DECODER)


@pytest.fixture
def loaded(decoder, sample):
    assert decoder.zeptdl_zept_file_load(str(sample[1])) == zept.ZEPTL_RET_TRACE_DECODING_ERRORS
    return decoder


def messages(decoder):
    out = []
    for i in range(decoder.zeptdl_get_num_msg()):
        msg = zept.zeptdl_msg()
        assert decoder.zeptdl_get_msg(i, msg) == i
        out.append(attributes(msg))
    return out


def calls(stub):
    """The number of calls that reached the stand-in, this one included."""
    return stub.zeptdl_get_num_msg()


# ----- binding and the library's refusals -------------------------------------------------------

def test_a_missing_library_file_binds_nothing():
    assert not zept.Decoder("/nonexistent/libzept_decoder.so").lib_loaded()


def test_decode_refuses_the_error_format_with_the_library_text(decoder):
    assert decoder.zeptdl_decode(bytearray(1024), 1, zept.ZCTRL_TDF_ERR, zept.ZEPTDL_DM_SINGLE) \
        == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert decoder.zeptdl_get_error() == "This trace data format is not supported"


def test_unbound_method_without_result_raises():
    decoder = zept.Decoder(STUB_NO_CLEAR)
    assert not decoder.lib_loaded()
    with pytest.raises(RuntimeError) as error:
        decoder.zeptdl_clear()
    assert str(error.value) == f"zeptdl_clear is not bound: not found in {STUB_NO_CLEAR}"
    assert zept.Decoder(STUB).lib_loaded()


# ----- messages against the C interface ---------------------------------------------------------

def test_every_message_equals_the_c_interface(loaded, sample):
    records, _ = c_listing(sample[1])
    assert len(records) == loaded.zeptdl_get_num_msg() == 8
    assert messages(loaded) == [expected(record) for record in records]


@pytest.mark.parametrize("index", [-1, -2147483648, 8, 2147483647])
def test_a_message_out_of_range_reads_index_minus_one_and_zero(loaded, index):
    msg = zept.zeptdl_msg()
    assert loaded.zeptdl_get_msg(3, msg) == 3
    assert loaded.zeptdl_get_msg(index, msg) == -1
    values = attributes(msg)
    assert values.pop("index") == 4294967295
    assert set(values.values()) == {0}


def test_next_and_previous_with_one_object_for_both_arguments(loaded):
    msg = zept.zeptdl_msg()
    assert loaded.zeptdl_get_msg(1, msg) == 1  # program trace of CPU 0
    assert loaded.zeptdl_get_next_msg(msg, msg) == 2
    assert (msg.index, msg.msg_type, msg.opoint) == (2, zept.ZCTRL_MT_PTU, 192)
    assert loaded.zeptdl_get_next_msg(msg, msg) == 4
    assert loaded.zeptdl_get_previous_msg(msg, msg) == 2
    assert msg.index == 2
    # A data message searches among the data messages only; none after the last.
    assert loaded.zeptdl_get_msg(5, msg) == 5
    assert loaded.zeptdl_get_next_msg(msg, msg) == -1
    assert msg.index == 4294967295


def test_two_decoders_on_one_file_share_one_context(loaded):
    other = zept.Decoder(DECODER)
    assert other.zeptdl_get_num_msg() == 8
    msg = zept.zeptdl_msg()
    assert other.zeptdl_get_msg(3, msg) == 3 and msg.mt_data.data == 0x12
    other.zeptdl_clear()
    assert loaded.zeptdl_get_num_msg() == 0


def test_a_data_message_fills_every_view_from_the_same_bytes(loaded):
    msg = zept.zeptdl_msg()
    assert loaded.zeptdl_get_msg(5, msg) == 5
    assert msg.msg_type == zept.ZCTRL_MT_DATA
    assert (msg.mt_data.data, msg.mt_data.addr, msg.mt_data.num_bytes) == (0x3456, 0xF0000014, 2)
    assert msg.mt_counter.value == msg.mt_data.data == msg.mt_time.time
    assert msg.mt_counter.index == msg.mt_data.addr


# ----- the byte maps, through the stand-in ------------------------------------------------------

def test_fill_takes_every_attribute_from_its_bytes():
    stub = zept.Decoder(STUB)
    for mi in (0, 0x40, 0xC8):
        msg = zept.zeptdl_msg()
        assert stub.zeptdl_get_msg(mi, msg) == mi
        record = bytes((mi + k) & 0xFF for k in range(40))
        assert attributes(msg) == expected(record)


def test_real_messages_pack_back_to_their_records_but_byte_13(loaded, sample):
    records, _ = c_listing(sample[1])
    stub = zept.Decoder(STUB)
    for i, record in enumerate(records):
        msg, out = zept.zeptdl_msg(), zept.zeptdl_msg()
        assert loaded.zeptdl_get_msg(i, msg) == i
        assert stub.zeptdl_get_next_msg(msg, out) == 7
        assert bytes.fromhex(stub.zeptdl_get_error()) == packed(record)
        assert attributes(out) == expected(packed(record))


def test_pack_takes_the_data_and_program_trace_members_only():
    stub = zept.Decoder(STUB)
    msg = zept.zeptdl_msg()
    stub.zeptdl_get_msg(0x21, msg)
    record = packed(bytes((0x21 + k) & 0xFF for k in range(40)))
    # Members that do not reach the record.
    msg.mt_status.value = 5
    msg.mt_time.is_tsa = 9
    msg.mt_data.addr = 0xDEADBEEF
    msg.mt_ptu.mstp_cft_call.source = 1
    assert stub.zeptdl_get_previous_msg(msg, msg) == 6
    assert bytes.fromhex(stub.zeptdl_get_error()) == record
    # msg_type packs as its low byte; the program-trace member is packed over the data member.
    msg.msg_type = 300
    msg.mt_data.data = 0x1111111111111111
    msg.mt_ptu.subtype = 0xAB
    msg.mt_ptu.mstp_sequence.last = 0x01020304
    stub.zeptdl_get_next_msg(msg, zept.zeptdl_msg())
    out = bytes.fromhex(stub.zeptdl_get_error())
    assert out[14] == 44
    assert out[16:24] == bytes([0xAB]) + record[17:19] + bytes([0x11]) + record[20:24]
    assert out[24:28] == bytes([4, 3, 2, 1])


def test_message_texts_are_copies():
    stub = zept.Decoder(STUB)
    msg, text, later = zept.zeptdl_msg(), zept.zeptdl_msg_str(), zept.zeptdl_msg_str()
    stub.zeptdl_get_msg(3, msg)
    assert stub.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSCMAT, 2, text) == 3
    assert bytes.fromhex(stub.zeptdl_get_error()) == packed(bytes(3 + k for k in range(40)))
    assert (text.index, text.time_a, text.comment, text.symbol, text.tdr_msg_head) == \
        (0x1234, "mso 175 line 2", "2", "", "")
    assert stub.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BASIC, 0, later) == 3
    assert (later.time_a, text.time_a, text.comment) == ("mso 1 line 0", "mso 175 line 2", "2")


# ----- the decoder's records --------------------------------------------------------------------

def test_error_counters_are_new_copies(loaded):
    first, second = loaded.zeptdl_get_error_counter(), loaded.zeptdl_get_error_counter()
    assert first is not second
    counters = [first.wced, first.eiaa, first.eitm, first.edem, first.etfo, first.etfop, first.ecthg]
    assert first.sum_of_all == sum(counters) == 1 and first.etfop == 1
    first.etfop = 7
    assert loaded.zeptdl_get_error_counter().etfop == 1


def test_trace_markers_belong_to_their_decoder(loaded):
    decoder = zept.Decoder(DECODER)
    first, second = decoder.zeptdl_get_trace_marker(), decoder.zeptdl_get_trace_marker()
    assert first is not second
    values = [(m.num_msg, m.mi_trigger_trace, m.mi_all_zept_start, m.mi_all_zept_end, m.reserved)
              for m in (first, second)]
    assert values[0] == values[1]
    assert values[0][0] == 8 and values[0][4] == "\u00ff"
    del decoder
    gc.collect()
    with pytest.raises(RuntimeError):
        first.num_msg


# ----- configurations ---------------------------------------------------------------------------

def test_a_zeptc_file_and_a_decoded_bytearray_give_the_messages_of_the_trace_file(decoder, sample):
    zeptc, _, zept_file = sample
    assert decoder.zeptdl_zept_file_load(str(zept_file)) == zept.ZEPTL_RET_TRACE_DECODING_ERRORS
    assert decoder.zeptdl_get_num_msg() == 8
    from_file = messages(decoder)
    trace = bytearray(tdr_bytes(zept_file))
    trace += bytes(-len(trace) % 1024)
    decoder.zeptdl_clear()
    assert decoder.zeptdl_set_zeptconfig_with_file(str(zeptc)) == zept.ZEPTL_RET_SUCCESS
    assert decoder.zeptdl_decode(trace, len(trace) // 1024, zept.ZCTRL_TDF_TDR,
                                 zept.ZEPTDL_DM_SINGLE) in (zept.ZEPTL_RET_SUCCESS,
                                                             zept.ZEPTL_RET_TRACE_DECODING_ERRORS)
    assert messages(decoder) == from_file


def test_a_configuration_record_of_the_configurator_decodes_like_the_trace_file(decoder, sample):
    zeptc_file, _, zept_file = sample
    assert decoder.zeptdl_zept_file_load(str(zept_file)) == zept.ZEPTL_RET_TRACE_DECODING_ERRORS
    from_file = messages(decoder)
    configurator = zept.Configurator(os.environ["ZEPT_CONFIGURATOR_LIB"])
    assert configurator.zeptcl_init(zept.JOVT_DEVICE_TYPE_QV1FX) == zept.ZEPTL_RET_SUCCESS
    assert configurator.zeptcl_load_zeptc_file(str(zeptc_file)) == zept.ZEPTL_RET_SUCCESS
    zeptc, cleanup = zept.zeptl_zeptc(), zept.zeptl_zeptc()
    assert configurator.zeptcl_get_zeptconfig(zept.ZEPTL_CRSV_HOT, zeptc, cleanup) \
        == zept.ZEPTL_RET_SUCCESS
    trace = bytearray(tdr_bytes(zept_file))
    trace += bytes(-len(trace) % 1024)
    decoder.zeptdl_clear()
    assert decoder.zeptdl_set_zeptconfig(zeptc, 100e6) == zept.ZEPTL_RET_SUCCESS
    assert decoder.zeptdl_decode(trace, len(trace) // 1024, zept.ZCTRL_TDF_TDR,
                                 zept.ZEPTDL_DM_SINGLE) in (zept.ZEPTL_RET_SUCCESS,
                                                             zept.ZEPTL_RET_TRACE_DECODING_ERRORS)
    assert messages(decoder) == from_file


def test_a_record_with_too_many_registers_gets_the_library_code_and_text(decoder):
    zeptc = zept.zeptl_zeptc()
    zeptc.hdr.num_reg = 1501
    assert decoder.zeptdl_set_zeptconfig(zeptc, 1e8) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
    assert decoder.zeptdl_get_error() == "num_reg or vsi of the zeptc record exceeds the record"
    zeptc.hdr.num_reg = 1500
    assert decoder.zeptdl_set_zeptconfig(zeptc, 1e8) == zept.ZEPTL_RET_SUCCESS


# ----- the untyped buffers ----------------------------------------------------------------------

def test_trace_data_is_read_in_place_and_a_short_buffer_is_refused():
    stub = zept.Decoder(STUB)
    data = bytes(range(256)) * 8
    assert stub.zeptdl_decode(data, 2, zept.ZCTRL_TDF_TDR, zept.ZEPTDL_DM_SINGLE) \
        == zept.ZEPTL_RET_SUCCESS
    assert stub.zeptdl_get_error() == f"sum {sum(data)}"
    before = calls(stub)
    for short in (data[:2047], bytearray(1024), memoryview(data)[1:]):
        with pytest.raises(TypeError, match=r"__zept_lib\.Decoder\.zeptdl_decode"):
            stub.zeptdl_decode(short, 2, zept.ZCTRL_TDF_TDR, zept.ZEPTDL_DM_SINGLE)
    assert calls(stub) == before + 1


def test_none_as_trace_data_passes_no_data():
    """None reaches the library as a null pointer, with the size, format and mode as given; an
    empty buffer is an address all the same."""
    stub = zept.Decoder(STUB)
    for size, tdf, dm in ((0, zept.ZCTRL_TDF_KEEP, zept.ZEPTDL_DM_SINGLE_RAW),
                          (0, zept.ZCTRL_TDF_KEEP, zept.ZEPTDL_DM_SINGLE),
                          (3, zept.ZCTRL_TDF_QBRX, zept.ZEPTDL_DM_CONT)):
        assert stub.zeptdl_decode(None, size, tdf, dm) == zept.ZEPTL_RET_SUCCESS
        assert stub.zeptdl_get_error() == f"null data, {size} KB, format {int(tdf)}, mode {int(dm)}"
    assert stub.zeptdl_decode(b"", 0, zept.ZCTRL_TDF_KEEP, zept.ZEPTDL_DM_SINGLE) \
        == zept.ZEPTL_RET_SUCCESS
    assert stub.zeptdl_get_error() == "sum 0"


def test_the_rerun_request_switches_post_processing_of_the_loaded_messages(decoder, sample, tmp_path):
    # The main job's trace with a skip record, which only the raw view shows.
    description = open(os.environ["ZEPT_MAIN_JOB_DESCRIPTION"]).read().replace("\neot", "\nskip\neot")
    (tmp_path / "skip.txt").write_text(description)
    run_tool(os.environ["ZEPT_SAMPLE_MAKER"], sample[0], tmp_path / "skip.txt", tmp_path / "skip.zept")
    loaded = decoder
    assert loaded.zeptdl_zept_file_load(str(tmp_path / "skip.zept")) \
        == zept.ZEPTL_RET_TRACE_DECODING_ERRORS
    processed = messages(loaded)
    keep = zept.ZCTRL_TDF_KEEP
    assert int(keep) == 0x80 and int(zept.ZEPTDL_DM_SINGLE_RAW) == 240
    assert loaded.zeptdl_decode(None, 0, keep, zept.ZEPTDL_DM_SINGLE_RAW) \
        == zept.ZEPTL_RET_TRACE_DECODING_ERRORS
    raw = messages(loaded)
    assert len(raw) == len(processed) + 1
    assert loaded.zeptdl_decode(None, 0, keep, zept.ZEPTDL_DM_SINGLE) \
        == zept.ZEPTL_RET_TRACE_DECODING_ERRORS
    assert messages(loaded) == processed
    # Refused by the library, the messages kept: a continuous mode in the request, an empty buffer
    # (an address: the request wants none) and no data with a size.
    refusals = [
        ((None, 0, keep, zept.ZEPTDL_DM_CONT),
         "ZEPTDL_DM_CONT not supported for zeptdl_decode(NULL, 0, ZCTRL_TDF_KEEP, dm)"),
        ((b"", 0, keep, zept.ZEPTDL_DM_SINGLE_RAW), "This trace data format is not supported"),
        ((None, 1, zept.ZCTRL_TDF_TDR, zept.ZEPTDL_DM_SINGLE), "NULL pointer parameter not allowed"),
    ]
    for args, text in refusals:
        assert loaded.zeptdl_decode(*args) == zept.ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED
        assert loaded.zeptdl_get_error() == text
        assert messages(loaded) == processed


def test_symbols_and_instructions_fill_the_buffers():
    stub = zept.Decoder(STUB)
    name, start, size = bytearray(b"x" * 32), bytearray(4), bytearray(4)
    assert stub.zeptdl_get_code_symbol(192, 0x1000, name, start, size) == 1
    assert name == b"symbol_1000\0" + b"x" * 20
    assert int.from_bytes(start, "little") == 0xFFC and int.from_bytes(size, "little") == 0x20
    # A name longer than its buffer is cut, with a zero byte.
    short = bytearray(b"y" * 6)
    assert stub.zeptdl_get_data_symbol(192, 0x1000, short, start, size) == 1
    assert short == b"symbo\0"
    # No name: the buffer stays as it was.
    assert stub.zeptdl_get_code_symbol(192, 0, short, start, size) == 0
    assert short == b"symbo\0"
    word, length, text = bytearray(4), bytearray(4), bytearray(b"z" * 8)
    assert stub.zeptdl_get_instr(192, 7, word, length, text) == zept.ZEPTL_RET_SUCCESS
    assert (int.from_bytes(word, "little"), int.from_bytes(length, "little")) == (0x12345678, 4)
    assert text == b"instruc\0"
    # A failed query and a null text leave the text buffer untouched.
    text[:] = b"z" * 8
    assert stub.zeptdl_get_instr(192, 0, word, length, text) == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert stub.zeptdl_get_instr(192, 1, word, length, text) == zept.ZEPTL_RET_SUCCESS
    assert text == b"z" * 8
    offset, absolute = bytearray(4), bytearray(b"\xff" * 4)
    assert stub.zeptdl_get_instr_type(0x205C, offset, absolute) == zept.zeptdl_flow_instr_type_et(4)
    assert int.from_bytes(offset, "little", signed=True) == -8
    assert int.from_bytes(absolute, "little") == 1
    # Buffers at any address, e.g. a view into the middle of a larger buffer.
    big = bytearray(9)
    assert stub.zeptdl_get_instr_type(0, memoryview(big)[1:5], memoryview(big)[5:9]) is not None
    assert big == bytes([0, 0xF8, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0])


GOOD = {"word": bytearray(4), "text": bytearray(8)}
BUFFER_METHODS = [
    ("zeptdl_get_instr", (192, 7, "word", "word", "text")),
    ("zeptdl_get_instr_type", (0x205C, "word", "word")),
    ("zeptdl_get_code_symbol", (192, 7, "text", "word", "word")),
    ("zeptdl_get_data_symbol", (192, 7, "text", "word", "word")),
]
BAD_BUFFERS = {"short": lambda: bytearray(3), "immutable": lambda: bytes(8), "empty text": None,
               "not a buffer": lambda: "abcdefgh", "None": lambda: None}


@pytest.mark.parametrize("method,args", BUFFER_METHODS)
@pytest.mark.parametrize("bad", sorted(BAD_BUFFERS))
def test_unfit_buffers_are_refused_before_the_library(method, args, bad):
    stub = zept.Decoder(STUB)
    before = calls(stub)
    for position, kind in enumerate(args):
        if not isinstance(kind, str):
            continue
        if bad == "empty text":
            if kind != "text":
                continue
            value = bytearray()
        elif bad == "short" and kind == "text":
            continue  # a text buffer needs only room for the zero byte
        else:
            value = BAD_BUFFERS[bad]()
        given = [GOOD[a] if isinstance(a, str) else a for a in args]
        given[position] = value
        with pytest.raises(TypeError, match=rf"__zept_lib\.Decoder\.{method}"):
            getattr(stub, method)(*given)
    assert calls(stub) == before + 1


RECORD_REFUSALS = [
    ("zeptdl_get_msg", lambda m, s: (0, None)),
    ("zeptdl_get_msg", lambda m, s: (0, zept.zeptdl_msg_st())),
    ("zeptdl_get_msg", lambda m, s: (0, s)),
    ("zeptdl_get_next_msg", lambda m, s: (None, m)),
    ("zeptdl_get_next_msg", lambda m, s: (m, None)),
    ("zeptdl_get_previous_msg", lambda m, s: (None, m)),
    ("zeptdl_get_previous_msg", lambda m, s: (m, zept.zeptdl_msg_st())),
    ("zeptdl_get_msg_str", lambda m, s: (None, zept.ZEPTDL_MSO_BASIC, 0, s)),
    ("zeptdl_get_msg_str", lambda m, s: (m, zept.ZEPTDL_MSO_BASIC, 0, None)),
    ("zeptdl_get_msg_str", lambda m, s: (m, 1, 0, s)),
    ("zeptdl_get_msg_str", lambda m, s: (m, zept.ZEPTDL_MSO_BASIC, 0, zept.zeptdl_msg_str_st())),
    ("zeptdl_set_zeptconfig", lambda m, s: (None, 1e8)),
    ("zeptdl_set_zeptconfig", lambda m, s: (m, 1e8)),
    ("zeptdl_decode", lambda m, s: (bytes(1024), 1, 16, zept.ZEPTDL_DM_SINGLE)),
    ("zeptdl_elf_file_load", lambda m, s: (5, 0)),
    ("zeptdl_zept_file_load", lambda m, s: (5,)),
]


@pytest.mark.parametrize("method,make", RECORD_REFUSALS)
def test_none_and_wrong_types_are_refused_before_the_library(method, make):
    stub = zept.Decoder(STUB)
    before = calls(stub)
    with pytest.raises(TypeError, match=rf"__zept_lib\.Decoder\.{method}"):
        getattr(stub, method)(*make(zept.zeptdl_msg(), zept.zeptdl_msg_str()))
    assert calls(stub) == before + 1


# ----- program images ---------------------------------------------------------------------------

def build_elf(folder, name, symbols):
    """An ELF file of 32-bit code at 0x80000100 (a NOP, an ADD, a NOP, a 16-bit call 0x40 ahead)
    and data at 0x70000000, with symbols (name, kind, address, size), made by binutils."""
    source = (".section .text,\"ax\"\n.short 0x0000\n.short 0x000B, 0x0000\n.short 0x0000\n"
              ".short 0x205C\n.fill 0x36,1,0\n.section .data,\"aw\"\n.fill 0x20,1,0\n")
    for symbol, kind, address, size in symbols:
        source += (f".globl {symbol}\n.type {symbol},@{kind}\n.set {symbol}, {address:#x}\n"
                   f".size {symbol}, {size:#x}\n")
    script = ("PHDRS { code PT_LOAD FLAGS(5); data PT_LOAD FLAGS(6); }\n"
              "SECTIONS {\n  .text 0x80000100 : { *(.text) } :code\n"
              "  .data 0x70000000 : { *(.data) } :data\n}\n")
    (folder / f"{name}.s").write_text(source)
    (folder / f"{name}.ld").write_text(script)
    run_tool("as", "--32", "-o", folder / f"{name}.o", folder / f"{name}.s")
    run_tool("ld", "-m", "elf_i386", "-T", folder / f"{name}.ld", "-o", folder / f"{name}.elf",
             folder / f"{name}.o")
    return str(folder / f"{name}.elf")


LONG_NAME = "a_function_with_a_rather_long_name"
# An ELF load post-processes the messages of the shared context again, which may hold errors.
LOADED = (zept.ZEPTL_RET_SUCCESS, zept.ZEPTL_RET_TRACE_DECODING_ERRORS)


@pytest.fixture(scope="module")
def elf_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("elf")
    flow = build_elf(folder, "flow", [("loop", "function", 0x80000100, 0x40),
                                      (LONG_NAME, "function", 0x80000140, 0x20),
                                      ("counter", "object", 0x70000010, 4)])
    extra = build_elf(folder, "extra", [("extra", "function", 0x80000180, 0x10)])
    return flow, extra


def code_symbol(decoder, address, name=None):
    name = name if name is not None else bytearray(64)
    start, size = bytearray(4), bytearray(4)
    found = decoder.zeptdl_get_code_symbol(192, address, name, start, size)
    return found, bytes(name).split(b"\0")[0].decode(), int.from_bytes(start, "little"), \
        int.from_bytes(size, "little")


def test_elf_files_give_symbols(decoder, sample, elf_files):
    flow, extra = elf_files
    decoder.zeptdl_clear()
    assert decoder.zeptdl_set_zeptconfig_with_file(str(sample[0])) == zept.ZEPTL_RET_SUCCESS
    assert decoder.zeptdl_elf_file_load(flow, 0) in LOADED
    assert code_symbol(decoder, 0x80000104) == (1, "loop", 0x80000100, 0x40)
    name, start, size = bytearray(16), bytearray(4), bytearray(4)
    assert decoder.zeptdl_get_data_symbol(192, 0x70000012, name, start, size) == 1
    assert name.startswith(b"counter\0")
    # A name longer than its buffer is cut with a zero byte; no name leaves the buffer untouched.
    short = bytearray(b"#" * 10)
    assert decoder.zeptdl_get_code_symbol(192, 0x80000150, short, start, size) == 1
    assert short == LONG_NAME[:9].encode() + b"\0"
    untouched = bytearray(b"#" * 10)
    assert decoder.zeptdl_get_code_symbol(192, 0x90000000, untouched, start, size) == 0
    assert untouched == b"#" * 10
    # A second file in addition, then in place of the loaded ones, then none.
    assert decoder.zeptdl_elf_file_load(extra, 1) in LOADED
    assert code_symbol(decoder, 0x80000184)[:2] == (1, "extra")
    assert code_symbol(decoder, 0x80000104)[:2] == (1, "loop")
    assert decoder.zeptdl_elf_file_load(extra, 0) in LOADED
    assert code_symbol(decoder, 0x80000104)[0] == 0
    decoder.zeptdl_elf_file_unload_all()
    assert code_symbol(decoder, 0x80000184)[0] == 0
    assert decoder.zeptdl_elf_file_load("/nonexistent/file.elf", 0) == zept.ZEPTL_RET_ERROR_ELF_FILE


def test_elf_files_give_instructions(decoder, sample, elf_files):
    decoder.zeptdl_clear()
    assert decoder.zeptdl_set_zeptconfig_with_file(str(sample[0])) == zept.ZEPTL_RET_SUCCESS
    assert decoder.zeptdl_elf_file_load(elf_files[0], 0) in LOADED
    word, size, text = bytearray(4), bytearray(4), bytearray(64)
    assert decoder.zeptdl_get_instr(192, 0x80000108, word, size, text) == zept.ZEPTL_RET_SUCCESS
    assert (int.from_bytes(word, "little"), int.from_bytes(size, "little")) == (0x205C, 2)
    assert "CALL" in text.split(b"\0")[0].decode()
    assert decoder.zeptdl_get_instr(192, 0x80000102, word, size, text) == zept.ZEPTL_RET_SUCCESS
    assert (int.from_bytes(word, "little"), int.from_bytes(size, "little")) == (0x0000000B, 4)
    untouched = bytearray(b"#" * 8)
    assert decoder.zeptdl_get_instr(191, 0x80000102, word, size, untouched) \
        == zept.ZEPTL_RET_FUNCTION_USED_WRONGLY
    assert untouched == b"#" * 8
    offset, absolute = bytearray(b"\xff" * 4), bytearray(b"\xff" * 4)
    assert decoder.zeptdl_get_instr_type(0x205C, offset, absolute) == zept.ZEPTDL_FIT_CALL
    assert int.from_bytes(offset, "little", signed=True) == 0x40
    assert int.from_bytes(absolute, "little") == 0
    decoder.zeptdl_elf_file_unload_all()


# ----- message texts ----------------------------------------------------------------------------

TEXT_NAMES = ("time_a", "time_r", "ticks", "opoint", "origin", "operation", "addr", "data",
              "trace_state", "symbol", "symbol_offset", "comment", "stream_state", "cft", "tdr_msg",
              "tdr_addr", "tdr_len", "tdr_msg_head")


def text_lines(decoder, options):
    """Every text line of every message for `options`, as the C listing gives them."""
    out = []
    msg, text = zept.zeptdl_msg(), zept.zeptdl_msg_str()
    for i in range(decoder.zeptdl_get_num_msg()):
        assert decoder.zeptdl_get_msg(i, msg) == i
        count = decoder.zeptdl_get_msg_str(msg, options, 0, text)
        lines = 1 if int(options) & 8 else count
        for line in range(lines):
            if line > 0:  # a later listing line counts as one
                assert decoder.zeptdl_get_msg_str(msg, options, line, text) == 1
            out.append([i, line, text.index] + [getattr(text, name) for name in TEXT_NAMES])
    return out


def test_the_real_library_binds_every_export():
    assert zept.Decoder(DECODER).lib_loaded()


@pytest.mark.skipif("ASAN_OPTIONS" in os.environ or "TSAN_OPTIONS" in os.environ,
                    reason="the sanitizer reserves more address space than the cap leaves")
def test_a_trace_that_cannot_fit_gives_a_code_and_the_interpreter_goes_on(decoder, sample,
                                                                           tmp_path):
    """Under a cap on the interpreter's address space, a dense trace whose messages cannot fit
    returns ZEPTL_RET_UNKNOWN_ERROR with the library's text (no exception, no crash), and the next
    load in the same interpreter gives what it gives anywhere."""
    description = tmp_path / "skips.txt"
    description.write_text("clock 100\ntrace\n" + "skip\n" * 4096)
    chunk_file = tmp_path / "skips.zept"
    run_tool(os.environ["ZEPT_SAMPLE_MAKER"], sample[0], description, chunk_file)
    chunk = tdr_bytes(chunk_file)
    dense = tmp_path / "dense.zept"
    dense.write_bytes(chunk_file.read_bytes() + chunk * ((32 << 20) // len(chunk)))
    out = run_isolated(f"""
        import os, resource
        pages = int(open("/proc/self/statm").read().split()[0])
        cap = pages * os.sysconf("SC_PAGE_SIZE") + (384 << 20)
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
        d = zept.Decoder({DECODER!r})
        for path in ({str(dense)!r}, {str(sample[1])!r}):
            code, text = d.zeptdl_zept_file_load(path), d.zeptdl_get_error()
            print(int(code), d.zeptdl_get_num_msg(), text)
    """)
    failed, small = out.splitlines()
    assert failed == f"{int(zept.ZEPTL_RET_UNKNOWN_ERROR)} 0 Not enough memory for this call"
    code, text = decoder.zeptdl_zept_file_load(str(sample[1])), decoder.zeptdl_get_error()
    assert small == f"{int(code)} {decoder.zeptdl_get_num_msg()} {text}"


@pytest.mark.parametrize("options", [zept.ZEPTDL_MSO_BSCMAT, zept.ZEPTDL_MSO_BSC,
                                     zept.ZEPTDL_MSO_BASIC])
def test_every_text_line_equals_the_c_interface(loaded, sample, options):
    _, expected_lines = c_listing(sample[1], "texts", str(int(options)))
    assert len(expected_lines) >= loaded.zeptdl_get_num_msg()
    assert text_lines(loaded, options) == expected_lines


def test_texts_keep_their_values_after_later_calls(loaded):
    msg, first, other = zept.zeptdl_msg(), zept.zeptdl_msg_str(), zept.zeptdl_msg_str()
    loaded.zeptdl_get_msg(3, msg)
    loaded.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSCMAT, 0, first)
    kept = [getattr(first, name) for name in TEXT_NAMES]
    for i in range(loaded.zeptdl_get_num_msg()):
        loaded.zeptdl_get_msg(i, msg)
        loaded.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSCMAT, 0, other)
    assert [getattr(first, name) for name in TEXT_NAMES] == kept
    assert first.index == 3


MAIN_JOB_TEXTS = [  # message, texts under the basic, symbol, comment and advanced options
    (0, {"time_a": "0.000.010.000", "time_r": "1000", "opoint": "ZEPT", "origin": "ZEPT Time",
         "operation": "Time stamp"}),
    (1, {"time_a": "0.000.010.200", "ticks": "20", "opoint": "CPU0", "operation": "IP",
         "addr": "80000100", "trace_state": "IP START", "symbol": "main_loop",
         "symbol_offset": "0"}),
    (3, {"opoint": "SPB", "origin": "M15.SC31", "operation": "W8 SV", "addr": "F0000010",
         "data": "12", "symbol": "counter"}),
    (6, {"operation": "IP ERR msg",
         "comment": "ZEPT message fifo overrun in observation block (PTU)"}),
    (7, {"opoint": "ZEPT", "operation": "EndOfTrace", "comment": ""}),
]


@pytest.mark.parametrize("index,texts", MAIN_JOB_TEXTS)
def test_the_main_job_texts(loaded, index, texts):
    msg, text = zept.zeptdl_msg(), zept.zeptdl_msg_str()
    loaded.zeptdl_get_msg(index, msg)
    assert loaded.zeptdl_get_msg_str(msg, zept.ZEPTDL_MSO_BSCA, 0, text) == 1
    assert text.index == index
    assert {name: getattr(text, name) for name in texts} == texts


def test_the_class_doc_tells_who_owns_trace_markers():
    assert "trace marker" in zept.Decoder.__doc__ and "grows" in zept.Decoder.__doc__
