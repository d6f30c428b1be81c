/*
 * A clickable command-bar button: a frame around a centred label, kept in step with a QAction
 * whose text, enabled state, visibility and tooltip it copies whenever the action changes. Mouse
 * input arrives through an event filter on the label; hovering takes the focus, and focus or hover
 * underlines the caption. AddCommandButton builds one, places it around the bar's stretch and
 * applies the theme.
 */
#include "ui/widgets/panel_button.h"

#include "base/registry_values.h"
#include "base/services.h"
#include "ui/application/theme.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace driftscope {

TPanelButton::TPanelButton(QWidget* parent, QAction* action)
    : QFrame(parent), label_(new QLabel(this)), action_(action) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    label_->setAlignment(Qt::AlignCenter);
    label_->setCursor(Qt::PointingHandCursor);
    // The label covers the whole frame, so its mouse events are caught here rather than in the
    // frame.
    label_->installEventFilter(this);
    label_->setMouseTracking(true);
    // The "buttonStyle" setting 1 gives a raised, tiled bevel.
    if (TRegistryValues::ReadIntegerValue(TRootKey::CurrentUser, Services().SettingsPath(), 0,
                                          "buttonStyle") == 1) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
    }
    if (action_ != nullptr) {
        // action_ is a QPointer, so once the action is destroyed it reads as null and Sync only
        // refits the width.
        connect(action_, &QAction::changed, this, &TPanelButton::Sync);
    }
    Sync();
}

void TPanelButton::Sync() {
    if (action_ == nullptr) {
        FitWidth();
        return;
    }
    // Ampersand mnemonic markers are dropped from the caption, so "&Next" shows as "Next".
    label_->setText(action_->text().remove(QLatin1Char('&')));
    setEnabled(action_->isEnabled());
    setVisible(action_->isVisible());
    setToolTip(action_->toolTip());
    FitWidth();
}

void TPanelButton::FitWidth() {
    // The caption's pixel width plus 20, e.g. a caption 60 pixels wide gives an 80-pixel button.
    setFixedWidth(label_->fontMetrics().horizontalAdvance(label_->text()) + 20);
}

void TPanelButton::SetThemeLook(const QFont& font, const QColor& background, const QColor& text) {
    setFont(font);
    label_->setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    TQtTheme::SetTextColor(palette, QPalette::WindowText, text, background);
    setPalette(palette);
    label_->setPalette(palette);
    setAutoFillBackground(true);
    FitWidth();
}

void TPanelButton::ApplyThemeLook(const TTheme& theme, int parentTag) {
    if (parentTag == prCommandBar) {
        SetThemeLook(TQtTheme::Font(theme.panelCommandBarFont),
                     TQtTheme::Color(theme.panelCommandBarColor),
                     TQtTheme::Color(theme.panelCommandBarFontColor));
    }
}

void TPanelButton::SetUnderline(bool on) {
    QFont font = label_->font();
    font.setUnderline(on && isEnabled());
    label_->setFont(font);
}

void TPanelButton::focusInEvent(QFocusEvent* event) {
    SetUnderline(true);
    QFrame::focusInEvent(event);
}

void TPanelButton::focusOutEvent(QFocusEvent* event) {
    SetUnderline(false);
    QFrame::focusOutEvent(event);
}

void TPanelButton::keyPressEvent(QKeyEvent* event) {
    // Return, keypad Enter and Space run the command and are consumed; other keys, and any key on
    // a disabled or unbound button, go to QFrame.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        action_ != nullptr && isEnabled()) {
        action_->trigger();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TPanelButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_) {
        switch (event->type()) {
        case QEvent::Enter:
            SetUnderline(true);
            if (isEnabled() && isVisible()) {
                // Hovering hands the focus over so the keyboard keys then act on this button.
                setFocus(Qt::MouseFocusReason);
            }
            break;
        case QEvent::Leave:
            if (!hasFocus()) {
                SetUnderline(false);
            }
            break;
        case QEvent::MouseButtonRelease:
            // The command runs only if the release lands inside the label, so pressing and
            // dragging off cancels; a handled release is consumed.
            if (action_ != nullptr && isEnabled() &&
                label_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                action_->trigger();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

TPanelButton* AddCommandButton(QWidget* bar, QAction* action, TButtonAlignment alignment) {
    auto* button = new TPanelButton(bar, action);
    TQtTheme::SetTag(button, prCommandBar);
    auto* layout = qobject_cast<QBoxLayout*>(bar->layout());
    // A bar without a box layout gets one, with no margins or spacing and a single stretch that
    // later buttons sit around.
    if (layout == nullptr) {
        layout = alignment == TButtonAlignment::Top ? static_cast<QBoxLayout*>(new QVBoxLayout(bar))
                                                    : new QHBoxLayout(bar);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
    }
    // The stretch splits the buttons at the left end from those at the right end.
    int stretch = 0;
    // Finds the first spacer; e.g. with [A, B, stretch, C] stretch is 2, so a Left button goes in
    // at 2 after B and a Right button at 3 before C.
    while (stretch < layout->count() && layout->itemAt(stretch)->spacerItem() == nullptr) {
        ++stretch;
    }
    switch (alignment) {
    case TButtonAlignment::Left:
        layout->insertWidget(stretch, button);
        break;
    case TButtonAlignment::Right:
        layout->insertWidget(stretch + 1, button);
        break;
    case TButtonAlignment::Top:
        button->setFixedHeight(button->font().pointSize() + 10);
        // Undoes the fixed width set by FitWidth so the button can fill the bar's width; e.g. a
        // 9-point font gives a 19-pixel height.
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        layout->insertWidget(stretch, button);
        break;
    }
    TQtTheme::ApplyTheme(button);
    button->show();
    return button;
}

} // namespace driftscope
