/*
 * Drives the selection, export and comparison wizards and the main window's wizard commands in a
 * live Qt event loop. The tests check which items each wizard lists and ticks, that ticks reach
 * the catalogue's selected flags only through Ok, and what each run writes or asks. Every test
 * builds a TWindowFixture whose catalogue, model, options and recording user interface the wizards
 * and commands share. Answers queued in f.ui.answers are used by the questions a step asks, and
 * f.ui.shown records those questions. A modal dialog opened by a command is handled by a WhenShown
 * callback, which must be registered before the command is triggered.
 */
#include "../support/item_ids.h"
#include "app/custom_items.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "ui/application/window_commands.h"
#include "ui/dialogs/progress_window.h"
#include "ui/dialogs/welcome_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/widgets/panel_button.h"
#include "ui/wizards/export_wizard.h"
#include "ui/wizards/option_pages.h"
#include "ui/wizards/selection_wizard.h"
#include "ui/wizards/wizard_commands.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace driftscope::gui_test {
namespace {

// One hour, when a whole TDateTime unit is a day, as the 30-day offer test below treats it; 29 +
// 23 * kHour is one hour short of 30 days.
const TDateTime kHour = 1.0 / 24;

// Collects the column 0 text of the top-level rows in list order. With checkedOnly, only rows
// whose state is exactly Qt::Checked count, so partially checked rows are left out. An empty tree
// gives an empty list.
QStringList Names(const QTreeWidget* list, bool checkedOnly = false) {
    QStringList names;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = list->topLevelItem(r);
        if (!checkedOnly || row->checkState(0) == Qt::Checked) {
            names << row->text(0);
        }
    }
    return names;
}

// Returns the first top-level row whose column 0 text matches name, or nullptr. Callers
// dereference the result directly, so the name must exist in the list.
QTreeWidgetItem* Row(const QTreeWidget* list, const QString& name) {
    const QList<QTreeWidgetItem*> rows = list->findItems(name, Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.front();
}

// Reads the enabled state of the Ok button's action, which the wizard switches as ticks change,
// rather than the state of the button widget.
bool Ok(const TfrmSelectionWizard& wizard) {
    return wizard.OkButton()->Action()->isEnabled();
}

// Reads back the ids of the catalogue items marked selected, through the same helper the wizard
// commands use. Tests compare the result with id vectors, so the order it returns matters.
std::vector<std::int32_t> Selected(const TItemManager& catalogue) {
    return TWizardRuns::SelectedItems(catalogue);
}

// Scans every top-level widget for a TfrmProgress that is currently visible; a hidden one left
// from an earlier run does not count. Returns nullptr when none is shown.
TfrmProgress* ShownProgressWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<TfrmProgress*>(window);
            progress && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

// Lets the windows' events run during work (repaint, Cancel) and answers "Cancel
// operation?" with Yes; other questions take their default.
class TLiveInterface final : public IUserInterface {
public:
    // Every message request in the order it arrived, matched by index with behindProgress.
    std::vector<TMessageRequest> shown;
    // Whether a progress window was in sight when each message came.
    std::vector<bool> behindProgress;
    // Records the request and whether a progress window was visible at that moment. Only the exact
    // cancel question gets Yes; the second field of every answer is false.
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        shown.push_back(request);
        behindProgress.push_back(ShownProgressWindow() != nullptr);
        return {request.text == "Cancel operation?" ? mrYes : request.defaultResult, false};
    }
    // Keeps only the message text of each error report, so tests can print the first one.
    void ShowError(const TErrorReport& report) override { errors.push_back(report.message); }
    // Each call drains pending Qt events, which is how the zero-interval watcher timers in the
    // tests get to fire while a command is still running.
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    // Reports a fixed 1280 by 1024 screen and success, so window sizes do not depend on the
    // machine that runs the tests.
    bool ScreenSize(int& width, int& height) const override {
        width = 1280;
        height = 1024;
        return true;
    }
    std::vector<std::string> errors;
};

} // namespace

