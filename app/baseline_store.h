#pragma once

#include "app/model_pages.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace driftscope {

// The baselines of every item: files "<item name>_<day count>.xml" in the baselines folder,
// listed into the items' pages, written from their current data, loaded into their baseline
// tables and deleted.
class TBaselineStore {
public:
    explicit TBaselineStore(TModelPages& pages);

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
    void ClearBaselineView(std::int32_t id);
    int BaselineCount(std::int32_t id);
    // Asks first; false when the user declined or the file could not be deleted.
    bool DeleteBaseline(std::int32_t id, const TBaselineNode& node);
    bool DeleteItemBaselines(std::int32_t id);
    bool DeleteAllBaselines(TProgress* progress);
    void ReloadAllBaselines();
    // The captions of the item's baselines and the one loaded (-1 for none).
    std::vector<std::string> BaselineSelector(std::int32_t id, int& selected);

private:
    // The time in a baseline's file name, or its file date where the name holds none.
    static TDateTime BaselineTime(const std::string& folder, const std::string& fileName,
                                  const std::string& prefix);
    bool LoadBaselineFile(const std::string& path, std::int32_t id);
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

    TModelPages& pages_;
};

} // namespace driftscope
