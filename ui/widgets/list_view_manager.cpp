/*
 * Bulk check and selection actions on tree-widget lists, touching top-level items only. Each
 * action first asks whether the list uses check boxes, then works on check states or, failing
 * that, on the selection. Bulk changes run with repainting held off.
 */
#include "ui/widgets/list_view_manager.h"

#include <QTreeWidget>

namespace driftscope {
namespace {

// Judges the whole list by its first item alone: an empty list, or one whose first item is not
// user-checkable, counts as having no check boxes.
bool HasCheckBoxes(const QTreeWidget* list) {
    return list->topLevelItemCount() > 0 &&
           (list->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable) != 0;
}

template <typename F>
void ForEachInOneUpdate(QTreeWidget* list, F&& change) {
    // Repainting stays off across the loop so the list redraws once at the end, not once per item.
    list->setUpdatesEnabled(false);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        change(*list->topLevelItem(i));
    }
    list->setUpdatesEnabled(true);
}

} // namespace

bool TListViewManager::AnyChecked(const QTreeWidget* list) {
    if (list == nullptr || !HasCheckBoxes(list)) {
        return false;
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked) {
            return true;
        }
    }
    return false;
}

void TListViewManager::CheckAll(QTreeWidget* list) {
    if (list == nullptr) {
        return;
    }
    const bool checks = HasCheckBoxes(list);
    ForEachInOneUpdate(list, [checks](QTreeWidgetItem& item) {
        if (checks) {
            item.setCheckState(0, Qt::Checked);
        } else {
            item.setSelected(true);
        }
    });
}

void TListViewManager::InvertChecks(QTreeWidget* list) {
    if (list == nullptr) {
        return;
    }
    const bool checks = HasCheckBoxes(list);
    ForEachInOneUpdate(list, [checks](QTreeWidgetItem& item) {
        if (checks) {
            item.setCheckState(0, item.checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        } else {
            item.setSelected(!item.isSelected());
        }
    });
}

} // namespace driftscope
