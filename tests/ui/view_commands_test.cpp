#include "base/registry_values.h"
#include "gui_tests.h"
#include "platform/fake/fake_launcher.h"
#include "ui/mainwindow/item_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/mainwindow/view_commands.h"
#include "ui/widgets/data_grid.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace driftscope;
using driftscope::gui_test::TWindowFixture;

namespace {

// The view menu's entries by command name, "-" for a separator.
QStringList MenuOf(TfrmMain& window, TDataGrid* grid) {
    QMenu menu;
    window.ViewCommands()->BuildViewMenu(menu, grid);
    QStringList names;
    for (QAction* a : menu.actions()) {
        names << (a->isSeparator() ? QString("-") : a->objectName());
    }
    return names;
}

// The fixture's services with a fake launcher added.
struct TLauncherScope {
    explicit TLauncherScope(TFakeLauncher& launcher) {
        TServices s = Services();
        s.launcher = &launcher;
        scope = std::make_unique<TServicesScope>(s);
    }
    std::unique_ptr<TServicesScope> scope;
};

} // namespace

class ViewCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void viewMenuHoldsRefreshOnlyUntilTheItemIsCollected() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowItemPage(idServices);
        fixture.catalogue->SetCurrentLoaded(idServices, false); // as before its first collection
        QCOMPARE(MenuOf(window, window.CurrentGridOf(idServices)), QStringList{"actRefresh"});

        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idProcesses));
        QVERIFY(fixture.catalogue->IsCurrentLoaded(idProcesses));
        QCOMPARE(
            MenuOf(window, window.CurrentGridOf(idProcesses)),
            QStringList({"actRefresh", "-", "actCreateBaseline", "-", "actWebSearch", "-",
                         "actTaskManager", "actExplore", "actCommandPrompt", "actProperties"}));
    }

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
        grid->setCurrentIndex(grid->model()->index(1, 3));
        const TCommandTarget target = window.ViewCommands()->Target();
        const std::string location = target.table->AsString("location");
        QVERIFY(!location.empty());
        window.Command("actCommandPrompt")->trigger();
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
        const std::size_t shown = fixture.ui.shown.size();
        window.Command("actTaskManager")->trigger();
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
        QCOMPARE(window.CurrentGridOf(idServices)->model()->rowCount(), 0);
        QVERIFY(window.ViewCommands()->ShowItem(window.CurrentGridOf(idServices), false) ==
                nullptr); // an empty grid opens nothing

        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idProcesses));
        TDataGrid* grid = window.CurrentGridOf(idProcesses);
        grid->setCurrentIndex(grid->model()->index(1, 3));
        std::unique_ptr<TfrmItem> details(window.ViewCommands()->ShowItem(grid, false));
        QVERIFY(details != nullptr);
        QCOMPARE(details->TitleLabel()->text(), QString(" Processes Item"));
        QCOMPARE(details->size(), QSize(502, 250));
        TDataTable& rows = *details->Grid()->Table();
        int shownColumns = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            shownColumns += grid->horizontalHeader()->isSectionHidden(c) ? 0 : 1;
        }
        QCOMPARE(rows.RecordCount(), shownColumns);
        rows.First();
        const int first = grid->horizontalHeader()->logicalIndex(0);
        QCOMPARE(QString::fromStdString(rows.AsString("name")),
                 grid->model()->headerData(first, Qt::Horizontal).toString());
        QCOMPARE(QString::fromStdString(rows.AsString("value")),
                 grid->model()->index(1, first).data().toString());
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
        QVERIFY(!TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, Services().SettingsPath(),
                                                true, "useRecycleBin"));
    }

    void invertSelectionTogglesEveryRowOfGridsThatAllowSeveral() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idTemp));
        TDataGrid* grid = window.CurrentGridOf(idTemp);
        QVERIFY(grid->model()->rowCount() > 0);
        if (grid->selectionMode() != QAbstractItemView::ExtendedSelection) {
            QSKIP("the Temp grid allows one row");
        }
        grid->clearSelection();
        window.Command("actInvertSelection")->trigger();
        QCOMPARE(grid->selectionModel()->selectedRows().size(), grid->model()->rowCount());
        window.Command("actInvertSelection")->trigger();
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 0);
    }
};

DRIFTSCOPE_GUI_TEST(ViewCommandsTest);
#include "view_commands_test.moc"
