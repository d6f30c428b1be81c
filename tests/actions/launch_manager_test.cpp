/*
 * Tests how TLaunchManager starts outside programs, with a TFakeLauncher put into the services
 * through the fixture's adjust hook. The fake records commands that are run and programs that are
 * only started, along with their working folders. It can also be told which programs are missing,
 * how they exit and what a start returns. The fixture's ui collects warnings and errors. Each tool
 * tries candidate programs in a fixed order, and when none is present it shows one Warning naming
 * what to install. TSystemChecks and TQuarantine, which go through the same services, are tested
 * here too.
 */
#include "../support/app_fixture.h"
#include "actions/launch_manager.h"
#include "actions/quarantine.h"
#include "actions/system_checks.h"
#include "base/maker.h"
#include "platform/fake/fake_launcher.h"
#include "platform/fake/fake_process_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

using namespace driftscope;

namespace {

using TArgs = std::vector<std::string>;

class LaunchManagerTest : public test_support::TAppTest {
protected:
    // TERMINAL is cleared so the terminal order is the built-in one, not the caller's environment.
    // adjust is set before the base SetUp so the services it installs use the fake launcher.
    void SetUp() override {
        unsetenv("TERMINAL");
        adjust = [this](TServices& s) { s.launcher = &launcher; };
        TAppTest::SetUp();
    }
    // Returns an empty string when nothing has been shown.
    std::string LastWarning() const {
        return ui.shown.empty() ? std::string() : ui.shown.back().text;
    }

    // Each test part resets this with launcher = {}, which clears the missing set, the recorded
    // runs and any set exit codes.
    TFakeLauncher launcher;
};

} // namespace

// For each tool, the first k candidates are made missing in turn, and exactly one run equal to the
// k-th candidate's full argument list is expected. The package to install is not always the first
// candidate's name, as Internet Options shows.
TEST_F(LaunchManagerTest, EachToolFallsBackInItsOrderAndNamesWhatToInstall) {
    struct Case {
        void (*open)();
        std::vector<TArgs> order; // what is tried, first to last
        const char* install;
    };
    const Case cases[] = {
        {TLaunchManager::OpenTaskManager,
         {{"gnome-system-monitor"},
          {"plasma-systemmonitor"},
          {"ksysguard"},
          {"xfce4-taskmanager"},
          {"mate-system-monitor"},
          {"lxtask"}},
         "gnome-system-monitor"},
        {TLaunchManager::OpenSystemInformation,
         {{"hardinfo"}, {"kinfocenter"}, {"gnome-control-center", "info-overview"}},
         "hardinfo"},
        {TLaunchManager::OpenSystemProperties,
         {{"gnome-control-center"},
          {"systemsettings"},
          {"xfce4-settings-manager"},
          {"mate-control-center"}},
         "gnome-control-center"},
        {TLaunchManager::OpenAddRemovePrograms,
         {{"gnome-software"}, {"plasma-discover"}, {"synaptic-pkexec"}, {"synaptic"}},
         "gnome-software"},
        {TLaunchManager::OpenInternetOptions,
         {{"gnome-control-center", "network"},
          {"systemsettings", "kcm_networkmanagement"},
          {"nm-connection-editor"}},
         "network-manager-gnome"},
    };
    for (const Case& c : cases) {
        // Each program in turn is the first one installed.
        for (std::size_t installed = 0; installed < c.order.size(); ++installed) {
            launcher = {};
            for (std::size_t i = 0; i < installed; ++i) {
                // Programs are marked missing by the first argument only, which is the program's
                // name.
                launcher.missing.insert(c.order[i].front());
            }
            c.open();
            ASSERT_EQ(launcher.runs.size(), 1u) << c.install;
            EXPECT_EQ(launcher.runs[0], c.order[installed]) << c.install;
        }
        // Nothing installed: one Warning naming what to install; nothing started.
        launcher = {};
        for (const TArgs& args : c.order) {
            launcher.missing.insert(args.front());
        }
        // htop, top and inxi are the terminal fallbacks. Unless they are missing too, a terminal
        // tool would be run instead of the Warning being shown.
        for (const char* terminalTool : {"htop", "top", "inxi"}) {
            launcher.missing.insert(terminalTool);
        }
        ui.shown.clear();
        c.open();
        EXPECT_TRUE(launcher.runs.empty()) << c.install;
        ASSERT_EQ(ui.shown.size(), 1u) << c.install;
        EXPECT_EQ(ui.shown[0].kind, TMsgKind::Warning);
        EXPECT_NE(LastWarning().find("no program for it is installed"), std::string::npos);
        EXPECT_NE(LastWarning().find(c.install), std::string::npos) << LastWarning();
    }
}

