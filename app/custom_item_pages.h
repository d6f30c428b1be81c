#pragma once

#include "app/baseline_store.h"
#include "app/comparison_run.h"
#include "app/model_pages.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// A custom item's entry in the View > Custom menu or on the Custom toolbar; its tag is the
// item's id, which is also its page index.
struct TCustomCommand {
    std::string caption;
    std::int32_t tag = -1;
    int imageIndex = -1;
};

// The custom items of a run, built from their stored definitions (TCustomItems) into the
// catalogue with a page, a menu entry and a toolbar button each. Their ids follow the report
// page without gaps: id = page index = the tag of their menu entry and toolbar button.
class TCustomItemPages {
public:
    TCustomItemPages(TModelPages& pages, TBaselineStore& baselines, TComparisonRun& comparison);

    // Builds every stored definition (at start-up).
    void LoadCustomItems();
    // Builds one item with its page; none when there is no usable definition or its
    // target is missing (then the user may drop the definition).
    TItem* LoadCustomItem(const std::string& name);
    // A stored definition that could not be built in this run (a bad name, or a missing
    // target in command-line mode, where the definition is kept).
    bool IsUnavailableCustomItem(std::string_view name) const;
    // After the wizard stored a definition (an empty name: it was cancelled): builds the
    // item, adds its commands and collects it.
    TItem* CreateCustomItem(const std::string& name, TProgress* progress);
    // The same in two steps, for a window that asks for the name in between: the start
    // record, then the rest (the end record, unless the item could not be built).
    void BeginCreateCustomItem();
    TItem* FinishCreateCustomItem(const std::string& name, TProgress* progress);
    // Asks first; deletes the item's baselines, definition and grid layouts, and moves
    // every later custom item down by one.
    bool DeleteCustomItem(std::int32_t id);
    const std::vector<TCustomCommand>& CustomMenu() const { return customMenu_; }
    const std::vector<TCustomCommand>& CustomToolbar() const { return customToolbar_; }
    // The summary window's tables (folder, registry, INI definitions), filled afresh.
    void FillCustomItemsSummary();
    // One of them (filled first when never filled).
    TDataTable& SummaryTable(int index);

private:
    TModelPages& pages_;
    TBaselineStore& baselines_;
    TComparisonRun& comparison_;
    std::vector<std::string> unavailableCustomItems_;
    std::vector<TCustomCommand> customMenu_;
    std::vector<TCustomCommand> customToolbar_;
    std::array<std::unique_ptr<TDataTable>, 3> summary_;
};

} // namespace driftscope
