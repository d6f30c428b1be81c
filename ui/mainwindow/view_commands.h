#pragma once

#include "actions/item_commands.h"

#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace driftscope {

class TDataGrid;
class TItemView;
class TMainModel;

// What the view commands need of the main window.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    virtual std::int32_t ShownPage() const = 0;
    virtual TDataGrid* CurrentGridOf(std::int32_t id) const = 0;
    virtual TItemView* ViewOf(std::int32_t id) const = 0;
    virtual QAction* Command(TCommand command) const = 0;
    virtual void Connect(TCommand command, std::function<void()> handler) = 0;
    virtual QWidget* HostWindow() = 0;
};

// The item views' shared commands (Explore, Command Prompt, Properties, Open, the system
// tools, Web Search, Invert Selection), the view menu of current and report grids, and Show
// Item. Each command acts on the page shown: on the report page, on the compared item and
// the report grid with the focus.
class TViewCommands final : public QObject {
    Q_OBJECT

public:
    TViewCommands(IViewHost& window, TMainModel& model);

    // The target of the commands: the shown item and the target grid's table, its cursor
    // moved to the grid's current row.
    TCommandTarget Target();
    // Fills the menu for a current or report result grid (rebuilt each time it opens).
    void BuildViewMenu(QMenu& menu, TDataGrid* grid);
    void ShowViewMenu(TDataGrid* grid, const QPoint& at);
    // On the Most Recently Used page: the selected row's file does not exist.
    bool RowFileMissing();
    // The row details window of the grid's current row; none for an empty grid. Shown
    // modally unless `show` is false (tests and pictures take the window).
    class TfrmItem* ShowItem(TDataGrid* grid, bool show = true);

private:
    void Explore();
    void CommandPrompt();
    void Properties();
    void Open();
    void RegistryEditor();
    void WebSearch();
    void InvertSelection();

    IViewHost& window_;
    TMainModel& model_;
    std::unique_ptr<TDataTable> details_;
};

} // namespace driftscope
