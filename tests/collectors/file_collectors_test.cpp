/*
 * Tests the file collectors: folder listing by mode, filter and depth, row order, row fields,
 * unreadable folders and cancellation through the main model. It also covers hosts and INI
 * parsing, the startup and scheduled task folders, the properties launcher, and processes with
 * their modules. SetUp builds a /data tree in the fake file system with an upper-case extension, a
 * folder named like a program, a subfolder, an invalid name and a link. It then defines the folder
 * table and clears its index, so Rows and Names read rows in the order the collector added them.
 */
#include "../support/collector_test_support.h"
#include "../support/item_ids.h"
#include "app/main_model.h"
#include "base/file_utilities.h"
#include "base/progress.h"
#include "collectors/file_collectors.h"
#include "collectors/process_collectors.h"
#include "collectors/text_parsers.h"
#include "icons/icon_manager.h"
#include "platform/fake/fake_launcher.h"
#include "platform/fake/fake_process_list.h"

#include <gtest/gtest.h>

using namespace driftscope;
using test_support::Rows;

namespace {

class FileCollectorsTest : public test_support::TCollectorTest {
protected:
    void SetUp() override {
        TCollectorTest::SetUp();
        files.AddFolder("/data");
        // The row's size comes from the content length: "12345" gives size 5 in the later test.
        files.AddFile("/data/app.EXE", "12345", 45000.5);
        files.AddFile("/data/lib.dll", "12");
        files.AddFile("/data/readme.txt", "1");
        files.AddFolder("/data/tools.exe");
        files.AddFile("/data/tools.exe/inner.dll", "1234");
        files.AddFolder("/data/sub");
        files.AddFile("/data/sub/deep.exe", "");
        // The invalid byte is listed later in escaped form, as bad\x{FF}.exe.
        files.AddInvalidName("/data", "bad\xff.exe");
        // The walks below count this link but never enter it.
        files.AddLink("/data/loop", true);
        folder.DefineFolderTable(table);
        // With no index the table keeps insertion order, which is what the order checks rely on.
        table.SetIndexFieldNames("");
    }
    std::vector<std::string> Names() { return Rows(table, {"name"}); }

    TdmMain folder{TItemCatalogue::Standard().Tables()};
    TDataTable table{"cdsFolder"};
};

} // namespace

