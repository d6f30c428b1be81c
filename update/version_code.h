#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace driftscope {

// The text encoding of the update server's files: one group of eight hexadecimal digits per
// character (a byte of the UTF-8 text), its code multiplied by the first factor at odd
// positions and by the second at even ones.
class TVersionCode {
public:
    static std::string EncodeText(std::string_view text);
    // A version file's lines joined with ".": a line break of any kind ends a line, and a
    // break at the very end opens no further line.
    static std::string JoinLines(std::string_view text);
    // The decoded text. A text whose length is not a multiple of eight shows the invalid
    // decryption error and decodes to nothing; a group that is not a hexadecimal number (or
    // not the code of a character) is handed to the error handler, the same error is shown,
    // and the text decoded before that group comes back.
    static std::string DecodeText(std::string_view encoded);
    // The same, saying whether the whole text was decoded.
    static std::string DecodeText(std::string_view encoded, bool& valid);
};

struct TVersionNumber {
    long major = 0;
    long minor = 0;
    long release = 0;
    auto operator<=>(const TVersionNumber&) const = default;
};

class TVersionNumbers {
public:
    // The version of a text of exactly three parts separated by "."; none for any other
    // count of parts. A part that is not a decimal number is handed to the error handler
    // and gives none as well.
    static std::optional<TVersionNumber> Parse(std::string_view text);
    // The running version's numbers.
    static TVersionNumber Running();
};

} // namespace driftscope
