#pragma once

#include "items/commands.h"
#include "items/item_descriptor.h"
#include "model/data_table.h"
#include "model/item.h"

#include <string>
#include <vector>

namespace driftscope {

// The option bars of a view: the current data's (System Information: the system information
// grid's), the baseline data's, the two lower System Information grids', and the report
// page's header and footer bars.
enum class TOptionBar { Current, Baseline, SpecialFolders, DriveSummary, Report };

// The targets the shared view commands take from the selected row; empty texts where the
// command has nothing to act on (it then does nothing).
class TItemCommands {
public:
    static std::string ExplorePath(const TCommandTarget& target);
    static std::string CommandPromptPath(const TCommandTarget& target);
    static TPropertiesTarget PropertiesPath(const TCommandTarget& target);
    // The key the Registry Editor opens at.
    static std::string RegistryKeyText(const TCommandTarget& target);
    static std::string SearchTerm(const TCommandTarget& target);
    // The file Open opens: the row's file (custom folder items, Most Recently Used) or the
    // item's INI file.
    static std::string OpenPath(const TCommandTarget& target);
    // The view menu of a current or report grid, in order, with its separators. Clean-up
    // and quarantine entries are named too.
    static std::vector<TMenuEntry> ViewMenu(const TCommandTarget& target, bool currentLoaded,
                                            bool onReport);
    // The buttons of an option bar, left to right; the baseline bar's selector comes before
    // them. Clean-up and quarantine commands are named too.
    static std::vector<TCommand> OptionBar(const TItem* item, TOptionBar bar);
    // The picture of a command in the view menu (an icon index of the icon list), none for
    // commands shown without one. Explore takes the picture of the folder it opens on the
    // Downloaded Program Files and Scheduled Tasks views.
    static int ViewMenuIcon(TCommand command, const TCommandTarget& target);
    // The row details window: its title, and one row per column shown ("name" the column's
    // title, "value" the row's display text), in column order.
    static std::string ItemDetailsTitle(const TItem* item, bool onReport);
    struct TShownColumn {
        int field = -1;
        std::string title;
    };
    static void FillItemDetails(const TDataTable& source, const std::vector<TShownColumn>& columns,
                                TDataTable& details);
    // "%s is not available on %s." for a tool the system lacks.
    static std::string NotAvailableText(const std::string& tool, const std::string& system);
    // The text after the last path separator ("\" or "/").
    static std::string FileNamePart(const std::string& path);
};

} // namespace driftscope
