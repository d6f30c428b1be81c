#include "ui/mainwindow/main_window.h"

#include "actions/launch_manager.h"
#include "actions/system_checks.h"
#include "app/report_runs.h"
#include "base/configuration.h"
#include "base/desktop.h"
#include "base/diagnostics.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "reports/grid_layouts.h"
#include "ui/application/theme.h"
#include "ui/customitems/custom_item_wizard.h"
#include "ui/customitems/custom_items_window.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/about_window.h"
#include "ui/mainwindow/cleanup_commands.h"
#include "ui/mainwindow/command_table.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/navigation.h"
#include "ui/options/options_window.h"
#include "ui/widgets/data_grid.h"
#include "values/text_utilities.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace driftscope {

namespace {

using C = TCommand;

bool ReadViewSetting(const char* name, bool defaultValue) {
    return TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, Services().SettingsPath(),
                                          defaultValue, name);
}

void WriteViewSetting(const char* name, bool value) {
    TRegistryValues::WriteBoolValue(TRootKey::CurrentUser, Services().SettingsPath(), value, name);
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A link label: underlined while the mouse is over it, if enabled. One that stands for a
// command is enabled with it and triggers it.
class TLinkLabel final : public QLabel {
public:
    TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setCursor(Qt::PointingHandCursor);
    }
    TLinkLabel(const QString& text, QAction* command, QWidget* parent) : TLinkLabel(text, parent) {
        setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, this, &QWidget::setEnabled);
        onClick = [command] { command->trigger(); };
    }
    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent*) override { SetUnderline(isEnabled()); }
    void leaveEvent(QEvent*) override { SetUnderline(false); }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (isEnabled() && onClick) {
            onClick();
        }
    }

private:
    void SetUnderline(bool on) {
        QFont f = font();
        f.setUnderline(on);
        setFont(f);
    }
};

} // namespace

TfrmMain::TfrmMain(TMainModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
    setObjectName("frmMain");
    showNavigation_ = ReadViewSetting("showNavigation", true);
    showTabs_ = ReadViewSetting("showTabs", true);
    showToolBar_ = ReadViewSetting("showToolBar", true);
    alignment_ = TRegistryValues::ReadIntegerValue(TRootKey::CurrentUser, Services().SettingsPath(),
                                                   3, "navigationAlignmet") == 4
                     ? 4
                     : 3;
    BuildCommands();
    viewCommands_ = new TViewCommands(*this, model_);
    new TCleanupCommands(*this, model_); // a child of the window
    BuildMenus();
    BuildToolbars();

    auto* area = new QWidget(this);
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(10, 10, 10, 10);
    mainSplitter_ = new QSplitter(Qt::Horizontal, area);
    mainSplitter_->setChildrenCollapsible(false);
    areaLayout->addWidget(mainSplitter_);
    navigation_ = BuildNavigation();
    pages_ = new TPageControl(mainSplitter_);
    pages_->setDocumentMode(true);
    mainSplitter_->addWidget(navigation_);
    mainSplitter_->addWidget(pages_);
    mainSplitter_->setStretchFactor(1, 1);
    mainSplitter_->setSizes({239, 800});
    setCentralWidget(area);

    // Pages in page order: the general items, the report, then the custom items.
    for (std::int32_t id = 0; id < model_.PageCount(); ++id) {
        AddPage(id);
    }
    BuildStatusBar();
    TQtTheme::ApplyTheme(this);

    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        // A tab chosen by the user selects its item's node, which shows the item.
        if (!selecting_ && index >= 0 && index != shownPage_ && index != idReport) {
            SelectItemNode(index);
        }
    });
    for (TNavigationTree* tree : {generalTree_, customTree_}) {
        connect(tree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* node) { NodeSelected(node); });
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, this,
                [this, tree](const QPoint& at) { ShowNavigationMenu(tree, at); });
    }
    SetToolbarsVisible(showToolBar_);
    SetToolbarCaptions(ReadViewSetting("showToolBarCaptions", false));
    SetTabsVisible(showTabs_);
    AlignNavigation(alignment_);
    SetNavigationVisible(showNavigation_);
    model_.AddObserver(this);
    if (!Services().CommandLineMode()) {
        connect(&timer_, &QTimer::timeout, this, &TfrmMain::Tick);
        timer_.start(1000);
    }
    Tick();
    resize(1024, 720);
}

TfrmMain::~TfrmMain() {
    model_.RemoveObserver(this);
}

