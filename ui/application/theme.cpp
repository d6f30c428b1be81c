/*
 * Paints each control of a widget tree from the current theme by the role number stored in its
 * "tag" property. ApplyTheme visits a widget and then its child widgets, skipping child windows,
 * and hands each one to ThemeOne. ThemeOne picks a look by the control's class in a fixed order
 * and, for labels, check boxes and themed controls, by the role of the panel around it, which
 * ParentPanelTag finds. Color unpacks a theme colour with red in the low byte, and Icon builds
 * each icon picture once and keeps it in a cache.
 */
#include "ui/application/theme.h"

#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/services.h"
#include "icons/icon_pictures.h"

#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTreeView>
#include <QVariant>

namespace driftscope {

namespace {

// SetTag writes the role under this dynamic property name and Tag reads it back; a widget that was
// never tagged reads as -1.
constexpr const char* kTagProperty = "tag";

// The role of the panel (or scroll box) a control sits in; -1 for none.
int ParentPanelTag(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    // A top-level widget has no panel around it.
    if (parent == nullptr) {
        return -1;
    }
    // A scroll box holds its controls in its widget, inside its viewport.
    for (const QWidget* up = parent->parentWidget(); up != nullptr;
         up = up->isWindow() ? nullptr : up->parentWidget()) {
        // Ancestors are walked from the grandparent up to the first window. The first scroll area
        // met decides: if the control's parent is that area's viewport or its content widget, the
        // area's tag is used. For a label in the content widget, the parent is the content widget,
        // the walk passes the viewport and stops at the area, and area->widget() matches. Any
        // other scroll area ends the walk.
        if (const auto* area = qobject_cast<const QScrollArea*>(up)) {
            if (area->viewport() == parent || area->widget() == parent) {
                return TQtTheme::Tag(area);
            }
            break;
        }
    }
    // Otherwise only a QFrame parent's tag counts; a plain QWidget parent gives -1 even when it is
    // tagged.
    return qobject_cast<const QFrame*>(parent) != nullptr ? TQtTheme::Tag(parent) : -1;
}

// Themes one widget only, not its children. The order of the checks matters because QTreeView,
// QListView, QScrollArea, the text edits and QLabel all derive from QFrame in Qt, so the final
// QFrame branch is left with only the panels that no earlier branch took.
void ThemeOne(QWidget* w, const TTheme& t) {
    const int tag = TQtTheme::Tag(w);
    // A window gets only its caption; its children are still themed by ApplyTheme.
    if (w->isWindow()) {
        w->setWindowTitle(QString::fromStdString(std::string(kProductName) + " " +
                                                 TConfiguration::VersionText(true)));
        return;
    }
    // Command buttons and grids are recognised before panels.
    if (auto* themed = dynamic_cast<IThemedControl*>(w)) {
        // The check uses dynamic_cast because IThemedControl is not a QObject type. The control
        // receives the role of its panel so that it can match a command bar, for example.
        themed->ApplyThemeLook(t, ParentPanelTag(w));
        return;
    }
    if (auto* tree = qobject_cast<QTreeView*>(w)) {
        // Trees without the navigation tag keep their default look.
        if (tag == trNavigation) {
            TQtTheme::SetColors(tree, t.navigationTreeColor, t.navigationBaselineItemColor);
            // The node painter draws the selection; the rows keep the tree's colour.
            QPalette palette = tree->palette();
            palette.setColor(QPalette::Highlight, TQtTheme::Color(t.navigationTreeColor));
            tree->setPalette(palette);
            tree->setFont(TQtTheme::Font(t.navigationTreeFont));
        }
        return;
    }
    if (auto* list = qobject_cast<QListView*>(w)) {
        // Tag 1 takes the baseline colours and tag 0 the current-view colours; lists tagged 2
        // (neutral) and untagged lists are left as they are.
        if (tag == 0 || tag == 1) {
            TQtTheme::SetColors(list, tag == 1 ? t.baselineViewColor : t.currentViewColor,
                                tag == 1 ? t.baselineViewFontColor : t.currentViewFontColor);
            list->setFont(TQtTheme::Font(tag == 1 ? t.baselineViewFont : t.currentViewFont));
        }
        return;
    }
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
        if (tag == prCommandBar) {
            TQtTheme::SetColors(area, t.panelCommandBarColor, t.panelCommandBarFontColor);
            // The viewport paints the background behind the visible contents, so it gets the
            // command-bar colours as well as the area.
            TQtTheme::SetColors(area->viewport(), t.panelCommandBarColor,
                                t.panelCommandBarFontColor);
            area->setFont(TQtTheme::Font(t.panelCommandBarFont));
        }
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr) {
        // Text editors always take the current-view colours whatever their tag. FaceOnly keeps
        // their own size and style.
        TQtTheme::SetColors(w, t.currentViewColor, t.currentViewFontColor);
        w->setFont(TQtTheme::FaceOnly(w->font(), t.currentViewFont));
        return;
    }
    if (qobject_cast<QCheckBox*>(w) != nullptr) {
        const int panel = ParentPanelTag(w);
        // A check box takes the look of the panel it sits in. A sub-header uses the header colours
        // but only the header font's face.
        if (panel == prHeader || panel == prSubHeader) {
            TQtTheme::SetColors(w, t.panelHeaderColor, t.panelHeaderFontColor);
            w->setFont(TQtTheme::FaceOnly(w->font(), t.panelHeaderFont));
        } else if (panel == prCommandBar) {
            TQtTheme::SetColors(w, t.panelCommandBarColor, t.panelCommandBarFontColor);
            w->setFont(TQtTheme::FaceOnly(w->font(), t.panelCommandBarFont));
        }
        return;
    }
    if (qobject_cast<QLabel*>(w) != nullptr) {
        switch (ParentPanelTag(w)) {
        case prHeader:
            // With fill set to false the label paints no background of its own, and its disabled
            // text fades toward whatever Window colour the palette already holds.
            TQtTheme::SetColors(w, t.panelHeaderColor, t.panelHeaderFontColor, false);
            w->setFont(TQtTheme::Font(t.panelHeaderFont));
            break;
        case prCommandBar:
            TQtTheme::SetColors(w, t.panelCommandBarColor, t.panelCommandBarFontColor, false);
            w->setFont(TQtTheme::FaceOnly(w->font(), t.panelCommandBarFont));
            break;
        case prSubHeader:
            TQtTheme::SetColors(w, t.panelHeaderColor, t.panelHeaderFontColor, false);
            w->setFont(TQtTheme::FaceOnly(w->font(), t.panelHeaderFont));
            break;
        default:
            break;
        }
        return;
    }
    if (qobject_cast<QFrame*>(w) != nullptr) {
        // A panel is styled by its own tag. Header and command-bar panels take the whole font,
        // while a sub-header takes only the face.
        switch (tag) {
        case prHeader:
            TQtTheme::SetColors(w, t.panelHeaderColor, t.panelHeaderFontColor);
            w->setFont(TQtTheme::Font(t.panelHeaderFont));
            break;
        case prCommandBar:
            TQtTheme::SetColors(w, t.panelCommandBarColor, t.panelCommandBarFontColor);
            w->setFont(TQtTheme::Font(t.panelCommandBarFont));
            break;
        case prSubHeader:
            TQtTheme::SetColors(w, t.panelHeaderColor, t.panelHeaderFontColor);
            w->setFont(TQtTheme::FaceOnly(w->font(), t.panelHeaderFont));
            break;
        default:
            break;
        }
    }
}

} // namespace

