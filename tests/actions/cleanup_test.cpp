/*
 * Exercises TCleanup's deletion and backup commands against the fixture's fake registry, seen by
 * the code under test through THookedRegistry. That wrapper counts successful value deletions and
 * runs a hook after each one, so a test can press Cancel or look at the backups folder partway
 * through a run. CleanupTest installs the wrapper for each test and builds TCleanupView objects by
 * selecting rows whose field matches given texts. It also counts refreshes and exposes the
 * progress window while work runs. Tests then check the outcome, the messages shown through ui,
 * the backup files written and what is left in the registry or on disk.
 */
#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "actions/cleanup.h"
#include "actions/registry_backup.h"
#include "base/message_dialog.h"
#include "base/progress.h"
#include "platform/registry_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

using namespace driftscope;

namespace {

// Ends in a backslash so a subkey name appends straight on, as in kVersion + "Run".
constexpr const char* kVersion = "Software\\Microsoft\\Windows\\CurrentVersion\\";
// Prefix for MRU keys; tests append an extension such as "txt" to get the key itself.
constexpr const char* kMru =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\";
// A whole key, with no trailing backslash; its value names are file paths, which the Shared DLLs
// rows show in their "file" field.
constexpr const char* kShared = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The fake registry, with a hook after each deleted value (to press Cancel, or to look at
// what exists at that moment).
class THookedRegistry final : public IRegistry {
public:
    // Holds a reference, so the wrapped registry must outlive this object; every call except
    // DeleteValue is passed through unchanged.
    explicit THookedRegistry(IRegistry& inner) : inner_(inner) {}
    // Receives the running count after each successful deletion: 1 for the first, 2 for the
    // second.
    std::function<void(int deleted)> afterDelete;
    // Advanced only when a deletion succeeds and afterDelete is set; with no hook it stays 0.
    int deleted = 0;

    TRegError CreateKey(TRootKey r, std::string_view p) override { return inner_.CreateKey(r, p); }
    TRegResult<bool> KeyExists(TRootKey r, std::string_view p) override {
        return inner_.KeyExists(r, p);
    }
    TRegResult<std::vector<std::string>> EnumKeys(TRootKey r, std::string_view p) override {
        return inner_.EnumKeys(r, p);
    }
    TRegResult<std::vector<TRegValue>> EnumValues(TRootKey r, std::string_view p) override {
        return inner_.EnumValues(r, p);
    }
    TRegResult<TRegValue> ReadValue(TRootKey r, std::string_view p, std::string_view n) override {
        return inner_.ReadValue(r, p, n);
    }
    TRegError WriteValue(TRootKey r, std::string_view p, const TRegValue& v) override {
        return inner_.WriteValue(r, p, v);
    }
    TRegError DeleteValue(TRootKey r, std::string_view p, std::string_view n) override {
        const TRegError e = inner_.DeleteValue(r, p, n);
        // A failed deletion neither counts nor runs the hook, so a test sees only values that
        // really went.
        if (e.Ok() && afterDelete) {
            afterDelete(++deleted);
        }
        return e;
    }
    TRegError DeleteKey(TRootKey r, std::string_view p) override { return inner_.DeleteKey(r, p); }
    TRegError Apply(const std::vector<TRegChange>& c) override { return inner_.Apply(c); }

private:
    IRegistry& inner_;
};

class CleanupTest : public test_support::TModelTest {
protected:
    // The base fixture's services are installed again with the registry swapped for the wrapper.
    // Code under test therefore deletes through the hook, while the fixture's helpers still use
    // registry directly.
    void SetUp() override {
        TModelTest::SetUp();
        hooked = std::make_unique<THookedRegistry>(*registry);
        TServices s = Services();
        s.registry = hooked.get();
        scope3 = std::make_unique<TServicesScope>(s);
    }
    // The override is removed first, undoing SetUp in reverse order, because it points at hooked,
    // which wraps the base fixture's registry.
    void TearDown() override {
        scope3.reset();
        TModelTest::TearDown();
    }
    // Writes through the inner registry, so setting up data never counts as a deletion; a failed
    // ASSERT returns only from this helper.
    void Write(TRootKey root, const std::string& key, const std::string& name,
               const std::string& value) {
        ASSERT_TRUE(registry->WriteValue(root, key, TRegValue::FromString(name, value)).Ok());
    }
    // Present means ReadValue succeeds, read straight from the inner registry.
    bool Exists(TRootKey root, const std::string& key, const std::string& name) {
        return registry->ReadValue(root, key, name).Ok();
    }
    // Writes the file's own name as its content under dir_/files, creating any missing parent
    // folders, and returns the path.
    std::filesystem::path MakeFile(const std::string& name) {
        const auto path = dir_ / "files" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << name;
        return path;
    }
    // The item collected, with the rows whose field holds one of the texts selected.
    TCleanupView Collected(std::int32_t id, const std::string& field,
                           const std::vector<std::string>& texts) {
        // RefreshItem rebuilds the item's table first, so the rows reflect what the test has just
        // written.
        model->RefreshItem(id, nullptr);
        return Selecting(id, field, texts);
    }
    // Selects on the table as it stands. Each text scans every row, so a text matching two rows
    // selects both and a repeated text selects a row twice. No texts select nothing, and bookmarks
    // follow the order of the texts.
    TCleanupView Selecting(std::int32_t id, const std::string& field,
                           const std::vector<std::string>& texts) {
        TCleanupView view;
        view.table = model->Data().CurrentTableOf(id);
        for (const std::string& text : texts) {
            for (view.table->First(); !view.table->Eof(); view.table->Next()) {
                if (view.table->AsString(field) == text) {
                    view.selected.push_back(view.table->GetBookmark());
                }
            }
        }
        // Counts each call and collects the item again, so after a deletion the table shows what
        // is left.
        view.refresh = [this, id] {
            ++refreshes;
            model->RefreshItem(id, nullptr);
        };
        // Runs the work at once on a local TProgress. progress points at it only while the work
        // runs, which is when a hook may cancel it; the bool is ignored.
        view.runWithProgress = [this](bool, const std::function<void(TProgress&)>& work) {
            TProgress window;
            progress = &window;
            work(window);
            progress = nullptr;
        };
        return view;
    }
    // Sorted so listings compare in a fixed order; empty while the backups folder does not exist.
    std::vector<std::filesystem::path> Backups() const {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(options.folders.backups)) {
            for (const auto& entry : std::filesystem::directory_iterator(options.folders.backups)) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : ui.shown) {
            texts.push_back(m.text);
        }
        return texts;
    }

    std::unique_ptr<THookedRegistry> hooked;
    std::unique_ptr<TServicesScope> scope3;
    // Non-null only inside runWithProgress.
    TProgress* progress = nullptr;
    int refreshes = 0;
};

} // namespace

