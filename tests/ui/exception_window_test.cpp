/*
 * Tests the exception window: that a long message wraps inside its memo, that the exception
 * handler shows the window with its message, context and class and also logs the error, and that
 * the window's three commands sit left to right and copy or mail the report. Every test first
 * builds a TDialogFixture, so the window finds a fake launcher that records mails, an in-memory
 * registry and a log kept in a temporary folder. Modal runs are driven by WhenShown, which finds
 * the window once it opens and closes it again, so the handler's call can return.
 */
#include "base/exception_handler.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "ui/dialogs/exception_window.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <stdexcept>

namespace driftscope::gui_test {

namespace {

// Last() moves the table to its final record, so AsString reads the action of the newest entry.
std::string LastLogAction(TApplicationLog& log) {
    TDataTable& table = log.Table();
    table.Last();
    return table.AsString("action");
}

} // namespace

class ExceptionWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ALongPathWrapsInsideTheWindow() {
        TDialogFixture f;
        std::string path = "/home/tester/.local/share/Driftscope/baselines";
        // Segments are appended until the path has at least 300 characters. The path has no
        // spaces, so the memo can only fit it by breaking inside it.
        while (path.size() < 300) {
            path += "/a-folder_with.a-long-name";
        }
        TfrmException window({"Cannot open file \"" + path +
                                  "/Processes_46000.xml\": "
                                  "permission denied\r\nwhile loading baseline for: Processes",
                              "std::runtime_error", ""});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const TMemoLines lines = MemoLines(*window.Memo());
        // More than three laid-out lines shows that the path was broken. The widest line fitting
        // the viewport, with no horizontal scroll range left, shows that nothing runs past the
        // right edge.
        QVERIFY(lines.count > 3);
        QVERIFY(lines.widest <= window.Memo()->viewport()->width());
        QCOMPARE(window.Memo()->horizontalScrollBar()->maximum(), 0);
    }

    void ErrorWithContextInMemoAndLog() {
        TDialogFixture f;
        QString memo;
        QString className;
        QString address;
        // HandleException opens the window modally and does not return until it closes. The
        // callback reads the fields and then triggers command 1, Ignore, which closes the window
        // and lets the handler return.
        WhenShown<TfrmException>([&](TfrmException* window) {
            memo = window->Memo()->toPlainText();
            className = window->ClassField()->text();
            address = window->AddressField()->text();
            window->Command(1)->Action()->trigger(); // Ignore
        });
        TExceptionHandler::HandleException(std::runtime_error("Disk full"), "while saving: a.xml");
        // The memo joins message and context with \n, while the log entry below joins them with
        // \r\n.
        QCOMPARE(memo, QString("Disk full\nwhile saving: a.xml"));
        QCOMPARE(className, QString("std::runtime_error"));
        QCOMPARE(address, QString());
        QCOMPARE(LastLogAction(*f.log), std::string("ERROR: Disk full\r\nwhile saving: a.xml"));
        QVERIFY(f.log->ErrorFlag());
        QVERIFY(!TfrmException::ExitRequested());
    }

    void CommandsCopyAndMail() {
        TDialogFixture f;
        TfrmException window({"Bad value", "EConvertError", ""});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList captions;
        int lastX = -1;
        // Each button's x position in the window has to be larger than the one before, which
        // proves the three are placed left to right.
        for (int i = 0; i < 3; ++i) {
            captions << window.Command(i)->Action()->text();
            const int x = window.Command(i)->mapTo(&window, QPoint(0, 0)).x();
            QVERIFY(x > lastX);
            lastX = x;
        }
        QCOMPARE(captions, QStringList({"Copy To Clipboard", "Ignore", "Exit"}));
        QCOMPARE(window.size(), QSize(442, 248));

        window.Command(0)->Action()->trigger();
        const QString report = QApplication::clipboard()->text();
        QVERIFY(report.startsWith("[ERROR]\r\nMessage: Bad value\r\nException Class: "
                                  "EConvertError\r\nAddress: \r\n\r\n[APPLICATION INFORMATION]"));
        QVERIFY(report.contains("[SYSTEM INFORMATION]"));
        QVERIFY(report.contains("[MEMORY]"));

        // SendReport goes through the fixture's fake launcher, which records the mail rather than
        // sending it.
        window.SendReport();
        QCOMPARE(f.launcher.mails.size(), std::size_t(1));
        const TMailMessage& mail = f.launcher.mails[0];
        QCOMPARE(mail.subject, std::string("Driftscope:ERROR"));
        QCOMPARE(mail.toAddress, std::string("support@driftscope.org"));
        // The same report (the memory figures move between the two).
        const QString body = QString::fromStdString(mail.body);
        // Only the text before [MEMORY] is compared, because the memory figures differ between the
        // clipboard copy and the mail.
        QCOMPARE(body.left(body.indexOf("[MEMORY]")), report.left(report.indexOf("[MEMORY]")));
        QVERIFY(body.endsWith("[ADD COMMENTS HERE]\r\n\r\n"));
        // The log's copy goes along, saved in the temporary folder.
        QCOMPARE(mail.attachments.size(), std::size_t(1));
        // The attachment path lies in the fixture root, which the fixture's TEMP variable points
        // at.
        QCOMPARE(mail.attachments[0], (f.root / "DriftscopeLog.xml").string());
        QVERIFY(std::filesystem::exists(f.root / "DriftscopeLog.xml"));
    }
};

DRIFTSCOPE_GUI_TEST(ExceptionWindowTest);

} // namespace driftscope::gui_test

#include "exception_window_test.moc"
