#pragma once

#include "model/data_table.h"

#include <string>
#include <vector>

namespace driftscope {

class TProgress;

// One running process: its program and the files it has loaded (the program first),
// all canonical; an empty path could not be resolved.
struct TProcessListEntry {
    std::string path;
    std::vector<std::string> modules;
};

class TProcessManager {
public:
    // The running processes that can be read, in the system's order; throws when the
    // process list cannot be read at all.
    static std::vector<TProcessListEntry> ProcessList();
};

// The Processes, Modules and Services collectors. Each appends rows and returns whether its
// collection is complete (no error, no Cancel).
class TProcessCollectors {
public:
    static bool LoadProcesses(TDataTable& table, TProgress* progress);
    static bool LoadModules(TDataTable& table, TProgress* progress);
    static bool LoadServices(TDataTable& table, TProgress* progress);
};

} // namespace driftscope
