// Helpers shared by the message-list tests: a configuration object whose decoder-facing answers a
// test sets directly, code and symbols held in byte maps (target memory and ELF bytes apart), the
// instruction words of the flow cases, and a fixture that encodes a script, decodes it through
// the list (with the library's own instruction decoder) and post-processes it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config_model/k3g/config_regs_k3g.h"
#include "decoder/message_list.h"
#include "decoder/program_code.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "trace_decoding/raw_message.h"
#include "tests/devices.h"

namespace zept::test {

using namespace zept_devices;

// A generation-3 configuration object whose multiplexers, CPU blocks, time mode, recording buffer
// and triggers are set by the test.
class TestConfigK3g : public CZeptConfigRegsK3g {
public:
    explicit TestConfigK3g(uint32_t device = qv3fx_id) { init_device(device); }

    struct Block {
        uint32_t opoint = 0;
        uint8_t cft = 0;
        uint8_t unconditional = 0;
        uint16_t field_a = 0;
        uint16_t field_b = 0;
    };
    Block blocks[6];
    uint32_t mux[4] = {0x08080808, 0, 0x08080808, 0};  // 0x14, 0x20, 0x40014, 0x40020
    uint32_t time_mode = 0;
    zctrl_recbuf_ctrl_st recbuf{};
    std::map<std::pair<uint32_t, uint32_t>, TriggerInfo> triggers;

    bool get_reg(uint32_t address, uint32_t* value) override {
        switch (address) {
            case 0x14: *value = mux[0]; return true;
            case 0x20: *value = mux[1]; return true;
            case 0x40014: *value = mux[2]; return true;
            case 0x40020: *value = mux[3]; return true;
            default: return CZeptConfigRegsK3g::get_reg(address, value);
        }
    }
    void get_cpu_block_opoint(uint32_t block, uint32_t* opoint) override {
        *opoint = block < 6 && block < num_cpu_blocks() ? blocks[block].opoint : 0;
    }
    uint8_t get_cpu_block_cft(uint32_t block, uint8_t* unconditional, uint16_t* a,
                              uint16_t* b) override {
        *unconditional = 0;
        *a = *b = 0;
        if (block >= 6) return 0;
        *unconditional = blocks[block].unconditional;
        *a = blocks[block].field_a;
        *b = blocks[block].field_b;
        return blocks[block].cft;
    }
    uint32_t get_mcx_time() override { return time_mode; }
    // The buffer reads as set, also as the configuration list writes it (which the decoder reads).
    void get_recbuf(zctrl_recbuf_ctrl_st* out) override { *out = recbuf; }
    void get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const override { *out = recbuf; }
    TriggerInfo* get_trigger_info(uint32_t opoint, uint32_t number) override {
        auto it = triggers.find({opoint, number});
        if (it == triggers.end()) return nullptr;
        it->second.index = number;
        return &it->second;
    }
};

// Code and symbols by address, as the program image answers them: bytes of target memory (the
// code image) and of the ELF files, target memory preferred for the first code word.
class FakeCode : public CodeSource {
public:
    struct Function {
        uint32_t start;
        uint32_t size;
        std::string name;
    };
    std::map<uint32_t, uint8_t> device;  // target memory
    std::map<uint32_t, uint8_t> elf;     // the ELF files
    std::vector<Function> functions;
    std::vector<Function> data_symbols;
    std::vector<uint32_t> data_accesses;
    bool collecting = false;
    uint32_t reads = 0;

    // Places instruction words at consecutive addresses from `at` (a word below 0x10000 with bit
    // 0 clear is a 16-bit instruction, else 32-bit), in the ELF image and, unless `elf_only`, in
    // target memory. Returns the address after the last one.
    uint32_t put(uint32_t at, const std::vector<uint32_t>& words, bool elf_only = false) {
        for (uint32_t w : words) {
            const uint32_t n = (w & 1) ? 4 : 2;
            for (uint32_t i = 0; i < n; ++i) {
                elf[at + i] = static_cast<uint8_t>(w >> (8 * i));
                if (!elf_only) device[at + i] = static_cast<uint8_t>(w >> (8 * i));
            }
            at += n;
        }
        return at;
    }
    void add_function(uint32_t start, uint32_t size, const std::string& name) {
        functions.push_back({start, size, name});
    }
    void add_data_symbol(uint32_t start, uint32_t size, const std::string& name) {
        data_symbols.push_back({start, size, name});
    }

