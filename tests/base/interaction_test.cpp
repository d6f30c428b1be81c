/*
 * Tests message prompts, progress rows and cancel confirmation, error handling and the application
 * log. Numbered prompts keep their state in the registry under Root()\messages. Answers come from
 * ui.answers, and every box shown is recorded in ui.shown. The log is read through its data table.
 */
#include "../support/app_fixture.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/progress.h"
#include "model/data_packet.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

class InteractionTest : public test_support::TAppTest {
protected:
    TRegResult<TRegValue> Prompt(int number) {
        return registry->ReadValue(TRootKey::CurrentUser, Root() + "\\messages",
                                   std::to_string(number));
    }
    // Moves the log table's cursor to the last record as a side effect.
    std::string LastAction() {
        TDataTable& t = log->Table();
        t.Last();
        return t.AsString("action");
    }
};

} // namespace

TEST_F(InteractionTest, CommandLineModeAnswersTheDefaultAndStoresNothing) {
    options.commandLineMode = true;
    // In command-line mode the default answer returns with no box shown and no registry value.
    EXPECT_EQ(
        TMessageDialog::ShowMessageDialog("Proceed?", TMsgKind::Warning, mbYes | mbNo, mrYes, 7),
        mrYes);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(Prompt(7).status, TRegStatus::NotFound);
}

TEST_F(InteractionTest, SuppressiblePrompts) {
    // Default chosen with the box checked: switched off.
    ui.answers.push_back({mrYes, true});
    EXPECT_EQ(
        TMessageDialog::ShowMessageDialog("Close?", TMsgKind::Confirmation, mbYes | mbNo, mrYes, 1),
        mrYes);
    // The default chosen with the box checked stores 0 under the prompt's number, and the next
    // call returns the default without showing anything.
    EXPECT_EQ(Prompt(1).value.AsDword(), 0u);
    EXPECT_EQ(
        TMessageDialog::ShowMessageDialog("Close?", TMsgKind::Confirmation, mbYes | mbNo, mrYes, 1),
        mrYes);
    EXPECT_EQ(ui.shown.size(), 1u) << "a switched-off prompt is not shown";

    // The other button with the box checked stores nothing.
    ui.answers.push_back({mrNo, true});
    EXPECT_EQ(
        TMessageDialog::ShowMessageDialog("Edit?", TMsgKind::Confirmation, mbYes | mbNo, mrYes, 2),
        mrNo);
    // Another button with the box checked stores nothing; the default without the box stores 1.
    EXPECT_EQ(Prompt(2).status, TRegStatus::NotFound);
    // The default without the box: stored as shown.
    EXPECT_EQ(
        TMessageDialog::ShowMessageDialog("Edit?", TMsgKind::Confirmation, mbYes | mbNo, mrYes, 2),
        mrYes);
    EXPECT_EQ(Prompt(2).value.AsDword(), 1u);

    // An empty button set shows OK, and a prompt without a number has number 0.
    EXPECT_EQ(TMessageDialog::ShowMessageDialog("Note", TMsgKind::Information, 0, mrOk), mrOk);
    EXPECT_EQ(ui.shown.back().buttons, mbOK) << "an empty button set means OK";
    EXPECT_EQ(ui.shown.back().promptNumber, 0);
}

TEST_F(InteractionTest, ProgressPercentagesAreTruncatedAndNotClamped) {
    TProgress progress;
    TProgressAction& row = progress.AddAction();
    TProgressAction& other = progress.AddAction();
    // Ids count from 1 in the order rows are added; the table's key column holds them as text.
    EXPECT_EQ(row.Id(), 1u);
    EXPECT_EQ(other.Id(), 2u);
    row.SetText("Loading Processes...");
    row.SetMaximum(3);
    const auto percent = [&progress](unsigned key) {
        progress.Table().Locate("key", {std::to_string(key)});
        return progress.Table().AsString("progress_str");
    };
    row.Step();
    // One step of three is 33.3 percent, truncated to 33; four steps give 133, with no cap.
    EXPECT_EQ(percent(1), "33%");
    row.Step();
    row.Step();
    EXPECT_EQ(percent(1), "100%");
    row.Step();
    EXPECT_EQ(percent(1), "133%");
    // A maximum of 0 shows 100%, and Maximum then reports -1.
    other.SetMaximum(0);
    EXPECT_EQ(percent(2), "100%");
    EXPECT_EQ(other.Maximum(), -1);
    progress.Table().Locate("key", {"1"});
    EXPECT_EQ(progress.Table().AsString("action"), "Loading Processes...");

    TProgressAction& marquee = progress.AddAction();
    // Without a maximum the progress column counts the steps, 2 here.
    marquee.Step();
    marquee.Step();
    progress.Table().Locate("key", {"3"});
    EXPECT_EQ(progress.Table().AsInteger(progress.Table().FieldIndex("progress")), 2);
    row.SetPosition(6);
    EXPECT_EQ(percent(1), "200%");
}

