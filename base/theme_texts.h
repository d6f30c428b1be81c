#pragma once

#include "base/options.h"

#include <string>

namespace driftscope {

// Theme colours and fonts as texts: HTML colours, CSS styles, font descriptions.
class TThemeTexts {
public:
    static std::string ColorToHtml(TColor color);
    static TColor ShiftColor(TColor color);
    static std::string FontDescription(const TFont& font);
    static std::string CssFontStyle(const TFont& font);
    static std::string CssFontWeight(const TFont& font);
};

} // namespace driftscope
