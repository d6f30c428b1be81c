#pragma once

#include <string>

namespace driftscope {

// System helpers of the launch manager's family that are not registry backups.
class TMiscUtilities {
public:
    // The key the registry editor last showed ("LastKey" of its own key, read only); empty
    // when there is none.
    static std::string RegeditLastKey();
    // Whether a running process's program file is "iexplore.exe" (any case); false on error.
    static bool IsInternetExplorerRunning();
    // Runs "regsvr32 /u /s <path>" and waits: true on exit code 0; another code is reported
    // through the error handler and gives false; a program that cannot be started gives
    // false without a message.
    static bool UnregisterServer(const std::string& dllPath);
};

} // namespace driftscope
