/*
 * Tests start-up: the single-instance lock, command-line runs of the built program with their exit
 * codes, a store that cannot be opened, and the rights notice. StartupTest runs the program
 * through the shell with HOME and XDG_RUNTIME_DIR set to the temp folder and the other XDG folders
 * blanked, so its settings and data fall under dir_/.config and dir_/.local/share. SetUp sets the
 * same runtime folder in this process, so a lock taken here is the one the child sees. RightsTest
 * uses the app fixture's scripted answers and recorded messages.
 */
#include "../support/app_fixture.h"
#include "app/startup.h"
#include "base/message_dialog.h"
#include "platform/instance_lock.h"
#include "platform/process_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using namespace driftscope;

namespace {

// Runs the program with its own home and runtime folders, so the user's settings stay
// untouched; returns its exit code.
class StartupTest : public test_support::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        // The same runtime folder the child gets, so locks in both processes meet.
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    int Run(const std::string& arguments) {
        // Arguments are pasted into the shell line as given, so callers quote a name with spaces
        // themselves, with single quotes or a backslash.
        const std::string command =
            "HOME='" + dir_.string() +
            "' XDG_CONFIG_HOME= XDG_DATA_HOME= " + "XDG_STATE_HOME= XDG_RUNTIME_DIR='" +
            dir_.string() + "' '" + DRIFTSCOPE_PROGRAM + "' " + arguments + " 2>/dev/null";
        const int status = std::system(command.c_str());
        // A normal exit gives its code, 0 to 255; a child ended by a signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST_F(StartupTest, ACommandLineRunWorksWhileAnInteractiveInstanceRuns) {
    const auto lock = TInstanceLock::Acquire("driftscope");
    ASSERT_NE(lock, nullptr);
    // The command-line run still does its work while the lock is held; the one bad argument makes
    // the exit code 1.
    EXPECT_EQ(Run("/html /nonsense"), 1) << "the run did its work and counted the bad argument";
    EXPECT_TRUE(std::filesystem::exists(dir_ / ".config" / "driftscope" / "registry.db"));
    EXPECT_TRUE(
        std::filesystem::is_directory(dir_ / ".local" / "share" / "Driftscope" / "baselines"));
    // Without arguments, the child finds the lock held here and exits 0.
    EXPECT_EQ(Run(""), 0) << "an interactive start hands over to the running instance";
    // This process still holds the lock.
    EXPECT_EQ(TInstanceLock::Acquire("driftscope"), nullptr);
}

TEST_F(StartupTest, OneInteractiveInstanceHoldsTheLockAndASecondHandsOver) {
    int shown = 0;
    const auto show = [&shown] { ++shown; };
    std::unique_ptr<TInstanceLock> first;
    std::unique_ptr<TInstanceLock> second;
    // With no lock held, the call returns false and hands back a new lock without calling show.
    EXPECT_FALSE(TStartup::FindRunningInstance(first, show));
    EXPECT_TRUE(first != nullptr);
    // While the lock is held, the call returns true with a null lock and calls show once.
    EXPECT_TRUE(TStartup::FindRunningInstance(second, show));
    EXPECT_TRUE(second == nullptr);
    EXPECT_EQ(shown, 1);
    first.reset();
    // Releasing the first lock frees the name for a new holder; show is not called again.
    EXPECT_FALSE(TStartup::FindRunningInstance(second, show)) << "the lock went with it";
    EXPECT_TRUE(second != nullptr);
    EXPECT_EQ(shown, 1);
}

TEST_F(StartupTest, AStoreThatCannotBeOpenedEndsTheRunWithAMessage) {
    // A folder stands where the settings store file goes, so the store cannot be opened.
    std::filesystem::create_directories(dir_ / ".config" / "driftscope" / "registry.db");
    EXPECT_EQ(Run("/html"), 255) << "a run that cannot start is broken off, never one difference";
}

TEST_F(StartupTest, TheCommandLineCreatesComparesAndCountsWithExitCodes) {
    const std::string reports = (dir_ / ".local" / "share" / "Driftscope" / "reports").string();
    // Quoted so the item name with its space reaches the program as one argument.
    EXPECT_EQ(Run("'/b:Environment Variables'"), 0);
    EXPECT_EQ(Run("/c:15"), 0) << "unchanged: no differences, no errors";
    setenv("DRIFTSCOPE_TEST_ADDED", "1", 1);
    // With DRIFTSCOPE_TEST_ADDED set, the child finds the one added variable counted below; the
    // item name matches in any letter case.
    EXPECT_EQ(Run("'/c:environment variables' /diffAsErrors"), 1) << "one variable added";
    unsetenv("DRIFTSCOPE_TEST_ADDED");
    EXPECT_TRUE(std::filesystem::exists(reports + "/Environment VariablesComparison.txt"));
    // Hosts File has no baseline, and the warning counts 1 with or without the switch.
    EXPECT_EQ(Run("/c:Hosts\\ File"), 1) << "no baseline: a warning counts";
    EXPECT_EQ(Run("'/c:Hosts File' /diffAsErrors"), 1) << "also with the switch";
    // This run of /x exits with code 2.
    EXPECT_EQ(Run("/x:Processes Processes"), 2);
    EXPECT_EQ(Run("/b:Temp /b:16"), 0);
    // An empty number and a range each count as one invalid argument.
    EXPECT_EQ(Run("/b:"), 1) << "a number that is no integer is one invalid argument";
    EXPECT_EQ(Run("/b:1-2"), 1);
}

namespace {

class RightsTest : public test_support::TAppTest {};

} // namespace

TEST_F(RightsTest, LinuxTellsOnceWhatStaysIncompleteWithoutRootAndCanBeToldToStop) {
    // What Linux leaves out for a user who is not root, and why.
    const std::string limits = TProcessInfo::LimitsWithoutFullRights();
    for (const char* part : {"Processes and Modules", "only your own processes", "root",
                             "Temp, Program Files and custom folder items", "not read"}) {
        EXPECT_NE(limits.find(part), std::string::npos) << part;
    }

    // A notice, not a question: nothing to answer, start-up goes on.
    ui.answers = {{mrOk, false}};
    EXPECT_TRUE(TStartup::ConfirmRights(false, limits));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, limits);
    EXPECT_EQ(ui.shown[0].kind, TMsgKind::Information);
    EXPECT_EQ(ui.shown[0].buttons, mbOK);
    EXPECT_EQ(ui.shown[0].promptNumber, TStartup::kRightsPrompt)
        << "it offers not to show it again";
    // Shown again at the next start, until the user ticks the box.
    ui.answers = {{mrOk, true}};
    EXPECT_TRUE(TStartup::ConfirmRights(false, limits));
    EXPECT_EQ(ui.shown.size(), 2u);
    EXPECT_FALSE(TMessageDialog::PromptEnabled(TStartup::kRightsPrompt));
    EXPECT_TRUE(TStartup::ConfirmRights(false, limits));
    EXPECT_EQ(ui.shown.size(), 2u) << "not shown again";
}

TEST_F(RightsTest, WhereTheSystemCannotSayAnAdministratorIsAskedNothingOthersWhetherToGoOn) {
    // An administrator with no limits text is asked nothing.
    EXPECT_TRUE(TStartup::ConfirmRights(true, ""));
    EXPECT_TRUE(ui.shown.empty());
    // Anyone else is asked yes or no, and the answer decides whether start-up goes on.
    ui.answers = {{mrNo, false}};
    EXPECT_FALSE(TStartup::ConfirmRights(false, ""));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, TStartup::kNotAdministratorText);
    EXPECT_EQ(ui.shown[0].buttons, mbYes | mbNo);
    ui.answers = {{mrYes, false}};
    EXPECT_TRUE(TStartup::ConfirmRights(false, ""));
}