// Each command is given a view with no selected rows and then one with no table. Both times it
// must return NotRun before asking, refreshing or backing up, and the Run value written first must
// still be there.
TEST_F(CleanupTest, NoSelectionDoesNothingNotEvenAsk) {
    Write(TRootKey::CurrentUser, std::string(kVersion) + "Run", "tool", "/usr/bin/tool");
    Write(TRootKey::LocalMachine, kShared, "/gone/lib.so", "1");
    // TEMP points at the folder MakeFile fills, so the temp item has an entry.
    facts.environment = {"TEMP=" + MakeFile("temp.txt").parent_path().string()};
    // DeleteTemp takes a second argument, so it is wrapped in a captureless lambda, which converts
    // to the same function-pointer type.
    const struct {
        std::int32_t id;
        TCleanupOutcome (*run)(const TCleanupView&);
    } cases[] = {
        {idScheduledTasks, TCleanup::DeleteScheduledTasks},
        {idStartup, TCleanup::DeleteStartupItems},
        {idRun, TCleanup::DeleteRunValues},
        {idMostRecentlyUsed, TCleanup::DeleteMruValues},
        {idSharedDlls, TCleanup::DeleteSharedDllValues},
        {idTemp, [](const TCleanupView& v) { return TCleanup::DeleteTemp(v, true); }},
    };
    for (const auto& c : cases) {
        TCleanupView view = Collected(c.id, "name", {});
        EXPECT_EQ(c.run(view), TCleanupOutcome::NotRun) << c.id;
        view.table = nullptr; // no grid
        EXPECT_EQ(c.run(view), TCleanupOutcome::NotRun) << c.id;
    }
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(Exists(TRootKey::CurrentUser, std::string(kVersion) + "Run", "tool"));
}

