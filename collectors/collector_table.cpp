/*
 * Adapts the three custom item kinds to the common collector form. Each casts the item to its
 * custom class and passes that class's stored definition to the file or registry loader. Each
 * returns whatever the loader reports as completeness.
 */
#include "collectors/collector_table.h"

#include "collectors/file_collectors.h"
#include "collectors/registry_collectors.h"
#include "model/item.h"

namespace driftscope {

bool TCollectors::CustomFolder(const TItem& item, TDataTable& table, TProgress* progress,
                               std::vector<std::string>& notRead) {
    // The cast is unchecked: a descriptor may name this collector only for custom folder items,
    // and the folder loader may add unread folders to notRead.
    const auto& folder = static_cast<const TCustomFolderItem&>(item);
    return TFileCollectors::LoadCustomFolderItem(item.name, folder.folder, progress,
                                                 folder.fileFilter, folder.folderContent,
                                                 folder.subFolders, table, &notRead);
}

bool TCollectors::CustomRegistry(const TItem& item, TDataTable& table, TProgress* progress,
                                 std::vector<std::string>&) {
    // The notRead list is left untouched; registry reads report no unread folders.
    const auto& registry = static_cast<const TCustomRegistryItem&>(item);
    return TRegistryCollectors::LoadCustomRegistryItem(item.name, registry.rootKey, progress,
                                                       registry.values, registry.subKeys, table,
                                                       registry.key);
}

bool TCollectors::CustomIni(const TItem& item, TDataTable& table, TProgress* progress,
                            std::vector<std::string>&) {
    const auto& ini = static_cast<const TCustomIniItem&>(item);
    return TFileCollectors::LoadCustomIniItem(item.name, ini.file, progress, table);
}

} // namespace driftscope
