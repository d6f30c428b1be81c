#pragma once

#include "model/data_table.h"

namespace driftscope {

class TProgress;

// The System Information collectors (system facts, special folders, drives) and the
// Environment Variables item. Each appends rows and returns whether its collection is
// complete (no error, no Cancel).
class TSystemInformation {
public:
    static bool LoadSystemInformation(TDataTable& table);
    static bool LoadSpecialFolders(TDataTable& table);
    static bool LoadDriveSummary(TDataTable& table);
    static bool LoadEnvironmentVariables(TDataTable& table, TProgress* progress);
};

} // namespace driftscope
