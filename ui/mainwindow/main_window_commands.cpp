// The main window's menus, toolbars and commands: the actions built from the command
// table, their rules applied, the pop-up menus and the commands of the window itself.
#include "ui/mainwindow/main_window.h"

#include "actions/launch_manager.h"
#include "app/report_runs.h"
#include "base/desktop.h"
#include "base/diagnostics.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/options.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "ui/application/theme.h"
#include "ui/customitems/custom_item_wizard.h"
#include "ui/customitems/custom_items_window.h"
#include "ui/mainwindow/about_window.h"
#include "ui/mainwindow/command_table.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window_parts.h"
#include "ui/mainwindow/navigation.h"
#include "ui/options/options_window.h"
#include "ui/widgets/data_grid.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace driftscope {

using C = TCommand;
using main_window_parts::Text;
using main_window_parts::WriteViewSetting;

// Indexed by the command's enum value. Entries are null until BuildCommands has run.
QAction* TfrmMain::Command(TCommand command) const {
    return commands_[static_cast<std::size_t>(command)];
}

// The try/catch hands any exception from a handler to TExceptionHandler, so it does not escape
// Qt's signal dispatch. The rule is applied at once, so the command becomes enabled as soon as it
// has a handler and its rule allows it. Connecting the same command twice adds a second
// connection, and both handlers then run.
void TfrmMain::Connect(TCommand command, std::function<void()> handler) {
    connect(Command(command), &QAction::triggered, this, [handler = std::move(handler)] {
        try {
            handler();
        } catch (...) {
            TExceptionHandler::HandleCurrent();
        }
    });
    connected_[static_cast<std::size_t>(command)] = true;
    ApplyCommandRule(command, CommandContext());
}

// A snapshot of the state that the command table's rules test. During BuildCommands viewCommands_
// is still null, so rowFileMissing is false for those first rules.
TCommandContext TfrmMain::CommandContext() const {
    TCommandContext context;
    context.model = &model_;
    context.shownPage = shownPage_;
    context.itemNodeSelected = itemNodeSelected_;
    context.rowFileMissing = viewCommands_ != nullptr && viewCommands_->RowFileMissing();
    return context;
}

// Visibility and caption only change when the row has a rule for them; otherwise the action keeps
// what BuildCommands gave it.
void TfrmMain::ApplyCommandRule(TCommand command, const TCommandContext& context) {
    const TCommandRow& row = TCommandTable::Row(command);
    QAction* action = Command(command);
    // A command that nobody handles yet stays disabled.
    action->setEnabled(connected_[static_cast<std::size_t>(command)] &&
                       (row.enabledWhen == nullptr || row.enabledWhen(context)));
    if (row.visibleWhen != nullptr) {
        action->setVisible(row.visibleWhen(context));
    }
    if (row.captionWhen != nullptr) {
        action->setText(Text(row.captionWhen(context)));
    }
}

// One context is built for the whole pass, so every rule sees the same state.
void TfrmMain::ApplyCommandRules() {
    const TCommandContext context = CommandContext();
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        ApplyCommandRule(static_cast<TCommand>(i), context);
    }
}

// itemNodeSelected_ is true when the current node in the shown item's tree is not a baseline node
// (BaselineOf below 0). When the shown page is not a catalogue item, the previous value stays.
void TfrmMain::UpdateCommandStates() {
    const std::int32_t id = shownPage_;
    if (model_.Catalogue().FindById(id) != nullptr) {
        itemNodeSelected_ = TNavigationTree::BaselineOf(TreeOf(id)->currentItem()) < 0;
    }
    ApplyCommandRules();
}