QAction* TfrmMain::Command(TCommand command) const {
    return commands_[static_cast<std::size_t>(command)];
}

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

TCommandContext TfrmMain::CommandContext() const {
    TCommandContext context;
    context.model = &model_;
    context.shownPage = shownPage_;
    context.itemNodeSelected = itemNodeSelected_;
    context.rowFileMissing = viewCommands_ != nullptr && viewCommands_->RowFileMissing();
    return context;
}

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

void TfrmMain::ApplyCommandRules() {
    const TCommandContext context = CommandContext();
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        ApplyCommandRule(static_cast<TCommand>(i), context);
    }
}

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
    auto* alignGroup = new QActionGroup(this);
    alignGroup->addAction(Command(C::AlignLeft));
    alignGroup->addAction(Command(C::AlignRight));
    Connect(C::AlignLeft, [this] { AlignNavigation(3); });
    Connect(C::AlignRight, [this] { AlignNavigation(4); });
    itemGroup_ = new QActionGroup(this);
}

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

void TfrmMain::AddItemCommand(std::int32_t id) {
    const TItem* item = model_.Catalogue().FindById(id);
    if (item == nullptr) {
        return;
    }
    auto* action =
        new QAction(TQtTheme::Icon(TIconManager::ItemIconIndex(*item)), Text(item->name), this);
    action->setToolTip(Text(item->name));
    action->setData(id);
    action->setCheckable(true);
    itemGroup_->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, action] { SelectItemNode(action->data().toInt()); });
    itemCommands_[id] = action;
    if (item->isCustom) {
        customBar_->addAction(action);
        customMenu_->addAction(action);
    } else {
        generalBar_->addAction(action);
        generalMenu_->addAction(action);
    }
}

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
    customRow->addWidget(
        new TLinkLabel("Create", Command(C::CreateCustomItem), customTree_->parentWidget()));
    customRow->addWidget(new QLabel("|", customTree_->parentWidget()));
    customRow->addWidget(
        new TLinkLabel("Delete", Command(C::DeleteCustomItem), customTree_->parentWidget()));
    split->setSizes({420, 160});
    return pane;
}

void TfrmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    const std::array<std::pair<int, Qt::Alignment>, 4> panels{{{230, Qt::AlignLeft},
                                                               {125, Qt::AlignHCenter},
                                                               {250, Qt::AlignHCenter},
                                                               {175, Qt::AlignLeft}}};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString("stbPanel%1").arg(i));
        label->setFixedWidth(panels[i].first);
        label->setAlignment(panels[i].second | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label);
        panels_[i] = label;
    }
}

