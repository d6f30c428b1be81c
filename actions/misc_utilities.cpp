/*
 * Small system queries and actions that reach the platform through Services(). Most catch their
 * own exceptions, report them through the error handler and answer a neutral value (empty text,
 * false, a zero extent or the initial folder), so callers need not expect a throw.
 * IsInternetExplorerRunning answers false on an exception without any report. FindRunningInstance
 * catches nothing.
 */
#include "actions/misc_utilities.h"

#include "actions/item_commands.h"
#include "actions/launch_manager.h"
#include "base/exception_handler.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/instance_lock.h"
#include "platform/launcher.h"
#include "platform/process_info.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/system_facts.h"
#include "values/text_utilities.h"

#include <stdexcept>

namespace driftscope {

// A read that fails, such as a missing key or value, gives empty text without a report; only an
// exception reaches the handler.
std::string TMiscUtilities::RegeditLastKey() {
    try {
        const auto value = Services().Registry().ReadValue(
            TRootKey::CurrentUser, TLaunchManager::kRegeditKey, TLaunchManager::kLastKeyValue);
        return value.Ok() ? value.value.AsString() : std::string();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

bool TMiscUtilities::IsInternetExplorerRunning() {
    try {
        // Without a process-list service, or when the list cannot be read, the answer is false.
        if (Services().processes == nullptr) {
            return false;
        }
        const auto list = Services().processes->Processes();
        if (!list.Ok()) {
            return false;
        }
        for (const TProcessEntry& process : list.value) {
            // Only the file-name part of each executable is compared, case-insensitively, so a
            // copy in any folder counts.
            if (TTextUtilities::SameText(TItemCommands::FileNamePart(process.executable),
                                         "iexplore.exe")) {
                return true;
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool TMiscUtilities::UnregisterServer(const std::string& dllPath) {
    try {
        if (Services().launcher == nullptr) {
            return false;
        }
        // The call waits for regsvr32 to end, running it from the program's folder, so that its
        // exit code can be checked below.
        const TResult<int> result =
            Services().launcher->Run({"regsvr32", "/u", "/s", dllPath}, true,
                                     TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path()));
        if (!result.Ok()) {
            return false; // not started
        }
        // A non-zero code is thrown into this function's own catch, so the handler reports it and
        // the answer is false.
        if (result.value != 0) {
            throw std::runtime_error("regsvr32 /u " + dllPath + " ended with code " +
                                     std::to_string(result.value));
        }
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TMiscUtilities::IsWindowsNT() {
    try {
        return Services().Facts().IsNtFamily();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TMiscUtilities::FindRunningInstance(std::unique_ptr<TInstanceLock>& lock,
                                         const std::function<void()>& showRunning) {
    // A non-null lock means no other instance holds it. It stays in `lock` for the caller, and
    // showRunning is not called.
    lock = TInstanceLock::Acquire("driftscope");
    if (lock) {
        return false;
    }
    if (showRunning) {
        showRunning();
    }
    return true;
}

bool TMiscUtilities::IsApplicationMinimized() {
    try {
        return Services().ui != nullptr && Services().ui->IsApplicationMinimized();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

TTextExtent TMiscUtilities::TextExtent(const TFont& font, const std::string& text) {
    try {
        // Without a user-interface service the extent is 0, 0.
        return Services().ui != nullptr ? Services().ui->TextExtent(font, text) : TTextExtent{};
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

std::string TMiscUtilities::SelectFolder(const std::string& initialFolder) {
    try {
        // Without a user-interface service the initial folder comes back unchanged.
        return Services().ui != nullptr ? Services().ui->SelectFolder(initialFolder)
                                        : initialFolder;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return initialFolder;
    }
}

} // namespace driftscope
