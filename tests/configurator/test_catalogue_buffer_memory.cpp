// The memory of a recording buffer on every device, through zept_configurator: the buffer that
// zeptcl_set_recbuf takes is the one zeptcl_get_recbuf reads, that the exports write (its bounds,
// the EMEM tiles it claims and the marks written into it) and that a saved file and an applied
// record give back; a buffer the device cannot hold so is refused with a text and changes nothing.
//
// On a full module of generations 1 and 2 the module sees the XTM inside its FIFO address space,
// over TCM addresses (from 56 KB; 248 KB on generation 2): the bounds are all that tells the two
// memories apart.
#include <cinttypes>

#include "catalogue_devices.h"
#include "configurator_library.h"

namespace {

using namespace zept_test;

constexpr const char* text_xtm_start =
    "A buffer in the XTM starts at the XTM's first byte (addr_kb_start 0)";
constexpr const char* text_tcm_at_xtm =
    "A TCM buffer of at most 16 KB from the XTM's place in the FIFO address space would read as "
    "the XTM";
constexpr const char* text_mini_fifo = "FIFO modes are not supported by the mini trace module";

constexpr uint32_t tcm = 1;
constexpr uint32_t xtm = 2;

bool is_fifo(uint32_t mode) {
    return mode == ZCTRL_RECBUF_FIFO_IFTG || mode == ZCTRL_RECBUF_FIFO_IFSD;
}

// What a full module of generations 1 and 2 with an XTM has: where the XTM lies in the FIFO
// address space, and the TCM's size.
struct XtmModule {
    bool present = false;
    uint32_t fifo_offset = 0;  // bytes
    uint32_t tcm_kb = 0;
};

XtmModule xtm_module_of(const zept::DeviceDescriptor& module) {
    XtmModule m;
    if (module.generation == 3 || zept::record_module_profile(module).mini) return m;
    const zept::DeviceTraceMemory* memory = zept::device_trace_memory(&module);
    m.present = module.generation == 2 || zept::places_xtm(memory);
    m.fifo_offset = zept::record_module_profile(module).fifo_offset;
    m.tcm_kb = memory != nullptr ? memory->tcm_kb : 0;
    return m;
}

// The register lines of a saved file whose name is `name`, in file order.
std::vector<RegisterWrite> lines_named(const std::vector<RegisterWrite>& writes, const char* name) {
    std::vector<RegisterWrite> found;
    for (const RegisterWrite& w : writes) {
        if (w.name == name) found.push_back(w);
    }
    return found;
}

// The buffers asked for: every memory kind, starts around the XTM's place in the FIFO address
// space and the ends of the TCMs, sizes from below the smallest to beyond the XTM. A FIFO buffer
// is the whole XTM whatever its start, size and memory: a few of them suffice.
std::vector<zctrl_recbuf_ctrl_st> requests() {
    std::vector<zctrl_recbuf_ctrl_st> all;
    for (const uint32_t mode : {0u + ZCTRL_RECBUF_STOP_FULL, 0u + ZCTRL_RECBUF_CIRCULAR}) {
        for (const uint32_t memory : {0u, tcm, xtm, 8u}) {
            for (const uint32_t start :
                 {0u,  1u,  4u,   8u,   9u,   12u,  16u,  52u,  56u,   60u,
                  64u, 72u, 244u, 248u, 252u, 256u, 264u, 508u, 1020u, 2044u}) {
                for (const uint32_t size : {0u, 4u, 8u, 12u, 16u, 20u, 64u}) {
                    all.push_back({start, size, 0, mode, ZCTRL_TRITRA_30, memory});
                }
            }
        }
    }
    for (const uint32_t mode : {0u + ZCTRL_RECBUF_FIFO_IFTG, 0u + ZCTRL_RECBUF_FIFO_IFSD}) {
        for (const uint32_t start : {0u, 4u, 56u}) {
            for (const uint32_t memory : {0u, tcm, xtm})
                all.push_back({start, 8, 0, mode, 0, memory});
        }
    }
    return all;
}

// Checks the exports of the current buffer against what zeptcl_get_recbuf reads, `read`: the
// bounds of every variant's record, the EMEM tile claim and the marks of the HOT file, and the
// buffer that the saved file and every variant's record give back.
void expect_exports_hold(uint32_t id, const zctrl_recbuf_ctrl_st& read, const XtmModule& m,
                         uint32_t zept_base) {
    Configurator& cl = lib();
    const uint32_t shift = read.trace_memory == xtm ? m.fifo_offset : 0u;
    const uint32_t bottom = read.addr_kb_start * 1024 + shift;
    const uint32_t top = (read.addr_kb_start + read.size_kb) * 1024 - 1 + shift;
    std::vector<std::pair<zeptl_crsv_et, zeptl_zeptc_st>> records;
    for (const zeptl_crsv_et variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                        ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G}) {
        const zeptl_zeptc_st record = current_record(variant);
        records.emplace_back(variant, record);
        uint32_t written_bottom = 0;
        uint32_t written_top = 0;
        for (const auto& [address, value] : pairs_of(record)) {
            if (address == zept_base + 0x204) written_bottom = value;
            if (address == zept_base + 0x20C) written_top = value;
        }
        EXPECT_EQ(written_bottom, bottom) << "FIFOBOT of variant " << variant;
        EXPECT_EQ(written_top, top) << "FIFOTOP of variant " << variant;
    }

