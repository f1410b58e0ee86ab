// Writes the seed inputs of the fuzz targets: trace streams of every generation from the test
// encoder, QBRX containers and circular buffers packed from them, memory dumps of every form,
// configuration files and records from the configurator library, expression and label texts,
// device data files, lines of a trace file's symbols and code sections, and a small ELF file.
//
// Usage: zept_fuzz_seeds OUTPUT_DIR  (writes OUTPUT_DIR/<target>/<n> for every target)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zept_file_lines.h"
#include "fuzz_recorder_script.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "tools/trace_encoder/zept_sample.h"
#include "trace_decoding/qbrx_container.h"
#include "zept_configurator.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using zept::test::TdrEncoder;
using zept::test::TraceItem;

fs::path out_dir;

void write_seed(const std::string& target, const Bytes& bytes) {
    const fs::path dir = out_dir / target;
    fs::create_directories(dir);
    std::size_t n = 0;
    while (fs::exists(dir / std::to_string(n))) ++n;
    std::ofstream(dir / std::to_string(n), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void write_seed(const std::string& target, const Bytes& prefix, const Bytes& bytes) {
    Bytes all = prefix;
    all.insert(all.end(), bytes.begin(), bytes.end());
    write_seed(target, all);
}

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Streams of the device: every message of the tables at its widest values and its compressed twin,
// in pieces of `per_stream` messages, then control items (time counts, overruns, skips, the end).
std::vector<Bytes> streams_of(uint32_t device, uint8_t mini, std::size_t per_stream) {
    std::vector<Bytes> out;
    TdrEncoder probe(device, mini);
    const zept::CZeptDecoder& t = probe.tables();
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < zept::message_definition_count; ++id)
        if (t.definition(id).layout >= 2 && (id & 0x20) == 0) ids.push_back(id);
    for (std::size_t first = 0; first < ids.size(); first += per_stream) {
        TdrEncoder enc(device, mini);
        for (std::size_t k = first; k < ids.size() && k < first + per_stream; ++k) {
            const uint32_t id = ids[k];
            const zept::MessageDefinition& row = t.definition(id);
            for (int twin = 0; twin < 2; ++twin) {
                TraceItem item;
                item.id = static_cast<uint16_t>(id + 32 * twin);
                const uint64_t pattern = twin ? 0x5A5A5A5A5A5A5A5Aull : 0x0123456789ABCDEFull;
                auto widest = [&](uint32_t w) {
                    return w >= 64 ? pattern : pattern & ((uint64_t{1} << w) - 1);
                };
                item.value_a =
                    static_cast<uint32_t>(widest(row.layout == 8 ? 4 : row.value_a_width));
                item.value_b = static_cast<uint32_t>(widest(row.value_b_width));
                if (row.data_width > 0) {
                    item.size = static_cast<uint8_t>(row.layout == 9 ? 0 : row.data_width / 8);
                    item.data = widest(row.data_width);
                }
                enc.add(item, nullptr);
            }
            if (k % 5 == 0) enc.add_script("time 300\nidle 3\n", nullptr);
        }
        out.push_back(enc.bytes());
    }
    TdrEncoder control(device, mini);
    control.add_script(
        "idle 5\ntime 70000\nfifo 3 count=9\nfifo 12 count=127\nskip\ntime 12\nnibbles F03\n"
        "nibbles F13C000\neot\n",
        nullptr);
    out.push_back(control.bytes());
    return out;
}

void decoder_seeds() {
    struct Generation {
        const char* target;
        uint32_t device;
        uint8_t mux_first;
        uint8_t mux_second;
        bool has_mini;
    };
    const Generation generations[] = {
        {"trace_decoder_k1g", 0x001E9083, 0x02, 0x00, true},
        {"trace_decoder_k2g", 0x00205083, 0x01, 0x00, true},
        {"trace_decoder_k3g", 0x0022B083, 0x08, 0x05, false},
        {"trace_decoder_k3g_qv3fa", 0x1021E083, 0x08, 0x00, false},
    };
    for (const Generation& g : generations) {
        uint8_t seed = 1;
        for (const Bytes& s : streams_of(g.device, 0, 24))
            write_seed(g.target, {g.mux_first, g.mux_second, seed++, 0}, s);
        if (g.has_mini) {
            const uint32_t mini_device = g.device == 0x00205083 ? 0x00206083 : g.device;
            for (const Bytes& s : streams_of(mini_device, 1, 24))
                write_seed(g.target, {0, 0, seed++, 1}, s);
        }
    }
}

void qbrx_seeds() {
    // Two generation-3 streams packed one after the other, in order and rotated (a wrapped
    // recording), and a mini-module TDR buffer with the end of trace in its second block.
    std::vector<Bytes> streams = streams_of(0x0022B083, 0, 40);
    const Bytes& a = streams[0];
    const Bytes& b = streams[1];
    Bytes blocks(8 * zept::qbrx_block_size);
    uint16_t sequence = 0;
    zept::pack_tdr_into_qbrx(nullptr, 0, a.data(), static_cast<uint32_t>(a.size()), blocks.data(),
                             8, sequence);
    zept::pack_tdr_into_qbrx(nullptr, 1, b.data(), static_cast<uint32_t>(b.size()), blocks.data(),
                             8, sequence);
    blocks.resize(sequence * zept::qbrx_block_size);
    write_seed("qbrx_container", {40, 40, 4}, blocks);
    if (sequence > 1) {
        Bytes rotated(blocks.begin() + zept::qbrx_block_size, blocks.end());
        rotated.insert(rotated.end(), blocks.begin(), blocks.begin() + zept::qbrx_block_size);
        write_seed("qbrx_container", {2, 200, 5}, rotated);
    }
    TdrEncoder enc(0x001E9083, 1);
    std::string script;
    for (int i = 0; enc.nibble_count() < 2 * 1500; ++i) {
        enc.add_script("PTU_TCX.IPA b=" + std::to_string(0x80000000u + 4u * i) + "\nidle 1\n",
                       nullptr);
    }
    enc.add_script("eot\n", nullptr);
    Bytes tdr = enc.bytes();
    tdr.resize(3 * 1024, 0x22);
    write_seed("qbrx_container", {0, 0, 1}, tdr);
}

// Recordings of the continuous-decoding target, one per set-up of the target: program trace of
// CPU 0 over a few KB with status words, watch messages, skips, a block-end marker and ends of
// trace; generation 3 as QBRX blocks of its two streams.
void continuous_seeds() {
    struct Setup {
        uint32_t device;
        const char* unit;  // where the set-up's multiplexer puts CPU 0
        bool qbrx;
    };
    const Setup setups[] = {
        {0x001E9083, "TCX", false}, {0x001E9083, "TCX", false}, {0x00205083, "TCZ", false},
        {0x0022B083, "TCX", true},  {0x00226083, "TCX", true},
    };
    for (uint8_t i = 0; i < sizeof setups / sizeof setups[0]; ++i) {
        const std::string u = setups[i].unit;
        TdrEncoder enc(setups[i].device, 0);
        for (int round = 0; enc.nibble_count() < 2 * 5000; ++round) {
            enc.add_script("time 20\nWTU_MCX.WPS b=7\nDCU_" + u + ".DST b=0x1" +
                               std::to_string(round % 3) + "\nPTU_" + u +
                               ".IPA b=0x80002000\nPTU_" + u + ".IPI b=6\nskip\nPTU_" + u +
                               ".IPI b=6\n" +
                               (round % 7 == 3    ? "block_end\n"
                                : round % 11 == 5 ? "eot\n"
                                                  : ""),
                           nullptr);
        }
        Bytes stream = enc.bytes();
        if (setups[i].qbrx) {
            const uint32_t half = static_cast<uint32_t>(stream.size() / 2);
            const uint32_t count = 2 * zept::qbrx_packed_block_count(half);
            Bytes blocks(count * zept::qbrx_block_size);
            uint16_t sequence = 0;
            zept::pack_tdr_into_qbrx(nullptr, 0, stream.data(), half, blocks.data(), count,
                                     sequence);
            zept::pack_tdr_into_qbrx(nullptr, 1, stream.data() + half, half, blocks.data(), count,
                                     sequence);
            blocks.resize(sequence * zept::qbrx_block_size);
            stream = blocks;
        }
        write_seed("continuous_decoding", {i, static_cast<uint8_t>(7 * i + 1)}, stream);
    }
}

std::string hex2(uint32_t v) {
    char t[4];
    std::snprintf(t, sizeof t, "%02X", v & 0xFF);
    return t;
}

std::string hex8(uint32_t v) {
    char t[12];
    std::snprintf(t, sizeof t, "%08X", v);
    return t;
}

uint32_t word_at(const Bytes& b, std::size_t i) {
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}

std::string hex_row(const Bytes& b, std::size_t at) {
    std::string line;
    for (int i = 31; i >= 0; --i) line += hex2(b[at + static_cast<std::size_t>(i)]) + " ";
    return line;
}

void dump_seeds() {
    // The same trace bytes in every dump form; each seed once through the sniffer (reader 0) and
    // once through its own reader.
    Bytes raw = streams_of(0x001E9083, 0, 12)[0];
    raw.resize(256, 0);
    const char* eol = "\n";
    std::string hex_rows, monitor = "monitor session\nconnected\n", addr_words, window4, window8,
                          sof = "capture\n";
    for (std::size_t at = 0; at + 32 <= raw.size(); at += 32) {
        hex_rows += hex_row(raw, at) + eol;
        monitor += "VQT_ZEPT_ZEPT MON: EMEM dump: " + hex_row(raw, at) + eol;
    }
    for (std::size_t at = 0; at + 16 <= raw.size(); at += 16) {
        addr_words += "0x" + hex8(0xB0000000u + static_cast<uint32_t>(at));
        for (int w = 0; w < 4; ++w)
            addr_words += " " + hex8(word_at(raw, at + 4 * static_cast<std::size_t>(w)));
        addr_words += "\r\n";
    }
    window4 = "_____address|________0________4________8________C\n";
    window8 =
        "_____address|________0________4________8________C________0________4________8________C\n";
    for (uint32_t words : {4u, 8u}) {
        std::string& s = words == 4 ? window4 : window8;
        for (std::size_t at = 0; at + 4 * words <= raw.size(); at += 4 * words) {
            s += "EEC:" + hex8(0xB0000000u + static_cast<uint32_t>(at)) + "|" +
                 (at % 64 ? " " : "*");
            for (uint32_t w = 0; w < words; ++w)
                s += (w ? " " : "") + hex8(word_at(raw, at + 4 * w));
            s += eol;
        }
    }
    std::size_t at = 0;
    sof += "#SOF frame\n";
    for (int chunk = 0; chunk < 4; ++chunk) {
        for (int l = 0; l < 16 && at + 2 <= raw.size(); ++l, at += 2)
            sof += hex2(raw[at]) + " " + hex2(raw[at + 1]) + eol;
        sof += "FF\n";
    }
    sof += "#EOF\n";
    // Rows as a trace-file writer writes data of any length: a short last row with its trailer.
    std::string short_rows = hex_rows;
    for (int i = 17; i >= 0; --i) short_rows += hex2(raw[static_cast<std::size_t>(i)]) + " ";
    short_rows += "  0100\n";
    const std::pair<std::string, uint8_t> forms[] = {
        {hex_rows, 1}, {monitor, 2}, {addr_words, 3}, {window4, 4},
        {window8, 5},  {sof, 6},     {short_rows, 1},
    };
    for (const auto& [text, reader] : forms) {
        write_seed("dump_import", {0x00, 0x04, 0}, text_bytes(text));
        write_seed("dump_import", {0x60, 0x00, reader}, text_bytes(text));
    }
    write_seed("dump_import", {0x80, 0x00, 7}, raw);
    // Raw bytes that hold the markers of the text forms behind them: still raw.
    Bytes marked = raw;
    for (const char* marker : {"\n#SOF frame\n00 01\n", "VQT_ZEPT_ZEPT MON: EMEM dump: 00\n"})
        marked.insert(marked.end(), marker, marker + std::strlen(marker));
    write_seed("dump_import", {0x00, 0x04, 0}, marked);
    // Monitor text behind a terminal's first line (a window title, backspaces, a NUL).
    std::string terminal = "\x1B]0;user@bench: ~\x07$ montor\b\b\bitor";
    terminal.push_back('\0');
    write_seed("dump_import", {0x00, 0x04, 0}, text_bytes(terminal + "\r\n" + monitor));
    // The first monitor row on a terminal's line, behind its bytes (NULs, a window title,
    // backspaces), and "#SOF" frames behind a terminal's first line.
    std::string rows;
    for (std::size_t row = 0; row + 32 <= raw.size(); row += 32)
        rows += "VQT_ZEPT_ZEPT MON: EMEM dump: " + hex_row(raw, row) + eol;
    for (const std::string& prefix : {std::string("\0\0", 2), std::string("\x1B]0;title\x07"),
                                      std::string("cmd\b\bmd "), std::string("log\0 ", 5)}) {
        write_seed("dump_import", {0x00, 0x04, 0}, text_bytes(prefix + rows));
        write_seed("dump_import", {0x60, 0x00, 2}, text_bytes(prefix + rows));
    }
    for (const std::string& first :
         {std::string("\x1B]0;title\x07\n"), std::string("log\0\n", 5)}) {
        write_seed("dump_import", {0x00, 0x04, 0}, text_bytes(first + sof));
        write_seed("dump_import", {0x60, 0x00, 6}, text_bytes(first + sof));
    }
    // Raw bytes that begin with runs of hexadecimal digits, as rows without their blanks.
    for (const std::string& run : {std::string(94, 'A'), "\r\r0x" + std::string(40, '1')}) {
        Bytes digits = text_bytes(run);
        digits.insert(digits.end(), raw.begin(), raw.end());
        write_seed("dump_import", {0x00, 0x04, 0}, digits);
    }
}

bool ok(zeptl_return_et r) { return r == ZEPTL_RET_SUCCESS; }

// The current configuration of the configurator library as a record seed and as a file seed.
void write_configuration_seeds(const fs::path& file) {
    const zeptl_zeptc_st* record = nullptr;
    if (ok(zeptcl_get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr)) && record != nullptr) {
        const auto* p = reinterpret_cast<const uint8_t*>(record);
        write_seed("set_zeptconfig", Bytes(p, p + 32 + 8 * record->num_reg));
    }
    if (ok(zeptcl_save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()))) {
        std::ifstream in(file, std::ios::binary);
        write_seed("zeptc_file",
                   Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
}

// Configurations made with the configurator library: a device with program trace of CPU 0, data
// trace of a bus point where it has one, a circular buffer and time stamps; and a generation-3
// FIFO that suspends the device when full (its list writes the debug system's suspension).
void configuration_seeds() {
    const uint32_t devices[] = {0x001E9083, 0x00205083, 0x0021C083,
                                0x1021E083, 0x00206083, 0x0A00DD83};
    const fs::path file = out_dir / "configuration.zeptc";
    for (uint32_t device : devices) {
        if (!ok(zeptcl_init(device))) continue;
        if (ok(zeptcl_setup_opoint(ZCTRL_OPOINT_CPU0))) {
            zeptcl_ptu_ctrl_st ptu;
            if (ok(zeptcl_get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu))) {
                ptu.pobptm = ZCTRL_POBPTM_FLOW;
                zeptcl_set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu);
            }
        }
        if (ok(zeptcl_setup_opoint(ZCTRL_OPOINT_SPB))) {
            zeptcl_dtu_ctrl_st dtu;
            if (ok(zeptcl_get_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu))) {
                dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
                zeptcl_set_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu);
            }
        }
        zctrl_recbuf_ctrl_st recbuf;
        std::memset(&recbuf, 0, sizeof recbuf);
        recbuf.size_kb = 16;
        recbuf.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
        recbuf.zctrl_tritra = ZCTRL_TRITRA_90;
        zeptcl_set_recbuf(&recbuf);
        zeptcl_set_mcx_time(ZCTRL_TIME_TICKS);
        write_configuration_seeds(file);
    }
    if (ok(zeptcl_init(0x0022B083)) && ok(zeptcl_setup_opoint(ZCTRL_OPOINT_CPU0))) {
        zctrl_recbuf_ctrl_st recbuf;
        std::memset(&recbuf, 0, sizeof recbuf);
        recbuf.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFSD;
        zeptcl_set_recbuf(&recbuf);
        write_configuration_seeds(file);
    }
    fs::remove(file);
}

