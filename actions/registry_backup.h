#pragma once

#include <string>
#include <string_view>

namespace driftscope {

// Registry backups, written by the program itself in the registry editor's version 5 format
// (UTF-16LE).
class TRegistryBackup {
public:
    // A key that does not exist gives a valid export without keys. False, after the error
    // handler heard why, when the file was not written.
    static bool ExportRegistryKey(std::string_view keyText, const std::string& file);
    // The twelve Run-type keys, each into its own backup file; stops at the first failure
    // and answers false then.
    static bool BackupRunKeys();
    // The keys BackupRunKeys exports, for messages.
    static std::string RunBackupKeysText();
};

} // namespace driftscope
