#pragma once

#include "model/data_table.h"

#include <optional>
#include <string>
#include <vector>

namespace driftscope {

class TProgress;
class TProgressAction;

// The collectors that read folders and files. Each appends rows and returns whether its
// collection is complete (no error, no Cancel). Links are listed, never entered; every entry
// is listed, its path in the tables' stored form (names that are not valid text escaped). A
// folder that is missing gives no rows; one that exists but cannot be read is logged and
// added to `notRead` (as the system names it), when given.
class TFileCollectors {
public:
    // contentMode: 0 folders, 1 files, 2 both.
    static bool LoadFolderContents(const std::string& folder,
                                   const std::optional<std::vector<std::string>>& fileFilter,
                                   TProgressAction* progressRow, TProgress* progress,
                                   TDataTable& table, int contentMode, bool includeSubfolders,
                                   std::vector<std::string>* notRead = nullptr);
    static int CountFolderEntries(const std::string& folder, TProgress* progress,
                                  bool includeSubfolders);
    static bool LoadIniFileContents(const std::string& path, TDataTable& table,
                                    TProgress* progress);
    static bool LoadStartup(TDataTable& table, TProgress* progress);
    static bool LoadScheduledTasks(TDataTable& table, TProgress* progress);
    static bool LoadHostsFile(TDataTable& table, TProgress* progress);
    static bool LoadProgramFiles(TDataTable& table, TProgress* progress,
                                 std::vector<std::string>* notRead = nullptr);
    static bool LoadTemp(TDataTable& table, TProgress* progress,
                         std::vector<std::string>* notRead = nullptr);
    static bool LoadCustomFolderItem(const std::string& itemName, const std::string& folder,
                                     TProgress* progress,
                                     const std::optional<std::vector<std::string>>& fileFilter,
                                     int contentMode, bool includeSubfolders, TDataTable& table,
                                     std::vector<std::string>* notRead = nullptr);
    static bool LoadCustomIniItem(const std::string& itemName, const std::string& path,
                                  TProgress* progress, TDataTable& table);
};

} // namespace driftscope
