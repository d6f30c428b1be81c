/*
 * Starts the external tools, folders, help pages and browser that the views open. Each tool comes
 * from SystemToolChoice as an ordered list of commands. StartTool and the browser run try them in
 * turn, substituting %1, %u and %p in their arguments, and skip those the launcher reports as not
 * installed. The public Open entry points wrap their work in Guarded, so exceptions go to the
 * exception handler instead of the caller. The browser run is shared with an end-of-process
 * callback so that a failed browser hands the address on to the next command.
 */
#include "actions/launch_manager.h"

#include "base/desktop.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "base/user_interface.h"
#include "platform/file_paths.h"
#include "platform/launcher.h"
#include "platform/process_info.h"
#include "platform/registry.h"
#include "values/percent_encoding.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace driftscope {
namespace {

// Every launch goes through this; with no launcher installed it throws, which the Guarded callers
// turn into a handled error.
ILauncher& Launcher() {
    if (Services().launcher == nullptr) {
        throw std::logic_error("No launcher is installed");
    }
    return *Services().launcher;
}

std::string ProgramFolder() {
    return TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path());
}

// %1 becomes value, %u the file address of item, and %p the program's folder; any other '%', and a
// trailing '%', is copied. E.g. "%p/x %1" with value "y" gives the program folder followed by "/x
// y".
std::string Substituted(const std::string& argument, const std::string& value,
                        const std::string& item) {
    std::string out;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%' && i + 1 < argument.size()) {
            const char next = argument[i + 1];
            if (next == '1' || next == 'u' || next == 'p') {
                out += next == '1'   ? value
                       : next == 'u' ? TLaunchManager::FileAddress(item)
                                     : ProgramFolder();
                ++i;
                continue;
            }
        }
        out.push_back(argument[i]);
    }
    return out;
}

// Runs one argument vector; true when it started (and, waited, ended with code 0). A
// program that is not there gives false; any other start failure raises its text.
bool TryRun(const std::vector<std::string>& arguments, bool wait, const std::string& folder) {
    ILauncher& launcher = Launcher();
    // The first argument is the program; one reported as not installed is skipped without trying
    // to start it.
    if (!launcher.IsInstalled(arguments.front())) {
        return false;
    }
    const TResult<int> result = launcher.Run(arguments, wait, folder);
    if (result.status == TStatus::NotFound) {
        return false;
    }
    if (!result.Ok()) {
        throw std::runtime_error(result.message);
    }
    // Without waiting, a start alone counts as success; with waiting, only exit code 0 does.
    return !wait || result.value == 0;
}

// Runs a program in the first installed terminal.
bool RunInTerminal(const std::vector<std::string>& command) {
    if (!Launcher().IsInstalled(command.front())) {
        return false;
    }
    // Each terminal is run as its first argument, then its execute arguments, then the command;
    // the first one that starts wins, and it is not waited for.
    for (const TToolCommand& terminal : SystemToolChoice(TSystemTool::Terminal).commands) {
        std::vector<std::string> arguments{terminal.arguments.front()};
        arguments.insert(arguments.end(), terminal.execute.begin(), terminal.execute.end());
        arguments.insert(arguments.end(), command.begin(), command.end());
        if (TryRun(arguments, false, {})) {
            return true;
        }
    }
    return false;
}

