#pragma once

namespace driftscope {

// Questions about the running system that commands ask before they act; each answers false
// on error.
class TSystemChecks {
public:
    // Whether the system is of the NT family (Linux counts as one).
    static bool IsWindowsNT();
    // Whether a running process's program file is "iexplore.exe" (any case).
    static bool IsInternetExplorerRunning();
};

} // namespace driftscope
