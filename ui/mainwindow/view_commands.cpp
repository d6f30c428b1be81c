/*
 * Implements the view commands that act on the page the host window shows. The constructor binds
 * each TCommand to a handler through IViewHost::Connect. Most handlers call Target to find the
 * item and grid row, ask TItemCommands for a path or text, and hand that to TLaunchManager or a
 * dialog. Target also moves the grid table's cursor to the grid's current row, so later reads of
 * the table see the row the user picked. ShowViewMenu builds the context menu from the host's
 * shared QActions. ShowItem copies the current row's visible columns into details_ for a TfrmItem
 * window.
 */
#include "ui/mainwindow/view_commands.h"

#include "actions/launch_manager.h"
#include "actions/system_checks.h"
#include "actions/web_search.h"
#include "app/main_model.h"
#include "base/desktop.h"
#include "base/exception_handler.h"
#include "base/file_utilities.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/table_layouts.h"
#include "reports/grid_cells.h"
#include "ui/application/theme.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/item_window.h"
#include "ui/widgets/data_grid.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

namespace driftscope {

TViewCommands::TViewCommands(IViewHost& window, TMainModel& model)
    : QObject(window.HostWindow()), window_(window), model_(model) {
    window_.Connect(TCommand::Explore, [this] { Explore(); });
    window_.Connect(TCommand::CommandPrompt, [this] { CommandPrompt(); });
    window_.Connect(TCommand::Properties, [this] { Properties(); });
    window_.Connect(TCommand::Open, [this] { Open(); });
    window_.Connect(TCommand::RegistryEditor, [this] { RegistryEditor(); });
    window_.Connect(TCommand::TaskManager, [] {
        // Task Manager is launched only on NT systems. Other systems get a warning naming the
        // operating system.
        if (TSystemChecks::IsWindowsNT()) {
            TLaunchManager::OpenTaskManager();
        } else {
            TMessageDialog::ShowMessageDialog(
                TItemCommands::NotAvailableText("Task Manager",
                                                TSystemLocations::OperatingSystemName()),
                TMsgKind::Warning, mbOK, mrOk);
        }
    });
    window_.Connect(TCommand::Services, [] { TLaunchManager::OpenServices(); });
    window_.Connect(TCommand::SystemInformation, [] { TLaunchManager::OpenSystemInformation(); });
    window_.Connect(TCommand::SystemProperties, [] { TLaunchManager::OpenSystemProperties(); });
    window_.Connect(TCommand::AddRemovePrograms, [] { TLaunchManager::OpenAddRemovePrograms(); });
    window_.Connect(TCommand::InternetProperties, [] { TLaunchManager::OpenInternetOptions(); });
    window_.Connect(TCommand::WebSearch, [this] { WebSearch(); });
    window_.Connect(TCommand::InvertSelection, [this] { InvertSelection(); });
}

TCommandTarget TViewCommands::Target() {
    const std::int32_t page = window_.ShownPage();
    const TItemCatalogue& items = TItemCatalogue::Current();
    // On a report page the commands act on the item compared in the report. Otherwise the page
    // number is the item id.
    const std::int32_t id = items.IsReport(page) ? model_.Report().comparedItem : page;
    TCommandTarget target;
    target.item = model_.Catalogue().FindById(id);
    TDataGrid* grid = window_.CurrentGridOf(page);
    if (grid != nullptr && grid->Table() != nullptr) {
        TDataTable* table = grid->Table();
        const int row = grid->currentIndex().row();
        // An empty table's cursor is left alone. If the grid has no valid current row (-1, or past
        // the records), the cursor goes to the first record.
        if (!table->IsEmpty()) {
            if (row >= 0 && row < table->RecordCount()) {
                table->MoveTo(row);
            } else {
                table->First();
            }
        }
        target.table = table;
    }
    if (items.PageOf(page) == TPageKind::SystemInformation) {
        TItemView* view = window_.ViewOf(page);
        // On the system information page, grids 1 and 2 are compared with the target grid, and the
        // matching number is cast to a TInfoGrid. Otherwise infoGrid keeps its default.
        for (int g = 1; g < 3; ++g) {
            if (view != nullptr && view->Grid(g) == grid) {
                target.infoGrid = static_cast<TInfoGrid>(g);
            }
        }
    }
    return target;
}

void TViewCommands::Explore() {
    const std::string path = TItemCommands::ExplorePath(Target());
    // An empty path means the target has nothing to explore, so nothing is launched.
    if (!path.empty()) {
        TLaunchManager::ExploreFolder(path);
    }
}

void TViewCommands::CommandPrompt() {
    const std::string path = TItemCommands::CommandPromptPath(Target());
    if (!path.empty()) {
        TLaunchManager::OpenCommandPrompt(path);
    }
}

void TViewCommands::Properties() {
    const TPropertiesTarget target = TItemCommands::PropertiesPath(Target());
    if (target.path.empty()) {
        return;
    }
    // The target can ask for its folder to be explored instead of a properties dialog.
    if (target.exploreInstead) {
        TLaunchManager::ExploreFolder(target.path);
    } else {
        TFileUtilities::ShowFileProperties(target.path);
    }
}

void TViewCommands::Open() {
    const TCommandTarget target = Target();
    const TItemDescriptor* item = TItemCatalogue::Current().Of(target.item);
    // Items flagged opensInTextEditor open the hosts file through TLaunchManager, whatever row is
    // current.
    if (item != nullptr && item->opensInTextEditor) {
        TLaunchManager::OpenHostsFile();
        return;
    }
    const std::string path = TItemCommands::OpenPath(target);
    if (!path.empty()) {
        TDesktop::OpenFile(path, true);
    }
}

void TViewCommands::RegistryEditor() {
    TMessageDialog::ShowMessageDialog(
        "Using the Registry Editor incorrectly can cause serious problems which may require "
        "you to reinstall your operating system.  Please see Help or press F1 for more "
        "information.",
        TMsgKind::Warning, mbOK, mrOk, 2, "RegistryEditor");
    // The editor opens only after the warning dialog returns. It opens with key text taken from
    // the current target.
    TLaunchManager::OpenRegistryEditor(TItemCommands::RegistryKeyText(Target()));
}

void TViewCommands::WebSearch() {
    TWebSearch::Search(TItemCommands::SearchTerm(Target()));
}

void TViewCommands::InvertSelection() {
    TDataGrid* grid = window_.CurrentGridOf(window_.ShownPage());
    // Only extended-selection grids that have rows can be inverted. Otherwise nothing happens.
    if (grid == nullptr || grid->selectionMode() != QAbstractItemView::ExtendedSelection ||
        grid->model() == nullptr || grid->model()->rowCount() == 0) {
        return;
    }
    QAbstractItemModel* model = grid->model();
    const QItemSelection all(model->index(0, 0),
                             model->index(model->rowCount() - 1, model->columnCount() - 1));
    // The selection spans every cell, and Toggle with Rows flips whole rows. For example, with
    // rows 0 and 2 of four selected, rows 1 and 3 end up selected.
    grid->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TViewCommands::BuildViewMenu(QMenu& menu, TDataGrid* grid) {
    const std::int32_t page = window_.ShownPage();
    const bool onReport = TItemCatalogue::Current().IsReport(page);
    if (grid != nullptr) {
        // Focus moves before the Target call below, which reads the host's current grid.
        grid->setFocus(); // the grid clicked is the target grid
    }
    const TCommandTarget target = Target();
    const std::int32_t id = target.item != nullptr ? target.item->id : -1;
    // Report pages always count as loaded. Otherwise the catalogue is asked, with id -1 when there
    // is no item.
    const bool loaded = onReport || model_.Catalogue().IsCurrentLoaded(id);
    for (const TMenuEntry& entry : TItemCommands::ViewMenu(target, loaded, onReport)) {
        // An empty entry stands for a separator.
        if (!entry) {
            menu.addSeparator();
            continue;
        }
        QAction* action = window_.Command(*entry);
        // The menu's own pictures (Explore's follows the view).
        const int icon = TItemCommands::ViewMenuIcon(*entry, target);
        // The QActions are shared by the host, so each build sets or clears the icon. An icon from
        // an earlier menu is never left in place.
        action->setIcon(icon == iiNone ? QIcon() : QIcon(TQtTheme::Icon(icon)));
        menu.addAction(action);
    }
}

bool TViewCommands::RowFileMissing() {
    try {
        const TItemDescriptor* item = TItemCatalogue::Current().FindById(window_.ShownPage());
        if (item == nullptr || item->look != TViewLook::RowFileChecked) {
            return false;
        }
        const TCommandTarget target = Target();
        if (target.table == nullptr || target.table->IsEmpty()) {
            return false;
        }
        const std::string file = TItemCommands::OpenPath(target);
        // A row with no path counts as missing, as does a path that does not exist.
        return file.empty() || !Services().Files().FileExists(file);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

void TViewCommands::ShowViewMenu(TDataGrid* grid, const QPoint& at) {
    QMenu menu;
    menu.setObjectName("popViewMenu");
    BuildViewMenu(menu, grid);
    // Nothing is shown for an empty menu. exec blocks until the menu closes.
    if (!menu.isEmpty()) {
        menu.exec(grid->viewport()->mapToGlobal(at));
    }
}

TfrmItem* TViewCommands::ShowItem(TDataGrid* grid, bool show) {
    if (grid == nullptr || grid->Table() == nullptr || grid->Table()->IsEmpty()) {
        return nullptr;
    }
    TDataTable& source = *grid->Table();
    const int row = grid->currentIndex().row();
    // Unlike Target, an invalid row leaves the cursor where it already is.
    if (row >= 0 && row < source.RecordCount()) {
        source.MoveTo(row);
    }
    const bool onReport = TItemCatalogue::Current().IsReport(window_.ShownPage());
    const std::int32_t id = onReport ? model_.Report().comparedItem : window_.ShownPage();
    const TItem* item = model_.Catalogue().FindById(id);
    // The baseline role for a baseline row of the report's modified grid.
    int role = grid->Tag();
    // FindField gives a negative index when the table has no such field. In that case the grid's
    // tag stays the role.
    const int side = source.FindField("currentOrBaseline");
    if (side >= 0 && source.AsString(side) == "Baseline") {
        role = gtBaseline;
    }
    std::vector<TItemCommands::TShownColumn> columns;
    const QHeaderView* header = grid->horizontalHeader();
    // Columns are walked in visual order, so the details follow the column order on screen. Hidden
    // columns are skipped, and the logical index is kept with each title.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) {
            continue;
        }
        // The model's sections are the table's fields.
        const QString title = grid->model()->headerData(logical, Qt::Horizontal).toString();
        columns.push_back({logical, title.toStdString()});
    }
    // Each call replaces details_. This object keeps the table that the new window is built on.
    details_ = std::make_unique<TDataTable>("cdsItem");
    TTableLayouts::DefineItemDetailsTable(*details_);
    TItemCommands::FillItemDetails(source, columns, *details_);
    // There is no icon on a report page or for an unknown item.
    const QPixmap icon = onReport || item == nullptr
                             ? QPixmap()
                             : TQtTheme::Icon(TItemCatalogue::Current().IconOf(*item));
    auto* window =
        new TfrmItem(window_.HostWindow(),
                     QString::fromStdString(TItemCommands::ItemDetailsTitle(item, onReport)), icon,
                     *details_, role);
    // The window deletes itself on close only when it is shown modally. When show is false it is
    // returned to the caller instead.
    window->setAttribute(Qt::WA_DeleteOnClose, show);
    if (show) {
        window->exec();
        return nullptr;
    }
    return window;
}

} // namespace driftscope
