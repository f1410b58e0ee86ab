// The test-stream encoder: items to TDR nibbles, with delta compression and length choice.
#include "trace_encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zept::test {

namespace {

// The id bit that marks a compressed twin: add_message tests it, and a block end sends it as its
// id.
constexpr uint32_t compressed_bit = 0x20;

uint32_t significant_bits(uint64_t v) {
    // The bit count needed to hold v, for example 0x1234 gives 13. The zero case is guarded
    // because __builtin_clzll(0) is undefined.
    return v == 0 ? 0 : 64 - static_cast<uint32_t>(__builtin_clzll(v));
}

uint64_t size_mask(uint8_t size) {
    switch (size) {
        // Mask for an access size in bytes; any other size keeps all 64 bits.
        case 1: return 0xFF;
        case 2: return 0xFFFF;
        case 4: return 0xFFFFFFFFu;
        default: return ~uint64_t{0};
    }
}

// Maps a payload or width bit count to an access size: 0-10 gives 1, 11-22 gives 2, 23-34 gives 4,
// and anything above gives 8.
uint8_t size_for_bits(uint32_t x) { return x > 34 ? 8 : x > 22 ? 4 : x > 10 ? 2 : 1; }

uint32_t size_code(uint8_t size) { return size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3; }

// Lowest and highest bit count whose sizing gives `size`.
void size_band(uint8_t size, uint32_t& lo, uint32_t& hi) {
    // The bands match size_for_bits, so size_for_bits(x) returns `size` for every x in [lo, hi];
    // 1000 leaves the top band open.
    switch (size) {
        case 1:
            lo = 0;
            hi = 10;
            break;
        case 2:
            lo = 11;
            hi = 22;
            break;
        case 4:
            lo = 23;
            hi = 34;
            break;
        default:
            lo = 35;
            hi = 1000;
            break;
    }
}

// Smallest width code whose width is at least `bits` and lies in [lo, hi]; -1 when none.
int width_code_for(uint32_t bits, uint32_t lo, uint32_t hi) {
    // Codes are tried in order and the first that qualifies is returned; the scan stops at the
    // first width above var_width_max.
    for (int c = 0; c < 16; ++c) {
        const uint32_t w = var_width_table[c];
        if (w > var_width_max) break;
        if (w >= bits && w >= lo && w <= hi) return c;
    }
    return -1;
}

bool fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// Payload bits under construction.
struct Payload {
    // One byte per bit, lowest bit first.
    std::vector<uint8_t> bits;
    void put(uint32_t offset, uint32_t count, uint64_t value) {
        // Bits past the end of the vector are dropped, and bits past 64 are written as 0, so a
        // field cut short keeps its low bits.
        for (uint32_t i = 0; i < count && offset + i < bits.size(); ++i)
            bits[offset + i] = i < 64 ? static_cast<uint8_t>((value >> i) & 1) : 0;
    }
};

}  // namespace

// One reference slot for each message definition, indexed by a row's ref_slot.
TdrEncoder::TdrEncoder(uint32_t device_type, uint8_t mini)
    : tables_(make_decoder_for_device(device_type, mini)), slots_(message_definition_count) {
    // The tables must be initialised before any definition or length-table lookup.
    tables_->init(0, device_type, 0, 0, mini, 1, nullptr);
}

int TdrEncoder::find_message(const std::string& name) const {
    // Linear search; the first id whose name matches wins.
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        const char* n = tables_->definition(id).name;
        if (n != nullptr && name == n) return static_cast<int>(id);
    }
    return -1;
}

void TdrEncoder::reset_references() {
    // After this, the next compressed twin of each slot has no reference and is encoded as a
    // missing reference.
    for (Slot& s : slots_) s.valid = 0;
}

void TdrEncoder::push_bits(uint64_t value, uint32_t count) {
    // Bits go in lowest first. bit_fill_ is the next free bit of the last nibble, and a new zero
    // nibble starts whenever it is 0. Example: with fill 0, push_bits(0xE, 4) appends the nibble
    // E, and push_bits(5, 8) then appends 5 and 0.
    for (uint32_t i = 0; i < count; ++i) {
        if (bit_fill_ == 0) nibbles_.push_back(0);
        if (i < 64 && ((value >> i) & 1))
            nibbles_.back() = static_cast<uint8_t>(nibbles_.back() | (1u << bit_fill_));
        bit_fill_ = (bit_fill_ + 1) & 3;
    }
}

