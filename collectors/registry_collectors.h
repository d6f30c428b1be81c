#pragma once

#include "model/data_table.h"
#include "model/item.h"

#include <string>

namespace driftscope {

class TProgress;
class TProgressAction;

// The collectors that read the registry (on Linux: Driftscope's registry store).
class TRegistryCollectors {
public:
    // Registry: the generic reader lists a key's values (or its subkeys), optionally
    // through all subkeys depth first; a confirmed Cancel ends the whole walk.
    static bool LoadRegistryKeyContents(TRootKey rootKey, const std::string& keyText,
                                        TProgress* progress, TProgressAction* progressRow,
                                        TDataTable& table, bool listValues, bool includeSubkeys);
    static bool LoadRun(TDataTable& table, TProgress* progress);
    static bool LoadSoftware(TDataTable& table, TProgress* progress);
    static bool LoadSharedDlls(TDataTable& table, TProgress* progress);
    static bool LoadMostRecentlyUsed(TDataTable& table, TProgress* progress);
    static bool LoadShellServiceObjects(TDataTable& table, TProgress* progress);
    static bool LoadBrowserHelperObjects(TDataTable& table, TProgress* progress);
    static bool LoadBrowserToolbars(TDataTable& table, TProgress* progress);
    static bool LoadDownloadedProgramFiles(TDataTable& table, TProgress* progress);
    static bool LoadCustomRegistryItem(const std::string& itemName, TRootKey rootKey,
                                       TProgress* progress, bool listValues, bool includeSubkeys,
                                       TDataTable& table, const std::string& keyText);
    // The in-process server file of a COM class; empty when there is none.
    static std::string InprocServerPath(const std::string& classId);
};

} // namespace driftscope
