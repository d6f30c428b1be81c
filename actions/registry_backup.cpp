/*
 * Writes registry keys to backup files in the registry editor's version 5 text format, using the
 * registry service and TRegFile. ExportRegistryKey splits a full key text into a root and a path
 * and checks that the key exists. It exports the key, or keeps only the format header when the key
 * is missing, then creates the target folder and saves the text. BackupRunKeys builds full key
 * texts for each name in kRunKeyNames under the machine and user roots, then for the Explorer
 * policy Run key, and names each file through TBackupNames. RunBackupKeysText lays out the same
 * keys as message text.
 */
#include "actions/registry_backup.h"

#include "actions/backup_names.h"
#include "base/exception_handler.h"
#include "base/file_utilities.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/registry_file.h"

#include <stdexcept>

namespace driftscope {
namespace {

// Both ends carry a backslash, so root name + kVersionKey + sub key joins into one full key text,
// such as "HKEY_CURRENT_USER" + kVersionKey + kExplorerRun.
constexpr const char* kVersionKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\";
constexpr const char* kExplorerRun = "Policies\\Explorer\\Run";

} // namespace

bool TRegistryBackup::ExportRegistryKey(std::string_view keyText, const std::string& file) {
    try {
        TRootKey root{};
        std::string path;
        // A text without a known root is thrown rather than returned, so the catch below reports
        // it through the error handler and the result is false.
        if (!TRegistryNames::SplitKeyText(keyText, root, path)) {
            throw std::runtime_error("Unable to export " + std::string(keyText) +
                                     ": the key names no registry root");
        }
        IRegistry& registry = Services().Registry();
        const TRegResult<bool> exists = registry.KeyExists(root, path);
        if (!exists.Ok()) {
            throw std::runtime_error("Unable to read " + std::string(keyText) + ": " +
                                     exists.message);
        }
        // A missing key keeps only this header and an empty line, which is a well-formed file
        // holding no keys.
        std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
        if (exists.value) {
            const TRegResult<std::string> exported =
                TRegFile::ExportKey(registry, root, path, TRegFileFormat::Version5);
            if (!exported.Ok()) {
                throw std::runtime_error("Unable to export " + std::string(keyText) + ": " +
                                         exported.message);
            }
            text = exported.value;
        }
        // The folder is only ensured when the path has a parent; a bare file name is written
        // relative to the working directory.
        const std::filesystem::path target = TFilePaths::ToPath(file);
        if (target.has_parent_path() &&
            !TFileUtilities::EnsureFolder(TFilePaths::ToText(target.parent_path()))) {
            throw std::runtime_error("Unable to create the folder of " + file);
        }
        TRegFile::SaveText(target, text, TRegFileFormat::Version5);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TRegistryBackup::BackupRunKeys() {
    // The file name comes from rootName and keyName, not from subKey, so the Explorer policy key
    // is saved as "ExplorerRun" instead of a name holding backslashes.
    const auto backup = [](const char* rootName, const std::string& subKey,
                           const std::string& keyName) {
        return ExportRegistryKey(std::string(rootName) + kVersionKey + subKey,
                                 TBackupNames::BackupFileName(rootName, keyName));
    };
    for (const char* key : kRunKeyNames) {
        // For each key the machine root is exported before the user root. The first false stops
        // everything, and the files already written stay in place.
        if (!backup("HKEY_LOCAL_MACHINE", key, key) || !backup("HKEY_CURRENT_USER", key, key)) {
            return false;
        }
    }
    return backup("HKEY_LOCAL_MACHINE", kExplorerRun, "ExplorerRun") &&
           backup("HKEY_CURRENT_USER", kExplorerRun, "ExplorerRun");
}

std::string TRegistryBackup::RunBackupKeysText() {
    std::string text;
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        text += std::string(root) + kVersionKey;
        for (const char* key : kRunKeyNames) {
            text += std::string("\r\n     ") + key;
        }
        // The machine group ends with three CR LF pairs and the user group with two, so the groups
        // are separated by a blank line.
        text += std::string(root) == "HKEY_LOCAL_MACHINE" ? "\r\n\r\n\r\n" : "\r\n\r\n";
    }
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        text += std::string(root) + kVersionKey + kExplorerRun;
        // The two Explorer keys are joined by a single CR LF, and no line break follows the last
        // one.
        if (std::string(root) == "HKEY_LOCAL_MACHINE") {
            text += "\r\n";
        }
    }
    return text;
}

} // namespace driftscope
