#include "ui/mainwindow/main_window.h"

#include "actions/launch_manager.h"
#include "actions/misc_utilities.h"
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
#include "items/item_catalogue.h"
#include "reports/grid_layouts.h"
#include "ui/application/theme.h"
#include "ui/customitems/custom_item_wizard.h"
#include "ui/customitems/custom_items_window.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/about_window.h"
#include "ui/mainwindow/cleanup_commands.h"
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

// A link label: underlined while the mouse is over it, if enabled.
class TLinkLabel final : public QLabel {
public:
    TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setCursor(Qt::PointingHandCursor);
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
        if (!selecting_ && index >= 0 && index != shownPage_ &&
            !TItemCatalogue::Current().IsReport(index)) {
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

QAction* TfrmMain::NewCommand(const QString& name, const QString& caption,
                              const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    commands_[name] = action;
    addAction(action);
    return action;
}

QAction* TfrmMain::Command(const QString& name) const {
    const auto it = commands_.find(name);
    return it != commands_.end() ? it->second : nullptr;
}

void TfrmMain::BuildCommands() {
    const auto on = [this](QAction* action, auto&& handler) {
        connect(action, &QAction::triggered, this, [handler] {
            try {
                handler();
            } catch (...) {
                TExceptionHandler::HandleCurrent();
            }
        });
    };
    // Commands whose windows live outside the main window start disabled; attaching those
    // windows enables them.
    for (const auto& [name, caption, key] :
         std::initializer_list<std::tuple<const char*, const char*, QKeySequence>>{
             {"actExport", "&Export...", QKeySequence(Qt::Key_F12)},
             {"actRefreshAll", "&Refresh All", QKeySequence(Qt::SHIFT | Qt::Key_F5)},
             {"actLog", "&Log...", {}},
             {"actBaselineWizard", "&Baseline Wizard...", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
             {"actRefreshWizard", "&Refresh Wizard...", QKeySequence(Qt::CTRL | Qt::Key_F5)},
             {"actComparisonWizard", "&Comparison Wizard...", QKeySequence(Qt::CTRL | Qt::Key_F8)},
             {"actExportWizard", "&Export Wizard...", QKeySequence(Qt::CTRL | Qt::Key_F12)},
             {"actCheckForUpdate", "C&heck for Update", {}}}) {
        NewCommand(name, caption, key)->setEnabled(false);
    }
    for (const char* wizard :
         {"actBaselineWizard", "actRefreshWizard", "actComparisonWizard", "actExportWizard"}) {
        Command(wizard)->setIcon(TQtTheme::Icon(TIconManager::WizardIconIndex()));
    }
    const std::string title = Services().title;
    on(NewCommand("actHelp", Text(title + " Help..."), QKeySequence(Qt::Key_F1)),
       [this] { TLaunchManager::OpenHelp(TWindowState::HelpTopic(model_, shownPage_)); });
    on(NewCommand("actHomePage", Text(title + " Home Page...")),
       [] { TLaunchManager::OpenHomePage(); });
    on(NewCommand("actAbout", "&About..."), [this] {
        TfrmAbout about(this);
        about.exec();
    });

    on(NewCommand("actCloseReport", "&Close Report"), [this] { CloseReport(); });
    Command("actCloseReport")->setEnabled(false);
    on(NewCommand("actExit", "E&xit"), [this] { Exit(); });
    on(NewCommand("actCopyCurrentView", "&Current View"), [this] { CopyView(true, false); });
    on(NewCommand("actCopyBaselineView", "&Baseline View"), [this] { CopyView(false, true); });
    on(NewCommand("actCopyAllViews", "&All Views"), [this] { CopyView(true, true); });
    on(NewCommand("actCopyToClipboard", "Copy To Clipboard"), [this] { CopyView(true, false); });
    on(NewCommand("actRefresh", "R&efresh", QKeySequence(Qt::Key_F5)),
       [this] { RefreshShownItem(); });
    auto* navigation = NewCommand("actNavigationTree", "&Navigation Tree");
    navigation->setCheckable(true);
    on(navigation, [this, navigation] { SetNavigationVisible(navigation->isChecked()); });
    auto* tabs = NewCommand("actNavigationTabs", "N&avigation Tabs");
    tabs->setCheckable(true);
    on(tabs, [this, tabs] { SetTabsVisible(tabs->isChecked()); });
    auto* toolbar = NewCommand("actToolbar", "&Toolbar");
    toolbar->setCheckable(true);
    on(toolbar, [this, toolbar] { SetToolbarsVisible(toolbar->isChecked()); });
    auto* captions = NewCommand("actToolbarCaptions", "T&oolbar Captions");
    captions->setCheckable(true);
    on(captions, [this, captions] { SetToolbarCaptions(captions->isChecked()); });
    on(NewCommand("actCreateBaseline", "&Create Baseline", QKeySequence(Qt::Key_Insert)),
       [this] { CreateBaseline(); });
    on(NewCommand("actDeleteBaseline", "&Delete Baseline", QKeySequence(Qt::Key_Delete)),
       [this] { DeleteBaseline(); });
    on(NewCommand("actDeleteBaselines", "D&elete Baselines"), [this] { DeleteBaselines(); });
    on(NewCommand("actDeleteAllBaselines", "Dele&te All Baselines"),
       [this] { DeleteAllBaselines(); });
    on(NewCommand("actEmailBaseline", "Email Baseline"), [this] { EmailBaseline(); });
    Command("actEmailBaseline")->setEnabled(false);
    on(NewCommand("actCompareBaseline", "C&ompare Baseline", QKeySequence(Qt::Key_F8)),
       [this] { CompareBaseline(); });
    on(NewCommand("actCreateCustomItem", "Create Custom Item..."), [this] { CreateCustomItem(); });
    on(NewCommand("actDeleteCustomItem", "De&lete Custom Item"), [this] { DeleteCustomItem(); });
    on(NewCommand("actCustomItemsSummary", "&Custom Items Summary..."),
       [this] { TfrmCustomItems::ShowSummary(model_, this); });
    on(NewCommand("actOptions", "O&ptions..."), [this] { ShowOptions(); });
    on(NewCommand("actSendFeedback", "&Send Feedback..."), [] {
        std::vector<std::string> lines;
        TDiagnostics::AppendApplicationInformation(lines);
        TDiagnostics::AppendCommentsSection(lines);
        std::string body;
        for (const std::string& line : lines) {
            body += line + "\r\n";
        }
        TDesktop::SendMail(Services().title + ":FEEDBACK", body, {}, TMaker::kSupportAddress);
    });
    on(NewCommand("actSelectAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A)), [this] {
        TDataGrid* grid = CurrentGridOf(shownPage_);
        if (grid != nullptr && grid->selectionMode() == QAbstractItemView::ExtendedSelection) {
            grid->selectAll();
        }
    });
    on(NewCommand("actExpandAll", "Expand All", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)),
       [this] { ExpandAll(true); });
    on(NewCommand("actCollapseAll", "Collapse All", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)),
       [this] { ExpandAll(false); });
    auto* left = NewCommand("actAlignLeft", "Left");
    auto* right = NewCommand("actAlignRight", "Right");
    auto* alignGroup = new QActionGroup(this);
    for (QAction* a : {left, right}) {
        a->setCheckable(true);
        alignGroup->addAction(a);
    }
    on(left, [this] { AlignNavigation(3); });
    on(right, [this] { AlignNavigation(4); });
    itemGroup_ = new QActionGroup(this);
}

void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu("&File");
    file->addAction(Command("actExport"));
    file->addAction(Command("actCloseReport"));
    file->addSeparator();
    file->addAction(Command("actExit"));
    QMenu* edit = bar->addMenu("&Edit");
    QMenu* copy = edit->addMenu("C&opy To Clipboard");
    copy->addAction(Command("actCopyCurrentView"));
    copy->addAction(Command("actCopyBaselineView"));
    copy->addAction(Command("actCopyAllViews"));
    viewMenu_ = bar->addMenu("&View");
    viewMenu_->addAction(Command("actRefresh"));
    viewMenu_->addAction(Command("actRefreshAll"));
    viewMenu_->addSeparator();
    viewMenu_->addAction(Command("actNavigationTree"));
    viewMenu_->addAction(Command("actNavigationTabs"));
    viewMenu_->addSeparator();
    viewMenu_->addAction(Command("actToolbar"));
    viewMenu_->addAction(Command("actToolbarCaptions"));
    viewMenu_->addSeparator();
    generalMenu_ = viewMenu_->addMenu("&General");
    customMenu_ = viewMenu_->addMenu("C&ustom");
    viewMenu_->addSeparator();
    viewMenu_->addAction(Command("actCustomItemsSummary"));
    viewMenu_->addAction(Command("actLog"));
    toolsMenu_ = bar->addMenu("&Tools");
    toolsMenu_->addAction(Command("actCreateBaseline"));
    toolsMenu_->addAction(Command("actDeleteBaseline"));
    toolsMenu_->addAction(Command("actDeleteBaselines"));
    toolsMenu_->addAction(Command("actDeleteAllBaselines"));
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command("actCompareBaseline"));
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command("actCreateCustomItem"));
    toolsMenu_->addAction(Command("actDeleteCustomItem"));
    toolsMenu_->addSeparator();
    wizardsMenu_ = toolsMenu_->addMenu(TQtTheme::Icon(TIconManager::WizardIconIndex()), "&Wizards");
    for (const char* wizard :
         {"actBaselineWizard", "actRefreshWizard", "actComparisonWizard", "actExportWizard"}) {
        wizardsMenu_->addAction(Command(wizard));
    }
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command("actCheckForUpdate"));
    toolsMenu_->addSeparator();
    toolsMenu_->addAction(Command("actOptions"));
    QMenu* help = bar->addMenu("&Help");
    help->addAction(Command("actHelp"));
    help->addAction(Command("actHomePage"));
    help->addAction(Command("actSendFeedback"));
    help->addSeparator();
    help->addAction(Command("actAbout"));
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
    auto* action = new QAction(TQtTheme::Icon(TItemCatalogue::Current().IconOf(*item)),
                               Text(item->name), this);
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
        menu.addAction(Command("actAlignLeft"));
        menu.addAction(Command("actAlignRight"));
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
    auto* create = new TLinkLabel("Create", customTree_->parentWidget());
    create->setEnabled(Command("actCreateCustomItem")->isEnabled());
    create->onClick = [this] { Command("actCreateCustomItem")->trigger(); };
    deleteLink_ = new TLinkLabel("Delete", customTree_->parentWidget());
    static_cast<TLinkLabel*>(deleteLink_)->onClick = [this] {
        Command("actDeleteCustomItem")->trigger();
    };
    deleteLink_->setEnabled(false);
    customRow->addWidget(create);
    customRow->addWidget(new QLabel("|", customTree_->parentWidget()));
    customRow->addWidget(deleteLink_);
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
        new TItemView(model_, id, pages_, [this](const QString& name) { return Command(name); });
    const TItem* item = model_.Catalogue().FindById(id);
    const bool report = TItemCatalogue::Current().IsReport(id);
    const QString caption =
        report ? Text(TItemCatalogue::ReportPage().caption) : Text(item ? item->name : "");
    const QIcon icon(TQtTheme::Icon(item == nullptr ? 0 : TItemCatalogue::Current().IconOf(*item)));
    pages_->insertTab(id, view, icon, caption);
    pages_->setTabVisible(id, !report && showTabs_);
    views_.insert(views_.begin() + id, view);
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
    if (kind != nullptr && kind->look == TViewLook::RowFileChecked) {
        TDataGrid* grid = view->Grid(0);
        const auto update = [this] { viewCommands_->UpdateRowFileCommands(); };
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
        SelectItemNode(TItemCatalogue::Current().IdOfPage(TPageKind::SystemInformation));
    }
}