// The modes behave as follows: 1 lists files only, 0 lists folders only, and 2 lists both. The
// filter matches extensions case-insensitively after trimming, so " DLL " matches lib.dll. The
// filter also applies to folders (tools.exe matches, sub does not). With subfolders on, folders
// the filter drops are still entered. An empty filter vector lists everything, just as nullopt
// does.
TEST_F(FileCollectorsTest, ContentModeAndFilter) {
    struct Case {
        int mode;
        std::optional<std::vector<std::string>> filter;
        bool subfolders;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> exeDll{"exe", " DLL "};
    // Rows come in the order of their paths, a folder's contents right after the names that
    // sort before the folder's name with the delimiter ("tools.exe" before "tools.exe/").
    const Case cases[] = {
        {1, exeDll, false, {"/data/app.EXE", "/data/bad\\x{FF}.exe", "/data/lib.dll"}},
        {0, exeDll, false, {"/data/tools.exe"}},
        {1,
         exeDll,
         true,
         {"/data/app.EXE", "/data/bad\\x{FF}.exe", "/data/lib.dll", "/data/sub/deep.exe",
          "/data/tools.exe/inner.dll"}},
        {0, std::nullopt, false, {"/data/loop", "/data/sub", "/data/tools.exe"}},
        {2,
         std::vector<std::string>{},
         false,
         {"/data/app.EXE", "/data/bad\\x{FF}.exe", "/data/lib.dll", "/data/loop",
          "/data/readme.txt", "/data/sub", "/data/tools.exe"}},
    };
    // LoadFolderContents appends rows, so each case starts from an empty table.
    for (const Case& c : cases) {
        table.EmptyTable();
        TFileCollectors::LoadFolderContents("/data", c.filter, nullptr, nullptr, table, c.mode,
                                            c.subfolders);
        EXPECT_EQ(Names(), c.expected) << "mode " << c.mode;
    }
}

// The walk lists each folder in the tables' name order, so a table ordered by name has its
// order as the rows come; names that sort between a folder and its contents are the test.
TEST_F(FileCollectorsTest, TheWalkGivesRowsInTheOrderOfTheirPaths) {
    files.AddFolder("/t");
    files.AddFolder("/t/b");
    files.AddFile("/t/b/c", "");
    files.AddFile("/t/B.txt", "");
    files.AddFile("/t/b c", "");
    files.AddFolder("/t/a");
    files.AddFile("/t/a/x", "");
    files.AddFile("/t/a.txt", "");
    files.AddFile("/t/a-b", "");
    TFileCollectors::LoadFolderContents("/t", std::nullopt, nullptr, nullptr, table, 2, true);
    const std::vector<std::string> walked = Names();
    EXPECT_EQ(walked, (std::vector<std::string>{"/t/a", "/t/a-b", "/t/a.txt", "/t/a/x", "/t/b",
                                                "/t/b c", "/t/B.txt", "/t/b/c"}));
    // Ordering the table by name must not move any row, which shows the walk's order matches the
    // table's name collation.
    table.SetIndexFieldNames("name");
    EXPECT_EQ(Names(), walked);
}

TEST_F(FileCollectorsTest, RowsCarryDatesSizesAndIconsAndUnreadFoldersAreNamed) {
    options.iconsEnabled = true;
    // A trailing slash on the root still gives /data/app.EXE, not a double slash.
    TFileCollectors::LoadFolderContents("/data/", std::nullopt, nullptr, nullptr, table, 2, false);
    EXPECT_EQ(Rows(table, {"name", "size", "imageIndex"})[0],
              "/data/app.EXE|5|" + std::to_string(iiProgram));
    table.Locate("name", {"/data/sub"});
    // The folder row gets the folder icon but no size.
    EXPECT_TRUE(table.IsNull("size")) << "a folder's size stays unset";
    EXPECT_EQ(table.AsString("imageIndex"), std::to_string(iiFolder));
    // The bad name is listed and counted; the link is counted, not entered.
    EXPECT_EQ(TFileCollectors::CountFolderEntries("/data", nullptr, false), 7);
    EXPECT_EQ(TFileCollectors::CountFolderEntries("/data", nullptr, true), 9);
    EXPECT_EQ(TFileCollectors::CountFolderEntries("/missing", nullptr, true), 0);
    // With sub unreadable, the recursive walk loses only deep.exe, so 9 becomes 8, and sub itself
    // is still a row.
    files.DenyAccess("/data/sub");
    table.EmptyTable();
    std::vector<std::string> notRead;
    TFileCollectors::LoadFolderContents("/data", std::nullopt, nullptr, nullptr, table, 2, true,
                                        &notRead);
    EXPECT_EQ(table.RecordCount(), 8);
    EXPECT_EQ(notRead, std::vector<std::string>{"/data/sub"}) << "an unreadable folder is named";
    TDataTable& logTable = log->Table();
    logTable.Last();
    // The unread folder goes into the log's last record instead of an error dialog.
    EXPECT_NE(logTable.AsString("action").find("Folder not read: /data/sub"), std::string::npos);
    EXPECT_TRUE(ui.errors.empty()) << "and needs no dialog";
    notRead.clear();
    TFileCollectors::LoadFolderContents("/missing", std::nullopt, nullptr, nullptr, table, 2, true,
                                        &notRead);
    // Only folders that exist but cannot be read are reported in notRead.
    EXPECT_TRUE(notRead.empty()) << "a folder that is gone is no folder not read";
}

TEST_F(FileCollectorsTest, CancelStopsEveryLevelAndTheRefreshEmptiesTheTable) {
    // Pointing TEMP at /data makes the temp item list the /data tree.
    facts.environment = {"TEMP=/data"};
    TMainModel model(*catalogue);
    TProgress progress;
    progress.SetCancelled(true); // confirmed at the first poll
    // A cancelled refresh returns false, leaves the item's table empty and does not mark the item
    // loaded.
    EXPECT_FALSE(model.RefreshItem(idTemp, &progress));
    EXPECT_EQ(model.Data().CurrentTableOf(idTemp)->RecordCount(), 0);
    EXPECT_FALSE(catalogue->FindById(idTemp)->currentLoaded);

    TProgress fresh;
    EXPECT_TRUE(model.RefreshItem(idTemp, &fresh));
    // Nine rows, the same as the recursive count above, and the view shows the count in
    // parentheses.
    EXPECT_EQ(model.Data().CurrentTableOf(idTemp)->RecordCount(), 9);
    EXPECT_EQ(model.View(idTemp)->currentCount, " (9)");
    EXPECT_TRUE(catalogue->FindById(idTemp)->currentLoaded);
}

// Leading spaces are skipped and tabs separate fields like spaces. A trailing # comment is
// dropped, and an address alone gives an empty host. Comment and blank lines yield no row.
TEST_F(FileCollectorsTest, HostsLinesParseByTheirOwnRules) {
    struct Case {
        const char* line;
        bool row;
        const char* ip;
        const char* host;
    };
    const Case cases[] = {
        {"127.0.0.1 localhost", true, "127.0.0.1", "localhost"},
        {"   10.0.0.1\tserver # the box", true, "10.0.0.1", "server"},
        // Names are joined with one space, so two names never read as one.
        {"10.0.0.2 one two\tthree", true, "10.0.0.2", "one two three"},
        {"10.0.0.1 alpha beta", true, "10.0.0.1", "alpha beta"},
        {"10.0.0.1 alphabeta", true, "10.0.0.1", "alphabeta"},
        {"10.0.0.3", true, "10.0.0.3", ""},
        {"  # commented", false, "", ""},
        {"   ", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string ip;
        std::string host;
        EXPECT_EQ(TTextParsers::ParseHostsLine(c.line, ip, host), c.row) << c.line;
        if (c.row) {
            EXPECT_EQ(ip, c.ip) << c.line;
            EXPECT_EQ(host, c.host) << c.line;
        }
    }
}

// The byte-order mark and CRLF endings are handled and the comment line is skipped. LOCALHOST
// repeats localhost case-insensitively and is dropped, keeping the first spelling. The rest are
// sorted as text: "10." before "127." before "::1", since ':' sorts after digits.
TEST_F(FileCollectorsTest, HostsFileRowsComeSortedWithoutDuplicates) {
    files.AddFile("/etc/hosts", "\xEF\xBB\xBF"
                                "127.0.0.1 localhost\r\n"
                                "# comment\r\n"
                                "10.0.0.9 B\r\n"
                                "127.0.0.1 LOCALHOST\r\n"
                                "::1 ip6-localhost");
    TDataTable& t = *data->CurrentSourceOf(idHostsFile);
    t.SetIndexFieldNames("");
    // Icons are turned off here, yet the hosts rows still get an image index.
    options.iconsEnabled = false;
    TFileCollectors::LoadHostsFile(t, nullptr);
    EXPECT_EQ(Rows(t, {"ipAddress", "hostName"}),
              (std::vector<std::string>{"10.0.0.9|B", "127.0.0.1|localhost", "::1|ip6-localhost"}));
    t.First();
    EXPECT_FALSE(t.IsNull("imageIndex")) << "hosts rows always carry their icon";

    // Pointing the hosts path at a missing file leaves no rows but still logs a start and an end
    // record.
    facts.hostsFile = "/etc/none";
    const auto before = LogActions().size();
    t.EmptyTable();
    TFileCollectors::LoadHostsFile(t, nullptr);
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(LogActions().size(), before + 2) << "a start and an end record, even without a file";
}

// The byte-order mark is stripped, and keys before any section get an empty section. Full-line ';'
// comments and lines without '=' are dropped. An inline ';' or '#' cuts the value, and a space
// before ';' stays in the value ("value "). The unclosed "[Broken" header resets the section to
// empty. Spaces around keys and values are trimmed, and sections keep their brackets.
TEST_F(FileCollectorsTest, IniFilesFollowTheirRules) {
    files.AddFile("/etc/app.ini", "\xEF\xBB\xBF"
                                  "top=1\r\n"
                                  "[Main]\r\n"
                                  "; comment\r\n"
                                  "name = value ; note\r\n"
                                  "path=C:\\x#frag\r\n"
                                  "noequals\r\n"
                                  "[Broken\r\n"
                                  "  spaced  =  both  \r\n"
                                  "last=end");
    TDataTable ini("cdsIni");
    TdmMain::DefineIniTable(ini);
    ini.SetIndexFieldNames("");
    TFileCollectors::LoadCustomIniItem("MyIni", "/etc/app.ini", nullptr, ini);
    EXPECT_EQ(Rows(ini, {"section", "entry", "value"}),
              (std::vector<std::string>{"|top|1", "[Main]|name|value ", "[Main]|path|C:\\x",
                                        "|spaced|both", "|last|end"}));

    ini.EmptyTable();
    // A missing INI file gives no rows and one error dialog, yet the end record is still logged.
    TFileCollectors::LoadCustomIniItem("Gone", "/etc/none.ini", nullptr, ini);
    EXPECT_EQ(ini.RecordCount(), 0);
    EXPECT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(LogActions().back(), "End: loading: Gone") << "the item's end record is written";
}

TEST_F(FileCollectorsTest, StartupAndScheduledTasks) {
    // The first special folder's entries get the user "All" and the second's get the user name.
    facts.specialFolders[0x18] = "/etc/xdg/autostart";
    facts.specialFolders[0x07] = "/home/tester/.config/autostart";
    files.AddFile("/etc/xdg/autostart/agent.desktop", "x");
    files.AddFile("/home/tester/.config/autostart/.hidden", "xy");
    files.AddFolder("/home/tester/.config/autostart/dir");
    files.AddFile("/home/tester/.config/autostart/dir/inner", "");
    TDataTable& startup = *data->CurrentSourceOf(idStartup);
    startup.SetIndexFieldNames("");
    // Hidden files are listed. A subfolder becomes a row of size 0 but is not entered, so
    // dir/inner is absent.
    TFileCollectors::LoadStartup(startup, nullptr);
    EXPECT_EQ(Rows(startup, {"user", "file", "fileSize"}),
              (std::vector<std::string>{"All|/etc/xdg/autostart/agent.desktop|1",
                                        "tester|/home/tester/.config/autostart/.hidden|2",
                                        "tester|/home/tester/.config/autostart/dir|0"}));

    // Tasks are read from the tasks folder under the Windows folder. Only .job files count,
    // matched case-insensitively, and each name is the file name without its extension.
    facts.windowsFolder = "/win";
    files.AddFolder("/win/tasks");
    files.AddFile("/win/tasks/BACKUP.JOB", "abc");
    files.AddFile("/win/tasks/notes.txt", "");
    files.AddFile("/win/tasks/Clean.job", "");
    TDataTable& tasks = *data->CurrentSourceOf(idScheduledTasks);
    TFileCollectors::LoadScheduledTasks(tasks, nullptr);
    EXPECT_EQ(
        Rows(tasks, {"name", "file"}),
        (std::vector<std::string>{"BACKUP|/win/tasks/BACKUP.JOB", "Clean|/win/tasks/Clean.job"}));
}

TEST_F(FileCollectorsTest, PropertiesGoThroughTheLauncherAndFailuresAreReported) {
    TFakeLauncher launcher;
    TServices s = Services();
    s.launcher = &launcher;
    TServicesScope scope(s);
    // The path is handed to the fake launcher, which records it.
    TFileUtilities::ShowFileProperties("/data/app.EXE");
    EXPECT_EQ(launcher.properties, std::vector<std::string>{"/data/app.EXE"});
    // A failed launch status turns its message into one error dialog.
    launcher.nextResult = {TStatus::Failed, "no file manager"};
    TFileUtilities::ShowFileProperties("/data/app.EXE");
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].message, "no file manager");
}