    const std::string file = scratch_dir() + "/buffer_memory.zeptc";
    ASSERT_ZEPT_OK(cl.save_zeptc_file(ZEPTL_CRSV_HOT, file.c_str()));
    const std::vector<RegisterWrite> writes = register_writes(read_lines(file));
    // The trace lies where the header says: at base_addr plus the XTM's FIFO offset (an XTM
    // buffer) plus the start; the configuration marks its first words there.
    const std::vector<RegisterWrite> first = lines_named(writes, "EMEM @FIFOBOT");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].address, read.base_addr + shift + read.addr_kb_start * 1024);
    const std::vector<RegisterWrite> last = lines_named(writes, "EMEM @FIFOTOP-31");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].address,
              read.base_addr + shift + (read.addr_kb_start + read.size_kb) * 1024 - 32);
    // The tiles claimed as trace memory: the XTM's (0x30000), or the TCM tiles the buffer covers.
    const std::vector<RegisterWrite> tiles = lines_named(writes, "EMEM_TILECT");
    ASSERT_EQ(tiles.size(), 2u);
    if (read.trace_memory == xtm) {
        EXPECT_EQ(tiles[0].value, 0x30000u);
        EXPECT_EQ(tiles[1].value, 0u);
    } else {
        EXPECT_NE(tiles[0].value, 0x30000u);
        EXPECT_NE(tiles[0].value, 0u);
        EXPECT_EQ(tiles[1].value, 0x30000u);
    }

    ASSERT_ZEPT_OK(cl.init(id));
    ASSERT_ZEPT_OK(cl.load_zeptc_file(file.c_str()));
    zctrl_recbuf_ctrl_st loaded{};
    ASSERT_ZEPT_OK(cl.get_recbuf(&loaded));
    EXPECT_TRUE(same_buffer(loaded, read)) << "the loaded file reads " << text_of(loaded);
    for (const auto& [variant, record] : records) {
        ASSERT_ZEPT_OK(cl.set_zeptconfig(&record));
        zctrl_recbuf_ctrl_st applied{};
        ASSERT_ZEPT_OK(cl.get_recbuf(&applied));
        EXPECT_TRUE(same_buffer(applied, read))
            << "the record of variant " << variant << " reads " << text_of(applied);
    }
}