void TfrmMain::AddPage(std::int32_t id) {
    auto* view =
        new TItemView(model_, id, pages_, [this](TCommand command) { return Command(command); });
    const TItem* item = model_.Catalogue().FindById(id);
    const QString caption = id == idReport ? QString("Report") : Text(item ? item->name : "");
    const QIcon icon(TQtTheme::Icon(item == nullptr ? 0 : TIconManager::ItemIconIndex(*item)));
    pages_->insertTab(id, view, icon, caption);
    pages_->setTabVisible(id, id != idReport && showTabs_);
    views_.insert(views_.begin() + id, view);
    for (int g = 0; g < 4; ++g) {
        TDataGrid* grid = view->Grid(g);
        if (grid == nullptr) {
            continue;
        }
        if (id == idReport && g == 3) {
            continue; // the report's header lines: no view menu, no details
        }
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { viewCommands_->ShowViewMenu(grid, at); });
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid] { viewCommands_->ShowItem(grid); });
    }
    if (id == idMostRecentlyUsed) {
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
    if (id == idReport) {
        return;
    }
    if (item != nullptr && item->isCustom) {
        customTree_->AddItemNode(id, id - idFirstCustom);
    } else {
        generalTree_->AddItemNode(id);
    }
    if (shownOnce_) {
        view->SetInitialHeights(pages_->height());
        TQtTheme::ApplyTheme(view);
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    // The navigation pane's width, then the initial heights, once, from the main area's
    // client height.
    const int total = mainSplitter_->width();
    mainSplitter_->setSizes(alignment_ == 4 ? QList<int>{total - 239, 239}
                                            : QList<int>{239, total - 239});
    FitNavigation();
    const int height = std::max(200, pages_->height() - 30);
    for (TItemView* view : views_) {
        view->SetInitialHeights(height);
    }
    if (shownPage_ < 0) {
        SelectItemNode(idSystemInformation);
    }
}

TNavigationTree* TfrmMain::TreeOf(std::int32_t id) const {
    return id > idMostRecentlyUsed ? customTree_ : generalTree_;
}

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

int TfrmMain::BaselineCount(std::int32_t id) const {
    return model_.BaselineCount(id);
}

QString TfrmMain::StatusText(int panel) const {
    return panels_[static_cast<std::size_t>(panel)]->text();
}

void TfrmMain::ShowOptions() {
    SaveGridLayouts(shownPage_);
    const std::string baselines = Services().options->folders.baselines;
    TfrmOptions dialog(this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok || dialog.ThemeReset()) {
        ApplyOptions(ok && Services().options->folders.baselines != baselines);
    }
}

void TfrmMain::ApplyOptions(bool baselinesMoved) {
    TQtTheme::ApplyTheme(this);
    // The selected theme's stored layouts apply to every grid.
    for (TItemView* view : views_) {
        if (view != nullptr) {
            view->ConfigureGrids(true);
        }
    }
    model_.RewriteTimeTexts();
    if (baselinesMoved) {
        model_.ReloadAllBaselines();
    }
    generalTree_->viewport()->update();
    customTree_->viewport()->update();
    pages_->update();
    FitNavigation();
}

void TfrmMain::FitNavigation() {
    const int needed = std::max(generalTree_->FittingWidth(), customTree_->FittingWidth());
    QList<int> sizes = mainSplitter_->sizes();
    const int pane = alignment_ == 4 ? 1 : 0;
    if (sizes.size() != 2 || sizes[pane] >= needed) {
        return;
    }
    sizes[1 - pane] = std::max(0, sizes[1 - pane] - (needed - sizes[pane]));
    sizes[pane] = needed;
    mainSplitter_->setSizes(sizes);
}

void TfrmMain::SaveGridLayouts(std::int32_t id) {
    if (TItemView* view = ViewOf(id)) {
        view->SaveGridLayouts();
    }
}

void TfrmMain::ShowItemPage(std::int32_t id) {
    TItemView* view = ViewOf(id);
    if (view == nullptr) {
        return;
    }
    if (!TTextUtilities::Trim(TGridLayouts::GridLayoutSet()).empty() && shownPage_ != idReport &&
        shownPage_ >= 0 && id != shownPage_) {
        SaveGridLayouts(shownPage_);
    }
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
    TGridLayouts::SetGridLayoutSet(setName);
    ApplyCommandRules();
    // An item shown for the first time is collected (and again each time with the option).
    TItem* item = model_.Catalogue().FindById(id);
    if (item != nullptr && (!item->currentLoaded || (Services().options != nullptr &&
                                                     Services().options->autoRefreshCurrent))) {
        view->ConfigureGrids(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model_.RefreshItem(id, nullptr);
        QApplication::restoreOverrideCursor();
    }
}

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

void TfrmMain::NodeSelected(QTreeWidgetItem* node) {
    if (node == nullptr || selecting_ || closing_) {
        return;
    }
    selecting_ = true;
    try {
        const std::int32_t id = TNavigationTree::IdOf(node);
        const int baseline = TNavigationTree::BaselineOf(node);
        if (id == idServices && !TSystemChecks::IsWindowsNT()) {
            // Services exist only on the NT family: the page shown stays, and so does its node.
            TMessageDialog::ShowMessageDialog(
                TItemCommands::NotAvailableText("Services",
                                                TSystemLocations::OperatingSystemName()),
                TMsgKind::Warning, mbOK, mrOk);
            generalTree_->setCurrentItem(
                TreeOf(shownPage_) == generalTree_ ? generalTree_->ItemNode(shownPage_) : nullptr);
            selecting_ = false;
            return;
        }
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
    generalTree_->viewport()->update();
    customTree_->viewport()->update();
}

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
        TItemManager::HasBaselines(shownPage_)) {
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
        selectorList_->setCurrentIndex(selected);
        selector_->show();
    }
    selectorList_->blockSignals(block);
}

void TfrmMain::UpdateStatusBaselines() {
    if (model_.Catalogue().FindById(shownPage_) != nullptr) {
        panels_[1]->setText(Text(TWindowState::BaselinesPanelText(model_, shownPage_)));
    }
}

void TfrmMain::Tick() {
    panels_[2]->setText(Text(TDateTimeUtilities::FormatDateTimeText(TDateTimeUtilities::Now())));
    panels_[3]->setText(
        Text(TWindowState::MemoryPanelText(TDiagnostics::ApplicationMemoryUsageKB())));
}

void TfrmMain::CreateBaseline() {
    const std::int32_t id = shownPage_;
    if (!TItemManager::HasBaselines(id)) {
        return;
    }
    // The baseline grid gets its columns and order before its first baseline is loaded.
    const TItem* item = model_.Catalogue().FindById(id);
    if (TItemView* view = ViewOf(id); view != nullptr && item != nullptr && !item->baselineLoaded) {
        view->ConfigureGrids(false);
    }
    bool created = false;
    TfrmProgress::Run(this, true,
                      [&](TProgress& progress) { created = model_.CreateBaseline(id, &progress); });
    if (created) {
        // The new baseline is loaded: select its node.
        QTreeWidgetItem* node = TreeOf(id)->ItemNode(id);
        for (int c = 0; node != nullptr && c < node->childCount(); ++c) {
            if (TWindowState::IsLoadedBaseline(model_, id, node->child(c)->text(0).toStdString())) {
                TreeOf(id)->setCurrentItem(node->child(c));
                break;
            }
        }
    }
    UpdateStatusBaselines();
}

void TfrmMain::DeleteBaseline() {
    const std::int32_t id = shownPage_;
    TNavigationTree* tree = TreeOf(id);
    QTreeWidgetItem* node = tree->currentItem();
    if (node == nullptr || TNavigationTree::IdOf(node) != id) {
        return;
    }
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
    tree->setEnabled(false);
    const TBaselineNode target = state->baselines[static_cast<std::size_t>(baseline)];
    const bool deleted = model_.DeleteBaseline(id, target);
    tree->setEnabled(true);
    if (deleted) {
        tree->setCurrentItem(tree->ItemNode(id));
        NodeSelected(tree->ItemNode(id));
    }
    tree->setFocus();
    UpdateStatusBaselines();
}

void TfrmMain::DeleteBaselines() {
    const std::int32_t id = shownPage_;
    const TItem* item = model_.Catalogue().FindById(id);
    const TItemViewState* state = model_.View(id);
    if (item == nullptr || state == nullptr || !TItemManager::HasBaselines(id)) {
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

void TfrmMain::DeleteAllBaselines() {
    if (model_.DeleteAllBaselines(nullptr)) {
        if (QTreeWidgetItem* node = TreeOf(shownPage_)->ItemNode(shownPage_)) {
            TreeOf(shownPage_)->setCurrentItem(node);
            NodeSelected(node);
        }
    }
    UpdateStatusBaselines();
}

void TfrmMain::ShowReportLayout(bool report) {
    navigation_->setVisible(!report && showNavigation_);
    pages_->tabBar()->setVisible(!report && showTabs_);
    generalBar_->setVisible(!report && showToolBar_);
    customBar_->setVisible(!report && showToolBar_);
    viewMenu_->menuAction()->setVisible(!report);
    toolsMenu_->menuAction()->setVisible(!report);
}

void TfrmMain::CompareBaseline() {
    const std::int32_t id = shownPage_;
    if (id == idReport) {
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
        for (const TBaselineNode& b : state->baselines) {
            if (TWindowState::IsLoadedBaseline(model_, id, b.caption)) {
                baseline = &b;
            }
        }
    }
    if (baseline == nullptr) {
        return;
    }
    const TBaselineNode chosen = *baseline;
    SaveGridLayouts(id);
    ShowReportLayout(true);
    TItemView* report = ViewOf(idReport);
    report->SetReportIcon(TIconManager::ItemIconIndex(*item));
    pages_->setTabIcon(idReport, QIcon(TQtTheme::Icon(TIconManager::ItemIconIndex(*item))));
    ShowItemPage(idReport);
    int result = -1;
    TfrmProgress::Run(this, true, [&](TProgress& progress) {
        result = model_.CompareItem(id, &chosen, &progress, true);
    });
    report->ConfigureGrids(true);
    report->Render();
    report->SetInitialHeights(std::max(200, pages_->height() - 30));
    report->SetReportHeaderFont(TQtTheme::Font(Services().Theme().panelHeaderFont));
    if (result < 0) {
        TMessageDialog::ShowMessageDialog("Invalid or incomplete comparisons (1):\r\n\r\n" +
                                              item->name,
                                          TMsgKind::Warning, mbOK, mrOk);
        CloseReport();
    }
}

void TfrmMain::CloseReport() {
    const std::int32_t compared = model_.Report().comparedItem;
    model_.CloseReport();
    ShowReportLayout(false);
    if (compared >= 0) {
        SelectItemNode(compared);
    }
    ApplyCommandRules();
}

void TfrmMain::SetNavigationBusy(const QString& caption) {
    const bool busy = !caption.isEmpty();
    navigationCaption_->setText(busy ? caption : QString(" Navigation"));
    navigationBody_->setVisible(!busy);
    mainSplitter_->handle(1)->setVisible(!busy);
    menuBar()->setEnabled(!busy);
}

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
        SelectItemNode(idSystemInformation);
    }
}

void TfrmMain::RefreshShownItem() {
    const std::int32_t id = shownPage_;
    if (model_.Catalogue().FindById(id) == nullptr) {
        return;
    }
    TfrmProgress::Run(this, true, [&](TProgress& progress) { model_.RefreshItem(id, &progress); });
    UpdateCommandStates();
}

void TfrmMain::UpdateCommandStates() {
    const std::int32_t id = shownPage_;
    if (model_.Catalogue().FindById(id) != nullptr) {
        itemNodeSelected_ = TNavigationTree::BaselineOf(TreeOf(id)->currentItem()) < 0;
    }
    ApplyCommandRules();
}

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

void TfrmMain::ExpandAll(bool expand) {
    TNavigationTree* tree = TWindowState::ActsOnCustomTree(shownPage_) ? customTree_ : generalTree_;
    if (expand) {
        tree->expandAll();
    } else {
        tree->collapseAll();
    }
}

void TfrmMain::CopyView(bool current, bool baseline) {
    QApplication::clipboard()->setText(
        Text(TReportRuns::ClipboardText(model_, shownPage_, current, baseline)));
}

void TfrmMain::ShowBaselineMenu(TDataGrid* grid, const QPoint& at) {
    const std::int32_t id = shownPage_;
    QMenu menu;
    if (TItemManager::HasBaselines(id)) {
        menu.addAction(Command(C::CompareBaseline));
        menu.addSeparator();
        auto* group = new QActionGroup(&menu);
        QTreeWidgetItem* node = TreeOf(id)->ItemNode(id);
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

void TfrmMain::ShowNavigationMenu(TNavigationTree* tree, const QPoint& at) {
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

void TfrmMain::SetNavigationVisible(bool visible) {
    showNavigation_ = visible;
    Command(C::NavigationTree)->setChecked(visible);
    navigation_->setVisible(visible);
    if (visible) {
        AlignNavigation(alignment_);
    }
    WriteViewSetting("showNavigation", visible);
}

void TfrmMain::SetTabsVisible(bool visible) {
    showTabs_ = visible;
    Command(C::NavigationTabs)->setChecked(visible);
    const std::int32_t shown = shownPage_;
    pages_->setVisible(false);
    for (int i = 0; i < pages_->count(); ++i) {
        pages_->setTabVisible(i, visible && i != idReport);
    }
    pages_->tabBar()->setVisible(visible);
    pages_->setVisible(true);
    if (shown >= 0) {
        ShowItemPage(shown);
    }
    WriteViewSetting("showTabs", visible);
}

void TfrmMain::SetToolbarsVisible(bool visible) {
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

void TfrmMain::Exit() {
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closing asks first (Exit and the window's close box alike); only Yes closes.
    if (!closing_) {
        if (TMessageDialog::ShowMessageDialog("Close " + Services().title + "?",
                                              TMsgKind::Confirmation, mbYes | mbNo, mrYes,
                                              1) != mrYes) {
            event->ignore();
            return;
        }
        SaveGridLayouts(shownPage_);
        closing_ = true;
        setEnabled(false);
    }
    SaveGridLayouts(shownPage_);
    timer_.stop();
    event->accept();
}

void TfrmMain::PageAdded(std::int32_t id) {
    AddPage(id);
    AddItemCommand(id);
    for (std::size_t page = static_cast<std::size_t>(id) + 1; page < views_.size(); ++page) {
        views_[page]->SetId(static_cast<std::int32_t>(page));
    }
}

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

void TfrmMain::BaselinesChanged(std::int32_t id) {
    if (TNavigationTree* tree = TreeOf(id); tree->ItemNode(id) != nullptr) {
        tree->ListBaselines(id);
    }
    if (id == shownPage_) {
        FillBaselineSelector();
        UpdateStatusBaselines();
    }
}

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
    if (TItemView* report = ViewOf(idReport)) {
        report->Render();
    }
}

} // namespace driftscope
