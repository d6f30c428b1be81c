// The Linux backends on this machine: a temporary tree, /etc/hosts, the process
// environment, the mounts and the trash.
#include "../support/collector_test_support.h"
#include "../support/item_ids.h"
#include "base/file_utilities.h"
#include "collectors/file_collectors.h"
#include "collectors/system_information.h"
#include "platform/launcher.h"
#include "platform/posix/process_text.h"
#include "platform/posix/system_facts_text.h"
#include "platform/process_list.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

// Read to count the process's environment entries, and passed to posix_spawn for the child.
extern char** environ;

using namespace driftscope;
using test_support::Rows;

namespace {

class PosixBackendTest : public test_support::TCollectorTest {
protected:
    // The scope is built from a copy of the fixture's services, with the real backends in place of
    // its own.
    void SetUp() override {
        TCollectorTest::SetUp();
        realFiles = CreateSystemFileSystem();
        realFacts = CreateSystemFacts();
        TServices s = Services();
        s.fileSystem = realFiles.get();
        s.system = realFacts.get();
        real = std::make_unique<TServicesScope>(s);
    }
    void TearDown() override {
        // The scope ends before the base fixture tears down.
        real.reset();
        TCollectorTest::TearDown();
    }

    // These own the backends the scope points at; they are declared before real, so they outlive
    // it.
    std::unique_ptr<IFileSystem> realFiles;
    std::unique_ptr<ISystemFacts> realFacts;
    std::unique_ptr<TServicesScope> real;
};

} // namespace