// Qt Test slots, each a separate test; each builds its own fixture, so no catalogue state carries
// over from one slot to the next.
class WizardsTest : public QObject {
    Q_OBJECT

private slots:
    // The Baseline wizard leaves out the three items that cannot have baselines, so 18 minus 3
    // gives 15 rows, starting at Processes. The Refresh wizard lists all 18, starting at System
    // Information. The leading space in the header texts is part of the expected string.
    void theBaselineWizardListsOnlyItemsWithBaselinesAndTheRefreshWizardAll() {
        TWindowFixture f;
        // Items the Baseline list must omit and the Refresh list must include.
        const QStringList withoutBaselines{"System Information", "Temp", "Most Recently Used"};
        {
            TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Baseline, nullptr);
            QCOMPARE(wizard.Header(), QString(" Baseline Wizard"));
            QCOMPARE(wizard.SubHeader(),
                     QString(" Create a baseline for the following selected items..."));
            const QStringList names = Names(wizard.GeneralList());
            QCOMPARE(names.size(), 15);
            for (const QString& name : withoutBaselines) {
                QVERIFY2(!names.contains(name), qPrintable(name));
            }
            QCOMPARE(names.front(), QString("Processes"));
            QCOMPARE(wizard.GeneralList()->headerItem()->text(0), QString("General:"));
            QCOMPARE(wizard.CustomList()->headerItem()->text(0), QString("Custom:"));
            // No custom item is stored in this fixture, so the custom list is empty.
            QCOMPARE(wizard.CustomList()->topLevelItemCount(), 0);
        }
        {
            TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Refresh, nullptr);
            QCOMPARE(wizard.Header(), QString(" Refresh Wizard"));
            const QStringList names = Names(wizard.GeneralList());
            QCOMPARE(names.size(), 18);
            for (const QString& name : withoutBaselines) {
                QVERIFY2(names.contains(name), qPrintable(name));
            }
            QCOMPARE(names.front(), QString("System Information"));
        }
    }

    // A stored custom item shows only in the Custom list of each wizard kind, never among the
    // general items. Ticking the whole custom list is enough to enable Ok, and Ok selects the
    // custom item alone.
    void customItemsHaveTheirOwnListAndItsOwnMenu() {
        TWindowFixture f;
        std::filesystem::create_directories(f.root / "watched");
        TCustomItemDefinition definition;
        definition.name = "Watched";
        definition.folder = (f.root / "watched").string();
        // Stores the definition and then has the model load it, so the catalogue holds the custom
        // item before any wizard is built.
        TCustomItems::StoreCustomItem(definition);
        f.model->LoadCustomItems();
        for (const TWizardKind kind : {TWizardKind::Baseline, TWizardKind::Export}) {
            TfrmSelectionWizard wizard(*f.catalogue, kind, nullptr);
            QCOMPARE(Names(wizard.CustomList()), QStringList{"Watched"});
            QVERIFY(!Names(wizard.GeneralList()).contains("Watched"));
        }
        TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Comparison, nullptr);
        wizard.show();
        // Once shown, the wizard makes the first custom row the custom list's current item.
        QCOMPARE(wizard.CustomList()->currentItem(), wizard.CustomList()->topLevelItem(0));
        wizard.SelectAll(wizard.CustomList());
        QVERIFY(Ok(wizard));
        QVERIFY(Names(wizard.GeneralList(), true).isEmpty());
        wizard.Ok();
        // The first custom item has idFirstCustom; Ok copies its tick to the catalogue's selected
        // flag, and no general item is selected.
        QCOMPARE(Selected(*f.catalogue), std::vector<std::int32_t>{idFirstCustom});
    }

    // Ticks change only the wizard's rows until Ok. The close box leaves the catalogue as it was,
    // Ok writes the ticks, and Cancel leaves nothing selected.
    void ticksEnableOkAndGoBackOnlyThroughOk() {
        TWindowFixture f;
        // Marking Run beforehand makes the Refresh wizard open with Run already ticked.
        f.catalogue->FindById(idRun)->selected = true;
        {
            TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Refresh, nullptr);
            QTreeWidget* list = wizard.GeneralList();
            QCOMPARE(Names(list, true), QStringList{"Run"});
            QCOMPARE(list->currentItem(), list->topLevelItem(0));
            QVERIFY(Ok(wizard));
            Row(list, "Run")->setCheckState(0, Qt::Unchecked);
            QVERIFY(!Ok(wizard));
            Row(list, "Temp")->setCheckState(0, Qt::Checked);
            QVERIFY(Ok(wizard));
            // Ticking a row also makes it the current row.
            QCOMPARE(list->currentItem(), Row(list, "Temp"));
            // Ctrl+A is Select All of the list with the focus.
            wizard.show();
            // Ctrl+A reaches the list only when the wizard is the active window, so the test waits
            // for activation before the key click.
            wizard.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&wizard));
            list->setFocus();
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(Names(list, true).size(), 18);
            // Invert followed by Select All ends with all 18 ticked, whatever Invert left. A
            // further Invert then clears every tick and disables Ok.
            wizard.InvertSelection(list);
            wizard.SelectAll(list);
            QCOMPARE(Names(list, true).size(), 18);
            wizard.InvertSelection(list);
            QVERIFY(Names(list, true).isEmpty());
            QVERIFY(!Ok(wizard));
            // These last changes, every item ticked but Processes, are thrown away by the close
            // below.
            wizard.InvertSelection(list);
            Row(list, "Processes")->setCheckState(0, Qt::Unchecked);
            // The close box keeps what the items had when the dialog opened.
            QVERIFY(wizard.close());
            QCOMPARE(Selected(*f.catalogue), std::vector<std::int32_t>{idRun});
        }
        {
            TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Refresh, nullptr);
            wizard.show();
            Row(wizard.GeneralList(), "Temp")->setCheckState(0, Qt::Checked);
            Row(wizard.GeneralList(), "Services")->setCheckState(0, Qt::Checked);
            wizard.Ok();
            QVERIFY(!wizard.isVisible());
            // Ok writes the ticks: Run from before plus Temp and Services, in the order Selected
            // reports them rather than the order they were ticked.
            QCOMPARE(Selected(*f.catalogue),
                     (std::vector<std::int32_t>{idServices, idRun, idTemp}));
        }
        {
            TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Refresh, nullptr);
            wizard.show();
            // Cancel, unlike the close box, leaves no item selected, although Services, Run and
            // Temp were selected when the wizard opened.
            wizard.Cancel();
            QVERIFY(!wizard.isVisible());
            QVERIFY(!f.catalogue->AnySelected());
        }
    }

    void cancelInTheSelectionDialogCreatesNothingAndOkCreatesTheTicked() {
        TWindowFixture f;
        TfrmMain window(*f.model);
        TWizardCommands::Attach(window);
        window.show();
        f.catalogue->FindById(idRun)->selected = true; // the command clears it first
        bool seen = false;
        // The callback runs when the modal wizard appears during the trigger below, so its checks
        // happen while the command waits on the dialog.
        WhenShown<TfrmSelectionWizard>([&](TfrmSelectionWizard* wizard) {
            seen = true;
            // Run was cleared before the wizard opened, so nothing is ticked and Ok starts
            // disabled.
            QVERIFY(Names(wizard->GeneralList(), true).isEmpty());
            QVERIFY(!Ok(*wizard));
            Row(wizard->GeneralList(), "Processes")->setCheckState(0, Qt::Checked);
            QVERIFY(Ok(*wizard));
            // Cancelling after a tick must not create the baseline for Processes.
            wizard->CancelButton()->Action()->trigger();
        });
        window.Command(TCommand::BaselineWizard)->trigger();
        QVERIFY(seen);
        QVERIFY(!f.catalogue->AnySelected());
        // The baselines folder stays empty and no item in the catalogue gains a baseline.
        QVERIFY(std::filesystem::is_empty(f.options.folders.baselines));
        for (int i = 0; i < f.catalogue->Count(); ++i) {
            QCOMPARE(f.model->BaselineCount(f.catalogue->ItemAt(i)->id), 0);
        }

        // A second run of the same command, this time with Ok and two ticks, creates one baseline
        // for each ticked item and none for the others.
        WhenShown<TfrmSelectionWizard>([&](TfrmSelectionWizard* wizard) {
            Row(wizard->GeneralList(), "Environment Variables")->setCheckState(0, Qt::Checked);
            Row(wizard->GeneralList(), "Processes")->setCheckState(0, Qt::Checked);
            wizard->OkButton()->Action()->trigger();
        });
        window.Command(TCommand::BaselineWizard)->trigger();
        QCOMPARE(f.model->BaselineCount(idEnvironmentVariables), 1);
        QCOMPARE(f.model->BaselineCount(idProcesses), 1);
        QCOMPARE(f.model->BaselineCount(idServices), 0);
        // The main window is enabled again once the command returns.
        QVERIFY(window.isEnabled());
    }

    // Refresh loads the current data of the ticked items only. Export writes one file per ticked
    // item, named after the item, loads Run's current data on the way, and reports the files in a
    // single message.
    void theRefreshAndExportWizardsRunOverTheTickedItems() {
        TWindowFixture f;
        TfrmMain window(*f.model);
        TWizardCommands::Attach(window);
        window.show();
        // Temp starts without current data, so currentLoaded turning true shows that the Refresh
        // run did the work.
        QVERIFY(!f.catalogue->FindById(idTemp)->currentLoaded);
        WhenShown<TfrmSelectionWizard>([](TfrmSelectionWizard* wizard) {
            QCOMPARE(wizard->Header(), QString(" Refresh Wizard"));
            Row(wizard->GeneralList(), "Temp")->setCheckState(0, Qt::Checked);
            wizard->Ok();
        });
        window.Command(TCommand::RefreshWizard)->trigger();
        QVERIFY(f.catalogue->FindById(idTemp)->currentLoaded);
        QVERIFY(!f.catalogue->FindById(idRun)->currentLoaded);

        WhenShown<TfrmSelectionWizard>([](TfrmSelectionWizard* wizard) {
            QCOMPARE(wizard->Header(), QString(" Export Wizard"));
            auto* page = wizard->findChild<TframeExportWizard*>();
            QVERIFY(page != nullptr);
            // The Formats combo stores the format key as item data; choosing html makes each file
            // Name.html.
            page->Formats()->setCurrentIndex(page->Formats()->findData("html"));
            Row(wizard->GeneralList(), "Temp")->setCheckState(0, Qt::Checked);
            Row(wizard->GeneralList(), "Run")->setCheckState(0, Qt::Checked);
            wizard->Ok();
        });
        const std::filesystem::path reports(f.options.folders.reports);
        std::filesystem::create_directories(reports); // start-up makes the working folders
        // Clears earlier messages so the export summary is the only entry.
        f.ui.shown.clear();
        window.Command(TCommand::ExportWizard)->trigger();
        QVERIFY(std::filesystem::exists(reports / "Temp.html"));
        QVERIFY(std::filesystem::exists(reports / "Run.html"));
        QVERIFY(f.catalogue->FindById(idRun)->currentLoaded);
        QCOMPARE(f.ui.shown.size(), std::size_t(1));
        // The summary gives the count and then one name per line with a three-space indent, Run
        // before Temp, although Temp was ticked first.
        QVERIFY2(f.ui.shown[0].text.rfind("The following items have been exported: (2):\r\n\r\n"
                                          "   Run\r\n   Temp\r\n",
                                          0) == 0,
                 f.ui.shown[0].text.c_str());
        QVERIFY(window.isEnabled());
    }

    // OfferBaselineWizard, given the moment to treat as now, asks about items whose baseline is 30
    // days old or older, or missing. No leaves the offered items selected, Yes opens the baseline
    // wizard with them ticked, and the runBaselineWizard option turns the offer off.
    void theOfferNamesItemsWithoutABaselineYoungerThanTheDays() {
        TWindowFixture f;
        QVERIFY(f.model->CreateBaseline(idProcesses, nullptr));
        TfrmMain window(*f.model);
        TWizardCommands::Attach(window);
        // Date of the only Processes baseline; each case adds an age to it to form that call's
        // now.
        const TDateTime made = f.model->View(idProcesses)->baselines.at(0).file.fileDate;
        const std::string question =
            "The items listed below do not have a baseline created within the last 30 days.  "
            "Would you like to run the baseline wizard to create baselines for these "
            "items?\r\n\r\n";
        struct TCase {
            TDateTime age;
            bool offered;
            std::string listStart;
        };
        // One hour short of 30 days, Processes is not offered and the list starts at Services. At
        // exactly 30 days it is offered and leads the list.
        for (const TCase& c : {TCase{29 + 23 * kHour, false, "Services\r\nModules\r\n"},
                               TCase{30, true, "Processes\r\nServices\r\n"}}) {
            f.ui.shown.clear();
            // No, so the offer only marks items and opens no wizard.
            f.ui.answers = {mrNo};
            TWizardCommands::OfferBaselineWizard(window, made + c.age);
            QCOMPARE(f.ui.shown.size(), std::size_t(1));
            const TMessageRequest& asked = f.ui.shown.front();
            QVERIFY2(asked.text.rfind(question + c.listStart, 0) == 0, asked.text.c_str());
            // Every listed name ends with a line break, the last one included.
            QVERIFY(asked.text.size() >= 2 && asked.text.substr(asked.text.size() - 2) == "\r\n");
            QCOMPARE(asked.kind, TMsgKind::Confirmation);
            QCOMPARE(asked.buttons, mbYes | mbNo);
            QCOMPARE(asked.defaultResult, int(mrYes));
            QCOMPARE(asked.promptNumber, 0);
            // No leaves the offered items marked.
            QCOMPARE(f.catalogue->FindById(idProcesses)->selected, c.offered);
            // Run has no baseline at all, so it is offered at any age; Temp is never offered, as
            // it cannot have a baseline.
            QVERIFY(f.catalogue->FindById(idRun)->selected);
            QVERIFY(!f.catalogue->FindById(idTemp)->selected);
        }

        // Yes opens the baseline wizard with exactly the offered items ticked.
        f.ui.answers = {mrYes};
        QStringList ticked;
        WhenShown<TfrmSelectionWizard>([&](TfrmSelectionWizard* wizard) {
            ticked = Names(wizard->GeneralList(), true);
            wizard->Cancel();
        });
        // Processes is young again at 29 days 23 hours, so 14 of the 15 items that can have
        // baselines are ticked and Processes is not. Cancel then creates nothing.
        TWizardCommands::OfferBaselineWizard(window, made + 29 + 23 * kHour);
        QCOMPARE(ticked.size(), 14);
        QVERIFY(!ticked.contains("Processes"));
        QCOMPARE(f.model->BaselineCount(idRun), 0);

        // With the option off, even a baseline 100 days old brings no question.
        f.options.runBaselineWizard = false;
        f.ui.shown.clear();
        TWizardCommands::OfferBaselineWizard(window, made + 100);
        QVERIFY(f.ui.shown.empty());
    }

    // With the welcome page on, the offer moves onto it as a button whose tooltip carries the
    // offer text, and no question is asked. With the page off, AfterShow asks the single question
    // instead.
    void aStartShowsOnePageWithTheOfferOnIt() {
        TWindowFixture f;
        // Among AfterShow's start-up steps, only the baseline offer is switched on here.
        f.options.checkForUpdate = false;
        f.options.runBaselineWizard = true;
        TfrmMain window(*f.model);
        TWizardCommands::Attach(window);
        // The welcome page carries the offer; choosing it opens the wizard, with no question.
        f.options.showWelcome = true;
        QString tip;
        QStringList ticked;
        WhenShown<TfrmWelcome>([&](TfrmWelcome* welcome) {
            QVERIFY(welcome->BaselineWizardButton() != nullptr);
            tip = welcome->BaselineWizardButton()->toolTip();
            // Registered inside the welcome handler because the wizard opens from the welcome
            // page's button while the welcome window is still up.
            WhenShown<TfrmSelectionWizard>([&](TfrmSelectionWizard* wizard) {
                ticked = Names(wizard->GeneralList(), true);
                wizard->Cancel();
            });
            welcome->BaselineWizardButton()->Action()->trigger();
        });
        TWindowCommands::AfterShow(window, TDateTimeUtilities::Now());
        QVERIFY(f.ui.shown.empty());
        QVERIFY2(tip.startsWith("The items listed below do not have a baseline"), qPrintable(tip));
        // No baseline exists in this fixture, so Processes is among the offered and ticked items.
        QVERIFY(ticked.contains("Processes"));

        // Without the welcome page the offer is the one question.
        f.options.showWelcome = false;
        // shown was empty before this call, so its one entry is the offer, answered No.
        f.ui.answers = {mrNo};
        TWindowCommands::AfterShow(window, TDateTimeUtilities::Now());
        QCOMPARE(f.ui.shown.size(), std::size_t(1));
    }

    // The comparison page's options unlock in a chain: Generate enables Merge, and Merge enables
    // the file name and Browse. Ok with a merge file that already exists asks first, and No keeps
    // the wizard open.
    void anExistingMergeFileAnsweredNoKeepsTheWizardOpen() {
        TWindowFixture f;
        TframeComparisonWizard page;
        // Every report option starts disabled while Generate is off.
        QVERIFY(!page.Generate()->isChecked());
        for (QWidget* control :
             std::initializer_list<QWidget*>{page.Formats(), page.OpenFiles(), page.Email(),
                                             page.Merge(), page.MergeFile(), page.Browse()}) {
            QVERIFY(!control->isEnabled());
        }
        page.Generate()->setChecked(true);
        QVERIFY(page.Merge()->isEnabled());
        QVERIFY(!page.MergeFile()->isEnabled());
        page.Merge()->setChecked(true);
        QVERIFY(page.MergeFile()->isEnabled());
        QVERIFY(page.Browse()->isEnabled());
        const std::filesystem::path reports(f.options.folders.reports);
        // The default merge file sits in the reports folder with the txt name, and its extension
        // follows the chosen format.
        QCOMPARE(page.MergeFile()->text().toStdString(),
                 (reports / "Baseline Comparison Report.txt").string());
        page.Formats()->setCurrentIndex(page.Formats()->findData("html"));
        const std::string merge = (reports / "Baseline Comparison Report.html").string();
        QCOMPARE(page.MergeFile()->text().toStdString(), merge);
        std::filesystem::create_directories(reports);
        // Creates the html report beforehand so the replace question is asked.
        std::ofstream(merge) << "an earlier report";

        f.catalogue->FindById(idRun)->selected = true;
        // Run is ticked so Ok has an item to work on. The page is passed in, so Ok checks its
        // merge file.
        TfrmSelectionWizard wizard(*f.catalogue, TWizardKind::Comparison, &page);
        QCOMPARE(wizard.Header(), QString(" Comparison Wizard"));
        wizard.show();
        f.ui.answers = {mrNo};
        wizard.Ok();
        // After No to the replace question, the wizard stays shown and the question was asked
        // exactly once.
        QVERIFY(wizard.isVisible());
        QCOMPARE(f.ui.shown.size(), std::size_t(1));
        QCOMPARE(f.ui.shown.back().text, merge + " already exists.  Do you want to replace it?");
        QCOMPARE(f.ui.shown.back().kind, TMsgKind::Confirmation);
        QCOMPARE(f.ui.shown.back().buttons, mbYes | mbNo);
        f.ui.answers = {mrYes};
        wizard.Ok();
        QVERIFY(!wizard.isVisible());
        // Yes accepts the dialog, and the page's choices keep generate, merge, html and the file
        // path.
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        const TComparisonChoices choices = page.Choices();
        QVERIFY(choices.generate && choices.merge);
        QCOMPARE(choices.format, std::string("html"));
        QCOMPARE(choices.mergeFile, merge);

        // Without Merge, or with a file chosen in the save dialog, nothing is asked.
        f.ui.shown.clear();
        // ValidateOptions passes without a question when Merge is off, or when the file was picked
        // through SetBrowsedMergeFile, even though the file exists.
        page.Merge()->setChecked(false);
        QVERIFY(page.ValidateOptions());
        page.Merge()->setChecked(true);
        page.SetBrowsedMergeFile(QString::fromStdString(merge));
        QVERIFY(page.ValidateOptions());
        QVERIFY(f.ui.shown.empty());
    }

    // The export page defaults to Report.txt in the reports folder and renames it Report.html when
    // the format changes. Current and Baseline data both start included.
    void theExportPageNamesItsMergeFileByTheFormat() {
        TWindowFixture f;
        TframeExportWizard page;
        const std::filesystem::path reports(f.options.folders.reports);
        QCOMPARE(page.MergeFile()->text().toStdString(), (reports / "Report.txt").string());
        QVERIFY(!page.MergeFile()->isEnabled());
        page.Formats()->setCurrentIndex(page.Formats()->findData("html"));
        QCOMPARE(page.MergeFile()->text().toStdString(), (reports / "Report.html").string());
        page.Merge()->setChecked(true);
        QVERIFY(page.MergeFile()->isEnabled());
        QVERIFY(page.Current()->isChecked());
        QVERIFY(page.Baseline()->isChecked());
        page.Baseline()->setChecked(false);
        const TExportChoices choices = page.Choices();
        QVERIFY(choices.merge && choices.includeCurrent && !choices.includeBaseline);
        QCOMPARE(choices.format, std::string("html"));
    }

    // TfrmExportWizard steps through the file type, data and destination pages, skips the data
    // page where it has nothing to offer, and asks before Finish replaces an existing file.
    void theExportWizardWalksItsPagesAndAsksBeforeReplacing() {
        TWindowFixture f;
        QVERIFY(f.model->CreateBaseline(idEnvironmentVariables, nullptr)); // and loads it
        // Reads a panel button's state from its action, as Ok does for the selection wizard.
        const auto enabled = [](TPanelButton* button) { return button->Action()->isEnabled(); };
        {
            TfrmExportWizard wizard(*f.model, idEnvironmentVariables);
            QCOMPARE(wizard.Header(), QString(" Export Environment Variables"));
            // Previous is off on the first page and Finish is on only on the last.
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgFileType);
            QCOMPARE(wizard.SubHeader(), QString(" Select file format..."));
            QCOMPARE(wizard.Formats()->currentRow(), 0);
            QVERIFY(!enabled(wizard.PreviousButton()));
            QVERIFY(enabled(wizard.NextButton()));
            QVERIFY(!enabled(wizard.FinishButton()));
            wizard.Next();
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgData);
            QCOMPARE(wizard.SubHeader(), QString(" Select data to export..."));
            QVERIFY(wizard.Baseline()->isVisibleTo(&wizard));
            QVERIFY(wizard.Current()->isChecked() && wizard.Baseline()->isChecked());
            wizard.Current()->setChecked(false);
            QVERIFY(enabled(wizard.NextButton()));
            wizard.Baseline()->setChecked(false);
            // The data page needs at least one of Current and Baseline; with both off, Next is
            // disabled.
            QVERIFY(!enabled(wizard.NextButton()));
            wizard.Current()->setChecked(true);
            // Finds the html row by its item data rather than its position in the list.
            for (int row = 0; row < wizard.Formats()->count(); ++row) {
                if (wizard.Formats()->item(row)->data(Qt::UserRole) == "html") {
                    wizard.Formats()->setCurrentRow(row);
                }
            }
            QCOMPARE(wizard.Format(), std::string("html"));
            wizard.Next();
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgDestination);
            // The destination file is the item's name plus the chosen extension, in the reports
            // folder.
            QCOMPARE(
                wizard.FileName()->text().toStdString(),
                (std::filesystem::path(f.options.folders.reports) / "Environment Variables.html")
                    .string());
            QVERIFY(wizard.OpenFile()->isChecked());
            QVERIFY(!wizard.Email()->isChecked());
            QVERIFY(!enabled(wizard.NextButton()));
            QVERIFY(enabled(wizard.FinishButton()));
            wizard.Previous();
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgData);
        }
        // No data page for an item without baselines; no "Baseline" without one loaded.
        {
            TfrmExportWizard wizard(*f.model, idSystemInformation);
            // System Information cannot have baselines, so Next and Previous skip the data page in
            // both directions.
            wizard.Next();
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgDestination);
            wizard.Previous();
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgFileType);
        }
        {
            TfrmExportWizard wizard(*f.model, idProcesses);
            wizard.Next();
            QCOMPARE(wizard.Page(), TfrmExportWizard::pgData);
            // Processes can have baselines but none is loaded, so the data page appears without
            // the Baseline box.
            QVERIFY(!wizard.Baseline()->isVisibleTo(&wizard));
        }
        // Finish on an existing file: No keeps the wizard and the file, Yes writes it.
        TfrmExportWizard wizard(*f.model, idEnvironmentVariables);
        wizard.show();
        wizard.Next();
        // Two Next calls reach the destination page, where the file name is filled in.
        wizard.Next();
        wizard.OpenFile()->setChecked(false);
        const std::string file = wizard.FileName()->text().toStdString();
        std::filesystem::create_directories(f.options.folders.reports);
        std::ofstream(file) << "old";
        // Reads the whole file into a string.
        const auto read = [&file] {
            std::ifstream in(file);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        f.ui.answers = {mrNo};
        // No keeps the wizard open and the old contents in place; the question names the full
        // path.
        wizard.Finish();
        QVERIFY(wizard.isVisible());
        QCOMPARE(read(), std::string("old"));
        QCOMPARE(f.ui.shown.back().text, file + " already exists.  Do you want to replace it?");
        f.ui.answers = {mrYes};
        wizard.Finish();
        QVERIFY(!wizard.isVisible());
        // Yes closes the wizard and overwrites the file, whose text now starts with the item name.
        QVERIFY(read().rfind("Environment Variables", 0) == 0);
    }

    // Create Baseline, Refresh and Refresh All each run while a progress window is shown and the
    // main window is disabled, and each enables the main window again afterwards. Email Baseline
    // and Copy All Views then act on the selected item's page.
    void theWindowsItemCommandsRunBehindAProgressWindow() {
        TWindowFixture f;
        TFakeLauncher launcher;
        TServices s = Services();
        s.launcher = &launcher;
        // The scope installs the fake launcher for the rest of the test, so the mail request lands
        // in launcher.mails.
        TServicesScope scope(s);
        TfrmMain window(*f.model);
        TWizardCommands::Attach(window);
        window.show();
        // Selecting the item's node makes the item commands apply to Environment Variables.
        window.SelectItemNode(idEnvironmentVariables);
        int progressShown = 0;
        QTimer watcher;
        watcher.setInterval(0);
        // A zero-interval timer fires whenever the event loop runs during a command. It counts the
        // polls that see a visible progress window over a disabled main window.
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (ShownProgressWindow() != nullptr && !window.isEnabled()) {
                ++progressShown;
            }
        });
        watcher.start();
        struct TCase {
            TCommand command;
            std::function<bool()> done;
        };
        for (const TCase& c :
             {TCase{TCommand::CreateBaseline,
                    [&] { return f.model->BaselineCount(idEnvironmentVariables) == 1; }},
              TCase{TCommand::Refresh,
                    [&] { return f.catalogue->FindById(idEnvironmentVariables)->currentLoaded; }},
              TCase{TCommand::RefreshAll, [&] {
                        return f.catalogue->FindById(idTemp)->currentLoaded &&
                               f.catalogue->FindById(idRun)->currentLoaded;
                    }}}) {
            progressShown = 0;
            QAction* command = window.Command(c.command);
            const QByteArray name = command->objectName().toLatin1();
            QVERIFY2(command->isEnabled(), name.constData());
            command->trigger();
            QVERIFY2(c.done(), name.constData());
            // A count above zero shows the timer caught the progress window at least once during
            // the run.
            QVERIFY2(progressShown > 0, name.constData());
            QVERIFY(window.isEnabled());
        }
        watcher.stop();

        // Email Baseline mails the baseline loaded on the item's page.
        QVERIFY(window.Command(TCommand::EmailBaseline)->isEnabled());
        window.Command(TCommand::EmailBaseline)->trigger();
        QCOMPARE(launcher.mails.size(), std::size_t(1));
        // The subject joins the product name, the item name and the view with colons.
        QCOMPARE(launcher.mails[0].subject,
                 std::string("Driftscope:Environment Variables:Baseline"));
        QCOMPARE(launcher.mails[0].attachments.size(), std::size_t(1));
        QCOMPARE(launcher.mails[0].attachments[0],
                 f.model->View(idEnvironmentVariables)->baselines.at(0).file.Path());

        // All Views: the current view, two empty lines, the baseline view.
        window.Command(TCommand::CopyAllViews)->trigger();
        const QString copied = QApplication::clipboard()->text();
        // Lines are separated with CR LF.
        QVERIFY2(copied.startsWith("Environment Variables\r\nCurrent\r\n"), qPrintable(copied));
        QVERIFY(copied.contains("\r\n\r\n\r\nEnvironment Variables\r\nBaseline\r\n"));
    }

    // A comparison over every general item shows a progress window with the disabled main window
    // behind it. Cancel on the first row ends the run, and the summary names only the item the run
    // had begun, shown after the progress window closes.
    void aComparisonRunOverEveryItemShowsItsProgressAndStopsAtCancel() {
        TWindowFixture f;
        TLiveInterface live;
        TServices s = Services();
        s.ui = &live;
        TServicesScope scope(s);
        for (int i = 0; i < f.catalogue->Count(); ++i) {
            const std::int32_t id = f.catalogue->ItemAt(i)->id;
            // Only items that can have baselines get one, so every item the comparison runs over
            // has a baseline to compare.
            if (TItemCatalogue::Current().HasBaselines(id)) {
                QVERIFY2(f.model->CreateBaseline(id, nullptr),
                         f.catalogue->ItemAt(i)->name.c_str());
            }
        }
        // Services has no service manager here: that error is not the run's.
        live.errors.clear();
        TfrmMain window(*f.model);
        TWizardCommands::Attach(window);
        window.show();
        // Ticks every general item and starts the comparison.
        WhenShown<TfrmSelectionWizard>([](TfrmSelectionWizard* wizard) {
            wizard->SelectAll(wizard->GeneralList());
            wizard->Ok();
        });
        // Cancel is pressed as soon as the progress window shows the first item's row.
        QString firstRow;
        bool windowDisabled = false;
        QTimer watcher;
        watcher.setInterval(0);
        // Acts once: on the first poll that finds a row in the progress table, it records that
        // row's action text and whether the main window was disabled, then presses Cancel. A
        // non-empty firstRow makes later polls return early.
        connect(&watcher, &QTimer::timeout, this, [&] {
            TfrmProgress* progress = ShownProgressWindow();
            if (progress == nullptr || progress->Progress()->Table().RecordCount() == 0 ||
                !firstRow.isEmpty()) {
                return;
            }
            TDataTable& rows = progress->Progress()->Table();
            rows.First();
            firstRow = QString::fromStdString(rows.AsString("action"));
            windowDisabled = !window.isEnabled();
            // Cancel makes the run ask "Cancel operation?", which TLiveInterface answers with Yes.
            progress->CancelButton()->Action()->trigger();
        });
        watcher.start();
        window.Command(TCommand::ComparisonWizard)->trigger();
        watcher.stop();
        QVERIFY2(firstRow.contains("Processes"), qPrintable(firstRow));
        QVERIFY(windowDisabled);
        QVERIFY(window.isEnabled());
        QVERIFY2(live.errors.empty(), live.errors.empty() ? "" : live.errors.front().c_str());
        // The summary names the one item the run had begun and no other.
        QVERIFY(!live.shown.empty());
        const QString summary = QString::fromStdString(live.shown.back().text);
        QVERIFY2(summary.startsWith("Differences found for the following items ("),
                 qPrintable(summary));
        // Sums every "(n):" count in the summary so that items listed under any heading are
        // counted; the total must be 1.
        int listed = 0;
        const QRegularExpression count("\\((\\d+)\\):");
        for (auto match = count.globalMatch(summary); match.hasNext();) {
            listed += match.next().captured(1).toInt();
        }
        QCOMPARE(listed, 1);
        QVERIFY(summary.contains("   Processes\r\n"));
        QVERIFY2(!live.behindProgress.back(), "the progress window closes before the summary");
        QVERIFY(!summary.contains("Services"));
    }
};

DRIFTSCOPE_GUI_TEST(WizardsTest);

} // namespace driftscope::gui_test

#include "wizards_test.moc"
