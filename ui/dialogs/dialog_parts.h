#pragma once

#include "base/user_interface.h"

#include <QIcon>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QWidget;

namespace driftscope {

class TPanelButton;

// The pieces the dialogs share: the header panel with its icon, the command bar, the
// support-address mail button.
struct TDialogParts {
    // A header panel, 40 pixels high, with an optional 32 x 32 icon and a bold 16-point
    // caption; the caption label comes back.
    static QFrame* Header(QWidget* owner, const QString& caption, const QIcon* icon,
                          QLabel** captionLabel = nullptr);
    // The bold 16-point caption in the theme's header face, after the theme was applied.
    static void HeaderFont(QLabel* caption);
    // A command bar of 29 pixels with the split between its left and right ends.
    static QFrame* CommandBar(QWidget* owner);
    // The 26-pixel strips of tool windows and panes: a header with a row for its icon and
    // caption, and a command bar ("pnlCommands") for their command buttons.
    static QFrame* SmallHeader(QWidget* owner);
    static QFrame* SmallCommandBar(QWidget* owner);
    // The label (such as "e-mail:") and the button captioned with the maker's support
    // address at the left end of the bar; `onClick` sends the mail.
    static TPanelButton* MailButton(QFrame* bar, const QString& label,
                                    const std::function<void()>& onClick);
    // A command on a bar: a new action of the owner with caption and hint.
    static TPanelButton* Button(QFrame* bar, const QString& caption, bool right,
                                const std::function<void()>& onClick, const QString& hint = {});
    static QIcon KindIcon(TMsgKind kind);
};

} // namespace driftscope