// Every action starts disabled and only Connect enables one. Adding each action to the window lets
// its WindowShortcut work even when the action is in no menu or toolbar.
void TfrmMain::BuildCommands() {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const TCommandRow& row = TCommandTable::Row(static_cast<TCommand>(i));
        auto* action = new QAction(Text(TCommandTable::Caption(row, Services().title)), this);
        action->setObjectName(row.objectName);
        action->setShortcut(row.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(row.checkable);
        if (row.icon != iiNone) {
            action->setIcon(TQtTheme::Icon(row.icon));
        }
        action->setEnabled(false);
        addAction(action);
        commands_[i] = action;
    }
    // The commands whose windows live outside the main window are connected when those
    // windows are attached; the view and clean-up commands by their own objects.
    Connect(C::Help,
            [this] { TLaunchManager::OpenHelp(TWindowState::HelpTopic(model_, shownPage_)); });
    Connect(C::HomePage, [] { TLaunchManager::OpenHomePage(); });
    Connect(C::About, [this] {
        TfrmAbout about(this);
        about.exec();
    });
    Connect(C::CloseReport, [this] { CloseReport(); });
    Connect(C::Exit, [this] { Exit(); });
    Connect(C::CopyCurrentView, [this] { CopyView(true, false); });
    Connect(C::CopyBaselineView, [this] { CopyView(false, true); });
    Connect(C::CopyAllViews, [this] { CopyView(true, true); });
    // Copy To Clipboard copies exactly what Copy Current View copies.
    Connect(C::CopyToClipboard, [this] { CopyView(true, false); });
    Connect(C::Refresh, [this] { RefreshShownItem(); });
    Connect(C::NavigationTree,
            [this] { SetNavigationVisible(Command(C::NavigationTree)->isChecked()); });
    Connect(C::NavigationTabs, [this] { SetTabsVisible(Command(C::NavigationTabs)->isChecked()); });
    Connect(C::Toolbar, [this] { SetToolbarsVisible(Command(C::Toolbar)->isChecked()); });
    Connect(C::ToolbarCaptions,
            [this] { SetToolbarCaptions(Command(C::ToolbarCaptions)->isChecked()); });
    Connect(C::CreateBaseline, [this] { CreateBaseline(); });
    Connect(C::DeleteBaseline, [this] { DeleteBaseline(); });
    Connect(C::DeleteBaselines, [this] { DeleteBaselines(); });
    Connect(C::DeleteAllBaselines, [this] { DeleteAllBaselines(); });
    Connect(C::EmailBaseline, [this] { EmailBaseline(); });
    Connect(C::CompareBaseline, [this] { CompareBaseline(); });
    Connect(C::CreateCustomItem, [this] { CreateCustomItem(); });
    Connect(C::DeleteCustomItem, [this] { DeleteCustomItem(); });
    Connect(C::CustomItemsSummary, [this] { TfrmCustomItems::ShowSummary(model_, this); });
    Connect(C::Options, [this] { ShowOptions(); });
    Connect(C::SendFeedback, [] {
        std::vector<std::string> lines;
        TDiagnostics::AppendApplicationInformation(lines);
        TDiagnostics::AppendCommentsSection(lines);
        std::string body;
        for (const std::string& line : lines) {
            body += line + "\r\n";
        }
        TDesktop::SendMail(Services().title + ":FEEDBACK", body, {}, TMaker::kSupportAddress);
    });
    Connect(C::SelectAll, [this] {
        TDataGrid* grid = CurrentGridOf(shownPage_);
        if (grid != nullptr && grid->selectionMode() == QAbstractItemView::ExtendedSelection) {
            grid->selectAll();
        }
    });
    Connect(C::ExpandAll, [this] { ExpandAll(true); });
    Connect(C::CollapseAll, [this] { ExpandAll(false); });
    // The group makes Align Left and Align Right exclusive, so only one of them stays checked.
    auto* alignGroup = new QActionGroup(this);
    alignGroup->addAction(Command(C::AlignLeft));
    alignGroup->addAction(Command(C::AlignRight));
    Connect(C::AlignLeft, [this] { AlignNavigation(3); });
    Connect(C::AlignRight, [this] { AlignNavigation(4); });
    // The item group has to exist before BuildToolbars, because AddItemCommand adds every item
    // action to it.
    itemGroup_ = new QActionGroup(this);
}