// Five Run values are selected. The hook snapshots the backups folder after the first deletion and
// cancels after the second, so a and b go, c to e stay, and the outcome is Cancelled.
TEST_F(CleanupTest, RunDeletionTakesTwelveBackupsFirstAndCancelLeavesTheRest) {
    const std::string run = std::string(kVersion) + "Run";
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        Write(TRootKey::CurrentUser, run, name, std::string("/usr/bin/") + name);
    }
    // A value under the policies Run key; the idRun table shows it too, which is why four rows
    // remain below.
    Write(TRootKey::LocalMachine, std::string(kVersion) + "Policies\\Explorer\\Run", "policy",
          "/usr/bin/policy");
    TCleanupView view = Collected(idRun, "name", {"a", "b", "c", "d", "e"});
    std::vector<std::filesystem::path> backupsBeforeFirst;
    // progress is dereferenced here, so this relies on the deletion running inside
    // runWithProgress.
    hooked->afterDelete = [&](int deleted) {
        if (deleted == 1) {
            backupsBeforeFirst = Backups();
        }
        if (deleted == 2) {
            progress->SetCancelled(true); // Cancel pressed while the second row runs
        }
    };
    EXPECT_EQ(TCleanup::DeleteRunValues(view), TCleanupOutcome::Cancelled);
    // The question, then "Cancel operation?" answered Yes by default.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(
        ui.shown[0].text,
        "Delete selected registry Run item(s)?\r\n\r\nWarning: This action cannot be undone.");
    EXPECT_EQ(ui.shown[1].text, "Cancel operation?");
    // The table is refreshed once even though the run was cancelled.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(model->Data().CurrentTableOf(idRun)->RecordCount(),
              4); // three left and the policy value
    EXPECT_FALSE(Exists(TRootKey::CurrentUser, run, "a"));
    EXPECT_FALSE(Exists(TRootKey::CurrentUser, run, "b"));
    for (const char* name : {"c", "d", "e"}) {
        EXPECT_TRUE(Exists(TRootKey::CurrentUser, run, name)) << name;
    }

    // Twelve files, named root_key_stamp.reg, all there before the first value went; read
    // into an empty registry they give the values back.
    ASSERT_EQ(backupsBeforeFirst.size(), 12u);
    // The root and key part of each backup name; twelve distinct ones mean no key was backed up
    // twice.
    std::set<std::string> keys;
    TFakeRegistry restored;
    for (const auto& file : backupsBeforeFirst) {
        std::smatch m;
        const std::string name = file.filename().string();
        // The name is root, key, five digits, a dot, more digits and .reg, joined by underscores
        // up to the digits: HKEY_CURRENT_USER_RunOnce_12345.6.reg gives HKEY_CURRENT_USER and
        // RunOnce.
        ASSERT_TRUE(std::regex_match(name, m,
                                     std::regex(R"((HKEY_LOCAL_MACHINE|HKEY_CURRENT_USER)_(\w+)_)"
                                                R"(\d{5}\.\d+\.reg)")))
            << name;
        keys.insert(m[1].str() + "_" + m[2].str());
        // Each backup is parsed and applied to an empty fake registry, so together they must
        // rebuild every value.
        ASSERT_TRUE(restored.Apply(TRegFile::ParseFile(file)).Ok()) << name;
    }
    // Six keys under each of two roots make twelve.
    EXPECT_EQ(keys.size(), 12u);
    for (const char* key :
         {"Run", "RunOnce", "RunOnceEx", "RunServices", "RunServicesOnce", "ExplorerRun"}) {
        EXPECT_EQ(keys.count(std::string("HKEY_CURRENT_USER_") + key), 1u) << key;
        EXPECT_EQ(keys.count(std::string("HKEY_LOCAL_MACHINE_") + key), 1u) << key;
    }
    // All five come back, a and b included, because the backups were taken before any deletion.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        const auto value = restored.ReadValue(TRootKey::CurrentUser, run, name);
        ASSERT_TRUE(value.Ok()) << name;
        EXPECT_EQ(value.value.AsString(), std::string("/usr/bin/") + name);
    }
    EXPECT_TRUE(restored
                    .ReadValue(TRootKey::LocalMachine,
                               std::string(kVersion) + "Policies\\Explorer\\Run", "policy")
                    .Ok());
}

