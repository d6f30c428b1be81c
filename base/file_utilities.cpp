/*
 * Wraps the installed file-system and launcher services for file tasks. Every exception, including
 * a missing service, is reported through the exception handler and turned into a harmless result:
 * false, empty text, or a fixed phrase for the recycle bin.
 */
#include "base/file_utilities.h"

#include "base/exception_handler.h"
#include "base/services.h"
#include "platform/file_system.h"
#include "platform/launcher.h"

#include <stdexcept>

namespace driftscope {
namespace {

// Throwing here lets each caller's catch-all report a missing file-system service the same way as
// a failure of the service itself.
IFileSystem& Files() {
    if (Services().fileSystem == nullptr) {
        throw std::logic_error("no file system installed");
    }
    return *Services().fileSystem;
}

} // namespace

bool TFileUtilities::EnsureFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    try {
        // CreateFolders is called only when the folder does not exist yet.
        return Files().FolderExists(path) || Files().CreateFolders(path);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TFileUtilities::RemoveFile(const std::string& path, bool toRecycleBin) {
    // A single path goes through the same one-call deletion as a list.
    return RemoveFiles({path}, toRecycleBin);
}

bool TFileUtilities::RemoveFiles(const std::vector<std::string>& paths, bool toRecycleBin) {
    try {
        return Files().Delete(paths, toRecycleBin).Ok();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

std::string TFileUtilities::RecycleBinText() {
    try {
        return Files().RecycleBinText();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        // The fallback wording keeps messages that embed this text readable after a failure.
        return "the Recycle Bin";
    }
}

std::string TFileUtilities::CanonicalPath(const std::string& path) {
    try {
        return Files().CanonicalPath(path);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

} // namespace driftscope

namespace driftscope {

void TFileUtilities::ShowFileProperties(const std::string& path) {
    try {
        ILauncher* launcher = Services().launcher;
        if (launcher == nullptr) {
            throw std::logic_error("no launcher installed");
        }
        // A service error is rethrown as runtime_error so it reaches the exception handler with
        // the service's own message; the caller gets no result either way.
        const TError e = launcher->ShowProperties(path);
        if (!e.Ok()) {
            throw std::runtime_error(e.message);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
