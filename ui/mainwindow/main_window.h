#pragma once

#include "app/main_model.h"
#include "app/window_state.h"
#include "ui/mainwindow/view_commands.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <map>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;

namespace driftscope {

class TDataGrid;
class TItemView;
class TNavigationTree;

// The main window: menus, toolbars, the navigation trees, one page per item and the report
// page, the status bar. It renders the main model and forwards the user's commands to it.
// Its definitions are split by job: main_window.cpp (the frame and status bar),
// main_window_commands.cpp (menus, toolbars, the command table's actions),
// main_window_navigation.cpp (the navigation pane, custom items), main_window_pages.cpp
// (the item pages) and main_window_comparison.cpp (baselines and the report page).
class TfrmMain final : public QMainWindow, private IMainModelObserver, public IViewHost {
    Q_OBJECT

public:
    explicit TfrmMain(TMainModel& model, QWidget* parent = nullptr);
    ~TfrmMain() override;
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // Shows the page of an item (or of the report) with its status bar, baseline selector
    // and grid-layout set.
    void ShowItemPage(std::int32_t id);
    // Selects the item's node (which shows the item).
    void SelectItemNode(std::int32_t id);
    TDataGrid* CurrentGridOf(std::int32_t id) const override;
    TDataGrid* BaselineGridOf(std::int32_t id) const;
    TItemView* ViewOf(std::int32_t id) const override;
    int BaselineCount(std::int32_t id) const;
    void SaveGridLayouts(std::int32_t id);
    std::int32_t ShownPage() const override { return shownPage_; }

    TMainModel& Model() const { return model_; }
    TNavigationTree* GeneralTree() const { return generalTree_; }
    TNavigationTree* CustomTree() const { return customTree_; }
    QTabWidget* Pages() const { return pages_; }
    QString StatusText(int panel) const;
    QAction* Command(TCommand command) const override;
    // Runs the handler when the command is triggered (errors go to the handler) and enables
    // the command by its rule from now on.
    void Connect(TCommand command, std::function<void()> handler) override;
    QWidget* HostWindow() override { return this; }
    // The item views' shared commands, the view menu and Show Item.
    TViewCommands* ViewCommands() const { return viewCommands_; }

    // The commands of the window.
    void CreateBaseline();
    void DeleteBaseline();
    void DeleteBaselines();
    void DeleteAllBaselines();
    void CompareBaseline();
    void CloseReport();
    void RefreshShownItem();
    void EmailBaseline();
    // Create Custom Item...: the wizard, then the new item built, collected and shown.
    void CreateCustomItem();
    // Delete Custom Item on the custom item shown: asks, then removes it everywhere.
    void DeleteCustomItem();
    void ExpandAll(bool expand);
    // The commands' states for the page shown, after a run changed what it holds.
    void UpdateCommandStates();
    // Every command's state by its rule.
    void ApplyCommandRules();
    // Options...: the dialog, then the theme, grid layouts, time texts and baselines again.
    void ShowOptions();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // F8 without a chosen baseline: loads the item's latest one, or offers to create one when
    // there is none (and answers none then).
    const TBaselineNode* LoadLatestBaseline(std::int32_t id);
    // IMainModelObserver
    void PageAdded(std::int32_t id) override;
    void PageRemoving(std::int32_t id) override;
    void PageRemoved(std::int32_t id) override;
    void BaselinesChanged(std::int32_t id) override;
    void ViewChanged(std::int32_t id) override;
    void ReportChanged() override;

    void BuildCommands();
    void BuildMenus();
    void BuildToolbars();
    QWidget* BuildNavigation();
    void BuildStatusBar();
    void AddItemCommand(std::int32_t id);
    void AddPage(std::int32_t id);
    TNavigationTree* TreeOf(std::int32_t id) const;
    // The handling of a selected navigation node (either tree).
    void NodeSelected(QTreeWidgetItem* node);
    TCommandContext CommandContext() const;
    void ApplyCommandRule(TCommand command, const TCommandContext& context);
    void FillBaselineSelector();
    void UpdateStatusBaselines();
    void Tick();
    void SetNavigationVisible(bool visible);
    // While a custom item is created or deleted: the trees hidden under the caption, the
    // splitter and the menu bar unavailable; an empty caption restores them.
    void SetNavigationBusy(const QString& caption);
    void SetTabsVisible(bool visible);
    void SetToolbarsVisible(bool visible);
    void SetToolbarCaptions(bool visible);
    void AlignNavigation(int alignment);
    // Widens the navigation pane to show the widest node's whole name (it never narrows
    // it: the user's width stays when it is wide enough).
    void FitNavigation();
    void ShowReportLayout(bool report);
    void CopyView(bool current, bool baseline);
    void ShowBaselineMenu(TDataGrid* grid, const QPoint& at);
    void ShowNavigationMenu(TNavigationTree* tree, const QPoint& at);
    void Exit();
    void ApplyOptions(bool baselinesMoved);

    TMainModel& model_;
    std::array<QAction*, kCommandCount> commands_{}; // children of the window
    std::array<bool, kCommandCount> connected_{};
    TViewCommands* viewCommands_ = nullptr; // a child of the window
    std::map<std::int32_t, QAction*> itemCommands_;
    QActionGroup* itemGroup_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* toolsMenu_ = nullptr;
    QMenu* generalMenu_ = nullptr;
    QMenu* customMenu_ = nullptr;
    QMenu* wizardsMenu_ = nullptr;
    QToolBar* generalBar_ = nullptr;
    QToolBar* customBar_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QWidget* navigation_ = nullptr;
    QLabel* navigationCaption_ = nullptr;
    QWidget* navigationBody_ = nullptr;
    TNavigationTree* generalTree_ = nullptr;
    TNavigationTree* customTree_ = nullptr;
    QTabWidget* pages_ = nullptr;
    std::vector<TItemView*> views_; // by page index
    std::array<QLabel*, 4> panels_{};
    QWidget* selector_ = nullptr;
    QComboBox* selectorList_ = nullptr;
    QTimer timer_;
    std::int32_t shownPage_ = -1;
    bool showNavigation_ = true;
    bool showTabs_ = true;
    bool showToolBar_ = true;
    int alignment_ = 3;
    bool itemNodeSelected_ = false;
    bool selecting_ = false; // a node selection is being handled
    bool shownOnce_ = false;
    bool closing_ = false;
};

} // namespace driftscope