// A backup that fails means Aborted, nothing deleted and no refresh. An error is recorded and the
// last message starts with "Process aborted.".
TEST_F(CleanupTest, ABackupThatCannotBeWrittenStopsTheDeletion) {
    const std::string run = std::string(kVersion) + "Run";
    Write(TRootKey::CurrentUser, run, "a", "/usr/bin/a");
    MakeFile("plain");
    options.folders.backups = (dir_ / "files" / "plain" / "backups").string(); // under a file
    TCleanupView view = Collected(idRun, "name", {"a"});
    EXPECT_EQ(TCleanup::DeleteRunValues(view), TCleanupOutcome::Aborted);
    EXPECT_TRUE(Exists(TRootKey::CurrentUser, run, "a"));
    EXPECT_EQ(hooked->deleted, 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(ui.errors.empty()); // why the file could not be written
    ASSERT_FALSE(ui.shown.empty());
    // rfind from position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(ui.shown.back().text.rfind("Process aborted.\r\n\r\n", 0), 0u);

    // The Backup command tells the failure, not success.
    ui.shown.clear();
    // Two messages, the question and the result, and the result must not claim success.
    EXPECT_FALSE(TCleanup::BackupRun());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text.find("generated successfully"), std::string::npos);
}

// The text must match exactly, CRLF breaks and five-space indents included.
TEST_F(CleanupTest, BackupCommandAsksThenExportsTheRunKeys) {
    EXPECT_EQ(TRegistryBackup::RunBackupKeysText(),
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\\r\n"
              "     Run\r\n     RunOnce\r\n     RunOnceEx\r\n     RunServices\r\n"
              "     RunServicesOnce\r\n\r\n\r\n"
              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\\r\n"
              "     Run\r\n     RunOnce\r\n     RunOnceEx\r\n     RunServices\r\n"
              "     RunServicesOnce\r\n\r\n"
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
              "Explorer\\Run\r\n"
              "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
              "Explorer\\Run");
    std::vector<bool> busy;
    // Checks the folder each time the hourglass switches: empty as it turns on, twelve files as it
    // turns off, so the export happens in between.
    const auto hourglass = [&](bool on) {
        busy.push_back(on);
        EXPECT_EQ(Backups().size(), on ? 0u : 12u); // around the export, not the questions
    };
    // With Cancel answered, BackupRun returns false, writes nothing and never shows the hourglass.
    // The next call goes ahead and switches it on and then off once.
    ui.answers = {{mrCancel, false}};
    EXPECT_FALSE(TCleanup::BackupRun(hourglass));
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(busy.empty());
    EXPECT_TRUE(TCleanup::BackupRun(hourglass));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(Backups().size(), 12u);
    EXPECT_EQ(ui.shown.back().text, "Backup(s) for Run generated successfully and have been "
                                    "saved to: " +
                                        options.folders.backups + ".");
    // The log must bracket the export with a start entry and an end entry.
    const std::vector<std::string> actions = LogActions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "Start: creating registry Run backups"),
              actions.end());
    EXPECT_NE(std::find(actions.begin(), actions.end(), "End: creating registry Run backups"),
              actions.end());
}

TEST_F(CleanupTest, AFailedRegistryValueStopsWithProcessAbortedAndNoRefresh) {
    const std::string run = std::string(kVersion) + "Run";
    Write(TRootKey::CurrentUser, run, "a", "/usr/bin/a");
    Write(TRootKey::CurrentUser, run, "b", "/usr/bin/b");
    TCleanupView view = Collected(idRun, "name", {"a", "b"});
    // Removed through the inner registry after the rows were collected, so the command's own
    // deletion of a fails.
    registry->DeleteValue(TRootKey::CurrentUser, run, "a"); // gone behind the view's back
    EXPECT_EQ(TCleanup::DeleteRunValues(view), TCleanupOutcome::Aborted);
    // The message names the key, with a leading backslash, and the value; b is left in place and
    // nothing is refreshed.
    EXPECT_EQ(ui.shown.back().text, "Process aborted.\r\n\r\nUnable to remove registry entry for "
                                    "\\" +
                                        run + " item: a.");
    EXPECT_TRUE(Exists(TRootKey::CurrentUser, run, "b"));
    EXPECT_EQ(refreshes, 0);
}

