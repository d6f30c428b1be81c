#pragma once

#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "platform/fake/fake_launcher.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_system_facts.h"
#include "platform/file_system.h"
#include "ui/application/user_interface.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>

namespace driftscope::gui_test {

// The dialogs' services: the real Qt windows over a settings store in memory, a log in a
// temporary folder and a launcher that keeps the mails.
struct TDialogFixture {
    TDialogFixture() {
        root = std::filesystem::path(dir.path().toStdString());
        facts.environment = {"TEMP=" + root.string()};
        log = std::make_unique<TApplicationLog>("Driftscope", root);
        files = CreateSystemFileSystem();
        TServices s;
        s.options = &options;
        s.log = log.get();
        s.registry = &registry;
        s.fileSystem = files.get();
        s.system = &facts;
        s.launcher = &launcher;
        s.ui = &ui;
        scope = std::make_unique<TServicesScope>(s);
    }

    QTemporaryDir dir;
    std::filesystem::path root;
    TFakeRegistry registry;
    TFakeSystemFacts facts;
    TFakeLauncher launcher;
    TQtUserInterface ui;
    TApplicationOptions options;
    std::unique_ptr<TApplicationLog> log;
    std::unique_ptr<IFileSystem> files;
    std::unique_ptr<TServicesScope> scope;
};

// Waits for the next modal window of the type and hands it to `act` (which must close it).
template <typename TWindow>
void WhenShown(std::function<void(TWindow*)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, act] {
        if (auto* window = qobject_cast<TWindow*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start(5);
}

// The lines a shown memo lays its text out in, and the width of the widest one.
struct TMemoLines {
    int count = 0;
    qreal widest = 0;
};
inline TMemoLines MemoLines(const QPlainTextEdit& memo) {
    TMemoLines lines;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
            lines.widest = std::max(lines.widest, layout->lineAt(i).naturalTextWidth());
        }
        lines.count += layout != nullptr ? layout->lineCount() : 0;
    }
    return lines;
}

} // namespace driftscope::gui_test
