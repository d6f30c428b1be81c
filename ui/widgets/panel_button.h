#pragma once

#include "ui/application/theme.h"

#include <QFrame>
#include <QPointer>

class QAction;
class QLabel;

namespace driftscope {

// A command-bar button: a borderless panel holding a label that carries a command (caption,
// enabled state, execution). The caption underlines while the mouse is over it or the button
// has the focus; Enter or Space executes the command.
class TPanelButton final : public QFrame, public IThemedControl {
    Q_OBJECT

public:
    TPanelButton(QWidget* parent, QAction* action);

    QLabel* Label() const { return label_; }
    QAction* Action() const { return action_; }
    // Font and colours of the theme; the width follows the caption.
    void SetThemeLook(const QFont& font, const QColor& background, const QColor& text);
    // On a command bar: the bar's font and colours.
    void ApplyThemeLook(const TTheme& theme, int parentTag) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Sync();
    void SetUnderline(bool on);
    void FitWidth();

    QLabel* label_;
    QPointer<QAction> action_;
};

enum class TButtonAlignment { Left, Right, Top };

// Builds a command-bar button on the bar, bound to the command: buttons aligned left follow
// those already there, buttons aligned right go to the left of those already there, buttons
// aligned top are stacked with a height of their font size + 10 pixels.
TPanelButton* AddCommandButton(QWidget* bar, QAction* action, TButtonAlignment alignment);

} // namespace driftscope