    // The bytes at a when its first halfword is there (missing later bytes read as 0), else
    // nothing.
    static bool bytes(const std::map<uint32_t, uint8_t>& m, uint32_t a, uint8_t n, uint64_t& out) {
        out = 0;
        for (uint32_t i = 0; i < n; ++i) {
            auto it = m.find(a + i);
            if (it == m.end()) {
                if (i < 2) {
                    out = 0;
                    return false;
                }
                continue;
            }
            out |= uint64_t{it->second} << (8 * i);
        }
        return n > 0;
    }
    bool words(uint32_t a, uint8_t n, uint64_t& code, uint64_t& provider) {
        ++reads;
        uint64_t d = 0, e = 0;
        const bool has_d = bytes(device, a, n, d);
        const bool has_e = bytes(elf, a, n, e);
        code = has_d ? d : e;
        provider = has_e ? e : d;
        return has_d || has_e;
    }
    void get_code_symbol(uint8_t, uint32_t address, uint8_t length, CodeSymbol& out, uint64_t* code,
                         uint64_t* provider_code) override {
        out = CodeSymbol{};
        for (const Function& f : functions) {
            if (address >= f.start && address < f.start + f.size) {
                out = CodeSymbol{f.start, f.size, code_symbol_found | code_symbol_from_table,
                                 f.name.c_str()};
                break;
            }
        }
        uint64_t c = 0, p = 0;
        if (length > 0 && words(address, length, c, p)) out.flags |= code_symbol_has_code;
        if (code != nullptr) *code = c;
        if (provider_code != nullptr) *provider_code = p;
    }
    void get_data_symbol(uint8_t, uint32_t address, CodeSymbol& out) override {
        out = CodeSymbol{};
        for (const Function& f : data_symbols) {
            if (address >= f.start && address < f.start + (f.size != 0 ? f.size : 1)) {
                out = CodeSymbol{f.start, f.size, code_symbol_found | code_symbol_from_table,
                                 f.name.c_str()};
                break;
            }
        }
    }
    bool read_code(uint8_t, uint32_t address, uint8_t length, uint64_t& code,
                   uint64_t& provider_code) override {
        return words(address, length, code, provider_code);
    }
    bool collects_data_addresses() const override { return collecting; }
    void record_data_access(uint32_t address) override { data_accesses.push_back(address); }
};

// Instruction words of the flow cases (the halfword at the address in bits 0-15).
inline uint32_t nop16() { return 0x0000; }
inline uint32_t add32() { return 0x0000000B; }  // a 32-bit instruction without flow
inline uint32_t debug16() { return 0xA000; }
inline uint32_t ret16() { return 0x9000; }
inline uint32_t ret32() { return 0x0180000D; }
inline uint32_t rfe16() { return 0x8000; }
inline uint32_t ji16(uint32_t a) { return 0x00DC | (a << 8); }
inline uint32_t j16(int32_t bytes) {
    return 0x003C | ((static_cast<uint32_t>(bytes / 2) & 0xFF) << 8);
}
inline uint32_t call16(int32_t bytes) {
    return 0x005C | ((static_cast<uint32_t>(bytes / 2) & 0xFF) << 8);
}
inline uint32_t disp24(uint32_t op, int32_t bytes) {
    const uint32_t d = static_cast<uint32_t>(bytes / 2) & 0xFFFFFF;
    return op | ((d >> 16) << 8) | ((d & 0xFFFF) << 16);
}
inline uint32_t j32(int32_t bytes) { return disp24(0x1D, bytes); }
inline uint32_t call32(int32_t bytes) { return disp24(0x6D, bytes); }

// A message list with a fake code source over a test configuration.
class ListFixture : public ::testing::Test {
protected:
    ListFixture() : list(std::make_unique<DisasmClassifier>()) {}

    // Encodes the script for the configuration's device and returns the TDR bytes.
    std::vector<uint8_t> encode(uint32_t device, const std::string& script) {
        TdrEncoder enc(device);
        std::string error;
        EXPECT_TRUE(enc.add_script(script, &error)) << error;
        return enc.bytes();
    }

    // Sets the list up, decodes the script as one TDR buffer and post-processes it.
    uint32_t run(CZeptConfigRegs& config, const std::string& script, bool post = true) {
        const std::vector<uint8_t> bytes = encode(config.device_type(), script);
        list.setup(config, &code);
        uint32_t raw = 0, out = 0;
        uint8_t fatal = 0;
        list.decode_tdr_blocks(bytes.data(), static_cast<uint32_t>(bytes.size()), raw, fatal);
        EXPECT_EQ(fatal, 0);
        list.post_process(post, out, true);
        return out;
    }

    // Sets the list up and post-processes the given raw messages.
    uint32_t run_raw(CZeptConfigRegs& config, const std::vector<RawMessage>& records,
                     bool post = true, bool setup = true) {
        if (setup) list.setup(config, &code);
        list.assign_raw(records.data(), static_cast<uint32_t>(records.size()));
        uint32_t out = 0;
        list.post_process(post, out, setup);
        return out;
    }

    const FlowRecord& flow(uint32_t j) const { return list.flow()[j]; }
    const RawMessage& raw(uint32_t j) const { return list.raw()[j]; }

    // Output index of a raw index, -1 when it is not output.
    int32_t output_index_of(uint32_t raw_index) const {
        for (uint32_t i = 0; i < list.output_count(); ++i) {
            if (list.output_order()[i] == raw_index) return static_cast<int32_t>(i);
        }
        return -1;
    }

    // Raw indices in output order.
    std::vector<uint32_t> output() const {
        return std::vector<uint32_t>(list.output_order(),
                                     list.output_order() + list.output_count());
    }

    FakeCode code;
    MessageList list;
};

// A raw message for fixtures of single passes.
inline RawMessage rec(uint8_t msg_class, uint8_t kind, uint8_t source, uint32_t value_b = 0,
                      uint32_t time_delta = 0, uint8_t channel = 0) {
    RawMessage m{};
    m.id = 1;
    m.msg_class = msg_class;
    m.msg_kind = kind;
    m.source = source;
    m.value_b = value_b;
    m.time_delta = time_delta;
    m.channel = channel;
    return m;
}

}  // namespace zept::test
