/*
 * Tests the browser-object quarantine in its two forms, a Windows batch file and a shell script,
 * through the TQuarantine calls. QuarantineTest swaps fake launcher and process-list services into
 * the model fixture. It registers COM classes in the registry, then selects rows of the refreshed
 * item table so that QuarantineObjects has a view to act on. ShellQuarantineTest instead installs
 * a SQLite registry store and the system launcher, so that restore scripts really run against that
 * store. The tests check the file text and names, what is launched, the dialogs shown and the
 * files left behind, moved to the trash or deleted.
 */
#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "actions/quarantine.h"
#include "platform/fake/fake_launcher.h"
#include "platform/fake/fake_process_list.h"
#include "platform/posix/sqlite_registry.h"
#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace driftscope;

namespace {

// Registry paths that hold a browser helper object as a subkey per class id and a toolbar as a
// value named by the id; Register writes both shapes and the tests read them back.
constexpr const char* kHelpers =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
constexpr const char* kToolbars = "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";

// Reads a whole file byte for byte; a missing file gives an empty string, since the stream then
// yields no characters.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Fixture whose launcher records each run and returns exit codes keyed by program or file, and
// whose process list the tests fill in by hand.
class QuarantineTest : public test_support::TModelTest {
protected:
    void SetUp() override {
        // Routes launches and process lookups to this fixture's fakes, so the tests can read
        // launcher.runs and set processes.processes.
        adjust = [this](TServices& s) {
            s.launcher = &launcher;
            s.processes = &processes;
        };
        TModelTest::SetUp();
        // Only the paths are set and neither folder is created here; the Internet Explorer test
        // relies on the quarantine folder still being absent.
        options.folders.quarantine = (dir_ / "data" / "quarantine").string();
        options.folders.backups = (dir_ / "data" / "backups").string();
    }
    // Creates dir_/servers/<name> holding a short text and returns its path; calling it again
    // rewrites the same file and returns the same path.
    std::string MakeFile(const std::string& name) {
        const auto path = dir_ / "servers" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "server";
        return path.string();
    }
    // A COM class with its server, listed as a helper object or a toolbar.
    void Register(IRegistry& registry, std::int32_t item, const std::string& id,
                  const std::string& name, const std::string& server) {
        registry.WriteValue(TRootKey::ClassesRoot, "CLSID\\" + id, TRegValue::FromString("", name));
        registry.WriteValue(TRootKey::ClassesRoot, "CLSID\\" + id + "\\InprocServer32",
                            TRegValue::FromString("", server));
        // A toolbar is one value, named by the id with empty data, under the toolbar key; any
        // other item gets its own subkey under the helper key with NoExplorer = 1.
        if (item == idBrowserToolbars) {
            registry.WriteValue(TRootKey::LocalMachine, kToolbars, TRegValue::FromString(id, ""));
        } else {
            registry.WriteValue(TRootKey::LocalMachine, std::string(kHelpers) + "\\" + id,
                                TRegValue::FromDword("NoExplorer", 1));
        }
    }
    // Reloads the item's table, then bookmarks every row whose uniqueIdentifier equals id, so
    // duplicates are all selected and an unknown id leaves the selection empty.
    TCleanupView Selecting(std::int32_t item, const std::string& id) {
        model->RefreshItem(item, nullptr);
        TCleanupView view;
        view.table = model->Data().CurrentTableOf(item);
        for (view.table->First(); !view.table->Eof(); view.table->Next()) {
            if (view.table->AsString("uniqueIdentifier") == id) {
                view.selected.push_back(view.table->GetBookmark());
            }
        }
        // Counts each refresh the quarantine code asks for and really reloads the table, so tests
        // can check both the count and the reloaded rows.
        view.refresh = [this, item] {
            ++refreshes;
            model->RefreshItem(item, nullptr);
        };
        return view;
    }
    std::filesystem::path Quarantined(const std::string& name) const {
        return std::filesystem::path(options.folders.quarantine) / name;
    }