TNavigationTree* TfrmMain::TreeOf(std::int32_t id) const {
    return id >= TItemCatalogue::Current().ReportId() ? customTree_ : generalTree_;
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
    if (!TTextUtilities::Trim(TGridLayouts::GridLayoutSet()).empty() &&
        !TItemCatalogue::Current().IsReport(shownPage_) && shownPage_ >= 0 && id != shownPage_) {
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
    viewCommands_->UpdateRowFileCommands();
    TGridLayouts::SetGridLayoutSet(setName);
    deleteLink_->setEnabled(id >= TItemCatalogue::Current().FirstCustomId());
    Command("actDeleteCustomItem")->setVisible(id >= TItemCatalogue::Current().FirstCustomId());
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
        const TItemDescriptor* kind = TItemCatalogue::Current().FindById(id);
        if (kind != nullptr && kind->needsWindowsNt && !TMiscUtilities::IsWindowsNT()) {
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
        SetCommandStates(id, baseline < 0);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    selecting_ = false;
    generalTree_->viewport()->update();
    customTree_->viewport()->update();
}

void TfrmMain::SetCommandStates(std::int32_t id, bool itemNodeSelected) {
    const TCommandStates states = TWindowState::CommandStates(model_, id, itemNodeSelected);
    Command("actCreateBaseline")->setEnabled(states.createBaseline);
    Command("actDeleteBaseline")->setEnabled(states.deleteBaseline);
    Command("actEmailBaseline")->setEnabled(states.deleteBaseline);
    Command("actCompareBaseline")->setEnabled(states.compareBaseline);
    Command("actDeleteBaselines")->setEnabled(states.deleteBaselines);
    Command("actDeleteBaselines")->setVisible(states.deleteBaselinesVisible);
    Command("actDeleteBaselines")->setText(Text(states.deleteBaselinesCaption));
    Command("actDeleteCustomItem")->setEnabled(states.deleteCustomItem);
    deleteLink_->setEnabled(states.deleteCustomItem);
    Command("actCopyCurrentView")->setEnabled(states.copyCurrentView);
    Command("actCopyBaselineView")->setEnabled(states.copyBaselineView);
    Command("actCopyAllViews")->setEnabled(states.copyAllViews);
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
    if (!TItemCatalogue::Current().HasBaselines(id)) {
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
    Command("actCopyBaselineView")->setEnabled(false);
    Command("actCopyAllViews")->setEnabled(false);
    Command("actCloseReport")->setEnabled(true);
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
    Command("actCloseReport")->setEnabled(false);
    const bool baselines = TItemCatalogue::Current().HasBaselines(compared);
    Command("actCopyBaselineView")->setEnabled(baselines);
    Command("actCopyAllViews")->setEnabled(baselines);
    if (compared >= 0) {
        SelectItemNode(compared);
    }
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
        SelectItemNode(TItemCatalogue::Current().IdOfPage(TPageKind::SystemInformation));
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
        SetCommandStates(id, TNavigationTree::BaselineOf(TreeOf(id)->currentItem()) < 0);
    }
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
    if (TItemCatalogue::Current().HasBaselines(id)) {
        menu.addAction(Command("actCompareBaseline"));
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
    menu.addAction(Command("actRefresh"));
    menu.addSeparator();
    for (const char* name : {"actCreateBaseline", "actDeleteBaseline", "actDeleteBaselines",
                             "actDeleteAllBaselines"}) {
        menu.addAction(Command(name));
    }
    menu.addSeparator();
    menu.addAction(Command("actCompareBaseline"));
    menu.addSeparator();
    menu.addAction(Command("actCreateCustomItem"));
    menu.addAction(Command("actDeleteCustomItem"));
    menu.addAction(Command("actCustomItemsSummary"));
    menu.addSeparator();
    menu.addAction(Command("actExpandAll"));
    menu.addAction(Command("actCollapseAll"));
    menu.exec(tree->viewport()->mapToGlobal(at));
}

void TfrmMain::SetNavigationVisible(bool visible) {
    showNavigation_ = visible;
    Command("actNavigationTree")->setChecked(visible);
    navigation_->setVisible(visible);
    if (visible) {
        AlignNavigation(alignment_);
    }
    WriteViewSetting("showNavigation", visible);
}

void TfrmMain::SetTabsVisible(bool visible) {
    showTabs_ = visible;
    Command("actNavigationTabs")->setChecked(visible);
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

void TfrmMain::SetToolbarsVisible(bool visible) {
    showToolBar_ = visible;
    Command("actToolbar")->setChecked(visible);
    generalBar_->setVisible(visible);
    customBar_->setVisible(visible);
    WriteViewSetting("showToolBar", visible);
}

void TfrmMain::SetToolbarCaptions(bool visible) {
    Command("actToolbarCaptions")->setChecked(visible);
    for (QToolBar* bar : {generalBar_, customBar_}) {
        bar->setToolButtonStyle(visible ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    WriteViewSetting("showToolBarCaptions", visible);
}

void TfrmMain::AlignNavigation(int alignment) {
    alignment_ = alignment == 4 ? 4 : 3;
    Command(alignment_ == 4 ? "actAlignRight" : "actAlignLeft")->setChecked(true);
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
    if (TItemView* report = ViewOf(TItemCatalogue::Current().ReportId())) {
        report->Render();
    }
}

} // namespace driftscope
