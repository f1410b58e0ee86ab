// Registry agreement: for every id the device catalogue knows, the kind of its trace modules, and
// that every factory (configuration class through the family factory and the configurator,
// stream and trigger-bus decoders through the message list, continuous-trace class, recorder
// capability) picks the class of that kind.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/device_table.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/k12g/config_regs_k12g.h"
#include "config_model/k12g/config_regs_k12g_layout.h"
#include "config_model/k3g/config_regs_k3g.h"
#include "config_model/k3g/config_regs_k3g_numbers.h"
#include "config_model/mini/config_regs_mz.h"
#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_model/regmaps/regmap_mini.h"
#include "configurator/configurator_records.h"
#include "configurator/configurator_state.h"
#include "decoder/message_list.h"
#include "decoder/program_code.h"
#include "recorder/cont_trace.h"
#include "recorder/device_connection.h"
#include "trace_decoding/decoder_factory.h"
#include "trace_decoding/otgb_decoder_k1g2g.h"
#include "trace_decoding/otgb_decoder_k3g.h"
#include "trace_decoding/trace_decoder_k1g.h"
#include "trace_decoding/trace_decoder_k2g.h"
#include "trace_decoding/trace_decoder_k3g.h"

namespace zept::test {
namespace {

using Kind = TraceModuleKind;

// The classes that serve one kind, and the recorder's capability for it.
struct KindClasses {
    Kind kind;
    const std::type_info& config;      // configuration class (family factory)
    const std::type_info& decoder;     // stream decoder of the message list
    const std::type_info& otgb;        // trigger-bus decoder of the message list
    const std::type_info& cont_trace;  // continuous-trace class
    zeptrl_cplty_et capability;
};

// A device without trace module gets the generation-3 classes from the configuration model and
// the decoder, and the generation-1/2 continuous-trace class (which never records: no trace).
const KindClasses kind_classes[] = {
    {Kind::none, typeid(CZeptConfigRegsK3g), typeid(CZeptDecoderK3g), typeid(CZeptOtgbDecoderK3g),
     typeid(recorder::CZeptrlContTraceK1g2g), ZEPTRL_CPLTY_NO_TRACE},
    {Kind::k1g_full, typeid(CZeptConfigRegsK1g), typeid(CZeptDecoderK1g),
     typeid(CZeptOtgbDecoderK1g2g), typeid(recorder::CZeptrlContTraceK1g2g),
     ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE},
    {Kind::k1g_mini, typeid(CZeptConfigRegsMz), typeid(CZeptDecoderK1g),
     typeid(CZeptOtgbDecoderK1g2g), typeid(recorder::CZeptrlContTraceMz),
     ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY},
    {Kind::k2g_full, typeid(CZeptConfigRegsK2g), typeid(CZeptDecoderK2g),
     typeid(CZeptOtgbDecoderK1g2g), typeid(recorder::CZeptrlContTraceK1g2g),
     ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE},
    {Kind::k2g_mini, typeid(CZeptConfigRegsMz), typeid(CZeptDecoderK2g),
     typeid(CZeptOtgbDecoderK1g2g), typeid(recorder::CZeptrlContTraceMz),
     ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY},
    {Kind::k3g, typeid(CZeptConfigRegsK3g), typeid(CZeptDecoderK3g), typeid(CZeptOtgbDecoderK3g),
     typeid(recorder::CZeptrlContTraceK3g), ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE},
    {Kind::k3g_a_step, typeid(CZeptConfigRegsK3g), typeid(CZeptDecoderK3gQv3Fa),
     typeid(CZeptOtgbDecoderK3g), typeid(recorder::CZeptrlContTraceK3g),
     ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE},
};

const KindClasses& classes_of(Kind kind) {
    for (const KindClasses& c : kind_classes) {
        if (c.kind == kind) return c;
    }
    ADD_FAILURE() << "no classes for kind " << static_cast<int>(kind);
    return kind_classes[0];
}

// Every id the catalogue knows (its device rows: the concrete devices, the K2g DAPE id and the
// family ids; the whole ids of its step rows) and the id of no device; the kind of its main module,
// of its mini module and of its production record, as the records' versions give them (the QV3Fx
// A-step, whose one module is of its own kind, by its whole id).
struct Row {
    uint32_t id;
    Kind main;
    Kind mini;
    Kind production;
};

Row row_of_id(uint32_t id) {
    if (id == device_type_qv3fx_a_step) return {id, Kind::k3g_a_step, Kind::k3g_a_step, Kind::none};
    return {id, trace_module_kind_of_version(find_device_descriptor(id)->zept_version),
            trace_module_kind_of_version(find_mini_device_descriptor(id)->zept_version),
            trace_module_kind_of_version(find_production_device_descriptor(id)->zept_version)};
}

std::vector<Row> catalogue_rows() {
    std::vector<Row> out;
    for (size_t i = 0; i < device_row_count; ++i) out.push_back(row_of_id(device_rows[i].id));
    for (size_t i = 0; i < device_step_count; ++i) out.push_back(row_of_id(device_steps[i].id));
    out.push_back({zept_device_none, Kind::none, Kind::none, Kind::none});
    return out;
}

const std::vector<Row> rows = catalogue_rows();

template <typename T>
const std::type_info& type_of(const T* object) {
    return object != nullptr ? typeid(*object) : typeid(nullptr);
}

// The catalogue record of the module asked for.
const DeviceDescriptor* record_of(uint32_t id, bool mini) {
    return mini ? find_mini_device_descriptor(id) : find_device_descriptor(id);
}

TEST(RegistryAgreement, EveryIdGivesItsKind) {
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.id);
        EXPECT_EQ(trace_module_kind(row.id, 0), row.main);
        EXPECT_EQ(trace_module_kind(row.id, 1), row.mini);
    }
}