// A small 32-bit ELF file: an executable segment at 0x80000000 with two functions (the first calls
// the second), a data segment at 0x70000000 with one object, a symbol table with a local, a weak
// and a ".L" symbol, and its string table.
Bytes small_elf() {
    Bytes b(52, 0);
    auto put = [&b](std::size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto append32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const char strings[] = "\0main\0helper\0counter\0weak_fn\0.Llabel\0";
    const uint32_t phoff = 52, code = phoff + 64, data = code + 64, symtab = data + 16, symbols = 6;
    const uint32_t strtab = symtab + symbols * 16, shoff = strtab + sizeof strings;
    std::memcpy(b.data(),
                "\x7f"
                "ELF\x01\x01\x01",
                7);
    put(16, 2, 2);           // executable
    put(18, 3, 2);           // machine
    put(20, 1, 4);           // version
    put(24, 0x80000000, 4);  // entry
    put(28, phoff, 4);
    put(32, shoff, 4);
    put(40, 52, 2);
    put(42, 32, 2);
    put(44, 2, 2);  // program headers
    put(46, 40, 2);
    put(48, 3, 2);  // section headers
    for (uint32_t v :
         {1u, code, 0x80000000u, 0x80000000u, 64u, 96u, 5u, 4u})  // code, 32 bytes beyond the file
        append32(v);
    for (uint32_t v : {1u, data, 0x70000000u, 0x70000000u, 16u, 16u, 6u, 4u}) append32(v);
    const uint32_t call = 0x6D | (((0x20u >> 1) & 0xFFFF) << 16);  // CALL +0x20
    append32(call);
    for (int i = 1; i < 16; ++i) append32(i % 2 ? 0x0000 : 0x00000002u);
    for (int i = 0; i < 4; ++i) append32(0x11111111u * (i + 1));
    // clang-format off
    const uint32_t sym[symbols][4] = {
        {0, 0, 0, 0},
        {1, 0x80000000, 0x20, 0x12},      // main: global function
        {6, 0x80000020, 0x10, 0x02},      // helper: local function
        {13, 0x70000004, 4, 0x11},        // counter: global object
        {21, 0x80000030, 4, 0x22},        // weak_fn: weak function
        {29, 0x80000038, 0, 0x02},        // .Llabel
    };
    // clang-format on
    for (const auto& s : sym) {
        append32(s[0]);
        append32(s[1]);
        append32(s[2]);
        b.push_back(static_cast<uint8_t>(s[3]));
        b.push_back(0);
        b.push_back(1);
        b.push_back(0);
    }
    b.insert(b.end(), strings, strings + sizeof strings);
    for (int i = 0; i < 10; ++i) append32(0);  // section 0
    for (uint32_t v : {0u, 2u, 0u, 0u, symtab, symbols * 16, 2u, 1u, 4u, 16u}) append32(v);
    for (uint32_t v :
         {0u, 3u, 0u, 0u, strtab, static_cast<uint32_t>(sizeof strings), 0u, 0u, 1u, 0u})
        append32(v);
    return b;
}

void elf_seeds() {
    const Bytes elf = small_elf();
    write_seed("elf_loader", elf);
    Bytes odd = elf;  // an odd last byte: the target also loads it through the provider
    odd.push_back(1);
    write_seed("elf_loader", odd);
    Bytes cut(elf.begin(), elf.begin() + 120);  // headers and part of the code
    write_seed("elf_loader", cut);
}

void text_seeds() {
    // clang-format off
    const char* expressions[] = {
        "i8 == -5", "(u16 & 0x3FF) != 0x100", "-27 < i32 < 200", "!(0x0300 <= (u16 & 0xFFF) <= 0x0400)",
        "u64 >= 0x8000000000000000", "i64 < -1", "(u32 & 0xF0) == 0x10",
    };
    // clang-format on
    for (const char* e : expressions) {
        write_seed("comparison_expr", {32, 100, 40}, text_bytes(e));
        write_seed("comparison_expr", {64, 60, 60}, text_bytes(e));
    }
    for (const char* label : {"CPU1 TASK 12", "T5 C0 VM2", "task 123456 cpu 3 v 7", "C2 T 99"})
        write_seed("task_label", text_bytes(label));
    // Device data files: register names, memory regions, a register map, the device catalogue (the
    // first byte picks the kind).
    write_seed("device_data", {0},
               text_bytes("# names\n0xF0000000 STM0_CLC\r\nF0000004 STM0_ID\n0xF0000000 ALIAS\n"));
    write_seed("device_data", {1},
               text_bytes("# regions\n0x70000000 0x7002DFFF 0xC0 .CPU0.DSPR\n"
                          "0x80000000 0x801FFFFF 0xF0 .PF0\n0xF0000000 0xF00000FF 0 .STM0\n"));
    write_seed("device_data", {2},
               text_bytes("# map\n0x000000 ZEPT_CLC 0x00000003\n"
                          "0x00021C ZEPT_FIFOOVRCNT 0x00000000 absent_k1g absent_k2g_reduced\n"));
    write_seed("device_data", {3},
               text_bytes("record unknown Unknown 0x0BADBAD0 0 0 0 0\n"
                          "record qv2ex QV2Ex 0x00206083 4 1 2 0x420 trace_ram=0xB8000000\n"
                          "record qv2fx QV2Fx 0x00205083 6 3 2 0x410 tcm_kb=2048 bus_blocks=2 "
                          "reduced=0\n"
                          "record qv2fx_s QV2Fx 0x00205083 6 1 2 0x420 trace_ram=0xB8004000\n"
                          "record qv3ax QV3Ax 0x00219083 2 2 3 0x500\n"
                          "device 0x00206083 main=qv2ex mini=qv2ex name=QV2Ex ed_name=QV2Ex "
                          "registers=tab memory_map=map\n"
                          "device 0x00205083 main=qv2fx registers=none memory_map=map\n"
                          "device 0x00219083 main=qv3ax registers=none memory_map=none\n"
                          "step 0x10205083 main=qv2fx mini=qv2fx_s memory_map=map\n"
                          "step 0x10219083 coarse_pretrigger\n"));
    write_seed("device_data", {3},
               text_bytes("record unknown Unknown 0x0BADBAD0 0 0 0 0\n"
                          "record qv1fx_ed QV1FxED 0x001E9083 3 2 1 0x310 tcm_kb=1024 xtm_kb=16 "
                          "xtm_offset=0x200000\n"
                          "record qv1fx QV1Fx 0x001E9083 3 1 1 0x320 trace_ram=0xB0100000\n"
                          "record qv1ex_ed QV1ExED 0x001DA083 3 2 1 0x310 tcm_kb=1024 xtm_kb=none\n"
                          "record qv1xx QV1xx 0x0A00DD83 3 1 1 0x320 trace_ram=0xB0100000\n"
                          "device 0x001E9083 main=qv1fx_ed mini=qv1fx production=qv1fx name=QV1Fx "
                          "ed_name=QV1FxED registers=tab memory_map=map paired_flash\n"
                          "device 0x001DA083 main=qv1ex_ed registers=tab memory_map=map\n"
                          "device 0x0A00DD83 main=qv1xx mini=qv1xx generic stands_for=0x001E9083\n"
                          "step 0x301DA083 no_window_writes\n"));
}

}  // namespace

