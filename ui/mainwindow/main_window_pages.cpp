// The main window's item pages: one view per page, the page shown with its baseline
// selector, and the model's news about pages, baselines, views and the report.
#include "ui/mainwindow/main_window.h"

#include "base/options.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "reports/grid_layouts.h"
#include "ui/application/theme.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window_parts.h"
#include "ui/mainwindow/navigation.h"
#include "ui/widgets/data_grid.h"
#include "values/text_utilities.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabWidget>

namespace driftscope {

using main_window_parts::Text;

// Creates the view for page `id` and inserts both its tab and its `views_` entry at `id`, so a
// view's index always equals its page id. The report's tab starts hidden and the report gets no
// tree node. A custom item's node position is its id less `FirstCustomId()`.
void TfrmMain::AddPage(std::int32_t id) {
    auto* view =
        new TItemView(model_, id, pages_, [this](TCommand command) { return Command(command); });
    const TItem* item = model_.Catalogue().FindById(id);
    const bool report = TItemCatalogue::Current().IsReport(id);
    const QString caption =
        report ? Text(TItemCatalogue::ReportPage().caption) : Text(item ? item->name : "");
    const QIcon icon(TQtTheme::Icon(item == nullptr ? 0 : TItemCatalogue::Current().IconOf(*item)));
    pages_->insertTab(id, view, icon, caption);
    pages_->setTabVisible(id, !report && showTabs_);
    views_.insert(views_.begin() + id, view);
    // Each of the four grids that exist gets the view menu on right-click and the item details on
    // double-click, except the report's grid 3.
    for (int g = 0; g < 4; ++g) {
        TDataGrid* grid = view->Grid(g);
        if (grid == nullptr) {
            continue;
        }
        if (report && g == 3) {
            continue; // the report's header lines: no view menu, no details
        }
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { viewCommands_->ShowViewMenu(grid, at); });
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid] { viewCommands_->ShowItem(grid); });
    }
    const TItemDescriptor* kind = TItemCatalogue::Current().FindById(id);
    // For this look, command states are re-evaluated whenever grid 0's current row changes or its
    // model is reset.
    if (kind != nullptr && kind->look == TViewLook::RowFileChecked) {
        TDataGrid* grid = view->Grid(0);
        const auto update = [this] { ApplyCommandRules(); };
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, update);
        connect(grid->model(), &QAbstractItemModel::modelReset, this, update);
    }
    if (TDataGrid* baseline = view->BaselineGrid()) {
        baseline->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(baseline, &QWidget::customContextMenuRequested, this,
                [this, baseline](const QPoint& at) { ShowBaselineMenu(baseline, at); });
        connect(baseline, &QAbstractItemView::doubleClicked, this,
                [this, baseline] { viewCommands_->ShowItem(baseline); });
    }
    if (report) {
        return;
    }
    if (item != nullptr && item->isCustom) {
        customTree_->AddItemNode(id, id - TItemCatalogue::Current().FirstCustomId());
    } else {
        generalTree_->AddItemNode(id);
    }
    // Pages added after the window was first shown get their heights and theme here.
    if (shownOnce_) {
        view->SetInitialHeights(pages_->height());
        TQtTheme::ApplyTheme(view);
    }
}

// Returns null for any id outside `views_`, including -1.
TItemView* TfrmMain::ViewOf(std::int32_t id) const {
    return id >= 0 && id < static_cast<std::int32_t>(views_.size())
               ? views_[static_cast<std::size_t>(id)]
               : nullptr;
}

TDataGrid* TfrmMain::CurrentGridOf(std::int32_t id) const {
    const TItemView* view = ViewOf(id);
    return view != nullptr ? view->CurrentGrid() : nullptr;
}

TDataGrid* TfrmMain::BaselineGridOf(std::int32_t id) const {
    const TItemView* view = ViewOf(id);
    return view != nullptr ? view->BaselineGrid() : nullptr;
}

void TfrmMain::SaveGridLayouts(std::int32_t id) {
    if (TItemView* view = ViewOf(id)) {
        view->SaveGridLayouts();
    }
}