// The profile of every kind agrees with the catalogue records of that kind.
TEST(RegistryAgreement, ProfilesAgreeWithTheRecords) {
    for (const Row& row : rows) {
        for (const bool mini : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << row.id << (mini ? " mini" : ""));
            const TraceModuleProfile& p = trace_module_profile(mini ? row.mini : row.main);
            EXPECT_EQ(p.kind, mini ? row.mini : row.main);
            // The QV3Fx A-step has no mini module; its one module answers for both.
            const DeviceDescriptor* d = record_of(row.id, mini && row.mini != Kind::k3g_a_step);
            EXPECT_EQ(p.zept_version, d->zept_version);
            // The "Unknown" record is all zero; every other record names its data format.
            if (d != find_device_descriptor(zept_device_none)) {
                EXPECT_EQ(p.trace_data_format, d->trace_data_format);
            }
            EXPECT_EQ(p.mini, d->zept_version == 0x320 || d->zept_version == 0x420);
            EXPECT_EQ(p.stream_count, d->zept_version == 0 ? 0u : d->generation == 3 ? 2u : 1u);
            // The family id of the kind names a record of the kind (the A-step's that of K3g).
            const Kind family_kind = trace_module_kind(p.family_id, p.mini ? 1 : 0);
            EXPECT_EQ(family_kind, p.kind == Kind::k3g_a_step ? Kind::k3g : p.kind);
        }
    }
}

// The module facts of every kind's profile agree with those its configuration class and the
// recorder use: the register window holds the kind's register map (a mini module's ends after its
// last register), and the FIFO of the continuous trace lies where the K12g geometry puts the XTM.
// (The K12g and K3g classes take their window, EMEM control and trace-memory bases from the
// profile itself.)
TEST(RegistryAgreement, ProfileModuleFactsAgreeWithTheClasses) {
    struct Facts {
        Kind kind;
        uint32_t map_end;  // the byte after the last register of the kind's map (0: none)
        bool exact;        // whether the window ends right there
        uint32_t fifo_offset;
    };
    const uint32_t mini_window = mz_reg_offset(mz_num_regs - 1) + 1;
    const uint32_t k12g_end = k12g_reg_offset(k12g_num_regs - 1) + 4;
    const uint32_t k3g_end = k3g_reg_offset(k3g_num_regs - 1) + 4;
    // The FIFO of the continuous trace is the XTM, which starts at (tile - XTM/2) KB of the FIFO
    // address space (generation 1 sets its tiles by device; its XTM lies at 0xE000 on all of them).
    const uint32_t k2g_xtm =
        (k12g::layout_k2g.memory.tile_kb - k12g::layout_k2g.memory.xtm_kb / 2u) * 1024u;
    // clang-format off
    const Facts facts[] = {
        {Kind::none,       0,           true,  0},
        {Kind::k1g_full,   k12g_end,    false, 0xE000},
        {Kind::k1g_mini,   mini_window, true,  0},
        {Kind::k2g_full,   k12g_end,    false, k2g_xtm},
        {Kind::k2g_mini,   mini_window, true,  0},
        {Kind::k3g,        k3g_end,     false, 0},
        {Kind::k3g_a_step, k3g_end,     false, 0},
    };
    // clang-format on
    for (const Facts& f : facts) {
        SCOPED_TRACE(trace_module_profile(f.kind).name);
        const TraceModuleProfile& p = trace_module_profile(f.kind);
        if (f.exact) {
            EXPECT_EQ(p.window_size, f.map_end);
        } else {
            EXPECT_GE(p.window_size, f.map_end);
        }
        EXPECT_EQ(p.fifo_offset, f.fifo_offset);
    }
    EXPECT_EQ(k12g::layout_k2g.memory.xtm_kb, xtm_fifo_kb);
}