// Every buffer asked for on every full module of generations 1 and 2 with an XTM: one the setter
// takes is read in the memory asked for (trace_memory 1 or 2; with 0 the XTM for a buffer from
// start 0 that fits it, else the TCM), from the start asked for where the memory holds it there,
// and every export and reload holds that buffer. One it refuses would read back in the other
// memory: an XTM buffer from a start other than 0, a TCM buffer from the XTM's place of at most
// 16 KB; the configuration stays as it was.
TEST(CatalogueBufferMemory, TheBufferTakenIsTheBufferReadExportedAndLoaded) {
    Configurator& cl = lib();
    size_t taken = 0;
    size_t refused = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::DeviceDescriptor& module = module_record(current_record());
        const XtmModule m = xtm_module_of(module);
        if (!m.present) continue;
        const uint32_t xtm_place_kb = m.fifo_offset / 1024;
        for (const zctrl_recbuf_ctrl_st& asked : requests()) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " set " << text_of(asked));
            init_device(id);
            const zctrl_recbuf_ctrl_st previous = {64, 64, 0, ZCTRL_RECBUF_CIRCULAR, 60, tcm};
            ASSERT_ZEPT_OK(cl.set_recbuf(&previous));
            const zeptl_zeptc_st before = current_record();
            zctrl_recbuf_ctrl_st read_before{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&read_before));

            const uint32_t start = (asked.addr_kb_start + 3) & ~3u;
            const uint32_t size = asked.size_kb == 0 && start == 0 ? 16 : asked.size_kb;
            const uint32_t wanted = is_fifo(asked.zctrl_recbuf) ? xtm
                                    : asked.trace_memory == 0
                                        ? (start == 0 && size <= 16 ? xtm : tcm)
                                    : asked.trace_memory == xtm ? xtm
                                                                : tcm;
            const zeptl_return_et rc = cl.set_recbuf(&asked);
            if (rc != ZEPTL_RET_SUCCESS) {
                EXPECT_EQ(rc, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
                const std::string text = error_text();
                if (wanted == xtm) {
                    EXPECT_EQ(text, text_xtm_start);
                    EXPECT_NE(start, 0u);
                } else {
                    EXPECT_EQ(text, text_tcm_at_xtm);
                    EXPECT_EQ(start, xtm_place_kb);
                    EXPECT_LE(std::max<uint32_t>(size, 8), 16u);
                }
                EXPECT_EQ(pairs_of(current_record()), pairs_of(before)) << "nothing changes";
                zctrl_recbuf_ctrl_st read{};
                ASSERT_ZEPT_OK(cl.get_recbuf(&read));
                EXPECT_TRUE(same_buffer(read, read_before)) << text_of(read);
                ++refused;
                continue;
            }
            zctrl_recbuf_ctrl_st read{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&read));
            EXPECT_EQ(read.trace_memory, wanted) << text_of(read);
            const uint32_t memory_kb = wanted == xtm ? zept::xtm_fifo_kb : m.tcm_kb;
            if (!is_fifo(asked.zctrl_recbuf) && start + 8 <= memory_kb) {
                EXPECT_EQ(read.addr_kb_start, start) << text_of(read);
            }
            expect_exports_hold(id, read, m, module.zept_base);
            ++taken;
        }
    }
    EXPECT_GT(taken, 5000u);
    EXPECT_GT(refused, 1000u);
}

// A mini module's buffer has no FIFO mode: the setter refuses both with a text on every mini-module
// id and the buffer and the configuration stay as they were.
TEST(CatalogueBufferMemory, AMiniModuleRefusesTheFifoModes) {
    Configurator& cl = lib();
    size_t rows = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        if (!zept::record_module_profile(module_record(current_record())).mini) continue;
        for (const uint32_t mode : {0u + ZCTRL_RECBUF_FIFO_IFTG, 0u + ZCTRL_RECBUF_FIFO_IFSD}) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " mode " << mode);
            init_device(id);
            const zctrl_recbuf_ctrl_st circular = {0, 4, 0, ZCTRL_RECBUF_CIRCULAR, 30, 0};
            ASSERT_ZEPT_OK(cl.set_recbuf(&circular));
            const zeptl_zeptc_st before = current_record();
            zctrl_recbuf_ctrl_st read_before{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&read_before));
            const zctrl_recbuf_ctrl_st fifo = {0, 8, 0, mode, 0, 0};
            EXPECT_ZEPT_FAIL(cl.set_recbuf(&fifo), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                             text_mini_fifo);
            EXPECT_EQ(pairs_of(current_record()), pairs_of(before));
            zctrl_recbuf_ctrl_st read{};
            ASSERT_ZEPT_OK(cl.get_recbuf(&read));
            EXPECT_TRUE(same_buffer(read, read_before)) << text_of(read);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 10u);
}

}  // namespace
