/*
 * Drives the main window over the model of a TWindowFixture. The tests cover the command table and
 * menus, selecting item and baseline nodes, creating, comparing and deleting baselines, the report
 * page, custom items, sorting grids and storing their layouts, and theming and command-bar
 * buttons. Each test builds the fixture first and then the window over fixture.model. The
 * fixture's fake user interface records every message shown in ui.shown and errors in ui.errors,
 * and takes queued answers from ui.answers. Grid layouts and view settings end up in the fixture's
 * in-memory registry, which the tests read back.
 */
#include "../support/item_ids.h"
#include "app/custom_items.h"
#include "gui_tests.h"
#include "platform/registry_key.h"
#include "reports/grid_layouts.h"
#include "ui/mainwindow/command_table.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/panel_button.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

using namespace driftscope;
using driftscope::gui_test::TWindowFixture;

namespace {

// Returns null when the item has no node or the index is past its last child, so a comparison
// fails instead of the test crashing.
QTreeWidgetItem* Child(TNavigationTree* tree, std::int32_t id, int index) {
    QTreeWidgetItem* node = tree->ItemNode(id);
    return node != nullptr && index < node->childCount() ? node->child(index) : nullptr;
}

// The baseline nodes an item's node shows in italics.
QStringList Italics(TfrmMain& window, std::int32_t id) {
    // Each child node's caption is checked against the tree's model with IsLoadedBaseline. Only
    // captions of loaded baselines are collected, in node order.
    QStringList loaded;
    QTreeWidgetItem* node = window.GeneralTree()->ItemNode(id);
    for (int c = 0; node != nullptr && c < node->childCount(); ++c) {
        if (TWindowState::IsLoadedBaseline(window.GeneralTree()->Model(), id,
                                           node->child(c)->text(0).toStdString())) {
            loaded << node->child(c)->text(0);
        }
    }
    return loaded;
}

// The values are read in the table's current record order, so after a sort the vector shows the
// sorted order.
std::vector<std::string> Column(const TDataTable& table, const char* field) {
    std::vector<std::string> values;
    const int f = table.FieldIndex(field);
    for (int i = 0; i < table.RecordCount(); ++i) {
        values.push_back(table.CellText(f, table.CellsAt(i)[f]));
    }
    return values;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Every command index must map to a table row naming that same command, and the object names
    // of all kCommandCount actions must be distinct; a set smaller than the count means two
    // commands share a name.
    void everyCommandHasItsOwnRowAndAction() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        QSet<QString> names;
        for (std::size_t i = 0; i < kCommandCount; ++i) {
            const auto command = static_cast<TCommand>(i);
            QCOMPARE(int(TCommandTable::Row(command).command), int(i));
            names.insert(window.Command(command)->objectName());
        }
        QCOMPARE(names.size(), int(kCommandCount));
    }

