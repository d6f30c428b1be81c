// The real program run unattended, with its own HOME and XDG folders so that nothing of
// the machine's settings is touched.
#include "../support/model_fixture.h"
#include "../support/registry_test_support.h"
#include "../support/zip_reader.h"
#include "app/command_line.h"
#include "base/exception_handler.h"
#include "platform/posix/sqlite_registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

using namespace driftscope;

namespace {

// Used by RunAs to drop root before the program starts.
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr uid_t kNobody = 65534;

// Runs the built program as a child process with an environment the test sets, then reads what it
// leaves behind: exit status, standard output and error files, logs, baselines and reports under
// the test's home.
class CommandLineTest : public test_support::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        // The program keeps its log beside itself, so each test runs its own copy.
        std::filesystem::create_directories(dir_ / "bin");
        // Logs reads every .xml file beside this copy, so within one test the logs of all earlier
        // runs add up.
        program = dir_ / "bin" / "driftscope";
        std::filesystem::copy_file(DRIFTSCOPE_PROGRAM, program);
    }
    // Runs the program with these arguments and extra environment entries; its exit status.
    int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra) {
        // With no user, no setpriv prefix is added and the program runs as the test's own user.
        return RunAs(arguments, extra, {});
    }
    // As Run; with a user's id, the program runs as that user (through setpriv).
    int RunAs(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
              std::optional<uid_t> user) {
        // Everything the program reads or writes goes under this home: Data() is
        // home/data/Driftscope, and the registry store the helpers write is
        // home/config/driftscope/registry.db.
        const std::string home = (dir_ / "home").string();
        std::vector<std::string> environment{"HOME=" + home,
                                             "XDG_CONFIG_HOME=" + home + "/config",
                                             "XDG_DATA_HOME=" + home + "/data",
                                             "XDG_STATE_HOME=" + home + "/state",
                                             "XDG_CACHE_HOME=" + home + "/cache",
                                             "XDG_RUNTIME_DIR=" + home + "/runtime",
                                             "PATH=/usr/bin:/bin",
                                             "LANG=C"};
        // Extra entries come last. The tests use them to plant DS_ variables that the Environment
        // Variables item collects.
        environment.insert(environment.end(), extra.begin(), extra.end());
        std::vector<std::string> argv;
        if (user) {
            const std::string id = std::to_string(*user);
            // setpriv sets real and effective user and group ids to the user and clears
            // supplementary groups. The "--" stops it from reading the program's own switches as
            // its own.
            argv = {kSetpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
        }
        argv.push_back(program.string());
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Both files are truncated on every run, so Read sees only the latest run's output.
        return Spawn(std::move(argv), std::move(environment), StandardOutputFile(),
                     StandardErrorFile());
    }
    // Runs argv[0] with only this environment; its exit status. What it says on its standard
    // output goes to `output`, on its standard error to `errors` when one is named.
    static int Spawn(std::vector<std::string> argv, std::vector<std::string> environment,
                     const std::filesystem::path& output,
                     const std::filesystem::path& errors = {}) {
        // Builds the null-terminated char* arrays that posix_spawn needs. They point into argv and
        // environment, which stay alive and unchanged until the call returns.
        const auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> p;
            for (std::string& t : texts) {
                p.push_back(t.data());
            }
            p.push_back(nullptr);
            return p;
        };
        auto args = pointers(argv);
        auto env = pointers(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 is reopened on the output file in the child before the program starts.
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Without an errors file, standard error is inherited from the test process.
        if (!errors.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        pid_t pid = 0;
        // posix_spawn does not search PATH, so argv[0] must be a path to the executable.
        const int spawned =
            posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            // A failed start gives -1, which no test accepts as a status.
            return -1;
        }
        int status = 0;
        // Blocks until the child ends, so the files it writes are complete when Spawn returns.
        waitpid(pid, &status, 0);
        // A child killed by a signal also gives -1, kept apart from the 0 to 255 exit codes the
        // tests compare.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path Data() const { return dir_ / "home" / "data" / "Driftscope"; }
    std::filesystem::path StandardOutputFile() const { return dir_ / "stdout.txt"; }
    std::filesystem::path StandardErrorFile() const { return dir_ / "stderr.txt"; }
    // Stores a custom folder item's definition in the program's registry store.
    static void DefineFolderItem(const std::filesystem::path& home, const std::string& name,
                                 const std::filesystem::path& folder, bool subFolders = false) {
        std::filesystem::create_directories(home / "config" / "driftscope");
        // Opened on the file the program reads through XDG_CONFIG_HOME. The store is closed at the
        // end of the helper, before any run.
        TSqliteRegistry store(home / "config" / "driftscope" / "registry.db");
        const std::string key = "Software\\Driftscope\\custom\\" + name;
        for (const TRegValue& v :
             {TRegValue::FromDword("type", 0), TRegValue::FromString("folder", folder.string()),
              TRegValue::FromDword("folderContent", 2),
              TRegValue::FromDword("subFolders", subFolders ? 1 : 0),
              TRegValue::FromDword("startup", 0)}) {
            // An ASSERT in a void helper returns only from the helper; the calling test goes on.
            ASSERT_TRUE(store.WriteValue(TRootKey::CurrentUser, key, v).Ok());
        }
    }
    // Runs the registry store's tool on the program's store; its exit status. What it prints
    // goes to `output`.
    int RunRegTool(std::vector<std::string> arguments, const std::filesystem::path& output) {
        const std::filesystem::path store = dir_ / "home" / "config" / "driftscope" / "registry.db";
        std::filesystem::create_directories(store.parent_path());
        // The tool's path and the --store option go in front of the caller's arguments.
        arguments.insert(arguments.begin(), {DRIFTSCOPE_REG_TOOL, "--store", store.string()});
        // An empty environment is passed, and standard error is inherited.
        return Spawn(std::move(arguments), {}, output);
    }
    static bool Defined(const std::filesystem::path& home, const std::string& name) {
        TSqliteRegistry store(home / "config" / "driftscope" / "registry.db");
        return store.KeyExists(TRootKey::CurrentUser, "Software\\Driftscope\\custom\\" + name)
            .value;
    }
    // Binary mode keeps the reports' \r\n intact. A missing file reads as an empty string.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every log the program left beside itself, one after another.
    std::string Logs() const {
        std::string all;
        // Directory order is not defined, so callers only search this text and never rely on where
        // a record sits.
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "bin")) {
            if (entry.path().extension() == ".xml") {
                all += Read(entry.path());
            }
        }
        return all;
    }
    int Baselines() const {
        int n = 0;
        std::error_code ec;
        // The error code makes a missing folder count as zero baselines instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator(Data() / "baselines", ec)) {
            // Only .xml files count, so leftover temporary files do not.
            n += entry.path().extension() == ".xml";
        }
        return n;
    }

    std::filesystem::path program;
};

} // namespace

