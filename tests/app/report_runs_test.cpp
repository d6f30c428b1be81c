/*
 * Tests report runs: comparison and export runs with their summaries, merged and per-item files in
 * text, HTML and workbook formats, view and clipboard texts, mailing a baseline, and the export
 * wizard. The fixture puts a fake launcher into the services, so opened files and mails are
 * recorded rather than acted on. Before each test it sets three environment variables and creates
 * their baseline. Tests then change facts.environment and refresh the item, so the current table
 * differs from that baseline. TearDown undoes SetUp in reverse: workbooks first, then the services
 * scope, then the base fixture.
 */
#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "../support/zip_reader.h"
#include "app/custom_items.h"
#include "app/report_runs.h"
#include "base/progress.h"
#include "platform/fake/fake_launcher.h"
#include "reports/excel_utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace driftscope;

namespace {

class ReportRunsTest : public test_support::TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        // The copied services with the fake launcher stay in force only while scope3 lives;
        // TearDown releases it before the base fixture ends.
        TServices s = Services();
        s.launcher = &launcher;
        scope3 = std::make_unique<TServicesScope>(s);
        facts.environment = {"A=1", "B=2", "C=3"};
        // The A=1, B=2, C=3 baseline that each test compares against unless it builds its own.
        ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    }
    void TearDown() override {
        // Workbooks are closed while the test's services are still in scope, so one left open by a
        // test does not reach the next.
        TExcelUtilities::CloseWorkbooks();
        scope3.reset();
        TModelTest::TearDown();
    }
    // Reads the whole file in binary, so CR LF line ends stay intact for exact comparison; a file
    // that cannot be opened reads as an empty string.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The search resumes one character past each hit, so overlapping matches count too: "aaa"
    // holds "aa" twice.
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
    // Dereferences the newest node without a check; the baseline made in SetUp is what makes one
    // exist.
    void LoadLatestBaseline() {
        const TBaselineNode node = *model->LatestBaselineNode(idEnvironmentVariables);
        ASSERT_TRUE(model->LoadBaselineNode(idEnvironmentVariables, node, nullptr));
    }

    TFakeLauncher launcher;
    std::unique_ptr<TServicesScope> scope3;
};

} // namespace