    TFakeLauncher launcher;
    TFakeProcessList processes;
    // Number of times a view's refresh callback has run across the test.
    int refreshes = 0;
};

// The Linux form on a registry store of its own: the restore script runs the real
// driftscope-reg, which opens the user's store (here the test's).
class ShellQuarantineTest : public QuarantineTest {
protected:
    // The base SetUp runs first so that options and the fake services exist before they are
    // overridden here.
    void SetUp() override {
        QuarantineTest::SetUp();
        // Saved so that TearDown can put PATH back after the tool's folder is put in front of it.
        oldPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
        // Set before the store below is opened; as the class comment says, the tool that the
        // restore script runs then opens the test's store rather than the user's.
        test_support::SetProcessVariable("XDG_CONFIG_HOME", (dir_ / "config").string());
        // Puts the built tool's folder first, so `driftscope-reg` in a restore script resolves to
        // it.
        test_support::SetProcessVariable(
            "PATH",
            std::filesystem::path(DRIFTSCOPE_REG_TOOL).parent_path().string() + ":" + oldPath);
        store = std::make_unique<TSqliteRegistry>(TSqliteRegistry::DefaultPath());
        system = CreateSystemLauncher();
        // Copies the current services with the real store and the system launcher swapped in;
        // scope3 keeps that copy installed until TearDown.
        TServices s = Services();
        s.registry = store.get();
        s.launcher = system.get();
        scope3 = std::make_unique<TServicesScope>(s);
    }
    void TearDown() override {
        // The scope goes before the store because it holds store.get(); the other order would
        // leave the installed services pointing at a destroyed store.
        scope3.reset();
        store.reset();
        test_support::SetProcessVariable("PATH", oldPath);
        test_support::UnsetProcessVariable("XDG_CONFIG_HOME");
        QuarantineTest::TearDown();
    }
    bool KeyExists(TRootKey root, const std::string& path) {
        const auto exists = store->KeyExists(root, path);
        // A failed lookup counts as absent, so the checks below fail when the store errors.
        return exists.Ok() && exists.value;
    }

    std::string oldPath;
    std::unique_ptr<TSqliteRegistry> store;
    std::unique_ptr<ILauncher> system;
    std::unique_ptr<TServicesScope> scope3;
};

} // namespace

