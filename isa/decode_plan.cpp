#include "decode_plan.h"

#include "zept_types.h"

namespace zept {

namespace {

bool is_register_class(int32_t iclass) {
    switch (iclass) {
        case 0:
        case 1:
        case 22:
        case 23:
        case 35:
        case 36:
        case 37:
        case 38: return true;
        default: return false;
    }
}

bool is_memory_class(int32_t iclass) { return iclass >= 2 && iclass <= 9; }

bool is_flow_class(int32_t iclass) { return (iclass >= 10 && iclass <= 17) || iclass == 39; }

// The flow kind of a flow-class record: branches and calls with a target field are BRANCH and
// CALL, those through a register (subformat 0) JI and CALLI.
uint8_t flow_kind(int32_t iclass, int32_t subformat) {
    switch (iclass) {
        case 10:
        case 11: return subformat != 0 ? ZEPTDL_FIT_BRANCH : ZEPTDL_FIT_JI;
        case 12:
        case 15: return ZEPTDL_FIT_RET;
        case 13: return ZEPTDL_FIT_RFE;
        case 14: return ZEPTDL_FIT_RFM;
        case 16:
        case 17: return subformat != 0 ? ZEPTDL_FIT_CALL : ZEPTDL_FIT_CALLI;
        case 39: return ZEPTDL_FIT_RFH;
        default: return ZEPTDL_FIT_UNKNOWN;
    }
}

// The 16-bit JEQ and JNE whose 4-bit displacement gains bit 4 (16 to 31 halfwords).
constexpr int id_jeq_16_far = 254;        // JEQ D15, D[b], disp4 (opcode 0xBE)
constexpr int id_jne_16_far = 279;        // JNE D15, D[b], disp4 (opcode 0xFE)
constexpr int id_jeq_16_const_far = 253;  // JEQ D15, const4, disp4 (opcode 0x9E)
constexpr int id_jne_16_const_far = 277;  // JNE D15, const4, disp4 (opcode 0xDE)

// Bits first..last of the word, placed from bit `to` of the value (last - first < 31).
constexpr BitField bits(unsigned first, unsigned last, unsigned to = 0) {
    return BitField{((1u << (last - first + 1)) - 1) << to,
                    static_cast<uint8_t>((first - to) & 31)};
}

constexpr uint8_t sign_from(unsigned width) { return static_cast<uint8_t>(32 - width); }

// log2 of an access size that scales a displacement (2, 4 or 8).
constexpr uint8_t scale_shift(int32_t scale) {
    return scale == 2 ? 1 : scale == 4 ? 2 : scale == 8 ? 3 : 0;
}

// The displacement layouts of the 32-bit memory and flow forms.
void set_offset10(DecodePlan& p)  // bits 16-21 and 28-31, sign-extended
{
    p.offset_fields[0] = bits(16, 21, 0);
    p.offset_fields[1] = bits(28, 31, 6);
    p.offset_sign_shift = sign_from(10);
}

void set_absolute18(DecodePlan& p)  // the 18-bit field with its top four bits as bits 28-31
{
    p.offset_fields[0] = bits(16, 21, 0);
    p.offset_fields[1] = bits(28, 31, 6);
    p.offset_fields[2] = bits(22, 25, 10);
    p.offset_fields[3] = bits(12, 15, 28);
}

void set_branch15(DecodePlan& p)  // bits 16-30, sign-extended, in halfwords
{
    p.offset_fields[0] = bits(16, 30, 0);
    p.offset_sign_shift = sign_from(15);
    p.offset_shift = 1;
}

void set_const4(DecodePlan& p, bool sign)  // const1 = bits 12-15
{
    p.const1_fields[0] = bits(12, 15);
    p.const1_sign_shift = sign ? sign_from(4) : 0;
}

// 32-bit words of the register classes.
void plan_register(const Instruction& r, DecodePlan& p) {
    switch (r.subformat) {
        case 1:
        case 3:
        case 14: p.const1_fields[0] = bits(16, 17); break;
        case 2:
        case 4:
            p.const1_fields[0] = bits(12, 20);
            p.const1_sign_shift = r.sign_mode == 1 ? sign_from(9) : 0;
            break;
        case 5:
            p.const1_fields[0] = bits(12, 27);
            p.const1_sign_shift = r.sign_mode == 1 ? sign_from(16) : 0;
            p.const1_shift = r.sign_mode == 3 ? 16 : 0;
            break;
        case 6:
            p.const1_fields[0] = bits(16, 20);
            p.const2_field = bits(23, 27);
            break;
        case 7: p.const1_fields[0] = bits(16, 20); break;
        case 8:
            p.const1_fields[0] = bits(12, 15);
            p.const2_field = bits(16, 20);
            break;
        case 9:
            p.const1_fields[0] = bits(23, 27);
            p.const2_field = bits(16, 20);
            break;
        case 10:
            p.const1_fields[0] = bits(12, 15);
            p.const2_field = bits(23, 27);
            p.const3_field = bits(16, 20);
            break;
        case 11: p.const1_fields[0] = bits(12, 15); break;
        default: break;
    }
}

// 32-bit words of the memory classes.
void plan_memory(const Instruction& r, DecodePlan& p) {
    switch (r.subformat) {
        case 1: set_absolute18(p); break;
        case 2:
            p.offset_fields[0] = bits(16, 21, 0);
            p.offset_fields[1] = bits(28, 31, 6);
            p.offset_fields[2] = bits(22, 27, 10);
            p.offset_sign_shift = sign_from(16);
            break;
        case 3: set_offset10(p); break;
        case 6:
            set_absolute18(p);
            p.const1_fields[0] = bits(8, 10);
            p.const2_field = bits(11, 11);
            break;
        case 7:
            p.offset_fields[0] = bits(16, 21, 0);
            p.offset_fields[1] = bits(28, 31, 6);
            p.offset_fields[2] = bits(22, 25, 10);
            p.offset_fields[3] = bits(12, 15, 14);
            p.offset_shift = 14;
            break;
        default: break;
    }
}

// 32-bit words of the flow classes.
void plan_flow(const Instruction& r, DecodePlan& p) {
    switch (r.subformat) {
        case 1: set_branch15(p); break;
        case 2:  // bits 16-31 and 8-15: 24 bits, sign-extended, in halfwords
            p.offset_fields[0] = bits(16, 31, 0);
            p.offset_fields[1] = bits(8, 15, 16);
            p.offset_sign_shift = sign_from(24);
            p.offset_shift = 1;
            break;
        case 3:  // absolute target: bits 16-31 as 1-16, 8-11 as 17-20, 12-15 as 28-31
            p.offset_fields[0] = bits(16, 31, 1);
            p.offset_fields[1] = bits(8, 11, 17);
            p.offset_fields[2] = bits(12, 15, 28);
            p.absolute = true;
            break;
        case 4:
            set_const4(p, r.sign_mode == 1);
            set_branch15(p);
            break;
        case 5:  // the bit number: bit 7 as bit 4, bits 12-15 as bits 0-3
            p.const1_fields[0] = bits(12, 15, 0);
            p.const1_fields[1] = bits(7, 7, 4);
            set_branch15(p);
            break;
        default: break;
    }
}

// Classes outside the register, memory and flow groups: constants never sign-extended or shifted.
void plan_system(const Instruction& r, DecodePlan& p) {
    switch (r.subformat) {
        case 2: p.const1_fields[0] = bits(12, 20); break;
        case 3: set_offset10(p); break;
        case 5: p.const1_fields[0] = bits(12, 27); break;
        default: break;
    }
}

// 16-bit words: the subformat alone decides, for every class.
void plan_short(const Instruction& r, int id, DecodePlan& p) {
    switch (r.subformat) {
        case 1: set_const4(p, r.sign_mode == 1); break;
        case 2:  // ra = 0; bits 8-15 sign-extended, in halfwords
            p.ra_keep = 0;
            p.offset_fields[0] = bits(8, 15);
            p.offset_sign_shift = sign_from(8);
            p.offset_shift = 1;
            break;
        case 3:  // ra = 15; bits 8-11 with the fill bits, in halfwords
            p.ra_keep = 0;
            p.ra_set = 15;
            p.offset_fields[0] = bits(8, 11);
            if (r.sign_mode == 9) p.offset_fill |= 0xFFFFFFF0u;
            if (id == id_jeq_16_far || id == id_jne_16_far) p.offset_fill |= 0x10u;
            p.offset_shift = 1;
            break;
        case 4:  // ra = 15; const4; bits 8-11 with the fill bit, in halfwords
            p.ra_keep = 0;
            p.ra_set = 15;
            set_const4(p, r.sign_mode == 1);
            p.offset_fields[0] = bits(8, 11);
            if (id == id_jeq_16_const_far || id == id_jne_16_const_far) p.offset_fill |= 0x10u;
            p.offset_shift = 1;
            break;
        case 5:  // bits 12-15 scaled by an access size of 2, 4 or 8
            p.offset_fields[0] = bits(12, 15);
            p.offset_shift = scale_shift(r.scale);
            break;
        case 7: p.const1_fields[0] = bits(6, 7); break;
        case 8:  // const8 as is (or sign-extended), and four times it unsigned
            p.const1_fields[0] = bits(8, 15);
            p.const1_sign_shift = r.sign_mode == 1 ? sign_from(8) : 0;
            p.offset_fields[0] = bits(8, 15);
            p.offset_shift = 2;
            break;
        case 9:
            p.const1_fields[0] = bits(12, 15);
            p.offset_fields[0] = bits(8, 11);
            p.offset_shift = 1;
            break;
        case 10:  // ra = 15; bits 8-11 scaled by an access size of 2 or 4
            p.ra_keep = 0;
            p.ra_set = 15;
            p.offset_fields[0] = bits(8, 11);
            p.offset_shift = r.scale == 8 ? 0 : scale_shift(r.scale);
            break;
        default: break;
    }
}

// The destination register number by the record's place: a register field (with the 16-bit
// replacements of field a, and field c only in 32-bit words) or a fixed register.
void plan_destination(const Instruction& r, int size, DecodePlan& p) {
    switch (r.dest_place) {
        case 1:
        case 2:
            p.dest_field = bits(8, 11);
            p.dest_field.mask &= p.ra_keep;
            p.dest_fixed = p.ra_set;
            break;
        case 3:
        case 4: p.dest_field = bits(12, 15); break;
        case 5:
        case 6:
            if (size == 4) p.dest_field = bits(28, 31);
            break;
        case 7:
        case 8: p.dest_fixed = 15; break;
        case 10:
        case 12: p.dest_fixed = 11; break;
        case 14: p.dest_fixed = 10; break;
        default: break;
    }
}

}  // namespace

DecodePlan make_decode_plan(const Instruction& record, int id, int size) {
    DecodePlan plan;
    if (is_flow_class(record.iclass)) {
        plan.is_flow = true;
        plan.flow_type = flow_kind(record.iclass, record.subformat);
    }
    if (size != 4)
        plan_short(record, id, plan);
    else if (is_register_class(record.iclass))
        plan_register(record, plan);
    else if (is_memory_class(record.iclass))
        plan_memory(record, plan);
    else if (is_flow_class(record.iclass))
        plan_flow(record, plan);
    else
        plan_system(record, plan);

    plan_destination(record, size, plan);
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
