/*
 * Builds a registry backup file path in the options' backups folder, or a bare name when no
 * options are installed. Root "HKCU" and key "Run" give "HKCU_Run_" followed by the clock stamp
 * and ".reg".
 */
#include "actions/backup_names.h"

#include "base/options.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "values/date_time.h"

#include <filesystem>

namespace driftscope {

std::string TBackupNames::BackupFileName(std::string_view rootName, std::string_view keyName) {
    const std::string folder =
        Services().options != nullptr ? Services().options->folders.backups : std::string();
    return TFilePaths::ToText(
        TFilePaths::ToPath(folder) /
        TFilePaths::ToPath(std::string(rootName) + "_" + std::string(keyName) + "_" +
                           TDateTimeUtilities::FloatToText(TDateTimeUtilities::Now()) + ".reg"));
}

} // namespace driftscope
