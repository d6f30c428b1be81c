/*
 * GUI tests for the progress window: its table of action rows, the painting helpers for bars and
 * the marquee block, the cancel question, and the static Run wrapper that runs work with its owner
 * disabled. Rows are added through Progress()->AddAction and advanced with Step or SetMaximum.
 * Model()->Flush is called before any cell is read or painted so that the table reflects the
 * latest changes. Windows that appear along the way are answered by callbacks registered with
 * WhenShown, and a TDialogFixture is created first in every test.
 */
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "ui/dialogs/exception_window.h"
#include "ui/dialogs/message_window.h"
#include "ui/dialogs/progress_window.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableView>

namespace driftscope::gui_test {

namespace {

// The progress text a row shows in the window.
QString Shown(TfrmProgress& window, int row) {
    // The model is flushed first so that the cell reflects the latest Step. Column 1 is the
    // Progress column.
    window.Model()->Flush();
    return window.Model()->index(row, 1).data().toString();
}

// Registers a one-time answer for the next message window. It checks that the window asks to
// cancel, then triggers each answer button whose action text equals the caption.
void Answer(const QString& caption) {
    WhenShown<TfrmMessage>([caption](TfrmMessage* window) {
        QCOMPARE(window->Memo()->toPlainText(), QString("Cancel operation?"));
        for (TPanelButton* button : window->AnswerButtons()) {
            if (button->Action()->text() == caption) {
                button->Action()->trigger();
            }
        }
    });
}

} // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ColumnsAndTitles() {
        TDialogFixture f;
        TfrmProgress window;
        QCOMPARE(window.Model()->columnCount(), 3);
        QStringList titles;
        for (int c = 0; c < 3; ++c) {
            titles << window.Model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, QStringList({"Action", "Progress", "Elapsed Time"}));
        QCOMPARE(window.Grid()->columnWidth(0), 250);
        QCOMPARE(window.Grid()->columnWidth(1), 100);
        QCOMPARE(window.size(), QSize(492, 223));
    }

    // With a maximum of 3, steps 1 to 4 show 100*1/3 = 33%, 66%, 100% and 133%. The position is
    // not capped at the maximum. A maximum of 0 marks a row finished: it shows 100% and Maximum
    // then reads -1.
    void Percentages() {
        TDialogFixture f;
        TfrmProgress window;
        window.Start();
        TProgressAction& counting = window.Progress()->AddAction();
        counting.SetText("Counting");
        counting.SetMaximum(3);
        const std::pair<int, const char*> steps[] = {
            {1, "33%"}, {2, "66%"}, {3, "100%"}, {4, "133%"}};
        for (const auto& [step, text] : steps) {
            counting.Step();
            QCOMPARE(Shown(window, 0), QString(text));
            QCOMPARE(counting.Position(), step);
        }
        QCOMPARE(window.Model()->index(0, 0).data().toString(), QString("Counting"));

        TProgressAction& finished = window.Progress()->AddAction();
        finished.SetMaximum(0);
        QCOMPARE(Shown(window, 1), QString("100%"));
        QCOMPARE(finished.Maximum(), -1);
        // A finished row's clock stops: the tick leaves its elapsed time empty.
        window.Progress()->Tick();
        // Flushed again so the tick's effect on the elapsed column is visible.
        window.Model()->Flush();
        QCOMPARE(window.Model()->index(1, 2).data().toString(), QString());
    }

    // One row is a third done and one is finished. The viewport is grabbed and pixels are sampled
    // in the Progress column, 4 pixels below each row's top, to check the fill.
    void BarsAreDrawn() {
        TDialogFixture f;
        TfrmProgress window;
        window.Start();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TProgressAction& third = window.Progress()->AddAction();
        third.SetMaximum(3);
        third.Step();
        TProgressAction& done = window.Progress()->AddAction();
        done.SetMaximum(0);
        window.Model()->Flush();
        // Gives the view time to repaint after the flush before grabbing.
        QTest::qWait(50);
        const QImage picture = window.Grid()->viewport()->grab().toImage();
        const int left = window.Grid()->columnViewportPosition(1);
        const int width = window.Grid()->columnWidth(1);
        const int row0 = window.Grid()->rowViewportPosition(0) + 4;
        const int row1 = window.Grid()->rowViewportPosition(1) + 4;
        const QColor silver(0xC0, 0xC0, 0xC0);
        // A third of the bar is filled; its last part is not. A finished bar is full.
        QCOMPARE(picture.pixelColor(left + 4, row0), silver);
        QVERIFY(picture.pixelColor(left + width * 9 / 10, row0) != silver);
        QCOMPARE(picture.pixelColor(left + width * 9 / 10, row1), silver);
    }

    // A new row's marquee moves right. It keeps its direction at position 90 and turns at 96, at
    // the right edge. It keeps moving left at 50 and turns back at 0. At position 30 the block
    // fills 5 pixels from x = 39 and carries no text. BarColor gives C0C0C0 for an E8E8E8
    // background, and 808080 for a C0C0C0 background or a C0C0C0 second argument.
    void MarqueeTurnsAtTheEdges() {
        TDialogFixture f;
        TProgress progress;
        TProgressAction& row = progress.AddAction();
        QVERIFY(row.MovingRight());
        // The block reaches the right edge of a cell from 10 to 110.
        TProgressPainting::Bar(row, 90, 9, 100, 110);
        QVERIFY(row.MovingRight());
        TProgressPainting::Bar(row, 96, 9, 100, 110);
        QVERIFY(!row.MovingRight());
        TProgressPainting::Bar(row, 50, 9, 100, 110);
        QVERIFY(!row.MovingRight());
        TProgressPainting::Bar(row, 0, 9, 100, 110);
        QVERIFY(row.MovingRight());
        const TProgressBar block = TProgressPainting::Bar(row, 30, 9, 100, 110);
        QCOMPARE(block.fillLeft, 39);
        QCOMPARE(block.fillWidth, 5);
        QVERIFY(!block.text);
        QCOMPARE(TProgressPainting::BarColor(0xE8E8E8, 0), TColor(0xC0C0C0));
        QCOMPARE(TProgressPainting::BarColor(0xC0C0C0, 0), TColor(0x808080));
        QCOMPARE(TProgressPainting::BarColor(0xFFFFFF, 0xC0C0C0), TColor(0x808080));
    }

    // The cancel button must be enabled before Start to be shown. Answering No leaves both flags
    // false. Yes sets them, and afterwards only IsCancelled stays true.
    void CancelAnsweredNoThenYes() {
        TDialogFixture f;
        TfrmProgress window;
        window.ShowCancel(true);
        window.Start();
        QVERIFY(window.CancelButton() != nullptr);
        QVERIFY(window.CancelButton()->isVisible());
        TProgress& progress = *window.Progress();
        QVERIFY(!progress.CancelRequested());

        window.CancelButton()->Action()->trigger();
        Answer("No");
        QVERIFY(!progress.CancelRequested());
        QVERIFY(!progress.IsCancelled());

        window.CancelButton()->Action()->trigger();
        Answer("Yes");
        QVERIFY(progress.CancelRequested());
        QVERIFY(progress.IsCancelled());
        // Exactly one poll answers true; the outer loops see IsCancelled.
        QVERIFY(!progress.CancelRequested());
        QVERIFY(progress.IsCancelled());
    }

    // In command-line mode the window stays hidden, but its rows are still updated: 1 step of 2
    // shows 50%.
    void HiddenInCommandLineMode() {
        TDialogFixture f;
        f.options.commandLineMode = true;
        TfrmProgress window;
        window.Start();
        QVERIFY(window.StaysHidden());
        QVERIFY(!window.isVisible());
        TProgressAction& row = window.Progress()->AddAction();
        row.SetMaximum(2);
        row.Step();
        QCOMPARE(Shown(window, 0), QString("50%"));
    }

    // While the work runs, the owner is disabled and the cancel button reported visible because
    // true was passed. The work's exception is caught by Run and shown in the exception window,
    // whose command 1 closes it. Run then returns normally and the owner is enabled again.
    void RunDisablesTheOwner() {
        TDialogFixture f;
        QWidget owner;
        owner.show();
        bool ran = false;
        WhenShown<TfrmException>([](TfrmException* error) {
            QCOMPARE(error->Memo()->toPlainText(), QString("failed inside"));
            error->Command(1)->Action()->trigger();
        });
        TfrmProgress::Run(&owner, true, [&](TProgress& progress) {
            ran = true;
            QVERIFY(!owner.isEnabled());
            QVERIFY(progress.CancelVisible());
            throw std::runtime_error("failed inside");
        });
        QVERIFY(ran);
        QVERIFY(owner.isEnabled());
    }

    void NoticesDuringTheWorkComeOnTopOnceTheWindowHasClosed() {
        TDialogFixture f;
        QWidget owner;
        owner.show();
        // A writer that could not write its file reports the error and the run goes on.
        bool workDone = false;
        std::vector<QString> seen; // each notice, with whether a progress window was up
        // Reports whether any progress window is open and visible at the moment a notice appears.
        const auto progressShown = [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (qobject_cast<TfrmProgress*>(window) != nullptr && window->isVisible()) {
                    return true;
                }
            }
            return false;
        };
        WhenShown<TfrmException>([&](TfrmException* error) {
            seen.push_back(error->Memo()->toPlainText() + (progressShown() ? " under" : " on top") +
                           (workDone ? ", after" : ", during"));
            error->Command(1)->Action()->trigger();
            // Registered inside the exception callback, so it catches the message that follows the
            // exception window.
            WhenShown<TfrmMessage>([&](TfrmMessage* notice) {
                seen.push_back(notice->Memo()->toPlainText() +
                               (progressShown() ? " under" : " on top"));
                notice->AnswerButtons().front()->Action()->trigger();
            });
        });
        TfrmProgress::Run(&owner, true, [&](TProgress&) {
            // Handling the exception does not stop the work: workDone is still set below, and the
            // notice records "after".
            TExceptionHandler::HandleException(std::runtime_error("Unable to write report.txt"));
            TMessageDialog::ShowMessageDialog("Report written in part.", TMsgKind::Warning, mbOK,
                                              mrOk);
            workDone = true;
        });
        QCOMPARE(seen.size(), std::size_t(2));
        // Both notices were held until the work ended and the progress window had closed, so each
        // appears on top and the exception one after the work.
        QCOMPARE(seen[0], QString("Unable to write report.txt on top, after"));
        QCOMPARE(seen[1], QString("Report written in part. on top"));
    }
};

DRIFTSCOPE_GUI_TEST(ProgressWindowTest);

} // namespace driftscope::gui_test

#include "progress_window_test.moc"
