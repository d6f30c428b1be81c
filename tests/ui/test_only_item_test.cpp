/*
 * Checks that an item added only for tests through the gadgets catalogue shows up like the
 * built-in items: a tree node, a page, a toolbar button after the other item buttons, and its rows
 * once selected. The rows come from a shared list that cleanup empties after each test.
 */
#include "../support/gadgets_item.h"
#include "gui_tests.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/widgets/data_grid.h"
#include "window_fixture.h"

#include <QAction>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace driftscope;
using driftscope::gui_test::TWindowFixture;

// An item added to the catalogue by one line appears in the window like the others.
class TestOnlyItemTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { test_support::GadgetRows().clear(); }

    void theWindowShowsItsNodePageToolbarButtonAndRows() {
        // The TUse is made before the fixture and window and held for the whole test.
        const TItemCatalogue catalogue = test_support::CatalogueWithGadgets();
        const TItemCatalogue::TUse use(catalogue);
        test_support::GadgetRows() = {{"alpha", "1"}, {"beta", "2"}};
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::int32_t id = catalogue.IdOf("Gadgets");
        QVERIFY(id >= 0);

        QTreeWidgetItem* node = window.GeneralTree()->ItemNode(id);
        QVERIFY(node != nullptr);
        QCOMPARE(node->text(0), QString("Gadgets"));
        QCOMPARE(window.Pages()->tabText(id), QString("Gadgets"));
        // One page per id below FirstCustomId; the report page exists but is hidden.
        QCOMPARE(window.Pages()->count(), int(catalogue.FirstCustomId()));
        QVERIFY(!window.Pages()->isTabVisible(catalogue.ReportId()));

        auto* general = window.findChild<QToolBar*>("tbGeneral");
        QVERIFY(general != nullptr);
        QStringList buttons;
        for (QAction* a : general->actions()) {
            // Only actions carrying data count as item buttons; separators and plain actions are
            // skipped.
            if (!a->isSeparator() && a->data().isValid()) {
                buttons << a->text();
            }
        }
        QCOMPARE(buttons.back(), QString("Gadgets"));

        // Selecting the node opens its page and loads its current data, giving the two rows set
        // above.
        window.SelectItemNode(id);
        QCOMPARE(window.Pages()->currentIndex(), int(id));
        TDataGrid* grid = window.CurrentGridOf(id);
        QVERIFY(grid != nullptr);
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(fixture.catalogue->FindById(id)->currentLoaded);
    }
};

DRIFTSCOPE_GUI_TEST(TestOnlyItemTest);

#include "test_only_item_test.moc"