// Deleting a letter value must also take that letter out of MRUList. Removing the last letter
// removes MRUList itself, "CaB" losing b gives "Ca" because the match ignores case, and a letter
// the list lacks leaves it unchanged.
TEST_F(CleanupTest, MruDeletionKeepsTheLetterListTrue) {
    const struct {
        const char* list;
        const char* letter;
        const char* left; // nullptr: "MRUList" removed
    } cases[] = {
        {"a", "a", nullptr},
        {"cab", "a", "cb"},
        {"CaB", "b", "Ca"},
        {"ba", "c", "ba"}, // a letter the list does not name
    };
    for (const auto& c : cases) {
        const std::string key = std::string(kMru) + "txt";
        // Each case starts from a fresh key holding values a, b and c.
        registry->DeleteKey(TRootKey::CurrentUser, key);
        for (const char* letter : {"a", "b", "c"}) {
            Write(TRootKey::CurrentUser, key, letter, std::string("/docs/") + letter + ".txt");
        }
        Write(TRootKey::CurrentUser, key, "MRUList", c.list);
        // Rows are picked by a "value" field equal to the letter.
        TCleanupView view = Collected(idMostRecentlyUsed, "value", {c.letter});
        EXPECT_EQ(TCleanup::DeleteMruValues(view), TCleanupOutcome::Completed) << c.list;
        EXPECT_FALSE(Exists(TRootKey::CurrentUser, key, c.letter));
        const auto list = registry->ReadValue(TRootKey::CurrentUser, key, "MRUList");
        if (c.left == nullptr) {
            EXPECT_FALSE(list.Ok()) << c.list;
        } else {
            ASSERT_TRUE(list.Ok()) << c.list;
            EXPECT_EQ(list.value.AsString(), c.left);
        }
    }
    // The question names its prompt; switched off, it is not asked and the deletion goes on.
    EXPECT_EQ(ui.shown.back().promptNumber, 8);
    TMessageDialog::SetPromptEnabled(8, false);
    ui.shown.clear();
    TCleanupView view = Collected(idMostRecentlyUsed, "value", {"b"});
    EXPECT_EQ(TCleanup::DeleteMruValues(view), TCleanupOutcome::Completed);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(Exists(TRootKey::CurrentUser, std::string(kMru) + "txt", "b"));
}

// One existing file in the selection refuses it all: NotRun, a single message, no backup, and even
// the missing file's value stays. Without that file the deletion completes, after one backup of
// the key that restores the removed value.
TEST_F(CleanupTest, SharedDllsRefuseExistingFilesBeforeAnyBackup) {
    const std::string present = MakeFile("present.so").string();
    Write(TRootKey::LocalMachine, kShared, present, "1");
    Write(TRootKey::LocalMachine, kShared, "/gone/old.so", "2");
    Write(TRootKey::LocalMachine, kShared, "/gone/kept.so", "1");

    TCleanupView view = Collected(idSharedDlls, "file", {"/gone/old.so", present});
    EXPECT_EQ(TCleanup::DeleteSharedDllValues(view), TCleanupOutcome::NotRun);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "Process aborted.\r\n\r\nOne or more selected shared dll registry entries reference "
              "file(s) that still exist.\r\n\r\nDriftscope does not permit the removal of shared "
              "dll registry entries that reference file(s) that still exist.");
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(Exists(TRootKey::LocalMachine, kShared, "/gone/old.so"));

    ui.shown.clear();
    view = Collected(idSharedDlls, "file", {"/gone/old.so"});
    EXPECT_EQ(TCleanup::DeleteSharedDllValues(view), TCleanupOutcome::Completed);
    EXPECT_FALSE(Exists(TRootKey::LocalMachine, kShared, "/gone/old.so"));
    EXPECT_TRUE(Exists(TRootKey::LocalMachine, kShared, "/gone/kept.so"));
    EXPECT_TRUE(Exists(TRootKey::LocalMachine, kShared, present));
    const auto backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].filename().string().rfind("HKEY_LOCAL_MACHINE_sharedDlls_", 0), 0u);
    TFakeRegistry restored;
    ASSERT_TRUE(restored.Apply(TRegFile::ParseFile(backups[0])).Ok());
    EXPECT_TRUE(restored.ReadValue(TRootKey::LocalMachine, kShared, "/gone/old.so").Ok());
    // shown[0] is the question and shown[1] the success message.
    EXPECT_EQ(ui.shown[1].text, "Backup(s) for Shared DLLs generated successfully and have been "
                                "saved to: " +
                                    options.folders.backups + ".");
}