// Feeds names and locations that hold CR/LF, quotes, `;`, `%` and `^` into both forms, then checks
// that the text keeps them in comment lines and that running the shell form only calls the tool.
TEST_F(QuarantineTest, TheQuarantineFileKeepsMachineTextsInert) {
    const std::string pwned = (dir_ / "pwned").string();
    // A folder whose name holds a quote, for the restore line's quoting.
    options.folders.quarantine = (dir_ / "it's here").string();
    // The folder must exist because the shell case writes and runs the file in it.
    std::filesystem::create_directories(options.folders.quarantine);
    const struct {
        const char* name;
        const char* location;
    } cases[] = {
        {"Evil\r\ntouch PWNED\r\n", "/srv/a b.so"},
        {"plain", "/srv/x\ntouch PWNED"},
        {"\"; touch PWNED; \"", "/srv/100%done%x%.so^"},
        {"", "/srv/'quoted'.so"},
    };
    // The same cases go through both forms; only the shell form is executed.
    for (const TQuarantineForm form :
         {TQuarantineForm::WindowsBatch, TQuarantineForm::ShellScript}) {
        const bool batch = form == TQuarantineForm::WindowsBatch;
        for (const auto& c : cases) {
            // Puts the real marker path into the commands, so a command that ran would create the
            // file checked at the end.
            const std::string name = TTextUtilities::ReplaceAllText(c.name, "PWNED", pwned);
            const std::string location = TTextUtilities::ReplaceAllText(c.location, "PWNED", pwned);
            SCOPED_TRACE(name + " | " + location);
            const std::string file =
                options.folders.quarantine + "/" + TQuarantine::FileName("X", "{1}", form);
            const std::string text = TQuarantine::FileText(
                "{1}", name, location, "/srv/a b.so", TQuarantine::RegistrationFile(file), form);
            // Every line ends in '\n', so splitting five lines gives six parts with an empty last
            // one.
            std::vector<std::string> lines = TTextUtilities::Split(text, '\n');
            ASSERT_EQ(lines.size(), 6u); // five lines, each ended
            EXPECT_TRUE(lines[5].empty());
            const char* marker = batch ? "REM " : "### ";
            // The first four lines are the marker-prefixed header; in the batch form each ends in
            // '\r', which is dropped before the check for control characters.
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(lines[i].rfind(marker, 0), 0u) << i;
                if (batch) {
                    ASSERT_EQ(lines[i].back(), '\r');
                    lines[i].pop_back();
                }
                // Counts bytes 0 to 31; `ch >= 0` leaves out bytes of 0x80 and up, which are
                // negative where char is signed.
                EXPECT_EQ(std::count_if(lines[i].begin(), lines[i].end(),
                                        [](char ch) { return ch < 0x20 && ch >= 0; }),
                          0);
            }
            EXPECT_EQ(lines[0], std::string(marker) + "Quarantined Browser Object");
            // ServerPath has to return the location unchanged, except where it holds a newline,
            // which the header cannot keep as a raw control character.
            if (location.find('\n') == std::string::npos) {
                EXPECT_EQ(TQuarantine::ServerPath(text, form), location);
            }
            if (batch) {
                // The batch restore line depends only on the server path, quoted because it holds
                // a space.
                EXPECT_EQ(lines[4], "regsvr32 /s \"/srv/a b.so\"\r");
                continue;
            }
            // Run it: the stand-in tool records its arguments; nothing else runs.
            std::ofstream(file, std::ios::binary) << text;
            // A `driftscope-reg` in dir_/bin that writes its arguments, one per line, to dir_/args
            // and does nothing else.
            std::filesystem::create_directories(dir_ / "bin");
            const auto tool = dir_ / "bin" / "driftscope-reg";
            std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                                << (dir_ / "args").string() << "'\n";
            std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
            // PATH is narrowed to that bin plus the system folders; the script path is
            // single-quoted, with each `'` (the folder is "it's here") written as `'\''`.
            const std::string command = "PATH='" + (dir_ / "bin").string() +
                                        "':/usr/bin:/bin /bin/sh '" +
                                        TTextUtilities::ReplaceAllText(file, "'", "'\\''") + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
            // The script must call the tool with exactly two arguments: "import" and the
            // registration file.
            EXPECT_EQ(ReadAll(dir_ / "args"),
                      "import\n" + TQuarantine::RegistrationFile(file) + "\n");
            EXPECT_FALSE(std::filesystem::exists(pwned));
        }
    }
    // A batch file cannot quote a path holding a double quote: refused, not written.
    EXPECT_THROW(TQuarantine::FileText("{1}", "n", "l", "C:\\a\" & del x & \".dll", "",
                                       TQuarantineForm::WindowsBatch),
                 std::runtime_error);
    // A class id cannot lead the file out of the quarantine folder or carry a command; two
    // ids never share a file.
    const struct {
        const char* id;
        const char* file;
    } names[] = {
        {"{0A1B-c2}", "Browser Toolbars_{0A1B-c2}.sh"},
        {"../../x\n", "Browser Toolbars_.._2F.._2Fx_0A.sh"},
        {"a&b_%", "Browser Toolbars_a_26b_5F_25.sh"},
        {"a_26b", "Browser Toolbars_a_5F26b.sh"},
    };
    // Ids are escaped into names as underscore plus two hex digits, with `_` itself escaped; so
    // "a&b_%" and "a_26b" get different names, and `/` or a newline never reaches the file name.
    for (const auto& n : names) {
        EXPECT_EQ(TQuarantine::FileName("Browser Toolbars", n.id, TQuarantineForm::ShellScript),
                  n.file);
    }
}

