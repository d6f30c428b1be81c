/*
 * Builds the about dialog from top to bottom: a small header with the system icon and title, then
 * a body with the enlarged product name, the version, a description and two clickable links, then
 * a small command bar with Close. The title comes from the shared services, so the window caption,
 * the heading and the mail subject all use the same text. Each link runs its command through a
 * wrapper that sends any exception to the exception handler, so a failed command never escapes the
 * Qt signal.
 */
#include "ui/mainwindow/about_window.h"

#include "actions/launch_manager.h"
#include "base/configuration.h"
#include "base/desktop.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>

namespace driftscope {

namespace {

// A link label whose click runs a command; the error handler hears what the command raises.
QLabel* Link(QWidget* parent, const QString& name, const QString& text,
             const std::function<void()>& run) {
    // The href is only a placeholder, because a click runs the stored command rather than
    // following a URL. The text is HTML-escaped so that an address or URL shows literally inside
    // the rich-text anchor.
    auto* label = new QLabel(QString("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    // The command is copied into the slot, so the caller's function object need not outlive the
    // label.
    QObject::connect(label, &QLabel::linkActivated, label, [run] {
        try {
            run();
        } catch (...) {
            TExceptionHandler::HandleCurrent();
        }
    });
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    const QString title = QString::fromStdString(Services().title);
    setWindowTitle("About " + title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header = TDialogParts::SmallHeader(this);
    auto* headerRow = static_cast<QHBoxLayout*>(header->layout());
    auto* icon = new QLabel(header);
    icon->setPixmap(TQtTheme::Icon(iiSystem));
    headerRow->addWidget(icon);
    headerRow->addWidget(new QLabel(" About " + title, header));
    headerRow->addStretch(1);
    layout->addWidget(header);

    auto* body = new QWidget(this);
    auto* text = new QVBoxLayout(body);
    text->setContentsMargins(16, 12, 16, 12);
    text->setSpacing(6);
    auto* name = new QLabel(title, body);
    QFont big = name->font();
    // The name is drawn 8 points larger than the label's default font, and bold; for example, 9 pt
    // becomes 17 pt.
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    name->setFont(big);
    text->addWidget(name);
    version_ =
        new QLabel("Version " + QString::fromStdString(TConfiguration::VersionText(true)), body);
    version_->setObjectName("lblVersion");
    text->addWidget(version_);
    auto* purpose =
        new QLabel("Records what is installed, configured and running on this computer as dated "
                   "baselines and shows what was added, removed or modified since one.",
                   body);
    purpose->setWordWrap(true);
    text->addWidget(purpose);
    text->addSpacing(6);
    homePage_ =
        Link(body, "lblHomePage", TMaker::kHomePage, [] { TLaunchManager::OpenHomePage(); });
    text->addWidget(homePage_);
    // The title is captured by value, so the mail subject is the title as it was when the dialog
    // was built. The body is empty and there are no attachments.
    support_ = Link(body, "lblSupport", TMaker::kSupportAddress, [title] {
        TDesktop::SendMail(title.toStdString(), "", {}, TMaker::kSupportAddress);
    });
    text->addWidget(support_);
    text->addStretch(1);
    layout->addWidget(body, 1);

    QFrame* bar = TDialogParts::SmallCommandBar(this);
    auto* close = new QAction("Close", this);
    close->setObjectName("actClose");
    // Close only accepts the dialog; it does nothing else.
    connect(close, &QAction::triggered, this, &QDialog::accept);
    AddCommandButton(bar, close, TButtonAlignment::Right);
    layout->addWidget(bar);
    resize(420, 250);
    TQtTheme::ApplyTheme(this);
}

} // namespace driftscope
