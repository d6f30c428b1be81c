/*
 * Encodes and decodes the update server's text format and parses dotted version numbers. Each byte
 * becomes eight uppercase hexadecimal digits of its code times a factor chosen by its index, and
 * decoding divides that factor back out. JoinLines turns a downloaded file's line breaks into
 * dots, and TVersionNumbers turns decoded text into three numbers to compare with the running
 * build's.
 */
#include "update/version_code.h"

#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/message_dialog.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace driftscope {
namespace {

constexpr std::size_t kGroup = 8;

// Indexes 0, 2, 4 and so on use kFirstFactor, and indexes 1, 3, 5 use kSecondFactor, for encoding
// and decoding alike.
std::uint32_t Factor(std::size_t index) {
    return index % 2 == 0 ? TMaker::kFirstFactor : TMaker::kSecondFactor;
}

void ShowInvalidDecryption(std::string_view encoded) {
    TMessageDialog::ShowMessageDialog(
        "An invalid decrytption has been attempted.\r\n\r\nValue:\r\n" + std::string(encoded),
        TMsgKind::Error, mbOK, mrOk);
}

// Empty parts are kept: "1..2" splits into "1", "" and "2", which lets Parse reject a missing
// number.
std::vector<std::string_view> Split(std::string_view text, char delimiter) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(delimiter, start)) != std::string_view::npos;
         start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::string TVersionCode::EncodeText(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size() * kGroup);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Nine bytes leave room for snprintf's terminator; only the eight digits are appended.
        char group[kGroup + 1];
        std::snprintf(group, sizeof group, "%08X",
                      static_cast<unsigned>(static_cast<unsigned char>(text[i]) * Factor(i)));
        encoded.append(group, kGroup);
    }
    return encoded;
}

// "\r\n" counts as one break, so "1\r\n2\n" gives "1.2", while a blank line gives two dots, so
// "1\n\n2" gives "1..2".
std::string TVersionCode::JoinLines(std::string_view text) {
    std::string joined;
    bool lineOpen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            joined += '.';
            lineOpen = false;
            continue;
        }
        joined += c;
        lineOpen = true;
    }
    if (!lineOpen && !joined.empty()) {
        joined.pop_back();
    }
    return joined;
}

std::string TVersionCode::DecodeText(std::string_view encoded) {
    bool valid = true;
    return DecodeText(encoded, valid);
}

std::string TVersionCode::DecodeText(std::string_view encoded, bool& valid) {
    // Cleared first so that every early return reports failure.
    valid = false;
    if (encoded.size() % kGroup != 0) {
        ShowInvalidDecryption(encoded);
        return {};
    }
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size() / kGroup; ++i) {
        const std::string_view group = encoded.substr(i * kGroup, kGroup);
        std::uint32_t value = 0;
        // The parse must consume all eight characters, so a group with a non-hexadecimal character
        // fails even when its start parses.
        const auto [end, error] = std::from_chars(group.data(), group.data() + kGroup, value, 16);
        // Integer division drops any remainder. A quotient above 0xFF cannot come from one byte
        // and is rejected.
        const std::uint32_t code = value / Factor(i);
        if (error != std::errc() || end != group.data() + kGroup || code > 0xFF) {
            TExceptionHandler::HandleException(
                std::runtime_error("'" + std::string(group) + "' is not the code of a character"));
            ShowInvalidDecryption(encoded);
            return decoded;
        }
        decoded.push_back(static_cast<char>(code));
    }
    valid = true;
    return decoded;
}

std::optional<TVersionNumber> TVersionNumbers::Parse(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, '.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    long numbers[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view part = parts[i];
        // from_chars accepts a leading minus but no plus, so "+1" fails here and "-1" fails only
        // at the negative check.
        const auto [end, error] =
            std::from_chars(part.data(), part.data() + part.size(), numbers[i]);
        if (part.empty() || error != std::errc() || end != part.data() + part.size() ||
            numbers[i] < 0) {
            TExceptionHandler::HandleException(
                std::invalid_argument("'" + std::string(part) + "' is not a valid version number"));
            return std::nullopt;
        }
    }
    return TVersionNumber{numbers[0], numbers[1], numbers[2]};
}

TVersionNumber TVersionNumbers::Running() {
    // The build's own version is always three numbers.
    const std::vector<std::string_view> parts = Split(TConfiguration::kVersion, '.');
    TVersionNumber running;
    long* fields[3] = {&running.major, &running.minor, &running.release};
    for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) {
        // A part that does not parse leaves its field at 0, as does any part beyond the ones
        // present.
        std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), *fields[i]);
    }
    return running;
}

} // namespace driftscope