// The general, custom and wizards menus kept here are filled or reused later by BuildToolbars and
// AddItemCommand.
void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu("&File");
    file->addAction(Command(C::Export));
    file->addAction(Command(C::CloseReport));
    file->addSeparator();
    file->addAction(Command(C::Exit));
    QMenu* edit = bar->addMenu("&Edit");
    QMenu* copy = edit->addMenu("C&opy To Clipboard");
    copy->addAction(Command(C::CopyCurrentView));
    copy->addAction(Command(C::CopyBaselineView));
    copy->addAction(Command(C::CopyAllViews));
    viewMenu_ = bar->addMenu("&View");
    viewMenu_->addAction(Command(C::Refresh));
    viewMenu_->addAction(Command(C::RefreshAll));
    viewMenu_->addSeparator();
    viewMenu_->addAction(Command(C::NavigationTree));
    viewMenu_->addAction(Command(C::NavigationTabs));
    viewMenu_->addSeparator();
    viewMenu_->addAction(Command(C::Toolbar));
    viewMenu_->addAction(Command(C::ToolbarCaptions));
    viewMenu_->addSeparator();
    generalMenu_ = viewMenu_->addMenu("&General");
    customMenu_ = viewMenu_->addMenu("C&ustom");
    viewMenu_->addSeparator();
    viewMenu_->addAction(Command(C::CustomItemsSummary));
    viewMenu_->addAction(Command(C::Log));
    toolsMenu_ = bar->addMenu("&Tools");
    toolsMenu_->addAction(Command(C::CreateBaseline));
    toolsMenu_->addAction(Command(C::DeleteBaseline));
    toolsMenu_->addAction(Command(C::DeleteBaselines));
    toolsMenu_->addAction(Command(C::DeleteAllBaselines));
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command(C::CompareBaseline));
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command(C::CreateCustomItem));
    toolsMenu_->addAction(Command(C::DeleteCustomItem));
    toolsMenu_->addSeparator();
    // The same wizards menu pops up from the Wizards toolbar button that BuildToolbars adds.
    wizardsMenu_ = toolsMenu_->addMenu(TQtTheme::Icon(TIconManager::WizardIconIndex()), "&Wizards");
    for (const TCommand wizard :
         {C::BaselineWizard, C::RefreshWizard, C::ComparisonWizard, C::ExportWizard}) {
        wizardsMenu_->addAction(Command(wizard));
    }
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command(C::CheckForUpdate));
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command(C::Options));
    QMenu* help = bar->addMenu("&Help");
    help->addAction(Command(C::Help));
    help->addAction(Command(C::HomePage));
    help->addAction(Command(C::SendFeedback));
    help->addSeparator();
    help->addAction(Command(C::About));
}

void TfrmMain::BuildToolbars() {
    generalBar_ = addToolBar("General");
    generalBar_->setObjectName("tbGeneral");
    customBar_ = addToolBar("Custom");
    customBar_->setObjectName("tbCustom");
    for (QToolBar* bar : {generalBar_, customBar_}) {
        bar->setMovable(false);
        bar->setIconSize(QSize(16, 16));
    }
    // Item commands in catalogue order; the general ones first, custom ones follow.
    for (int i = 0; i < model_.Catalogue().Count(); ++i) {
        AddItemCommand(model_.Catalogue().ItemAt(i)->id);
    }
    generalBar_->addSeparator();
    auto* wizards = new QToolButton(generalBar_);
    wizards->setObjectName("btnWizards");
    wizards->setText("Wizards");
    wizards->setIcon(TQtTheme::Icon(TIconManager::WizardIconIndex()));
    wizards->setMenu(wizardsMenu_);
    wizards->setPopupMode(QToolButton::InstantPopup);
    generalBar_->addWidget(wizards);
}

// An id not in the catalogue adds nothing.
void TfrmMain::AddItemCommand(std::int32_t id) {
    const TItem* item = model_.Catalogue().FindById(id);
    if (item == nullptr) {
        return;
    }
    auto* action = new QAction(TQtTheme::Icon(TItemCatalogue::Current().IconOf(*item)),
                               Text(item->name), this);
    action->setToolTip(Text(item->name));
    action->setData(id);
    action->setCheckable(true);
    // The group is exclusive by Qt's default, so only one item action is checked at a time.
    itemGroup_->addAction(action);
    // The id is read from the action's data each time it fires, so a later setData takes effect
    // without reconnecting. Selecting the node is what shows the item.
    connect(action, &QAction::triggered, this,
            [this, action] { SelectItemNode(action->data().toInt()); });
    // A repeated id replaces the map entry, but the earlier action stays in the group, toolbar and
    // menu.
    itemCommands_[id] = action;
    if (item->isCustom) {
        customBar_->addAction(action);
        customMenu_->addAction(action);
    } else {
        generalBar_->addAction(action);
        generalMenu_->addAction(action);
    }
}

void TfrmMain::ShowNavigationMenu(TNavigationTree* tree, const QPoint& at) {
    // The menu lives on the stack and exec blocks until it closes; its entries are the shared
    // actions, so they show the states their rules last set.
    QMenu menu;
    menu.addAction(Command(C::Refresh));
    menu.addSeparator();
    for (const TCommand command :
         {C::CreateBaseline, C::DeleteBaseline, C::DeleteBaselines, C::DeleteAllBaselines}) {
        menu.addAction(Command(command));
    }
    menu.addSeparator();
    menu.addAction(Command(C::CompareBaseline));
    menu.addSeparator();
    menu.addAction(Command(C::CreateCustomItem));
    menu.addAction(Command(C::DeleteCustomItem));
    menu.addAction(Command(C::CustomItemsSummary));
    menu.addSeparator();
    menu.addAction(Command(C::ExpandAll));
    menu.addAction(Command(C::CollapseAll));
    menu.exec(tree->viewport()->mapToGlobal(at));
}

