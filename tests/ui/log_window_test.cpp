/*
 * Tests the log window. ShowLog opens it modally over the current log with a grid layout set of
 * its own in force, restores the previous set afterwards and shows entries added between two
 * openings. Copy puts a tab-separated table on the clipboard, and SendMail sends that table as a
 * report with no attachment. Each test builds a TDialogFixture first, so the log sits in a
 * temporary folder and mails go to the fake launcher.
 */
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "reports/grid_layouts.h"
#include "ui/dialogs/log_window.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>

namespace driftscope::gui_test {

class LogWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Two rows are expected: the entry the log starts with and the one added here.
    void ShowsTheRunsRecordsWithTheLogsLayoutSet() {
        TDialogFixture f;
        f.log->AddEntry("Start: loading: Processes");
        TGridLayouts::SetGridLayoutSet("Driftscope");
        std::string setWhileShown;
        int rowsShown = 0;
        // The callback reads the layout set while the window is open, then accepts to close it so
        // that ShowLog returns.
        WhenShown<TfrmApplicationLog>([&](TfrmApplicationLog* window) {
            setWhileShown = TGridLayouts::GridLayoutSet();
            rowsShown = window->Grid()->model()->rowCount();
            QVERIFY(window->SubHeader()->text().endsWith("DriftscopeLog.xml"));
            QCOMPARE(window->Grid()->currentIndex().row(), 0);
            window->accept();
        });
        TfrmApplicationLog::ShowLog(nullptr);
        // While the window is shown the set is the one named for the log, and afterwards it is
        // back to the set chosen before the call.
        QCOMPARE(setWhileShown, std::string("Driftscope.log"));
        QCOMPARE(rowsShown, 2);
        QCOMPARE(TGridLayouts::GridLayoutSet(), std::string("Driftscope"));

        // Opened again, it shows what was added in between.
        f.log->AddEntry("End: loading: Processes");
        WhenShown<TfrmApplicationLog>([&](TfrmApplicationLog* window) {
            rowsShown = window->Grid()->model()->rowCount();
            window->accept();
        });
        TfrmApplicationLog::ShowLog(nullptr);
        QCOMPARE(rowsShown, 3);
    }

    void CopyAndMail() {
        TDialogFixture f;
        f.log->AddEntry("Start: loading: Hosts File");
        TfrmApplicationLog window(*f.log);
        window.Copy();
        // The rows are separated by \r\n. Row 0 is the header, and row 1 is the log's first entry,
        // numbered 1.
        const QStringList lines = QApplication::clipboard()->text().split("\r\n");
        QCOMPARE(lines.value(0), QString("#\tDate/Time\tMemory Usage (KB)\tAction"));
        QVERIFY(lines.value(1).startsWith("1\t"));
        QVERIFY(lines.value(1).endsWith("\tStart: Driftscope"));
        QVERIFY(lines.value(2).endsWith("\tStart: loading: Hosts File"));

        window.SendMail();
        QCOMPARE(f.launcher.mails.size(), std::size_t(1));
        const TMailMessage& mail = f.launcher.mails[0];
        QCOMPARE(mail.subject, std::string("Driftscope: LOG"));
        QCOMPARE(mail.toAddress, std::string("support@driftscope.org"));
        // Unlike the exception report, the log mail carries no attachment; the table travels in
        // the body after [LOG].
        QVERIFY(mail.attachments.empty());
        const QString body = QString::fromStdString(mail.body);
        QVERIFY(body.startsWith("[LOG]\r\n#\tDate/Time\tMemory Usage (KB)\tAction\r\n1\t"));
        QVERIFY(body.contains("Start: loading: Hosts File\r\n\r\n[APPLICATION INFORMATION]"));
        QVERIFY(body.endsWith("[ADD COMMENTS HERE]\r\n\r\n"));
    }
};

DRIFTSCOPE_GUI_TEST(LogWindowTest);

} // namespace driftscope::gui_test

#include "log_window_test.moc"
