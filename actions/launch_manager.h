#pragma once

#include "platform/system_tools.h"

#include <memory>
#include <string>

namespace driftscope {

class IStartedProgram;

// Every external program and page the system opens. The tools of each system are tried in
// their documented order; when none is installed, a Warning names what to install. Start
// failures go to the error handler; nothing here returns a value the caller must check.
class TLaunchManager {
public:
    static void OpenCommandPrompt(const std::string& path);
    static void ExploreFolder(const std::string& path);
    static void OpenAddRemovePrograms();
    static void OpenDisplaySettings();
    static void OpenSystemProperties();
    static void OpenInternetOptions();
    static void OpenHelp(const std::string& topic);
    static void OpenHomePage();
    // Shows an address in the first browser that can start; one that ends with a failure
    // hands it to the next, and when none could show it the user is told (the window is
    // not held up meanwhile).
    static void OpenInBrowser(const std::string& address);
    static void OpenHostsFile();
    static void OpenRecycleBin();
    // Stores the key as the editor's "LastKey" (when the editor's key exists) and starts
    // the editor, which opens there.
    static void OpenRegistryEditor(const std::string& keyText);
    // Starts the editor maximised in the program's folder (it opens at its "LastKey") and
    // hands it back to be asked whether it has ended; none when it could not be started
    // (the Warning naming what to install, or the error, was shown).
    static std::unique_ptr<IStartedProgram> StartRegistryEditor();
    // The key the registry editor last showed ("LastKey" of its own key, read only); empty
    // when there is none.
    static std::string RegeditLastKey();
    static void OpenServices();
    static void OpenSystemInformation();
    static void OpenTaskManager();

    // The folder a command opens for a path: the current folder for a blank path, the
    // folder part of a file, the path itself for a folder or a path that cannot be read.
    static std::string FolderOf(const std::string& path);
    // A page shipped with the program: "help/<page>" beside the program (a build folder), or
    // in "../share/driftscope" of an installed one (the first that exists; beside it when
    // neither does).
    static std::string ShippedPagePath(const std::string& programFolder, const std::string& page);
    // The help page: the shipped page "<title>.html".
    static std::string HelpPagePath(const std::string& programFolder);
    // The page's file address, with "#topic" when a topic is given.
    static std::string HelpAddress(const std::string& page, const std::string& topic);
    // A path as a file:// address, every byte outside the unreserved set percent-encoded.
    static std::string FileAddress(const std::string& path);
    // Starts the first installed command of a tool; "%1" stands for the argument, "%u" for
    // the item's file address, "%p" for the program's folder. False when none is installed
    // (the Warning was shown). A start failure raises the system's error text.
    static bool StartTool(TSystemTool tool, const std::string& argument = {},
                          const std::string& item = {});
    // The registry editor's own key and value.
    static constexpr const char* kRegeditKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";
    static constexpr const char* kLastKeyValue = "LastKey";
};

} // namespace driftscope
