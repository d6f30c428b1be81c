#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

namespace driftscope {

// The running interactive instance listens here: a second interactive start tells it to
// come to the front maximised, and ends.
class TInstanceServer final : public QObject {
    Q_OBJECT

public:
    explicit TInstanceServer(QObject* parent = nullptr);
    ~TInstanceServer() override;

    // The window brought to the front; a request heard before it exists is kept for it.
    void SetWindow(QWidget* window);
    bool Listening() const;
    // The second start: tells the running instance, waiting a moment for it to listen (it may
    // still be starting). False when no instance answered.
    static bool Notify();
    static QString Name();

signals:
    void activated();

private:
    void Activate();

    QLocalServer* server_;
    QPointer<QWidget> window_;
    bool pending_ = false;
};

} // namespace driftscope
