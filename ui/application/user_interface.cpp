#include "ui/application/user_interface.h"

#include "ui/dialogs/exception_window.h"
#include "ui/dialogs/message_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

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
    if (screen == nullptr) {
        return false;
    }
    width = screen->size().width();
    height = screen->size().height();
    return true;
}

} // namespace driftscope
