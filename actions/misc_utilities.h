#pragma once

#include "base/user_interface.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace driftscope {

class TInstanceLock;

// System helpers of the launch manager's family.
class TMiscUtilities {
public:
    // Registry backups (registry_backup.cpp), written by the program itself in the registry
    // editor's version 5 format (UTF-16LE). A key that does not exist gives a valid export
    // without keys. False, after the error handler heard why, when the file was not written.
    static bool ExportRegistryKey(std::string_view keyText, const std::string& file);
    // The twelve Run-type keys, each into its own backup file; stops at the first failure
    // and answers false then.
    static bool BackupRunKeys();
    // The keys BackupRunKeys exports, for messages.
    static std::string RunBackupKeysText();

    // The key the registry editor last showed ("LastKey" of its own key, read only); empty
    // when there is none.
    static std::string RegeditLastKey();
    // Whether a running process's program file is "iexplore.exe" (any case); false on error.
    static bool IsInternetExplorerRunning();
    // Runs "regsvr32 /u /s <path>" and waits: true on exit code 0; another code is reported
    // through the error handler and gives false; a program that cannot be started gives
    // false without a message.
    static bool UnregisterServer(const std::string& dllPath);
    // Whether the system is of the NT family (Linux counts as one); false on error.
    static bool IsWindowsNT();
    // The single-instance test of an interactive start: takes the one-instance lock into
    // `lock`; when another instance holds it, has that instance shown maximised
    // (`showRunning`) and answers true.
    static bool FindRunningInstance(std::unique_ptr<TInstanceLock>& lock,
                                    const std::function<void()>& showRunning);
    // Whether the application's main window is minimised.
    static bool IsApplicationMinimized();
    // The size of the text in the font on the screen; 0, 0 on failure.
    static TTextExtent TextExtent(const TFont& font, const std::string& text);
    // The folder picker ("Select folder location:"): the chosen folder, or the initial
    // folder when the user cancels.
    static std::string SelectFolder(const std::string& initialFolder);
};

} // namespace driftscope
