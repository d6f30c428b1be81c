#pragma once

#include "items/item_catalogue.h"

#include <cstdint>

namespace driftscope {

// The ids the standard catalogue gives its pages, as baseline and settings files and the
// command line store them. The catalogue test checks each against the catalogue, so that a
// reordered catalogue cannot change what stored files mean.
inline constexpr std::int32_t idSystemInformation = 0;
inline constexpr std::int32_t idProcesses = 1;
inline constexpr std::int32_t idServices = 2;
inline constexpr std::int32_t idModules = 3;
inline constexpr std::int32_t idScheduledTasks = 4;
inline constexpr std::int32_t idRun = 5;
inline constexpr std::int32_t idStartup = 6;
inline constexpr std::int32_t idShellServiceObjects = 7;
inline constexpr std::int32_t idBrowserHelperObjects = 8;
inline constexpr std::int32_t idBrowserToolbars = 9;
inline constexpr std::int32_t idDownloadedProgramFiles = 10;
inline constexpr std::int32_t idHostsFile = 11;
inline constexpr std::int32_t idSoftware = 12;
inline constexpr std::int32_t idProgramFiles = 13;
inline constexpr std::int32_t idSharedDlls = 14;
inline constexpr std::int32_t idEnvironmentVariables = 15;
inline constexpr std::int32_t idTemp = 16;
inline constexpr std::int32_t idMostRecentlyUsed = 17;
inline constexpr std::int32_t idReport = 18;
inline constexpr std::int32_t idFirstCustom = 19;
inline constexpr int kGeneralItemCount = 18;

// Defines the table layout of the standard catalogue's page with the id; false for a page
// without one.
inline bool DefineGeneralLayout(std::int32_t id, TDataTable& table) {
    const TItemDescriptor* item = TItemCatalogue::Standard().FindById(id);
    if (item == nullptr || item->layout.Here() == nullptr) {
        return false;
    }
    item->layout.Here()(table);
    return true;
}

} // namespace driftscope