// Exporting a key that does not exist still writes a file that parses to no changes; an unknown
// root makes the export return false.
TEST_F(CleanupTest, ABackupOfAMissingKeyIsAValidEmptyExport) {
    const std::string file = (dir_ / "empty.reg").string();
    ASSERT_TRUE(
        TRegistryBackup::ExportRegistryKey("HKEY_CURRENT_USER\\Software\\Nothing\\Here", file));
    EXPECT_TRUE(TRegFile::ParseFile(file).empty());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFEW\0", 4)); // UTF-16LE with its mark
    EXPECT_FALSE(TRegistryBackup::ExportRegistryKey("NOT_A_ROOT\\Software", file));
}

TEST_F(CleanupTest, TempEntriesGoToTheTrashOrForGood) {
    // Each mode starts from an empty files folder and share folder, which is where InRecycleBin
    // looks.
    for (const bool toTrash : {true, false}) {
        SCOPED_TRACE(toTrash);
        std::filesystem::remove_all(dir_ / "files");
        std::filesystem::remove_all(dir_ / "share");
        facts.environment = {"TEMP=" + (dir_ / "files").string()};
        const std::string selected = MakeFile("old.tmp").string();
        const std::string kept = MakeFile("keep.tmp").string();
        // A folder holding a subfolder, selected as one row, must go entirely.
        std::filesystem::create_directories(dir_ / "files" / "folder" / "inner");
        TCleanupView view =
            Collected(idTemp, "name", {selected, (dir_ / "files" / "folder").string()});
        ASSERT_EQ(view.selected.size(), 2u);
        int cleared = 0;
        // clearSelection must run exactly once per deletion.
        view.clearSelection = [&] { ++cleared; };
        EXPECT_EQ(TCleanup::DeleteTemp(view, toTrash), TCleanupOutcome::Completed);
        EXPECT_FALSE(std::filesystem::exists(selected));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "files" / "folder"));
        EXPECT_TRUE(std::filesystem::exists(kept));
        EXPECT_EQ(test_support::InRecycleBin(dir_ / "share", "old.tmp"), toTrash);
        EXPECT_EQ(test_support::InRecycleBin(dir_ / "share", "folder"), toTrash);
        EXPECT_EQ(cleared, 1);
        // Only keep.tmp is left in the refreshed table.
        EXPECT_EQ(model->Data().CurrentTableOf(idTemp)->RecordCount(), 1);
    }
    EXPECT_EQ(ui.shown.size(), 2u); // the two questions, no failure message

    // An entry that is gone already: one summary message.
    ui.shown.clear();
    // Created so that it is collected, then removed before the deletion so the command fails on
    // it: Aborted, with the summary after the question.
    const std::string gone = MakeFile("gone.tmp").string();
    TCleanupView view = Collected(idTemp, "name", {gone});
    std::filesystem::remove(gone);
    EXPECT_EQ(TCleanup::DeleteTemp(view, false), TCleanupOutcome::Aborted);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "Some files and/or folders could not be deleted.");
}

// Rows are appended to the startup table by hand instead of being collected from disk.
TEST_F(CleanupTest, StartupFilesGoToTheTrashOnlyWhenSelected) {
    TCleanupView view = Collected(idStartup, "file", {});
    TDataTable& table = *view.table;
    const std::string chosen = MakeFile("chosen.desktop").string();
    const std::string other = MakeFile("other.desktop").string();
    for (const std::string& file : {chosen, other, std::string("/gone/x.desktop")}) {
        table.Append();
        table.SetAsString("file", file);
        table.Post();
    }
    view = Selecting(idStartup, "file", {chosen, "/gone/x.desktop"});
    // Replaces the refresh that Selecting set, so refreshing only counts and does not rebuild the
    // table over the hand-made rows.
    view.refresh = [this] { ++refreshes; };
    EXPECT_EQ(TCleanup::DeleteStartupItems(view), TCleanupOutcome::Completed);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_TRUE(test_support::InRecycleBin(dir_ / "share", "chosen.desktop"));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(ui.shown.size(), 1u); // the question; the missing file is skipped silently
}

