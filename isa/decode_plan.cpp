#include "decode_plan.h"

#include "zept_types.h"

namespace zept {

namespace {

bool is_register_class(int32_t iclass)
{
    switch (iclass) {
    case 0: case 1: case 22: case 23: case 35: case 36: case 37: case 38:
        return true;
    default:
        return false;
    }
}

bool is_memory_class(int32_t iclass)
{
    return iclass >= 2 && iclass <= 9;
}

bool is_flow_class(int32_t iclass)
{
    return (iclass >= 10 && iclass <= 17) || iclass == 39;
}

// The flow kind of a flow-class record: branches and calls with a target field are BRANCH and
// CALL, those through a register (subformat 0) JI and CALLI.
uint8_t flow_kind(int32_t iclass, int32_t subformat)
{
    switch (iclass) {
    case 10: case 11:
        return subformat != 0 ? ZEPTDL_FIT_BRANCH : ZEPTDL_FIT_JI;
    case 12: case 15:
        return ZEPTDL_FIT_RET;
    case 13:
        return ZEPTDL_FIT_RFE;
    case 14:
        return ZEPTDL_FIT_RFM;
    case 16: case 17:
        return subformat != 0 ? ZEPTDL_FIT_CALL : ZEPTDL_FIT_CALLI;
    case 39:
        return ZEPTDL_FIT_RFH;
    default:
        return ZEPTDL_FIT_UNKNOWN;
    }
}

// The 16-bit JEQ and JNE whose 4-bit displacement gains bit 4 (16 to 31 halfwords).
constexpr int id_jeq_16_far = 254;            // JEQ D15, D[b], disp4 (opcode 0xBE)
constexpr int id_jne_16_far = 279;            // JNE D15, D[b], disp4 (opcode 0xFE)
constexpr int id_jeq_16_const_far = 253;      // JEQ D15, const4, disp4 (opcode 0x9E)
constexpr int id_jne_16_const_far = 277;      // JNE D15, const4, disp4 (opcode 0xDE)

Extraction register_extraction(const Instruction& r)
{
    switch (r.subformat) {
    case 1: case 3: case 14:
        return Extraction::bits16_17;
    case 2: case 4:
        return r.sign_mode == 1 ? Extraction::const9s : Extraction::const9;
    case 5:
        return r.sign_mode == 1 ? Extraction::const16s : r.sign_mode == 3 ? Extraction::const16_high : Extraction::const16;
    case 6:
        return Extraction::pos_width;
    case 7:
        return Extraction::width;
    case 8:
        return Extraction::const4_width;
    case 9:
        return Extraction::pos_then_width;
    case 10:
        return Extraction::const4_pos_width;
    case 11:
        return Extraction::const4;
    default:
        return Extraction::none;
    }
}

Extraction memory_extraction(const Instruction& r)
{
    switch (r.subformat) {
    case 1:
        return Extraction::absolute18;
    case 2:
        return Extraction::offset16;
    case 3:
        return Extraction::offset10;
    case 6:
        return Extraction::absolute_bit;
    case 7:
        return Extraction::high18;
    default:
        return Extraction::none;
    }
}

Extraction flow_extraction(const Instruction& r)
{
    switch (r.subformat) {
    case 1:
        return Extraction::branch15;
    case 2:
        return Extraction::branch24;
    case 3:
        return Extraction::branch_absolute;
    case 4:
        return r.sign_mode == 1 ? Extraction::branch15_const4s : Extraction::branch15_const4;
    case 5:
        return Extraction::branch15_bit;
    default:
        return Extraction::none;
    }
}

// Classes outside the register, memory and flow groups: never sign-extended or shifted.
Extraction system_extraction(const Instruction& r)
{
    switch (r.subformat) {
    case 2:
        return Extraction::const9;
    case 3:
        return Extraction::offset10;
    case 5:
        return Extraction::const16;
    default:
        return Extraction::none;
    }
}

// 16-bit words: the subformat alone decides, for every class.
Extraction short_extraction(const Instruction& r, int id, DecodePlan& plan)
{
    switch (r.subformat) {
    case 1:
        return r.sign_mode == 1 ? Extraction::short_const4s : Extraction::short_const4;
    case 2:
        return Extraction::short_branch8;
    case 3:
        if (r.sign_mode == 9)
            plan.fill |= 0xFFFFFFF0u;
        if (id == id_jeq_16_far || id == id_jne_16_far)
            plan.fill |= 0x10u;
        return Extraction::short_branch4;
    case 4:
        if (id == id_jeq_16_const_far || id == id_jne_16_const_far)
            plan.fill |= 0x10u;
        return r.sign_mode == 1 ? Extraction::short_branch4_const4s : Extraction::short_branch4_const4;
    case 5:
        if (r.scale == 2 || r.scale == 4 || r.scale == 8)
            plan.multiplier = static_cast<uint8_t>(r.scale);
        return Extraction::short_offset4_high;
    case 7:
        return Extraction::short_bits6_7;
    case 8:
        return r.sign_mode == 1 ? Extraction::short_const8s : Extraction::short_const8;
    case 9:
        return Extraction::short_bit_branch;
    case 10:
        if (r.scale == 2 || r.scale == 4)
            plan.multiplier = static_cast<uint8_t>(r.scale);
        return Extraction::short_offset4_low;
    default:
        return Extraction::none;
    }
}

DestinationSource destination_source(int32_t dest_place)
{
    switch (dest_place) {
    case 1: case 2:
        return DestinationSource::ra;
    case 3: case 4:
        return DestinationSource::rb;
    case 5: case 6:
        return DestinationSource::rc;
    case 7: case 8:
        return DestinationSource::r15;
    case 10: case 12:
        return DestinationSource::r11;
    case 14:
        return DestinationSource::r10;
    default:
        return DestinationSource::none;
    }
}

}  // namespace

DecodePlan make_decode_plan(const Instruction& record, int id, int size)
{
    DecodePlan plan;
    if (is_flow_class(record.iclass)) {
        plan.is_flow = true;
        plan.flow_type = flow_kind(record.iclass, record.subformat);
    }
    if (size == 4) {
        if (is_register_class(record.iclass))
            plan.extraction = register_extraction(record);
        else if (is_memory_class(record.iclass))
            plan.extraction = memory_extraction(record);
        else if (is_flow_class(record.iclass))
            plan.extraction = flow_extraction(record);
        else
            plan.extraction = system_extraction(record);
    } else {
        plan.extraction = short_extraction(record, id, plan);
    }

    plan.destination = destination_source(record.dest_place);
    if (record.dest_kind != 0) {
        if ((record.dest_place & 1) == 0) {
            plan.dest_file = 84;
            plan.dest_letter = 'A';
        } else {
            plan.dest_letter = record.dest_kind == 4 ? 'Q' : record.dest_kind == 3 ? 'E' : 'D';
        }
    }
    return plan;
}

}  // namespace zept