TEST_F(CommandLineTest, ABaselineThenComparisonsReportTheChangedEnvironment) {
    // DS_GONE is present only in the baseline and DS_PROBE changes later, so one row of each kind
    // is expected.
    ASSERT_EQ(Run({"/b:Environment Variables"}, {"DS_PROBE=before", "DS_GONE=1"}), 0);
    ASSERT_EQ(Baselines(), 1);
    const std::vector<std::string> changed{"DS_PROBE=<after&>", "DS_NEW=1"};
    // Without /diffAsErrors, differences are not errors, so the status is 0.
    EXPECT_EQ(Run({"/c:15"}, changed), 0) << "no errors";
    // With the switch, the status counts differences: 1 added + 1 removed + 1 modified = 3.
    EXPECT_EQ(Run({"/c:15", "/diffAsErrors"}, changed), 3)
        << "one added, one removed, one modified";

    // /c:15 wrote the Environment Variables report, so the number and the name select the same
    // item.
    const std::string text = Read(Data() / "reports" / "Environment VariablesComparison.txt");
    EXPECT_EQ(
        text.rfind("Baseline Comparison Report\r\n Comparison type: Environment Variables\r\n", 0),
        0u);
    // A modified row is listed twice, its current value first and then its baseline value.
    for (const char* part :
         {"\r\nItems Added Since Baseline  (1)\r\n\r\nName\tValue\r\nDS_NEW\t1\r\n",
          "\r\nItems Removed Since Baseline  (1)\r\n\r\nName\tValue\r\nDS_GONE\t1\r\n",
          "\r\nItems Modified Since Baseline  (1)\r\n\r\nName\tValue\tCurrent/Baseline\r\n"
          "DS_PROBE\t<after&>\tCurrent\r\nDS_PROBE\tbefore\tBaseline\r\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }

    ASSERT_EQ(Run({"/c:Environment Variables", "/HTML"}, changed), 0);
    const std::string page = Read(Data() / "reports" / "Environment VariablesComparison.html");
    EXPECT_EQ(page.rfind("<HTML>\r\n", 0), 0u);
    // The page ends in </HTML> plus two more characters: 7 + 2 = 9 from the end.
    EXPECT_EQ(page.find("</HTML>"), page.size() - 9);
    EXPECT_NE(page.find("&lt;after&amp;&gt;</TD>"), std::string::npos);
    EXPECT_EQ(page.find("<after&>"), std::string::npos);

    // The item name is matched regardless of letter case.
    ASSERT_EQ(Run({"/xls", "/c:environment variables"}, changed), 0);
    auto parts = test_support::ReadZip(
        (Data() / "reports" / "Environment VariablesComparison.xlsx").string());
    EXPECT_NE(parts["xl/workbook.xml"].find("name=\"Baseline Comparison Report\""),
              std::string::npos);
    const std::string& sheet = parts["xl/worksheets/sheet1.xml"];
    EXPECT_NE(sheet.find("<cols>"), std::string::npos) << "fitted column widths";
    EXPECT_NE(sheet.find("showGridLines=\"0\""), std::string::npos) << "no grid lines";
    // Sheet text is still XML-escaped, so the value shows as &lt;after&amp;&gt;.
    const std::string texts = test_support::SheetTexts(parts, 1);
    EXPECT_NE(texts.find("Items Modified Since Baseline  (1)"), std::string::npos);
    EXPECT_NE(texts.find("&lt;after&amp;&gt;"), std::string::npos);

    // A report that cannot be written is an error of the run, and leaves nothing behind.
    const auto blocked = Data() / "reports" / "Environment VariablesComparison.txt";
    std::filesystem::remove(blocked);
    // A folder with contents in the report's place cannot be replaced by a file.
    std::filesystem::create_directories(blocked / "in the way");
    EXPECT_EQ(Run({"/c:15"}, changed), 1);
    // Any name containing .tmp in the reports folder would be a leftover of the failed write.
    for (const auto& entry : std::filesystem::directory_iterator(Data() / "reports")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(CommandLineTest, AStoredDelimiterThatCannotDelimitTextWritesNoTextReport) {
    ASSERT_EQ(Run({"/b:Environment Variables"}, {"DS_PROBE=before"}), 0);
    {
        // A value stored by hand, or before the options window checked it.
        TSqliteRegistry store(dir_ / "home" / "config" / "driftscope" / "registry.db");
        // The delimiter is stored as a DWORD holding the double quote's character code.
        ASSERT_TRUE(store
                        .WriteValue(TRootKey::CurrentUser, "Software\\Driftscope",
                                    TRegValue::FromDword("outputDelimiter", '"'))
                        .Ok());
    }
    const std::vector<std::string> changed{"DS_PROBE=after"};
    EXPECT_EQ(Run({"/c:Environment Variables"}, changed), 1) << "the report is an error";
    EXPECT_FALSE(
        std::filesystem::exists(Data() / "reports" / "Environment VariablesComparison.txt"));
    EXPECT_NE(Logs().find("The delimiter cannot be a double quote"), std::string::npos) << Logs();
    // The same stored option does not block an HTML report, and differences alone give status 0.
    EXPECT_EQ(Run({"/c:Environment Variables", "/html"}, changed), 0) << "a page has no delimiter";
}

TEST_F(CommandLineTest, ArgumentsCountAsErrorsOrBreakTheRunOff) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* logged;
    };
    // Cases share one fixture, so baselines and logs carry over from case to case. Each status
    // counts the failures of its own run: a stray argument and a bad switch give 2, and two bad
    // numbers before a valid /b:15 give 2.
    const std::vector<Case> cases{
        {{"/x:Processes", "Processes"}, 2, "Invalid command line parameter(s): Processes"},
        {{"/b:Temp", "/b:16"}, 0, nullptr},
        {{"/c:Processes"}, 1, "WARNING: No baseline(s) exist for: Processes"},
        // An item without a baseline counts also with the switch: it must not read as
        // "no changes".
        {{"/c:Processes", "/diffAsErrors"}, 1, "WARNING: No baseline(s) exist for: Processes"},
        {{"/c:99999", "/diffAsErrors"}, 1, "Invalid command line parameter(s): /c:99999"},
        {{"/c:NoSuchItem", "/diffAsErrors"}, 1, "Invalid command line parameter(s): /c:NoSuch"},
        // A number that is no integer is an invalid argument like a name that names nothing:
        // the run goes on with the next one.
        {{"/b:"}, 1, "Invalid command line parameter(s): /b:"},
        {{"/b:1-2", "/c:99999999999", "/b:15"}, 2, "Invalid command line parameter(s): /b:1-2"},
    };
    // The arguments name the case in failure output.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.arguments, {}), c.status) << c.arguments.front();
        if (c.logged != nullptr) {
            EXPECT_NE(Logs().find(c.logged), std::string::npos) << c.logged;
            // Said on standard error as well, and nothing on standard output.
            EXPECT_NE(Read(StandardErrorFile()).find(c.logged), std::string::npos) << c.logged;
        }
        // Messages go only to standard error and the log; standard output stays empty in every
        // case.
        EXPECT_EQ(Read(StandardOutputFile()), "") << c.arguments.front();
    }
    EXPECT_EQ(Baselines(), 1) << "Temp keeps no baselines; /b:15 came after two bad numbers";
}

TEST_F(CommandLineTest, ACustomFolderItemIsComparedByName) {
    const auto folder = dir_ / "watched";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "kept.txt") << "one";
    std::ofstream(folder / "removed.txt") << "two";
    {
        std::filesystem::create_directories(dir_ / "home" / "config" / "driftscope");
        TSqliteRegistry store(dir_ / "home" / "config" / "driftscope" / "registry.db");
        const std::string key = "Software\\Driftscope\\custom\\MyFolder";
        for (const TRegValue& v :
             {TRegValue::FromDword("type", 0), TRegValue::FromString("folder", folder.string()),
              TRegValue::FromDword("folderContent", 2), TRegValue::FromDword("subFolders", 0),
              TRegValue::FromDword("startup", 0)}) {
            ASSERT_TRUE(store.WriteValue(TRootKey::CurrentUser, key, v).Ok());
        }
    }
    ASSERT_EQ(Run({"/b:MyFolder"}, {}), 0);
    ASSERT_EQ(Baselines(), 1);
    // One file grows, one is removed, one is added: three differences with the switch.
    std::ofstream(folder / "kept.txt") << "one and more";
    std::filesystem::remove(folder / "removed.txt");
    std::ofstream(folder / "added.txt") << "three";
    // The lower-case name still finds MyFolder.
    EXPECT_EQ(Run({"/c:myfolder", "/diffAsErrors"}, {}), 3);
    const std::string text = Read(Data() / "reports" / "MyFolderComparison.txt");
    EXPECT_EQ(text.rfind("Baseline Comparison Report\r\n Comparison type: MyFolder\r\n", 0), 0u);
    for (const char* part : {"Items Added Since Baseline  (1)", "Items Removed Since Baseline  (1)",
                             "Items Modified Since Baseline  (1)", "added.txt", "removed.txt"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(Run({"/c:MyFolder"}, {}), 0) << "differences are not errors without the switch";
}

TEST_F(CommandLineTest, AFolderWhoseNameIsNotUtf8IsDefinedFoundAndCollected) {
    struct Case {
        const char* item;
        std::string folder;
    };
    // The literals are split because a hex escape takes in every hex digit that follows it:
    // without the split, "bcdef" would be read into the escape.
    for (const Case& c : {Case{"HighByte", "a\xFF"
                                           "bcdef"},
                          Case{"CutSequence", "a\xC3"
                                              "bcdef"}}) {
        const auto folder = dir_ / c.folder;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "kept.txt") << "one";
        const std::string key =
            "HKEY_CURRENT_USER\\Software\\Driftscope\\custom\\" + std::string(c.item);
        const auto said = dir_ / "reg.txt";
        for (const std::vector<std::string>& value : std::vector<std::vector<std::string>>{
                 {"/v", "type", "/t", "REG_DWORD", "/d", "0"},
                 {"/v", "folder", "/d", folder.string()},
                 {"/v", "subFolders", "/t", "REG_DWORD", "/d", "0"},
                 {"/v", "startup", "/t", "REG_DWORD", "/d", "0"}}) {
            std::vector<std::string> add{"add", key};
            add.insert(add.end(), value.begin(), value.end());
            ASSERT_EQ(RunRegTool(add, said), 0) << value[1];
        }
        ASSERT_EQ(RunRegTool({"query", key, "/v", "folder"}, said), 0);
        // The folder name must come back through the tool byte for byte.
        EXPECT_NE(Read(said).find("    folder    REG_SZ    " + folder.string() + "\n"),
                  std::string::npos)
            << Read(said);

        ASSERT_EQ(Run({std::string("/b:") + c.item}, {}), 0) << c.item << ": " << Logs();
        std::ofstream(folder / "added.txt") << "two";
        // One added file, so one difference with the switch.
        EXPECT_EQ(Run({std::string("/c:") + c.item, "/diffAsErrors"}, {}), 1) << c.item;
        const std::string text =
            Read(Data() / "reports" / (std::string(c.item) + "Comparison.txt"));
        EXPECT_NE(text.find("Items Added Since Baseline  (1)"), std::string::npos) << text;
        EXPECT_NE(text.find("added.txt"), std::string::npos) << text;
    }
}

TEST_F(CommandLineTest, AMissingCustomTargetFailsTheItemAndKeepsItsDefinition) {
    const auto folder = dir_ / "share";
    std::filesystem::create_directories(folder);
    DefineFolderItem(dir_ / "home", "Share", folder);
    ASSERT_EQ(Run({"/b:Share"}, {}), 0);
    // The folder vanishes after its baseline was made.
    std::filesystem::remove_all(folder); // an unmounted share, a renamed folder
    // The item fails and counts 1 rather than reporting every file as removed.
    EXPECT_EQ(Run({"/c:Share", "/diffAsErrors"}, {}), 1);
    EXPECT_TRUE(Defined(dir_ / "home", "Share")) << "an unattended run never deletes it";
    // Logs are XML, so the apostrophes around the name are escaped.
    EXPECT_NE(Logs().find("Cannot create custom item &apos;Share&apos;"), std::string::npos);
    EXPECT_NE(Logs().find("Custom item not available: Share"), std::string::npos);
}

TEST_F(CommandLineTest, BadlyNamedDefinitionsAreReportedSkippedAndKept) {
    const auto folder = dir_ / "watched";
    std::filesystem::create_directories(folder);
    // Four definitions that the program refuses to create, each kept in the store.
    for (const char* name : {"processes", "Hosts File", "a_b", "ThisNameIsLongerThan25Chars"}) {
        DefineFolderItem(dir_ / "home", name, folder);
    }
    Run({"/b:0"}, {}); // what the machine's own items give does not matter here
    // Each refused name on the command line is one invalid argument: 2.
    EXPECT_EQ(Run({"/b:a_b", "/b:ThisNameIsLongerThan25Chars"}, {}), 2);
    for (const char* name : {"processes", "Hosts File", "a_b", "ThisNameIsLongerThan25Chars"}) {
        EXPECT_TRUE(Defined(dir_ / "home", name)) << name;
        EXPECT_NE(Logs().find(std::string("Custom item &apos;") + name + "&apos; not created"),
                  std::string::npos)
            << name;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Data() / "baselines", ec)) {
        const std::string file = entry.path().filename().string();
        // No baseline was written under either refused name.
        EXPECT_NE(file.rfind("a_b_", 0), 0u) << file;
        EXPECT_NE(file.rfind("ThisName", 0), 0u) << file;
    }
}