template <typename F>
void Guarded(F&& operation) {
    try {
        operation();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void FileNotFound(const std::string& path) {
    TMessageDialog::ShowMessageDialog("File not found:\r\n" + path, TMsgKind::Warning, mbOK, mrOk);
}

void NotInstalled(const TSystemToolChoice& choice) {
    TMessageDialog::ShowMessageDialog(choice.caption +
                                          " cannot be opened: no program for it is installed."
                                          "\r\n\r\nInstall " +
                                          choice.toInstall + ".",
                                      TMsgKind::Warning, mbOK, mrOk);
}

// One address on its way to a browser: the commands still to try and whether any of them
// was there at all.
struct TBrowserRun {
    TSystemToolChoice choice;
    std::string address;
    // Set once any command gets past NotFound; still false at the end means no browser is
    // installed, and the user is told so.
    bool anyInstalled = false;
    std::string failure; // why the last one tried could not show the address
};

// Starts the browser commands from `next` on. The one started is watched: when it ends with
// a failure the next one gets the address, and when none is left the user is told.
void StartBrowserFrom(const std::shared_ptr<TBrowserRun>& run, std::size_t next) {
    ILauncher& launcher = Launcher();
    for (std::size_t i = next; i < run->choice.commands.size(); ++i) {
        const TToolCommand& command = run->choice.commands[i];
        std::vector<std::string> arguments;
        // Each attempt substitutes the address for %1; a command with no arguments hands the
        // address to the system's default opener.
        for (const std::string& a : command.arguments) {
            arguments.push_back(Substituted(a, run->address, {}));
        }
        if (!arguments.empty() && !launcher.IsInstalled(arguments.front())) {
            continue;
        }
        TStarted started = arguments.empty() ? launcher.StartOpen(run->address)
                                             : launcher.Start(arguments, {}, false);
        if (started.status == TStatus::NotFound) {
            continue;
        }
        run->anyInstalled = true;
        if (!started.Ok()) {
            run->failure = started.message;
            continue;
        }
        // The run is captured by shared pointer so it lives as long as the watch. Without a UI, or
        // without a started program to watch, the first start is taken as success.
        if (started.value != nullptr && Services().ui != nullptr) {
            Services().ui->WhenEnded(std::move(started.value), [run, i](int code) {
                // A zero exit ends the chain; a nonzero one records the code and tries the
                // commands after index i.
                if (code == 0) {
                    return;
                }
                // This runs from the UI's callback, outside any Guarded, so it catches exceptions
                // itself.
                try {
                    run->failure = "The browser ended with code " + std::to_string(code) + ".";
                    StartBrowserFrom(run, i + 1);
                } catch (...) {
                    TExceptionHandler::HandleCurrent();
                }
            });
        }
        return;
    }
    if (!run->anyInstalled) {
        NotInstalled(run->choice);
        return;
    }
    // Reached when commands were installed but none started; the failure field holds the last
    // reason.
    TMessageDialog::ShowMessageDialog("No web browser could be started to open:\r\n" +
                                          run->address + "\r\n\r\n" + run->failure +
                                          "\r\n\r\nInstall " + run->choice.toInstall + ".",
                                      TMsgKind::Warning, mbOK, mrOk);
}

} // namespace

void TLaunchManager::OpenInBrowser(const std::string& address) {
    Guarded([&] {
        auto run = std::make_shared<TBrowserRun>();
        run->choice = SystemToolChoice(TSystemTool::WebBrowser);
        run->address = address;
        StartBrowserFrom(run, 0);
    });
}

bool TLaunchManager::StartTool(TSystemTool tool, const std::string& argument,
                               const std::string& item) {
    const TSystemToolChoice choice = SystemToolChoice(tool);
    // Programs open in the folder they are about, else in the program's own.
    const std::string folder = tool == TSystemTool::Terminal ? argument : std::string();
    for (const TToolCommand& command : choice.commands) {
        // A command with no arguments opens the argument with the system's opener. It either
        // succeeds or throws, so later commands are never tried.
        if (command.arguments.empty()) {
            const TError error = Launcher().Open(argument);
            if (!error.Ok()) {
                throw std::runtime_error(error.message);
            }
            return true;
        }
        std::vector<std::string> arguments;
        for (const std::string& a : command.arguments) {
            arguments.push_back(Substituted(a, argument, item));
        }
        // The first command that starts ends the search; item is used only by %u.
        if (command.inTerminal ? RunInTerminal(arguments)
                               : TryRun(arguments, command.wait, folder)) {
            return true;
        }
    }
    // When no command started, the user is told and false is returned.
    NotInstalled(choice);
    return false;
}

// A blank path gives the current directory, or an empty text if that cannot be read. A path whose
// status cannot be read, or a directory, is returned as is; anything else gives its parent folder.
std::string TLaunchManager::FolderOf(const std::string& path) {
    if (TTextUtilities::Trim(path).empty()) {
        std::error_code ec;
        return TFilePaths::ToText(std::filesystem::current_path(ec));
    }
    std::error_code ec;
    const auto status = std::filesystem::status(TFilePaths::ToPath(path), ec);
    if (ec || std::filesystem::is_directory(status)) {
        return path;
    }
    return TFilePaths::ToText(TFilePaths::ToPath(path).parent_path());
}

std::string TLaunchManager::ShippedPagePath(const std::string& programFolder,
                                            const std::string& page) {
    // Prefers help/<page> beside the program folder; the copy under ../share/driftscope/help is
    // used only when the first is missing and the second exists. E.g. folder "/opt/ds/bin" checks
    // "/opt/ds/bin/help/p.html", then "/opt/ds/share/driftscope/help/p.html".
    const std::filesystem::path program = TFilePaths::ToPath(programFolder);
    const std::filesystem::path relative = std::filesystem::path("help") / TFilePaths::ToPath(page);
    const std::filesystem::path beside = program / relative;
    const std::filesystem::path installed =
        program.parent_path() / "share" / "driftscope" / relative;
    std::error_code ec;
    return TFilePaths::ToText(
        !std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec) ? installed
                                                                                       : beside);
}

std::string TLaunchManager::HelpPagePath(const std::string& programFolder) {
    return ShippedPagePath(programFolder, Services().title + ".html");
}

std::string TLaunchManager::FileAddress(const std::string& path) {
    std::error_code ec;
    std::string absolute =
        TFilePaths::ToText(std::filesystem::absolute(TFilePaths::ToPath(path), ec));
    // If the absolute path cannot be formed, the path is used as given.
    if (ec) {
        absolute = path;
    }
    // "file:///C:/..." for a path that starts with a drive letter.
    std::string address = !absolute.empty() && absolute.front() == '/' ? "file://" : "file:///";
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    TPercentEncoding::Append(address, absolute, TUrlPart::FilePath);
    return address;
}

