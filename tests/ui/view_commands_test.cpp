/*
 * Qt Test cases build a main window on a TWindowFixture model and check the view commands. They
 * cover the context menu a grid gets, the buttons each option bar carries, what the row details
 * window lists, and what a fake launcher is asked to run. Each test owns its fixture and, when it
 * needs to watch launches, installs a fake launcher through a services scope. It then shows the
 * window and waits for it before touching widgets. Two helpers flatten a menu into action names
 * and a bar into captions, so expected layouts compare as plain string lists. Messages go to the
 * fixture's answering interface, whose recorded requests the tests inspect afterwards.
 */
#include "../support/item_ids.h"
#include "base/configuration.h"
#include "base/maker.h"
#include "base/registry_values.h"
#include "gui_tests.h"
#include "platform/fake/fake_launcher.h"
#include "ui/application/user_interface.h"
#include "ui/mainwindow/about_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/item_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/mainwindow/view_commands.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/panel_button.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace driftscope;
using driftscope::gui_test::TWindowFixture;

namespace {

// The view menu's entries by command name, "-" for a separator.
QStringList MenuOf(TfrmMain& window, TDataGrid* grid) {
    // The menu is local and never shown: it is filled, read and destroyed on return, so callers
    // get only its names.
    QMenu menu;
    window.ViewCommands()->BuildViewMenu(menu, grid);
    QStringList names;
    for (QAction* a : menu.actions()) {
        // Separators have no useful object name, so they become "-"; for example Refresh, a
        // separator, then Create Baseline reads {"actRefresh", "-", "actCreateBaseline"}.
        names << (a->isSeparator() ? QString("-") : a->objectName());
    }
    return names;
}

// The captions of a bar's buttons (and the object names of its other widgets), left to
// right.
QStringList BarOf(QFrame* bar) {
    QStringList parts;
    // The null test sits in the loop condition, so a missing bar yields an empty list instead of a
    // dereference. Layout items that hold no widget, such as spacers, add nothing.
    for (int i = 0; bar != nullptr && i < bar->layout()->count(); ++i) {
        QWidget* widget = bar->layout()->itemAt(i)->widget();
        // Panel buttons are named by their label text, and any other widget by its object name.
        // This is why the Temp bar's expected list ends with "chkUseRecycleBin" and
        // "imgRecycleBin".
        if (auto* button = qobject_cast<TPanelButton*>(widget)) {
            parts << button->Label()->text();
        } else if (widget != nullptr) {
            parts << widget->objectName();
        }
    }
    return parts;
}

// Registry key under LocalMachine where the report test writes the entries that the Run item
// lists.
const char* const kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The fixture's services with a fake launcher added.
struct TLauncherScope {
    // Starts from the services currently installed (the fixture's) and replaces only the launcher,
    // so the registry, facts and ui stay the fixture's fakes.
    explicit TLauncherScope(TFakeLauncher& launcher) {
        TServices s = Services();
        s.launcher = &launcher;
        // Tests declare this after the launcher, so by C++ destruction order the scope ends before
        // the launcher it points to.
        scope = std::make_unique<TServicesScope>(s);
    }
    std::unique_ptr<TServicesScope> scope;
};

} // namespace

class ViewCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The Services page with its loaded flag cleared offers only Refresh, while the collected
    // Processes page offers its full command set.
    void viewMenuHoldsRefreshOnlyUntilTheItemIsCollected() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowItemPage(idServices);
        fixture.catalogue->SetCurrentLoaded(idServices, false); // as before its first collection
        // The menu is built after the flag is cleared, so it reflects the uncollected state rather
        // than what the page held when shown.
        QCOMPARE(MenuOf(window, window.CurrentGridOf(idServices)), QStringList{"actRefresh"});

        // Changing the tree's current node switches the page. The loaded check confirms that the
        // switch collected Processes before its menu is read.
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idProcesses));
        QVERIFY(fixture.catalogue->IsCurrentLoaded(idProcesses));
        QCOMPARE(
            MenuOf(window, window.CurrentGridOf(idProcesses)),
            QStringList({"actRefresh", "-", "actCreateBaseline", "-", "actWebSearch", "-",
                         "actTaskManager", "actExplore", "actCommandPrompt", "actProperties"}));
    }

    // Two command paths: Command Prompt opens in the selected row's location, and Task Manager
    // with no monitor installed warns instead of running.
    void commandsActOnTheSelectedRow() {
        TWindowFixture fixture;
        TFakeLauncher launcher;
        const TLauncherScope withLauncher(launcher);
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idProcesses));
        TDataGrid* grid = window.CurrentGridOf(idProcesses);
        QCOMPARE(grid->model()->rowCount(), 2);
        // Row 1, column 3 becomes current; the command target follows the current index, and its
        // table's "location" is the folder the prompt must start in.
        grid->setCurrentIndex(grid->model()->index(1, 3));
        const TCommandTarget target = window.ViewCommands()->Target();
        const std::string location = target.table->AsString("location");
        QVERIFY(!location.empty());
        window.Command(TCommand::CommandPrompt)->trigger();
        QCOMPARE(launcher.runs.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(launcher.workingFolders[0]),
                 QString::fromStdString(location));
        // Nothing installed: the Warning names what to install, nothing runs.
        launcher = {};
        for (const char* monitor :
             {"gnome-system-monitor", "plasma-systemmonitor", "ksysguard", "xfce4-taskmanager",
              "mate-system-monitor", "lxtask", "htop", "top"}) {
            launcher.missing.insert(monitor);
        }
        // Counting messages before the trigger makes the "one more" check independent of anything
        // shown earlier in the test.
        const std::size_t shown = fixture.ui.shown.size();
        window.Command(TCommand::TaskManager)->trigger();
        QVERIFY(launcher.runs.empty());
        QCOMPARE(fixture.ui.shown.size(), shown + 1);
        QVERIFY(fixture.ui.shown.back().text.find("Install a system monitor") != std::string::npos);
    }

    void showItemListsTheRowsColumnsWithTheItemsTitle() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowItemPage(idServices);
        // In this fixture the Services grid has no rows, and ShowItem on it returns null.
        QCOMPARE(window.CurrentGridOf(idServices)->model()->rowCount(), 0);
        QVERIFY(window.ViewCommands()->ShowItem(window.CurrentGridOf(idServices), false) ==
                nullptr); // an empty grid opens nothing

        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idProcesses));
        TDataGrid* grid = window.CurrentGridOf(idProcesses);
        grid->setCurrentIndex(grid->model()->index(1, 3));
        // The details window is owned here and deleted at the end of the test; the second argument
        // is false in every call this file makes.
        std::unique_ptr<TfrmItem> details(window.ViewCommands()->ShowItem(grid, false));
        QVERIFY(details != nullptr);
        QCOMPARE(details->TitleLabel()->text(), QString(" Processes Item"));
        QCOMPARE(details->size(), QSize(502, 250));
        TDataTable& rows = *details->Grid()->Table();
        // The details table holds one record per visible column, so hidden columns are left out of
        // the expected count.
        int shownColumns = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            shownColumns += grid->horizontalHeader()->isSectionHidden(c) ? 0 : 1;
        }
        QCOMPARE(rows.RecordCount(), shownColumns);
        rows.First();
        // logicalIndex(0) is the column displayed first, which can differ from model column 0 if
        // the header was reordered. The first details record must name and hold that column.
        const int first = grid->horizontalHeader()->logicalIndex(0);
        QCOMPARE(QString::fromStdString(rows.AsString("name")),
                 grid->model()->headerData(first, Qt::Horizontal).toString());
        QCOMPARE(QString::fromStdString(rows.AsString("value")),
                 grid->model()->index(1, first).data().toString());
        // Equal tags tie the details grid to the grid it was opened from.
        QCOMPARE(details->Grid()->Tag(), grid->Tag());
    }

    void theRecycleBinPictureShowsWithTheBoxAndOpensTheBin() {
        TWindowFixture fixture;
        TFakeLauncher launcher;
        const TLauncherScope withLauncher(launcher);
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idTemp));
        auto* box = window.findChild<QCheckBox*>("chkUseRecycleBin");
        auto* picture = window.findChild<QLabel*>("imgRecycleBin");
        QVERIFY(box != nullptr && picture != nullptr);
        box->setChecked(true);
        QVERIFY(picture->isVisible());
        QCOMPARE(picture->toolTip(), QString("Open Recycle Bin"));
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(launcher.runs.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(launcher.runs[0].back()), QString("trash:///"));
        box->setChecked(false);
        QVERIFY(!picture->isVisible());
        // Reading with a default of true means this passes only if false was actually stored when
        // the box was unchecked.
        QVERIFY(!TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, Services().SettingsPath(),
                                                true, "useRecycleBin"));
    }

    void theReportPagesMenuEndsWithExportAndCloseReportAndItsRowsShowAsReportItems() {
        TWindowFixture fixture;
        // Only "Tool" exists when the baseline is taken. "Agent" is written afterwards, so the
        // comparison finds one added row and nothing removed.
        fixture.registry.WriteValue(TRootKey::LocalMachine, kRunKey,
                                    TRegValue::FromString("Tool", "/usr/bin/tool --daemon"));
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SelectItemNode(idRun);
        QCOMPARE(window.CurrentGridOf(idRun)->model()->rowCount(), 1);
        // On the item's own page the clean-up entries are there.
        const QStringList page = MenuOf(window, window.CurrentGridOf(idRun));
        QVERIFY(page.contains("actDeleteEntries") && page.contains("actBackup"));
        window.CreateBaseline();
        fixture.registry.WriteValue(TRootKey::LocalMachine, kRunKey,
                                    TRegValue::FromString("Agent", "/opt/agent/run"));
        window.RefreshShownItem();
        window.CompareBaseline();
        QCOMPARE(window.ShownPage(), int(idReport));
        TItemView* report = window.ViewOf(idReport);
        TDataGrid* added = report->Grid(0);
        QCOMPARE(added->model()->rowCount(), 1);
        QCOMPARE(MenuOf(window, added), QStringList({"actWebSearch", "-", "actRegistryEditor", "-",
                                                     "actExport", "-", "actCloseReport"}));
        // The same on an empty result grid: the menu belongs to the report page.
        QCOMPARE(MenuOf(window, report->Grid(1)),
                 QStringList({"actWebSearch", "-", "actRegistryEditor", "-", "actExport", "-",
                              "actCloseReport"}));
        // The report's header and footer bars.
        for (QFrame* bar : {report->OptionBarOf(TOptionBar::Report), report->ReportFooterBar()}) {
            QCOMPARE(BarOf(bar), QStringList({"Export...", "Copy To Clipboard", "Close Report"}));
        }

        added->setCurrentIndex(added->model()->index(0, 0));
        std::unique_ptr<TfrmItem> details(window.ViewCommands()->ShowItem(added, false));
        QVERIFY(details != nullptr);
        QCOMPARE(details->TitleLabel()->text(), QString(" Report Item"));
        QVERIFY(details->findChild<QLabel*>("imgItem") == nullptr); // no icon on the report
        TDataTable& rows = *details->Grid()->Table();
        bool agent = false;
        // Every record is scanned because the details list all shown columns; only one needs to
        // hold "Agent".
        for (rows.First(); !rows.Eof(); rows.Next()) {
            agent = agent || rows.AsString("value") == "Agent";
        }
        QVERIFY(agent);
        // Nothing was removed: no details.
        QVERIFY(window.ViewCommands()->ShowItem(report->Grid(1), false) == nullptr);
        window.CloseReport();
    }

    void optionBarsHoldTheItemsButtonsAndActOnTheirOwnGrid() {
        TWindowFixture fixture;
        // Points every special folder id from 0 to 63 at the fixture root. Whichever Special
        // Folders row comes first, the prompt's working folder is then the root.
        for (int csidl = 0; csidl < 64; ++csidl) {
            fixture.facts.specialFolders[csidl] = fixture.root.string();
        }
        TFakeLauncher launcher;
        const TLauncherScope withLauncher(launcher);
        TfrmMain window(*fixture.model);
        window.show();
        // This waits for an active window, not just an exposed one, because the test depends on
        // focus moving between the grid and a button.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.SelectItemNode(idProcesses);
        TItemView* processes = window.ViewOf(idProcesses);
        QCOMPARE(BarOf(processes->OptionBarOf(TOptionBar::Current)),
                 QStringList({"Refresh", "Create Baseline", "Web Search", "Task Manager",
                              "Properties", "Explore", "Command Prompt"}));
        QCOMPARE(BarOf(processes->OptionBarOf(TOptionBar::Baseline)),
                 QStringList({"pnlBaselineSelector", "Compare Baseline", "Delete Baseline",
                              "Email Baseline"}));
        window.SelectItemNode(idTemp);
        QCOMPARE(BarOf(window.ViewOf(idTemp)->OptionBarOf(TOptionBar::Current)),
                 QStringList({"Refresh", "Properties", "Explore", "Command Prompt", "Delete",
                              "chkUseRecycleBin", "imgRecycleBin"}));

        // A button of the Special Folders bar takes the focus from the grid before its command
        // runs: the command still acts on that grid's row.
        window.SelectItemNode(idSystemInformation);
        TItemView* information = window.ViewOf(idSystemInformation);
        QFrame* folders = information->OptionBarOf(TOptionBar::SpecialFolders);
        QCOMPARE(BarOf(folders), QStringList({"Properties", "Explore", "Command Prompt"}));
        TDataGrid* grid = information->Grid(1);
        QVERIFY(grid->model()->rowCount() > 0);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Index 2 takes the third panel button found, expected to be Command Prompt from the bar
        // order checked above.
        auto* prompt = folders->findChildren<TPanelButton*>().at(2);
        prompt->setFocus();
        // Confirms the grid has lost focus, so a correct folder proves the command kept the grid's
        // row rather than following the focused widget.
        QVERIFY(!grid->hasFocus());
        prompt->Action()->trigger();
        QCOMPARE(launcher.runs.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(launcher.workingFolders[0]),
                 QString::fromStdString(fixture.root.string()));
    }

    void mostRecentlyUsedRowsEnableTheFileCommandsWhenTheirFileExists() {
        TWindowFixture fixture;
        const std::string mru =
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\txt";
        // Entry "a" names the file the fixture creates under temp, and entry "b" names a path that
        // does not exist.
        const std::string present = (fixture.root / "temp" / "left-over.tmp").string();
        fixture.registry.WriteValue(TRootKey::CurrentUser, mru,
                                    TRegValue::FromString("a", present));
        fixture.registry.WriteValue(TRootKey::CurrentUser, mru,
                                    TRegValue::FromString("b", "/nowhere/gone.txt"));
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SelectItemNode(idMostRecentlyUsed);
        TDataGrid* grid = window.CurrentGridOf(idMostRecentlyUsed);
        QCOMPARE(grid->model()->rowCount(), 2);
        const TCommand commands[] = {TCommand::Open, TCommand::Properties, TCommand::Explore,
                                     TCommand::CommandPrompt};
        // Counts how many of the four file commands are enabled; only 0 or 4 is expected, since
        // they switch together.
        const auto enabled = [&] {
            int count = 0;
            for (const TCommand command : commands) {
                count += window.Command(command)->isEnabled() ? 1 : 0;
            }
            return count;
        };
        // Moving from the row whose file is missing to the existing one and back shows that the
        // enabled state follows the current row both ways.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(enabled(), 0);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QCOMPARE(enabled(), 4);
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(enabled(), 0);
        // They serve every other page: shown again there.
        window.SelectItemNode(idProcesses);
        // Back on Processes all four are enabled again, so the file-exists rule applies only on
        // the recently used page.
        QCOMPARE(enabled(), 4);
    }

    void taskManagerIsRefusedOutsideTheNtFamily() {
        TWindowFixture fixture;
        TFakeLauncher launcher;
        const TLauncherScope withLauncher(launcher);
        fixture.facts.ntFamily = false;
        TfrmMain window(*fixture.model);
        // The window is never shown; the command is triggered directly on it.
        window.Command(TCommand::TaskManager)->trigger();
        QVERIFY(launcher.runs.empty());
        QCOMPARE(fixture.ui.shown.back().text,
                 std::string("Task Manager is not available on Fake OS."));
        QCOMPARE(int(fixture.ui.shown.back().kind), int(TMsgKind::Warning));
        // Flipping the flag on the same window lets the next trigger run, so the family is checked
        // each time the command fires, not at construction.
        fixture.facts.ntFamily = true;
        window.Command(TCommand::TaskManager)->trigger();
        QCOMPARE(launcher.runs.size(), std::size_t(1));
    }

    void theServicesItemIsRefusedOutsideTheNtFamily() {
        TWindowFixture fixture;
        fixture.facts.ntFamily = false;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SelectItemNode(idProcesses);
        // The refused selection must leave both the shown page and the tree's current node on
        // Processes.
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idServices));
        QCOMPARE(fixture.ui.shown.back().text,
                 std::string("Services is not available on Fake OS."));
        QCOMPARE(window.ShownPage(), int(idProcesses));
        QCOMPARE(window.GeneralTree()->currentItem(), window.GeneralTree()->ItemNode(idProcesses));
        fixture.facts.ntFamily = true;
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idServices));
        QCOMPARE(window.ShownPage(), int(idServices));
    }

    void aboutShowsTheVersionAndOpensTheMakersPages() {
        TWindowFixture fixture;
        TFakeLauncher launcher;
        const TLauncherScope withLauncher(launcher);
        TfrmMain window(*fixture.model);
        QVERIFY(window.Command(TCommand::About)->isEnabled());
        TfrmAbout about(&window);
        QVERIFY(about.VersionLabel()->text().contains(
            QString::fromStdString(TConfiguration::VersionText(true))));
        // The signal is emitted with a placeholder link, so the launched address must come from
        // the about box itself: the maker's home page.
        emit about.HomePageLink()->linkActivated("#");
        // The browser is started and watched, not waited for.
        QCOMPARE(launcher.started.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(launcher.started[0].back()), QString(TMaker::kHomePage));
        emit about.SupportLink()->linkActivated("#");
        // The support link is sent through the launcher's mail path, not its start path.
        QCOMPARE(launcher.mails.size(), std::size_t(1));
        about.show();
        // Triggering the action of the first panel button found hides the about box.
        about.findChild<TPanelButton*>()->Action()->trigger();
        QVERIFY(!about.isVisible());
    }

    void theWindowsMeasureTextPickFoldersAndKnowWhenMinimised() {
        TWindowFixture fixture;
        TQtUserInterface qt;
        // Only relations are checked (longer text is wider, a larger size is taller), so the test
        // does not depend on the display's font metrics.
        const TTextExtent one = qt.TextExtent({"Tahoma", 8}, "abc");
        const TTextExtent two = qt.TextExtent({"Tahoma", 8}, "abcabc");
        const TTextExtent big = qt.TextExtent({"Tahoma", 16}, "abc");
        QVERIFY(one.width > 0 && one.height > 0);
        QVERIFY(two.width > one.width);
        QVERIFY(big.height > one.height);

        const std::string initial = fixture.root.string();
        const std::string chosen = (fixture.root / "temp").string();
        // Cancel keeps the initial folder; OK takes the folder chosen.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QString("Select folder location:"));
            QCOMPARE(dialog->directory().absolutePath(), QString::fromStdString(initial));
            dialog->reject();
        });
        // Rejecting the dialog makes SelectFolder return the folder it was given.
        QCOMPARE(qt.SelectFolder(initial), initial);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->selectFile(QString::fromStdString(chosen));
            static_cast<QDialog*>(dialog)->accept();
        });
        // Accepting after selecting the temp folder makes SelectFolder return that folder.
        QCOMPARE(qt.SelectFolder(initial), chosen);

        // A plain main window, minimised and restored, is enough for the application-wide
        // minimised query.
        QMainWindow main;
        main.show();
        QVERIFY(!qt.IsApplicationMinimized());
        main.showMinimized();
        QVERIFY(qt.IsApplicationMinimized());
    }

    void invertSelectionTogglesEveryRowOfGridsThatAllowSeveral() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idTemp));
        TDataGrid* grid = window.CurrentGridOf(idTemp);
        QVERIFY(grid->model()->rowCount() > 0);
        // A single-selection grid is skipped rather than failed, since inverting needs several
        // rows selectable.
        if (grid->selectionMode() != QAbstractItemView::ExtendedSelection) {
            QSKIP("the Temp grid allows one row");
        }
        grid->clearSelection();
        window.Command(TCommand::InvertSelection)->trigger();
        // Starting from no selection, one inversion selects every row and a second clears them
        // all.
        QCOMPARE(grid->selectionModel()->selectedRows().size(), grid->model()->rowCount());
        window.Command(TCommand::InvertSelection)->trigger();
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 0);
    }
};

DRIFTSCOPE_GUI_TEST(ViewCommandsTest);
#include "view_commands_test.moc"
