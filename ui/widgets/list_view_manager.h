#pragma once

class QTreeWidget;

namespace driftscope {

// Operations on list views, usable by every list: a list shows check boxes when its items
// are checkable; lists without them work on the selection instead.
class TListViewManager {
public:
    // Whether any entry is checked; false for a list without check boxes.
    static bool AnyChecked(const QTreeWidget* list);
    // Checks every entry (selects every row of a list without check boxes), in one update.
    static void CheckAll(QTreeWidget* list);
    // Flips every entry's check (or selection), in one update.
    static void InvertChecks(QTreeWidget* list);
};

} // namespace driftscope
