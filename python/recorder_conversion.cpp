/*
 * Converts the connection description between the module's QString form and the C record with
 * fixed-size char arrays. All three functions walk one table that pairs each text member with its
 * array and a printable name. core_con_info_too_long checks every text before packing.
 * pack_core_con_info writes Latin-1 bytes into a zeroed record, and fill_core_con_info reads UTF-8
 * back out. The five numbers are copied directly both ways.
 */
#include "recorder_conversion.h"

#include <algorithm>
#include <cstring>

namespace zept_py {

namespace {

// A pointer to the QString member and a pointer to the char-array member of the C record, so one
// loop covers all nine texts in the table below.
struct TextField {
    const char* name;
    QString mcd_core_con_info::*text;
    char (::mcd_core_con_info_st::*field)[MCD_CON_INFO_TEXT_LEN];
};

// clang-format off
const TextField text_fields[] = {
    {"host", &mcd_core_con_info::host, &::mcd_core_con_info_st::host},
    {"server_key", &mcd_core_con_info::server_key, &::mcd_core_con_info_st::server_key},
    {"system_key", &mcd_core_con_info::system_key, &::mcd_core_con_info_st::system_key},
    {"device_key", &mcd_core_con_info::device_key, &::mcd_core_con_info_st::device_key},
    {"system", &mcd_core_con_info::system, &::mcd_core_con_info_st::system},
    {"system_instance", &mcd_core_con_info::system_instance, &::mcd_core_con_info_st::system_instance},
    {"acc_hw", &mcd_core_con_info::acc_hw, &::mcd_core_con_info_st::acc_hw},
    {"device", &mcd_core_con_info::device, &::mcd_core_con_info_st::device},
    {"core", &mcd_core_con_info::core, &::mcd_core_con_info_st::core},
};
// clang-format on

}  // namespace

const char* core_con_info_too_long(const mcd_core_con_info& info) {
    for (const TextField& f : text_fields) {
        // Uses >= because one byte must stay free for the terminating zero. With a field length of
        // 64, a 63-byte text passes and a 64-byte text is reported.
        if ((info.*f.text).toLatin1().size() >= MCD_CON_INFO_TEXT_LEN) return f.name;
    }
    // Null means every text, including an empty one, fits with room for its zero byte.
    return nullptr;
}

::mcd_core_con_info_st pack_core_con_info(const mcd_core_con_info& info) {
    ::mcd_core_con_info_st record;
    // Zeroing first is what terminates each text, since memcpy copies no terminator, and it leaves
    // the unused tail of every field at zero.
    std::memset(&record, 0, sizeof record);
    for (const TextField& f : text_fields) {
        const QByteArray text = (info.*f.text).toLatin1();
        // Capped at the field length minus one, so the last byte stays zero even for an over-long
        // text. With a field of 64, a 70-byte text copies 63 bytes.
        const size_t length =
            std::min<size_t>(static_cast<size_t>(text.size()), MCD_CON_INFO_TEXT_LEN - 1);
        std::memcpy(record.*f.field, text.constData(), length);
    }
    record.server_port = info.server_port;
    record.device_type = info.device_type;
    record.device_id = info.device_id;
    record.core_type = info.core_type;
    record.core_id = info.core_id;
    return record;
}

void fill_core_con_info(const ::mcd_core_con_info_st& record, mcd_core_con_info& info) {
    for (const TextField& f : text_fields) {
        // The search for a zero byte is bounded by the field, so a record whose field is full
        // without a terminator is never read past its end.
        const char* field = record.*f.field;
        const auto* end = static_cast<const char*>(std::memchr(field, 0, MCD_CON_INFO_TEXT_LEN));
        const int length = end != nullptr ? static_cast<int>(end - field) : MCD_CON_INFO_TEXT_LEN;
        // The bytes are decoded as UTF-8 here, while pack_core_con_info encodes as Latin-1.
        info.*f.text = QString::fromUtf8(field, length);
    }
    info.server_port = record.server_port;
    info.device_type = record.device_type;
    info.device_id = record.device_id;
    info.core_type = record.core_type;
    info.core_id = record.core_id;
}

}  // namespace zept_py
