#pragma once

#include "base/options.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>

class QWidget;

namespace driftscope {

// The roles controls play for the theme, kept in their "tag" property: panels 1 header,
// 2 command bar, 3 sub-header; grids and list views 0 current, 1 baseline, 2 neutral;
// trees 1 navigation; scroll boxes 2 command bar.
enum TPanelRole : int { prHeader = 1, prCommandBar = 2, prSubHeader = 3 };
enum TTreeRole : int { trNavigation = 1 };

// Controls that know their own look (grids, command-bar buttons) take it here; the role of
// the panel they sit in comes along.
class IThemedControl {
public:
    virtual ~IThemedControl() = default;
    virtual void ApplyThemeLook(const TTheme& theme, int parentTag) = 0;
};

class TQtTheme {
public:
    static QColor Color(TColor color);
    static QFont Font(const TFont& font);
    // Only the face of the theme's font, on top of a font's size and style.
    static QFont FaceOnly(const QFont& base, const TFont& font);
    // The product's 16 x 16 picture of an icon index; a null pixmap for none.
    static QPixmap Icon(int index);

    // Background (when `fill`) and text colours of a control.
    static void SetColors(QWidget* widget, TColor background, TColor text, bool fill = true);
    // Sets a text role to `text`, and for disabled widgets to `text` half faded into the
    // background, so a control that cannot be used looks so on every theme.
    static void SetTextColor(QPalette& palette, QPalette::ColorRole role, const QColor& text,
                             const QColor& background);

    static void SetTag(QWidget* widget, int tag);
    // -1 when the widget has no role.
    static int Tag(const QWidget* widget);

    // Themes the window or control and every control inside it by their roles; a window's
    // caption becomes the product name and the version.
    static void ApplyTheme(QWidget* widget);
};

} // namespace driftscope
