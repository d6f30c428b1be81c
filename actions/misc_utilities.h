#pragma once

#include <string>
#include <string_view>

namespace driftscope {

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
};

} // namespace driftscope