// The fake regsvr32 succeeds first and fails later, so both the written file and the error path
// are covered, and then restore runs the file through the launcher.
TEST_F(QuarantineTest, BatchFormUnregistersWithRegsvr32AndRestoresByRunningTheFile) {
    const std::string server = MakeFile("helper.dll");
    Register(*registry, idBrowserHelperObjects, "{W1}", "", server);
    Register(*registry, idBrowserHelperObjects, "{W2}", "Second", MakeFile("second.dll"));
    TCleanupView view = Selecting(idBrowserHelperObjects, "{W1}");
    EXPECT_EQ(
        TQuarantine::QuarantineObjects(idBrowserHelperObjects, view, TQuarantineForm::WindowsBatch),
        TCleanupOutcome::Completed);
    // One run only: the unselected {W2} is not touched.
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0], (std::vector<std::string>{"regsvr32", "/u", "/s", server}));
    const auto file = Quarantined("Browser Helper Objects_{W1}.bat");
    // The empty class name still takes its own "REM " line, and the restore line re-registers the
    // same server.
    EXPECT_EQ(ReadAll(file), "REM Quarantined Browser Object\r\nREM {W1}\r\nREM \r\nREM " + server +
                                 "\r\nregsvr32 /s \"" + server + "\"\r\n");
    // With an empty name the message uses the class id.
    EXPECT_EQ(ui.shown.back().text, "Browser object '{W1}' has been successfully quarantined.");
    EXPECT_EQ(refreshes, 1);

    // regsvr32 fails: reported, and no quarantine file is written.
    launcher.exitCodes["regsvr32"] = 5;
    // regsvr32 now exits with 5; the call below still returns Completed and reports the failure
    // through the UI.
    view = Selecting(idBrowserHelperObjects, "{W2}");
    EXPECT_EQ(
        TQuarantine::QuarantineObjects(idBrowserHelperObjects, view, TQuarantineForm::WindowsBatch),
        TCleanupOutcome::Completed);
    EXPECT_FALSE(ui.errors.empty());
    EXPECT_EQ(ui.shown.back().text,
              "Unable to unregister browser object server dll '" + MakeFile("second.dll") + "'.");
    // Only {W1}'s file remains, so List shows that a failed unregister writes nothing.
    EXPECT_FALSE(std::filesystem::exists(Quarantined("Browser Helper Objects_{W2}.bat")));
    EXPECT_EQ(TQuarantine::List("Browser Helper Objects_", TQuarantineForm::WindowsBatch),
              std::vector<std::string>{"Browser Helper Objects_{W1}.bat"});

    // A restore file that fails stays; one that runs goes to the trash.
    launcher.runs.clear();
    // The batch restore runs the file itself, so its exit code is keyed by the file's full path.
    launcher.exitCodes[file.string()] = 1;
    // A failed run makes Restore return false and keeps the file for another try.
    EXPECT_FALSE(TQuarantine::Restore({file.filename().string()}, TQuarantineForm::WindowsBatch));
    EXPECT_TRUE(std::filesystem::exists(file));
    launcher.exitCodes[file.string()] = 0;
    EXPECT_TRUE(TQuarantine::Restore({file.filename().string()}, TQuarantineForm::WindowsBatch));
    EXPECT_EQ(launcher.runs.back(), std::vector<std::string>{file.string()});
    EXPECT_FALSE(std::filesystem::exists(file));
    // A restore that succeeds moves the file into the trash under dir_/share instead of deleting
    // it.
    EXPECT_TRUE(test_support::InRecycleBin(dir_ / "share", file.filename().string()));
}

