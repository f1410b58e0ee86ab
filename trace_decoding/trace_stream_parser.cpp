// The TDR nibble-stream parser of CZeptDecoder: idle nibbles and time counts, message headers,
// payload layouts, delta compression, and the loop that parses a run of messages.
//
// Bytes are read in order and the low nibble of a byte comes first; all fields are little-endian
// and read least significant bit first. Every read stays inside the range being parsed: with
// checked reads, look-ahead bytes at or beyond its end read as zero; unchecked reads (used while at
// least 48 bytes remain, more than the longest message and its look-ahead) load whole words.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "trace_decoder.h"

static_assert(std::endian::native == std::endian::little,
              "the parser loads and stores little-endian words directly");

// The per-message steps are forced inline into the parse loop: they run once per message.
#define ZEPT_HOT inline __attribute__((always_inline))

namespace zept {

namespace {

constexpr uint32_t compressed_bit = 0x20;

// Bytes that must be readable from an item's first byte for unchecked reads: the longest message
// (33 bytes) and the 9 bytes a field read may load from its last byte.
constexpr uint32_t unchecked_margin = 48;

ZEPT_HOT uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

ZEPT_HOT void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The 32-bit little-endian word at p; with checked reads only `avail` bytes from p are read and
// the rest read as zero.
template <bool checked>
ZEPT_HOT uint32_t load_word(const uint8_t* p, uint32_t avail) {
    if (!checked || avail >= 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    uint32_t v = 0;
    for (uint32_t i = 0; i < avail; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Returns n bits (0-64) starting at bit offset `bit` of `base`. With checked reads only `avail`
// bytes from base are read, the rest read as zero; unchecked reads load 9 bytes.
template <bool checked>
ZEPT_HOT uint64_t read_bits(const uint8_t* base, uint32_t avail, uint32_t bit, uint32_t n) {
    const uint32_t byte = bit >> 3;
    const uint32_t shift = bit & 7;
    uint64_t lo;
    uint64_t hi;
    if (!checked || byte + 9 <= avail) {
        lo = load64(base + byte);
        hi = base[byte + 8];
    } else {
        lo = 0;
        hi = 0;
        for (uint32_t i = 0; i < 8 && byte + i < avail; ++i)
            lo |= static_cast<uint64_t>(base[byte + i]) << (8 * i);
        if (byte + 8 < avail) hi = base[byte + 8];
    }
    // The ninth byte supplies the top bits when the field reaches past the eighth.
    const uint64_t v = (lo >> shift) | ((hi << 1) << (63 - shift));
    const uint64_t mask = n == 0 ? 0 : (~uint64_t{0} >> (64 - n));
    return v & mask;
}

// Returns n bits (0-32) starting at bit offset `bit` of `base`, like read_bits for narrow fields:
// the 8 bytes from the field's first byte always hold them.
template <bool checked>
ZEPT_HOT uint32_t read_narrow(const uint8_t* base, uint32_t avail, uint32_t bit, uint32_t n) {
    const uint32_t byte = bit >> 3;
    uint64_t lo;
    if (!checked || byte + 8 <= avail) {
        lo = load64(base + byte);
    } else {
        lo = 0;
        for (uint32_t i = 0; i < 8 && byte + i < avail; ++i)
            lo |= static_cast<uint64_t>(base[byte + i]) << (8 * i);
    }
    return static_cast<uint32_t>((lo >> (bit & 7)) & ((uint64_t{1} << n) - 1));
}

// min(a, b) for a field that may have no bits left (a <= 0).
ZEPT_HOT uint32_t min_bits(int32_t a, uint32_t b) {
    if (a <= 0) return 0;
    return static_cast<uint32_t>(a) < b ? static_cast<uint32_t>(a) : b;
}

// Byte size of data that a field of x bits can hold.
ZEPT_HOT uint8_t size_for_bits(uint32_t x) { return x > 34 ? 8 : x > 22 ? 4 : x > 10 ? 2 : 1; }

// Observation points whose records keep value A on trace modules before generation 3 (bus masters
// and the SRI-side points, which carry a sideband word).
struct ValueASources {
    uint64_t bits[4] = {};
    constexpr ValueASources() {
        auto set = [this](uint32_t lo, uint32_t hi) {
            for (uint32_t s = lo; s <= hi; ++s) bits[s >> 6] |= uint64_t{1} << (s & 63);
        };
        set(144, 148);
        set(176, 178);
        set(191, 191);
        set(208, 223);
        set(240, 250);
    }
    constexpr bool contains(uint8_t s) const { return (bits[s >> 6] >> (s & 63)) & 1; }
};
constexpr ValueASources value_a_sources;

// Mask of the bytes of an access by its size (1, 2, 4; any other size keeps all 64 bits); from
// index 16 on, the masks that keep all bytes whatever the size.
struct SizeMasks {
    uint64_t mask[32] = {};
    constexpr SizeMasks() {
        for (uint32_t i = 0; i < 32; ++i) mask[i] = ~uint64_t{0};
        mask[1] = 0xFF;
        mask[2] = 0xFFFF;
        mask[4] = 0xFFFFFFFFu;
    }
};
constexpr SizeMasks size_masks;

}  // namespace

template <bool checked, uint32_t fixed_layout, bool whole_nibbles>
ZEPT_HOT uint16_t CZeptDecoder::extract_payload(const uint8_t* msg, uint32_t avail,
                                                uint32_t first_bit, uint32_t payload_bits,
                                                uint32_t own_bits, const RowPlan& row, bool sized,
                                                Fields& f) const {
    const int32_t np = static_cast<int32_t>(payload_bits);
    // Bits of a field that lie beyond the message's last nibble read as zero: a record never
    // depends on the item that follows it (or on where the data is cut into blocks).
    auto own = [&](uint32_t offset, uint32_t n) __attribute__((always_inline)) {
        return offset >= own_bits ? 0 : (n < own_bits - offset ? n : own_bits - offset);
    };
    // With whole_nibbles the payload ends with the message (own_bits == payload_bits), and only
    // the fixed heads of layouts 5 and 11 can reach past it; they are clipped where they are read.
    auto clip = [&](uint32_t offset, uint32_t n) __attribute__((always_inline)) {
        return whole_nibbles ? n : own(offset, n);
    };
    auto bits = [&](uint32_t offset, uint32_t n) __attribute__((always_inline)) {
        return read_bits<checked>(msg, avail, first_bit + offset, clip(offset, n));
    };
    auto narrow = [&](uint32_t offset, uint32_t n) __attribute__((always_inline)) {
        return read_narrow<checked>(msg, avail, first_bit + offset, clip(offset, n));
    };

    // Layouts 2-7 have fixed fields and an upper bound of the payload (the other layouts have the
    // largest bound, which no payload reaches).
    if (payload_bits > row.payload_limit) [[unlikely]]
        return raw_id_payload_error;

    const uint32_t a_width = row.value_a_width;
    const uint32_t b_width = row.value_b_width;
    const uint32_t d_width = row.data_width;
    // Layouts 8, 9, 10 and 12 share a variable field; each gets a copy of its own (the layout is a
    // constant in it), so that the switch below is the only branch on the layout: on a mixed
    // stream the layouts follow each other in no order, and every further test of the layout
    // would be mispredicted as often as the switch.
    auto var_layout = [&](auto layout_constant) __attribute__((always_inline))->uint16_t {
        constexpr uint32_t layout = decltype(layout_constant)::value;
        if (np < 4) return raw_id_payload_error;
        // A variable field: a 4-bit width code, then the field of the selected width, of which at
        // most a cap is taken; a width above the largest selects nothing.
        const uint32_t w = var_width_table[narrow(0, 4)];
        const uint32_t e = 4 + w;
        auto var_field = [&](int32_t cap) __attribute__((always_inline)) {
            return w > var_width_max ? 0 : bits(4, min_bits(cap, w));
        };
        if constexpr (layout == 8) {
            if (w > payload_bits || w > a_width) return raw_id_payload_error;
            f.value_a = static_cast<uint32_t>(var_field(np - 4 < 16 ? np - 4 : 16));
            f.value_a_width = a_width;
            if (payload_bits > e) f.value_b = narrow(e, min_bits(np - int32_t(e), b_width));
        } else if constexpr (layout == 9) {
            if (w > d_width) return raw_id_payload_error;
            f.value_b = static_cast<uint32_t>(var_field(np - 4 < 32 ? np - 4 : 32));
            if (payload_bits > e) f.data = bits(e, min_bits(np - int32_t(e), d_width));
        } else if constexpr (layout == 10) {
            if (w > payload_bits || w > d_width) return raw_id_payload_error;
            f.data = var_field(np - 4 < 64 ? np - 4 : 64);
            if (sized) f.size = size_for_bits(w);
            if (payload_bits > e) f.value_b = narrow(e, min_bits(np - int32_t(e), b_width));
        } else {
            if (w > payload_bits || w > d_width || e > payload_bits) return raw_id_payload_error;
            f.data = var_field(np - 4 < 64 ? np - 4 : 64);
            f.value_a_width = a_width;
            const int32_t r = np - int32_t(e);
            uint32_t k = 0;
            if (r > 0) {
                k = min_bits(r, a_width);
                f.value_a = narrow(e, k);
            }
            if (sized) f.size = size_for_bits(w);
            if (r > int32_t(k)) f.value_b = narrow(e + k, min_bits(r - int32_t(k), b_width));
        }
        return 0;
    };

    switch (fixed_layout != 0 ? fixed_layout : row.layout) {
        case 2: f.value_b = narrow(0, min_bits(np, b_width)); return 0;
        case 3:
            f.value_a = narrow(0, min_bits(np, a_width));
            f.value_a_width = a_width;
            if (payload_bits > a_width)
                f.value_b = narrow(a_width, min_bits(np - int32_t(a_width), b_width));
            return 0;
        case 4:
            f.value_b = narrow(0, min_bits(np, b_width));
            if (payload_bits > b_width) {
                f.value_a = narrow(b_width, min_bits(np - int32_t(b_width), a_width));
                f.value_a_width = a_width;
            }
            return 0;
        case 5:
            f.size = 1u << narrow(0, own(0, 2));
            f.data = bits(2, min_bits(np - 2, d_width));
            return 0;
        case 6:
            f.data = bits(0, min_bits(np, d_width));
            if (sized) f.size = size_for_bits(payload_bits);
            return 0;
        case 7:
            if (np < 4) return raw_id_payload_error;
            f.value_b = narrow(4, min_bits(np - 4, b_width));
            return 0;
        case 8: return var_layout(std::integral_constant<uint32_t, 8>{});
        case 9: return var_layout(std::integral_constant<uint32_t, 9>{});
        case 10: return var_layout(std::integral_constant<uint32_t, 10>{});
        case 12: return var_layout(std::integral_constant<uint32_t, 12>{});
        case 11: {
            if (np < 4) return raw_id_payload_error;
            // Width code, 2-bit size code, then the data field; value B and value A follow it.
            const uint32_t head = narrow(0, own(0, 6));
            const uint32_t w = var_width_table[head & 15];
            const uint32_t e = 6 + w;
            if (w > d_width || e > payload_bits + 2) return raw_id_payload_error;
            const int32_t cap = np >= 70 ? 64 : np - 6;
            f.data = w > var_width_max ? 0 : bits(6, min_bits(cap, w));
            const int32_t r = np - int32_t(e);
            if (r > 0) {
                const uint32_t k = min_bits(r, b_width);
                f.value_b = narrow(e, k);
                if (r > int32_t(k)) {
                    f.value_a = narrow(e + k, min_bits(r - int32_t(k), a_width));
                    f.value_a_width = a_width;
                }
            }
            f.size = 1u << (head >> 4);
            return 0;
        }
        default: return raw_id_layout_error;
    }
}

ZEPT_HOT void CZeptDecoder::store_reference(const Fields& f, const RowPlan& row) {
    RefSlot& slot = ref_slots_[row.ref_slot];
    ref_valid_[row.ref_slot] = 1;
    switch (row.compress_mode) {
        case 0:
        case 2:
            if (row.value_a_width > 0) slot.value_a = f.value_a;
            if (row.value_b_width > 0) slot.value_b = f.value_b;
            if (row.data_width > 0) slot.data = f.data;
            if (row.compress_mode == 2) slot.size = static_cast<uint8_t>(f.size);
            break;
        case 3:
            slot.value_a = f.value_a;
            slot.value_b = f.value_b;
            break;
        default: slot.value_b = static_cast<uint32_t>(f.data); break;
    }
}

template <uint32_t fixed_mode>
ZEPT_HOT bool CZeptDecoder::expand_compressed(Fields& f, const RowPlan& row) {
    const uint32_t valid = ref_valid_[row.ref_slot];
    if (valid != 1) [[unlikely]] {
        if (!(valid == 0 && forgive_first_miss_)) ++missing_ref_count_;
        ref_valid_[row.ref_slot] = raw_class_missing_reference;
        return false;
    }
    RefSlot& slot = ref_slots_[row.ref_slot];
    const uint32_t mode = fixed_mode < 4 ? fixed_mode : row.compress_mode;
    if (mode == 0 || mode == 2) [[likely]] {
        // Each field is expanded when the row has it, and the size taken from the slot in mode 2;
        // the choices are made with masks, and the slot is written back whole, as messages with
        // and without a field follow each other in no order.
        const uint32_t a_on = static_cast<uint32_t>(static_cast<int32_t>(row.expand_a));
        const uint32_t b_on = static_cast<uint32_t>(static_cast<int32_t>(row.expand_b));
        const uint64_t d_on = static_cast<uint64_t>(static_cast<int64_t>(row.expand_data));
        const uint32_t size_on = static_cast<uint32_t>(static_cast<int32_t>(row.expand_size));
        const uint32_t a = f.value_a ^ (slot.value_a & a_on);
        f.value_a = a;
        f.value_a_width = (row.value_a_width & a_on) | (f.value_a_width & ~a_on);
        slot.value_a = (a & a_on) | (slot.value_a & ~a_on);
        const uint32_t size = (slot.size & size_on) | (f.size & ~size_on);
        f.size = size;
        const uint32_t b = f.value_b ^ (slot.value_b & b_on);
        f.value_b = b;
        slot.value_b = (b & b_on) | (slot.value_b & ~b_on);
        // From generation 2 on the reference may hold bytes above the access size; they are not
        // part of the value (the rows of earlier generations select the masks that keep all).
        const uint64_t data =
            (f.data ^ (slot.data & d_on)) & size_masks.mask[(size & 15) | row.size_mask_base];
        f.data = data;
        slot.data = (data & d_on) | (slot.data & ~d_on);
    } else if (mode == 3) {
        f.value_a ^= slot.value_a;
        f.value_a_width = row.value_a_width;
        if (row.data_width > 0) f.size = slot.size;
        f.value_b ^= slot.value_b;
        slot.value_a = f.value_a;
        slot.value_b = f.value_b;
    } else {
        const uint32_t reference = slot.value_b;
        f.data ^= reference;
        f.value_b ^= reference;
        slot.value_b = static_cast<uint32_t>(f.data);
    }
    return true;
}

void CZeptDecoder::save_carry(const uint8_t* bytes, uint32_t count, uint32_t parity,
                              uint32_t position) {
    // An incomplete item is shorter than the longest item, so it always fits.
    std::memcpy(carry_, bytes, count);
    carry_len_ = static_cast<uint8_t>(count);
    carry_parity_ = static_cast<uint8_t>(parity);
    carry_pos_ = position;
}

template <bool single_item, bool checked>
ZEPT_HOT CZeptDecoder::Item CZeptDecoder::parse_item(Cursor& c, RawMessage& out, uint8_t& block_end,
                                                     uint8_t& end_of_trace, bool fixed_position,
                                                     uint32_t position_base) {
    const uint8_t* const s = c.s;
    const uint32_t n = c.n;
    uint32_t p = c.p;
    uint32_t q = c.q;

    auto syntax_error = [&]() {
        fatal_ = 1;
        out = RawMessage{};
        out.msg_class = raw_class_error;
        c.p = n;
        c.q = q;
        return Item::syntax_error;
    };

    for (;;) {
        // Idle nibbles: each adds one time unit. Whole zero bytes are skipped two units at a time;
        // the nibble test itself does not depend on the parity, which follows no pattern.
        while (p < n) {
            const uint32_t nibble = (s[p] >> (4 * q)) & 0x0F;
            if (nibble != 0) break;
            if (q == 0 && s[p] == 0) {
                c.acc += 2;
                ++p;
                continue;
            }
            c.acc += 1;
            p += q;
            q ^= 1;
        }
        if (p >= n) {
            c.p = n;
            c.q = 0;
            return Item::none;
        }
        if constexpr (!checked) {
            if (n - p < unchecked_margin) {
                c.p = p;
                c.q = q;
                return Item::near_the_end;
            }
        }
        if (n - p < 2) break;  // carry

        uint32_t w = load_word<checked>(s + p, n - p) >> (4 * q);
        const uint32_t code = w & 0x0F;

        if (code == 0x0E) {
            // Time count: 8 bits, or with extended counts 7 bits / (extension bit set) 15 bits.
            uint32_t t = 3;
            if (!extended_counts_) {
                c.acc += (w >> 4) & 0xFF;
            } else if (((w >> 4) & 1) == 0) {
                c.acc += (w >> 5) & 0x7F;
            } else {
                if (n - p < 3) break;  // carry
                c.acc += (w >> 5) & 0x7FFF;
                t = 5;
            }
            q += t;
            p += q >> 1;
            q &= 1;
            if constexpr (single_item) {
                c.p = p;
                c.q = q;
                return Item::time_count;
            }
            continue;
        }

        // Message header: length code, then (except for FIFO overruns and the end of trace) the id.
        uint32_t header_nibbles = 1;
        uint32_t length;
        uint32_t id_shift = 4;
        if (code == 0x0F) [[unlikely]] {
            const uint32_t l = (w >> 4) & 0xFF;
            header_nibbles = 3;
            id_shift = 12;
            if (l == 255)
                length = 0;
            else if (l == 0 || l > 244)
                return syntax_error();
            else
                length = l;
        } else if (code == 0x01) [[unlikely]] {
            length = 12;
        } else {
            length = length_table_[code];
            if (length == 0) return syntax_error();
        }

        // The whole message must be here before its id is looked at: a message cut by the end of
        // the data goes to the carry and is parsed once its rest has arrived.
        const uint32_t nibbles = header_nibbles + (length >> 2);
        if (checked && ((q + nibbles + 1) >> 1) > n - p) break;  // carry
        // The id and the header word come from the message's own nibbles only: those of a short
        // message are followed by zeros, not by the next item.
        if (nibbles < 8) w &= (1u << (4 * nibbles)) - 1;

        // The record's fields.
        uint32_t id = 0;
        uint32_t msg_class = raw_class_control;
        uint32_t msg_kind = 0;
        uint32_t source = raw_source_control;
        Fields f{0, 0, 0, 0, 0};
        bool message = false;
        if (code == 0x01) [[unlikely]] {
            // FIFO overrun of a source: class and observation point of the source's unit.
            const uint32_t src = (w >> 4) & 31;
            const RowPlan& row = row_plans_[src];
            id = raw_id_fifo_overrun + src;
            msg_class = row.msg_class;
            msg_kind = is_program_trace_source(static_cast<uint16_t>(src))
                           ? raw_kind_fifo_overrun_program
                           : raw_kind_fifo_overrun_other;
            source = row.record_word >> 24;
            f.value_a = (w >> 9) & 0x7F;
            f.value_a_width = row.value_a_width;
        } else if (length == 0) [[unlikely]] {
            id = raw_id_end_of_trace;
            msg_kind = raw_kind_end_of_trace;
            end_of_trace = 1;
            c.stop = true;
        } else {
            const uint32_t id8 = (w >> id_shift) & 0xFF;
            if ((id8 & 31) == 0) [[unlikely]] {
                // Source 0: a skip message; with bit 5 set it ends the block.
                msg_kind = raw_kind_skip;
                if (id8 & compressed_bit) {
                    block_end = 1;
                    c.stop = true;
                }
            } else {
                const RowPlan& row8 = row_plans_[id8];
                if (row8.layout == layout_none) [[unlikely]]
                    return syntax_error();
                id = id8 | (((w >> (id_shift + 8)) & ((1u << row8.id_ext_bits) - 1)) << 8);
                const RowPlan& row = row_plans_[id];
                const bool compressed = (id & compressed_bit) != 0;
                uint16_t error = 0;
                if (length > 10) {
                    const uint32_t first_bit = (q + header_nibbles) * 4 + 8 + row.id_ext_bits;
                    const uint32_t end_bit = (q + nibbles) * 4;
                    const uint32_t own_bits = end_bit > first_bit ? end_bit - first_bit : 0;
                    error = extract_payload<checked, 0, false>(s + p, n - p, first_bit,
                                                               length - 8 - row.id_ext_bits,
                                                               own_bits, row, !compressed, f);
                }
                if (error != 0) [[unlikely]] {
                    id = error;
                    msg_class = raw_class_error;
                    source = 0;
                    f = Fields{0, 0, 0, 0, 0};
                    fatal_ = 1;
                    c.stop = true;
                } else if (compressed && !expand_compressed<4>(f, row)) [[unlikely]] {
                    id = raw_id_missing_reference;
                    msg_class = raw_class_missing_reference;
                    source = 0;
                } else {
                    if (!compressed) store_reference(f, row);
                    msg_class = row.msg_class;
                    msg_kind = row.msg_kind;
                    source = row.record_word >> 24;
                    f.value_a &= row.keep_a;
                    f.value_a_width &= row.keep_a;
                }
                message = true;
            }
        }

        // Completion of the record. The generation's fix-up then works on it in place (it reads
        // and writes only value A and its width).
        uint32_t pos = fixed_position ? position_base : position_base + p;
        pos = (pos & 0x7FFF) | (q << 15);
        out.id = static_cast<uint16_t>(id);
        out.size = static_cast<uint8_t>(f.size);
        out.value_a_width = static_cast<uint8_t>(f.value_a_width);
        out.value_a = f.value_a;
        out.channel = channel_;
        out.msg_class = static_cast<uint8_t>(msg_class);
        out.msg_kind = static_cast<uint8_t>(msg_kind);
        out.source = static_cast<uint8_t>(source);
        out.header = static_cast<uint16_t>(w);
        out.position = static_cast<uint16_t>(pos);
        out.time_delta = c.acc;
        out.value_b = f.value_b;
        out.data = f.data;
        if (message && fixes_up_records_) fix_up_message(out);
        c.acc = 0;
        if (debug_stream_ != nullptr) [[unlikely]]
            debug_stream_->write_raw_row(*this, out);
        const uint32_t end_nibble = q + nibbles;
        c.q = end_nibble & 1;
        c.p = p + (end_nibble >> 1);
        return Item::record;
    }

    // The item at p does not fit before the end: keep its bytes for the next block.
    save_carry(s + p, n - p, q, fixed_position ? position_base : position_base + p);
    c.p = n;
    c.q = q;
    return Item::carried;
}

bool CZeptDecoder::resume_carry(const uint8_t* data, uint32_t available, RawMessage& out,
                                uint32_t& start, uint32_t& parity, uint8_t& block_end,
                                uint8_t& end_of_trace) {
    // Join the carried bytes with the start of this block. The joined bytes reach at least as far
    // as the longest item, unless the block is shorter; then an item that is still incomplete
    // stays in the carry with the whole block appended.
    uint8_t joined[2 * max_item_bytes];
    const uint32_t carried = carry_len_;
    const uint32_t take = available < max_item_bytes ? available : max_item_bytes;
    std::memcpy(joined, carry_, carried);
    if (take > 0) std::memcpy(joined + carried, data, take);
    Cursor c{joined, carried + take, 0, carry_parity_, time_acc_, false};
    const uint32_t position = carry_pos_;
    carry_len_ = 0;
    carry_pos_ = 0;
    const Item item = parse_item<true, true>(c, out, block_end, end_of_trace, true, position);
    time_acc_ = c.acc;
    switch (item) {
        case Item::record:
        case Item::time_count:
        case Item::none:
        case Item::near_the_end:
            // The item ended inside this block.
            start = c.p - carried;
            parity = c.q;
            break;
        case Item::carried:
            start = available;
            parity = 0;
            break;
        case Item::syntax_error:
            start = 0;
            parity = 0;
            break;
    }
    if (item == Item::record) {
        ++count_;
        return true;
    }
    return false;
}

bool CZeptDecoder::parse_message(const uint8_t* data, uint32_t start, uint32_t end, RawMessage& out,
                                 uint8_t& parity, uint32_t& consumed, uint8_t& block_end,
                                 uint8_t& end_of_trace, uint32_t position_override) {
    Cursor c{data + start, end - start, 0, parity & 1u, time_acc_, false};
    carry_len_ = 0;
    carry_pos_ = 0;
    const bool fixed = position_override != 0;
    const Item item = parse_item<false, true>(c, out, block_end, end_of_trace, fixed,
                                              fixed ? position_override : block_base_ + start);
    time_acc_ = c.acc;
    parity = static_cast<uint8_t>(c.q);
    consumed = c.p;
    if (item == Item::record) {
        ++count_;
        return true;
    }
    if (item != Item::syntax_error) out = RawMessage{};
    return false;
}

void CZeptDecoder::set_row_sources() {
    for (RowPlan& plan : row_plans_) {
        const uint32_t source = (group_opoint_[plan.cell] | plan.opoint) & 0xFF;
        plan.record_word = static_cast<uint32_t>(channel_) | (uint32_t{plan.msg_class} << 8) |
                           (uint32_t{plan.msg_kind} << 16) | (source << 24);
        // Before generation 3 only bus and SRI-side sources carry a value A.
        const bool keep = !drops_value_a_ || value_a_sources.contains(static_cast<uint8_t>(source));
        plan.keep_a = keep ? ~0u : 0u;
        plan.size_mask_base = masks_data_ ? 0 : 16;
    }
}

template <uint32_t layout, uint32_t variant>
ZEPT_HOT bool CZeptDecoder::common_message(const uint8_t* at, uint32_t q, uint32_t w, uint32_t id,
                                           uint32_t length, const RowPlan& row, uint32_t time,
                                           uint32_t position, RawMessage& out) {
    Fields f{0, 0, 0, 0, 0};
    // Fixed lengths are whole nibbles (build_row_plans), so the payload ends with the message.
    const uint32_t payload_bits = length - 8 - row.id_ext_bits;
    if (extract_payload<false, layout, true>(at, unchecked_margin,
                                             (q + 1) * 4 + 8 + row.id_ext_bits, payload_bits,
                                             payload_bits, row, variant == 0, f) != 0)
        return false;
    if constexpr (variant == 0) {
        store_reference(f, row);
    } else {
        if (ref_valid_[row.ref_slot] != 1) return false;
        expand_compressed<variant - 1>(f, row);
    }
    const uint32_t keep_a = row.keep_a;
    // The record as four words, in the order of its fields, each stored on its own (a store of
    // words assembled in memory would wait for them).
    uint8_t* const record = reinterpret_cast<uint8_t*>(&out);
    store64(record, uint64_t{id} | (uint64_t{f.size & 0xFF} << 16) |
                        (uint64_t{f.value_a_width & keep_a & 0xFF} << 24) |
                        (uint64_t{f.value_a & keep_a} << 32));
    store64(record + 8, uint64_t{row.record_word} | (uint64_t{w & 0xFFFF} << 32) |
                            (uint64_t{(position & 0x7FFF) | (q << 15)} << 48));
    store64(record + 16, uint64_t{time} | (uint64_t{f.value_b} << 32));
    store64(record + 24, f.data);
    if (fixes_up_records_) fix_up_message(out);
    if (debug_stream_ != nullptr) [[unlikely]]
        debug_stream_->write_raw_row(*this, out);
    return true;
}

RawMessage* CZeptDecoder::run_common(Cursor& c, RawMessage* out, RawMessage* const last,
                                     uint32_t position_base) {
    if (c.n < unchecked_margin || c.p > c.n - unchecked_margin) return out;
    const uint8_t* const s = c.s;
    const uint32_t fast_end = c.n - unchecked_margin;  // items at or before it are far from the end
    uint32_t p = c.p;
    uint32_t q = c.q;
    uint32_t time = c.acc;

    // What the loop needs of the item at a place: its first word, its length (0 unless it is a
    // message of a fixed length), and from the 10 bits after the length code the id and the
    // kind of its row (0 unless the loop takes it). Heads are read at places at most 15 bytes
    // past fast_end (the next item after one at or before it), well inside the data.
    struct Head {
        uint32_t w;
        uint32_t length;
        uint32_t header;
        uint32_t kind;
    };
    auto head_at = [&](uint32_t at, uint32_t parity) __attribute__((always_inline)) {
        Head h;
        h.w = load_word<false>(s + at, 4) >> (4 * parity);
        h.length = fixed_lengths_[h.w & 0x0F];
        h.header = (h.w >> 4) & 0x3FF;
        h.kind = h.length != 0 ? header_kinds_[h.header] : 0;
        return h;
    };

    Head h = head_at(p, q);
    while (p <= fast_end && out != last) {
        if (h.kind == 0) {
            // Time counts add to the next record's time: 8 bits, or with extended counts 7 bits /
            // (extension bit set) 15 bits. Every other item takes the full parser.
            if ((h.w & 0x0F) != 0x0E) break;
            uint32_t nibbles = 3;
            if (!extended_counts_) {
                time += (h.w >> 4) & 0xFF;
            } else if (((h.w >> 4) & 1) == 0) {
                time += (h.w >> 5) & 0x7F;
            } else {
                time += (h.w >> 5) & 0x7FFF;
                nibbles = 5;
            }
            const uint32_t end_nibble = q + nibbles;
            p += end_nibble >> 1;
            q = end_nibble & 1;
            h = head_at(p, q);
            continue;
        }
        // The next item's head is read before the branch on this message's kind: when that
        // branch was mispredicted, the next one does not wait for these loads again.
        const uint32_t end_nibble = q + 1 + (h.length >> 2);
        const uint32_t p_next = p + (end_nibble >> 1);
        const uint32_t q_next = end_nibble & 1;
        const Head next = head_at(p_next, q_next);
        const uint32_t id = header_ids_[h.header];
        const RowPlan& row = row_plans_[id];
        const uint8_t* const at = s + p;
        const uint32_t position = position_base + p;
        // One branch on the row's layout and compression: each case is the whole message with both
        // as constants, so that it does only the work its messages need.
        bool done = false;
        switch (h.kind) {
#define ZEPT_COMMON_CASE(layout, variant)                                                         \
    case (layout)*8 + (variant):                                                                  \
        done =                                                                                    \
            common_message<layout, variant>(at, q, h.w, id, h.length, row, time, position, *out); \
        break;
#define ZEPT_COMMON_KIND(layout) \
    ZEPT_COMMON_CASE(layout, 0)  \
    ZEPT_COMMON_CASE(layout, 1)  \
    ZEPT_COMMON_CASE(layout, 2)  \
    ZEPT_COMMON_CASE(layout, 3)  \
    ZEPT_COMMON_CASE(layout, 4)
            ZEPT_COMMON_KIND(2)
            ZEPT_COMMON_KIND(3)
            ZEPT_COMMON_KIND(4)
            ZEPT_COMMON_KIND(5)
            ZEPT_COMMON_KIND(6)
            ZEPT_COMMON_KIND(7)
            ZEPT_COMMON_KIND(8)
            ZEPT_COMMON_KIND(9)
            ZEPT_COMMON_KIND(10)
            ZEPT_COMMON_KIND(11)
            ZEPT_COMMON_KIND(12)
#undef ZEPT_COMMON_KIND
#undef ZEPT_COMMON_CASE
            default: break;
        }
        // A payload that does not fit or a missing reference: the full parser reports it.
        if (!done) break;
        // The records are written once and in order: fetch their lines ahead for writing (a
        // hint; it never faults, also past the last place).
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(out) +
                                                         8 * sizeof(RawMessage)),
                           1, 0);
        ++out;
        time = 0;
        p = p_next;
        q = q_next;
        h = next;
    }
    c.p = p;
    c.q = q;
    c.acc = time;
    return out;
}

CZeptDecoder::Item CZeptDecoder::parse_other(Cursor& c, RawMessage& out, uint8_t& block_end,
                                             uint8_t& end_of_trace, uint32_t position_base) {
    // Whole-word reads while enough bytes remain, checked reads near the end.
    Item item = Item::near_the_end;
    if (c.n - c.p >= unchecked_margin)
        item = parse_item<false, false>(c, out, block_end, end_of_trace, false, position_base);
    if (item == Item::near_the_end)
        item = parse_item<false, true>(c, out, block_end, end_of_trace, false, position_base);
    return item;
}

uint32_t CZeptDecoder::parse_run(const uint8_t* data, uint32_t& start, uint32_t end,
                                 uint32_t& parity, RawMessage* records, uint32_t room,
                                 uint8_t& block_end, uint8_t& end_of_trace) {
    Cursor c{data + start, end - start, 0, parity, time_acc_, false};
    const uint32_t position_base = block_base_ + start;
    RawMessage* out = records;
    RawMessage* const last = records + room;
    while (c.p < c.n && out != last) {
        // Most items are ordinary messages far from the end: they take the common path.
        out = run_common(c, out, last, position_base);
        if (c.p >= c.n || out == last) break;
        // Everything else takes the full parser.
        if (parse_other(c, *out, block_end, end_of_trace, position_base) != Item::record) break;
        ++out;
        if (c.stop) break;
    }
    const uint32_t produced = static_cast<uint32_t>(out - records);
    time_acc_ = c.acc;
    count_ += static_cast<int32_t>(produced);
    start += c.p;
    parity = c.q;
    return produced;
}

}  // namespace zept
