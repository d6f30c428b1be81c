#pragma once

#include "model/data_table.h"
#include "model/packet_error.h"
#include "values/text_utilities.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// What the writer, the reader and the row scanner of the data packet share: the packet's
// fixed texts, its field names and how a value's text becomes a field of a row.
namespace driftscope {

// The first line of every packet this program writes.
inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
// The end of every packet this program writes.
inline constexpr std::string_view kPacketEnd = "</ROWDATA></DATAPACKET>\n";

inline bool IsXmlName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!(letter || (i > 0 && other))) {
            return false;
        }
    }
    return true;
}

// The whole text as an integer of the field's width; anything else is a fault.
template <typename T>
T ParseInteger(const TFieldDef& def, std::string_view text) {
    T v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                               "' is not an integer");
    }
    return v;
}

// Sets a field of the table's pending row from its packet text.
inline void SetRowField(TDataTable& table, int field, std::string_view text) {
    const TFieldDef& def = table.Field(field);
    switch (def.kind) {
    case TFieldKind::String:
        table.SetRowString(field, text);
        return;
    case TFieldKind::Integer:
        table.SetRowInteger(field, ParseInteger<std::int32_t>(def, text));
        return;
    case TFieldKind::LargeInt:
        table.SetRowLargeInt(field, ParseInteger<std::int64_t>(def, text));
        return;
    case TFieldKind::Boolean:
        if (TTextUtilities::SameText(text, "TRUE") || TTextUtilities::SameText(text, "FALSE")) {
            table.SetRowBoolean(field, TTextUtilities::SameText(text, "TRUE"));
            return;
        }
        throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                               "' is not a boolean");
    case TFieldKind::DateTime:
        if (const auto v = TDateTimeUtilities::ParsePacketText(text)) {
            table.SetRowFloat(field, *v);
            return;
        }
        throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                               "' is not a date-time");
    case TFieldKind::Float: {
        double v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
            throw EDataPacketError("'" + std::string(text) + "' in field '" + def.name +
                                   "' is not a number");
        }
        table.SetRowFloat(field, v);
        return;
    }
    }
}

} // namespace driftscope