TEST_F(ReportRunsTest, AComparisonRunSummarisesListsNotesAndFiles) {
    // Against the A, B, C baseline, A stays, B changes, C goes and D comes, which the summary
    // counts as 3 differences.
    facts.environment = {"A=1", "B=changed", "D=4"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    TComparisonChoices choices;
    // Processes has no baseline, so it is listed only under the notes and not among the compared
    // items.
    choices.items = {idEnvironmentVariables, idProcesses};
    choices.generate = true;
    choices.merge = true;
    choices.format = TReportFormats::kText;
    choices.mergeFile = TReportRuns::MergedComparisonFileName(TReportFormats::kText);
    choices.email = true;
    // Stale text in the merge file; the header check below shows the run did not append to it.
    std::ofstream(choices.mergeFile) << "an old merged report";
    // The progress window closes before the mail and the summary.
    TProgress progress;
    std::vector<std::pair<std::size_t, std::size_t>> closed; // mails and messages by then
    // At each close, the closer records how many mails and how many messages there were.
    progress.SetCloser([&] { closed.emplace_back(launcher.mails.size(), ui.shown.size()); });
    // Messages already shown before the run, the count the close must still see.
    const std::size_t asked = ui.shown.size();
    const TRunSummary summary = TReportRuns::RunComparison(*model, choices, &progress);
    // Exactly one close, with zero mails and no message added since the run began.
    EXPECT_EQ(closed, (std::vector<std::pair<std::size_t, std::size_t>>{{0, asked}}));
    const std::string expected = "Differences found for the following items (1):\r\n\r\n"
                                 "   Environment Variables - (3 differences)\r\n\r\n"
                                 "No differences found for the following items (0):\r\n\r\n\r\n"
                                 "Invalid or incomplete comparisons (0):\r\n\r\n\r\n\r\n"
                                 "Note(s):\r\n\r\n   No baseline(s) exist for: Processes\r\n\r\n"
                                 "File(s) generated (1):\r\n\r\n   " +
                                 choices.mergeFile + "\r\n";
    EXPECT_EQ(summary.text, expected);
    // A single item with differences makes the whole summary a warning.
    EXPECT_EQ(summary.kind, TMsgKind::Warning);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, expected);
    // rfind at position 0 checks for a prefix: the file starts with a fresh report header.
    const std::string report = Read(choices.mergeFile);
    EXPECT_EQ(
        report.rfind("Baseline Comparison Report\r\n Comparison type: Environment Variables", 0),
        0u)
        << "the old merge file went to the trash first";
    ASSERT_EQ(launcher.mails.size(), 1u);
    EXPECT_EQ(launcher.mails[0].subject, "Driftscope:BASELINE COMPARISON REPORT");
    // The merged file is the only attachment.
    EXPECT_EQ(launcher.mails[0].attachments, std::vector<std::string>{choices.mergeFile});

    // Merged parts are separated by a rule of hyphens.
    TReportRuns::ExportComparisonReport(*model, TReportFormats::kText, choices.mergeFile, true);
    TReportRuns::ExportComparisonReport(*model, TReportFormats::kText, choices.mergeFile, true);
    const std::string merged = Read(choices.mergeFile);
    // Each rule is counted with a CR LF on both sides, so a run of hyphens inside a report line is
    // not counted.
    EXPECT_EQ(Count(merged, "\r\n" + std::string(60, '-') + "\r\n"), 2);
    EXPECT_EQ(Count(merged, "Baseline Comparison Report\r\n"), 3);

    // Without differences the message only informs; per-item files take the item's name.
    facts.environment = {"A=1", "B=2", "C=3"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    choices.items = {idEnvironmentVariables};
    choices.merge = false;
    choices.email = false;
    // HTML without merging: one file per item.
    choices.format = TReportFormats::kHtml;
    const TRunSummary same = TReportRuns::RunComparison(*model, choices, nullptr);
    // With no item differing, the summary is only information.
    EXPECT_EQ(same.kind, TMsgKind::Information);
    EXPECT_EQ(same.text.rfind("Differences found for the following items (0):\r\n\r\n\r\n"
                              "No differences found for the following items (1):\r\n\r\n"
                              "   Environment Variables\r\n",
                              0),
              0u);
    // The per-item name joins the item name and "Comparison" with no space between them, in the
    // reports folder.
    const std::string file =
        IncludeTrailingDelimiter(options.folders.reports) + "Environment VariablesComparison.html";
    EXPECT_EQ(same.generated, std::vector<std::string>{file});
    // The HTML report shows a modified count of zero.
    EXPECT_NE(Read(file).find("Items Modified Since Baseline  (0)"), std::string::npos);
}

// With automatic refresh off, the table collected before the baseline was made holds the
// baseline's own rows: the run collects again instead of finding no differences.
TEST_F(ReportRunsTest, AComparisonRunNeverComparesDataOlderThanTheBaseline) {
    // The scenario needs the current table to be kept as collected and not refreshed before each
    // comparison.
    ASSERT_FALSE(options.autoRefreshCurrent);
    // The baseline was made from the table collected an hour before.
    catalogue->FindById(idEnvironmentVariables)->currentTime =
        model->LatestBaselineNode(idEnvironmentVariables)->time - 1.0 / 24;
    // Only the live facts change: B is altered and C is dropped, so a fresh collection finds 2
    // differences.
    facts.environment = {"A=1", "B=changed"};
    TComparisonChoices choices;
    choices.items = {idEnvironmentVariables};
    TProgress progress;
    const TRunSummary summary = TReportRuns::RunComparison(*model, choices, &progress);
    EXPECT_EQ(summary.text.rfind("Differences found for the following items (1):\r\n\r\n"
                                 "   Environment Variables - (2 differences)\r\n",
                                 0),
              0u)
        << summary.text;
    EXPECT_EQ(summary.kind, TMsgKind::Warning);
}

TEST_F(ReportRunsTest, ExportRunsTrimTheGridsAsAsked) {
    // Four variables now, so the current grid shows Count: (4) while the loaded baseline keeps
    // three.
    facts.environment = {"A=1", "B=2", "C=3", "D=4"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    LoadLatestBaseline();
    const std::string file =
        TReportRuns::ExportFileName("Environment Variables", TReportFormats::kText);
    TExportChoices choices;
    choices.items = {idEnvironmentVariables};
    // current and baseline are what the export asks for; loaded says whether the baseline view
    // stays loaded; hasCurrent and hasBaseline are the sections expected in the file.
    struct Case {
        bool current;
        bool baseline;
        bool loaded;
        bool hasCurrent;
        bool hasBaseline;
    };
    // The last case clears the loaded baseline and asks only for it; with nothing loaded, the file
    // holds the current grid and no baseline section.
    for (const Case c :
         {Case{true, true, true, true, true}, Case{false, true, true, false, true},
          Case{true, false, true, true, false}, Case{false, true, false, true, false}}) {
        if (!c.loaded) {
            // Clearing happens only in the last case, so the earlier cases all see the loaded
            // baseline.
            model->ClearBaselineView(idEnvironmentVariables);
        }
        choices.includeCurrent = c.current;
        choices.includeBaseline = c.baseline;
        TProgress progress;
        std::size_t shownAtClose = 0;
        // The +1 sets a close with no messages apart from no close at all, which leaves 0.
        progress.SetCloser([&] { shownAtClose = ui.shown.size() + 1; });
        const std::size_t shown = ui.shown.size();
        const TRunSummary summary = TReportRuns::RunExport(*model, choices, &progress);
        EXPECT_EQ(shownAtClose, shown + 1) << "closed before the summary";
        // Every case writes the same per-item file, so each read sees only that case's output.
        EXPECT_EQ(summary.generated, std::vector<std::string>{file});
        const std::string text = Read(file);
        EXPECT_EQ(text.find("\r\nCurrent\r\nAs of: ") != std::string::npos, c.hasCurrent)
            << c.current << c.baseline << c.loaded;
        EXPECT_EQ(text.find("\r\nCount: (4)\r\n") != std::string::npos, c.hasCurrent);
        EXPECT_EQ(text.find("\r\nBaseline\r\nCreated on: ") != std::string::npos, c.hasBaseline)
            << c.current << c.baseline << c.loaded;
        // The summary is the same whatever sections were written.
        EXPECT_EQ(summary.text, "The following items have been exported: (1):\r\n\r\n"
                                "   Environment Variables\r\n\r\n\r\n"
                                "File(s) generated (1):\r\n\r\n   " +
                                    file + "\r\n");
    }
}

TEST_F(ReportRunsTest, AMergedWorkbookExportHoldsOneSheetPerItem) {
    TExportChoices choices;
    choices.items = {idEnvironmentVariables, idSystemInformation};
    // Workbook format with merging gives one file holding a sheet for each item.
    choices.format = TReportFormats::kWorkbook;
    choices.merge = true;
    choices.openFiles = true;
    choices.mergeFile = TReportRuns::MergedExportFileName(TReportFormats::kWorkbook);
    const TRunSummary summary = TReportRuns::RunExport(*model, choices, nullptr);
    EXPECT_EQ(summary.generated, std::vector<std::string>{choices.mergeFile});
    // The workbook is a zip; its parts are looked up by their path inside the archive.
    auto parts = test_support::ReadZip(choices.mergeFile);
    const std::string& book = parts["xl/workbook.xml"];
    // The choices list Environment Variables first, yet System Information's sheet comes first.
    EXPECT_LT(book.find("name=\"System Information\""), book.find("name=\"Environment Variables\""))
        << "catalogue order";
    // Sheet 1 is therefore System Information, whose text includes Special Folders.
    EXPECT_NE(test_support::SheetTexts(parts, 1).find("Special Folders"), std::string::npos);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{choices.mergeFile})
        << "the merged workbook is shown once, at the end";
    EXPECT_FALSE(TExcelUtilities::IsExcelRunning()) << "the run lets its workbook go";
}

TEST_F(ReportRunsTest, AMergedWorkbookTakesEveryItemAndAFileNotWrittenReachesTheSummary) {
    // A custom item whose name no sheet may carry as it is.
    const auto folder = dir_ / "target";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "file.txt") << "x";
    TCustomItemDefinition d;
    // Apostrophes in the name; the sheet checked below is named Quoted without them.
    d.name = "'Quoted'";
    d.folder = folder.string();
    TCustomItems::StoreCustomItem(d);
    const TItem* custom = model->CreateCustomItem(d.name, nullptr);
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(model->CreateBaseline(custom->id, nullptr));
    // Added after the baseline, so the custom item shows 1 difference.
    std::ofstream(folder / "added.txt") << "y";
    model->RefreshItem(custom->id, nullptr);
    TComparisonChoices choices;
    choices.items = {idEnvironmentVariables, custom->id};
    choices.generate = true;
    choices.merge = true;
    choices.format = TReportFormats::kWorkbook;
    choices.mergeFile = TReportRuns::MergedComparisonFileName(TReportFormats::kWorkbook);
    TRunSummary summary = TReportRuns::RunComparison(*model, choices, nullptr);
    EXPECT_TRUE(summary.completed);
    EXPECT_NE(summary.text.find("   'Quoted' - (1 differences)"), std::string::npos)
        << summary.text;
    auto parts = test_support::ReadZip(choices.mergeFile);
    const std::string& book = parts["xl/workbook.xml"];
    EXPECT_LT(book.find("name=\"Environment Variables\""), book.find("name=\"Quoted\""));
    // Sheet 2 is the custom item's, and it lists the added file.
    EXPECT_NE(test_support::SheetTexts(parts, 2).find("added.txt"), std::string::npos);
    // The run leaves no temporary workbook beside the merged file.
    EXPECT_FALSE(std::filesystem::exists(choices.mergeFile + ".tmp.xlsx"));
    EXPECT_TRUE(ui.errors.empty());

    // A report file that cannot be written is named in the summary, which is then a warning
    // of a run that did not complete; nothing is left behind.
    for (const std::string_view format :
         {TReportFormats::kText, TReportFormats::kHtml, TReportFormats::kWorkbook}) {
        for (const bool merge : {true, false}) {
            ui.errors.clear();
            choices.format = format;
            choices.merge = merge;
            const std::string blocked = options.folders.reports;
            // The reports folder is moved aside and a plain file takes its name, so no report can
            // be written into it.
            std::filesystem::rename(blocked, blocked + ".away");
            std::ofstream(blocked) << "a file where the reports folder was";
            choices.mergeFile = TReportRuns::MergedComparisonFileName(format);
            summary = TReportRuns::RunComparison(*model, choices, nullptr);
            // The folder is put back before the checks, so the next iteration and later tests have
            // it again.
            std::filesystem::remove(blocked);
            std::filesystem::rename(blocked + ".away", blocked);
            EXPECT_FALSE(summary.completed) << format << merge;
            EXPECT_EQ(summary.kind, TMsgKind::Warning);
            // With merging, the error names the merge file; without it, the environment item's own
            // comparison file.
            const std::string file =
                merge ? choices.mergeFile
                      : TReportRuns::ComparisonFileName("Environment Variables", format);
            EXPECT_NE(summary.text.find("Unable to write " + file + " for Environment Variables."),
                      std::string::npos)
                << summary.text;
            EXPECT_TRUE(summary.generated.empty());
            // Every format and mode must yield exactly two errors; clearing at the top of the loop
            // keeps each count to its own run.
            EXPECT_EQ(ui.errors.size(), 2u) << "each writer reported its error";
        }
    }
}

