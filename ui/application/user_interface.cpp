/*
 * Implements the user-interaction port on Qt. Messages and errors go to their dialog classes, and
 * the screen size comes from the primary screen. Text extents are measured with font metrics of
 * the theme's font. WhenEnded turns a started program's end into a callback by polling it from a
 * timer owned by the application.
 */
#include "ui/application/user_interface.h"

#include "ui/application/theme.h"
#include "ui/dialogs/exception_window.h"
#include "ui/dialogs/message_window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

namespace driftscope {

TMessageAnswer TQtUserInterface::ShowMessage(const TMessageRequest& request) {
    return TfrmMessage::Execute(request);
}

void TQtUserInterface::ShowError(const TErrorReport& report) {
    TfrmException::ShowException(report);
}

void TQtUserInterface::ProcessEvents() {
    QCoreApplication::processEvents();
}

bool TQtUserInterface::ScreenSize(int& width, int& height) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the function returns false and leaves width and height unchanged.
    if (screen == nullptr) {
        return false;
    }
    width = screen->size().width();
    height = screen->size().height();
    return true;
}

std::string TQtUserInterface::SelectFolder(const std::string& initialFolder) {
    QFileDialog dialog(QApplication::activeWindow(), "Select folder location:");
    dialog.setObjectName("dlgSelectFolder");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString initial = QString::fromStdString(initialFolder);
    // A blank or missing initial folder leaves the dialog at its own starting directory.
    if (!initial.trimmed().isEmpty() && QDir(initial).exists()) {
        dialog.setDirectory(initial);
    }
    // Cancelling returns the initial folder unchanged, so a caller cannot tell a cancel apart from
    // choosing the same folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return initialFolder;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toStdString();
}

TTextExtent TQtUserInterface::TextExtent(const TFont& font, const std::string& text) const {
    const QSize size =
        QFontMetrics(TQtTheme::Font(font)).size(Qt::TextSingleLine, QString::fromStdString(text));
    return {size.width(), size.height()};
}

bool TQtUserInterface::IsApplicationMinimized() const {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // The first visible main window decides the answer; with none visible, the answer is
        // false.
        if (qobject_cast<const QMainWindow*>(window) != nullptr && window->isVisible()) {
            return window->isMinimized();
        }
    }
    return false;
}

void TQtUserInterface::WhenEnded(std::unique_ptr<IStartedProgram> program,
                                 std::function<void(int)> ended) {
    if (program == nullptr) {
        return;
    }
    // The timer belongs to the application, so a program still running when the program
    // ends is let go with it.
    auto* poll = new QTimer(qApp);
    // The lambda is stored in a connection that must be copyable, so the program moves from the
    // unique_ptr into a shared_ptr that the lambda can hold.
    const std::shared_ptr<IStartedProgram> watched(std::move(program));
    QObject::connect(poll, &QTimer::timeout, poll, [poll, watched, ended = std::move(ended)] {
        if (!watched->HasEnded()) {
            return;
        }
        poll->stop();
        // The timer is removed with deleteLater because its own timeout is still running. Because
        // the timer is also stopped, ended is called once.
        poll->deleteLater();
        if (ended) {
            ended(watched->ExitCode());
        }
    });
    poll->start(kEndPollMilliseconds);
}

} // namespace driftscope
