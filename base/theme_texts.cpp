/*
 * Turns theme colours and fonts into report texts: HTML colour codes, CSS style and weight words,
 * a readable font summary, and a colour moved away from the given one. Both colour functions first
 * resolve the colour through TTheme::ResolveColor, then read it as bytes with red in the lowest
 * byte.
 */
#include "base/theme_texts.h"

#include <array>
#include <cstdio>
#include <utility>

namespace driftscope {

std::string TThemeTexts::ColorToHtml(TColor color) {
    const TColor rgb = TTheme::ResolveColor(color);
    std::array<char, 8> buf{};
    // Red comes from the low byte, so a resolved 0x0080FF prints as "#ff8000"; the eight chars
    // hold '#', six digits and the terminator.
    std::snprintf(buf.data(), buf.size(), "#%.2x%.2x%.2x", rgb & 0xFF, (rgb >> 8) & 0xFF,
                  (rgb >> 16) & 0xFF);
    return buf.data();
}

TColor TThemeTexts::ShiftColor(TColor color) {
    const TColor rgb = TTheme::ResolveColor(color);
    TColor shifted = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const unsigned value = (rgb >> (8 * channel)) & 0xFF;
        // Channels below 50 rise by 50 and the rest fall by 50, so each stays in 0..255: 30
        // becomes 80 and 200 becomes 150.
        const unsigned moved = value < 50 ? value + 50 : value - 50;
        shifted |= moved << (8 * channel);
    }
    return shifted;
}

std::string TThemeTexts::FontDescription(const TFont& font) {
    std::string text = font.face + ", " + std::to_string(font.size);
    std::string styles;
    const std::pair<bool, const char*> names[] = {{font.bold, "Bold"},
                                                  {font.italic, "Italic"},
                                                  {font.underline, "Underline"},
                                                  {font.strikeOut, "StrikeOut"}};
    for (const auto& [on, name] : names) {
        if (on) {
            // Styles are joined by commas with no space, giving for example "Arial, 10,
            // [Bold,Italic]".
            styles.append(styles.empty() ? "" : ",").append(name);
        }
    }
    if (!styles.empty()) {
        text += ", [" + styles + "]";
    }
    return text;
}

std::string TThemeTexts::CssFontStyle(const TFont& font) {
    return font.italic ? "italic" : "normal";
}

std::string TThemeTexts::CssFontWeight(const TFont& font) {
    return font.bold ? "bold" : "normal";
}

} // namespace driftscope
