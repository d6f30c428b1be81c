/*
 * Converts registry values between their stored byte layout and program values, and parses and
 * names registry roots. Text goes into the UTF-16LE layout through AppendUtf16 and comes back
 * through ReadUtf16. Together they carry bytes that are not valid UTF-8 as lone surrogates, so
 * such bytes survive the round trip. The From* builders and As* readers of TRegValue are paired by
 * kind. TRegistryNames looks roots up in kRootKeyNames and splits key texts into a root and a
 * backslash-separated path.
 */
#include "platform/registry.h"

#include "values/text_utilities.h"

namespace driftscope {
namespace {

// Appends one UTF-16 code unit little-endian, low byte first; callers pass values below 0x10000,
// so only the low 16 bits are written.
void AppendUnit(std::vector<std::uint8_t>& out, char32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

// A byte that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF of its
// value (ReadUtf16 gives the byte back), so text of any bytes is stored as it is.
void AppendUtf16(std::vector<std::uint8_t>& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        char32_t cp = b0;
        // ASCII bytes are taken as they are; any other lead byte goes to DecodeUtf8, whose length
        // of zero marks text it could not read.
        std::size_t len = b0 < 0x80 ? 1 : TTextUtilities::DecodeUtf8(text, i, cp);
        // A failed decode, a decoded surrogate or a value above U+10FFFF keeps only the lead byte,
        // and the next step starts at the following byte: a stray 0xFF becomes U+DCFF. ASCII never
        // gets here, so this fallback only yields U+DC80..U+DCFF.
        if (len == 0 || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) {
            cp = 0xDC00 + b0;
            len = 1;
        }
        i += len;
        // Code points above U+FFFF go as a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
        // 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
}

// UTF-16LE units from `pos` up to a zero unit (or the end) as UTF-8; `pos` moves past it.
std::string ReadUtf16(const std::vector<std::uint8_t>& data, std::size_t& pos) {
    std::string out;
    // A unit needs two bytes, so an odd last byte is skipped; with no zero unit found, pos ends at
    // the data's end.
    while (pos + 1 < data.size()) {
        char32_t u = data[pos] | (static_cast<char32_t>(data[pos + 1]) << 8);
        pos += 2;
        if (u == 0) {
            return out;
        }
        // A high surrogate joins a following low one into one code point; without a low one it
        // stays alone and becomes U+FFFD below.
        if (u >= 0xD800 && u < 0xDC00 && pos + 1 < data.size()) {
            const char32_t low = data[pos] | (static_cast<char32_t>(data[pos + 1]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                pos += 2;
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        // Any unit in U+DC80..U+DCFF comes back as the raw byte, whether AppendUtf16 wrote it or
        // the data already held it; other lone surrogates become U+FFFD.
        if (u >= 0xDC80 && u < 0xDD00) {
            out.push_back(static_cast<char>(u - 0xDC00)); // a byte AppendUtf16 kept
        } else {
            TTextUtilities::AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
        }
    }
    pos = data.size();
    return out;
}

} // namespace

// The terminating zero unit is appended after the text, so the empty text is stored as two zero
// bytes.
TRegValue TRegValue::FromString(std::string name, std::string_view text, TRegKind kind) {
    TRegValue v{std::move(name), kind, {}};
    AppendUtf16(v.data, text);
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
}

// Each string gets its own zero unit and one more closes the list, so an empty list is just that
// final zero. An empty string inside the list reads back through AsMultiString as the list's end.
TRegValue TRegValue::FromMultiString(std::string name, const std::vector<std::string>& texts) {
    TRegValue v{std::move(name), TRegKind::MultiString, {}};
    for (const std::string& t : texts) {
        AppendUtf16(v.data, t);
        v.data.push_back(0);
        v.data.push_back(0);
    }
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
}

// Little-endian: 0x12345678 is stored as 78 56 34 12.
TRegValue TRegValue::FromDword(std::string name, std::uint32_t value) {
    TRegValue v{std::move(name), TRegKind::Dword, {}};
    for (int i = 0; i < 4; ++i) {
        v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return v;
}

TRegValue TRegValue::FromQword(std::string name, std::uint64_t value) {
    TRegValue v{std::move(name), TRegKind::Qword, {}};
    for (int i = 0; i < 8; ++i) {
        v.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return v;
}

TRegValue TRegValue::FromBinary(std::string name, std::vector<std::uint8_t> data) {
    return TRegValue{std::move(name), TRegKind::Binary, std::move(data)};
}

// Reads from offset zero; the data of any kind is taken as UTF-16LE.
std::string TRegValue::AsString() const {
    std::size_t pos = 0;
    return ReadUtf16(data, pos);
}

// Stops at the first empty string, which it takes as the list's terminator, so empty strings
// inside a list are not returned; TRegistryEdit::MultiStrings keeps them.
std::vector<std::string> TRegValue::AsMultiString() const {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos + 1 < data.size()) {
        std::string s = ReadUtf16(data, pos);
        if (s.empty()) {
            break;
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Data shorter than four bytes fills only the low bytes: {0x34, 0x12} reads as 0x1234. Bytes past
// the fourth are ignored.
std::uint32_t TRegValue::AsDword() const {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i) {
        v |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    return v;
}

std::uint64_t TRegValue::AsQword() const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8 && i < data.size(); ++i) {
        v |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    }
    return v;
}

// Returns an empty string for a root not listed in kRootKeyNames.
const char* TRegistryNames::RootName(TRootKey root) {
    for (const TRootKeyName& r : kRootKeyNames) {
        if (r.root == root) {
            return r.name;
        }
    }
    return "";
}

// root is left unchanged when no name matches.
bool TRegistryNames::ParseRoot(std::string_view text, TRootKey& root) {
    for (const TRootKeyName& r : kRootKeyNames) {
        if (TTextUtilities::SameText(text, r.name)) {
            root = r.root;
            return true;
        }
    }
    return false;
}

// With no backslash the whole text must be a root name, and the path is empty. Trailing
// backslashes are dropped, so "HKEY_USERS\A\\" gives the path "A". path is written only when the
// root is known.
bool TRegistryNames::SplitKeyText(std::string_view text, TRootKey& root, std::string& path) {
    const std::size_t slash = text.find('\\');
    if (!ParseRoot(text.substr(0, slash), root)) {
        return false;
    }
    path = slash == std::string_view::npos ? std::string() : std::string(text.substr(slash + 1));
    while (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return true;
}

// Empty pieces are dropped, so leading, trailing and doubled backslashes give no empty key names:
// "\A\\B\" gives A and B.
std::vector<std::string> TRegistryNames::PathParts(std::string_view path) {
    std::vector<std::string> parts;
    for (std::string& p : TTextUtilities::Split(path, '\\')) {
        if (!p.empty()) {
            parts.push_back(std::move(p));
        }
    }
    return parts;
}

} // namespace driftscope