// Lines of a trace file's symbols and code sections as the writers make them, and a few damaged
// ones.
void zept_line_seeds() {
    char line[zept::zept_symbol_line_capacity];
    zept::format_symbol_line(line, sizeof line, zept::ZeptSymbolKind::code, 0x80001000, 0x1A,
                             "main");
    write_seed("zept_file_lines", text_bytes(line));
    zept::format_symbol_line(line, sizeof line, zept::ZeptSymbolKind::data, 0x70000010, 0x12345,
                             "counter");
    write_seed("zept_file_lines", text_bytes(line));
    uint8_t bytes[zept::zept_code_line_bytes];
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(0x11 * i);
    char code[zept::zept_code_line_capacity];
    zept::format_code_line(code, sizeof code, 0x80001000, bytes);
    write_seed("zept_file_lines", text_bytes(code));
    write_seed("zept_file_lines", text_bytes(zept::zept_code_ruler_line));
    for (const char* text :
         {"CS@80001000 1A\n", "xxCS@80001000 1A main\n", "C@80001000 -0x1 0x 8\r\n",
          "DS@+0x7000 FFFFFFFFFFFF name with spaces\n", "\nSTART_OF_TDR\n"})
        write_seed("zept_file_lines", text_bytes(text));
}

// .zept trace files of the sample maker: each generation and data form, with symbols and code
// sections, a data section that is no stream, and an empty one.
void zept_file_seeds() {
    struct Seed {
        uint32_t zept_device;
        uint32_t device_type;
        zept::test::SampleDataForm form;
        const char* script;
    };
    const Seed seeds[] = {
        {zept::zept_device_k1g_full, 0x001E9083, zept::test::SampleDataForm::tdr,
         "TSU_MCX.TSR b=1000\ntime 20\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n"
         "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\nfifo 20 count=9\neot\n"},
        {zept::zept_device_k2g_full, 0x00205083, zept::test::SampleDataForm::tdr,
         "time 7\nDTU_SPB.DTRA a=0x800 b=0xF0001000\nDTU_SPB.DTW a=0x801 b=0xF0001004 d=0xFFFFFFFF size=4\neot\n"},
        {zept::zept_device_k2g_mini, 0x00206083, zept::test::SampleDataForm::tdr,
         "DTU0_TCX.DTWD d=0xAABBCCDD size=4\nidle 3\neot\n"},
        {zept::zept_device_k3g, 0x0022B083, zept::test::SampleDataForm::qbrx,
         "time 9\nPTU_TCW.IPA b=0x80000000\nPTU_TCY.IPI b=0x1\nDTU_SPB.DTWD d=0x12345678 size=4\neot\n"},
        {zept::zept_device_k3g, 0x0022B083, zept::test::SampleDataForm::tdr,
         "time 9\nDTU_SPB.DTWD d=0x1 size=4\neot\n"},
    };
    for (const Seed& seed : seeds) {
        zeptl_zeptc_st empty;
        std::memset(&empty, 0, sizeof empty);
        empty.zept_device = seed.zept_device;
        empty.device_type = seed.device_type;
        empty.vsi = 1500;
        const std::unique_ptr<zept::CZeptConfigRegs> regs = zept::apply_zeptc(empty);
        if (regs == nullptr) continue;
        regs->setup_opoint(192);
        zept::test::ZeptSample sample;
        sample.form = seed.form;
        sample.script = seed.script;
        sample.symbols_section = true;
        sample.code_symbols = {{0x80000100, 0x40, "main"}, {0x80000140, 0x20, "helper"}};
        sample.data_symbols = {{0x70000000, 4, "counter"}};
        sample.code_section = true;
        sample.code = {
            {0xA0000100, 0x0000, 2}, {0xA0000102, 0x0000000B, 4}, {0xA0000106, 0x205C, 2}};
        const fs::path file = out_dir / "sample.zept";
        if (zept::test::write_zept_sample_file(file.string(), *regs, sample)) {
            std::ifstream in(file, std::ios::binary);
            Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            write_seed("zept_file", bytes);
            // The TDR data as monitor text behind a terminal's first line.
            const std::string text(bytes.begin(), bytes.end());
            const std::string keyword = "\nSTART_OF_TDR\n";
            if (const std::size_t at = text.find(keyword); at != std::string::npos) {
                Bytes data(bytes.begin() + static_cast<long>(at + keyword.size()), bytes.end());
                data.resize((data.size() + 31) / 32 * 32, 0);
                std::string dump = text.substr(0, at + keyword.size()) + "\x1B]0;zept\x07\b\n";
                std::string rows;
                for (std::size_t row = 0; row < data.size(); row += 32)
                    rows += "VQT_ZEPT_ZEPT MON: EMEM dump: " + hex_row(data, row) + "\n";
                write_seed("zept_file", text_bytes(dump + rows));
                // The first row on the terminal's line, behind a NUL.
                write_seed("zept_file", text_bytes(text.substr(0, at + keyword.size()) +
                                                   std::string("log\0 ", 5) + rows));
                // The data as "#SOF" frames behind the terminal's line: chunks of 512 bytes.
                std::string frames = text.substr(0, at + keyword.size()) + "\x1B]0;zept\x07\n";
                for (std::size_t from = 0; from < data.size(); from += 2048) {
                    frames += "#SOF\n";
                    for (std::size_t chunk = 0; chunk < 4; ++chunk) {
                        const std::size_t begin = std::min(data.size(), from + chunk * 512);
                        const std::size_t end = std::min(data.size(), begin + 512);
                        for (std::size_t i = begin; i + 1 < end; i += 2)
                            frames += hex2(data[i]) + " " + hex2(data[i + 1]) + "\n";
                        frames += "00\n";
                    }
                    frames += "\n";
                }
                write_seed("zept_file", text_bytes(frames));
            }
            // Stale bytes behind the data that hold a dump marker: the data stay raw.
            const char marker[] = "\n#SOF\n00 01\n";
            bytes.insert(bytes.end(), marker, marker + sizeof marker - 1);
            write_seed("zept_file", bytes);
        }
        // A symbol name longer than the symbol tables keep (longer than a writer writes it); the
        // data cut inside the last message.
        sample.script = seed.script;
        sample.script.resize(sample.script.rfind("eot"));
        if (zept::test::write_zept_sample_file(file.string(), *regs, sample)) {
            std::ifstream in(file, std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            const std::string keyword = "START_OF_SYMBOLS_IN_TRACE\n";
            if (const std::size_t at = text.find(keyword); at != std::string::npos)
                text.insert(at + keyword.size(),
                            "CS@80000200   10 " + std::string(300, 'n') + "\n");
            if (text.size() > 3) text.resize(text.size() - 3);
            write_seed("zept_file", text_bytes(text));
        }
        sample.symbols_section = false;
        sample.code_section = false;
        sample.script.clear();
        sample.form = zept::test::SampleDataForm::tdr;
        sample.stream = {0x0F, 0x00};
        if (zept::test::write_zept_sample_file(file.string(), *regs, sample)) {
            std::ifstream in(file, std::ios::binary);
            write_seed("zept_file",
                       Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        fs::remove(file);
    }
}

// Scripts of recorder calls against a stand-in with no replies of its own (every access answered
// with success and zero data, the device a generation-3 one): one-shot recordings into the buffer
// and into a file, a continuous start, and the device-access exports.
void recorder_seeds() {
    using namespace zept::fuzz;
    const auto script = [](std::initializer_list<std::array<uint8_t, recorder_step_bytes>> steps) {
        Bytes b{static_cast<uint8_t>(steps.size())};
        for (const auto& step : steps) b.insert(b.end(), step.begin(), step.end());
        return b;
    };
    const std::array<uint8_t, 8> connect{step_connect}, state{step_get_state}, stop{step_stop},
        disconnect{step_disconnect};
    write_seed("recorder_obx", script({connect,
                                       {step_set_config, 0, 0xFF, 0x3F},
                                       {step_set_trace_buf, 3},
                                       {step_start, 1},
                                       state,
                                       state,
                                       stop,
                                       disconnect}));
    write_seed("recorder_obx", script({connect,
                                       {step_set_config, 1, 0, 0, 0, 0, 16},
                                       {step_open_trace_file},
                                       {step_start, 1},
                                       state,
                                       stop}));
    write_seed("recorder_obx", script({connect,
                                       {step_set_config, 0, 0xFF, 0x3F, 2},
                                       {step_start, 0, 4, 1},
                                       state,
                                       {step_read_fifo, 8},
                                       stop}));
    // A one-shot recording into a file stopped with no query before; a trace file opened between
    // the recording's end and its stop, and after the stop for the next recording.
    write_seed("recorder_obx", script({connect,
                                       {step_set_config, 0, 0xFF, 0x3F},
                                       {step_open_trace_file},
                                       {step_start, 1},
                                       stop,
                                       {step_open_trace_file},
                                       {step_start, 1},
                                       state,
                                       {step_open_trace_file},
                                       stop,
                                       {step_open_trace_file},
                                       {step_start, 1},
                                       stop}));
    // A core whose information names a device without a trace module (the QV1Ex without its
    // emulation extension): the connect is refused but stays, and neither a continuous
    // (generation 2 and 3) nor a one-shot start may begin. The replies after the script: one
    // running server with one debug-interface device, its handle of access kind 3, one core, the
    // core's pick 6 (0x1DA083) with device id 0 and ED byte 0; everything after answers success.
    Bytes no_trace = script({{step_connect, 0, 0, 0, 1},
                             {step_set_config, 2, 0, 0x3F, 2},
                             {step_set_trace_buf, 1},
                             {step_start, 1},
                             {step_set_config, 0, 0xFF, 0x3F, 2},
                             {step_start, 1},
                             {step_set_config, 0, 0xFF, 0x3F},
                             {step_start, 1},
                             {step_read_fifo, 8},
                             state,
                             stop});
    const Bytes replies = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    no_trace.insert(no_trace.end(), replies.begin(), replies.end());
    write_seed("recorder_obx", no_trace);
    // Inputs the target found crashes with (a script and its replies): a one-shot read-out into a
    // trace file whose access drops the line; a one-shot recording into a file that two refused
    // configurations follow before its read-out.
    write_seed(
        "recorder_obx",
        Bytes{
            0x08, 0x01, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00,
            0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00,
            0x0B, 0x00, 0x00, 0x02, 0x10, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20,
            0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x00, 0x00, 0x20,
            0x20, 0xCA, 0x00, 0xCA, 0x00, 0x00, 0xCA, 0x00, 0xCA, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x20, 0xFF, 0x20, 0x00, 0x00, 0x00, 0xCA, 0x00, 0xCA, 0xFF, 0xA7, 0x00,
            0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xCA, 0x08, 0x01, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00,
            0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
            0x77, 0xFF, 0x00, 0xEE, 0x3D, 0x00, 0x00, 0x45, 0x4F, 0x42, 0x58, 0x77, 0x77, 0x77,
            0x77, 0x77, 0x00, 0x00, 0x20, 0x00, 0x77, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCA,
        });
    write_seed(
        "recorder_obx",
        Bytes{
            0x08, 0x01, 0x00, 0x00, 0x45, 0x4F, 0x42, 0x58, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00,
            0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00,
            0x00, 0x2F, 0x09, 0x19, 0x00, 0x70, 0x62, 0x00, 0x00, 0xEF, 0x7F, 0x21, 0x6B, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0x02,
            0x00, 0x45, 0x4F, 0x42, 0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x05,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0xCA, 0x02, 0x00, 0x08, 0x01, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x03, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0xCA, 0x02,
        });
    // An input that reaches a short reply without an error in a one-shot read-out: a generation-3
    // recording into a trace file whose state query reads it out while the stand-in answers the
    // reads of more than 8 bytes 256 bytes short (the query fails with 16 "Data access failed",
    // and the file keeps the whole blocks that came before).
    write_seed(
        "recorder_obx",
        Bytes{
            0x08, 0x01, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00,
            0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00,
            0x0B, 0x00, 0x00, 0x02, 0x10, 0x61, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF, 0x00, 0xC1,
            0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x00, 0x00, 0x20,
            0x20, 0xCA, 0x00, 0xCA, 0x00, 0x00, 0xCA, 0x00, 0xCA, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x0B, 0x00, 0x00, 0x02, 0x10,
            0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x92, 0x00, 0x00, 0xCA, 0x08, 0x01, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x00,
            0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x44, 0x65,
            0x76, 0x69, 0x63, 0x65, 0x20, 0x68, 0x61, 0x73, 0x20, 0x6E, 0x6F, 0x20, 0x6F, 0x6E,
            0x2D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x77, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCA,
        });
    write_seed("recorder_obx", script({{step_query_devices, 1, 4},
                                       connect,
                                       {step_device_connected},
                                       {step_word_access, 0, 0, 0, 0xFA, 1, 2, 0x80},
                                       {step_word_access, 4, 0, 0, 0xFA},
                                       {step_block_access, 0, 0, 0, 0, 1, 0x10},
                                       {step_list_access, 40, 0, 0, 0, 0, 0xFA, 0x80},
                                       {step_reset, 1},
                                       disconnect}));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    out_dir = argv[1];
    fs::create_directories(out_dir);
    decoder_seeds();
    qbrx_seeds();
    dump_seeds();
    configuration_seeds();
    elf_seeds();
    text_seeds();
    zept_line_seeds();
    zept_file_seeds();
    continuous_seeds();
    recorder_seeds();
    return 0;
}