TEST_F(CommandLineTest, AnUnreadableBaselineFailsTheComparisonInsteadOfAddingEveryRow) {
    ASSERT_EQ(Run({"/b:Environment Variables"}, {"DS_PROBE=1"}), 0);
    std::filesystem::path baseline;
    // After a single /b run the baselines folder holds one file, so the last entry is that
    // baseline.
    for (const auto& entry : std::filesystem::directory_iterator(Data() / "baselines")) {
        baseline = entry.path();
    }
    // A header cut short, text that is not XML, and a document with a DOCTYPE.
    for (const char* broken : {"<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA>",
                               "garbage", "<!DOCTYPE x><DATAPACKET/>"}) {
        std::ofstream(baseline, std::ios::trunc) << broken;
        // Each must fail the item (status 1) instead of reporting the unchanged DS_PROBE as added.
        EXPECT_EQ(Run({"/c:Environment Variables", "/diffAsErrors"}, {"DS_PROBE=1"}), 1) << broken;
        const std::string text = Read(Data() / "reports" / "Environment VariablesComparison.txt");
        EXPECT_NE(text.find("Comparison failed:"), std::string::npos) << broken;
        EXPECT_EQ(text.find("DS_PROBE"), std::string::npos) << "no row claims to be added";
    }
}

// A baseline of another version compares on the fields both have; one that cannot be
// compared fails the item with its cause, and one whose row data lost a row is refused.
TEST_F(CommandLineTest, BaselinesOfOtherVersionsCompareOrFailWithTheirCause) {
    ASSERT_EQ(Run({"/b:Environment Variables"}, {"DS_PROBE=1"}), 0);
    std::filesystem::path baseline;
    for (const auto& entry : std::filesystem::directory_iterator(Data() / "baselines")) {
        baseline = entry.path();
    }
    const std::string original = Read(baseline);
    // Replaces every occurrence of from. The search resumes after the inserted text, so a
    // replacement that contains from is not rescanned.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    struct Case {
        const char* label;
        std::string text;
        int exit;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"a field this version does not know",
         replaced(original, "<FIELD attrname=\"value\"",
                  "<FIELD attrname=\"origin\" fieldtype=\"string\" WIDTH=\"9\"/>"
                  "<FIELD attrname=\"value\""),
         0,
         {" Fields not compared: origin (unknown to this version)\r\n",
          "Items Added Since Baseline  (0)"}},
        {"the key field under another name",
         replaced(replaced(original, " name=\"", " label=\""), "attrname=\"name\"",
                  "attrname=\"label\""),
         1,
         {" Comparison failed: The baseline " + baseline.string() +
          " cannot be compared: it has no key field 'name'"}},
        {"a row replaced by other XML",
         std::string(original).replace(original.find("<ROW "), 4, "<ITEM"),
         1,
         {" Comparison failed: the baseline could not be read: " + baseline.string()}},
    };
    for (const Case& c : cases) {
        std::ofstream(baseline, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(Run({"/c:Environment Variables", "/diffAsErrors"}, {"DS_PROBE=1"}), c.exit)
            << c.label;
        const std::string text = Read(Data() / "reports" / "Environment VariablesComparison.txt");
        for (const std::string& part : c.reported) {
            EXPECT_NE(text.find(part), std::string::npos) << c.label << ": " << text;
        }
        // In no case does the unchanged variable show up as a difference.
        EXPECT_EQ(text.find("DS_PROBE"), std::string::npos) << c.label;
    }
    // None of these cases may be blamed on the current data.
    EXPECT_EQ(Logs().find("the current data is incomplete"), std::string::npos);
}