// TERMINAL wins when it is set. Without it, and with x-terminal-emulator missing, gnome-terminal
// gets the folder as a --working-directory argument.
TEST_F(LaunchManagerTest, TerminalsComeFromTerminalThenTheDesktopsChoiceThenTheCommonOnes) {
    const std::string folder = (dir_ / "work").string();
    std::filesystem::create_directories(folder);
    std::ofstream(dir_ / "work" / "f.txt") << "x";

    // TERMINAL is unset right after the call so the later parts use the built-in order.
    setenv("TERMINAL", "myterm", 1);
    TLaunchManager::OpenCommandPrompt((dir_ / "work" / "f.txt").string());
    unsetenv("TERMINAL");
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], TArgs{"myterm"});
    // Given a file, the terminal is started in the folder that contains it.
    EXPECT_EQ(launcher.workingFolders[0], folder) << "a file's folder";

    launcher = {};
    launcher.missing = {"x-terminal-emulator"};
    TLaunchManager::OpenCommandPrompt(folder);
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], (TArgs{"gnome-terminal", "--working-directory=" + folder}));

    // Services in a terminal: the service manager's list.
    launcher = {};
    // With the first three terminals missing, Services runs the systemctl list through
    // xfce4-terminal using its own "-x" flag.
    launcher.missing = {"x-terminal-emulator", "gnome-terminal", "konsole"};
    TLaunchManager::OpenServices();
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], (TArgs{"xfce4-terminal", "-x", "systemctl", "list-units",
                                       "--type=service", "--all"}));

    // A system monitor missing: the task list in a terminal.
    launcher = {};
    // With every monitor and htop missing, the task list falls back to top in a terminal.
    // x-terminal-emulator is not missing here, so it is the one that runs top.
    launcher.missing = {"gnome-system-monitor",
                        "plasma-systemmonitor",
                        "ksysguard",
                        "xfce4-taskmanager",
                        "mate-system-monitor",
                        "lxtask",
                        "htop"};
    TLaunchManager::OpenTaskManager();
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], (TArgs{"x-terminal-emulator", "-e", "top"}));

    launcher = {};
    launcher.missing = {"x-terminal-emulator", "gnome-terminal", "konsole",
                        "xfce4-terminal",      "mate-terminal",  "xterm"};
    ui.shown.clear();
    TLaunchManager::OpenCommandPrompt(folder);
    EXPECT_TRUE(launcher.runs.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    // With every terminal missing, nothing runs, and one message suggests setting TERMINAL.
    EXPECT_NE(ui.shown[0].text.find("Command Prompt cannot be opened"), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find("set TERMINAL"), std::string::npos);
}

