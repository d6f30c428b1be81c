/*
 * Percent-encodes text for one part of an address: Kept decides per byte, by the part, whether it
 * stays, and Append writes every other byte as "%" and two upper-case hex digits.
 */
#include "values/percent_encoding.h"

namespace driftscope {
namespace {

bool Kept(unsigned char c, TUrlPart part) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    switch (part) {
    case TUrlPart::Segment:
        return unreserved;
    case TUrlPart::Path:
        return unreserved || c == '/';
    case TUrlPart::FilePath:
        return unreserved || c == '/' || c == ':';
    }
    // Reached only for a TUrlPart value outside the three named ones.
    return false;
}

} // namespace

void TPercentEncoding::Append(std::string& out, std::string_view text, TUrlPart part) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Kept(c, part)) {
            out.push_back(ch);
        } else {
            // For example, a blank becomes "%20" and "é", UTF-8 C3 A9, becomes "%C3%A9".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
}

std::string TPercentEncoding::Encoded(std::string_view text, TUrlPart part) {
    std::string out;
    out.reserve(text.size());
    Append(out, text, part);
    return out;
}

} // namespace driftscope
