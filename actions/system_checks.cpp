/*
 * Answers two questions about the running system through the services object, turning every
 * failure into false. IsWindowsNT asks the system facts service and reports an exception to the
 * error handler. IsInternetExplorerRunning compares the file name part of each listed process's
 * executable with "iexplore.exe", ignoring case.
 */
#include "actions/system_checks.h"

#include "actions/item_commands.h"
#include "base/exception_handler.h"
#include "base/services.h"
#include "platform/process_list.h"
#include "platform/system_facts.h"
#include "values/text_utilities.h"

namespace driftscope {

bool TSystemChecks::IsWindowsNT() {
    try {
        return Services().Facts().IsNtFamily();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TSystemChecks::IsInternetExplorerRunning() {
    try {
        // When there is no process service, or its listing fails, the answer is "not running".
        if (Services().processes == nullptr) {
            return false;
        }
        const auto list = Services().processes->Processes();
        if (!list.Ok()) {
            return false;
        }
        for (const TProcessEntry& process : list.value) {
            if (TTextUtilities::SameText(TItemCommands::FileNamePart(process.executable),
                                         "iexplore.exe")) {
                return true;
            }
        }
        return false;
    } catch (...) {
        // Unlike IsWindowsNT, an exception here is swallowed without reaching the error handler.
        return false;
    }
}

} // namespace driftscope