// The folder name has a space and the file name has a "#". The file URI sent over D-Bus is
// expected to encode these as %20 and %23.
TEST_F(LaunchManagerTest, ExploreShowsTheItemElseOpensItsFolder) {
    std::filesystem::create_directories(dir_ / "a b");
    std::ofstream(dir_ / "a b" / "f#1.txt") << "x";
    const std::string file = (dir_ / "a b" / "f#1.txt").string();
    TLaunchManager::ExploreFolder(file);
    ASSERT_EQ(launcher.runs.size(), 1u);
    const TArgs& bus = launcher.runs[0];
    EXPECT_EQ(bus.front(), "dbus-send");
    EXPECT_EQ(bus[bus.size() - 2], "array:string:file://" + dir_.string() + "/a%20b/f%231.txt");

    // The file manager's service answers with an error: xdg-open of the folder.
    launcher = {};
    // dbus-send exiting with 1 leads to a second run, xdg-open on the file's folder.
    launcher.exitCodes["dbus-send"] = 1;
    TLaunchManager::ExploreFolder(file);
    ASSERT_EQ(launcher.runs.size(), 2u);
    EXPECT_EQ(launcher.runs[1], (TArgs{"xdg-open", (dir_ / "a b").string()}));

    // A start that fails for another reason goes to the error handler.
    launcher = {};
    // A start that fails outright does not fall back. It is reported through ui.errors with the
    // launcher's message.
    launcher.nextResult = {TStatus::Failed, "dbus-send: Permission denied"};
    TLaunchManager::ExploreFolder(file);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].message.find("Permission denied"), std::string::npos);
}

// The last key is stored only when the editor's key already exists, and a blank key leaves the
// stored value alone. The editor runs on every call, which makes three runs.
TEST_F(LaunchManagerTest, RegistryEditorGetsItsLastKeyOnlyWhereTheEditorKeepsOne) {
    const auto lastKey = [this] {
        const auto v = registry->ReadValue(TRootKey::CurrentUser, TLaunchManager::kRegeditKey,
                                           TLaunchManager::kLastKeyValue);
        return v.Ok() ? v.value.AsString() : std::string("<none>");
    };
    TLaunchManager::OpenRegistryEditor("HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(lastKey(), "<none>") << "the editor's key is not created";
    registry->CreateKey(TRootKey::CurrentUser, TLaunchManager::kRegeditKey);
    TLaunchManager::OpenRegistryEditor("HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(lastKey(), "HKEY_CURRENT_USER\\Software\\A");
    TLaunchManager::OpenRegistryEditor("   ");
    EXPECT_EQ(lastKey(), "HKEY_CURRENT_USER\\Software\\A") << "a blank key stores nothing";
    ASSERT_FALSE(launcher.runs.empty());
    // Only the program's base name is compared, since the run uses a full path to it.
    EXPECT_EQ(launcher.runs.back().front().substr(launcher.runs.back().front().rfind('/') + 1),
              "driftscope-regedit");
    EXPECT_EQ(launcher.runs.size(), 3u);
}

// pollsUntilEnd of 2 makes the first HasEnded return false and the second true.
TEST_F(LaunchManagerTest, TheRegistryEditorStartedToBeWaitedForTriesItsCommandsInOrder) {
    launcher.pollsUntilEnd = 2;
    std::unique_ptr<IStartedProgram> editor = TLaunchManager::StartRegistryEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(launcher.started.size(), 1u);
    const std::string first = launcher.started.back().front();
    EXPECT_EQ(first.substr(first.rfind('/') + 1), "driftscope-regedit");
    EXPECT_NE(first.find('/'), std::string::npos) << "beside the program first";
    EXPECT_TRUE(launcher.startedMaximized);
    EXPECT_FALSE(launcher.workingFolders.back().empty()) << "the program's folder";
    EXPECT_FALSE(editor->HasEnded());
    EXPECT_TRUE(editor->HasEnded());
    EXPECT_TRUE(launcher.runs.empty()) << "started, not run";

    // Not beside the program: the one on the search path.
    launcher.missing = {first};
    ASSERT_NE(TLaunchManager::StartRegistryEditor(), nullptr);
    EXPECT_EQ(launcher.started.back(), TArgs{"driftscope-regedit"});

    // Nowhere: the Warning names what to install, and nothing comes back.
    launcher.missing.insert("driftscope-regedit");
    // When neither program can be found, nothing new is started, so the started count stays at 2.
    EXPECT_EQ(TLaunchManager::StartRegistryEditor(), nullptr);
    // rfind with position 0 is a starts-with check on the Warning text, which uses "\r\n" line
    // breaks.
    EXPECT_EQ(LastWarning().rfind("Registry Editor cannot be opened: no program for it is "
                                  "installed.\r\n\r\nInstall driftscope-regedit",
                                  0),
              0u)
        << LastWarning();
    EXPECT_EQ(launcher.started.size(), 2u);

    // Another start failure goes to the error handler.
    launcher.missing.clear();
    launcher.nextResult = {TStatus::AccessDenied, "driftscope-regedit: Permission denied"};
    EXPECT_EQ(TLaunchManager::StartRegistryEditor(), nullptr);
    ASSERT_FALSE(ui.errors.empty());
    EXPECT_NE(ui.errors.back().message.find("Permission denied"), std::string::npos);
}

// The program folder is dir_/bin. The help page is looked for in bin/help first, then in
// share/driftscope/help beside it, and the welcome page follows the same search.
TEST_F(LaunchManagerTest, HelpPageAndHomePage) {
    const std::string program = (dir_ / "bin").string();
    std::filesystem::create_directories(dir_ / "share" / "driftscope" / "help");
    std::ofstream(dir_ / "share" / "driftscope" / "help" / "Driftscope.html") << "<html>";
    EXPECT_EQ(TLaunchManager::HelpPagePath(program),
              (dir_ / "share" / "driftscope" / "help" / "Driftscope.html").string())
        << "an installed program's data folder";
    std::ofstream(dir_ / "share" / "driftscope" / "help" / "welcome.html") << "<html>";
    EXPECT_EQ(TLaunchManager::ShippedPagePath(program, "welcome.html"),
              (dir_ / "share" / "driftscope" / "help" / "welcome.html").string())
        << "the welcome page is found where the help page is";
    std::filesystem::create_directories(dir_ / "bin" / "help");
    std::ofstream(dir_ / "bin" / "help" / "Driftscope.html") << "<html>";
    EXPECT_EQ(TLaunchManager::HelpPagePath(program),
              (dir_ / "bin" / "help" / "Driftscope.html").string())
        << "beside the program first";
    // The file address percent-encodes the space and adds the topic as a fragment. A blank topic
    // adds no fragment.
    EXPECT_EQ(TLaunchManager::HelpAddress("/d/Drift scope.html", "Processes"),
              "file:///d/Drift%20scope.html#Processes");
    EXPECT_EQ(TLaunchManager::HelpAddress("/d/x.html", " "), "file:///d/x.html");

    // The home page is started rather than run: x-www-browser first, then xdg-open.
    TLaunchManager::OpenHomePage();
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (TArgs{"x-www-browser", TMaker::kHomePage}));
    launcher = {};
    launcher.missing = {"x-www-browser"};
    TLaunchManager::OpenHomePage();
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0], (TArgs{"xdg-open", TMaker::kHomePage}));
}