TEST_F(FileCollectorsTest, ProcessesAndTheirModules) {
    TFakeProcessList processes;
    // Process 13 has an empty path and gives no row. The name is the file name and the location is
    // the folder with a trailing slash.
    processes.processes = {
        {10, "/usr/bin/bash"}, {11, "/usr/bin/bash"}, {12, "/opt/app/App"}, {13, ""}};
    processes.modules[10] = {"/usr/bin/bash", "/lib/libc.so.6", "/lib/gone.so"};
    processes.modules[11] = {"/usr/bin/bash", "/lib/libc.so.6"};
    processes.modules[12] = {"/opt/app/App", "/usr/bin/BASH", "/opt/app/app"};
    files.AddFile("/lib/libc.so.6", "123", 45001.5);
    TServices s = Services();
    s.processes = &processes;
    TServicesScope scope(s);

    TDataTable& list = *data->CurrentSourceOf(idProcesses);
    list.SetIndexFieldNames("");
    TProcessCollectors::LoadProcesses(list, nullptr);
    EXPECT_EQ(Rows(list, {"name", "location"}),
              (std::vector<std::string>{"bash|/usr/bin/", "bash|/usr/bin/", "App|/opt/app/"}));

    options.iconsEnabled = true;
    TDataTable& modules = *data->CurrentSourceOf(idModules);
    modules.SetIndexFieldNames("");
    // Each process's own executable is left out of its modules, compared case-insensitively, so
    // /opt/app/app is dropped for App. /usr/bin/BASH stays because it is not App's own path. Files
    // missing from disk get no size, and process 13 has no modules.
    TProcessCollectors::LoadModules(modules, nullptr);
    EXPECT_EQ(Rows(modules, {"process", "file", "fileSize"}),
              (std::vector<std::string>{"bash|/lib/libc.so.6|3", "bash|/lib/gone.so|",
                                        "bash|/lib/libc.so.6|3", "App|/usr/bin/BASH|"}))
        << "a program is a module of other processes, never of its own";
    modules.Locate("file", {"/lib/gone.so"});
    EXPECT_TRUE(modules.IsNull("imageIndex")) << "a module not found keeps no date, size or icon";
}
