/*
 * Connects the main window's clean-up commands to handlers that act on the page being shown. Each
 * handler looks up the shown page's catalogue descriptor and returns quietly when there is none.
 * Otherwise it passes a TCleanupView to the clean-up or quarantine actions. View packs the page's
 * current grid, its table, bookmarks for the selected rows, and callbacks to refresh the item, run
 * work under a progress window and clear the selection.
 */
#include "ui/mainwindow/cleanup_commands.h"

#include "actions/quarantine.h"
#include "app/main_model.h"
#include "base/exception_handler.h"
#include "items/item_catalogue.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/view_commands.h"
#include "ui/quarantine/quarantine_window.h"
#include "ui/widgets/data_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>

#include <algorithm>

namespace driftscope {

TCleanupCommands::TCleanupCommands(IViewHost& window, TMainModel& model)
    : QObject(window.HostWindow()), window_(window), model_(model) {
    window_.Connect(TCommand::DeleteEntries, [this] { Delete(); });
    window_.Connect(TCommand::Backup, [] {
        // The busy callback sets the wait cursor on true and restores it on false. Qt stacks
        // override cursors, so each true needs a matching false.
        TCleanup::BackupRun([](bool busy) {
            if (busy) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
            } else {
                QApplication::restoreOverrideCursor();
            }
        });
    });
    window_.Connect(TCommand::SelectNonexistent, [this] { SelectNonexistent(); });
    window_.Connect(TCommand::Quarantine, [this] { Quarantine(); });
    window_.Connect(TCommand::ViewQuarantine, [this] { ViewQuarantine(); });
}

TCleanupView TCleanupCommands::View(std::int32_t id) {
    TCleanupView view;
    TDataGrid* grid = window_.CurrentGridOf(id);
    // With no grid, table or selection model, an empty view is returned, with no table and no
    // selected rows.
    if (grid == nullptr || grid->Table() == nullptr || grid->selectionModel() == nullptr) {
        return view;
    }
    TDataTable* table = grid->Table();
    view.table = table;
    std::vector<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    // Sorting puts the bookmarks in table order, whatever order the rows were selected in: rows
    // {5, 2} give a bookmark for row 2, then one for row 5. Rows outside the table's record count
    // are dropped.
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
        if (row >= 0 && row < table->RecordCount()) {
            // MoveTo moves the table's cursor so that GetBookmark reads that row; the cursor stays
            // on the last selected row.
            table->MoveTo(row);
            view.selected.push_back(table->GetBookmark());
        }
    }
    view.refresh = [this, id] { model_.RefreshItem(id, nullptr); };
    QWidget* owner = window_.HostWindow();
    view.runWithProgress = [grid, owner](bool cancel, const std::function<void(TProgress&)>& work) {
        // The grid stops repainting while the work runs under the progress window and starts again
        // afterwards.
        grid->setUpdatesEnabled(false);
        TfrmProgress::Run(owner, cancel, work);
        grid->setUpdatesEnabled(true);
    };
    view.clearSelection = [grid] { grid->clearSelection(); };
    return view;
}

void TCleanupCommands::Delete() {
    const std::int32_t id = window_.ShownPage();
    const TItemDescriptor* item = TItemCatalogue::Current().FindById(id);
    if (item == nullptr) {
        return;
    }
    const TCleanupView view = View(id);
    // The descriptor's cleanup kind picks the action; None does nothing.
    switch (item->cleanup) {
    case TCleanupKind::ScheduledTasks:
        TCleanup::DeleteScheduledTasks(view);
        break;
    case TCleanupKind::StartupItems:
        TCleanup::DeleteStartupItems(view);
        break;
    case TCleanupKind::RunValues:
        TCleanup::DeleteRunValues(view);
        break;
    case TCleanupKind::MruValues:
        TCleanup::DeleteMruValues(view);
        break;
    case TCleanupKind::SharedDllValues:
        TCleanup::DeleteSharedDllValues(view);
        break;
    case TCleanupKind::Temp: {
        TItemView* page = window_.ViewOf(id);
        // The Temp page's recycle-bin box is found by its object name. If the page or the box is
        // missing, deletion runs without the recycle bin.
        const auto* box =
            page != nullptr ? page->findChild<QCheckBox*>("chkUseRecycleBin") : nullptr;
        TCleanup::DeleteTemp(view, box != nullptr && box->isChecked());
        break;
    }
    case TCleanupKind::None:
        break;
    }
}

void TCleanupCommands::SelectNonexistent() {
    const std::int32_t id = window_.ShownPage();
    const TItemDescriptor* item = TItemCatalogue::Current().FindById(id);
    TDataGrid* grid = window_.CurrentGridOf(id);
    // Only pages whose descriptor offers the nonexistent selection, and that have a grid with a
    // model, get past here.
    if (item == nullptr || !item->nonexistent.offered || grid == nullptr ||
        grid->model() == nullptr) {
        return;
    }
    const std::vector<int> rows = TCleanup::SelectNonexistent(grid->Table(), id);
    QItemSelection selection;
    const int lastColumn = grid->model()->columnCount() - 1;
    for (const int row : rows) {
        // Each row is selected from column 0 to the last column, so whole rows are marked.
        selection.select(grid->model()->index(row, 0), grid->model()->index(row, lastColumn));
    }
    // ClearAndSelect replaces the current selection, so an empty row list leaves nothing selected.
    grid->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TCleanupCommands::Quarantine() {
    const std::int32_t id = window_.ShownPage();
    const TItemDescriptor* item = TItemCatalogue::Current().FindById(id);
    // Pages without a quarantine name neither quarantine nor show a quarantine.
    if (item != nullptr && !item->quarantineName.empty()) {
        TQuarantine::QuarantineObjects(id, View(id));
    }
}

void TCleanupCommands::ViewQuarantine() {
    const TItemDescriptor* item = TItemCatalogue::Current().FindById(window_.ShownPage());
    if (item != nullptr && !item->quarantineName.empty()) {
        TfrmQuarantine::ShowQuarantine(window_.HostWindow(), item->quarantineName + "_",
                                       item->quarantineName);
    }
}

} // namespace driftscope
