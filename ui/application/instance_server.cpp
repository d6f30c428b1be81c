#include "ui/application/instance_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <memory>

namespace driftscope {

namespace {

constexpr char kShow[] = "show\n";

} // namespace

QString TInstanceServer::Name() {
    // A socket in the user's own runtime folder where there is one (Linux); elsewhere a
    // local name of the user's (a named pipe on Windows).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (QDir::separator() == QLatin1Char('/') && !runtime.isEmpty()) {
        return QDir(runtime).filePath("driftscope.instance");
    }
    return "driftscope-instance-" + qEnvironmentVariable("USERNAME");
}

TInstanceServer::TInstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    // The instance lock is held: a socket left by an ended instance is stale.
    QLocalServer::removeServer(Name());
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(Name());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("show")) {
                    Activate();
                }
            });
        }
    });
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listening() const {
    return server_->isListening();
}

void TInstanceServer::SetWindow(QWidget* window) {
    window_ = window;
    if (pending_ && window_ != nullptr) {
        pending_ = false;
        Activate();
    }
}

void TInstanceServer::Activate() {
    if (window_ == nullptr) {
        pending_ = true;
        return;
    }
    window_->showMaximized();
    window_->raise();
    window_->activateWindow();
    emit activated();
}

bool TInstanceServer::Notify() {
    // Sockets need an application object; the second start has none yet.
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "driftscope";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    for (int attempt = 0; attempt < 40; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(Name());
        if (socket.waitForConnected(250)) {
            socket.write(kShow, sizeof kShow - 1);
            const bool written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return written;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace driftscope
