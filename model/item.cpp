/*
 * Implements the item catalogue: the custom item kinds get their key fields, sort fields and help
 * topic in their constructors, and TItemManager owns the items in page order. The manager keeps
 * the items in a vector of name and item pairs, plus a hashed index from the case-folded name to a
 * position in that vector. Every id lookup first scans the vector for the id, then goes through
 * the name index. Removing an item rebuilds the whole index.
 */
#include "model/item.h"

#include "model/help_topics.h"
#include "values/text_utilities.h"

namespace driftscope {
// A linear scan of the 22 names with a case-insensitive comparison; the name is not trimmed first,
// so " Run" does not match "Run".
bool IsReservedItemName(std::string_view name) {
    for (const char* reserved : kReservedNames) {
        if (TTextUtilities::SameText(name, reserved)) {
            return true;
        }
    }
    return false;
}

TCustomFolderItem::TCustomFolderItem() {
    isCustom = true;
    customKind = TCustomKind::Folder;
    keyFields = "name";
    sortFields = "name";
    helpTopic = THelpTopics::kCustomItems;
}

TCustomRegistryItem::TCustomRegistryItem() {
    isCustom = true;
    customKind = TCustomKind::Registry;
    sortFields = "rootKey";
    helpTopic = THelpTopics::kCustomItems;
    // Starts with the narrower key "rootKey;path"; a later SetValues(true) widens it to
    // "rootKey;path;name".
    SetValues(false);
}

void TCustomRegistryItem::SetValues(bool withValues) {
    values = withValues;
    keyFields = withValues ? "rootKey;path;name" : "rootKey;path";
}

TCustomIniItem::TCustomIniItem() {
    isCustom = true;
    customKind = TCustomKind::Ini;
    keyFields = "section;entry";
    sortFields = "section";
    helpTopic = THelpTopics::kCustomItems;
}

TItem* TItemManager::Add(std::string name, std::unique_ptr<TItem> item) {
    // Only the unique_ptr moves into items_, so this pointer stays valid while the item stays in
    // the catalogue, even when the vector grows.
    TItem* added = item.get();
    // The index keeps the first of equal names, as lookups do.
    index_.emplace(TTextUtilities::FoldCase(name), items_.size());
    items_.emplace_back(std::move(name), std::move(item));
    return added;
}

bool TItemManager::Remove(std::string_view name) {
    const auto it = index_.find(TTextUtilities::FoldCase(name));
    if (it == index_.end()) {
        return false;
    }
    // Erasing shifts every later pair down one place, so the index positions after it would be off
    // by one. For example, with A, B, C at 0, 1, 2, removing B puts C at 1, which is why the index
    // is rebuilt.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
    RebuildIndex();
    return true;
}

void TItemManager::RebuildIndex() {
    index_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        index_.emplace(TTextUtilities::FoldCase(items_[i].first), i);
    }
}

TItem* TItemManager::FindByName(std::string_view name) const {
    const auto it = index_.find(TTextUtilities::FoldCase(name));
    return it == index_.end() ? nullptr : items_[it->second].second.get();
}

// Scans in page order and returns the name field of the first item with that id, not the catalogue
// key; the result is empty when no item has the id.
std::string TItemManager::NameOfId(std::int32_t id) const {
    for (const auto& [name, item] : items_) {
        if (item->id == id) {
            return item->name;
        }
    }
    return {};
}

TItem* TItemManager::FindById(std::int32_t id) const {
    const std::string name = NameOfId(id);
    // A name that is empty or only white space counts as not found, so such an item is never
    // reached by its id.
    if (TTextUtilities::Trim(name).empty()) {
        return nullptr;
    }
    return FindByName(name);
}

// An unknown id reads as not loaded.
bool TItemManager::IsCurrentLoaded(std::int32_t id) const {
    const TItem* item = FindById(id);
    return item != nullptr && item->currentLoaded;
}

// An unknown id changes nothing.
void TItemManager::SetCurrentLoaded(std::int32_t id, bool loaded) {
    if (TItem* item = FindById(id)) {
        item->currentLoaded = loaded;
    }
}

bool TItemManager::IsBaselineLoaded(std::int32_t id) const {
    const TItem* item = FindById(id);
    return item != nullptr && item->baselineLoaded;
}

void TItemManager::SetAllSelected(bool selected) {
    for (auto& entry : items_) {
        entry.second->selected = selected;
    }
}

bool TItemManager::AnySelected() const {
    for (const auto& entry : items_) {
        if (entry.second->selected) {
            return true;
        }
    }
    return false;
}

// The id is shifted in place, and a name that is not in the catalogue is ignored. After a Remove,
// the caller uses this to close the gap, for example moving an id from 5 to 4 with a delta of -1.
void TItemManager::ShiftId(std::string_view name, std::int32_t delta) {
    if (TItem* item = FindByName(name)) {
        item->id += delta;
    }
}

// Negative or past-the-end positions give null instead of indexing out of range.
TItem* TItemManager::ItemAt(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].second.get();
}

} // namespace driftscope