// endCode sets how every started browser ends. A nonzero end hands the address to the next
// browser, and a failed last browser produces the "No web browser" warning.
TEST_F(LaunchManagerTest, ABrowserThatCannotShowThePageHandsItOnAndTheLastOneSaysSo) {
    const std::string address = TMaker::kHomePage;
    const std::string noBrowser = "No web browser could be started to open:\r\n" + address;
    struct Case {
        std::set<std::string> missing;
        int endCode;                // how every browser started ends
        std::vector<TArgs> started; // what was started, in order
        const char* told;           // the start of the one message (empty: none)
    };
    const Case cases[] = {
        {{}, 0, {{"x-www-browser", address}}, ""},
        {{}, 1, {{"x-www-browser", address}, {"xdg-open", address}}, noBrowser.c_str()},
        {{"x-www-browser"}, kNoProgramExitCode, {{"xdg-open", address}}, noBrowser.c_str()},
        {{"x-www-browser", "xdg-open"}, 0, {}, "Help cannot be opened: no program for it"},
    };
    for (const Case& c : cases) {
        launcher = {};
        launcher.missing = c.missing;
        launcher.endCode = c.endCode;
        ui.shown.clear();
        TLaunchManager::OpenHomePage();
        // Nothing is waited for: what the browser did is learnt when it ends.
        EXPECT_EQ(launcher.polls, 0);
        // EndWatched ends the started browsers. Only then are fallbacks started and warnings
        // shown.
        ui.EndWatched();
        EXPECT_EQ(launcher.started, c.started) << c.endCode;
        // An empty told string marks the case where no message is expected.
        if (*c.told == '\0') {
            EXPECT_TRUE(ui.shown.empty());
            continue;
        }
        ASSERT_EQ(ui.shown.size(), 1u) << c.endCode;
        EXPECT_EQ(ui.shown[0].kind, TMsgKind::Warning);
        EXPECT_EQ(ui.shown[0].text.rfind(c.told, 0), 0u) << ui.shown[0].text;
    }
}

