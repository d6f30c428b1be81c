#pragma once

#include <string>
#include <string_view>

namespace driftscope {

// Which part of an address a text becomes: it decides the characters that stay as they
// are. Every other byte (of UTF-8 as well) is written "%XX" with upper-case digits.
enum class TUrlPart {
    // One path segment or query value: letters, digits and "-._~" (the unreserved ones), so
    // "/", "#", "%", "?", "&" and blanks keep no meaning of their own.
    Segment,
    // A path: the unreserved characters and "/".
    Path,
    // The path of a file address: also ":", so that "C:/" reads as a drive.
    FilePath,
};

class TPercentEncoding {
public:
    static void Append(std::string& out, std::string_view text, TUrlPart part);
    static std::string Encoded(std::string_view text, TUrlPart part);
};

} // namespace driftscope
