// The main window: its frame, the pages and panes it is built of, closing, the
// status bar.
#include "ui/mainwindow/main_window.h"

#include "base/diagnostics.h"
#include "base/message_dialog.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "ui/application/theme.h"
#include "ui/mainwindow/cleanup_commands.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window_parts.h"
#include "ui/mainwindow/navigation.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

namespace driftscope {

using main_window_parts::ReadViewSetting;
using main_window_parts::Text;

// Reads a bool under the current user's settings path, passing defaultValue along to the registry
// read; WriteViewSetting stores under the same path and name.
bool main_window_parts::ReadViewSetting(const char* name, bool defaultValue) {
    return TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, Services().SettingsPath(),
                                          defaultValue, name);
}

void main_window_parts::WriteViewSetting(const char* name, bool value) {
    TRegistryValues::WriteBoolValue(TRootKey::CurrentUser, Services().SettingsPath(), value, name);
}

TfrmMain::TfrmMain(TMainModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
    setObjectName("frmMain");
    showNavigation_ = ReadViewSetting("showNavigation", true);
    showTabs_ = ReadViewSetting("showTabs", true);
    showToolBar_ = ReadViewSetting("showToolBar", true);
    // Any stored value other than 4 reads as 3: a stored 7 gives 3. That makes alignment_ always 3
    // or 4, the two values AlignNavigation and showEvent handle.
    alignment_ = TRegistryValues::ReadIntegerValue(TRootKey::CurrentUser, Services().SettingsPath(),
                                                   3, "navigationAlignmet") == 4
                     ? 4
                     : 3;
    // The order matters. TViewCommands and TCleanupCommands connect to actions that only exist
    // after BuildCommands. BuildToolbars needs the wizards, general and custom menus made by
    // BuildMenus, and the item group made by BuildCommands.
    BuildCommands();
    viewCommands_ = new TViewCommands(*this, model_);
    // The object is parented to the window, which owns and deletes it; no pointer to it is kept.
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
    // These sizes only apply until the first show, when showEvent resizes the splitter from its
    // real width.
    mainSplitter_->setSizes({239, 800});
    setCentralWidget(area);

    // Pages in page order: the general items, the report, then the custom items.
    for (std::int32_t id = 0; id < model_.PageCount(); ++id) {
        AddPage(id);
    }
    BuildStatusBar();
    TQtTheme::ApplyTheme(this);

    // selecting_ stops a loop when a node selection itself changes the tab. Re-choosing the page
    // already shown does nothing, and the report's tab never selects a node.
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
    // The stored view settings are applied only now, because these calls need the toolbars, tabs
    // and navigation pane to exist; the toolbar and caption setters also write their value back.
    SetToolbarsVisible(showToolBar_);
    SetToolbarCaptions(ReadViewSetting("showToolBarCaptions", false));
    SetTabsVisible(showTabs_);
    AlignNavigation(alignment_);
    SetNavigationVisible(showNavigation_);
    model_.AddObserver(this);
    // The status clock only runs outside command-line mode. The direct Tick below still fills the
    // time and memory panels once either way.
    if (!Services().CommandLineMode()) {
        connect(&timer_, &QTimer::timeout, this, &TfrmMain::Tick);
        timer_.start(1000);
    }
    Tick();
    resize(1024, 720);
}

TfrmMain::~TfrmMain() {
    // The window stops observing the model, so the model no longer calls back into a destroyed
    // window.
    model_.RemoveObserver(this);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent runs on every show; the sizing below runs on the first one only.
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    // The navigation pane's width, then the initial heights, once, from the main area's
    // client height.
    const int total = mainSplitter_->width();
    // Alignment 4 puts the navigation pane on the right: with a width of 1000 the sizes become
    // {761, 239}, otherwise {239, 761}.
    mainSplitter_->setSizes(alignment_ == 4 ? QList<int>{total - 239, 239}
                                            : QList<int>{239, total - 239});
    FitNavigation();
    // The height is the page area minus 30, but at least 200: a page area 150 high still gives
    // 200.
    const int height = std::max(200, pages_->height() - 30);
    for (TItemView* view : views_) {
        view->SetInitialHeights(height);
    }
    // With no page shown yet, the System Information node is selected, and selecting it shows that
    // page.
    if (shownPage_ < 0) {
        SelectItemNode(TItemCatalogue::Current().IdOfPage(TPageKind::SystemInformation));
    }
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

void TfrmMain::Exit() {
    close();
}

int TfrmMain::BaselineCount(std::int32_t id) const {
    return model_.BaselineCount(id);
}

QString TfrmMain::StatusText(int panel) const {
    // panel must be 0 to 3; the index is not checked.
    return panels_[static_cast<std::size_t>(panel)]->text();
}

void TfrmMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    // Four panels at fixed widths. This file writes baselines into panel 1, the date and time into
    // panel 2 and memory use into panel 3.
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

void TfrmMain::UpdateStatusBaselines() {
    // Only a catalogue item updates the baselines panel; for any other shown page the panel keeps
    // its text.
    if (model_.Catalogue().FindById(shownPage_) != nullptr) {
        panels_[1]->setText(Text(TWindowState::BaselinesPanelText(model_, shownPage_)));
    }
}

// Called once a second by timer_, and once directly from the constructor.
void TfrmMain::Tick() {
    panels_[2]->setText(Text(TDateTimeUtilities::FormatDateTimeText(TDateTimeUtilities::Now())));
    panels_[3]->setText(
        Text(TWindowState::MemoryPanelText(TDiagnostics::ApplicationMemoryUsageKB())));
}

} // namespace driftscope