void TfrmMain::ShowBaselineMenu(TDataGrid* grid, const QPoint& at) {
    const std::int32_t id = shownPage_;
    QMenu menu;
    // Baseline entries appear only for an item that has baselines. Each entry is named after a
    // child node of the item's node, and is checked when that baseline is loaded. Picking one
    // makes that child the tree's current node, and the tree's selection handler does the rest.
    if (TItemCatalogue::Current().HasBaselines(id)) {
        menu.addAction(Command(C::CompareBaseline));
        menu.addSeparator();
        // The group is parented to the menu, so it is deleted with the menu when this method
        // returns.
        auto* group = new QActionGroup(&menu);
        QTreeWidgetItem* node = TreeOf(id)->ItemNode(id);
        // A missing item node gives no entries; the menu then holds only Compare Baseline and the
        // separator.
        for (int c = 0; node != nullptr && c < node->childCount(); ++c) {
            QTreeWidgetItem* child = node->child(c);
            QAction* entry = menu.addAction(child->text(0));
            entry->setCheckable(true);
            entry->setChecked(
                TWindowState::IsLoadedBaseline(model_, id, child->text(0).toStdString()));
            group->addAction(entry);
            connect(entry, &QAction::triggered, this,
                    [this, id, child] { TreeOf(id)->setCurrentItem(child); });
        }
    }
    menu.exec(grid->viewport()->mapToGlobal(at));
}

void TfrmMain::CopyView(bool current, bool baseline) {
    QApplication::clipboard()->setText(
        Text(TReportRuns::ClipboardText(model_, shownPage_, current, baseline)));
}

void TfrmMain::ExpandAll(bool expand) {
    // TWindowState decides from the shown page whether the custom tree or the general tree is
    // expanded or collapsed.
    TNavigationTree* tree = TWindowState::ActsOnCustomTree(shownPage_) ? customTree_ : generalTree_;
    if (expand) {
        tree->expandAll();
    } else {
        tree->collapseAll();
    }
}

void TfrmMain::SetToolbarsVisible(bool visible) {
    // Each call also stores the setting, including the call from the constructor that restores it.
    showToolBar_ = visible;
    Command(C::Toolbar)->setChecked(visible);
    generalBar_->setVisible(visible);
    customBar_->setVisible(visible);
    WriteViewSetting("showToolBar", visible);
}

void TfrmMain::SetToolbarCaptions(bool visible) {
    Command(C::ToolbarCaptions)->setChecked(visible);
    for (QToolBar* bar : {generalBar_, customBar_}) {
        bar->setToolButtonStyle(visible ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    WriteViewSetting("showToolBarCaptions", visible);
}

void TfrmMain::ShowOptions() {
    // The shown page's grid layouts are stored first, because ApplyOptions reconfigures every grid
    // from the stored layouts. The baselines folder is copied before the dialog so it can be
    // compared afterwards.
    SaveGridLayouts(shownPage_);
    const std::string baselines = Services().options->folders.baselines;
    TfrmOptions dialog(this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // A theme reset is applied even when the dialog is cancelled; a moved baselines folder only
    // counts when the dialog is accepted.
    if (ok || dialog.ThemeReset()) {
        ApplyOptions(ok && Services().options->folders.baselines != baselines);
    }
}

void TfrmMain::ApplyOptions(bool baselinesMoved) {
    TQtTheme::ApplyTheme(this);
    // The selected theme's stored layouts apply to every grid.
    for (TItemView* view : views_) {
        // Null entries in views_ are skipped.
        if (view != nullptr) {
            view->ConfigureGrids(true);
        }
    }
    model_.RewriteTimeTexts();
    if (baselinesMoved) {
        model_.ReloadAllBaselines();
    }
    // The trees and pages are repainted under the new theme, and the navigation pane is widened
    // again if its nodes now need more room.
    generalTree_->viewport()->update();
    customTree_->viewport()->update();
    pages_->update();
    FitNavigation();
}

} // namespace driftscope
