#pragma once

#include "base/file_utilities.h"
#include "model/data_module.h"
#include "model/item.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driftscope {

class TProgress;
struct TFieldMatch;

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

// A custom item's entry in the View > Custom menu or on the Custom toolbar; its tag is the
// item's id, which is also its page index.
struct TCustomCommand {
    std::string caption;
    std::int32_t tag = -1;
    int imageIndex = -1;
};

// The comparison report page.
struct TReportState {
    bool shown = false;
    std::int32_t comparedItem = -1;
    bool closeReportEnabled = false;
    std::string addedCount;
    std::string removedCount;
    std::string modifiedCount;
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

// The headless main model: the data module and the state of every page. The Qt main
// window observes it and renders it.
class TMainModel {
public:
    explicit TMainModel(TItemManager& catalogue);

    void AddObserver(IMainModelObserver* observer);
    void RemoveObserver(IMainModelObserver* observer);

    TdmMain& Data() { return data_; }
    TItemManager& Catalogue() { return catalogue_; }
    // The page of an item id (general items 0 to 17, the report page 18, custom items).
    TItemViewState* View(std::int32_t pageIndex);
    int PageCount() const { return static_cast<int>(views_.size()); }

    // Collects an item's current data again; true unless the run was cancelled (or the
    // item has no collector). Sets the item's currentLoaded and currentTime and the page's
    // count and time texts.
    bool RefreshItem(std::int32_t id, TProgress* progress);

    // The tables of an item that may have baselines; none for other ids.
    TDataTable* CurrentTable(std::int32_t id);
    TDataTable* BaselineTable(std::int32_t id);

    // Baselines: files "<item name>_<day count>.xml" in the baselines folder.
    static TDateTime BaselineTime(const std::string& folder, const std::string& fileName,
                                  const std::string& prefix);
    void ListBaselines(std::int32_t id);
    // Removes the temporary files that runs killed while writing a baseline left behind
    // (their writer is gone; a running writer's file is left alone).
    void RemoveStaleTemporaryFiles();
    const TBaselineNode* LatestBaselineNode(std::int32_t id);
    // Unattended, a baseline's rows are written as they are collected and leave memory this
    // many at a time (the window keeps them to show).
    static constexpr std::size_t kBaselineBatchRows = 4096;
    bool CreateBaseline(std::int32_t id, TProgress* progress);
    bool LoadBaselineNode(std::int32_t id, const TBaselineNode& node, TProgress* progress);
    bool LoadBaselineFile(const std::string& path, std::int32_t id);
    void ClearBaselineView(std::int32_t id);
    int BaselineCount(std::int32_t id);
    // Asks first; false when the user declined or the file could not be deleted.
    bool DeleteBaseline(std::int32_t id, const TBaselineNode& node);
    bool DeleteItemBaselines(std::int32_t id);
    bool DeleteAllBaselines(TProgress* progress);
    void ReloadAllBaselines();
    // After the date format changed: the time labels of loaded views and the baseline
    // captions in the new format.
    void RewriteTimeTexts();
    // The captions of the item's baselines and the one loaded (-1 for none).
    std::vector<std::string> BaselineSelector(std::int32_t id, int& selected);

    // The folders the item's last collection could not read; empty after a full scan.
    const std::vector<std::string>& FoldersNotRead(std::int32_t id);

    // Comparison: the number of differences, -1 for an invalid or incomplete comparison,
    // 0 when it did not run. Baseline rows in folders not read are not counted as removed;
    // the report's header names those folders. Current data older than the baseline is
    // collected again first (with the progress window, whose Cancel gives -1); data that is
    // still older (a baseline stamped in the future) is compared with a warning in the
    // header. A baseline of another version is compared on the fields both have; the header
    // names the others.
    int CompareItem(std::int32_t id, const TBaselineNode* node, TProgress* progress, bool show);
    // The same without a window, the baseline read from its file as it is compared, so that
    // only the current rows are held (when they and the file's rows are in key order; else
    // the baseline is loaded whole first). `baselineRead` is false when the file could not
    // be read.
    int CompareWithBaselineFile(std::int32_t id, const TBaselineNode& node, bool& baselineRead);
    void InitializeReportTables();
    void ConfigureReport(std::int32_t id);
    void AddReportLine(const std::string& label, const std::string& text);
    bool CheckSharedDllFiles(std::int32_t id);
    // Why the last comparison gave -1 (the field and the baseline file, a baseline that
    // could not be read, incomplete current data, Cancel); empty after any other result.
    const std::string& ComparisonFailure() const { return comparisonFailure_; }
    void CloseReport();
    const TReportState& Report() const { return report_; }
    // Fills the report page with only the header of a comparison that could not be made.
    void ReportFailure(std::int32_t id, const std::string& reason);

    // Custom items. Their ids follow the report page without gaps: id = page index = the
    // tag of their menu entry and toolbar button.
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
    // Defines a table with the layout of an item (custom items by their kind).
    void DefineItemTable(std::int32_t id, TDataTable& table) const;

private:
    // Where collecting for a baseline left the rows: in the current table, or already in the
    // baseline file that CollectIntoBaseline named.
    enum class TCollected { Failed, InTable, Written };
    TCollected CollectIntoBaseline(std::int32_t id, TProgress* progress, const std::string& folder,
                                   std::string& file);
    // "<item name>_<stamp>.xml".
    static std::string BaselineFileName(const TItem& item, TDateTime stamp);
    // Gives `claim` baseline paths stamped now, then a millisecond later, until it takes one;
    // the file name it took.
    static std::string NameBaseline(const TItem& item, const std::string& folder,
                                    const std::function<bool(const std::string&)>& claim);
    int RunComparison(std::int32_t id, const TBaselineNode* node, TProgress* progress, bool show,
                      bool fromFile, bool& baselineRead);
    // The comparison with the baseline file read in batches; false when it could not be made
    // that way (the rows it wrote are then to be dropped). `fields` gets the fields left out.
    bool StreamBaseline(TItem& item, const TBaselineNode& node,
                        const std::vector<std::string>& notRead, TFieldMatch& fields);
    void RefreshSystemInformation(TProgress* progress);
    template <typename F>
    void Notify(F&& tell) {
        for (IMainModelObserver* o : std::vector<IMainModelObserver*>(observers_)) {
            tell(*o);
        }
    }

    TItemManager& catalogue_;
    TdmMain data_;
    std::vector<TItemViewState> views_;
    TReportState report_;
    std::string comparisonFailure_;
    std::vector<std::string> unavailableCustomItems_;
    std::vector<TCustomCommand> customMenu_;
    std::vector<TCustomCommand> customToolbar_;
    std::array<std::unique_ptr<TDataTable>, 3> summary_;
    std::vector<IMainModelObserver*> observers_;
};

} // namespace driftscope
