/*
 * Factory functions for the framed panels the dialogs share. Each new frame, label and action is a
 * child of the given owner or bar, so Qt's parent ownership frees it with them. Header and
 * CommandBar give fixed-height, theme-tagged frames with horizontal layouts; Button and MailButton
 * add commands to a bar from CommandBar, whose stretch is the split between left and right
 * commands. HeaderFont sets size and weight directly on the caption label; both dialogs here call
 * it after ApplyTheme.
 */
#include "ui/dialogs/dialog_parts.h"

#include "base/maker.h"
#include "base/services.h"
#include "ui/application/theme.h"
#include "ui/widgets/panel_button.h"

#include "platform/process_info.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QUrl>

namespace driftscope {

QFrame* TDialogParts::Header(QWidget* owner, const QString& caption, const QIcon* icon,
                             QLabel** captionLabel) {
    auto* header = new QFrame(owner);
    header->setObjectName("pnlHeader");
    TQtTheme::SetTag(header, prHeader);
    // 40 pixels less the 4-pixel top and bottom margins leaves exactly 32 for the icon.
    header->setFixedHeight(40);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 4, 4, 4);
    if (icon != nullptr) {
        auto* picture = new QLabel(header);
        picture->setObjectName("imgIcon");
        picture->setPixmap(icon->pixmap(32, 32));
        picture->setFixedSize(32, 32);
        layout->addWidget(picture);
    }
    auto* label = new QLabel(caption, header);
    label->setObjectName("lblHeader");
    layout->addWidget(label, 1);
    // The out parameter is optional; passing nullptr just skips handing back the label.
    if (captionLabel != nullptr) {
        *captionLabel = label;
    }
    return header;
}

void TDialogParts::HeaderFont(QLabel* caption) {
    // Only the face comes from the theme's panelHeaderFont; the size and the bold weight are
    // overwritten.
    QFont font = TQtTheme::Font(Services().Theme().panelHeaderFont);
    font.setPointSize(16);
    font.setBold(true);
    caption->setFont(font);
}

QFrame* TDialogParts::CommandBar(QWidget* owner) {
    auto* bar = new QFrame(owner);
    bar->setObjectName("pnlCommandBar");
    TQtTheme::SetTag(bar, prCommandBar);
    bar->setFixedHeight(29);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch is the only item of a new bar; it is what separates left-aligned from
    // right-aligned commands.
    layout->addStretch(1);
    return bar;
}

QFrame* TDialogParts::SmallHeader(QWidget* owner) {
    auto* header = new QFrame(owner);
    TQtTheme::SetTag(header, prHeader);
    header->setFixedHeight(26);
    auto* row = new QHBoxLayout(header);
    // No widgets or stretch are added here; callers fill the row.
    row->setContentsMargins(4, 0, 6, 0);
    return header;
}

// No layout is set on this bar.
QFrame* TDialogParts::SmallCommandBar(QWidget* owner) {
    auto* bar = new QFrame(owner);
    bar->setObjectName("pnlCommands");
    TQtTheme::SetTag(bar, prCommandBar);
    bar->setFixedHeight(26);
    return bar;
}

TPanelButton* TDialogParts::Button(QFrame* bar, const QString& caption, bool right,
                                   const std::function<void()>& onClick, const QString& hint) {
    auto* action = new QAction(caption, bar);
    action->setToolTip(hint);
    // The lambda holds its own copy of onClick, so the caller's function need not outlive this
    // call; with bar as the context, the connection ends when the bar is destroyed.
    QObject::connect(action, &QAction::triggered, bar, [onClick] { onClick(); });
    return AddCommandButton(bar, action, right ? TButtonAlignment::Right : TButtonAlignment::Left);
}

TPanelButton* TDialogParts::MailButton(QFrame* bar, const QString& label,
                                       const std::function<void()>& onClick) {
    auto* text = new QLabel(label, bar);
    text->setObjectName("lblEmail");
    text->setContentsMargins(4, 0, 0, 0);
    // The bar must come from CommandBar, whose QHBoxLayout this cast expects; index 0 puts the
    // label ahead of the stretch.
    static_cast<QBoxLayout*>(bar->layout())->insertWidget(0, text);
    return Button(bar, TMaker::kSupportAddress, false, onClick);
}

QIcon TDialogParts::KindIcon(TMsgKind kind) {
    QStyle* style = QApplication::style();
    switch (kind) {
    case TMsgKind::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TMsgKind::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TMsgKind::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TMsgKind::Confirmation:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    }
    // Reached only for a value outside the four enumerators, giving a null icon.
    return {};
}

} // namespace driftscope
