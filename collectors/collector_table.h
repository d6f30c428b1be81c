#pragma once

namespace driftscope {

class TDataTable;
class TItem;
class TProgress;

// A collector: appends the rows of an item to its table; true when the collection is
// complete (no error, no Cancel).
using TCollector = bool (*)(const TItem& item, TDataTable& table, TProgress* progress);

// Which collector fills which item: general items by id, custom items by their kind.
class TCollectorTable {
public:
    // None for items that are not collected this way (System Information, the report).
    static TCollector Find(const TItem& item);
};

} // namespace driftscope