void TQtTheme::SetColors(QWidget* widget, TColor background, TColor text, bool fill) {
    QPalette palette = widget->palette();
    // Setting Window and Base without autoFill would have no visible effect, because Qt paints a
    // widget's background only when auto-fill is on.
    if (fill) {
        palette.setColor(QPalette::Window, Color(background));
        palette.setColor(QPalette::Base, Color(background));
        widget->setAutoFillBackground(true);
    }
    // The disabled shade needs a background to mix with. Without fill, that background is the
    // palette's current Window colour.
    const QColor back = fill ? Color(background) : palette.color(QPalette::Window);
    // All three text roles are set so that labels, edit fields and buttons all take the same text
    // colour.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        SetTextColor(palette, role, Color(text), back);
    }
    widget->setPalette(palette);
}

void TQtTheme::SetTextColor(QPalette& palette, QPalette::ColorRole role, const QColor& text,
                            const QColor& background) {
    palette.setColor(role, text);
    // The two colours are averaged channel by channel with integer division. For example, white
    // text on black gives (127, 127, 127).
    const QColor faded((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                       (text.blue() + background.blue()) / 2);
    // The call above sets every colour group. This call then replaces only the Disabled group.
    palette.setColor(QPalette::Disabled, role, faded);
}

QColor TQtTheme::Color(TColor color) {
    // The theme's colour is first resolved to plain RGB. Red comes from the lowest byte, then
    // green, then blue; for example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    const TColor rgb = TTheme::ResolveColor(color);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

QFont TQtTheme::Font(const TFont& font) {
    QFont f(QString::fromStdString(font.face));
    // A size of zero or less falls back to 8 points.
    f.setPointSize(font.size > 0 ? font.size : 8);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

QFont TQtTheme::FaceOnly(const QFont& base, const TFont& font) {
    QFont f(base);
    f.setFamily(QString::fromStdString(font.face));
    return f;
}

QPixmap TQtTheme::Icon(int index) {
    // The cache is one static map shared by every call and kept for the life of the program,
    // holding one pixmap for each index ever asked for.
    static QHash<int, QPixmap> cache;
    // An index of zero or less gives a null pixmap and is never cached.
    if (index <= 0) {
        return {};
    }
    if (const auto it = cache.constFind(index); it != cache.constEnd()) {
        return *it;
    }
    const auto argb = TIconPictures::Argb(index);
    QImage image(TIconPictures::kSize, TIconPictures::kSize, QImage::Format_ARGB32);
    for (int y = 0; y < TIconPictures::kSize; ++y) {
        for (int x = 0; x < TIconPictures::kSize; ++x) {
            // The pixels are read row by row: (x, y) is element y * kSize + x, so with kSize 16
            // the pixel (3, 2) is element 35.
            image.setPixel(x, y, argb[static_cast<std::size_t>(y * TIconPictures::kSize + x)]);
        }
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    cache.insert(index, pixmap);
    return pixmap;
}

void TQtTheme::SetTag(QWidget* widget, int tag) {
    widget->setProperty(kTagProperty, tag);
}

int TQtTheme::Tag(const QWidget* widget) {
    const QVariant tag = widget->property(kTagProperty);
    // A missing property gives -1. A stored value is converted with toInt.
    return tag.isValid() ? tag.toInt() : -1;
}

void TQtTheme::ApplyTheme(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    try {
        // The theme is fetched again for each widget of the walk.
        ThemeOne(widget, Services().Theme());
        widget->update();
    } catch (...) {
        // The control's own steps and its children are skipped; its siblings go on.
        TExceptionHandler::HandleCurrent();
        return;
    }
    // Children are themed after their parent, in child order. Child windows such as dialogs
    // parented here are skipped. A failure above stops the walk into that widget's subtree only.
    for (QObject* child : widget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && !w->isWindow()) {
            ApplyTheme(w);
        }
    }
}

} // namespace driftscope