    void hasEveryMenuEntryWithItsShortcutAndTheCaption() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        QCOMPARE(window.windowTitle(), QString("Driftscope 1.0.3"));
        QStringList menus;
        for (QAction* menu : window.menuBar()->actions()) {
            menus << menu->text();
        }
        QCOMPARE(menus, QStringList({"&File", "&Edit", "&View", "&Tools", "&Help"}));
        // Each pair is a command and the key sequence its action must carry, given in
        // QKeySequence's text form.
        const std::vector<std::pair<TCommand, const char*>> shortcuts{
            {TCommand::Export, "F12"},
            {TCommand::Refresh, "F5"},
            {TCommand::RefreshAll, "Shift+F5"},
            {TCommand::CreateBaseline, "Ins"},
            {TCommand::DeleteBaseline, "Del"},
            {TCommand::CompareBaseline, "F8"},
            {TCommand::BaselineWizard, "Ctrl+Ins"},
            {TCommand::RefreshWizard, "Ctrl+F5"},
            {TCommand::ComparisonWizard, "Ctrl+F8"},
            {TCommand::ExportWizard, "Ctrl+F12"},
            {TCommand::Help, "F1"},
            {TCommand::SelectAll, "Ctrl+A"},
            {TCommand::ExpandAll, "Ctrl+Alt+E"},
            {TCommand::CollapseAll, "Ctrl+Alt+C"}};
        for (const auto& [name, keys] : shortcuts) {
            QCOMPARE(window.Command(name)->shortcut(), QKeySequence(keys));
        }
        QCOMPARE(window.Command(TCommand::Help)->text(), QString("Driftscope Help..."));
        QCOMPARE(window.Command(TCommand::HomePage)->text(), QString("Driftscope Home Page..."));
        QVERIFY(!window.Command(TCommand::CloseReport)->isEnabled());
        // The toolbar buttons read in catalogue order.
        auto* general = window.findChild<QToolBar*>("tbGeneral");
        QVERIFY(general != nullptr);
        QStringList buttons;
        for (QAction* a : general->actions()) {
            // Separators and actions without data are skipped, so only the item buttons are
            // counted against kGeneralItemCount.
            if (!a->isSeparator() && a->data().isValid()) {
                buttons << a->text();
            }
        }
        QCOMPARE(buttons.size(), kGeneralItemCount);
        QCOMPARE(buttons.front(), QString("System Information"));
        QCOMPARE(buttons.back(), QString("Most Recently Used"));
    }

    void selectingAnItemNodeShowsItsPageStatusAndCommands() {
        TWindowFixture fixture;
        // Three baseline files for Processes are listed through ListAll before the window is
        // built, so the status bar counts 3.
        for (const char* name :
             {"Processes_46000.1.xml", "Processes_46000.2.xml", "Processes_46000.3.xml"}) {
            fixture.Touch(name);
        }
        fixture.ListAll();
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idProcesses));
        QCOMPARE(window.Pages()->currentIndex(), int(idProcesses));
        QCOMPARE(window.StatusText(0), QString(" View: Processes"));
        QCOMPARE(window.StatusText(1), QString(" Baseline(s): 3"));
        QCOMPARE(TGridLayouts::GridLayoutSet(), std::string("Processes"));
        QCOMPARE(window.CurrentGridOf(idProcesses)->model()->rowCount(), 2); // collected
        QVERIFY(window.Command(TCommand::CreateBaseline)->isEnabled());
        QVERIFY(window.Command(TCommand::CompareBaseline)->isEnabled());
        // With the item node selected rather than one of its baselines, Delete Baseline stays
        // disabled, while Delete Processes Baselines is offered.
        QVERIFY(!window.Command(TCommand::DeleteBaseline)->isEnabled());
        QVERIFY(window.Command(TCommand::DeleteBaselines)->isVisible());
        QCOMPARE(window.Command(TCommand::DeleteBaselines)->text(),
                 QString("Delete Processes Baselines"));
        QVERIFY(!window.Command(TCommand::DeleteCustomItem)->isEnabled());

        // The Temp item has no baselines, so the count reads n/a and the baseline commands are
        // disabled or hidden.
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idTemp));
        QCOMPARE(window.Pages()->currentIndex(), int(idTemp));
        QCOMPARE(window.StatusText(1), QString(" Baseline(s): n/a"));
        QVERIFY(!window.Command(TCommand::CreateBaseline)->isEnabled());
        QVERIFY(!window.Command(TCommand::DeleteBaselines)->isVisible());
        QCOMPARE(window.CurrentGridOf(idTemp)->model()->rowCount(), 1);
        QVERIFY(window.ViewOf(idTemp)->CountLabel()->text().contains("(1)"));

        // A tab chosen selects the item's node.
        window.Pages()->setCurrentIndex(idRun);
        QCOMPARE(TNavigationTree::IdOf(window.GeneralTree()->currentItem()), int(idRun));
        QCOMPARE(window.StatusText(0), QString(" View: Run"));
        QVERIFY(fixture.ui.errors.empty());
    }

    void selectingABaselineNodeLoadsItAndMovesTheItalics() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        // The first baseline is created from the data collected at start.
        window.SelectItemNode(idEnvironmentVariables);
        window.CreateBaseline();
        // An older baseline (the captions show the time to the second).
        const std::filesystem::path baselines = fixture.options.folders.baselines;
        std::filesystem::rename(
            baselines / fixture.model->View(idEnvironmentVariables)->baselines[0].file.fileName,
            baselines / "Environment Variables_46000.5.xml");
        // ListBaselines makes the model see the renamed file before the next baseline is made.
        fixture.model->ListBaselines(idEnvironmentVariables);
        // The added variable gives the second baseline one more row than the first (5 against 4),
        // which lets the grid counts below tell the two apart.
        fixture.facts.environment.push_back("C=3");
        window.RefreshShownItem();
        window.CreateBaseline();
        TNavigationTree* tree = window.GeneralTree();
        QCOMPARE(tree->ItemNode(idEnvironmentVariables)->childCount(), 2);
        QTreeWidgetItem* first = Child(tree, idEnvironmentVariables, 0);
        QTreeWidgetItem* second = Child(tree, idEnvironmentVariables, 1);
        // The baseline just created is the one loaded, so only the second node is in italics.
        QCOMPARE(Italics(window, idEnvironmentVariables), QStringList{second->text(0)});
        QCOMPARE(window.StatusText(1), QString(" Baseline(s): 2"));

        // Selecting the first node loads it: the italics move to it and its grid holds 4 rows.
        tree->setCurrentItem(first);
        QCOMPARE(Italics(window, idEnvironmentVariables), QStringList{first->text(0)});
        QCOMPARE(window.BaselineGridOf(idEnvironmentVariables)->model()->rowCount(), 4);
        QVERIFY(window.Command(TCommand::CompareBaseline)->isEnabled());
        QVERIFY(window.Command(TCommand::DeleteBaseline)->isEnabled());
        QVERIFY(!window.Command(TCommand::DeleteBaselines)->isVisible());
        auto* selector = window.findChild<QComboBox*>("cbxBaselines");
        QVERIFY(selector != nullptr && selector->isVisible());
        QCOMPARE(selector->currentText(), first->text(0));
        // Choosing in the selector selects (and loads) the node with that caption.
        emit selector->activated(1);
        QCOMPARE(tree->currentItem(), Child(tree, idEnvironmentVariables, 1));
        QCOMPARE(Italics(window, idEnvironmentVariables),
                 QStringList{Child(tree, idEnvironmentVariables, 1)->text(0)});
        QCOMPARE(window.BaselineGridOf(idEnvironmentVariables)->model()->rowCount(), 5);

        // Delete Baseline asks, deletes the selected one and empties the baseline view.
        window.DeleteBaseline();
        QCOMPARE(tree->ItemNode(idEnvironmentVariables)->childCount(), 1);
        QCOMPARE(window.StatusText(1), QString(" Baseline(s): 1"));
        QCOMPARE(window.BaselineGridOf(idEnvironmentVariables)->model()->rowCount(), 0);
        QVERIFY(Italics(window, idEnvironmentVariables).isEmpty());
        QVERIFY(fixture.ui.shown.back().text.rfind("Delete baseline '", 0) == 0);
    }

    void hidingAndShowingTabsKeepsTheReportTabHidden() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idHostsFile);
        QVERIFY(!window.Pages()->isTabVisible(idReport));
        // The command toggles the tab bar. The report tab stays hidden after the bar is shown
        // again, and the current page does not move.
        window.Command(TCommand::NavigationTabs)->trigger();
        QVERIFY(!window.Pages()->tabBar()->isVisible());
        window.Command(TCommand::NavigationTabs)->trigger();
        QVERIFY(window.Pages()->tabBar()->isVisible());
        QVERIFY(!window.Pages()->isTabVisible(idReport));
        QVERIFY(window.Pages()->isTabVisible(idHostsFile));
        QCOMPARE(window.Pages()->currentIndex(), int(idHostsFile));
        QCOMPARE(window.ShownPage(), int(idHostsFile));
    }

    void expandAllWithACustomItemShownTouchesOnlyTheCustomTree() {
        TWindowFixture fixture;
        // The custom item watches a folder that has a subfolder, and one baseline file each for
        // Run and the custom item gives both nodes children to expand.
        std::filesystem::create_directories(fixture.root / "watched" / "sub");
        TCustomItemDefinition definition;
        definition.name = "Watched";
        definition.folder = (fixture.root / "watched").string();
        TCustomItems::StoreCustomItem(definition);
        fixture.Touch("Run_46000.1.xml");
        fixture.Touch("Watched_46000.1.xml");
        fixture.ListAll();
        fixture.model->LoadCustomItems();
        TfrmMain window(*fixture.model);
        window.show();
        TNavigationTree* general = window.GeneralTree();
        TNavigationTree* custom = window.CustomTree();
        QCOMPARE(custom->topLevelItemCount(), 1);
        general->collapseAll();
        custom->collapseAll();
        // With the custom item selected, Expand All and Collapse All touch only the custom tree;
        // once Run is selected they touch only the general tree.
        window.SelectItemNode(idFirstCustom);
        QCOMPARE(window.Pages()->currentIndex(), int(idFirstCustom));
        QVERIFY(window.Command(TCommand::DeleteCustomItem)->isEnabled());
        window.Command(TCommand::ExpandAll)->trigger();
        QVERIFY(custom->ItemNode(idFirstCustom)->isExpanded());
        QVERIFY(!general->ItemNode(idRun)->isExpanded());
        window.Command(TCommand::CollapseAll)->trigger();
        QVERIFY(!custom->ItemNode(idFirstCustom)->isExpanded());
        window.SelectItemNode(idRun);
        window.Command(TCommand::ExpandAll)->trigger();
        QVERIFY(general->ItemNode(idRun)->isExpanded());
        QVERIFY(!custom->ItemNode(idFirstCustom)->isExpanded());
    }

    void aComparedItemFillsTheReportPageAndCloseReportReturns() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idEnvironmentVariables);
        // A baseline is taken from the first data; then the environment is replaced and refreshed,
        // so Compare has differences to report.
        window.CreateBaseline();
        fixture.facts.environment = {"HOME=/home/other", "A=1", "C=3",
                                     "TEMP=" + (fixture.root / "temp").string()};
        window.RefreshShownItem();
        window.CompareBaseline();
        QCOMPARE(window.Pages()->currentIndex(), int(idReport));
        QVERIFY(!window.Pages()->tabBar()->isVisible());
        QVERIFY(window.Command(TCommand::CloseReport)->isEnabled());
        TItemView* report = window.ViewOf(idReport);
        // The report view has four grids: added, removed, modified (old and new rows as a pair)
        // and the header lines.
        QCOMPARE(report->Grid(0)->model()->rowCount(), 1); // C added
        QCOMPARE(report->Grid(1)->model()->rowCount(), 1); // B removed
        QCOMPARE(report->Grid(2)->model()->rowCount(), 2); // HOME modified: a pair
        QCOMPARE(report->Grid(3)->model()->rowCount(), 6); // the header lines
        QCOMPARE(report->SectionCount(2)->text(), QString(" (1)"));
        // The column index is taken from the model's report table, so the first header line is
        // read from its value column.
        const int value = fixture.model->Data().Report().FieldIndex("value");
        QCOMPARE(
            report->Grid(3)->model()->data(report->Grid(3)->model()->index(0, value)).toString(),
            QString("Environment Variables"));
        // The report page has no grid layout set, so the set name is empty while it is shown.
        QCOMPARE(TGridLayouts::GridLayoutSet(), std::string());

        // Close Report goes back to the compared item's page, shows the tab bar again and empties
        // the report grids.
        window.Command(TCommand::CloseReport)->trigger();
        QCOMPARE(window.Pages()->currentIndex(), int(idEnvironmentVariables));
        QVERIFY(window.Pages()->tabBar()->isVisible());
        QVERIFY(!window.Command(TCommand::CloseReport)->isEnabled());
        QCOMPARE(report->Grid(0)->model()->rowCount(), 0);
    }

    void f8WithoutALoadedBaselineUsesTheLatestOrOffersToCreateOne() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idEnvironmentVariables);
        // None at all: the user is asked, and No leaves everything as it was.
        fixture.ui.answers.push_back(mrNo);
        window.Command(TCommand::CompareBaseline)->trigger();
        QVERIFY(!fixture.ui.shown.empty());
        QCOMPARE(fixture.ui.shown.back().text,
                 std::string("There is no baseline of Environment Variables to compare with.  "
                             "Create one now?"));
        QCOMPARE(fixture.model->BaselineCount(idEnvironmentVariables), 0);
        QCOMPARE(window.Pages()->currentIndex(), int(idEnvironmentVariables));
        // Yes creates it.
        fixture.ui.answers.push_back(mrYes);
        window.Command(TCommand::CompareBaseline)->trigger();
        QCOMPARE(fixture.model->BaselineCount(idEnvironmentVariables), 1);

        // A baseline that is listed but not loaded (as after a start): F8 loads the latest
        // and compares the data collected since.
        fixture.model->ClearBaselineView(idEnvironmentVariables);
        fixture.facts.environment = {"A=1", "NEW=2"};
        window.SelectItemNode(idEnvironmentVariables);
        window.Command(TCommand::CompareBaseline)->trigger();
        QVERIFY(fixture.catalogue->FindById(idEnvironmentVariables)->baselineLoaded);
        QCOMPARE(window.Pages()->currentIndex(), int(idReport));
        QVERIFY(window.ViewOf(idReport)->Grid(0)->model()->rowCount() >= 1); // NEW added
    }

    void titleClicksSortTheGridAndStoreItsLayout() {
        TWindowFixture fixture;
        // The names are set out of order so the first sort visibly reorders them.
        fixture.facts.environment = {"B=2", "C=3", "A=1", "TEMP=/nowhere"};
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idEnvironmentVariables);
        TDataGrid* grid = window.CurrentGridOf(idEnvironmentVariables);
        TDataTable* table = grid->Table();
        const int name = table->FieldIndex("name");
        QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
        // The click point is the centre of the name column's header section, found from its
        // viewport position, size and the header's height.
        const QRect title =
            QRect(grid->horizontalHeader()->sectionViewportPosition(name), 0,
                  grid->horizontalHeader()->sectionSize(name), grid->horizontalHeader()->height());
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title.center());
        // The first click sorts ascending and the second descending; every sort resets the model,
        // hence the two or more modelReset signals.
        QCOMPARE(Column(*table, "name"), (std::vector<std::string>{"A", "B", "C", "TEMP"}));
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title.center());
        QCOMPARE(Column(*table, "name"), (std::vector<std::string>{"TEMP", "C", "B", "A"}));
        QVERIFY(reset.count() >= 2);
        // The sort keeps the field with true alongside the descending order shown just above, and
        // the registry stores it as name=-1 in the current grid's key for this item.
        QCOMPARE(grid->Sort(), (TGridSort{"name", true}));
        auto key = TRegistryKey::Open(fixture.registry, TRootKey::CurrentUser,
                                      "Software\\Driftscope\\themes\\(Default)\\grids\\"
                                      "Environment Variables\\dbGridCurrent",
                                      false);
        QVERIFY(key.has_value());
        QCOMPARE(key->ReadString("sort"), std::string("name=-1"));

        // The wheel pages through the rows.
        grid->setCurrentIndex(grid->model()->index(0, name));
        // The grid is shrunk to the header plus two rows (and 4 pixels), so a wheel notch has rows
        // beyond the visible ones to page to.
        grid->setFixedHeight(grid->horizontalHeader()->height() +
                             2 * grid->verticalHeader()->defaultSectionSize() + 4);
        // An angle delta of -120 is one wheel notch downward, sent at a point inside the viewport.
        QWheelEvent down(QPointF(5, 30), grid->viewport()->mapToGlobal(QPointF(5, 30)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &down);
        QVERIFY(grid->currentIndex().row() > 0);
    }

    void customItemsComeAndGoWithTheirPageNodeAndCommand() {
        TWindowFixture fixture;
        // Both items are stored, but only First is loaded at start; Second is created later while
        // the window is open.
        for (const char* name : {"First", "Second"}) {
            std::filesystem::create_directories(fixture.root / name);
            TCustomItemDefinition definition;
            definition.name = name;
            definition.folder = (fixture.root / name).string();
            TCustomItems::StoreCustomItem(definition);
        }
        fixture.model->LoadCustomItem("First");
        TfrmMain window(*fixture.model);
        window.show();
        const int pages = window.Pages()->count();
        // With one custom item loaded, the pages run from 0 to idFirstCustom, giving idFirstCustom
        // + 1 pages.
        QCOMPARE(pages, int(idFirstCustom) + 1);
        // Creating an item while the window is open adds its page, its node in the custom tree and
        // its toolbar action.
        QVERIFY(fixture.model->CreateCustomItem("Second", nullptr) != nullptr);
        QCOMPARE(window.Pages()->count(), pages + 1);
        QCOMPARE(window.CustomTree()->topLevelItemCount(), 2);
        QCOMPARE(window.Pages()->tabText(idFirstCustom + 1), QString("Second"));
        auto* custom = window.findChild<QToolBar*>("tbCustom");
        QCOMPARE(custom->actions().size(), 2);
        window.SelectItemNode(idFirstCustom + 1);
        QCOMPARE(window.CurrentGridOf(idFirstCustom + 1)->model()->rowCount(), 0);
        window.CreateBaseline();
        QCOMPARE(window.CustomTree()->ItemNode(idFirstCustom + 1)->childCount(), 1);

        // Deleting the first moves the second down to its page, node and command.
        window.SelectItemNode(idFirstCustom);
        window.Command(TCommand::DeleteCustomItem)->trigger();
        QCOMPARE(window.Pages()->count(), pages);
        QCOMPARE(window.CustomTree()->topLevelItemCount(), 1);
        QCOMPARE(TNavigationTree::IdOf(window.CustomTree()->topLevelItem(0)), int(idFirstCustom));
        QCOMPARE(custom->actions().size(), 1);
        QCOMPARE(custom->actions().front()->data().toInt(), int(idFirstCustom));
        custom->actions().front()->trigger();
        QCOMPARE(window.Pages()->currentIndex(), int(idFirstCustom));
        QCOMPARE(window.StatusText(0), QString(" View: Second"));
        QCOMPARE(window.StatusText(1), QString(" Baseline(s): 1"));
        QVERIFY(fixture.ui.errors.empty());
    }

    void theNavigationTreesShowTheWidestNameWhole() {
        TWindowFixture fixture;
        const std::string name = "Web Server Configurations"; // as long as a name may be
        std::filesystem::create_directories(fixture.root / "conf");
        TCustomItemDefinition definition;
        definition.name = name;
        definition.folder = (fixture.root / "conf").string();
        TCustomItems::StoreCustomItem(definition);
        fixture.model->LoadCustomItem(name);
        TfrmMain window(*fixture.model);
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The test needs each tree's first column and its viewport to be as wide as the widest
        // top-level caption needs, checked for both trees.
        for (TNavigationTree* tree : {window.GeneralTree(), window.CustomTree()}) {
            // Item names are drawn bold in the tree's font, after the indentation, the icon
            // and the gaps around it (23 pixels in all).
            QFont bold = tree->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            int widest = 0;
            QString widestName;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* node = tree->topLevelItem(i);
                // Needed width is the node's left edge plus the 23 pixels, plus the bold caption's
                // advance; the widest wins, and its name is reported on failure.
                const int needed = tree->visualItemRect(node).left() + 23 +
                                   metrics.horizontalAdvance(node->text(0));
                if (needed > widest) {
                    widest = needed;
                    widestName = node->text(0);
                }
            }
            QVERIFY(widest > 0);
            QVERIFY2(tree->columnWidth(0) >= widest, qPrintable(widestName));
            QVERIFY2(tree->viewport()->width() >= widest, qPrintable(widestName));
        }
    }

    void theThemeGoesByTheRolesOfTheControls() {
        TWindowFixture fixture;
        // The colours are read with the low byte as red: 0x0000FF becomes QColor(255, 0, 0), and
        // 0x00FFFF becomes yellow below.
        fixture.options.themeData.panelHeaderColor = 0x00FF00;  // green
        fixture.options.themeData.baselineViewColor = 0x0000FF; // red
        fixture.options.themeData.navigationTreeFont = {"Serif", 12, false, true};
        TfrmMain window(*fixture.model);
        TItemView* view = window.ViewOf(idRun);
        // The header colour is read from the title label's parent widget, the panel that carries
        // the header role.
        const QWidget* header = view->TitleLabel()->parentWidget();
        QCOMPARE(header->palette().color(QPalette::Window), QColor(0, 255, 0));
        QCOMPARE(view->TitleLabel()->font().bold(), true);
        QCOMPARE(window.BaselineGridOf(idRun)->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(window.GeneralTree()->font().pointSize(), 12);
        QVERIFY(window.GeneralTree()->font().italic());
        // The baseline option bar stays white while the header turns green, so the colour goes by
        // each control's role.
        QCOMPARE(view->BaselineOptionBar()->palette().color(QPalette::Window),
                 QColor(255, 255, 255));

        // A command button in a scroll box of the command-bar role takes the bar's look;
        // one in a plain widget keeps its own.
        fixture.options.themeData.panelCommandBarColor = 0x00FFFF; // yellow
        QScrollArea box;
        // Tagging the scroll area with the command-bar role is what gives the button inside its
        // content the bar's colour.
        TQtTheme::SetTag(&box, prCommandBar);
        auto* content = new QWidget;
        box.setWidget(content);
        QAction command("Command");
        TPanelButton* inBox = AddCommandButton(content, &command, TButtonAlignment::Top);
        QCOMPARE(inBox->palette().color(QPalette::Window), QColor(255, 255, 0));
        QWidget plain;
        TPanelButton* outside = AddCommandButton(&plain, &command, TButtonAlignment::Left);
        QVERIFY(outside->palette().color(QPalette::Window) != QColor(255, 255, 0));
    }

    void aLoadedBaselineKeepsTheStoredColumnsOfItsGrid() {
        TWindowFixture fixture;
        // The layout is stored under the item's set and the set is then cleared, so only the
        // window choosing the set itself can bring this layout back.
        TGridLayouts::SetGridLayoutSet("Environment Variables");
        TGridLayouts::StoreGridLayout("dbGridBaseline",
                                      {{"value", "Value", 90, true}, {"name", "Name", 70, true}},
                                      {"name", true});
        TGridLayouts::SetGridLayoutSet("");
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idEnvironmentVariables);
        window.CreateBaseline();
        TDataGrid* grid = window.BaselineGridOf(idEnvironmentVariables);
        // The created baseline is loaded into the grid with the stored columns (value first, 90
        // wide) and the stored sort.
        QCOMPARE(grid->model()->rowCount(), 4);
        const std::vector<TColumnLayout> columns = grid->Columns();
        QCOMPARE(columns.size(), std::size_t(2));
        QCOMPARE(columns[0].field, std::string("value"));
        QCOMPARE(columns[0].width, 90);
        QCOMPARE(grid->Sort(), (TGridSort{"name", true}));
        QCOMPARE(Column(*grid->Table(), "name"),
                 (std::vector<std::string>{"TEMP", "HOME", "B", "A"}));
    }

    void viewSettingsAreWrittenAtOnceAndExitAsksFirst() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        // Returns -1 when the key or the value is missing, so an unwritten setting fails the
        // comparisons below.
        const auto stored = [&](const char* name) {
            auto key = TRegistryKey::Open(fixture.registry, TRootKey::CurrentUser,
                                          "Software\\Driftscope", false);
            return key && key->ValueExists(name) ? key->ReadInteger(name) : -1;
        };
        window.Command(TCommand::Toolbar)->trigger();
        QCOMPARE(stored("showToolBar"), 0);
        QVERIFY(!window.findChild<QToolBar*>("tbGeneral")->isVisible());
        window.Command(TCommand::ToolbarCaptions)->trigger();
        QCOMPARE(stored("showToolBarCaptions"), 1);
        window.Command(TCommand::NavigationTree)->trigger();
        QCOMPARE(stored("showNavigation"), 0);
        window.Command(TCommand::AlignRight)->trigger();
        // Align Right is stored as the integer 4 under the value name the code writes.
        QCOMPARE(stored("navigationAlignmet"), 4);

        // The queued mrNo keeps the window open; with no answer queued, the second Exit closes it.
        fixture.ui.answers.push_back(mrNo);
        window.Command(TCommand::Exit)->trigger();
        QVERIFY(window.isVisible());
        QCOMPARE(fixture.ui.shown.back().text, std::string("Close Driftscope?"));
        QCOMPARE(fixture.ui.shown.back().promptNumber, 1);
        window.Command(TCommand::Exit)->trigger();
        QVERIFY(!window.isVisible());
    }

    void commandBarButtonsCarryTheirCommand() {
        TWindowFixture fixture;
        QFrame bar;
        // The tag 2 on the frame is the role that the colour checks below depend on.
        bar.setProperty("tag", 2);
        QAction first("First");
        QAction second("Second");
        QAction third("Third");
        int triggered = 0;
        QObject::connect(&second, &QAction::triggered, [&] { ++triggered; });
        AddCommandButton(&bar, &first, TButtonAlignment::Right);
        TPanelButton* button = AddCommandButton(&bar, &second, TButtonAlignment::Right);
        AddCommandButton(&bar, &third, TButtonAlignment::Left);
        auto* layout = bar.layout();
        // The left-aligned button goes to layout index 0, and each later right-aligned button is
        // placed left of the earlier ones, so Second lands before First.
        QCOMPARE(static_cast<TPanelButton*>(layout->itemAt(0)->widget())->Label()->text(),
                 QString("Third"));
        QCOMPARE(static_cast<TPanelButton*>(layout->itemAt(2)->widget())->Label()->text(),
                 QString("Second")); // placed left of the first right-aligned one
        // The button is as wide as its caption's advance plus 20 pixels.
        QCOMPARE(button->width(), button->Label()->fontMetrics().horizontalAdvance("Second") + 20);
        QCOMPARE(button->palette().color(QPalette::Window), QColor(255, 255, 255));
        QCOMPARE(button->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        bar.show();
        button->setFocus();
        // Space on the focused button triggers its action exactly once. The button follows the
        // action afterwards: disabling the action disables the button, and a new action text shows
        // in its label.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(triggered, 1);
        second.setEnabled(false);
        QVERIFY(!button->isEnabled());
        second.setText("Longer caption");
        QCOMPARE(button->Label()->text(), QString("Longer caption"));
    }
};

DRIFTSCOPE_GUI_TEST(MainWindowTest);

#include "main_window_test.moc"