// SelectNonexistent returns the row numbers of entries whose file is missing and shows a message
// with their count.
TEST_F(CleanupTest, SelectNonexistentListsExactlyTheMissingFiles) {
    const std::string here = MakeFile("here.txt").string();
    const std::string key = std::string(kMru) + "txt";
    Write(TRootKey::CurrentUser, key, "a", here);
    Write(TRootKey::CurrentUser, key, "b", "/gone/b.txt");
    Write(TRootKey::CurrentUser, key, "c", "/gone/c.txt");
    model->RefreshItem(idMostRecentlyUsed, nullptr);
    TDataTable* table = model->Data().CurrentTableOf(idMostRecentlyUsed);
    const std::vector<int> rows = TCleanup::SelectNonexistent(table, idMostRecentlyUsed);
    std::vector<std::string> files;
    // Each returned row is moved to in turn to read its file; the files are sorted because the
    // returned order is not checked.
    for (const int row : rows) {
        table->MoveTo(row);
        files.push_back(table->AsString("file"));
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"/gone/b.txt", "/gone/c.txt"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    // The message starts with the count, then the subkey name txt.
    EXPECT_EQ(ui.shown[0].text.rfind("2 MRU registry entries reference files that do not "
                                     "exist:\r\n\r\ntxt - ",
                                     0),
              0u);

    // Every file there: nothing selected, and it says so.
    registry->DeleteValue(TRootKey::CurrentUser, key, "b");
    registry->DeleteValue(TRootKey::CurrentUser, key, "c");
    // Once the missing files' values are gone, nothing is selected and the message says every file
    // exists.
    model->RefreshItem(idMostRecentlyUsed, nullptr);
    EXPECT_TRUE(TCleanup::SelectNonexistent(table, idMostRecentlyUsed).empty());
    EXPECT_EQ(ui.shown.back().text, "All MRU registry entries reference files that exist.");

    // For Shared DLLs the value name is the file, so only /gone/lib.so is missing, and the message
    // lists it after the count.
    Write(TRootKey::LocalMachine, kShared, here, "1");
    Write(TRootKey::LocalMachine, kShared, "/gone/lib.so", "1");
    model->RefreshItem(idSharedDlls, nullptr);
    TDataTable* shared = model->Data().CurrentTableOf(idSharedDlls);
    const std::vector<int> missing = TCleanup::SelectNonexistent(shared, idSharedDlls);
    ASSERT_EQ(missing.size(), 1u);
    shared->MoveTo(missing[0]);
    EXPECT_EQ(shared->AsString("file"), "/gone/lib.so");
    EXPECT_EQ(ui.shown.back().text, "1 shared dll registry entries reference file(s) that do not "
                                    "exist.\r\n\r\n/gone/lib.so");
}

// A value with an empty name shows as "(Default)" in the Run table; deleting its row removes that
// value only, leaving the key and its other values.
TEST_F(CleanupTest, ARowOfTheDefaultValueDeletesThatValueNeverItsKey) {
    const std::string run = std::string(kVersion) + "Run";
    Write(TRootKey::CurrentUser, run, "", "/usr/bin/default");
    Write(TRootKey::CurrentUser, run, "other", "/usr/bin/other");
    TCleanupView view = Collected(idRun, "name", {"(Default)"});
    ASSERT_EQ(view.selected.size(), 1u);
    EXPECT_EQ(TCleanup::DeleteRunValues(view), TCleanupOutcome::Completed);
    EXPECT_FALSE(Exists(TRootKey::CurrentUser, run, ""));
    EXPECT_TRUE(Exists(TRootKey::CurrentUser, run, "other"));

    // A Shared DLLs row of the key's default value has an empty file name.
    Write(TRootKey::LocalMachine, kShared, "", "1");
    Write(TRootKey::LocalMachine, kShared, "/gone/lib.so", "1");
    view = Collected(idSharedDlls, "file", {""});
    ASSERT_EQ(view.selected.size(), 1u);
    // Only the empty-named value goes; the other value, and with it the key, stays.
    EXPECT_EQ(TCleanup::DeleteSharedDllValues(view), TCleanupOutcome::Completed);
    EXPECT_FALSE(Exists(TRootKey::LocalMachine, kShared, ""));
    EXPECT_TRUE(Exists(TRootKey::LocalMachine, kShared, "/gone/lib.so"));
}
