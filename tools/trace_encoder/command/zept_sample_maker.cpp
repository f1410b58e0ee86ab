// Sample maker command: writes a .zept trace file for the device and configuration of a .zeptc
// file, with the symbols, instruction words and trace script of a sample description.
//
//   zept_sample_maker CONFIG.zeptc DESCRIPTION OUTPUT.zept
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "tools/trace_encoder/zept_sample.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CONFIG.zeptc DESCRIPTION OUTPUT.zept\n", argv[0]);
        return 2;
    }
    std::FILE* config = std::fopen(argv[1], "rb");
    if (config == nullptr) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    uint32_t device = 0, registers = 0, section = 0;
    std::unique_ptr<zept::CZeptConfigRegs> regs;
    const bool applied = zept::load_zeptc(config, &device, &registers, &section, 0, &regs);
    std::fclose(config);
    if (!applied || device == 0 || regs == nullptr) {
        std::fprintf(stderr, "%s: no device with a trace module\n", argv[1]);
        return 1;
    }

    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", argv[2]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    zept::test::ZeptSample sample;
    std::string error;
    if (!zept::test::parse_sample_description(text.str(), sample, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!zept::test::write_zept_sample_file(argv[3], *regs, sample, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[3], error.c_str());
        return 1;
    }
    return 0;
}
