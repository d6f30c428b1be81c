#pragma once

#include "collectors/collector_table.h"
#include "items/commands.h"
#include "model/item.h"

#include <cstdint>
#include <string>
#include <vector>

namespace driftscope {

class TDataTable;

// The grids of the System Information view; the one with the focus decides the targets.
enum class TInfoGrid { Information = 0, SpecialFolders = 1, DriveSummary = 2 };

// What a view command acts on: the shown item (on the report page the compared item) and
// the target grid's table, whose current row is the selected row.
struct TCommandTarget {
    const TItem* item = nullptr;
    const TDataTable* table = nullptr;
    TInfoGrid infoGrid = TInfoGrid::Information;
};

// Properties shows a file's properties, or opens a folder with Explore instead.
struct TPropertiesTarget {
    std::string path;
    bool exploreInstead = false;
};

// What a page is: an item of the catalogue, or one of the two pages that show more than one
// table (System Information with its three grids, the comparison report).
enum class TPageKind : std::uint8_t { Item, SystemInformation, Report };

// How the item's view looks beyond its grids: Temp offers the recycle bin, Most Recently
// Used checks the selected row's file.
enum class TViewLook : std::uint8_t { Plain, RecycleBinChoice, RowFileChecked };

// What stands behind a row: a file (or folder), a registry key, or neither.
enum class TRowSource : std::uint8_t { None, File, RegistryKey };

// The clean-up that deletes the selected rows' entries from the machine.
enum class TCleanupKind : std::uint8_t {
    None,
    ScheduledTasks,
    StartupItems,
    RunValues,
    MruValues,
    SharedDllValues,
    Temp
};

// Chooses a value by the platform the program is built for; most items use one for both.
template <typename T>
struct TPerPlatform {
    T windows{};
    T posix{};

    static TPerPlatform Both(T value) { return {value, value}; }
    T Here() const {
#ifdef _WIN32
        return windows;
#else
        return posix;
#endif
    }
};

using TLayoutFunction = void (*)(TDataTable& table);

// Select Nonexistent selects the rows whose file does not exist and tells what it found.
struct TNonexistentCheck {
    bool offered = false;
    // Offered before the item has been collected.
    bool beforeRefresh = false;
    // Each missing file is listed after its row's type.
    bool listsType = false;
    std::string allExist{};
    // "%s" is the count of missing files.
    std::string someMissing{};
};

// Everything the program knows about one kind of item, in one place. General items have one
// descriptor each; custom folder, registry and INI items share one per kind; the two
// special pages have one each. Unset functions mean "nothing for this item".
struct TItemDescriptor {
    // The stable name: the command-line name and the baseline file name.
    std::string name{};
    // The page's caption (the name, except for the report page).
    std::string caption{};
    // The tables are "cds" + tableName and "cdsBaseline" + tableName.
    std::string tableName{};
    std::string keyFields{};
    std::string sortFields{};
    std::string helpTopic{};
    TPageKind page = TPageKind::Item;
    bool isCustom = false;
    TCustomKind customKind = TCustomKind::Folder;
    bool hasBaselines = false;
    // Its rows can be selected together and removed from the machine.
    bool supportsDeletion = false;
    TViewLook look = TViewLook::Plain;
    TRowSource rowSource = TRowSource::None;
    TPerPlatform<TLayoutFunction> layout{};
    TPerPlatform<TCollector> collector{};
    int (*icon)(const TItem& item) = nullptr;

    // The item's own buttons on its current data's option bar, left to right, and its own
    // entries of the view menu; those in viewMenuNotOnReport are left out on the report page.
    std::vector<TCommand> optionBar{};
    std::vector<TMenuEntry> viewMenu{};
    std::vector<TMenuEntry> viewMenuNotOnReport{};

    // The row commands: the folder Explore (explore) or Command Prompt (not explore) opens,
    // the Properties target (unset: the Command Prompt folder), the Registry Editor's key,
    // the web search term and the file Open opens.
    std::string (*folderPath)(const TCommandTarget& target, bool explore) = nullptr;
    TPropertiesTarget (*propertiesPath)(const TCommandTarget& target) = nullptr;
    std::string (*registryKey)(const TCommandTarget& target) = nullptr;
    std::string (*searchTerm)(const TCommandTarget& target) = nullptr;
    std::string (*openPath)(const TCommandTarget& target) = nullptr;
    // Open shows the file the item reads in the text editor, whatever the selected row.
    bool opensInTextEditor = false;
    // The picture of Explore in the view menu (the folder it opens on some items).
    int exploreIcon = -1;

    TCleanupKind cleanup = TCleanupKind::None;
    TNonexistentCheck nonexistent{};
    // The quarantine's file prefix and title; empty when its rows cannot be quarantined.
    std::string quarantineName{};
    // Quarantined rows also take their toolbar entry along.
    bool quarantinesToolbarEntry = false;
    // A refresh tells when rows name files that do not exist.
    bool checksMissingFiles = false;
    // The item's service commands need Windows NT.
    bool needsWindowsNt = false;
};

} // namespace driftscope
