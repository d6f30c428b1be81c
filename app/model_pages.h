#pragma once

#include "base/file_utilities.h"
#include "model/data_module.h"
#include "model/item.h"

#include <memory>
#include <string>
#include <vector>

namespace driftscope {

class TProgress;

// One baseline of an item: a child of the item's node in the navigation tree.
struct TBaselineNode {
    std::string caption; // the baseline's time, formatted
    TDateTime time = 0;  // from the file name, or the file date where the name holds none
    TFileRec file;
};

// What the main window shows of one page, kept as plain data so that the command line
// runs the same operations without a window.
struct TItemViewState {
    std::int32_t pageIndex = -1; // equals the item id
    std::string currentCaption;  // "Processes (current)"
    std::string baselineCaption; // "Processes (baseline)"
    std::string currentCount;    // " (12)"
    std::string currentTime;
    std::string baselineCount;
    std::string baselineTime;
    std::vector<TBaselineNode> baselines; // the item node's children, in tree order
    // The last collection reported an error, so its rows may be incomplete.
    bool collectionIncomplete = false;
    // Folders the last collection could not read (as the system names them): the table
    // lacks their rows, so their baseline rows are not reported as removed.
    std::vector<std::string> foldersNotRead;
    // Custom items: the line under the caption (folder, key or file) and the page's own
    // current and baseline tables.
    std::string subjectLine;
    std::unique_ptr<TDataTable> customCurrent;
    std::unique_ptr<TDataTable> customBaseline;
};

// What a window hears of the model. Pages of custom items come and go (the tables of a
// page go with it: PageRemoving is heard while they still exist), baseline lists are
// rebuilt, a page's texts and loaded data change, the report is filled or closed.
class IMainModelObserver {
public:
    virtual ~IMainModelObserver() = default;
    virtual void PageAdded(std::int32_t id) { (void)id; }
    virtual void PageRemoving(std::int32_t id) { (void)id; }
    // After the ids of later pages moved down by one.
    virtual void PageRemoved(std::int32_t id) { (void)id; }
    virtual void BaselinesChanged(std::int32_t id) { (void)id; }
    virtual void ViewChanged(std::int32_t id) { (void)id; }
    virtual void ReportChanged() {}
};

// What the parts of the main model share: the data module, the page of every item (the
// general items, the report page, then the custom items), the observers that hear of them,
// and collecting an item's current data into its page.
class TModelPages {
public:
    explicit TModelPages(TItemManager& catalogue);

    void AddObserver(IMainModelObserver* observer);
    void RemoveObserver(IMainModelObserver* observer);
    template <typename F>
    void Notify(F&& tell) {
        for (IMainModelObserver* o : std::vector<IMainModelObserver*>(observers_)) {
            tell(*o);
        }
    }

    TdmMain& Data() { return data_; }
    TItemManager& Catalogue() { return catalogue_; }
    // The page of an item id (general items 0 to 17, the report page 18, custom items).
    TItemViewState* View(std::int32_t pageIndex);
    int PageCount() const { return static_cast<int>(views_.size()); }
    // A custom item's page, after the last; its page index is set to its place.
    TItemViewState& AddPage(TItemViewState view);
    // Takes a custom item's page out; the later pages move down by one.
    void RemovePage(std::int32_t id);

    // Collects an item's current data again; true unless the run was cancelled (or the
    // item has no collector). Sets the item's currentLoaded and currentTime and the page's
    // count and time texts.
    bool RefreshItem(std::int32_t id, TProgress* progress);
    // The folders the item's last collection could not read; empty after a full scan.
    const std::vector<std::string>& FoldersNotRead(std::int32_t id);

    // The tables of an item that may have baselines; none for other ids.
    TDataTable* CurrentTable(std::int32_t id);
    TDataTable* BaselineTable(std::int32_t id);
    // Defines a table with the layout of an item (custom items by their kind).
    void DefineItemTable(std::int32_t id, TDataTable& table) const;

    // After the date format changed: the time labels of loaded views and the baseline
    // captions in the new format.
    void RewriteTimeTexts();
    // A page's time label: the time formatted, then room before the next label.
    static std::string TimeText(TDateTime time);

private:
    void RefreshSystemInformation(TProgress* progress);

    TItemManager& catalogue_;
    TdmMain data_;
    std::vector<TItemViewState> views_;
    std::vector<IMainModelObserver*> observers_;
};

} // namespace driftscope