// The family factory (configuration record of the device, the mini module chosen by a mini-module
// family id) builds the class of the kind; the message list set up with that object makes the
// stream and trigger-bus decoders of the kind.
TEST(RegistryAgreement, ConfigurationAndDecodersFollowTheKind) {
    for (const Row& row : rows) {
        for (const bool mini : {false, true}) {
            const Kind kind = mini ? row.mini : row.main;
            if (mini && kind == Kind::none) continue;
            SCOPED_TRACE(testing::Message() << std::hex << row.id << (mini ? " mini" : ""));
            const KindClasses& expected = classes_of(kind);
            zeptl_zeptc_st record{};
            record.device_type = row.id;
            record.zept_device = !mini                    ? row.id
                                 : kind == Kind::k1g_mini ? zept_device_k1g_mini
                                 : kind == Kind::k2g_mini ? zept_device_k2g_mini
                                                          : row.id;
            const std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(record);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(type_of(made.get()), expected.config);

            MessageList list(std::make_unique<DisasmClassifier>());
            list.setup(*made, nullptr);
            EXPECT_EQ(type_of(list.decoder(0)), expected.decoder);
            if (trace_module_profile(kind).stream_count == 2 || kind == Kind::none) {
                EXPECT_EQ(type_of(list.decoder(1)), expected.decoder);
            }
            EXPECT_EQ(type_of(list.otgb_decoder()), expected.otgb);
            // The decoder factory asked by the device directly agrees.
            const auto decoder = make_decoder_for_device(row.id, mini ? 1 : 0);
            EXPECT_EQ(type_of(decoder.get()), expected.decoder);

            // The list decodes by the profile of the kind, whose message lengths the decoders
            // take and whose status bits are those the list's chip generation had.
            const TraceModuleProfile& profile = list.module_profile();
            EXPECT_EQ(profile.kind, kind);
            if (kind != Kind::none) {
                ASSERT_NE(profile.message_lengths, nullptr);
                EXPECT_EQ(std::memcmp(list.decoder(0)->length_table(), profile.message_lengths, 16),
                          0);
            }
            const bool gen3 = list.generation() >= 3;
            EXPECT_EQ(profile.status_ignored_bits, gen3 ? 0xE000u : 0x700u);
            EXPECT_EQ(profile.status_suspend_bit, gen3 ? 0x1000u : 4u);
        }
    }
}

// The configurator serves a device by the class of its main module's kind when that is a full
// module, else by that of its mini module's kind; a device with neither, and the QV2Fx A-step,
// are refused.
TEST(RegistryAgreement, ConfiguratorFollowsTheKind) {
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.id);
        const bool full = row.main != Kind::none && !trace_module_profile(row.main).mini;
        const bool mini = trace_module_profile(row.mini).mini;
        const zeptl_return_et rc = configurator::init(row.id);
        if (device_refused(row.id) || (!full && !mini)) {
            EXPECT_EQ(rc, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
            EXPECT_EQ(configurator::current(), nullptr);
            continue;
        }
        ASSERT_EQ(rc, ZEPTL_RET_SUCCESS);
        EXPECT_EQ(type_of(configurator::current()), classes_of(full ? row.main : row.mini).config);
    }
    configurator::set_current(nullptr);
}

// The recorder's continuous-trace class and capability for a connected device's record (its main
// module's, its mini module's, or the production record a generation-1 core without emulation
// extension gives) are those of the record's kind.
TEST(RegistryAgreement, RecorderFollowsTheKind) {
    enum class Which { main, mini, production };
    for (const Row& row : rows) {
        for (const Which which : {Which::main, Which::mini, Which::production}) {
            const Kind kind = which == Which::main   ? row.main
                              : which == Which::mini ? row.mini
                                                     : row.production;
            if (which != Which::main && kind == Kind::none) continue;
            SCOPED_TRACE(testing::Message()
                         << std::hex << row.id << " " << static_cast<int>(which));
            const DeviceDescriptor* d =
                which == Which::production
                    ? find_production_device_descriptor(row.id)
                    : record_of(row.id, which == Which::mini && row.mini != Kind::k3g_a_step);
            ASSERT_EQ(trace_module_kind_of_record(*d, row.id), kind);
            const auto trace = recorder::make_cont_trace(row.id, d);
            EXPECT_EQ(type_of(trace.get()), classes_of(kind).cont_trace);
            EXPECT_EQ(recorder::capability_of_kind(kind), classes_of(kind).capability);
        }
    }
}

}  // namespace
}  // namespace zept::test
