#pragma once

#include "model/data_table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace driftscope {

class TProgress;

// What a clean-up command works on: the item's current table with the rows the user
// selected in its grid, and what the window does around the work.
struct TCleanupView {
    TDataTable* table = nullptr;
    // The selected rows, in the grid's selection order.
    std::vector<TBookmark> selected;
    // Collects the item again (without a progress window).
    std::function<void()> refresh;
    // Runs the work in a progress window, with Cancel when asked, its grid's updates
    // suspended; without it the work runs with no window.
    std::function<void(bool cancel, const std::function<void(TProgress&)>& work)> runWithProgress;
    // Clears the grid's row selection.
    std::function<void()> clearSelection;
};

enum class TCleanupOutcome {
    NotRun,    // nothing selected, the question declined, or refused before any change
    Completed, // every selected row done, the item refreshed
    Cancelled, // stopped between rows by Cancel, the item refreshed
    Aborted,   // a backup or a row failed: told to the user, no refresh
};

// The clean-up commands of the item views. They change only the selected rows' entries and
// take the registry backups before the first registry value goes.
class TCleanup {
public:
    static TCleanupOutcome DeleteScheduledTasks(const TCleanupView& view);
    static TCleanupOutcome DeleteStartupItems(const TCleanupView& view);
    static TCleanupOutcome DeleteRunValues(const TCleanupView& view);
    static TCleanupOutcome DeleteMruValues(const TCleanupView& view);
    static TCleanupOutcome DeleteSharedDllValues(const TCleanupView& view);
    // The Run view's Backup command: asks, exports the Run-type keys, says where. `busy` hears
    // true when the export starts and false when it ended (the window's hourglass).
    static bool BackupRun(const std::function<void(bool busy)>& busy = {});
    // One deletion of every selected Temp entry, to the recycle bin when asked; one summary
    // message when anything could not be deleted.
    static TCleanupOutcome DeleteTemp(const TCleanupView& view, bool useRecycleBin);
    // The rows (positions in the table's order) whose "file" does not exist, told to the
    // user (Most Recently Used or Shared DLLs); the caller selects exactly these.
    static std::vector<int> SelectNonexistent(TDataTable* table, std::int32_t itemId);

    // The registry key of an MRU type (the extension subkey under OpenSaveMRU).
    static std::string MruKey(const std::string& type);
    static constexpr const char* kSharedDllsKey =
        "\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
};

} // namespace driftscope