void TdrEncoder::push_record(EncodedItem& encoded) {
    encoded.produces_record = true;
    // Moves the idle nibbles and time units gathered since the last record into this record, then
    // clears them.
    encoded.expected.time_delta = pending_time_;
    pending_time_ = 0;
    // The position is the byte offset (15 bits) with bit 15 set when the item starts in a high
    // nibble: first_nibble 7 gives 3 | 0x8000 = 0x8003.
    uint32_t pos = (encoded.first_nibble / 2) & 0x7FFF;
    if (encoded.first_nibble & 1) pos |= 0x8000;
    encoded.expected.position = static_cast<uint16_t>(pos);
}

bool TdrEncoder::write_header_and_payload(uint32_t code, uint32_t ext_length, uint16_t id,
                                          uint32_t id_ext_bits, const std::vector<uint8_t>& payload,
                                          EncodedItem& encoded) {
    // `length` counts the bits after the header: id, extension bits and payload. The header is 1
    // nibble for a fixed code and 3 nibbles for code 15 plus its length byte. Example: code 15
    // with length 20 takes 3 + 5 = 8 nibbles.
    const uint32_t length = code == 15 ? ext_length : tables_->length_table()[code];
    const uint32_t total_nibbles = (code == 15 ? 3 : 1) + length / 4;
    encoded.first_nibble = nibble_count();
    // The header starts on a fresh nibble, whatever the last item left in bit_fill_.
    bit_fill_ = 0;
    push_bits(code, 4);
    if (code == 15) push_bits(ext_length, 8);
    // The message's bits after the header: id, extension bits, payload; cut at the last whole
    // nibble.
    std::vector<uint8_t> body;
    for (uint32_t i = 0; i < 8; ++i) body.push_back(static_cast<uint8_t>((id >> i) & 1));
    for (uint32_t i = 0; i < id_ext_bits; ++i)
        body.push_back(static_cast<uint8_t>((id >> (8 + i)) & 1));
    body.insert(body.end(), payload.begin(), payload.end());
    // Pads with zeros, or cuts payload bits that do not fit, down to the length rounded down to
    // whole nibbles.
    body.resize((total_nibbles - (code == 15 ? 3 : 1)) * 4, 0);
    for (uint8_t b : body) push_bits(b, 1);
    // Set here so that add does not recompute the count from the stream growth.
    encoded.nibbles = total_nibbles;
    return true;
}