TEST_F(LaunchManagerTest, HostsFileAndRecycleBin) {
    std::ofstream(dir_ / "hosts") << "127.0.0.1 localhost\n";
    facts.hostsFile = (dir_ / "hosts").string();
    // The hosts file is opened with xdg-open only when it exists, so the second call runs nothing.
    TLaunchManager::OpenHostsFile();
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], (TArgs{"xdg-open", facts.hostsFile}));
    launcher = {};
    facts.hostsFile = (dir_ / "none").string();
    TLaunchManager::OpenHostsFile();
    EXPECT_TRUE(launcher.runs.empty()) << "only an existing hosts file";

    launcher = {};
    launcher.missing = {"gio"};
    TLaunchManager::OpenRecycleBin();
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], (TArgs{"xdg-open", "trash:///"}));
}

TEST_F(LaunchManagerTest, TheEditorsKeyTheProcessListAndUnregisteringAServer) {
    // With no value stored, RegeditLastKey returns an empty string. Once LastKey is written under
    // the editor's key, it returns that value.
    EXPECT_EQ(TLaunchManager::RegeditLastKey(), "");
    registry->WriteValue(TRootKey::CurrentUser, TLaunchManager::kRegeditKey,
                         TRegValue::FromString("LastKey", "HKEY_USERS\\x"));
    EXPECT_EQ(TLaunchManager::RegeditLastKey(), "HKEY_USERS\\x");

    TFakeProcessList processes;
    // adjust now also supplies a fake process list, and Install puts the new services in place.
    adjust = [&](TServices& s) {
        s.launcher = &launcher;
        s.processes = &processes;
    };
    Install();
    // Neither path counts as Internet Explorer: one has the name with a ".sh" suffix, and the
    // other is a different program. The IEXPLORE.EXE under Internet Explorer does count.
    processes.processes = {{1, "/usr/bin/iexplore.exe.sh"}, {2, "C:\\Program Files\\x\\a.exe"}};
    EXPECT_FALSE(TSystemChecks::IsInternetExplorerRunning());
    processes.processes.push_back({3, "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE"});
    EXPECT_TRUE(TSystemChecks::IsInternetExplorerRunning());

    EXPECT_TRUE(TQuarantine::UnregisterServer("/x/a b.dll"));
    ASSERT_EQ(launcher.runs.size(), 1u);
    // The path is passed as one argument, with its space kept.
    EXPECT_EQ(launcher.runs[0], (TArgs{"regsvr32", "/u", "/s", "/x/a b.dll"}));
    // A nonzero exit returns false and reports one error. A program that is missing returns false
    // without adding another error.
    launcher.exitCode = 3;
    EXPECT_FALSE(TQuarantine::UnregisterServer("/x/a.dll"));
    EXPECT_EQ(ui.errors.size(), 1u);
    launcher.missing = {"regsvr32"};
    EXPECT_FALSE(TQuarantine::UnregisterServer("/x/a.dll"));
    EXPECT_EQ(ui.errors.size(), 1u) << "a program that cannot start is not reported";
}

TEST_F(LaunchManagerTest, TheSystemFamilyComesFromTheSystemFacts) {
    // With the fixture's facts, IsWindowsNT is true, and it follows ntFamily when that changes.
    EXPECT_TRUE(TSystemChecks::IsWindowsNT());
    facts.ntFamily = false;
    EXPECT_FALSE(TSystemChecks::IsWindowsNT());
}