TEST_F(CommandLineTest, FailuresAndBrokenStartsAreNeverSuccess) {
    // Baselines that cannot be written: their folder is one nothing can be created in.
    std::filesystem::create_directories(Data());
    // The baselines folder points at /proc/self, where no file can be created.
    std::filesystem::create_directory_symlink("/proc/self", Data() / "baselines");
    EXPECT_EQ(Run({"/b:Environment Variables"}, {}), 1);
    EXPECT_NE(Logs().find("No baseline created for: Environment Variables"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bin" / "webSearch"))
        << "shipped folders are never created beside the program";

    // A working folder that cannot be created: the run cannot start and says why.
    std::filesystem::remove_all(Data());
    // A plain file where the data folder should be, so its baselines subfolder cannot be made.
    std::ofstream(Data()) << "a file where the data folder should be";
    // A run that cannot start exits with 255 and writes its single reason to standard error.
    EXPECT_EQ(Run({"/c:0"}, {}), 255);
    EXPECT_EQ(Read(StandardErrorFile()),
              "ERROR: Cannot create folder: " + (Data() / "baselines").string() + "\n");
}

TEST_F(CommandLineTest, LongPathsAndBigSizesAreNeverCut) {
    const auto folder = dir_ / "watched";
    // Two paths that share their first 300 characters, past any old width.
    const auto deep = folder / std::string(120, 'a') / std::string(120, 'b');
    std::filesystem::create_directories(deep);
    std::ofstream(deep / (std::string(60, 'c') + "-original.txt")) << "1";
    const auto big = folder / "big.bin";
    std::ofstream(big) << "12345";
    DefineFolderItem(dir_ / "home", "Deep", folder, true);
    ASSERT_EQ(Run({"/b:Deep"}, {}), 0);
    std::string baseline;
    for (const auto& entry : std::filesystem::directory_iterator(Data() / "baselines")) {
        baseline = Read(entry.path());
    }
    // The size field is 64 bits wide, so sizes past 4 GiB are kept whole.
    EXPECT_NE(baseline.find("fieldtype=\"i8\""), std::string::npos) << "sizes have 64 bits";
    EXPECT_NE(baseline.find(std::string(60, 'c') + "-original.txt"), std::string::npos);

    // A file planted beside the other at the end of the long path, and a size past 4 GiB
    // that ends in the same 32 bits, with the file's date kept.
    const auto folderTime = std::filesystem::last_write_time(deep);
    std::ofstream(deep / (std::string(60, 'c') + "-planted.txt")) << "2";
    std::filesystem::last_write_time(deep, folderTime);
    const auto when = std::filesystem::last_write_time(big);
    // 2^32 + 5 = 4294967301, whose low 32 bits equal 5, the size "12345" had. Only a full 64-bit
    // size tells the two apart.
    std::filesystem::resize_file(big, (std::uintmax_t{1} << 32) + 5);
    // The file's time is restored, so the size is the only change left.
    std::filesystem::last_write_time(big, when);
    // Two differences: the planted file is added and big.bin is modified.
    EXPECT_EQ(Run({"/c:Deep", "/diffAsErrors"}, {}), 2);
    const std::string text = Read(Data() / "reports" / "DeepComparison.txt");
    EXPECT_NE(text.find("-planted.txt"), std::string::npos);
    EXPECT_NE(text.find("4294967301"), std::string::npos);
}

TEST_F(CommandLineTest, TextThatIsNotValidIsKeptInOneFormAndComparesEqual) {
    // One value holds a byte that is not valid UTF-8, the other a control character.
    const std::vector<std::string> odd{"DS_LATIN=caf\xE9", "DS_CONTROL=a\x01z"};
    ASSERT_EQ(Run({"/b:Environment Variables"}, odd), 0);
    EXPECT_EQ(Run({"/c:Environment Variables", "/diffAsErrors"}, odd), 0)
        << "unchanged values read as unchanged";
    EXPECT_EQ(Run({"/c:Environment Variables", "/diffAsErrors"},
                  {"DS_LATIN=caf\xE8", "DS_CONTROL=a\x01z"}),
              1)
        << "two different values stay different";
    const std::string text = Read(Data() / "reports" / "Environment VariablesComparison.txt");
    // The report shows such a byte in \x{..} form on both the current and the baseline line.
    EXPECT_NE(text.find("DS_LATIN\tcaf\\x{E8}\tCurrent"), std::string::npos);
    EXPECT_NE(text.find("DS_LATIN\tcaf\\x{E9}\tBaseline"), std::string::npos);
}

TEST_F(CommandLineTest, AFolderThatCannotBeReadIsNeverReadAsRemoved) {
    // Root reads every folder, so the program runs as a user that is not root.
    std::optional<uid_t> user;
    // Only a root run needs the switch to nobody; otherwise the test's own user is used.
    if (geteuid() == 0) {
        if (access(kSetpriv, X_OK) != 0 || getpwuid(kNobody) == nullptr) {
            GTEST_SKIP() << "needs a user that is not root (nobody, through setpriv)";
        }
        user = kNobody;
    }
    const auto folder = dir_ / "watched";
    std::filesystem::create_directories(folder / "locked");
    std::ofstream(folder / "open.txt") << "1";
    std::ofstream(folder / "locked" / "inside.txt") << "2";
    std::ofstream(folder / "gone.txt") << "3";
    DefineFolderItem(dir_ / "home", "Watched", folder, true);
    if (user) {
        // lchown does not follow links. Every entry, the program copy and home included, goes to
        // that user so the program can work in the test folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            ASSERT_EQ(lchown(entry.path().c_str(), *user, *user), 0);
        }
        // The recursive iterator does not visit dir_ itself.
        ASSERT_EQ(chown(dir_.c_str(), *user, *user), 0);
    }
    ASSERT_EQ(RunAs({"/b:Watched"}, {}, user), 0);
    // The locked folder becomes unreadable to its owner; gone.txt is truly removed.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::none);
    std::filesystem::remove(folder / "gone.txt");
    // One difference (gone.txt) and one error: the scan was partial.
    EXPECT_EQ(RunAs({"/c:Watched", "/diffAsErrors"}, {}, user), 2);
    // Without the switch, the partial scan is still one error.
    EXPECT_EQ(RunAs({"/c:Watched"}, {}, user), 1) << "a partial scan is an error of the run";
    // Permissions are restored before the report is read, so the folder can also be cleaned up.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
    const std::string text = Read(Data() / "reports" / "WatchedComparison.txt");
    EXPECT_NE(text.find("Folder not read: " + (folder / "locked").string()), std::string::npos);
    EXPECT_NE(text.find("gone.txt"), std::string::npos);
    // The file inside the unread folder must not be counted as removed.
    EXPECT_EQ(text.find("inside.txt"), std::string::npos) << "not reported as removed";
    EXPECT_NE(Logs().find("Folder not read: " + (folder / "locked").string()), std::string::npos);
    EXPECT_NE(Logs().find("Partial scan of Watched"), std::string::npos);
    // Read whole again, only gone.txt differs, and the status is 1.
    EXPECT_EQ(Run({"/c:Watched", "/diffAsErrors"}, {}), 1) << "read whole again: only gone.txt";
}

// A baseline file is compared as it is read when its rows are in order; one with rows out
// of order is loaded whole and compared again, and one cut short fails the item after
// batches of it were compared: the report is the same in the first two cases and holds no
// rows in the last.
TEST_F(CommandLineTest, ABaselineReadWhileComparingGivesTheReportOfOneLoadedWhole) {
    const auto folder = dir_ / "big";
    std::filesystem::create_directories(folder / "a");
    // Enough rows for the file to be read in more than one piece.
    for (int i = 0; i < 16000; ++i) {
        std::ofstream(folder / ("f" + std::to_string(i))) << i;
    }
    // Names that sort close to "a/x", so the walk's order and the stored order can differ around
    // the subfolder.
    for (const char* name : {"a/x", "a.txt", "a-b", "A b"}) {
        std::ofstream(folder / name) << name;
    }
    DefineFolderItem(dir_ / "home", "Big", folder, true);
    ASSERT_EQ(Run({"/b:Big"}, {}), 0);
    // Two removals, one modification and two additions, so at least 5 differences with the switch.
    std::filesystem::remove(folder / "f17");
    std::filesystem::remove(folder / "a" / "x");
    std::ofstream(folder / "f15999") << "longer than before";
    std::ofstream(folder / "a" / "y") << "new";
    std::ofstream(folder / "f16000") << "new";
    // Lines with the run's times are dropped so that reports from different runs compare equal.
    const auto report = [&] {
        std::istringstream in(Read(Data() / "reports" / "BigComparison.txt"));
        std::string kept;
        for (std::string line; std::getline(in, line);) {
            if (line.find("Current (as of):") == std::string::npos &&
                line.find("Generated:") == std::string::npos) {
                kept += line + "\n";
            }
        }
        return kept;
    };
    const int differences = Run({"/c:Big", "/diffAsErrors"}, {});
    EXPECT_GE(differences, 5);
    const std::string streamed = report();
    EXPECT_NE(streamed.find("Items Removed Since Baseline  (2)"), std::string::npos) << streamed;

    std::filesystem::path baseline;
    for (const auto& entry : std::filesystem::directory_iterator(Data() / "baselines")) {
        baseline = entry.path();
    }
    const std::string original = Read(baseline);
    // Over 2 MiB, so the baseline is read in more than one piece.
    ASSERT_GT(original.size(), 2u << 20);
    std::vector<std::string> lines;
    std::istringstream in(original);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    const auto firstRow = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("<ROW ", 0) == 0; });
    // The first line after the rows that is not a row; the two lines before it are the last two
    // rows.
    const auto lastRow = std::find_if(
        firstRow, lines.end(), [](const std::string& l) { return l.rfind("<ROW ", 0) != 0; });
    // The last two rows change places: most rows are compared before the order breaks.
    std::iter_swap(lastRow - 1, lastRow - 2);
    std::string swapped;
    for (const std::string& line : lines) {
        swapped += line + "\n";
    }
    std::ofstream(baseline, std::ios::binary | std::ios::trunc) << swapped;
    // Same status and same report as the in-order file, after a reload of the whole file.
    EXPECT_EQ(Run({"/c:Big", "/diffAsErrors"}, {}), differences);
    EXPECT_EQ(report(), streamed);

    // Three quarters of the file cuts it inside the rows.
    std::ofstream(baseline, std::ios::binary | std::ios::trunc)
        << original.substr(0, original.size() * 3 / 4);
    EXPECT_EQ(Run({"/c:Big", "/diffAsErrors"}, {}), 1);
    const std::string failed = report();
    EXPECT_NE(failed.find("Comparison failed:"), std::string::npos) << failed;
    EXPECT_NE(failed.find("the baseline could not be read"), std::string::npos) << failed;
    // f16000 is an added file; its absence shows that no partial result was reported.
    EXPECT_EQ(failed.find("f16000"), std::string::npos) << "no row of a half-read baseline";
}

