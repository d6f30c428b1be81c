/*
 * Shows messages through the installed UI service and remembers whether each numbered prompt is
 * still shown. Each choice is a DWORD, named by the prompt number, under the settings path's
 * "messages" key for the current user. TMessageLayout holds the header texts, the button order and
 * the height arithmetic of the message window, so they can be worked out without a window.
 */
#include "base/message_dialog.h"

#include "base/exception_handler.h"
#include "base/services.h"
#include "platform/registry.h"

namespace driftscope {
namespace {

std::string MessagesPath() {
    return Services().SettingsPath() + "\\messages";
}

} // namespace

bool TMessageDialog::PromptEnabled(int promptNumber) {
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        // Without a registry service every prompt is shown.
        return true;
    }
    const auto value =
        registry->ReadValue(TRootKey::CurrentUser, MessagesPath(), std::to_string(promptNumber));
    // A missing, unreadable or non-DWORD value counts as enabled; only a stored 0 switches a
    // prompt off.
    if (!value.Ok() || value.value.kind != TRegKind::Dword) {
        return true;
    }
    return value.value.AsDword() != 0;
}

void TMessageDialog::SetPromptEnabled(int promptNumber, bool enabled) {
    if (IRegistry* registry = Services().registry) {
        // A choice that cannot be stored is simply not remembered.
        registry->WriteValue(TRootKey::CurrentUser, MessagesPath(),
                             TRegValue::FromDword(std::to_string(promptNumber), enabled ? 1 : 0));
    }
}

int TMessageDialog::ShowMessageDialog(std::string_view text, TMsgKind kind, int buttons,
                                      int defaultResult, int promptNumber,
                                      std::string_view helpTopic) {
    const TServices& services = Services();
    // With no UI the default comes back without asking, so callers need a default that is right
    // when nobody answers.
    if (services.CommandLineMode() || services.ui == nullptr) {
        return defaultResult;
    }
    if (promptNumber != 0 && !PromptEnabled(promptNumber)) {
        return defaultResult;
    }
    try {
        TMessageRequest request;
        request.text = std::string(text);
        request.kind = kind;
        // Zero buttons means OK alone.
        request.buttons = buttons == 0 ? mbOK : buttons;
        request.defaultResult = defaultResult;
        request.promptNumber = promptNumber;
        request.helpTopic = std::string(helpTopic);
        const TMessageAnswer answer = services.ui->ShowMessage(request);
        // Only the default answer stores the check box: for a prompt whose default is No,
        // answering No with "do not show again" ticked writes 0, and next time No comes back
        // without a window. Other answers leave the stored choice unchanged.
        if (promptNumber != 0 && answer.result == defaultResult) {
            SetPromptEnabled(promptNumber, !answer.doNotShowAgain);
        }
        return answer.result;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return defaultResult;
    }
}

const char* TMessageLayout::HeaderText(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::Warning:
        return "Warning";
    case TMsgKind::Error:
        return "Error";
    case TMsgKind::Information:
        return "Information";
    case TMsgKind::Confirmation:
        return "Confirmation";
    }
    // A value outside the four named kinds falls back to the generic header.
    return "Message";
}

std::vector<int> TMessageLayout::ButtonResults(int buttons) {
    // Buttons with none of the four flags give a lone OK.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0) {
        return {mrOk};
    }
    std::vector<int> results;
    // The results follow this fixed order whatever the flags' values, so mbYes | mbNo | mbCancel
    // gives Yes, No, Cancel.
    for (const auto& [flag, result] : {std::pair{mbYes, mrYes}, std::pair{mbNo, mrNo},
                                       std::pair{mbOK, mrOk}, std::pair{mbCancel, mrCancel}}) {
        if ((buttons & flag) != 0) {
            results.push_back(result);
        }
    }
    return results;
}

int TMessageLayout::ClientHeight(int lines, int lineHeight, bool checkStrip, int screenHeight) {
    // With 3 lines of 13 pixels the base height is 39 + 40 + 29 + 20 = 128, or 153 with the strip.
    // Adding 153 / 5 = 30 gives 183, under the cap of 256 for a 768-pixel screen.
    int height = lines * lineHeight + kHeaderHeight + kCommandBarHeight + 2 * kBorder;
    if (checkStrip) {
        height += kCheckStripHeight;
    }
    height += height / 5;
    const int cap = screenHeight / 3;
    // A screen height of zero or less means no cap.
    return screenHeight > 0 && height > cap ? cap : height;
}

} // namespace driftscope
