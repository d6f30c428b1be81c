// The main window's baseline commands and the comparison report page.
#include "ui/mainwindow/main_window.h"

#include "app/report_runs.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "ui/application/theme.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window_parts.h"
#include "ui/mainwindow/navigation.h"

#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

namespace driftscope {

// Works on the shown page and returns at once for a page whose kind has no baselines. The model
// creates the baseline under a progress window. When that succeeds, the tree moves to the new
// baseline's node, and the status bar is updated either way.
void TfrmMain::CreateBaseline() {
    const std::int32_t id = shownPage_;
    if (!TItemCatalogue::Current().HasBaselines(id)) {
        return;
    }
    // The baseline grid gets its columns and order before its first baseline is loaded.
    const TItem* item = model_.Catalogue().FindById(id);
    if (TItemView* view = ViewOf(id); view != nullptr && item != nullptr && !item->baselineLoaded) {
        view->ConfigureGrids(false);
    }
    bool created = false;
    // The lambda writes `created` by reference, so `created` stays false unless the model reports
    // success.
    TfrmProgress::Run(this, true,
                      [&](TProgress& progress) { created = model_.CreateBaseline(id, &progress); });
    if (created) {
        // The new baseline is loaded: select its node.
        QTreeWidgetItem* node = TreeOf(id)->ItemNode(id);
        // Stops at the first child whose caption the model marks as loaded. Changing the current
        // item is what runs `NodeSelected` for it, the same way `SelectItemNode` relies on it.
        for (int c = 0; node != nullptr && c < node->childCount(); ++c) {
            if (TWindowState::IsLoadedBaseline(model_, id, node->child(c)->text(0).toStdString())) {
                TreeOf(id)->setCurrentItem(node->child(c));
                break;
            }
        }
    }
    UpdateStatusBaselines();
}

// Deletes one baseline of the shown page. If a baseline node is current, that baseline is used; if
// the item node is current, the selector's entry is used. Nothing happens unless the current node
// belongs to the shown page.
void TfrmMain::DeleteBaseline() {
    const std::int32_t id = shownPage_;
    TNavigationTree* tree = TreeOf(id);
    QTreeWidgetItem* node = tree->currentItem();
    if (node == nullptr || TNavigationTree::IdOf(node) != id) {
        return;
    }
    // A negative result means the node is the item node, not a baseline child.
    int baseline = TNavigationTree::BaselineOf(node);
    if (baseline < 0) {
        // On an item node: the baseline the selector shows.
        for (int c = 0; c < node->childCount(); ++c) {
            if (node->child(c)->text(0) == selectorList_->currentText()) {
                baseline = c;
            }
        }
    }
    const TItemViewState* state = model_.View(id);
    if (baseline < 0 || state == nullptr || baseline >= static_cast<int>(state->baselines.size())) {
        return;
    }
    // The tree stays disabled while the model deletes, so no other node can be chosen in the
    // meantime.
    tree->setEnabled(false);
    // Copied by value, so the argument does not point into a list the deletion may change.
    const TBaselineNode target = state->baselines[static_cast<std::size_t>(baseline)];
    const bool deleted = model_.DeleteBaseline(id, target);
    tree->setEnabled(true);
    // `NodeSelected` is called directly as well, so the item page is refreshed even when the item
    // node was already current.
    if (deleted) {
        tree->setCurrentItem(tree->ItemNode(id));
        NodeSelected(tree->ItemNode(id));
    }
    tree->setFocus();
    UpdateStatusBaselines();
}

// Asks once before dropping every baseline of the shown item. For item "Disks" with baselines "A"
// and "B", the listing is "Disks\r\n   A\r\n   B\r\n". The model deletes only on Yes, and Yes is
// the default button.
void TfrmMain::DeleteBaselines() {
    const std::int32_t id = shownPage_;
    const TItem* item = model_.Catalogue().FindById(id);
    const TItemViewState* state = model_.View(id);
    if (item == nullptr || state == nullptr || !TItemCatalogue::Current().HasBaselines(id)) {
        return;
    }
    std::string listing = item->name + "\r\n";
    for (const TBaselineNode& node : state->baselines) {
        listing += "   " + node.caption + "\r\n";
    }
    if (TMessageDialog::ShowMessageDialog("Delete baselines for " + item->name +
                                              "?\r\n\r\nThe following baseline(s) will be "
                                              "deleted:\r\n\r\n" +
                                              listing,
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) == mrYes) {
        model_.DeleteItemBaselines(id);
        NodeSelected(TreeOf(id)->ItemNode(id));
    }
    UpdateStatusBaselines();
}

// Runs without a progress window. On success, the shown page's item node is selected again if it
// has one.
void TfrmMain::DeleteAllBaselines() {
    if (model_.DeleteAllBaselines(nullptr)) {
        if (QTreeWidgetItem* node = TreeOf(shownPage_)->ItemNode(shownPage_)) {
            TreeOf(shownPage_)->setCurrentItem(node);
            NodeSelected(node);
        }
    }
    UpdateStatusBaselines();
}

// Resolves the baseline the same way as `DeleteBaseline`. Here the loop condition stops at the
// first caption match, and nothing is sent if the index is out of range.
void TfrmMain::EmailBaseline() {
    const std::int32_t id = shownPage_;
    const TItemViewState* state = model_.View(id);
    QTreeWidgetItem* node = TreeOf(id)->currentItem();
    if (state == nullptr || node == nullptr || TNavigationTree::IdOf(node) != id) {
        return;
    }
    // A baseline node stands for itself; on the item node, the baseline the selector shows.
    int baseline = TNavigationTree::BaselineOf(node);
    for (int c = 0; baseline < 0 && c < node->childCount(); ++c) {
        if (node->child(c)->text(0) == selectorList_->currentText()) {
            baseline = c;
        }
    }
    if (baseline >= 0 && baseline < static_cast<int>(state->baselines.size())) {
        TReportRuns::EmailBaseline(model_, id,
                                   state->baselines[static_cast<std::size_t>(baseline)]);
    }
}

// The report hides the navigation pane, the tab bar, both toolbars and the View and Tools menus.
// On leaving the report, each pane and bar comes back only if its own setting is on, while the two
// menus always come back.
void TfrmMain::ShowReportLayout(bool report) {
    navigation_->setVisible(!report && showNavigation_);
    pages_->tabBar()->setVisible(!report && showTabs_);
    generalBar_->setVisible(!report && showToolBar_);
    customBar_->setVisible(!report && showToolBar_);
    viewMenu_->menuAction()->setVisible(!report);
    toolsMenu_->menuAction()->setVisible(!report);
}

// Returns null when the item is unknown or no baseline exists. In the second case the user is
// offered a new baseline, and null is still returned, so callers stop there. `CreateBaseline`
// works on `shownPage_`, not on `id`.
const TBaselineNode* TfrmMain::LoadLatestBaseline(std::int32_t id) {
    const TItem* item = model_.Catalogue().FindById(id);
    const TBaselineNode* latest = model_.LatestBaselineNode(id);
    if (item == nullptr) {
        return nullptr;
    }
    if (latest == nullptr) {
        if (TMessageDialog::ShowMessageDialog(
                "There is no baseline of " + item->name + " to compare with.  Create one now?",
                TMsgKind::Confirmation, mbYes | mbNo, mrYes) == mrYes) {
            CreateBaseline();
        }
        return nullptr;
    }
    const TBaselineNode chosen = *latest; // loading lists the baselines again
    // The grids are configured for baselines before the first baseline load, as in
    // `CreateBaseline`.
    if (TItemView* view = ViewOf(id); view != nullptr && !item->baselineLoaded) {
        view->ConfigureGrids(false);
    }
    bool loaded = false;
    TfrmProgress::Run(this, true, [&](TProgress& progress) {
        loaded = model_.LoadBaselineNode(id, chosen, &progress);
    });
    FillBaselineSelector();
    UpdateStatusBaselines();
    // Looked up again after the load instead of reusing `latest`, because loading rebuilt the
    // list.
    return loaded ? model_.LatestBaselineNode(id) : nullptr;
}

// Compares the shown item with a baseline and shows the result on the report page. It uses the
// selected baseline node if one is selected, otherwise the baseline already loaded, otherwise the
// latest one loaded now. A negative result from the model shows a warning and closes the report
// again.
void TfrmMain::CompareBaseline() {
    const std::int32_t id = shownPage_;
    if (TItemCatalogue::Current().IsReport(id)) {
        return;
    }
    const TItem* item = model_.Catalogue().FindById(id);
    QTreeWidgetItem* node = TreeOf(id)->currentItem();
    const TItemViewState* state = model_.View(id);
    if (item == nullptr || state == nullptr) {
        return;
    }
    // The selected baseline node, or on an item node the baseline loaded.
    const TBaselineNode* baseline = nullptr;
    const int selected = TNavigationTree::BaselineOf(node);
    if (selected >= 0 && selected < static_cast<int>(state->baselines.size())) {
        baseline = &state->baselines[static_cast<std::size_t>(selected)];
    } else {
        // There is no break, so if several baselines count as loaded, the last one is used.
        for (const TBaselineNode& b : state->baselines) {
            if (TWindowState::IsLoadedBaseline(model_, id, b.caption)) {
                baseline = &b;
            }
        }
    }
    if (baseline == nullptr) {
        baseline = LoadLatestBaseline(id);
        if (baseline == nullptr) {
            return;
        }
    }
    // A copy, so the pointer handed to `CompareItem` does not depend on the model's list staying
    // put.
    const TBaselineNode chosen = *baseline;
    // The item page's grid layouts are saved before the page is left for the report.
    SaveGridLayouts(id);
    ShowReportLayout(true);
    const std::int32_t reportPage = TItemCatalogue::Current().ReportId();
    TItemView* report = ViewOf(reportPage);
    report->SetReportIcon(TItemCatalogue::Current().IconOf(*item));
    pages_->setTabIcon(reportPage, QIcon(TQtTheme::Icon(TItemCatalogue::Current().IconOf(*item))));
    ShowItemPage(reportPage);
    int result = -1;
    TfrmProgress::Run(this, true, [&](TProgress& progress) {
        result = model_.CompareItem(id, &chosen, &progress, true);
    });
    report->ConfigureGrids(true);
    report->Render();
    // The grids get the page height less 30, with a floor of 200. A 600 pixel page gives 570; a
    // 150 pixel page gives 200.
    report->SetInitialHeights(std::max(200, pages_->height() - 30));
    report->SetReportHeaderFont(TQtTheme::Font(Services().Theme().panelHeaderFont));
    if (result < 0) {
        TMessageDialog::ShowMessageDialog("Invalid or incomplete comparisons (1):\r\n\r\n" +
                                              item->name,
                                          TMsgKind::Warning, mbOK, mrOk);
        CloseReport();
    }
}

// Leaves the report and returns to the item that was compared. `comparedItem` is read before the
// model closes the report, and a negative value means no item node is selected.
void TfrmMain::CloseReport() {
    const std::int32_t compared = model_.Report().comparedItem;
    model_.CloseReport();
    ShowReportLayout(false);
    if (compared >= 0) {
        SelectItemNode(compared);
    }
    ApplyCommandRules();
}

} // namespace driftscope