// Checks the id against the tables and decides whether a compressed twin is expanded against its
// slot or is missing its reference. It then works out the values to send and, for the row's
// layout, the payload bits needed and the decoder's limit. Next it picks the length, places the
// fields and writes the message. Last, it fixes the expected record and updates the slot. All
// checks that can fail come before anything is written.
bool TdrEncoder::add_message(const TraceItem& item, std::string* error) {
    const uint16_t id = item.id;
    // Checked before the id indexes the tables.
    if (id >= message_definition_count) return fail(error, "message id out of range");
    const MessageDefinition& row = tables_->definition(id);
    // The stream carries the low 8 bits of the id; an id above 255 (for example 0x1A5) is
    // reachable only if the row of its low byte (0xA5) declares extension bits.
    const MessageDefinition& row8 = tables_->definition(id & 0xFF);
    if (row.layout < 2 || row.layout > 12) return fail(error, "no message has this id");
    if ((id >> 8) != 0 && row8.id_ext_bits == 0)
        return fail(error, "the id cannot be reached from its 8-bit id");
    const uint32_t ext_bits = row8.id_ext_bits;
    // The header writes row8's extension-bit count, so the full id's row must expect the same
    // count.
    if (row.id_ext_bits != ext_bits) return fail(error, "inconsistent extension bits");

    const bool compressed = (id & compressed_bit) != 0;
    const uint32_t a_width = row.value_a_width;
    const uint32_t b_width = row.value_b_width;
    const uint32_t d_width = row.data_width;
    const uint32_t slack = tables_->length_slack();
    // True when the version's second byte is 4 or more, for example 0x0400.
    const bool masks_data = (tables_->zept_version() & 0xFF00) > 0x300;
    // The slot is shared by every message with this ref_slot: uncompressed messages fill it and
    // twins read it.
    Slot& slot = slots_[row.ref_slot];
    // Only valid == 1 counts as a reference; any other value makes a twin missing.
    const bool expands = compressed && slot.valid == 1;
    const bool missing = compressed && slot.valid != 1;

    // The record the decoder should produce, and the fields that go into the stream.
    RawMessage rec{};
    rec.id = missing ? raw_id_missing_reference : id;
    rec.value_a = item.value_a;
    rec.value_b = item.value_b;
    rec.data = item.data;
    uint32_t send_a = item.value_a;
    uint32_t send_b = item.value_b;
    uint64_t send_d = item.data;
    uint8_t size = item.size;
    const uint32_t mode = row.compress_mode;
    // For example, data 0x1234 has 13 bits and gets size 2, while data 0 gets size 1.
    if (size == 0 && (row.layout == 5 || row.layout == 11)) {
        // Layouts with a size code: the smallest access size that holds the data.
        const uint32_t bits = significant_bits(item.data);
        size = bits > 32 ? 8 : bits > 16 ? 4 : bits > 8 ? 2 : 1;
    }

    // An expanded twin sends each field XORed with the slot, so unchanged bits become 0 and need
    // fewer payload bits. Example: B 0x70000014 against a slot holding 0x70000010 sends 0x4, which
    // is 3 bits.
    if (expands) {
        if (mode == 0 || mode == 2) {
            if (a_width > 0) send_a = item.value_a ^ slot.value_a;
            if (b_width > 0) send_b = item.value_b ^ slot.value_b;
            if (mode == 2) size = slot.size;
            if (d_width > 0) {
                send_d = item.data ^ slot.data;
                if (masks_data) {
                    // Both the sent data and the record are cut to the access size; size 2 keeps
                    // the low 16 bits.
                    send_d &= size_mask(size);
                    rec.data = item.data & size_mask(size);
                }
            }
        } else if (mode == 3) {
            send_a = item.value_a ^ slot.value_a;
            send_b = item.value_b ^ slot.value_b;
            if (d_width > 0) size = slot.size;
        } else {
            // In these modes the slot keeps the last data in value_b (see the slot update below),
            // so data is XORed against it.
            send_d = item.data ^ slot.value_b;
            send_b = item.value_b ^ slot.value_b;
        }
    }

    // Field sizes needed, the decoder's upper bound of the payload, and the width code.
    const uint32_t sig_a = significant_bits(send_a);
    const uint32_t sig_b = significant_bits(send_b);
    const uint32_t sig_d = significant_bits(send_d);
    uint32_t need = 0;
    uint32_t lo = 0;
    uint32_t limit = 244;
    int wcode = -1;
    uint32_t w = 0;
    // Only uncompressed messages let the size constrain the payload length.
    const bool sized = !compressed;
    switch (row.layout) {
        case 2:
            need = sig_b;
            limit = b_width + slack;
            if (sig_b > b_width) return fail(error, "value B too wide");
            break;
        case 3:
            // Layout 3 puts A first and then B, so a nonzero B needs all of A's width before it:
            // a_width 8 and a 3-bit B give need 11.
            need = send_b ? a_width + sig_b : sig_a;
            limit = a_width + b_width + slack;
            if (sig_a > a_width || sig_b > b_width) return fail(error, "value too wide");
            break;
        case 4:
            need = send_a ? b_width + sig_a : sig_b;
            limit = a_width + b_width + slack;
            if (sig_a > a_width || sig_b > b_width) return fail(error, "value too wide");
            break;
        case 5:
            need = 2 + sig_d;
            limit = d_width + slack;
            if (sig_d > d_width) return fail(error, "data too wide");
            break;
        case 6:
            need = sig_d;
            limit = d_width + slack;
            if (sig_d > d_width) return fail(error, "data too wide");
            // Layout 6 has no size code; the size is read back from the payload length
            // (size_for_bits(np)), so a given size confines the payload to its band, for example
            // 11-22 bits for size 2.
            if (sized && size != 0) {
                uint32_t hi = 0;
                size_band(size, lo, hi);
                limit = std::min(limit, hi);
                need = std::max(need, lo);
            }
            break;
        case 7:
            // Four low bits come before B, so at least 4 bits are needed even when B is 0.
            need = std::max(4 + sig_b, 4u);
            limit = b_width + 4;
            if (sig_b > b_width) return fail(error, "value B too wide");
            break;
        case 8:
            // Layouts 8 to 12 begin with a 4-bit width code that sets the width of their first
            // variable field.
            wcode = width_code_for(sig_a, 0, a_width);
            if (wcode < 0) return fail(error, "value A too wide");
            w = var_width_table[wcode];
            need = 4 + w + sig_b;
            if (sig_b > b_width) return fail(error, "value B too wide");
            break;
        case 9:
            wcode = width_code_for(sig_b, 0, std::min<uint32_t>(d_width, 32));
            if (wcode < 0) return fail(error, "value B too wide");
            w = var_width_table[wcode];
            need = 4 + w + sig_d;
            if (sig_d > d_width) return fail(error, "data too wide");
            break;
        case 10:
        case 12: {
            uint32_t blo = 0;
            uint32_t bhi = 64;
            // For a sized message the data width must fall in the size's band, because the size is
            // read back from that width (size_for_bits(w)).
            if (sized && size != 0) size_band(size, blo, bhi);
            wcode = width_code_for(sig_d, blo, std::min(bhi, d_width));
            if (wcode < 0) return fail(error, "data too wide for its size");
            w = var_width_table[wcode];
            if (row.layout == 10) {
                need = 4 + w + sig_b;
                if (sig_b > b_width) return fail(error, "value B too wide");
            } else {
                need = send_b ? 4 + w + a_width + sig_b : 4 + w + sig_a;
                if (sig_a > a_width || sig_b > b_width) return fail(error, "value too wide");
            }
            break;
        }
        case 11:
            wcode = width_code_for(sig_d, 0, d_width);
            if (wcode < 0) return fail(error, "data too wide");
            w = var_width_table[wcode];
            // The order is width code, 2-bit size code, data (w bits), B, then A; a nonzero A
            // needs all of B's width first.
            need = send_a ? 6 + w + b_width + sig_a : 6 + w + sig_b;
            if (sig_a > a_width || sig_b > b_width) return fail(error, "value too wide");
            break;
        default: return fail(error, "no payload layout");
    }

    // The length: the forced one, else the shortest fixed code whose payload fits, else an
    // extended length that is a whole number of nibbles.
    uint32_t code = 0;
    uint32_t ext_length = 0;
    uint32_t payload_bits = 0;
    // The id byte and its extension bits share the length with the payload.
    const uint32_t overhead = 8 + ext_bits;
    // A forced length is only range-checked: the payload is whatever the length leaves, even below
    // `need`, and fields that do not fit are cut by room().
    if (item.length_code >= 0) {
        code = static_cast<uint32_t>(item.length_code);
        if (code == 15) {
            ext_length = item.ext_length;
            if (ext_length < 1 || ext_length > 244)
                return fail(error, "extended length out of range");
        } else if (code < 2 || code > 13 || tables_->length_table()[code] == 0) {
            return fail(error, "no such length code");
        }
        const uint32_t length = code == 15 ? ext_length : tables_->length_table()[code];
        payload_bits = length > overhead ? length - overhead : 0;
    } else {
        bool found = false;
        // Codes 2 to 13 are tried in order, and the first whose payload lies in [need, limit] is
        // taken; codes whose length cannot even hold the id are skipped.
        for (uint32_t c = 2; c <= 13 && !found; ++c) {
            const uint32_t length = tables_->length_table()[c];
            if (length <= overhead) continue;
            const uint32_t np = length - overhead;
            if (np >= need && np <= limit) {
                code = c;
                payload_bits = np;
                found = true;
            }
        }
        if (!found) {
            // Rounds up to whole nibbles with at least one payload bit: overhead 8 and need 13
            // give (8 + 13 + 3) & ~3 = 24, a payload of 16 bits.
            const uint32_t length = (overhead + std::max(need, 1u) + 3) & ~3u;
            // 244 is the largest length byte the extended form accepts, the same bound as the
            // forced check above.
            if (length > 244 || length - overhead > limit)
                return fail(error, "values do not fit any length");
            code = 15;
            ext_length = length;
            payload_bits = length - overhead;
        }
    }

    // Payload fields at the offsets of the layout.
    Payload pl;
    pl.bits.assign(payload_bits, 0);
    const uint32_t np = payload_bits;
    // The bits of a field that fit before the payload ends; 0 once the offset is past the end, so
    // a short forced length silently drops the high bits.
    auto room = [&](uint32_t offset, uint32_t width) {
        return offset >= np ? 0 : std::min(np - offset, width);
    };
    uint8_t rec_a_width = 0;
    uint8_t rec_size = 0;
    switch (row.layout) {
        case 2: pl.put(0, room(0, b_width), send_b); break;
        case 3:
            pl.put(0, room(0, a_width), send_a);
            pl.put(a_width, room(a_width, b_width), send_b);
            rec_a_width = static_cast<uint8_t>(a_width);
            break;
        case 4:
            pl.put(0, room(0, b_width), send_b);
            pl.put(b_width, room(b_width, a_width), send_a);
            // A is counted in the record only when the payload reaches past B.
            if (np > b_width) rec_a_width = static_cast<uint8_t>(a_width);
            break;
        case 5:
            pl.put(0, 2, size_code(size));
            pl.put(2, room(2, d_width), send_d);
            rec_size = size;
            break;
        case 6:
            pl.put(0, room(0, d_width), send_d);
            // The size follows from the payload length, for example np 16 gives size 2.
            if (sized) rec_size = size_for_bits(np);
            break;
        case 7:
            pl.put(0, 4, item.low_bits);
            pl.put(4, room(4, b_width), send_b);
            break;
        case 8:
            pl.put(0, 4, static_cast<uint64_t>(wcode));
            pl.put(4, room(4, w), send_a);
            pl.put(4 + w, room(4 + w, b_width), send_b);
            rec_a_width = static_cast<uint8_t>(a_width);
            break;
        case 9:
            pl.put(0, 4, static_cast<uint64_t>(wcode));
            pl.put(4, room(4, w), send_b);
            pl.put(4 + w, room(4 + w, d_width), send_d);
            break;
        case 10:
            pl.put(0, 4, static_cast<uint64_t>(wcode));
            pl.put(4, room(4, w), send_d);
            pl.put(4 + w, room(4 + w, b_width), send_b);
            if (sized) rec_size = size_for_bits(w);
            break;
        case 11: {
            pl.put(0, 4, static_cast<uint64_t>(wcode));
            pl.put(4, 2, size_code(size));
            pl.put(6, room(6, w), send_d);
            pl.put(6 + w, room(6 + w, b_width), send_b);
            pl.put(6 + w + b_width, room(6 + w + b_width, a_width), send_a);
            // What remains after the width code, the size code and the data; A is present only
            // when more than b_width bits remain.
            const int32_t r = static_cast<int32_t>(np) - static_cast<int32_t>(6 + w);
            if (r > static_cast<int32_t>(b_width)) rec_a_width = static_cast<uint8_t>(a_width);
            rec_size = size;
            break;
        }
        case 12:
            pl.put(0, 4, static_cast<uint64_t>(wcode));
            pl.put(4, room(4, w), send_d);
            pl.put(4 + w, room(4 + w, a_width), send_a);
            pl.put(4 + w + a_width, room(4 + w + a_width, b_width), send_b);
            rec_a_width = static_cast<uint8_t>(a_width);
            if (sized) rec_size = size_for_bits(w);
            break;
        default: break;
    }

    EncodedItem encoded;
    // The full id, compressed bit included; the header writes its low 8 bits, then the extension
    // bits.
    const uint16_t stream_id = id;
    write_header_and_payload(code, ext_length, stream_id, ext_bits, pl.bits, encoded);
    encoded.payload_bits = payload_bits;

    // The record as the decoder rebuilds it, and the encoder's copy of the reference slot.
    if (missing) {
        // Without a reference the decoder keeps the fields as sent.
        rec.value_a = send_a;
        rec.value_b = send_b;
        rec.data = send_d;
    }
    rec.value_a_width = rec_a_width;
    rec.size = rec_size;
    // A missing twin marks the slot with raw_class_missing_reference; only an uncompressed message
    // sets valid to 1.
    if (missing) {
        slot.valid = raw_class_missing_reference;
    } else if (!compressed) {
        slot.valid = 1;
        // The record values become the new reference. In modes other than 0, 2 and 3, only the
        // data's low 32 bits are kept, in value_b, which the XOR above reads.
        if (mode == 0 || mode == 2) {
            if (a_width > 0) slot.value_a = rec.value_a;
            if (b_width > 0) slot.value_b = rec.value_b;
            if (d_width > 0) slot.data = rec.data;
            if (mode == 2) slot.size = rec.size;
        } else if (mode == 3) {
            slot.value_a = rec.value_a;
            slot.value_b = rec.value_b;
        } else {
            slot.value_b = static_cast<uint32_t>(rec.data);
        }
    } else if (expands) {
        if (mode == 0 || mode == 2) {
            if (a_width > 0) {
                rec.value_a_width = static_cast<uint8_t>(a_width);
                slot.value_a = rec.value_a;
            }
            if (mode == 2) rec.size = slot.size;
            if (b_width > 0) slot.value_b = rec.value_b;
            if (masks_data) rec.data &= size_mask(rec.size);
            if (d_width > 0) slot.data = rec.data;
        } else if (mode == 3) {
            rec.value_a_width = static_cast<uint8_t>(a_width);
            if (d_width > 0) rec.size = slot.size;
            slot.value_a = rec.value_a;
            slot.value_b = rec.value_b;
        } else {
            slot.value_b = static_cast<uint32_t>(rec.data);
        }
    }
    encoded.expected = rec;
    push_record(encoded);
    items_.push_back(encoded);
    return true;
}