// Delete removes the servers named in the chosen quarantine files for good, skips ones already
// gone, and leaves other files alone.
TEST_F(QuarantineTest, DeleteRemovesTheServerAndTheQuarantineFile) {
    const std::string server = MakeFile("gone soon.dll");
    const std::string kept = MakeFile("kept.dll");
    std::filesystem::create_directories(options.folders.quarantine);
    const auto write = [&](const std::string& id, const std::string& location) {
        std::ofstream(Quarantined("Browser Toolbars_" + id + ".bat"), std::ios::binary)
            << TQuarantine::FileText(id, "n", location, location, "",
                                     TQuarantineForm::WindowsBatch);
    };
    write("{A}", server);
    write("{B}", "/no/such/server.dll"); // a server gone already: only the file goes
    write("{C}", kept);
    // Answering No to the one confirmation makes Delete return false and touch nothing.
    ui.answers = {{mrNo, false}};
    EXPECT_FALSE(TQuarantine::Delete({"Browser Toolbars_{A}.bat"}, TQuarantineForm::WindowsBatch));
    EXPECT_TRUE(std::filesystem::exists(server));
    EXPECT_TRUE(TQuarantine::Delete({"Browser Toolbars_{A}.bat", "Browser Toolbars_{B}.bat"},
                                    TQuarantineForm::WindowsBatch));
    EXPECT_FALSE(std::filesystem::exists(server));
    // The server is deleted outright, not sent to the trash.
    EXPECT_FALSE(test_support::InRecycleBin(dir_ / "share", "gone soon.dll"));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(TQuarantine::List("Browser Toolbars_", TQuarantineForm::WindowsBatch),
              std::vector<std::string>{"Browser Toolbars_{C}.bat"});
}

// Checks the wording of the confirmation: singular, plural counting only servers that exist,
// quarantine-file only, and the cap on a long list.
TEST_F(QuarantineTest, DeleteNamesTheProgramFilesAndWarnsTheyCannotBeRestored) {
    const std::string server = MakeFile("helper.dll");
    const std::string other = MakeFile("other helper.dll");
    std::filesystem::create_directories(options.folders.quarantine);
    const auto write = [&](const std::string& id, const std::string& location) {
        const std::string name = "Browser Toolbars_" + id + ".bat";
        std::ofstream(Quarantined(name), std::ios::binary) << TQuarantine::FileText(
            id, "n", location, location, "", TQuarantineForm::WindowsBatch);
        return name;
    };
    const std::string one = write("{A}", server);
    const std::string two = write("{B}", other);
    const std::string gone = write("{C}", "/no/such/server.dll");
    struct Case {
        std::vector<std::string> files;
        std::string question;
    };
    // In the second case {C}'s server is missing, so the count is 2 and only the two existing
    // servers are listed.
    const Case cases[] = {
        {{one},
         "Delete this program file for good?\r\n\r\n" + server +
             "\r\n\r\nIt is deleted at once, not moved to the recycle bin, and cannot be "
             "restored. The quarantine files of the selected objects go as well."},
        {{one, gone, two},
         "Delete these 2 program files for good?\r\n\r\n" + server + "\r\n" + other +
             "\r\n\r\nThey are deleted at once, not moved to the recycle bin, and cannot be "
             "restored. The quarantine files of the selected objects go as well."},
        // Only the quarantine file is left to delete: it is named instead.
        {{gone},
         "Delete this quarantine file?\r\n\r\n" + gone +
             "\r\n\r\nThe browser object can then no longer be restored."},
    };
    for (const Case& c : cases) {
        // No keeps every file.
        ui.shown.clear();
        // Each case is declined, so the files from one case are still there for the next.
        ui.answers = {{mrNo, false}};
        EXPECT_FALSE(TQuarantine::Delete(c.files, TQuarantineForm::WindowsBatch));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, c.question);
        EXPECT_EQ(ui.shown[0].kind, TMsgKind::Confirmation);
        EXPECT_EQ(ui.shown[0].buttons, mbYes | mbNo);
        for (const std::string& kept : {server, other}) {
            EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
        }
        for (const std::string& name : c.files) {
            EXPECT_TRUE(std::filesystem::exists(Quarantined(name))) << name;
        }
    }
    // Twelve files whose servers are all missing, so the question lists quarantine file names.
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back(write("{M" + std::to_string(i) + "}", "/no/such/server.dll"));
    }
    // The first ten names are listed (indexes 0 to 9), and the other two are summed up as "... and
    // 2 more". The check for many[10] looks for the whole name "{M10}", so it does not collide
    // with "{M1}".
    const std::string listed = TQuarantine::DeleteQuestion(many, TQuarantineForm::WindowsBatch);
    EXPECT_NE(listed.find(many[9]), std::string::npos);
    EXPECT_EQ(listed.find(many[10]), std::string::npos);
    EXPECT_NE(listed.find("\r\n... and 2 more\r\n"), std::string::npos);
}