TEST_F(ReportRunsTest, ViewTextsAndTheFormatsExtension) {
    // A value holding a tab, to show how the text view quotes it.
    facts.environment = {"A=1", "B=2", "C=3", "X=a\tb"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    const TBaselineNode node = *model->LatestBaselineNode(idEnvironmentVariables);
    // Compares against the latest baseline so the report view has content to copy.
    model->CompareItem(idEnvironmentVariables, &node, nullptr, true);
    TLines report;
    TReportRuns::CopyViewText(*model, idReport, report, true);
    // More than 12 lines are needed before the indexed lines below can be read.
    ASSERT_GT(report.size(), 12u);
    EXPECT_EQ(report[0], "Baseline Comparison Report");
    EXPECT_EQ(report[1], " Comparison type:\tEnvironment Variables") << "no title line";
    EXPECT_EQ(report[7], "");
    EXPECT_EQ(report[9], "Items Added Since Baseline  (1)");
    // The value holding a tab is put in double quotes, so the tab between columns stays the only
    // bare separator.
    EXPECT_EQ(report[11], "X\t\"a\tb\"");

    TLines current;
    TReportRuns::CopyViewText(*model, idEnvironmentVariables, current, true);
    // The current view of four variables comes to exactly 9 lines.
    ASSERT_EQ(current.size(), 9u);
    EXPECT_EQ(current[0], "Environment Variables");
    EXPECT_EQ(current[1], "Current");
    EXPECT_EQ(current[3], "Count: (4)");

    // Only the extension is swapped; folder and base name stay.
    EXPECT_EQ(TReportRuns::WithFormatExtension("/r/Report.txt", TReportFormats::kHtml),
              "/r/Report.html");
}

TEST_F(ReportRunsTest, TheClipboardTakesOneViewOrBothWithTwoEmptyLinesBetween) {
    LoadLatestBaseline();
    // Ends every line, the last one included, with CR LF, as the clipboard text is expected to.
    const auto joined = [](const TLines& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        return text;
    };
    TLines current;
    TLines baseline;
    TReportRuns::CopyViewText(*model, idEnvironmentVariables, current, true);
    TReportRuns::CopyViewText(*model, idEnvironmentVariables, baseline, false);
    ASSERT_EQ(baseline.at(1), "Baseline");
    struct TCase {
        bool current;
        bool baseline;
        std::string text;
        const char* action;
    };
    for (const TCase& c : {TCase{true, false, joined(current), "copy current view to clipboard"},
                           TCase{false, true, joined(baseline), "copy baseline view to clipboard"},
                           TCase{true, true, joined(current) + "\r\n\r\n" + joined(baseline),
                                 "copy all views to clipboard"}}) {
        EXPECT_EQ(TReportRuns::ClipboardText(*model, idEnvironmentVariables, c.current, c.baseline),
                  c.text)
            << c.action;
        // Each clipboard copy logs an "End:" entry naming its action.
        const std::vector<std::string> actions = LogActions();
        EXPECT_NE(std::find(actions.begin(), actions.end(), std::string("End: ") + c.action),
                  actions.end())
            << c.action;
    }
}

TEST_F(ReportRunsTest, MailingABaselineNamesItAndTellsAFailure) {
    const TBaselineNode node = *model->LatestBaselineNode(idEnvironmentVariables);
    // Mailing the node goes through the fake launcher, which records the mail.
    ASSERT_TRUE(TReportRuns::EmailBaseline(*model, idEnvironmentVariables, node));
    ASSERT_EQ(launcher.mails.size(), 1u);
    // The subject joins the program name, the item name and Baseline with colons.
    EXPECT_EQ(launcher.mails[0].subject, "Driftscope:Environment Variables:Baseline");
    EXPECT_EQ(launcher.mails[0].body.rfind("Environment Variables : Baseline\r\n"
                                           "Baseline (created on): " +
                                               node.caption + "\r\n",
                                           0),
              0u);
    // The baseline's own file is attached.
    EXPECT_EQ(launcher.mails[0].attachments, std::vector<std::string>{node.file.Path()});

    // The next launch fails; the message shown carries the launcher's error text after a fixed
    // prefix.
    launcher.nextResult = {TStatus::Failed, "xdg-email was not found"};
    EXPECT_FALSE(TReportRuns::EmailBaseline(*model, idEnvironmentVariables, node));
    EXPECT_EQ(ui.shown.back().text, "MapiSendMail: MAPI_E_FAILURE - xdg-email was not found");
    EXPECT_EQ(ui.shown.back().kind, TMsgKind::Warning);
}

TEST_F(ReportRunsTest, TheExportWizardAsksBeforeReplacingThenOpensAndMails) {
    TExportWizardChoices choices;
    choices.item = idEnvironmentVariables;
    choices.format = TReportFormats::kHtml;
    choices.fileName =
        TReportRuns::ExportWizardFileName(*model, choices.item, TReportFormats::kHtml);
    EXPECT_EQ(choices.fileName,
              IncludeTrailingDelimiter(options.folders.reports) + "Environment Variables.html");
    // Item id -1 gives the custom items summary name.
    EXPECT_EQ(TReportRuns::ExportWizardFileName(*model, -1, TReportFormats::kText),
              IncludeTrailingDelimiter(options.folders.reports) + "Custom Items Summary.txt");
    choices.email = true;
    // An existing file, so finishing the wizard must ask before replacing it.
    std::ofstream(choices.fileName) << "kept";
    // Answering No returns to the dialog and leaves the file untouched.
    ui.answers.push_back({mrNo, false});
    EXPECT_EQ(TReportRuns::FinishExportWizard(*model, choices, nullptr),
              TWizardResult::BackToDialog);
    EXPECT_EQ(ui.shown.back().text,
              choices.fileName + " already exists.  Do you want to replace it?");
    EXPECT_EQ(Read(choices.fileName), "kept");

    // Answering Yes writes the HTML over it, opens it once and mails it.
    ui.answers.push_back({mrYes, false});
    EXPECT_EQ(TReportRuns::FinishExportWizard(*model, choices, nullptr), TWizardResult::Finished);
    EXPECT_EQ(Read(choices.fileName).rfind("<HTML>", 0), 0u);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{choices.fileName});
    ASSERT_EQ(launcher.mails.size(), 1u);
    // The mail subject is taken from the first header line of the grid.
    EXPECT_EQ(launcher.mails[0].subject, "Environment Variables") << "the first grid header line";
}

