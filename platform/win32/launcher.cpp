/*
 * Starts programs, opens targets through shell verbs and composes mail through Simple MAPI on
 * Windows. Spawn turns an argument vector into one quoted command line and hands back an owned
 * process handle. Run may block on that handle for the exit code, while Start wraps it in an
 * object that can be polled. Open and ShowProperties go through ShellVerb, which holds COM for the
 * length of one call. ComposeMail loads mapi32.dll on each call and points the wide MAPI
 * structures into strings that must outlive the blocking send.
 */
#include "platform/launcher.h"

#include "platform/win32/win32_text.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

namespace driftscope {
namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it holds
// blanks or quotes, backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& argument) {
    // An argument with no blanks or quotes goes out unchanged; an empty one falls through and
    // becomes "", so it still counts as an argument instead of vanishing.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    // Counts a run of backslashes not yet written, because how many to write depends on the
    // character that ends the run.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more escapes the quote; before anything else
        // it is copied as is. Example: a\"b becomes a\\\"b inside the quotes.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

// The shell's verbs run COM objects (property sheets, handlers) on this thread.
class TComScope {
public:
    // SUCCEEDED counts S_FALSE, a thread already set up the same way, as success, so each
    // successful call is balanced by one CoUninitialize; a failure such as another apartment mode
    // leaves COM untouched.
    TComScope()
        : initialized_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TComScope() {
        if (initialized_) {
            CoUninitialize();
        }
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    bool initialized_;
};

// SEE_MASK_FLAG_NO_UI keeps the shell from showing its own error box, so a failure comes back only
// as a TError named after the target.
TError ShellVerb(const std::string& target, const wchar_t* verb, ULONG mask) {
    const TComScope com;
    const std::wstring file = win32::Wide(target);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = mask | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    // ShellExecuteExW answers zero on failure and leaves the reason in GetLastError.
    if (ShellExecuteExW(&info) == 0) {
        return win32::ErrorOf(GetLastError(), target);
    }
    return {};
}

// Simple MAPI's wide-character message (mapi.h declares only the 8-bit one).
struct TMapiRecipientW {
    ULONG reserved;
    ULONG recipientClass;
    PWSTR name;
    PWSTR address;
    ULONG entryIdSize;
    PVOID entryId;
};
struct TMapiFileW {
    ULONG reserved;
    ULONG flags;
    ULONG position;
    PWSTR pathName;
    PWSTR fileName;
    PVOID fileType;
};
// Field order and types must match Simple MAPI's MapiMessageW layout, since MAPISendMailW reads
// the structure by position.
struct TMapiMessageW {
    ULONG reserved;
    PWSTR subject;
    PWSTR noteText;
    PWSTR messageType;
    PWSTR dateReceived;
    PWSTR conversationId;
    ULONG flags;
    TMapiRecipientW* originator;
    ULONG recipientCount;
    TMapiRecipientW* recipients;
    ULONG fileCount;
    TMapiFileW* files;
};
using TMapiSendMailW = ULONG(WINAPI*)(ULONG_PTR session, ULONG_PTR window, TMapiMessageW* message,
                                      ULONG flags, ULONG reserved);
// Simple MAPI's values for a To recipient, the logon and dialog flags, and the answer for a user
// who cancels.
constexpr ULONG kMapiTo = 1;
constexpr ULONG kMapiLogonUi = 0x1;
constexpr ULONG kMapiDialog = 0x8;
constexpr ULONG kMapiUserAbort = 1;

// Lets a unique_ptr free the loaded mapi32.dll on every return path of ComposeMail.
struct TLibraryCloser {
    void operator()(HMODULE library) const { FreeLibrary(library); }
};

// Starts a program from its argument vector in a folder; the process handle comes back.
TError Spawn(const std::vector<std::string>& arguments, const std::string& workingFolder,
             bool maximized, win32::THandle& child) {
    if (arguments.empty()) {
        return {TStatus::Failed, "No program to start"};
    }
    // Each argument is quoted on its own and joined by single spaces, so the child's C runtime
    // splits the line back into the same vector.
    std::wstring commandLine;
    for (const std::string& a : arguments) {
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(win32::Wide(a));
    }
    const std::wstring folder = win32::Wide(workingFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (maximized) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWMAXIMIZED;
    }
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's mutable data; with
    // no application name the first token names the program, and an empty folder leaves the child
    // in this process's current folder.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_UNICODE_ENVIRONMENT, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process) == 0) {
        return win32::ErrorOf(GetLastError(), arguments[0]);
    }
    // The thread handle is not used, but owning it closes it when Spawn returns.
    const win32::THandle thread = win32::OwnHandle(process.hThread);
    child = win32::OwnHandle(process.hProcess);
    return {};
}

class TWin32StartedProgram final : public IStartedProgram {
public:
    explicit TWin32StartedProgram(win32::THandle process) : process_(std::move(process)) {}
    // A process that can no longer be waited for counts as ended.
    bool HasEnded() override { return WaitForSingleObject(process_.get(), 0) != WAIT_TIMEOUT; }
    int ExitCode() override {
        DWORD code = 0;
        // An unreadable code is reported as 0; while the process runs the system reports
        // STILL_ACTIVE, so the code means something only after HasEnded.
        return GetExitCodeProcess(process_.get(), &code) != 0 ? static_cast<int>(code) : 0;
    }

private:
    win32::THandle process_;
};

class TWin32Launcher final : public ILauncher {
public:
    TResult<int> Run(const std::vector<std::string>& arguments, bool wait,
                     const std::string& workingFolder) override {
        using R = TResult<int>;
        win32::THandle child;
        if (const TError error = Spawn(arguments, workingFolder, false, child); !error.Ok()) {
            return R::Error(error.status, error.message);
        }
        R result;
        // Without waiting the result keeps its default value and the handle closes on return,
        // leaving the program running on its own.
        if (wait) {
            DWORD code = 0;
            if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 ||
                GetExitCodeProcess(child.get(), &code) == 0) {
                return win32::FailureOf<int>(GetLastError(), arguments[0]);
            }
            // Exit codes above INT_MAX, such as 0xC0000005, become negative in the cast.
            result.value = static_cast<int>(code);
        }
        return result;
    }