// Resets the start nibble and the bit fill so that every item begins on a fresh nibble. Messages
// are handled whole by add_message, which appends their item; the other kinds append their nibbles
// here. Headers are refreshed after each success.
bool TdrEncoder::add(const TraceItem& item, std::string* error) {
    EncodedItem encoded;
    encoded.first_nibble = nibble_count();
    bit_fill_ = 0;
    switch (item.kind) {
        case TraceItem::Kind::message:
            if (!add_message(item, error)) return false;
            refresh_headers();
            return true;
        case TraceItem::Kind::idle:
            // Idle nibbles are zeros and count as time for the next record's time_delta.
            for (uint32_t i = 0; i < item.count; ++i) nibbles_.push_back(0);
            pending_time_ += item.count;
            break;
        case TraceItem::Kind::time_count: {
            uint32_t left = item.count;
            const bool extended = tables_->extended_counts() != 0;
            // A count of 0 writes nothing.
            while (left > 0) {
                if (!extended) {
                    // Without extended counts the time goes in 8-bit pieces, each 3 nibbles: 600
                    // becomes 255, 255 and 90.
                    const uint32_t c = std::min(left, 255u);
                    push_bits(0xE, 4);
                    push_bits(c, 8);
                    left -= c;
                } else if (left < 128) {
                    push_bits(0xE, 4);
                    push_bits(0, 1);
                    push_bits(left, 7);
                    left = 0;
                } else {
                    const uint32_t c = std::min(left, 0x7FFFu);
                    push_bits(0xE, 4);
                    push_bits(1, 1);
                    push_bits(c, 15);
                    left -= c;
                }
            }
            // The whole count goes into the next record's time, however many pieces it took.
            pending_time_ += item.count;
            break;
        }
        case TraceItem::Kind::fifo_overrun:
            if (item.source > 31 || item.count > 127)
                return fail(error, "FIFO overrun source or count out of range");
            // Nibble 1, a 5-bit source and a 7-bit count: 16 bits, hence 4 nibbles.
            push_bits(1, 4);
            push_bits(item.source, 5);
            push_bits(item.count, 7);
            encoded.expected.id = static_cast<uint16_t>(raw_id_fifo_overrun + item.source);
            encoded.expected.value_a = item.count;
            // The width of A comes from the definition whose id equals the source number.
            encoded.expected.value_a_width = tables_->definition(item.source).value_a_width;
            encoded.nibbles = 4;
            push_record(encoded);
            break;
        case TraceItem::Kind::skip:
        case TraceItem::Kind::block_end: {
            // Skip sends id 0 and block end sends compressed_bit, by default with length code 2
            // and no payload; the body is zero padding, and both decode as raw_id_skip.
            const uint32_t id8 = item.kind == TraceItem::Kind::skip ? 0 : compressed_bit;
            uint32_t code = 2;
            uint32_t ext_length = 0;
            if (item.length_code >= 0) {
                code = static_cast<uint32_t>(item.length_code);
                ext_length = item.ext_length;
                if (code == 15 ? (ext_length < 1 || ext_length > 244)
                               : (code < 2 || code > 13 || tables_->length_table()[code] == 0))
                    return fail(error, "no such length");
            }
            write_header_and_payload(code, ext_length, static_cast<uint16_t>(id8), 0, {}, encoded);
            encoded.expected.id = raw_id_skip;
            push_record(encoded);
            break;
        }
        case TraceItem::Kind::end_of_trace:
            // Code 15 followed by the length byte 0xFF, 3 nibbles in all.
            push_bits(0xF, 4);
            push_bits(0xFF, 8);
            encoded.expected.id = raw_id_end_of_trace;
            encoded.nibbles = 3;
            push_record(encoded);
            break;
        case TraceItem::Kind::nibbles:
            // Every nibble is checked before any is inserted, so a bad one appends nothing; raw
            // nibbles make no record.
            for (uint8_t v : item.raw) {
                if (v > 15) return fail(error, "nibble out of range");
            }
            nibbles_.insert(nibbles_.end(), item.raw.begin(), item.raw.end());
            encoded.nibbles = static_cast<uint32_t>(item.raw.size());
            break;
    }
    // For idle and time counts, the count is the growth of the stream.
    if (encoded.nibbles == 0) encoded.nibbles = nibble_count() - encoded.first_nibble;
    items_.push_back(encoded);
    refresh_headers();
    return true;
}