TEST_F(ReportRunsTest, AnExportNotWrittenIsNeitherListedNorOpened) {
    // A file stands where the reports folder was, so nothing can be written into it.
    const std::string reports = options.folders.reports;
    // Moved aside and replaced by a plain file of the same name, restored at the end.
    std::filesystem::rename(reports, reports + ".away");
    std::ofstream(reports) << "not a folder";
    const std::string file =
        TReportRuns::ExportFileName("Environment Variables", TReportFormats::kWorkbook);
    TExportChoices choices;
    choices.items = {idEnvironmentVariables};
    choices.format = TReportFormats::kWorkbook;
    choices.openFiles = true;
    const TRunSummary summary = TReportRuns::RunExport(*model, choices, nullptr);
    // The run is marked incomplete and warns, naming the file it could not write.
    EXPECT_FALSE(summary.completed);
    EXPECT_EQ(summary.kind, TMsgKind::Warning);
    EXPECT_NE(summary.text.find("Unable to write " + file + " for Environment Variables."),
              std::string::npos)
        << summary.text;
    // No item counts as exported, and nothing is listed as generated.
    EXPECT_EQ(summary.text.rfind("The following items have been exported: (0):", 0), 0u);
    EXPECT_TRUE(summary.generated.empty());

    TExportWizardChoices wizard;
    wizard.item = idEnvironmentVariables;
    wizard.format = TReportFormats::kText;
    wizard.fileName = TReportRuns::ExportWizardFileName(*model, wizard.item, TReportFormats::kText);
    // The wizard aborts when its file cannot be written, and nothing is opened.
    EXPECT_EQ(TReportRuns::FinishExportWizard(*model, wizard, nullptr), TWizardResult::Aborted);
    EXPECT_TRUE(launcher.opened.empty()) << "no file to open";
    std::filesystem::remove(reports);
    std::filesystem::rename(reports + ".away", reports);
}
