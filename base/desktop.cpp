/*
 * Opens files and hands mail to the installed launcher service, and tells the user about failures
 * in warning dialogs. OpenFile and SendMail first check that their files exist on disk. Each then
 * starts the program through the launcher and warns at once if starting fails. Otherwise it passes
 * the started program to WhenFailed, which asks the UI service for a callback when the program
 * ends and warns only for a nonzero exit code. NoMailProgramText supplies the wording both when no
 * mail program is found at start and when one ends with the no-program code.
 */
#include "base/desktop.h"

#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/launcher.h"
#include "values/text_utilities.h"

#include <filesystem>

namespace driftscope {
namespace {

void Warn(const std::string& text) {
    TMessageDialog::ShowMessageDialog(text, TMsgKind::Warning, mbOK, mrOk);
}

// Tells `failed` when the program handing something over ends with a failure; the window
// goes on meanwhile.
void WhenFailed(std::unique_ptr<IStartedProgram> program, std::function<void(int)> failed) {
    // Without a started program or a UI service nothing watches the program's end, so a later
    // failure is never told, though the caller still reports success.
    if (program == nullptr || Services().ui == nullptr) {
        return;
    }
    Services().ui->WhenEnded(std::move(program), [failed = std::move(failed)](int code) {
        // The callback may run after the caller has returned, so an exception thrown while warning
        // is handed to the exception handler here instead of escaping into the UI service.
        try {
            if (code != 0) {
                failed(code);
            }
        } catch (...) {
            TExceptionHandler::HandleCurrent();
        }
    });
}

std::string OpenFailure(const std::string& path, const std::string& reason) {
    return "Unable to open file:\r\n" + path + "\r\n\r\n" + reason;
}

// No mail program: said in one sentence; with attachments the folder that holds them is
// offered instead.
void NoMailProgram(const std::vector<std::string>& attachments, const std::string& toAddress) {
    const std::string text = TDesktop::NoMailProgramText(attachments, toAddress);
    if (attachments.empty()) {
        Warn(text);
        return;
    }
    // Yes opens the folder of the first attachment only, whatever folders the others are in; for
    // "C:\x\a.txt" that is "C:\x".
    if (TMessageDialog::ShowMessageDialog(text, TMsgKind::Warning, mbYes | mbNo, mrYes) == mrYes) {
        TDesktop::OpenFile(
            TFilePaths::ToText(TFilePaths::ToPath(attachments.front()).parent_path()), true);
    }
}

} // namespace

bool TDesktop::OpenFile(const std::string& path, bool /*showNormal*/) {
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::exists(TFilePaths::ToPath(path), ec)) {
        TMessageDialog::ShowMessageDialog("File not found:\r\n" + path, TMsgKind::Warning, mbOK,
                                          mrOk);
        return false;
    }
    // A missing launcher returns false without a warning, unlike the other failures.
    if (Services().launcher == nullptr) {
        return false;
    }
    TStarted started = Services().launcher->StartOpen(path);
    if (!started.Ok()) {
        Warn(OpenFailure(path, started.message));
        return false;
    }
    // The path is captured by value because this callback may outlive the call.
    WhenFailed(std::move(started.value), [path](int code) {
        Warn(OpenFailure(path, code == kNoProgramExitCode
                                   ? "No program on this computer could open it."
                                   : "The program that opens it ended with code " +
                                         std::to_string(code) + "."));
    });
    return true;
}

std::string TDesktop::NoMailProgramText(const std::vector<std::string>& attachments,
                                        const std::string& toAddress) {
    // Without attachments no folder can be offered; an empty address gives the shorter sentence.
    if (attachments.empty()) {
        return toAddress.empty() ? "No mail program is set up on this computer to send the message."
                                 : "No mail program is set up on this computer: please write to " +
                                       toAddress + " with a mail program of your choice.";
    }
    // One attachment "C:\r\log.txt" gives "...to send log.txt. Open the folder that holds it?";
    // two or more give "these files" and "them".
    const std::string what =
        attachments.size() == 1
            ? TFilePaths::ToText(TFilePaths::ToPath(attachments.front()).filename())
            : "these files";
    return "No mail program is set up on this computer to send " + what +
           ".\r\n\r\nOpen the folder that holds " + (attachments.size() == 1 ? "it" : "them") + "?";
}

bool TDesktop::SendMail(const std::string& subject, const std::string& body,
                        const std::vector<std::string>& attachments, const std::string& toAddress) {
    TMailMessage message;
    message.toAddress = toAddress;
    // A subject or body that is empty or only whitespace is left at the message's default rather
    // than copied.
    if (!TTextUtilities::Trim(subject).empty()) {
        message.subject = subject;
    }
    if (!TTextUtilities::Trim(body).empty()) {
        message.body = body;
    }
    for (const std::string& a : attachments) {
        // The trimmed path is both checked and attached; the first missing attachment stops the
        // whole send before any program starts.
        const std::string path(TTextUtilities::Trim(a));
        std::error_code ec;
        if (!std::filesystem::exists(TFilePaths::ToPath(path), ec)) {
            Warn("MapiSendMail: MAPI_E_ATTACHMENT_NOT_FOUND - " + path);
            return false;
        }
        message.attachments.push_back(path);
    }
    // A missing launcher is treated as a missing mail program, so the user gets the same message
    // and folder offer.
    TStarted started = Services().launcher != nullptr
                           ? Services().launcher->ComposeMail(message)
                           : TStarted::Error(TStatus::NotFound, "no mail program");
    if (started.status == TStatus::NotFound) {
        NoMailProgram(message.attachments, toAddress);
        return false;
    }
    if (!started.Ok()) {
        Warn("MapiSendMail: MAPI_E_FAILURE - " + started.message);
        return false;
    }
    // The attachment list is copied into the callback because `message` goes out of scope; an exit
    // with the no-program code gives the same offer as a mail program missing at start.
    WhenFailed(std::move(started.value), [attached = message.attachments, toAddress](int code) {
        if (code == kNoProgramExitCode) {
            NoMailProgram(attached, toAddress);
        } else {
            Warn("MapiSendMail: MAPI_E_FAILURE - the mail program ended with code " +
                 std::to_string(code));
        }
    });
    return true;
}

} // namespace driftscope