// With an Internet Explorer process present, both quarantine and restore stop at the same message
// before any launch or folder creation.
TEST_F(QuarantineTest, WithInternetExplorerRunningOnlyTheMessageComes) {
    // One process, pid 7, whose image is IEXPLORE.EXE.
    processes.processes = {{7, "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE"}};
    Register(*registry, idBrowserHelperObjects, "{W1}", "One", MakeFile("one.dll"));
    TCleanupView view = Selecting(idBrowserHelperObjects, "{W1}");
    EXPECT_EQ(
        TQuarantine::QuarantineObjects(idBrowserHelperObjects, view, TQuarantineForm::WindowsBatch),
        TCleanupOutcome::NotRun);
    EXPECT_FALSE(
        TQuarantine::Restore({"Browser Helper Objects_{W1}.bat"}, TQuarantineForm::WindowsBatch));
    const std::string text =
        "Please close Internet Explorer before attempting to quarantine/restore a browser object.";
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, text);
    EXPECT_EQ(ui.shown[1].text, text);
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_FALSE(std::filesystem::exists(options.folders.quarantine));
}

// Runs the shell form against the SQLite store: quarantine removes the registry entries, the
// script restores them through the real tool, and Delete clears a toolbar.
TEST_F(ShellQuarantineTest, QuarantineRestoreAndDeleteOnTheRegistryStore) {
    const std::string pwned = (dir_ / "pwned").string();
    const std::string helperServer = MakeFile("helper.so");
    const std::string toolbarServer = MakeFile("toolbar.so");
    const std::string evil = "Evil\r\ntouch " + pwned + "\r\n";
    // The helper's name holds CR/LF and a command, to show that it survives a round trip as data.
    Register(*store, idBrowserHelperObjects, "{B1}", evil, helperServer);
    Register(*store, idBrowserToolbars, "{T1}", "Bar", toolbarServer);

    TCleanupView view = Selecting(idBrowserHelperObjects, "{B1}");
    ASSERT_EQ(view.selected.size(), 1u);
    EXPECT_EQ(
        TQuarantine::QuarantineObjects(idBrowserHelperObjects, view, TQuarantineForm::ShellScript),
        TCleanupOutcome::Completed);
    EXPECT_TRUE(ui.errors.empty());
    const std::string success = "' has been successfully quarantined.";
    // Only the start and end of the message are checked, since the middle holds the raw name with
    // its CR/LF.
    ASSERT_GT(ui.shown.back().text.size(), success.size());
    EXPECT_EQ(ui.shown.back().text.substr(ui.shown.back().text.size() - success.size()), success);
    EXPECT_EQ(ui.shown.back().text.rfind("Browser object 'Evil", 0), 0u);
    // The shell form removes the class key and the helper key straight from the store, while the
    // toolbar class stays.
    EXPECT_FALSE(KeyExists(TRootKey::ClassesRoot, "CLSID\\{B1}"));
    EXPECT_FALSE(KeyExists(TRootKey::LocalMachine, std::string(kHelpers) + "\\{B1}"));
    EXPECT_TRUE(KeyExists(TRootKey::ClassesRoot, "CLSID\\{T1}"));
    // No rows left shows that view.refresh reloaded the table after the removal.
    EXPECT_EQ(model->Data().CurrentTableOf(idBrowserHelperObjects)->RecordCount(), 0); // refreshed
    const std::string helperFile = "Browser Helper Objects_{B1}.sh";
    // A .reg file with the registration sits beside the .sh file, and List leaves it out.
    EXPECT_TRUE(std::filesystem::exists(Quarantined("Browser Helper Objects_{B1}.reg")));
    // Each window lists only its own category.
    EXPECT_EQ(TQuarantine::List("Browser Helper Objects_", TQuarantineForm::ShellScript),
              std::vector<std::string>{helperFile});
    EXPECT_TRUE(TQuarantine::List("Browser Toolbars_", TQuarantineForm::ShellScript).empty());
    // LabelText shortens the full path to the quarantine folder's name plus the file name.
    EXPECT_EQ(TQuarantine::LabelText(Quarantined(helperFile).string()),
              (std::filesystem::path("quarantine") / helperFile).string());

    // Restore: the script puts the registration back; the files go to the trash.
    EXPECT_TRUE(TQuarantine::Restore({helperFile}, TQuarantineForm::ShellScript));
    EXPECT_TRUE(ui.errors.empty());
    const auto name = store->ReadValue(TRootKey::ClassesRoot, "CLSID\\{B1}", "");
    ASSERT_TRUE(name.Ok());
    // The restored name keeps its CR/LF, byte for byte.
    EXPECT_EQ(name.value.AsString(), evil);
    const auto flag =
        store->ReadValue(TRootKey::LocalMachine, std::string(kHelpers) + "\\{B1}", "NoExplorer");
    ASSERT_TRUE(flag.Ok());
    EXPECT_EQ(flag.value.AsDword(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Quarantined(helperFile)));
    EXPECT_TRUE(test_support::InRecycleBin(dir_ / "share", helperFile));
    // The name's embedded command never ran during quarantine or restore.
    EXPECT_FALSE(std::filesystem::exists(pwned));

    // A toolbar: its entry is a value of the toolbar key; Delete removes server and files.
    view = Selecting(idBrowserToolbars, "{T1}");
    EXPECT_EQ(TQuarantine::QuarantineObjects(idBrowserToolbars, view, TQuarantineForm::ShellScript),
              TCleanupOutcome::Completed);
    // The toolbar entry is one value, so removing it leaves ReadValue failing on that name.
    EXPECT_FALSE(store->ReadValue(TRootKey::LocalMachine, kToolbars, "{T1}").Ok());
    EXPECT_TRUE(TQuarantine::List("Browser Helper Objects_", TQuarantineForm::ShellScript).empty());
    const std::string toolbarFile = "Browser Toolbars_{T1}.sh";
    EXPECT_EQ(TQuarantine::List("Browser Toolbars_", TQuarantineForm::ShellScript),
              std::vector<std::string>{toolbarFile});
    // Delete removes the server together with the .sh and .reg files.
    EXPECT_TRUE(TQuarantine::Delete({toolbarFile}, TQuarantineForm::ShellScript));
    EXPECT_FALSE(std::filesystem::exists(toolbarServer));
    EXPECT_FALSE(std::filesystem::exists(Quarantined(toolbarFile)));
    EXPECT_FALSE(std::filesystem::exists(Quarantined("Browser Toolbars_{T1}.reg")));
    // The helper was restored, not deleted, so its server is still there.
    EXPECT_TRUE(std::filesystem::exists(helperServer));
}
