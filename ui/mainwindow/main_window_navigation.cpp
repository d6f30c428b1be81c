// The main window's navigation pane: the two trees, the selected node shown, the
// pane's look and place, and creating and deleting custom items from it.
#include "ui/mainwindow/main_window.h"

#include "actions/system_checks.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "ui/application/theme.h"
#include "ui/customitems/custom_item_wizard.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window_parts.h"
#include "ui/mainwindow/navigation.h"
#include "values/text_utilities.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTabWidget>

#include <functional>

namespace driftscope {

using C = TCommand;
using main_window_parts::WriteViewSetting;

namespace {

// A link label: underlined while the mouse is over it, if enabled. One that stands for a
// command is enabled with it and triggers it.
class TLinkLabel final : public QLabel {
public:
    // Shows the pointing-hand cursor whether or not the label is enabled.
    TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setCursor(Qt::PointingHandCursor);
    }
    // The label's enabled state follows the command's from then on, and a click triggers the
    // command.
    TLinkLabel(const QString& text, QAction* command, QWidget* parent) : TLinkLabel(text, parent) {
        setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, this, &QWidget::setEnabled);
        onClick = [command] { command->trigger(); };
    }
    // Left empty, a click does nothing. Labels built without a command set it themselves.
    std::function<void()> onClick;

protected:
    // The underline appears on hover only while the label is enabled, and it is always cleared on
    // leave.
    void enterEvent(QEnterEvent*) override { SetUnderline(isEnabled()); }
    void leaveEvent(QEvent*) override { SetUnderline(false); }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (isEnabled() && onClick) {
            onClick();
        }
    }

private:
    // Works on a copy of the current font, so only the underline changes.
    void SetUnderline(bool on) {
        QFont f = font();
        f.setUnderline(on);
        setFont(f);
    }
};

} // namespace

// Builds the navigation pane. The header holds an icon, the caption that `SetNavigationBusy`
// rewrites, and an Align link. Below it, a vertical splitter holds the General tree over the
// Custom tree.
QWidget* TfrmMain::BuildNavigation() {
    auto* pane = new QWidget(mainSplitter_);
    pane->setObjectName("pnlNavigation");
    pane->setMinimumWidth(120);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header = TDialogParts::SmallHeader(pane);
    auto* headerRow = static_cast<QHBoxLayout*>(header->layout());
    auto* icon = new QLabel(header);
    icon->setPixmap(TQtTheme::Icon(iiSystem));
    headerRow->addWidget(icon);
    navigationCaption_ = new QLabel(" Navigation", header);
    headerRow->addWidget(navigationCaption_);
    headerRow->addStretch(1);
    auto* align = new TLinkLabel("Align", header);
    align->setObjectName("lblAlign");
    // The Align link has no command, so its click is set here: it opens the two alignment commands
    // in a menu just below the label.
    align->onClick = [this, align] {
        QMenu menu;
        menu.addAction(Command(C::AlignLeft));
        menu.addAction(Command(C::AlignRight));
        menu.exec(align->mapToGlobal(QPoint(0, align->height())));
    };
    headerRow->addWidget(align);
    layout->addWidget(header);

    auto* split = new QSplitter(Qt::Vertical, pane);
    split->setChildrenCollapsible(false);
    navigationBody_ = split;
    layout->addWidget(split, 1);
    // Builds one titled box in the splitter and stores its tree through the reference argument. It
    // returns the sub-header row, so links can be added to the right of the title.
    const auto part = [&](const QString& title, TNavigationTree*& tree, const QString& name) {
        auto* box = new QWidget(split);
        box->setMinimumHeight(16);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        auto* sub = new QFrame(box);
        TQtTheme::SetTag(sub, prSubHeader);
        sub->setFixedHeight(22);
        auto* row = new QHBoxLayout(sub);
        row->setContentsMargins(0, 0, 6, 0);
        row->addWidget(new QLabel(title, sub));
        row->addStretch(1);
        boxLayout->addWidget(sub);
        tree = new TNavigationTree(model_, name, box);
        boxLayout->addWidget(tree, 1);
        return row;
    };
    part("  General", generalTree_, "treeViewGeneralNavigation");
    QHBoxLayout* customRow = part("  Custom", customTree_, "treeViewCustomNavigation");
    // The Create and Delete links are enabled together with their commands.
    customRow->addWidget(
        new TLinkLabel("Create", Command(C::CreateCustomItem), customTree_->parentWidget()));
    customRow->addWidget(new QLabel("|", customTree_->parentWidget()));
    customRow->addWidget(
        new TLinkLabel("Delete", Command(C::DeleteCustomItem), customTree_->parentWidget()));
    // The starting split is 420 for General and 160 for Custom. The splitter cannot collapse
    // either box, and each box is at least 16 high.
    split->setSizes({420, 160});
    return pane;
}