    TResult<std::unique_ptr<IStartedProgram>> Start(const std::vector<std::string>& arguments,
                                                    const std::string& workingFolder,
                                                    bool maximized) override {
        using R = TResult<std::unique_ptr<IStartedProgram>>;
        win32::THandle child;
        if (const TError error = Spawn(arguments, workingFolder, maximized, child); !error.Ok()) {
            return R::Error(error.status, error.message);
        }
        R result;
        // The process handle moves into the returned object, which alone decides when it is
        // closed.
        result.value = std::make_unique<TWin32StartedProgram>(std::move(child));
        return result;
    }

    TError Open(const std::string& target) override { return ShellVerb(target, L"open", 0); }

    TError ShowProperties(const std::string& path) override {
        // The properties verb is served by the item's context-menu handler, which
        // SEE_MASK_INVOKEIDLIST asks the shell to use.
        return ShellVerb(path, L"properties", SEE_MASK_INVOKEIDLIST);
    }

    // Simple MAPI shows its own compose window and answers when the user is done with it.
    TStarted ComposeMail(const TMailMessage& m) override {
        const std::unique_ptr<std::remove_pointer_t<HMODULE>, TLibraryCloser> mapi(
            LoadLibraryW(L"mapi32.dll"));
        // GetProcAddress's FARPROC goes through void* on its way to the MAPI function type.
        const auto send = mapi ? reinterpret_cast<TMapiSendMailW>(reinterpret_cast<void*>(
                                     GetProcAddress(mapi.get(), "MAPISendMailW")))
                               : nullptr;
        if (send == nullptr) {
            return TStarted::Error(TStatus::NotFound, "No mail program offers Simple MAPI");
        }
        std::wstring subject = win32::Wide(m.subject);
        std::wstring body = win32::Wide(m.body);
        // With no display name the address stands in for it.
        std::wstring toName = win32::Wide(m.toName.empty() ? m.toAddress : m.toName);
        // The SMTP: prefix tells MAPI the address type; an empty address stays empty.
        std::wstring toAddress = win32::Wide(m.toAddress.empty() ? "" : "SMTP:" + m.toAddress);
        // All paths are converted before files takes pointers into them, so no later push_back
        // moves a string under those pointers.
        std::vector<std::wstring> paths;
        for (const std::string& a : m.attachments) {
            paths.push_back(win32::Wide(a));
        }
        std::vector<TMapiFileW> files;
        for (std::wstring& p : paths) {
            // A position of -1 asks that the attachment not be placed inside the body text.
            files.push_back({0, 0, static_cast<ULONG>(-1), p.data(), nullptr, nullptr});
        }
        TMapiRecipientW recipient{0, kMapiTo, toName.data(), toAddress.data(), 0, nullptr};
        TMapiMessageW message{};
        message.subject = subject.data();
        message.noteText = body.data();
        // With no address there is no recipient, and the user fills one in within the compose
        // window.
        message.recipientCount = m.toAddress.empty() ? 0 : 1;
        message.recipients = m.toAddress.empty() ? nullptr : &recipient;
        message.fileCount = static_cast<ULONG>(files.size());
        message.files = files.empty() ? nullptr : files.data();
        // No session and no parent window: the logon flag lets the mail program log in, and the
        // dialog flag shows its composer, blocking until the user closes it.
        const ULONG rc = send(0, 0, &message, kMapiLogonUi | kMapiDialog, 0);
        // The user closing the composer without sending is the user's choice, not a fault.
        if (rc != 0 && rc != kMapiUserAbort) {
            return TStarted::Error(TStatus::Failed, "The mail program refused the message (MAPI "
                                                    "error " +
                                                        std::to_string(rc) + ")");
        }
        return {};
    }
};

} // namespace

std::unique_ptr<ILauncher> CreateSystemLauncher() {
    return std::make_unique<TWin32Launcher>();
}

} // namespace driftscope