namespace {

// The run inside this process, with the interface a command-line start installs writing its
// error stream into the test's.
class CommandLineErrorStreamTest : public test_support::TModelTest {
protected:
    // Command-line mode is set before the services are swapped, so the headless interface writes
    // failures to the stream.
    void SetUp() override {
        TModelTest::SetUp();
        options.commandLineMode = true;
        TServices s = Services();
        s.ui = &headless;
        // The scope is held in a pointer so TearDown can end it before the base fixture tears
        // down.
        headlessScope = std::make_unique<TServicesScope>(s);
    }
    void TearDown() override {
        headlessScope.reset();
        TModelTest::TearDown();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(errors.str());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // The log's error and warning records, in order.
    std::vector<std::string> Failures() {
        std::vector<std::string> failures;
        for (const std::string& action : LogActions()) {
            if (action.rfind("ERROR: ", 0) == 0 || action.rfind("WARNING: ", 0) == 0) {
                failures.push_back(action);
            }
        }
        return failures;
    }

    std::ostringstream errors;
    // Declared after errors, so the stream it writes to is built first.
    THeadlessUserInterface headless{errors};
    std::unique_ptr<TServicesScope> headlessScope;
};

} // namespace

TEST_F(CommandLineErrorStreamTest, EachFailureIsOneLineOfTheLogsText) {
    facts.environment.push_back("DS_PROBE=1");
    // Switches such as /html are not failures. /c:15 runs before /b:15 has made a baseline, so it
    // gives a warning.
    const int status = TCommandLine::ProcessCommandLine(
        *model, {"/x:Processes", "/b:", "/c:99999999999", "/c:NoSuchItem", "/html", "/c:15",
                 "/b:1-2", "/b:15"});
    // One per failure line below: five errors and one warning.
    EXPECT_EQ(status, 6);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "ERROR: Invalid command line parameter(s): /x:Processes",
                           "ERROR: Invalid command line parameter(s): /b:",
                           "ERROR: Invalid command line parameter(s): /c:99999999999",
                           "ERROR: Invalid command line parameter(s): /c:NoSuchItem",
                           "WARNING: No baseline(s) exist for: Environment Variables",
                           "ERROR: Invalid command line parameter(s): /b:1-2",
                       }));
    // The stream carries exactly the log's error and warning records, in the same order.
    EXPECT_EQ(Lines(), Failures());
    ASSERT_NE(model->LatestBaselineNode(15), nullptr) << "the run went on past the bad numbers";

    // An unreadable baseline and a baseline that cannot be written: the errors from deep
    // inside say why, each on a line of its own.
    errors.str("");
    // The number of earlier records, so only the new ones are compared.
    const auto logged = static_cast<std::ptrdiff_t>(Failures().size());
    const std::filesystem::path baseline = model->LatestBaselineNode(15)->file.Path();
    std::ofstream(baseline, std::ios::trunc) << "garbage";
    std::ofstream(dir_ / "blocked") << "a file where a folder should be";
    // The baselines folder would have to be made under a plain file.
    options.folders.baselines = (dir_ / "blocked" / "baselines").string();
    EXPECT_EQ(TCommandLine::ProcessCommandLine(*model, {"/c:15", "/b:15"}), 2);
    const std::vector<std::string> lines = Lines();
    const std::vector<std::string> failures = Failures();
    // The new lines are exactly the records logged by this second run.
    EXPECT_EQ(lines, std::vector<std::string>(failures.begin() + logged, failures.end()));
    ASSERT_GE(lines.size(), 2u);
    for (const char* said : {"ERROR: Comparison failed for Environment Variables: the baseline "
                             "could not be read: ",
                             "ERROR: No baseline created for: Environment Variables"}) {
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.rfind(said, 0) == 0; }),
                  lines.end())
            << said;
    }
}

TEST_F(CommandLineErrorStreamTest, AnErrorAndItsContextShareOneLineAndWindowsHearNothing) {
    // The context's line break becomes " - ", and the message and its context are joined by " - ",
    // so all of it fits on one line.
    TExceptionHandler::HandleException(std::runtime_error("No space left on device"),
                                       "saving to file: a\r\nb.txt");
    // Records that are not errors or warnings never reach the stream.
    LogRecord("Start: processing command line parameters"); // not a failure
    LogRecord("WARNING: No baseline(s) exist for: Run");
    EXPECT_EQ(errors.str(), "ERROR: No space left on device - saving to file: a - b.txt\n"
                            "WARNING: No baseline(s) exist for: Run\n");

    // Outside command-line mode the window has shown the error; the stream hears nothing.
    errors.str("");
    options.commandLineMode = false;
    // Outside command-line mode the stream stays empty, while the log still records the failure.
    TExceptionHandler::HandleException(std::runtime_error("shown in the error window"));
    LogRecord("ERROR: logged only", true);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(Failures().back(), "ERROR: logged only");
}