// Ids at or above `ReportId()` belong to the Custom tree, and that includes the report id itself.
// Every lower id belongs to the General tree.
TNavigationTree* TfrmMain::TreeOf(std::int32_t id) const {
    return id >= TItemCatalogue::Current().ReportId() ? customTree_ : generalTree_;
}

// If the node is already current, `setCurrentItem` would change nothing, so `NodeSelected` is
// called directly; otherwise the selection change leads there. Focus moves only to a visible tree.
// An id without a node is ignored.
void TfrmMain::SelectItemNode(std::int32_t id) {
    TNavigationTree* tree = TreeOf(id);
    QTreeWidgetItem* node = tree->ItemNode(id);
    if (node == nullptr) {
        return;
    }
    if (tree->currentItem() == node) {
        NodeSelected(node);
    } else {
        tree->setCurrentItem(node);
    }
    if (tree->isVisible()) {
        tree->setFocus();
    }
}

// Shows the page of the chosen node and, for a baseline child, loads that baseline. `selecting_`
// stops re-entry from the selection changes this makes, and it is reset even after an exception,
// which the handler reports.
void TfrmMain::NodeSelected(QTreeWidgetItem* node) {
    if (node == nullptr || selecting_ || closing_) {
        return;
    }
    selecting_ = true;
    try {
        const std::int32_t id = TNavigationTree::IdOf(node);
        const int baseline = TNavigationTree::BaselineOf(node);
        const TItemDescriptor* kind = TItemCatalogue::Current().FindById(id);
        if (kind != nullptr && kind->needsWindowsNt && !TSystemChecks::IsWindowsNT()) {
            // Services exist only on the NT family: the page shown stays, and so does its node.
            TMessageDialog::ShowMessageDialog(
                TItemCommands::NotAvailableText("Services",
                                                TSystemLocations::OperatingSystemName()),
                TMsgKind::Warning, mbOK, mrOk);
            // The General tree goes back to the shown page's node, or to none if that page is on
            // the Custom tree. `selecting_` is still set, so any `NodeSelected` this causes
            // returns at the guard.
            generalTree_->setCurrentItem(
                TreeOf(shownPage_) == generalTree_ ? generalTree_->ItemNode(shownPage_) : nullptr);
            selecting_ = false;
            return;
        }
        // True only when the item node itself was chosen.
        itemNodeSelected_ = baseline < 0;
        ShowItemPage(id);
        if (baseline >= 0) {
            const TItemViewState* state = model_.View(id);
            if (state != nullptr && baseline < static_cast<int>(state->baselines.size())) {
                if (TItemView* view = ViewOf(id); view != nullptr && view->BaselineGrid()) {
                    const TItem* item = model_.Catalogue().FindById(id);
                    if (item != nullptr && !item->baselineLoaded) {
                        view->ConfigureGrids(false);
                    }
                }
                const TBaselineNode chosen = state->baselines[static_cast<std::size_t>(baseline)];
                // Loaded with a wait cursor and no progress window.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                model_.LoadBaselineNode(id, chosen, nullptr);
                QApplication::restoreOverrideCursor();
                FillBaselineSelector();
            }
        }
        ApplyCommandRules();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    selecting_ = false;
    // Both trees are repainted, since the page or baseline shown may change how their nodes are
    // drawn.
    generalTree_->viewport()->update();
    customTree_->viewport()->update();
}

// Widens the navigation pane to the wider tree's fitting width and takes the difference from the
// other pane, never below 0. With sizes {150, 850}, alignment left and needed 200, the result is
// {200, 800}. Nothing changes if the pane is already wide enough.
void TfrmMain::FitNavigation() {
    const int needed = std::max(generalTree_->FittingWidth(), customTree_->FittingWidth());
    QList<int> sizes = mainSplitter_->sizes();
    // With right alignment (4), the navigation pane is the splitter's second widget.
    const int pane = alignment_ == 4 ? 1 : 0;
    if (sizes.size() != 2 || sizes[pane] >= needed) {
        return;
    }
    sizes[1 - pane] = std::max(0, sizes[1 - pane] - (needed - sizes[pane]));
    sizes[pane] = needed;
    mainSplitter_->setSizes(sizes);
}

// The pane is realigned on show, so its place matches `alignment_`, and the setting is stored.
void TfrmMain::SetNavigationVisible(bool visible) {
    showNavigation_ = visible;
    Command(C::NavigationTree)->setChecked(visible);
    navigation_->setVisible(visible);
    if (visible) {
        AlignNavigation(alignment_);
    }
    WriteViewSetting("showNavigation", visible);
}

// Shows or hides every tab except the report's, which stays hidden. The pages widget is hidden
// while the tabs change. Afterwards, the page shown before is shown again by id.
void TfrmMain::SetTabsVisible(bool visible) {
    showTabs_ = visible;
    Command(C::NavigationTabs)->setChecked(visible);
    const std::int32_t shown = shownPage_;
    pages_->setVisible(false);
    for (int i = 0; i < pages_->count(); ++i) {
        pages_->setTabVisible(i, visible && !TItemCatalogue::Current().IsReport(i));
    }
    pages_->tabBar()->setVisible(visible);
    pages_->setVisible(true);
    if (shown >= 0) {
        ShowItemPage(shown);
    }
    WriteViewSetting("showTabs", visible);
}

// Any value other than 4 (right) is treated as 3 (left). The pane is moved to that side of the
// splitter, and the two old sizes are written back swapped when aligning right. Extra width on
// resize goes to the page side, not to the pane. The choice is then stored in the user settings.
void TfrmMain::AlignNavigation(int alignment) {
    alignment_ = alignment == 4 ? 4 : 3;
    Command(alignment_ == 4 ? C::AlignRight : C::AlignLeft)->setChecked(true);
    const QList<int> sizes = mainSplitter_->sizes();
    mainSplitter_->insertWidget(alignment_ == 4 ? 1 : 0, navigation_);
    if (sizes.size() == 2) {
        mainSplitter_->setSizes(alignment_ == 4 ? QList<int>{sizes[1], sizes[0]} : sizes);
    }
    mainSplitter_->setStretchFactor(alignment_ == 4 ? 0 : 1, 1);
    mainSplitter_->setStretchFactor(alignment_ == 4 ? 1 : 0, 0);
    TRegistryValues::WriteIntegerValue(TRootKey::CurrentUser, Services().SettingsPath(), alignment_,
                                       "navigationAlignmet");
}

// An empty caption ends the busy state. While busy, the header shows the caption and the trees,
// the splitter handle and the menu bar are out of reach.
void TfrmMain::SetNavigationBusy(const QString& caption) {
    const bool busy = !caption.isEmpty();
    navigationCaption_->setText(busy ? caption : QString(" Navigation"));
    navigationBody_->setVisible(!busy);
    mainSplitter_->handle(1)->setVisible(!busy);
    menuBar()->setEnabled(!busy);
}

// Runs the custom item wizard with navigation locked. A name that is blank after trimming still
// finishes the model's creation, but with no progress window, and the shown page is shown again so
// its status panel text replaces "n/a". Any other name builds the item under a progress window.
// The busy state is cleared even after an exception, and a new item gets its grids, its node
// selected and a wider pane if needed.
void TfrmMain::CreateCustomItem() {
    model_.BeginCreateCustomItem();
    SetNavigationBusy("Creating custom item...");
    panels_[0]->setText(" View: n/a");
    TItem* item = nullptr;
    try {
        const std::string name = TfrmCustomItem::RunCustomItemWizard(this);
        if (TTextUtilities::Trim(name).empty()) {
            model_.FinishCreateCustomItem(name, nullptr); // the end record
            if (shownPage_ >= 0) {
                ShowItemPage(shownPage_);
            }
        } else {
            // The new item is built, gets its page, node and commands, and is collected.
            TfrmProgress::Run(this, false, [&](TProgress& progress) {
                item = model_.FinishCreateCustomItem(name, &progress);
            });
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    SetNavigationBusy({});
    if (item != nullptr) {
        ViewOf(item->id)->ConfigureGrids(true);
        SelectItemNode(item->id);
        FitNavigation();
    }
}

// Only a custom item that is shown, with a current node in the Custom tree, can be deleted. If the
// model refuses, the item's page is shown again.
void TfrmMain::DeleteCustomItem() {
    const std::int32_t id = shownPage_;
    const TItem* item = model_.Catalogue().FindById(id);
    if (item == nullptr || !item->isCustom || customTree_->currentItem() == nullptr) {
        return;
    }
    SetNavigationBusy("Deleting custom item...");
    // The tree's own choice of a node while the item's node goes is not shown.
    selecting_ = true;
    const bool deleted = model_.DeleteCustomItem(id);
    selecting_ = false;
    SetNavigationBusy({});
    if (!deleted) {
        ShowItemPage(id);
        return;
    }
    // The first custom item, else what the general tree has selected.
    if (QTreeWidgetItem* first = customTree_->topLevelItem(0)) {
        const bool block = customTree_->blockSignals(true);
        customTree_->setCurrentItem(first);
        customTree_->blockSignals(block);
        NodeSelected(first);
    } else if (QTreeWidgetItem* general = generalTree_->currentItem()) {
        NodeSelected(general);
    } else {
        SelectItemNode(TItemCatalogue::Current().IdOfPage(TPageKind::SystemInformation));
    }
}

} // namespace driftscope
