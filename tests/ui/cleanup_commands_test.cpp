/*
 * GUI tests for the quarantine window and for the main window's cleanup commands, each run against
 * its own TWindowFixture. The fixture supplies a registry, the working folders and a recorder of
 * shown messages and errors. The main-window tests write registry values or files, select a node
 * in the general tree and trigger Refresh before reading that view's grid. They then select rows,
 * trigger a command and check the registry, the files and the recorded messages. The quarantine
 * test writes its files in the form TQuarantine::NativeForm gives, so its names and extensions
 * hold for either form.
 */
#include "../support/item_ids.h"
#include "actions/quarantine.h"
#include "gui_tests.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/quarantine/quarantine_window.h"
#include "ui/widgets/data_grid.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

using namespace driftscope;
using driftscope::gui_test::TWindowFixture;

namespace {

// The key holding the three values written for the Run view; after Refresh the view shows one row
// per value.
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Quarantine files of both categories, in this system's form.
void WriteQuarantineFiles(const TApplicationOptions& options) {
    // The quarantine folder may not exist yet in a fresh fixture, so it is created before any file
    // is written into it.
    const std::filesystem::path folder = options.folders.quarantine;
    std::filesystem::create_directories(folder);
    const TQuarantineForm form = TQuarantine::NativeForm();
    // {B2} is written before {B1}, and the window is expected to list {B1} first. The toolbar file
    // belongs to the other category and must not show in the helper-objects window.
    for (const auto& [item, id] :
         {std::pair{"Browser Helper Objects", "{B2}"}, std::pair{"Browser Helper Objects", "{B1}"},
          std::pair{"Browser Toolbars", "{T1}"}}) {
        const std::filesystem::path file = folder / TQuarantine::FileName(item, id, form);
        // The temporary stream closes at the end of the statement, so each file is complete before
        // any window reads the folder.
        std::ofstream(file, std::ios::binary)
            << TQuarantine::FileText(id, "name", "/srv/none.so", "/srv/none.so",
                                     TQuarantine::RegistrationFile(file.string()), form);
    }
}

// Column-0 texts of the top-level items in order, so that a whole list can be compared in one
// step.
QStringList Captions(const QTreeWidget* list) {
    QStringList captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        captions << list->topLevelItem(i)->text(0);
    }
    return captions;
}

} // namespace

class CleanupCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void listsItsCategoryAndEnablesCommandsOnlyWithACheck() {
        TWindowFixture fixture;
        WriteQuarantineFiles(fixture.options);
        const QString ext = TQuarantine::Extension(TQuarantine::NativeForm());
        // The window lists only files starting with the given prefix, so the toolbar window sees
        // just its one file.
        TfrmQuarantine toolbars(nullptr, "Browser Toolbars_", "Browser Toolbars");
        QCOMPARE(Captions(toolbars.List()), QStringList{"Browser Toolbars_{T1}" + ext});

        TfrmQuarantine window(nullptr, "Browser Helper Objects_", "Browser Helper Objects");
        QTreeWidget* list = window.List();
        QCOMPARE(Captions(list), (QStringList{"Browser Helper Objects_{B1}" + ext,
                                              "Browser Helper Objects_{B2}" + ext}));
        QCOMPARE(list->headerItem()->text(0), QString("Quarantine File"));
        // With nothing checked, both Restore and Delete are disabled; checking any one row enables
        // them.
        QVERIFY(!window.RestoreCommand()->isEnabled());
        QVERIFY(!window.DeleteCommand()->isEnabled());
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QVERIFY(window.RestoreCommand()->isEnabled());
        QVERIFY(window.DeleteCommand()->isEnabled());
        QAction* invert = list->findChild<QAction*>("actInvertSelection");
        QAction* selectAll = list->findChild<QAction*>("actSelectAll");
        QVERIFY(invert != nullptr && selectAll != nullptr);
        // Invert flips every check: row 0 goes from unchecked to checked, and row 1 from checked
        // to unchecked.
        invert->trigger();
        QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
        // Select All checks both rows, and Invert then clears both, so the commands follow checks
        // made through the list actions too.
        selectAll->trigger();
        invert->trigger();
        QVERIFY(!window.RestoreCommand()->isEnabled());