TEST_F(PosixBackendTest, ATreeWithALinkLoopAndABadNameIsReadOnce) {
    const auto root = dir_ / "tree";
    std::filesystem::create_directories(root / "a" / "b");
    std::ofstream(root / "a" / "b" / "file.txt") << "hello";
    std::ofstream(root / "top.dll") << "12";
    // A link from inside the tree back to its root forms a loop, and the next name holds a byte
    // that is not valid UTF-8.
    std::filesystem::create_directory_symlink(root, root / "a" / "back");
    std::ofstream(root / "bad\xff.txt") << "x";
    TDataTable table("cdsFolder");
    TdmMain::DefineFolderTable(table);
    TFileCollectors::LoadCustomFolderItem("Tree", root.string(), nullptr, std::nullopt, 2, true,
                                          table);
    // Rows joins name and size with |; folders have an empty size.
    std::vector<std::string> names = Rows(table, {"name", "size"});
    std::sort(names.begin(), names.end());
    const std::string r = root.string();
    // The name that is not valid text is listed in its escaped form.
    std::vector<std::string> expected{r + "/a|",      r + "/a/b|",      r + "/a/b/file.txt|5",
                                      r + "/a/back|", r + "/top.dll|2", r + "/bad\\x{FF}.txt|1"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(TFileCollectors::CountFolderEntries(r, nullptr, true), 6);
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(PosixBackendTest, ATreeDeeperThanThePathLimitIsReadToItsEnd) {
    const auto root = dir_ / "deep";
    std::filesystem::create_directories(root);
    // Made level by level, each relative to the one before: the whole path is too long for
    // the system to take at once.
    const std::string level(200, 'd');
    // fds holds an open descriptor per level, root first, so each level is made, and later
    // removed, relative to its parent.
    std::vector<int> fds{::open(root.c_str(), O_RDONLY | O_DIRECTORY)};
    std::string path = root.string();
    // 25 levels of 200 characters give a path of over 5000 bytes, past PATH_MAX.
    constexpr int kLevels = 25;
    for (int i = 0; i < kLevels; ++i) {
        ASSERT_EQ(mkdirat(fds.back(), level.c_str(), 0755), 0);
        fds.push_back(openat(fds.back(), level.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_GE(fds.back(), 0);
        path += "/" + level;
    }
    const int file = openat(fds.back(), "end.txt", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(write(file, "xyz", 3), 3);
    close(file);
    ASSERT_GT(path.size(), static_cast<std::size_t>(PATH_MAX));

    TDataTable table("cdsFolder");
    TdmMain::DefineFolderTable(table);
    std::vector<std::string> notRead;
    EXPECT_TRUE(TFileCollectors::LoadCustomFolderItem("Deep", root.string(), nullptr, std::nullopt,
                                                      2, true, table, &notRead));
    EXPECT_TRUE(notRead.empty());
    // 25 folders plus end.txt.
    EXPECT_EQ(table.RecordCount(), kLevels + 1);
    EXPECT_GE(table.FindFirst("name", {path + "/end.txt"}), 0) << "the entry at the end is listed";

    // Taken down the same way, deepest first.
    unlinkat(fds.back(), "end.txt", 0);
    // fds[i] is level i: it is closed before being removed from fds[i-1].
    for (int i = kLevels; i > 0; --i) {
        close(fds[static_cast<std::size_t>(i)]);
        unlinkat(fds[static_cast<std::size_t>(i - 1)], level.c_str(), AT_REMOVEDIR);
    }
    close(fds.front());
}

TEST_F(PosixBackendTest, HostsEnvironmentAndMountsOfThisMachine) {
    TDataTable& hosts = *data->CurrentSourceOf(idHostsFile);
    TFileCollectors::LoadHostsFile(hosts, nullptr);
    EXPECT_TRUE(ui.errors.empty());
    // The loaded message is only expected when the machine has a hosts file.
    if (std::filesystem::exists("/etc/hosts")) {
        EXPECT_EQ(LogActions().back(), "End: loading: Hosts File");
    }

    int expected = 0;
    // Counts the entries with a name before '=', which are the ones the collector is expected to
    // list.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        expected += eq != std::string::npos && eq > 0 ? 1 : 0;
    }
    TDataTable& env = *data->CurrentSourceOf(idEnvironmentVariables);
    TSystemInformation::LoadEnvironmentVariables(env, nullptr);
    EXPECT_EQ(env.RecordCount(), expected);

    TDataTable& drives = data->DiskDrivesSummary();
    TSystemInformation::LoadDriveSummary(drives);
    // / must be listed with a capacity above zero, while /proc must not appear.
    EXPECT_TRUE(drives.Locate("drive", {"/"})) << "the root filesystem is a drive";
    EXPECT_GT(drives.AsFloat(drives.FieldIndex("capacity")), 0.0);
    EXPECT_FALSE(drives.Locate("drive", {"/proc"}));

    TDataTable& info = data->SystemInformation();
    TSystemInformation::LoadSystemInformation(info);
    // Linux names its kernel and desktop in place of the Windows version rows.
    EXPECT_EQ(info.RecordCount(), 11);
    EXPECT_TRUE(info.Locate("name", {"Kernel"}));
    EXPECT_FALSE(info.Locate("name", {"Service Pack"}));
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(PosixBackendTest, RemovedFilesGoToTheTrashWithTheirOrigin) {
    // The old value is kept so it can be put back at the end; getenv returns null when the
    // variable is unset.
    const std::string oldData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    // Redirects the trash into dir_/share. RemoveFile with true moves the file to Trash/files
    // there and writes Trash/info/<name>.trashinfo with its original Path.
    setenv("XDG_DATA_HOME", (dir_ / "share").c_str(), 1);
    const auto file = dir_ / "Processes_46000.5.xml";
    std::ofstream(file) << "x";
    EXPECT_TRUE(TFileUtilities::RemoveFile(file.string(), true));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "share" / "Trash" / "files" / file.filename()));
    std::ifstream info(dir_ / "share" / "Trash" / "info" /
                       (file.filename().string() + ".trashinfo"));
    std::string text{std::istreambuf_iterator<char>(info), {}};
    EXPECT_NE(text.find("Path=" + file.string()), std::string::npos);
    std::ofstream(file) << "y";
    // A second file of the same name goes to the trash as <name>.1.
    EXPECT_TRUE(TFileUtilities::RemoveFile(file.string(), true)) << "a second file of that name";
    EXPECT_TRUE(std::filesystem::exists(dir_ / "share" / "Trash" / "files" /
                                        (file.filename().string() + ".1")));
    // Removing a file that does not exist returns false.
    EXPECT_FALSE(TFileUtilities::RemoveFile((dir_ / "none").string(), false));
    EXPECT_TRUE(TFileUtilities::EnsureFolder((dir_ / "x" / "y").string()));
    // EnsureFolder makes nested folders and fails on empty text; CanonicalPath resolves .. and
    // gives empty text for a missing path.
    EXPECT_FALSE(TFileUtilities::EnsureFolder(""));
    EXPECT_EQ(TFileUtilities::CanonicalPath((dir_ / "x" / ".." / "x" / "y").string()),
              std::filesystem::canonical(dir_ / "x" / "y").string());
    EXPECT_EQ(TFileUtilities::CanonicalPath((dir_ / "nothing").string()), "");
    // An old value that was unset or empty ends with the variable unset.
    if (oldData.empty()) {
        unsetenv("XDG_DATA_HOME");
    } else {
        setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    }
}

TEST(PosixLauncher, StartsProgramsWithArgumentVectors) {
    const auto launcher = CreateSystemLauncher();
    // Run's value is the program's exit code, here 3 from the shell.
    const auto ok = launcher->Run({"sh", "-c", "exit 3"}, true, "/");
    ASSERT_TRUE(ok.Ok());
    EXPECT_EQ(ok.value, 3);
    // An argument holding shell syntax reaches the program untouched.
    const auto literal = launcher->Run({"test", "$(false)", "=", "$(false)"}, true, {});
    ASSERT_TRUE(literal.Ok());
    EXPECT_EQ(literal.value, 0);
    // A program that is not on the path gives NotFound.
    EXPECT_EQ(launcher->Run({"no-such-program-here"}, true, {}).status, TStatus::NotFound);
}

namespace {

// A search path of the test's own programs in place of the machine's.
class PosixDesktopHelpersTest : public test_support::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        std::filesystem::create_directories(dir_ / "bin");
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        // PATH holds only bin, so the launcher finds the scripts that Program writes and no system
        // program; TearDown restores it.
        setenv("PATH", (dir_ / "bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        TTempFolderTest::TearDown();
    }
    void Program(const std::string& name, const std::string& script) {
        // A shell script with the given body, executable by its owner.
        const auto file = dir_ / "bin" / name;
        std::ofstream(file) << "#!/bin/sh\n" << script;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    // Waits for the program's end (it ends on its own once released).
    static bool Ended(IStartedProgram& program) {
        // Polls once a millisecond, up to 10000 times, which is about ten seconds.
        for (int i = 0; i < 10000 && !program.HasEnded(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return program.HasEnded();
    }

    std::string oldPath_;
};

} // namespace

TEST_F(PosixDesktopHelpersTest, MailIsHandedToTheComposerWithoutWaitingForIt) {
    const auto launcher = CreateSystemLauncher();
    TMailMessage mail;
    // bin is still empty, so there is no xdg-email to run.
    EXPECT_EQ(launcher->ComposeMail(mail).status, TStatus::NotFound) << "no xdg-email";

    // The composer writes its arguments, then waits until the test lets it end.
    const std::string release = (dir_ / "release").string();
    // A FIFO: the script's read blocks until the test writes to it, so the composer is still
    // running when ComposeMail returns.
    ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
    Program("xdg-email", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                             (dir_ / "args").string() + "'\nread line < '" + release +
                             "'\nexit 3\n");
    // The subject and body hold shell syntax that must reach the composer as plain text.
    mail.subject = "Driftscope:Report $(touch x) `id`";
    mail.body = "a 'quoted' \"body\"";
    mail.attachments = {(dir_ / "a b.txt").string()};
    mail.toAddress = "someone@example.org";
    TStarted started = launcher->ComposeMail(mail);
    ASSERT_TRUE(started.Ok()) << started.message;
    ASSERT_NE(started.value, nullptr);
    EXPECT_FALSE(started.value->HasEnded()) << "handed back while the composer still runs";
    std::ofstream(release) << "go\n";
    ASSERT_TRUE(Ended(*started.value));
    // The script exits with 3, yet the reported exit code is kNoProgramExitCode: the composer's
    // own code is not passed on.
    EXPECT_EQ(started.value->ExitCode(), kNoProgramExitCode);
    std::ifstream in(dir_ / "args");
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) {
        args.push_back(line);
    }
    // One line per argument, in the order the launcher passes them: --utf8, subject, body, the
    // attachment, then the address.
    EXPECT_EQ(args,
              (std::vector<std::string>{"--utf8", "--subject", mail.subject, "--body", mail.body,
                                        "--attach", mail.attachments[0], mail.toAddress}));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x")) << "no shell read the subject";
}

TEST_F(PosixDesktopHelpersTest, TheOpenerIsWatchedForItsExitCode) {
    Program("xdg-open", "exit 4\n");
    const auto launcher = CreateSystemLauncher();
    TStarted started = launcher->StartOpen((dir_ / "page.html").string());
    ASSERT_TRUE(started.Ok()) << started.message;
    ASSERT_NE(started.value, nullptr);
    ASSERT_TRUE(Ended(*started.value));
    // The opener's exit code, 4, is what the started program reports.
    EXPECT_EQ(started.value->ExitCode(), 4);
}

TEST(PosixProcesses, TheTestProgramIsListedWithItsLibraries) {
    const auto processes = CreateSystemProcessList();
    const auto list = processes->Processes();
    ASSERT_TRUE(list.Ok());
    // The test program's own path, read through the link /proc/self/exe.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const auto own = std::find_if(list.value.begin(), list.value.end(), [](const TProcessEntry& p) {
        return p.pid == static_cast<std::uint32_t>(getpid());
    });
    ASSERT_NE(own, list.value.end());
    EXPECT_EQ(own->executable, self);
    const auto modules = processes->Modules(static_cast<std::uint32_t>(getpid()));
    ASSERT_TRUE(modules.Ok());
    ASSERT_GE(modules.value.size(), 2u);
    // The module list starts with the program, names it only once, and includes the C library.
    EXPECT_EQ(modules.value[0], self) << "the program comes first";
    EXPECT_EQ(std::count(modules.value.begin(), modules.value.end(), self), 1);
    EXPECT_TRUE(std::any_of(modules.value.begin(), modules.value.end(), [](const std::string& m) {
        return m.find("libc.so") != std::string::npos || m.find("libc-") != std::string::npos;
    }));
}

TEST(PosixProcesses, AProcessWhoseProgramIsGoneIsLeftOut) {
    // A program replaced by an upgrade: it runs on while its file is deleted.
    const auto copy =
        std::filesystem::temp_directory_path() / ("driftscope_gone_" + std::to_string(getpid()));
    // A private copy of sleep, so its file can be deleted while it runs.
    std::filesystem::copy_file("/bin/sleep", copy,
                               std::filesystem::copy_options::overwrite_existing);
    std::string program = copy.string();
    std::string seconds = "600";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns once the child runs the program.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Removed while the child still runs it, before the list is taken.
    std::filesystem::remove(copy);
    const auto list = CreateSystemProcessList()->Processes();
    // The child is killed and reaped before any assertion, so a failure cannot leave it running.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(list.Ok());
    for (const TProcessEntry& p : list.value) {
        // The child must not be listed at all, and no entry may carry the (deleted) marker.
        EXPECT_NE(p.pid, static_cast<std::uint32_t>(child)) << p.executable;
        EXPECT_EQ(p.executable.find(" (deleted)"), std::string::npos) << p.executable;
    }
}

TEST(PosixProcesses, ExecutableMappingsOfMapsText) {
    const std::string maps = "55d0-55d1 r--p 00000000 08:01 1 /usr/bin/prog\n"
                             "55d1-55d2 r-xp 00001000 08:01 1 /usr/bin/prog\n"
                             "7f00-7f01 r-xp 00000000 08:01 2 /usr/lib/lib with blank.so\n"
                             "7f01-7f02 r-xp 00000000 00:00 0 \n"
                             "7f02-7f03 r-xp 00000000 00:00 0 [vdso]\n"
                             "7f03-7f04 r-xp 00002000 08:01 1 /usr/bin/prog\n";
    // Only mappings with x in their permissions and a path count. The anonymous and [vdso] lines
    // are dropped, a path with a blank is kept whole, and /usr/bin/prog appears once, in
    // first-seen order.
    EXPECT_EQ(TProcessText::ExecutableMappings(maps),
              (std::vector<std::string>{"/usr/bin/prog", "/usr/lib/lib with blank.so"}));
}

// System Information shows Linux's own facts in place of the Windows version and folders.
TEST(PosixSystemFacts, LinuxDetailsNameTheKernelAndTheDesktopSession) {
    // Turns facts into name|value lines for comparison.
    const auto rows = [](const std::vector<TNamedFact>& facts) {
        std::vector<std::string> out;
        for (const TNamedFact& fact : facts) {
            out.push_back(fact.name + "|" + fact.value);
        }
        return out;
    };
    // The colon-separated desktop names are joined with a comma and a space, and the session type
    // follows in parentheses.
    EXPECT_EQ(rows(TSystemFactsText::LinuxDetails("6.1.0-18-amd64", "#1 SMP Debian 6.1.76-1",
                                                  "x86_64", "ubuntu:GNOME", "wayland")),
              (std::vector<std::string>{
                  "Kernel|6.1.0-18-amd64", "Kernel Build|#1 SMP Debian 6.1.76-1",
                  "Architecture|x86_64", "Desktop Session|ubuntu, GNOME (wayland)"}));
    const auto session = [](std::string_view desktop, std::string_view type) {
        return TSystemFactsText::LinuxDetails("r", "b", "m", desktop, type).back().value;
    };
    // Empty parts leave no punctuation: nothing gives empty text, a type alone gives only its
    // parentheses, and a desktop alone gives no parentheses.
    EXPECT_EQ(session("", ""), "");
    EXPECT_EQ(session("", "tty"), "(tty)");
    EXPECT_EQ(session("KDE", ""), "KDE");
}

TEST(PosixSystemFacts, OsReleaseAndKernelTexts) {
    // Quotes are stripped, only the first = splits, and a text without PRETTY_NAME gives empty
    // text.
    EXPECT_EQ(TSystemFactsText::PrettyNameFromOsRelease(
                  "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(TSystemFactsText::PrettyNameFromOsRelease("PRETTY_NAME=Alpine=Linux\n"),
              "Alpine=Linux");
    EXPECT_EQ(TSystemFactsText::PrettyNameFromOsRelease("NAME=x\n"), "");
    std::string version;
    std::string build;
    TSystemFactsText::SplitKernelRelease("6.1.0-18-amd64", version, build);
    EXPECT_EQ(version, "6.1");
    EXPECT_EQ(build, "0");
    TSystemFactsText::SplitKernelRelease("5.15.153.1-microsoft-standard-WSL2", version, build);
    EXPECT_EQ(version, "5.15");
    EXPECT_EQ(build, "153");
}