// Brings page `id` to the front and updates the status panels, the item's command, the baseline
// selector and the layout set name. The page being left has its layouts saved only if a layout set
// is named, the page is not the report and the page actually changes.
void TfrmMain::ShowItemPage(std::int32_t id) {
    TItemView* view = ViewOf(id);
    if (view == nullptr) {
        return;
    }
    if (!TTextUtilities::Trim(TGridLayouts::GridLayoutSet()).empty() &&
        !TItemCatalogue::Current().IsReport(shownPage_) && shownPage_ >= 0 && id != shownPage_) {
        SaveGridLayouts(shownPage_);
    }
    // Restores the old value rather than false, because this is also called from inside
    // `NodeSelected`, which must keep its guard set.
    const bool wasSelecting = selecting_;
    selecting_ = true;
    pages_->setCurrentIndex(id);
    selecting_ = wasSelecting;
    shownPage_ = id;
    std::string setName;
    if (const TItem* item = model_.Catalogue().FindById(id)) {
        panels_[0]->setText(Text(TWindowState::ViewPanelText(model_, id)));
        panels_[1]->setText(Text(TWindowState::BaselinesPanelText(model_, id)));
        setName = item->name;
        if (QAction* command = itemCommands_[id]) {
            command->setChecked(true);
        }
    }
    FillBaselineSelector();
    // An id with no item sets an empty layout set name.
    TGridLayouts::SetGridLayoutSet(setName);
    ApplyCommandRules();
    // An item shown for the first time is collected (and again each time with the option).
    TItem* item = model_.Catalogue().FindById(id);
    // An item is collected the first time it is shown, and on every show when the auto-refresh
    // option is on.
    if (item != nullptr && (!item->currentLoaded || (Services().options != nullptr &&
                                                     Services().options->autoRefreshCurrent))) {
        view->ConfigureGrids(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model_.RefreshItem(id, nullptr);
        QApplication::restoreOverrideCursor();
    }
}

// Builds the "Baseline:" selector the first time it is needed. After that, it moves the selector
// into the shown view's option bar and refills it from the model, or leaves it hidden for pages
// without baselines. The list's signals are blocked during the refill and restored to their
// earlier state.
void TfrmMain::FillBaselineSelector() {
    if (selector_ == nullptr) {
        selector_ = new QWidget(this);
        selector_->setObjectName("pnlBaselineSelector");
        auto* row = new QHBoxLayout(selector_);
        row->setContentsMargins(0, 0, 4, 0);
        row->addWidget(new QLabel("  Baseline:", selector_));
        selectorList_ = new QComboBox(selector_);
        selectorList_->setObjectName("cbxBaselines");
        selectorList_->setMinimumWidth(180);
        row->addWidget(selectorList_);
        connect(selectorList_, &QComboBox::activated, this, [this](int index) {
            // Choosing an entry selects the node with that caption, which loads it.
            QTreeWidgetItem* node = TreeOf(shownPage_)->ItemNode(shownPage_);
            const QString caption = selectorList_->itemText(index);
            // Captions are matched without regard to case, and the first match wins.
            for (int c = 0; node != nullptr && c < node->childCount(); ++c) {
                if (node->child(c)->text(0).compare(caption, Qt::CaseInsensitive) == 0) {
                    TreeOf(shownPage_)->setCurrentItem(node->child(c));
                    break;
                }
            }
        });
    }
    selector_->hide();
    const bool block = selectorList_->blockSignals(true);
    selectorList_->clear();
    TItemView* view = ViewOf(shownPage_);
    if (view != nullptr && view->BaselineOptionBar() != nullptr &&
        TItemCatalogue::Current().HasBaselines(shownPage_)) {
        QFrame* bar = view->BaselineOptionBar();
        if (selector_->parentWidget() != bar) {
            selector_->setParent(bar);
            static_cast<QBoxLayout*>(bar->layout())->insertWidget(0, selector_);
            TQtTheme::ApplyTheme(selector_);
        }
        int selected = -1;
        for (const std::string& caption : model_.BaselineSelector(shownPage_, selected)) {
            selectorList_->addItem(Text(caption));
        }
        // An index of -1 from the model leaves no entry current.
        selectorList_->setCurrentIndex(selected);
        selector_->show();
    }
    selectorList_->blockSignals(block);
}

// Collects the shown item again under a progress window. An unknown id is ignored.
void TfrmMain::RefreshShownItem() {
    const std::int32_t id = shownPage_;
    if (model_.Catalogue().FindById(id) == nullptr) {
        return;
    }
    TfrmProgress::Run(this, true, [&](TProgress& progress) { model_.RefreshItem(id, &progress); });
    UpdateCommandStates();
}

// Every view after the new one is renumbered. Inserting at 5 into 8 views gives the views at 6 and
// 7 the ids 6 and 7.
void TfrmMain::PageAdded(std::int32_t id) {
    AddPage(id);
    AddItemCommand(id);
    for (std::size_t page = static_cast<std::size_t>(id) + 1; page < views_.size(); ++page) {
        views_[page]->SetId(static_cast<std::int32_t>(page));
    }
}

// Takes down page `id` before the model drops it. The selector is moved back to the window first,
// because it is a child of this view's bar and would be destroyed with it. The tab is removed with
// signals blocked, and the node and the item command are deleted.
void TfrmMain::PageRemoving(std::int32_t id) {
    TItemView* view = ViewOf(id);
    if (view == nullptr) {
        return;
    }
    // The page's tables go with it: its grids let go of them first.
    for (int g = 0; g < 4; ++g) {
        if (TDataGrid* grid = view->Grid(g)) {
            grid->SetTable(nullptr);
        }
    }
    if (view->BaselineGrid() != nullptr) {
        view->BaselineGrid()->SetTable(nullptr);
    }
    if (selector_ != nullptr && selector_->parentWidget() == view->BaselineOptionBar()) {
        selector_->setParent(this);
        selector_->hide();
    }
    const bool block = pages_->blockSignals(true);
    pages_->removeTab(id);
    pages_->blockSignals(block);
    views_.erase(views_.begin() + id);
    view->deleteLater();
    delete TreeOf(id)->ItemNode(id);
    if (QAction* command = itemCommands_[id]) {
        itemCommands_.erase(id);
        delete command;
    }
    if (shownPage_ == id) {
        shownPage_ = -1;
    }
}

// Runs after the view at `id` is gone and renumbers the views from `id` on. Command tags above
// `id` move down by one: removing 7 turns tags 8 and 9 into 7 and 8. The shown page shifts the
// same way.
void TfrmMain::PageRemoved(std::int32_t id) {
    for (std::size_t page = static_cast<std::size_t>(id); page < views_.size(); ++page) {
        views_[page]->SetId(static_cast<std::int32_t>(page));
    }
    customTree_->ShiftIds(id);
    std::map<std::int32_t, QAction*> shifted;
    for (const auto& [tag, command] : itemCommands_) {
        const std::int32_t newTag = tag > id ? tag - 1 : tag;
        command->setData(newTag);
        shifted[newTag] = command;
    }
    itemCommands_ = std::move(shifted);
    if (shownPage_ > id) {
        --shownPage_;
    }
}

// The tree's baseline children are relisted only if the item has a node. The selector and status
// are updated only for the shown page.
void TfrmMain::BaselinesChanged(std::int32_t id) {
    if (TNavigationTree* tree = TreeOf(id); tree->ItemNode(id) != nullptr) {
        tree->ListBaselines(id);
    }
    if (id == shownPage_) {
        FillBaselineSelector();
        UpdateStatusBaselines();
    }
}

// Redraws the item's view, refills the selector for the shown page, and repaints both trees.
void TfrmMain::ViewChanged(std::int32_t id) {
    if (TItemView* view = ViewOf(id)) {
        view->Render();
    }
    if (id == shownPage_) {
        FillBaselineSelector();
    }
    generalTree_->viewport()->update();
    customTree_->viewport()->update();
}

void TfrmMain::ReportChanged() {
    if (TItemView* report = ViewOf(TItemCatalogue::Current().ReportId())) {
        report->Render();
    }
}

} // namespace driftscope
