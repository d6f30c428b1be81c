/*
 * Bundles the four parts of the main model and forwards each public call, unchanged, to one of
 * them. Members are built in declaration order, and each later part takes references to earlier
 * ones. The baselines take the pages, the comparison takes the pages and baselines, and the custom
 * items take all three. Observers register with the pages part, which sends every notification.
 * Callers therefore reach pages, baselines, the report and custom items only through this class,
 * and all of them share one set of page views and one data module.
 */
#pragma once

#include "app/baseline_store.h"
#include "app/comparison_run.h"
#include "app/custom_item_pages.h"
#include "app/model_pages.h"

#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// The headless main model, which the Qt main window observes and renders and the command
// line runs without a window. It owns its parts and hands each call to the part whose job
// it is: the pages (TModelPages), the baselines (TBaselineStore), the comparison report
// (TComparisonRun) and the custom items (TCustomItemPages).
class TMainModel {
public:
    // The initializer list follows the member order below. Reordering the declarations would hand
    // a part a reference to a member not yet constructed.
    explicit TMainModel(TItemManager& catalogue)
        : pages_(catalogue), baselines_(pages_), comparison_(pages_, baselines_),
          customItems_(pages_, baselines_, comparison_) {}

    // The pages and their current data.
    void AddObserver(IMainModelObserver* observer) { pages_.AddObserver(observer); }
    // Removing is allowed during a notification, because the pages part iterates over a copy of
    // the observer list.
    void RemoveObserver(IMainModelObserver* observer) { pages_.RemoveObserver(observer); }
    TdmMain& Data() { return pages_.Data(); }
    TItemManager& Catalogue() { return pages_.Catalogue(); }
    // Returns null for a negative page index or one past the last page.
    TItemViewState* View(std::int32_t pageIndex) { return pages_.View(pageIndex); }
    int PageCount() const { return pages_.PageCount(); }
    // Returns false for an unknown id, a cancelled run or an item without a collector. A partial
    // collection still returns true.
    bool RefreshItem(std::int32_t id, TProgress* progress) {
        return pages_.RefreshItem(id, progress);
    }
    // Ids from the first custom id up use the page's own table, which may be null. Lower ids use
    // the data module.
    TDataTable* CurrentTable(std::int32_t id) { return pages_.CurrentTable(id); }
    TDataTable* BaselineTable(std::int32_t id) { return pages_.BaselineTable(id); }
    // For an unknown id this returns a shared empty list, so the reference stays valid.
    const std::vector<std::string>& FoldersNotRead(std::int32_t id) {
        return pages_.FoldersNotRead(id);
    }
    void RewriteTimeTexts() { pages_.RewriteTimeTexts(); }

    // Baselines.
    void ListBaselines(std::int32_t id) { baselines_.ListBaselines(id); }
    void RemoveStaleTemporaryFiles() { baselines_.RemoveStaleTemporaryFiles(); }
    const TBaselineNode* LatestBaselineNode(std::int32_t id) {
        return baselines_.LatestBaselineNode(id);
    }
    bool CreateBaseline(std::int32_t id, TProgress* progress) {
        return baselines_.CreateBaseline(id, progress);
    }
    bool LoadBaselineNode(std::int32_t id, const TBaselineNode& node, TProgress* progress) {
        return baselines_.LoadBaselineNode(id, node, progress);
    }
    void ClearBaselineView(std::int32_t id) { baselines_.ClearBaselineView(id); }
    int BaselineCount(std::int32_t id) { return baselines_.BaselineCount(id); }
    bool DeleteBaseline(std::int32_t id, const TBaselineNode& node) {
        return baselines_.DeleteBaseline(id, node);
    }
    bool DeleteItemBaselines(std::int32_t id) { return baselines_.DeleteItemBaselines(id); }
    bool DeleteAllBaselines(TProgress* progress) { return baselines_.DeleteAllBaselines(progress); }
    void ReloadAllBaselines() { baselines_.ReloadAllBaselines(); }
    std::vector<std::string> BaselineSelector(std::int32_t id, int& selected) {
        return baselines_.BaselineSelector(id, selected);
    }

    // The comparison report.
    int CompareItem(std::int32_t id, const TBaselineNode* node, TProgress* progress, bool show) {
        return comparison_.CompareItem(id, node, progress, show);
    }
    int CompareWithBaselineFile(std::int32_t id, const TBaselineNode& node, bool& baselineRead) {
        return comparison_.CompareWithBaselineFile(id, node, baselineRead);
    }
    const std::string& ComparisonFailure() const { return comparison_.ComparisonFailure(); }
    void CloseReport() { comparison_.CloseReport(); }
    const TReportState& Report() const { return comparison_.Report(); }
    void ReportFailure(std::int32_t id, const std::string& reason) {
        comparison_.ReportFailure(id, reason);
    }

    // Custom items.
    void LoadCustomItems() { customItems_.LoadCustomItems(); }
    TItem* LoadCustomItem(const std::string& name) { return customItems_.LoadCustomItem(name); }
    bool IsUnavailableCustomItem(std::string_view name) const {
        return customItems_.IsUnavailableCustomItem(name);
    }
    TItem* CreateCustomItem(const std::string& name, TProgress* progress) {
        return customItems_.CreateCustomItem(name, progress);
    }
    void BeginCreateCustomItem() { customItems_.BeginCreateCustomItem(); }
    TItem* FinishCreateCustomItem(const std::string& name, TProgress* progress) {
        return customItems_.FinishCreateCustomItem(name, progress);
    }
    bool DeleteCustomItem(std::int32_t id) { return customItems_.DeleteCustomItem(id); }
    const std::vector<TCustomCommand>& CustomMenu() const { return customItems_.CustomMenu(); }
    const std::vector<TCustomCommand>& CustomToolbar() const {
        return customItems_.CustomToolbar();
    }
    void FillCustomItemsSummary() { customItems_.FillCustomItemsSummary(); }
    TDataTable& SummaryTable(int index) { return customItems_.SummaryTable(index); }

private:
    // Must stay the first member: every other part is constructed with a reference to it.
    TModelPages pages_;
    TBaselineStore baselines_;
    TComparisonRun comparison_;
    TCustomItemPages customItems_;
};

} // namespace driftscope
