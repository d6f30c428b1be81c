#include "collectors/collector_table.h"

#include "collectors/file_collectors.h"
#include "collectors/process_collectors.h"
#include "collectors/registry_collectors.h"
#include "collectors/system_information.h"
#include "model/item.h"

#include <array>

namespace driftscope {
namespace {

// A general item's collector takes only its table and progress.
template <bool (*Load)(TDataTable&, TProgress*)>
bool General(const TItem&, TDataTable& table, TProgress* progress, std::vector<std::string>&) {
    return Load(table, progress);
}

// A general item that reads folders also names those it could not read.
template <bool (*Load)(TDataTable&, TProgress*, std::vector<std::string>*)>
bool Folders(const TItem&, TDataTable& table, TProgress* progress,
             std::vector<std::string>& notRead) {
    return Load(table, progress, &notRead);
}

struct TGeneralEntry {
    std::int32_t id;
    TCollector collector;
};

constexpr std::array<TGeneralEntry, 17> kGeneral{{
    {idProcesses, &General<&TProcessCollectors::LoadProcesses>},
    {idModules, &General<&TProcessCollectors::LoadModules>},
    {idServices, &General<&TProcessCollectors::LoadServices>},
    {idRun, &General<&TRegistryCollectors::LoadRun>},
    {idSoftware, &General<&TRegistryCollectors::LoadSoftware>},
    {idSharedDlls, &General<&TRegistryCollectors::LoadSharedDlls>},
    {idMostRecentlyUsed, &General<&TRegistryCollectors::LoadMostRecentlyUsed>},
    {idShellServiceObjects, &General<&TRegistryCollectors::LoadShellServiceObjects>},
    {idBrowserHelperObjects, &General<&TRegistryCollectors::LoadBrowserHelperObjects>},
    {idBrowserToolbars, &General<&TRegistryCollectors::LoadBrowserToolbars>},
    {idDownloadedProgramFiles, &General<&TRegistryCollectors::LoadDownloadedProgramFiles>},
    {idScheduledTasks, &General<&TFileCollectors::LoadScheduledTasks>},
    {idStartup, &General<&TFileCollectors::LoadStartup>},
    {idHostsFile, &General<&TFileCollectors::LoadHostsFile>},
    {idProgramFiles, &Folders<&TFileCollectors::LoadProgramFiles>},
    {idEnvironmentVariables, &General<&TSystemInformation::LoadEnvironmentVariables>},
    {idTemp, &Folders<&TFileCollectors::LoadTemp>},
}};

// Custom items carry their definition in their own class; the kind says which one.
bool CollectFolder(const TItem& item, TDataTable& table, TProgress* progress,
                   std::vector<std::string>& notRead) {
    const auto& folder = static_cast<const TCustomFolderItem&>(item);
    return TFileCollectors::LoadCustomFolderItem(item.name, folder.folder, progress,
                                                 folder.fileFilter, folder.folderContent,
                                                 folder.subFolders, table, &notRead);
}

bool CollectRegistry(const TItem& item, TDataTable& table, TProgress* progress,
                     std::vector<std::string>&) {
    const auto& registry = static_cast<const TCustomRegistryItem&>(item);
    return TRegistryCollectors::LoadCustomRegistryItem(item.name, registry.rootKey, progress,
                                                       registry.values, registry.subKeys, table,
                                                       registry.key);
}

bool CollectIni(const TItem& item, TDataTable& table, TProgress* progress,
                std::vector<std::string>&) {
    const auto& ini = static_cast<const TCustomIniItem&>(item);
    return TFileCollectors::LoadCustomIniItem(item.name, ini.file, progress, table);
}

} // namespace

TCollector TCollectorTable::Find(const TItem& item) {
    if (item.isCustom) {
        switch (item.customKind) {
        case TCustomKind::Folder:
            return &CollectFolder;
        case TCustomKind::Registry:
            return &CollectRegistry;
        case TCustomKind::Ini:
            return &CollectIni;
        }
        return nullptr;
    }
    for (const TGeneralEntry& entry : kGeneral) {
        if (entry.id == item.id) {
            return entry.collector;
        }
    }
    return nullptr;
}

} // namespace driftscope
