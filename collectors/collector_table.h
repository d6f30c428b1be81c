#pragma once

#include <string>
#include <vector>

namespace driftscope {

class TDataTable;
class TItem;
class TProgress;

// A collector: appends the rows of an item to its table; true when the collection is
// complete (no error, no Cancel). Folders that exist but could not be read are added to
// `notRead`: the table lacks their rows, which are therefore not known to be gone.
using TCollector = bool (*)(const TItem& item, TDataTable& table, TProgress* progress,
                            std::vector<std::string>& notRead);

// Which collector fills which item: general items by id, custom items by their kind.
class TCollectorTable {
public:
    // None for items that are not collected this way (System Information, the report).
    static TCollector Find(const TItem& item);
};

} // namespace driftscope
