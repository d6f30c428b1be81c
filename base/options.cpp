/*
 * Converts between TFont and its 60-byte binary font record, gives the theme's colour and font
 * members as tables of stored names with member pointers, turns a stored colour into plain RGB,
 * and fills in default folder paths. ToRecord and FromRecord mirror each other's byte offsets, so
 * a font written by one reads back through the other. ResetColors walks the colour table, so a
 * colour added to TTheme only takes part in resets once it is listed in ColorSlots.
 */
#include "base/options.h"
#include "platform/file_paths.h"

#include <cmath>
#include <cstring>

namespace driftscope {
namespace {

// Font sizes are points at 72 per inch, stored as pixels at this density.
constexpr int kDotsPerInch = 96;
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;
// The face field spans bytes 28 to 59 and so ends exactly at kRecordSize (28 + 32 = 60).
constexpr std::size_t kFaceOffset = 28;
constexpr std::size_t kFaceSize = 32;

// Writes v low byte first. at + 4 must not exceed out.size(), since operator[] does not check.
void PutInt32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

// Reassembles four bytes low byte first, the inverse of PutInt32: bytes F5 FF FF FF give
// 0xFFFFFFF5, which is -11.
std::int32_t GetInt32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        u |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    }
    return static_cast<std::int32_t>(u);
}

// The classic system colours by index (scroll bar, background, active caption, ...).
constexpr std::array<TColor, 31> kSystemColors{
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

} // namespace

std::vector<std::uint8_t> TFont::ToRecord() const {
    // Zero-filled, so every field not written below is 0 and the face text is always followed by a
    // terminating zero.
    std::vector<std::uint8_t> r(kRecordSize, 0);
    // Height in pixels, negative: the character height rather than the cell height.
    PutInt32(r, 0, -static_cast<std::int32_t>(std::lround(size * kDotsPerInch / 72.0)));
    // For the default size 8, the height above is -lround(8 * 96 / 72) = -lround(10.67) = -11.
    PutInt32(r, 16, bold ? kWeightBold : kWeightNormal);
    r[20] = italic ? 1 : 0;
    r[21] = underline ? 1 : 0;
    r[22] = strikeOut ? 1 : 0;
    r[23] = 1; // default character set
    // At most 31 bytes are copied, so byte 59 stays 0: a 40-character face is cut to its first 31
    // characters.
    const std::size_t n = std::min(face.size(), kFaceSize - 1);
    std::memcpy(r.data() + kFaceOffset, face.data(), n);
    return r;
}

TFont TFont::FromRecord(const std::vector<std::uint8_t>& r) {
    TFont font;
    // A record of any other length gives the default font (Tahoma, 8 points, no styles).
    if (r.size() != kRecordSize) {
        return font;
    }
    const std::int32_t height = GetInt32(r, 0);
    // A height of 0 keeps the default size. Otherwise the sign is dropped: -11 gives lround(11 *
    // 72 / 96) = lround(8.25) = 8, so size 8 survives a round trip.
    if (height != 0) {
        font.size = static_cast<int>(std::lround(std::abs(height) * 72.0 / kDotsPerInch));
    }
    // Any weight of 600 or more reads as bold, so the stored 400 and 700 map back to false and
    // true.
    font.bold = GetInt32(r, 16) >= 600;
    font.italic = r[20] != 0;
    font.underline = r[21] != 0;
    font.strikeOut = r[22] != 0;
    const auto* face = reinterpret_cast<const char*>(r.data() + kFaceOffset);
    // strnlen stops at 32 bytes, so a face field with no zero still ends inside the record.
    font.face.assign(face, strnlen(face, kFaceSize));
    // An empty face field falls back to the same face as the defaults.
    if (font.face.empty()) {
        font.face = "Tahoma";
    }
    return font;
}

const std::array<TTheme::TColorSlot, 14>& TTheme::ColorSlots() {
    // Built once on first call. The array's order is the stored order of the colour values.
    static const std::array<TColorSlot, 14> slots{{
        {"navigationTreeColor", &TTheme::navigationTreeColor},
        {"currentViewColor", &TTheme::currentViewColor},
        {"currentViewFontColor", &TTheme::currentViewFontColor},
        {"baselineViewColor", &TTheme::baselineViewColor},
        {"baselineViewFontColor", &TTheme::baselineViewFontColor},
        {"panelHeaderColor", &TTheme::panelHeaderColor},
        {"panelHeaderFontColor", &TTheme::panelHeaderFontColor},
        {"panelCommandBarColor", &TTheme::panelCommandBarColor},
        {"panelCommandBarFontColor", &TTheme::panelCommandBarFontColor},
        {"navigationBaselineItemColor", &TTheme::navigationBaselineItemColor},
        {"navigationNonBaselineItemColor", &TTheme::navigationNonBaselineItemColor},
        {"navigationCustomItemColor", &TTheme::navigationCustomItemColor},
        {"nonExistentItemColor", &TTheme::nonExistentItemColor},
        {"modifiedItemColor", &TTheme::modifiedItemColor},
    }};
    return slots;
}

const std::array<TTheme::TFontSlot, 5>& TTheme::FontSlots() {
    static const std::array<TFontSlot, 5> slots{{
        {"currentViewFont", &TTheme::currentViewFont},
        {"baselineViewFont", &TTheme::baselineViewFont},
        {"navigationTreeFont", &TTheme::navigationTreeFont},
        {"panelHeaderFont", &TTheme::panelHeaderFont},
        {"panelCommandBarFont", &TTheme::panelCommandBarFont},
    }};
    return slots;
}

// Only the 14 colour members are copied from a default-constructed theme. Fonts keep their current
// values.
void TTheme::ResetColors() {
    const TTheme defaults;
    for (const TColorSlot& slot : ColorSlots()) {
        this->*slot.field = defaults.*slot.field;
    }
}

// A value whose top byte is not 0x80 is taken as RGB with its top byte dropped, e.g. 0x01FF0000
// gives 0xFF0000. With top byte 0x80, the low byte indexes kSystemColors: 0x80000005 gives
// kSystemColors[5], and an index of 31 or more gives 0.
TColor TTheme::ResolveColor(TColor color) {
    if ((color >> 24) != 0x80) {
        return color & 0xFFFFFF;
    }
    const std::size_t index = color & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
}

void TFolders::ResetToDefaults(const std::filesystem::path& appDataFolder,
                               const std::filesystem::path& programFolder) {
    // The four data folders all sit under one product folder inside the application-data folder.
    const std::filesystem::path base = appDataFolder / "Driftscope";
    baselines = TFilePaths::ToText(base / "baselines");
    quarantine = TFilePaths::ToText(base / "quarantine");
    reports = TFilePaths::ToText(base / "reports");
    backups = TFilePaths::ToText(base / "backups");
    // Shipped with the program: beside it, or in the data folder of an installed program.
    const std::filesystem::path installed = programFolder.parent_path() / "share" / "driftscope";
    // With an error_code, is_directory reports failure as false instead of throwing.
    std::error_code ec;
    // The shared install folder wins only when it exists and there is no webSearch folder beside
    // the program. Otherwise the path beside the program is used, whether or not it exists.
    webSearch =
        TFilePaths::ToText(std::filesystem::is_directory(installed / "webSearch", ec) &&
                                   !std::filesystem::is_directory(programFolder / "webSearch", ec)
                               ? installed / "webSearch"
                               : programFolder / "webSearch");
}

} // namespace driftscope
