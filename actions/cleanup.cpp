/*
 * Carries out the clean-up commands of the item views on the rows selected in a table. Most Delete
 * commands fill a TRowAction and hand it to RunRows. A TRowAction holds the question, an optional
 * prepare step, the per-row work and the failure text. RunRows asks, prepares, walks the selected
 * bookmarks (in the view's progress window when it has one) and maps the run to a TCleanupOutcome.
 * Registry deletions go through DeleteValue, and the Run and shared DLL commands must write a
 * backup in prepare before any row is touched. DeleteTemp, BackupRun and SelectNonexistent run
 * their own flows with the same dialogs and exception handler.
 */
#include "actions/cleanup.h"

#include "actions/backup_names.h"
#include "actions/registry_backup.h"
#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/file_utilities.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "values/text_utilities.h"

namespace driftscope {
namespace {

constexpr const char* kAborted = "Process aborted.\r\n\r\n";
constexpr const char* kMruRoot =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU\\";

// A row's text as the system holds it (tables keep collected text in its stored form).
std::string Raw(const TDataTable& table, std::string_view field) {
    return TTextUtilities::RawText(table.AsString(field));
}

// Replaces each "%s" in turn with the next value; a "%s" left once the values run out stays as it
// is, and any other '%' is copied. E.g. Fill("%s of %s", {"3"}) gives "3 of %s".
std::string Fill(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
            value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void Tell(const std::string& text, TMsgKind kind) {
    TMessageDialog::ShowMessageDialog(text, kind, mbOK, mrOk);
}

// Every command needs a table with rows and at least one selected bookmark; otherwise it ends as
// NotRun before any dialog.
bool HasSelection(const TCleanupView& view) {
    return view.table != nullptr && !view.table->IsEmpty() && !view.selected.empty();
}

// An empty path counts as missing without asking the file system.
bool FileExists(const std::string& path) {
    return !path.empty() && Services().Files().FileExists(path);
}

// One registry value, never its key: an empty name is the key's default value, and the
// collectors' "(Default)" stands for it when no value carries that name.
bool DeleteValue(TRootKey root, const std::string& key, const std::string& name) {
    IRegistry& registry = Services().Registry();
    const TRegError e = registry.DeleteValue(root, key, name);
    if (e.Ok()) {
        return true;
    }
    // Only a NotFound for the name "(Default)" retries with the empty name; any other failure, or
    // a failing retry, gives false.
    return e.status == TStatus::NotFound && name == "(Default)" &&
           registry.DeleteValue(root, key, "").Ok();
}

// How one Delete command treats its rows.
struct TRowAction {
    std::string question;
    // Passed on to the confirmation dialog; it stays 0 unless a command sets it (the MRU command
    // uses 8).
    int promptNumber = 0;
    std::string progressText;
    // After the Yes, before the first row; false stops the command (the user was told).
    std::function<bool()> prepare;
    // The work on the table's current row; false when it failed.
    std::function<bool(const TDataTable&)> work;
    // The message for a row that failed.
    std::function<std::string(const TDataTable&)> failure;
};

// Ends as NotRun when nothing is selected or the answer is not Yes, and as Aborted when prepare
// refuses; otherwise it does the per-row work. The refresh runs only after the last row or on
// Cancel, so an aborted run leaves the grid as the failure left it.
TCleanupOutcome RunRows(const TCleanupView& view, const TRowAction& action) {
    if (!HasSelection(view)) {
        return TCleanupOutcome::NotRun;
    }
    if (TMessageDialog::ShowMessageDialog(action.question, TMsgKind::Confirmation, mbYes | mbNo,
                                          mrYes, action.promptNumber) != mrYes) {
        return TCleanupOutcome::NotRun;
    }
    if (action.prepare && !action.prepare()) {
        return TCleanupOutcome::Aborted;
    }
    TDataTable& table = *view.table;
    // Stays Aborted when an error ends the work (the handler has told it).
    TCleanupOutcome outcome = TCleanupOutcome::Aborted;
    const auto refresh = [&view] {
        if (view.refresh) {
            view.refresh();
        }
    };
    const auto work = [&](TProgress* progress) {
        // The progress row counts the selected rows. It is stepped after each one, including rows
        // whose bookmark could not be reached; those are skipped without running the work.
        TProgressAction* row = TProgress::AddRow(progress, action.progressText,
                                                 static_cast<int>(view.selected.size()));
        for (const TBookmark bookmark : view.selected) {
            // Cancel is checked only before each row, so the row being worked on always finishes.
            if (progress != nullptr && progress->CancelRequested()) {
                refresh();
                outcome = TCleanupOutcome::Cancelled;
                return;
            }
            // The first failing row ends the loop: later rows are left untouched and the outcome
            // stays Aborted.
            if (table.GotoBookmark(bookmark) && !action.work(table)) {
                Tell(kAborted + action.failure(table), TMsgKind::Warning);
                return;
            }
            if (row != nullptr) {
                row->Step();
            }
        }
        refresh();
        outcome = TCleanupOutcome::Completed;
    };
    // An exception from the work goes to the handler, not out of the command. Each outcome is set
    // only after its refresh returns, so a throw during the work leaves Aborted.
    try {
        if (view.runWithProgress) {
            // true asks the progress window for a Cancel button.
            view.runWithProgress(true, [&](TProgress& progress) { work(&progress); });
        } else {
            work(nullptr);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return outcome;
}

// Shared by the scheduled task and startup item commands: there is no prepare step, and a row's
// "file" is removed only when it exists.
TCleanupOutcome DeleteFiles(const TCleanupView& view, const char* question,
                            const char* progressText) {
    TRowAction action;
    action.question = question;
    action.progressText = progressText;
    // Files that cannot be deleted stay; the refresh shows them.
    action.work = [](const TDataTable& table) {
        const std::string file = Raw(table, "file");
        if (FileExists(file)) {
            TFileUtilities::RemoveFile(file, true);
        }
        // Always true, so no row ends the run as a failure and no failure text is needed.
        return true;
    };
    return RunRows(view, action);
}

// Tells `busy` that work runs, and that it ended, on every path.
class TBusy {
public:
    // An empty function is never called, here or in the destructor.
    explicit TBusy(const std::function<void(bool)>& busy) : busy_(busy) {
        if (busy_) {
            busy_(true);
        }
    }
    ~TBusy() {
        if (busy_) {
            busy_(false);
        }
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    // Holds a reference, so the function passed in must outlive the TBusy; in BackupRun it is the
    // caller's parameter.
    const std::function<void(bool)>& busy_;
};

// Empty when no options are installed, which then shows as an empty folder in the messages.
std::string BackupsFolder() {
    return Services().options != nullptr ? Services().options->folders.backups : std::string();
}

// A backup the registry values must not be deleted without.
bool BackupOrStop(bool written, const std::string& what) {
    // A failed backup tells "Process aborted.", a blank line and the folder, and returns false so
    // the command stops before any row.
    if (!written) {
        Tell(Fill("%sUnable to save the registry backup for %s in: %s.  Nothing has been "
                  "deleted.",
                  {kAborted, what, BackupsFolder()}),
             TMsgKind::Warning);
    }
    return written;
}

} // namespace

// E.g. type "txt" gives the OpenSaveMRU root followed by "txt"; the root already ends with a
// backslash.
std::string TCleanup::MruKey(const std::string& type) {
    return kMruRoot + type;
}

TCleanupOutcome TCleanup::DeleteScheduledTasks(const TCleanupView& view) {
    return DeleteFiles(view, "Delete selected Scheduled Task(s)?",
                       "Deleting selected scheduled tasks...");
}

TCleanupOutcome TCleanup::DeleteStartupItems(const TCleanupView& view) {
    return DeleteFiles(view, "Delete selected startup item(s)?",
                       "Deleting selected startup items...");
}

TCleanupOutcome TCleanup::DeleteRunValues(const TCleanupView& view) {
    TRowAction action;
    action.question = "Delete selected registry Run item(s)?\r\n\r\nWarning: This action cannot "
                      "be undone.";
    action.progressText = "Deleting selected registry items...";
    // The backup runs once, after the Yes and before any row; a failed backup makes the command
    // Aborted with nothing deleted.
    action.prepare = [] { return BackupOrStop(TRegistryBackup::BackupRunKeys(), "Run"); };
    action.work = [](const TDataTable& table) {
        // Any root text other than HKEY_LOCAL_MACHINE (compared without case) is taken as the
        // current user's.
        const TRootKey root = TTextUtilities::SameText(Raw(table, "rootKey"), "HKEY_LOCAL_MACHINE")
                                  ? TRootKey::LocalMachine
                                  : TRootKey::CurrentUser;
        return DeleteValue(root, Raw(table, "path"), Raw(table, "name"));
    };
    // The message uses the row's display text, while the work used the raw text.
    action.failure = [](const TDataTable& table) {
        return Fill("Unable to remove registry entry for %s item: %s.",
                    {table.AsString("path"), table.AsString("name")});
    };
    return RunRows(view, action);
}

TCleanupOutcome TCleanup::DeleteMruValues(const TCleanupView& view) {
    TRowAction action;
    action.question = "Delete selected MRU item(s)?\r\n\r\nNote: This action does not delete "
                      "file(s).  Only references to files in the registry are removed.";
    action.promptNumber = 8;
    action.progressText = "Deleting selected MRU items...";
    // Deletes the row's value, then takes its letter out of MRUList. A row with no value name, or
    // whose value cannot be deleted, fails the command; results of the MRUList rewrite are not
    // checked.
    action.work = [](const TDataTable& table) {
        const std::string key = MruKey(Raw(table, "type"));
        const std::string letter = Raw(table, "value");
        IRegistry& registry = Services().Registry();
        if (letter.empty() || !registry.DeleteValue(TRootKey::CurrentUser, key, letter).Ok()) {
            return false;
        }
        const TRegResult<TRegValue> list =
            registry.ReadValue(TRootKey::CurrentUser, key, "MRUList");
        std::string letters = list.Ok() ? list.value.AsString() : std::string();
        // Removes every occurrence of the letter, compared without case; i stays put after an
        // erase, so adjacent copies go too. E.g. MRUList "cab" with letter "a" becomes "cb".
        for (std::size_t i = 0; i + letter.size() <= letters.size();) {
            if (TTextUtilities::SameText(std::string_view(letters).substr(i, letter.size()),
                                         letter)) {
                letters.erase(i, letter.size());
            } else {
                ++i;
            }
        }
        const TRegResult<bool> exists = registry.KeyExists(TRootKey::CurrentUser, key);
        // MRUList is written back only while the key exists; a list left blank or whitespace-only
        // is deleted instead.
        if (exists.Ok() && exists.value) {
            if (!TTextUtilities::Trim(letters).empty()) {
                registry.WriteValue(TRootKey::CurrentUser, key,
                                    TRegValue::FromString("MRUList", letters));
            } else {
                registry.DeleteValue(TRootKey::CurrentUser, key, "MRUList");
            }
        }
        return true;
    };
    action.failure = [](const TDataTable& table) {
        return Fill("Unable to remove registry entry for MRU item: %s.",
                    {table.AsString("type") + " - " + table.AsString("file")});
    };
    return RunRows(view, action);
}

// Before anything is asked, every selected row is checked. If any one's file still exists the
// command refuses as NotRun and nothing is deleted; the check moves the table's current row.
TCleanupOutcome TCleanup::DeleteSharedDllValues(const TCleanupView& view) {
    if (!HasSelection(view)) {
        return TCleanupOutcome::NotRun;
    }
    for (const TBookmark bookmark : view.selected) {
        if (view.table->GotoBookmark(bookmark) && FileExists(Raw(*view.table, "file"))) {
            Tell(Fill("%sOne or more selected shared dll registry entries reference file(s) "
                      "that still exist.\r\n\r\n%s does not permit the removal of shared dll "
                      "registry entries that reference file(s) that still exist.",
                      {kAborted, Services().title}),
                 TMsgKind::Warning);
            return TCleanupOutcome::NotRun;
        }
    }
    TRowAction action;
    action.question = "Delete selected shared dll registry entries?\r\n\r\nWarning: This action "
                      "cannot be undone.";
    action.progressText = "Deleting selected registry items...";
    // Exports the whole SharedDLLs key under HKEY_LOCAL_MACHINE to a fresh backup file, and names
    // the folder, before the first value is deleted.
    action.prepare = [] {
        const bool written = TRegistryBackup::ExportRegistryKey(
            std::string("HKEY_LOCAL_MACHINE") + kSharedDllsKey,
            TBackupNames::BackupFileName("HKEY_LOCAL_MACHINE", "sharedDlls"));
        if (!BackupOrStop(written, "Shared DLLs")) {
            return false;
        }
        Tell(Fill("Backup(s) for %s generated successfully and have been saved to: %s.",
                  {"Shared DLLs", BackupsFolder()}),
             TMsgKind::Information);
        return true;
    };
    action.work = [](const TDataTable& table) {
        // The value name is the row's raw file path.
        return DeleteValue(TRootKey::LocalMachine, kSharedDllsKey, Raw(table, "file"));
    };
    action.failure = [](const TDataTable& table) {
        return Fill("Unable to remove registry entry for shared dll %s.", {table.AsString("file")});
    };
    return RunRows(view, action);
}

// Returns true only when the user pressed OK and the export wrote; Cancel, a failed write and an
// exception all give false.
bool TCleanup::BackupRun(const std::function<void(bool busy)>& busy) {
    try {
        if (TMessageDialog::ShowMessageDialog(
                "This action will create registry backups for the following:\r\n\r\n" +
                    TRegistryBackup::RunBackupKeysText(),
                TMsgKind::Information, mbOK | mbCancel, mrOk) != mrOk) {
            return false;
        }
        bool written = false;
        {
            const TBusy during(busy);
            const TLogScope scope("creating registry Run backups");
            written = TRegistryBackup::BackupRunKeys();
        }
        if (written) {
            Tell(Fill("Backup(s) for %s generated successfully and have been saved to: %s.",
                      {"Run", BackupsFolder()}),
                 TMsgKind::Information);
        } else {
            Tell(Fill("Unable to save the registry backups for %s in: %s.",
                      {"Run", BackupsFolder()}),
                 TMsgKind::Warning);
        }
        return written;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

// Unlike RunRows, this makes a single removal call for all selected names and offers no Cancel. It
// refreshes even when some deletions failed.
TCleanupOutcome TCleanup::DeleteTemp(const TCleanupView& view, bool useRecycleBin) {
    if (!HasSelection(view)) {
        return TCleanupOutcome::NotRun;
    }
    if (TMessageDialog::ShowMessageDialog("Delete selected TEMP folder item(s)?",
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) != mrYes) {
        return TCleanupOutcome::NotRun;
    }
    bool deleted = false;
    const auto work = [&](TProgress* progress) {
        // Given 0 steps, the progress row is stepped once when the single removal returns.
        TProgressAction* row =
            TProgress::AddRow(progress, "Deleting selected folder content...", 0);
        std::vector<std::string> names;
        // Names are gathered in reverse selection order; bookmarks that cannot be reached are left
        // out.
        for (auto it = view.selected.rbegin(); it != view.selected.rend(); ++it) {
            if (view.table->GotoBookmark(*it)) {
                names.push_back(Raw(*view.table, "name"));
            }
        }
        deleted = TFileUtilities::RemoveFiles(names, useRecycleBin);
        if (row != nullptr) {
            row->Step();
        }
        if (view.clearSelection) {
            view.clearSelection();
        }
        if (view.refresh) {
            view.refresh();
        }
    };
    try {
        if (view.runWithProgress) {
            view.runWithProgress(false, [&](TProgress& progress) { work(&progress); });
        } else {
            work(nullptr);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    // deleted stays false when an exception ended the work, so that case also shows the warning
    // and returns Aborted.
    if (!deleted) {
        Tell("Some files and/or folders could not be deleted.", TMsgKind::Warning);
        return TCleanupOutcome::Aborted;
    }
    return TCleanupOutcome::Completed;
}

// Returns no rows and tells nothing when the table is empty, the item does not offer the check, or
// the check needs the current data loaded and it is not. Otherwise a message is shown even when
// every file exists.
std::vector<int> TCleanup::SelectNonexistent(TDataTable* table, std::int32_t itemId) {
    std::vector<int> rows;
    try {
        if (table == nullptr || table->IsEmpty()) {
            return rows;
        }
        const TItemDescriptor* item = TItemCatalogue::Current().FindById(itemId);
        if (item == nullptr || !item->nonexistent.offered) {
            return rows;
        }
        const TNonexistentCheck& check = item->nonexistent;
        if (!check.beforeRefresh &&
            (Services().catalogue == nullptr || !Services().catalogue->IsCurrentLoaded(itemId))) {
            return rows;
        }
        std::string list;
        // The current row is saved and restored, so the walk leaves the grid's position where it
        // was.
        const TBookmark current = table->GetBookmark();
        int position = 0;
        // Positions count every row from 0 in the table's order.
        for (table->First(); !table->Eof(); table->Next(), ++position) {
            if (FileExists(Raw(*table, "file"))) {
                continue;
            }
            rows.push_back(position);
            // Each missing row adds a line, with "type - " before the file when the check lists
            // types.
            list += "\r\n" + (check.listsType ? table->AsString("type") + " - " : std::string()) +
                    table->AsString("file");
        }
        table->GotoBookmark(current);
        const std::string count = std::to_string(rows.size());
        if (rows.empty()) {
            Tell(check.allExist, TMsgKind::Information);
        } else {
            // The count fills the first %s of the item's text; e.g. 3 missing rows put "3" there,
            // and the list follows.
            Tell(Fill(check.someMissing, {count}) + "\r\n" + list, TMsgKind::Information);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return rows;
}

} // namespace driftscope