        // The shown entry: its path from the working folders' base, and its text.
        list->setCurrentItem(list->topLevelItem(0));
        // The full path of the {B1} file, used for the tooltip check and for the deletion check.
        const std::string path = (std::filesystem::path(fixture.options.folders.quarantine) /
                                  ("Browser Helper Objects_{B1}" + ext.toStdString()))
                                     .string();
        // The label shows the path from the working folders' base ("quarantine/…"), while the
        // tooltip carries the full path.
        QCOMPARE(window.ContentLabel()->text(),
                 QString::fromStdString((std::filesystem::path("quarantine") /
                                         ("Browser Helper Objects_{B1}" + ext.toStdString()))
                                            .string()));
        QCOMPARE(window.ContentLabel()->toolTip(), QString::fromStdString(path));
        // The memo starts with a comment header: "REM" for the .bat form, "###" for the other.
        QVERIFY(window.Memo()->toPlainText().startsWith(ext == ".bat" ? "REM Quarantined"
                                                                      : "### Quarantined"));

        // Delete the checked entry: its file goes, the list is filled again.
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        window.DeleteCommand()->trigger();
        QVERIFY(!std::filesystem::exists(path));
        QCOMPARE(Captions(list), QStringList{"Browser Helper Objects_{B2}" + ext});
        // The memo is emptied because the entry it showed no longer exists.
        QVERIFY(window.Memo()->toPlainText().isEmpty());
    }

    void deleteOnTheRunViewRemovesOnlyTheSelectedValues() {
        TWindowFixture fixture;
        // Three values with the same data under the current user's Run key; only their names
        // differ.
        for (const char* name : {"one", "two", "three"}) {
            fixture.registry.WriteValue(TRootKey::CurrentUser, kRun,
                                        TRegValue::FromString(name, "/usr/bin/x"));
        }
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The view is filled by Refresh, so the node is selected first and the grid is read only
        // afterwards.
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idRun));
        window.Command(TCommand::Refresh)->trigger();
        TDataGrid* grid = window.CurrentGridOf(idRun);
        QCOMPARE(grid->model()->rowCount(), 3);
        // No selection: nothing, not even a question.
        grid->clearSelection();
        window.Command(TCommand::DeleteEntries)->trigger();
        QVERIFY(fixture.ui.shown.empty());
        // Two rows: the question, the backups, two values gone, the view refreshed.
        grid->selectionModel()->select(grid->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.Command(TCommand::DeleteEntries)->trigger();
        // One recorded message, the confirmation question; the deletion still went ahead, as the
        // row and value counts show.
        QCOMPARE(fixture.ui.shown.size(), std::size_t(1));
        QVERIFY(fixture.ui.errors.empty());
        QCOMPARE(grid->model()->rowCount(), 1);
        const auto left = fixture.registry.EnumValues(TRootKey::CurrentUser, kRun);
        QVERIFY(left.Ok());
        QCOMPARE(left.value.size(), std::size_t(1));
        // The backups folder exists after the deletion, so backups are written as part of
        // deleting.
        QVERIFY(std::filesystem::exists(fixture.options.folders.backups));
    }

    void tempDeletionFollowsTheRecycleBinBox() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Runs twice on one window, first with the box checked (trash) and then unchecked (delete
        // for good), each time with its own file.
        for (const bool toTrash : {true, false}) {
            const std::string name = toTrash ? "to-trash.tmp" : "for-good.tmp";
            // The file is written before Refresh so that the grid lists it.
            std::ofstream(fixture.root / "temp" / name) << "x";
            window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idTemp));
            window.Command(TCommand::Refresh)->trigger();
            // The box is set after Refresh and before deleting, and the deletion follows its state
            // at that moment.
            auto* box = window.ViewOf(idTemp)->findChild<QCheckBox*>("chkUseRecycleBin");
            QVERIFY(box != nullptr);
            box->setChecked(toTrash);
            TDataGrid* grid = window.CurrentGridOf(idTemp);
            grid->clearSelection();
            // Rows are matched by the end of the "name" field because the row order is not known.
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                TDataTable* table = grid->Table();
                table->MoveTo(row);
                if (table->AsString("name").ends_with(name)) {
                    grid->selectionModel()->select(grid->model()->index(row, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
                }
            }
            // Exactly one selected row, so only the target file is affected.
            QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
            window.Command(TCommand::DeleteEntries)->trigger();
            QVERIFY(!std::filesystem::exists(fixture.root / "temp" / name));
            // With the box checked the file lands in the fixture's Trash files folder; without it,
            // it is gone from both places.
            QCOMPARE(std::filesystem::exists(fixture.root / "share" / "Trash" / "files" / name),
                     toTrash);
            // A file the fixture keeps in its temp folder; its survival shows that only the
            // selected row was deleted.
            QVERIFY(std::filesystem::exists(fixture.root / "temp" / "left-over.tmp"));
        }
        QVERIFY(fixture.ui.errors.empty());
    }

    void selectNonexistentSelectsTheMissingFilesRows() {
        TWindowFixture fixture;
        const std::string key =
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\txt";
        // One value points at a file that exists in the fixture, the other at a path that does
        // not.
        const std::string here = (fixture.root / "temp" / "left-over.tmp").string();
        fixture.registry.WriteValue(TRootKey::CurrentUser, key, TRegValue::FromString("a", here));
        fixture.registry.WriteValue(TRootKey::CurrentUser, key,
                                    TRegValue::FromString("b", "/gone/b.txt"));
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idMostRecentlyUsed));
        window.Command(TCommand::Refresh)->trigger();
        TDataGrid* grid = window.CurrentGridOf(idMostRecentlyUsed);
        QCOMPARE(grid->model()->rowCount(), 2);
        // Only rows whose file is missing get selected, so exactly one row is expected.
        window.Command(TCommand::SelectNonexistent)->trigger();
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        // The grid's table is moved to the selected row to read its "file" field.
        grid->Table()->MoveTo(rows[0].row());
        QCOMPARE(grid->Table()->AsString("file"), std::string("/gone/b.txt"));
    }

    void quarantineFromTheHelperObjectsView() {
        TWindowFixture fixture;
        const std::string server = (fixture.root / "helper.so").string();
        std::ofstream(server) << "x";
        // A complete registration: a class with a display name, a server path pointing at a real
        // file, and an entry under the helper-objects key naming the class.
        fixture.registry.WriteValue(TRootKey::ClassesRoot, "CLSID\\{B1}",
                                    TRegValue::FromString("", "Helper"));
        fixture.registry.WriteValue(TRootKey::ClassesRoot, "CLSID\\{B1}\\InprocServer32",
                                    TRegValue::FromString("", server));
        fixture.registry.WriteValue(TRootKey::LocalMachine,
                                    std::string(TQuarantine::kHelperObjectsKey) + "\\{B1}",
                                    TRegValue::FromDword("NoExplorer", 1));
        TfrmMain window(*fixture.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.GeneralTree()->setCurrentItem(
            window.GeneralTree()->ItemNode(idBrowserHelperObjects));
        window.Command(TCommand::Refresh)->trigger();
        TDataGrid* grid = window.CurrentGridOf(idBrowserHelperObjects);
        QCOMPARE(grid->model()->rowCount(), 1);
        grid->selectRow(0);
        // Quarantine writes a file named from the category and the class id, removes the
        // registration, and refreshes the view, so the grid ends empty.
        window.Command(TCommand::Quarantine)->trigger();
        QVERIFY(fixture.ui.errors.empty());
        QCOMPARE(grid->model()->rowCount(), 0); // refreshed: unregistered
        const auto file =
            std::filesystem::path(fixture.options.folders.quarantine) /
            TQuarantine::FileName("Browser Helper Objects", "{B1}", TQuarantine::NativeForm());
        QVERIFY(std::filesystem::exists(file));
        // The success message uses the class's display name, "Helper".
        QCOMPARE(fixture.ui.shown.back().text,
                 std::string("Browser object 'Helper' has been successfully quarantined."));
    }
};

DRIFTSCOPE_GUI_TEST(CleanupCommandsTest);
#include "cleanup_commands_test.moc"