std::string TLaunchManager::HelpAddress(const std::string& page, const std::string& topic) {
    const std::string address = FileAddress(page);
    // A blank topic gives the page's address without a fragment.
    return TTextUtilities::Trim(topic).empty() ? address : address + "#" + topic;
}

void TLaunchManager::OpenCommandPrompt(const std::string& path) {
    Guarded([&] { StartTool(TSystemTool::Terminal, FolderOf(path)); });
}

void TLaunchManager::ExploreFolder(const std::string& path) {
    Guarded([&] {
        // For a blank path, both the folder and the item are the current directory.
        const std::string item = TTextUtilities::Trim(path).empty() ? FolderOf(path) : path;
        StartTool(TSystemTool::FileManager, FolderOf(path), item);
    });
}

void TLaunchManager::OpenAddRemovePrograms() {
    Guarded([] { StartTool(TSystemTool::AddRemovePrograms); });
}

void TLaunchManager::OpenDisplaySettings() {
    Guarded([] { StartTool(TSystemTool::DisplaySettings); });
}

void TLaunchManager::OpenSystemProperties() {
    Guarded([] { StartTool(TSystemTool::SystemProperties); });
}

void TLaunchManager::OpenInternetOptions() {
    Guarded([] { StartTool(TSystemTool::InternetOptions); });
}

void TLaunchManager::OpenServices() {
    Guarded([] { StartTool(TSystemTool::Services); });
}

void TLaunchManager::OpenSystemInformation() {
    Guarded([] { StartTool(TSystemTool::SystemInformation); });
}

void TLaunchManager::OpenTaskManager() {
    Guarded([] { StartTool(TSystemTool::TaskManager); });
}

void TLaunchManager::OpenRecycleBin() {
    Guarded([] { StartTool(TSystemTool::RecycleBin); });
}

// A missing help page is reported with its path, and no browser is started.
void TLaunchManager::OpenHelp(const std::string& topic) {
    Guarded([&] {
        const std::string page = HelpPagePath(ProgramFolder());
        std::error_code ec;
        if (!std::filesystem::exists(TFilePaths::ToPath(page), ec)) {
            FileNotFound(page);
            return;
        }
        OpenInBrowser(HelpAddress(page, topic));
    });
}

void TLaunchManager::OpenHomePage() {
    // OpenInBrowser guards itself, so no Guarded call is needed here.
    OpenInBrowser(TMaker::kHomePage);
}

void TLaunchManager::OpenHostsFile() {
    Guarded([] {
        const std::string hosts = TSystemLocations::HostsFilePath();
        std::error_code ec;
        // A missing or empty hosts path opens nothing and shows no message.
        if (!hosts.empty() && std::filesystem::exists(TFilePaths::ToPath(hosts), ec)) {
            StartTool(TSystemTool::TextEditor, hosts);
        }
    });
}

namespace {

// The key the editor opens at, when the editor has its key already.
void StoreLastKey(const std::string& keyText) {
    // A blank key leaves the stored one unchanged.
    if (TTextUtilities::Trim(keyText).empty()) {
        return;
    }
    IRegistry& registry = Services().Registry();
    const auto exists = registry.KeyExists(TRootKey::CurrentUser, TLaunchManager::kRegeditKey);
    // Written only when the editor's settings key already exists. A failed write throws, so
    // OpenRegistryEditor then does not start the editor.
    if (exists.Ok() && exists.value) {
        const TRegError written =
            registry.WriteValue(TRootKey::CurrentUser, TLaunchManager::kRegeditKey,
                                TRegValue::FromString(TLaunchManager::kLastKeyValue, keyText));
        if (!written.Ok()) {
            throw std::runtime_error(written.message);
        }
    }
}

} // namespace

std::string TLaunchManager::RegeditLastKey() {
    try {
        const auto value =
            Services().Registry().ReadValue(TRootKey::CurrentUser, kRegeditKey, kLastKeyValue);
        // Any read failure or exception gives an empty text.
        return value.Ok() ? value.value.AsString() : std::string();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

void TLaunchManager::OpenRegistryEditor(const std::string& keyText) {
    Guarded([&] {
        StoreLastKey(keyText);
        StartTool(TSystemTool::RegistryEditor);
    });
}

// Unlike StartTool, this skips commands without arguments, starts the program in this program's
// folder and returns the started program to the caller. It returns nullptr after the user was told
// or an error was handled.
std::unique_ptr<IStartedProgram> TLaunchManager::StartRegistryEditor() {
    try {
        const TSystemToolChoice choice = SystemToolChoice(TSystemTool::RegistryEditor);
        const std::string folder = ProgramFolder();
        for (const TToolCommand& command : choice.commands) {
            std::vector<std::string> arguments;
            for (const std::string& a : command.arguments) {
                arguments.push_back(Substituted(a, {}, {}));
            }
            if (arguments.empty() || !Launcher().IsInstalled(arguments.front())) {
                continue;
            }
            auto started = Launcher().Start(arguments, folder, true);
            if (started.status == TStatus::NotFound) {
                continue;
            }
            if (!started.Ok()) {
                throw std::runtime_error(started.message);
            }
            return std::move(started.value);
        }
        NotInstalled(choice);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return nullptr;
}

} // namespace driftscope
