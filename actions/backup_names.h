#pragma once

#include <string>
#include <string_view>

namespace driftscope {

// Names of registry backup files.
class TBackupNames {
public:
    // A registry backup's file name: backups folder + root + "_" + key + "_" + stamp + ".reg",
    // the stamp a fresh reading of the clock.
    static std::string BackupFileName(std::string_view rootName, std::string_view keyName);
};

} // namespace driftscope