TEST_F(InteractionTest, CancelIsConfirmedOnce) {
    TProgress progress;
    EXPECT_FALSE(progress.CancelRequested());
    // Cancel is asked about when requested; No clears the flag so work goes on.
    progress.SetCancelled(true);
    ui.answers.push_back({mrNo, false});
    EXPECT_FALSE(progress.CancelRequested()) << "No lets the work go on";
    EXPECT_FALSE(progress.IsCancelled());
    progress.SetCancelled(true);
    // The second request is confirmed; later calls return false without asking again while
    // IsCancelled stays true, so two boxes were shown in all.
    EXPECT_TRUE(progress.CancelRequested());
    EXPECT_EQ(ui.shown.back().text, "Cancel operation?");
    EXPECT_FALSE(progress.CancelRequested());
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(InteractionTest, ErrorsAreLoggedWithTheirContextAndShownOutsideCommandLineMode) {
    TExceptionHandler::HandleException(std::runtime_error("Disk full"),
                                       "Invalid command line parameter(s): /b:x");
    // The message and the context are joined by CRLF after "ERROR: ", and the error flag is set.
    EXPECT_EQ(LastAction(), "ERROR: Disk full\r\nInvalid command line parameter(s): /b:x");
    EXPECT_TRUE(log->ErrorFlag());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].className, "std::runtime_error");
    options.commandLineMode = true;
    try {
        throw EDataPacketError("bad packet");
    } catch (...) {
        // A context of spaces only is dropped, and in command-line mode the error is logged but
        // not shown.
        TExceptionHandler::HandleCurrent("  ");
    }
    EXPECT_EQ(LastAction(), "ERROR: bad packet");
    EXPECT_EQ(ui.errors.size(), 1u);
}

TEST_F(InteractionTest, TheLogNumbersItsRecordsAndChoosesItsFile) {
    TDataTable& t = log->Table();
    t.First();
    // Records are numbered from 1, and the first holds the start action.
    EXPECT_EQ(t.AsInteger(0), 1);
    EXPECT_EQ(t.AsString("action"), "Start: Driftscope");
    log->AddEntry(std::string(300, 'x'));
    EXPECT_EQ(LastAction(), std::string(300, 'x')) << "a long record is kept whole";
    EXPECT_GT(t.AsInteger(t.FieldIndex("memUsage")), 0);
    // A blank path saves nothing.
    EXPECT_FALSE(log->SaveCopy("   "));
    EXPECT_TRUE(log->SaveCopy((dir_ / "copy.xml").string()));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "copy.xml"));

    // Finish logs the end and writes the run log into the fixture's folder.
    log->Finish();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "DriftscopeLog.xml"));
    EXPECT_EQ(LastAction(), "End: Driftscope");

    // The next run deletes that run log; an error makes it end with an error log instead.
    TApplicationLog next("driftscope", dir_);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DriftscopeLog.xml"));
    next.AddEntry("WARNING: No baseline(s) exist for: Processes");
    EXPECT_FALSE(next.ErrorFlag());
    // The error flag comes from the second argument, not from the text; the warning alone left it
    // false.
    next.AddEntry("ERROR: Invalid command line parameter(s): x", true);
    EXPECT_TRUE(next.ErrorFlag());
    next.Finish();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DriftscopeLog.xml"));
    // With the error flag set, Finish writes one DriftscopeErrorLog_ file instead of the run log,
    // holding start, warning, error and end.
    int errorLogs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("DriftscopeErrorLog_", 0) == 0 && entry.path().extension() == ".xml") {
            ++errorLogs;
            TDataTable back("cdsBack");
            TDataPacket::LoadFromFile(back, entry.path());
            EXPECT_EQ(back.RecordCount(), 4);
        }
    }
    EXPECT_EQ(errorLogs, 1);
    // The title is the file name without its extension, with its case normalised.
    EXPECT_EQ(TApplicationLog::TitleFromProgramFile("/opt/x/DRIFTSCOPE.EXE"), "Driftscope");
}