std::vector<uint8_t> TdrEncoder::bytes() const {
    // Two nibbles per byte, the even index in the low half: nibbles E, 5, 3 give bytes 0x5E and
    // 0x03. An odd count leaves the last high half at 0.
    std::vector<uint8_t> out((nibbles_.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < nibbles_.size(); ++i)
        out[i / 2] = static_cast<uint8_t>(out[i / 2] | (nibbles_[i] << (4 * (i & 1))));
    return out;
}

void TdrEncoder::refresh_headers() {
    // The header of a record is its first four nibbles; a message of fewer nibbles has zeros
    // after its own (never nibbles of the item that follows it).
    for (auto it = items_.rbegin(); it != items_.rend() && it->first_nibble + 4 > header_done_;
         ++it) {
        if (!it->produces_record) continue;
        uint16_t header = 0;
        // Up to four of the item's own nibbles, lowest first: nibbles E, 5 give 0x005E.
        for (uint32_t k = 0; k < 4 && k < it->nibbles; ++k) {
            const std::size_t at = it->first_nibble + k;
            if (at < nibbles_.size())
                header = static_cast<uint16_t>(header | (nibbles_[at] << (4 * k)));
        }
        it->expected.header = header;
    }
    header_done_ = static_cast<uint32_t>(nibbles_.size());
}

std::vector<RawMessage> TdrEncoder::expected_records() const {
    std::vector<RawMessage> out;
    // Records in stream order; idle, time-count and raw-nibble items are left out.
    for (const EncodedItem& it : items_) {
        if (it.produces_record) out.push_back(it.expected);
    }
    return out;
}

}  // namespace zept::test
