#include "base/desktop.h"

#include "base/message_dialog.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/launcher.h"
#include "values/text_utilities.h"

#include <filesystem>

namespace driftscope {

bool TDesktop::OpenFile(const std::string& path, bool /*showNormal*/) {
    std::error_code ec;
    if (!std::filesystem::exists(TFilePaths::ToPath(path), ec)) {
        TMessageDialog::ShowMessageDialog("File not found:\r\n" + path, TMsgKind::Warning, mbOK,
                                          mrOk);
        return false;
    }
    if (Services().launcher == nullptr) {
        return false;
    }
    const TError error = Services().launcher->Open(path);
    if (!error.Ok()) {
        TMessageDialog::ShowMessageDialog("Unable to open file:\r\n" + path + "\r\n\r\n" +
                                              error.message,
                                          TMsgKind::Warning, mbOK, mrOk);
        return false;
    }
    return true;
}

bool TDesktop::SendMail(const std::string& subject, const std::string& body,
                        const std::vector<std::string>& attachments, const std::string& toAddress) {
    TMailMessage message;
    message.toAddress = toAddress;
    if (!TTextUtilities::Trim(subject).empty()) {
        message.subject = subject;
    }
    if (!TTextUtilities::Trim(body).empty()) {
        message.body = body;
    }
    std::string failure;
    for (const std::string& a : attachments) {
        const std::string path(TTextUtilities::Trim(a));
        std::error_code ec;
        if (!std::filesystem::exists(TFilePaths::ToPath(path), ec)) {
            failure = "MAPI_E_ATTACHMENT_NOT_FOUND - " + path;
            break;
        }
        message.attachments.push_back(path);
    }
    if (failure.empty()) {
        const TError error = Services().launcher != nullptr
                                 ? Services().launcher->ComposeMail(message)
                                 : TError{TStatus::Failed, "no mail program"};
        if (error.Ok()) {
            return true;
        }
        failure = "MAPI_E_FAILURE - " + error.message;
    }
    TMessageDialog::ShowMessageDialog("MapiSendMail: " + failure, TMsgKind::Warning, mbOK, mrOk);
    return false;
}

} // namespace driftscope
