/*
 * Reads folder trees, INI files and a set of fixed system locations into data tables. Each public
 * loader runs its body through TCollection::Run, which logs named collections, polls Cancel and
 * turns escaping errors into an incomplete result. The folder-based loaders first count the
 * entries to size a progress row, then hand that row to LoadFolderContents. LoadFolderContents
 * hands the row to ReadFolder, which recurses through subfolders in case-folded name order, so
 * rows come out in path order. ReadFolder appends rows through the table's bulk row calls, with
 * field indexes checked once, and lists folders that exist but could not be read. The other
 * loaders append rows one at a time with Append, the SetAs calls and Post.
 */
#include "collectors/file_collectors.h"

#include "base/exception_handler.h"
#include "base/progress.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "collectors/collection.h"
#include "collectors/text_parsers.h"
#include "icons/icon_manager.h"
#include "model/item.h"
#include "platform/file_system.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <stdexcept>

namespace driftscope {
namespace {

// Thrown out of a loader body; the catch-all in TCollection::Run hands it to the central handler,
// so the collection reports itself incomplete.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string JoinPath(const std::string& folder, const std::string& name) {
    return IncludeTrailingDelimiter(folder) + name;
}

// The suffix from the last dot, dot included: "a.tar.gz" gives ".gz" and "README" gives an empty
// string.
std::string Extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// No filter, or an empty list, admits every name. Otherwise the extension without its dot must
// match a trimmed filter entry through SameText, so the entry " txt " admits "notes.txt". A name
// without a dot never passes a non-empty filter, and folder names are tested the same way.
bool PassesFilter(const std::string& name, const std::optional<std::vector<std::string>>& filter) {
    if (!filter || filter->empty()) {
        return true;
    }
    const std::string extension = Extension(name);
    if (extension.empty()) {
        return false;
    }
    const std::string_view afterDot = std::string_view(extension).substr(1);
    for (const std::string& e : *filter) {
        if (TTextUtilities::SameText(afterDot, TTextUtilities::Trim(e))) {
            return true;
        }
    }
    return false;
}

// One step of a folder's walk: an entry's row, or the contents of a folder entry.
struct TVisit {
    const TFileEntry* entry;
    bool contents;
};

// The order a folder's entries are walked in: by name as the tables order names, a folder's
// own row at its name and its contents at its name followed by the delimiter, ties in
// listing order. The rows of the whole walk then come out in the order of their paths, and
// a table ordered by name finds its order in one pass instead of a sort.
std::vector<TVisit> VisitOrder(const std::vector<TFileEntry>& entries, bool subfolders) {
    struct TKeyed {
        std::string key; // folded, so that plain byte order is the tables' order
        TVisit visit;
    };
    std::vector<TKeyed> keyed;
    // Each entry yields at most two visits (its row and, for an enterable folder, its contents),
    // hence twice the entry count.
    keyed.reserve(entries.size() * 2);
    for (const TFileEntry& entry : entries) {
        keyed.push_back({TTextUtilities::FoldCase(entry.name), {&entry, false}});
        // Links are listed but never entered, so a link loop cannot trap the walk.
        if (subfolders && entry.isFolder && !entry.isLink) {
            // With '/' as the delimiter, the entries "b" (a folder), "b.txt" and "a.txt" give the
            // keys "b", "b/", "b.txt" and "a.txt". These sort to "a.txt", "b", "b.txt", "b/". '.'
            // sorts below '/', so "b.txt" precedes the folder's contents, just as the path "b.txt"
            // precedes "b/x".
            keyed.push_back({keyed.back().key + PathDelimiter(), {&entry, true}});
        }
    }
    // Stable, so names that fold to the same key keep the order the listing gave them.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const TKeyed& a, const TKeyed& b) { return a.key < b.key; });
    std::vector<TVisit> visits;
    visits.reserve(keyed.size());
    for (const TKeyed& k : keyed) {
        visits.push_back(k.visit);
    }
    return visits;
}

// The fields a folder row fills, checked once: rows go in through the bulk appending, which
// takes values in the fields' own kinds.
struct TFolderFields {
    int name;
    int date;
    int size;
    int icon;

    // The icon field is optional: a negative index from FindField means the table has none, and
    // rows then carry no icon.
    explicit TFolderFields(const TDataTable& table)
        : name(table.FieldIndex("name")), date(table.FieldIndex("date")),
          size(table.FieldIndex("size")), icon(table.FindField("imageIndex")) {
        if (table.Field(name).kind != TFieldKind::String ||
            table.Field(date).kind != TFieldKind::DateTime ||
            table.Field(size).kind != TFieldKind::LargeInt ||
            (icon >= 0 && table.Field(icon).kind != TFieldKind::Integer)) {
            // The constructor runs inside LoadFolderContents' Run body, so a table with the wrong
            // layout ends that collection as incomplete before any folder is listed.
            throw EFileError("Table " + table.Name() + " has no folder row layout");
        }
    }
};

// The folder reader proper; false once Cancel was confirmed, which ends every level.
bool ReadFolder(TCollection& collection, const std::string& folder,
                const std::optional<std::vector<std::string>>& filter, TProgressAction* row,
                TDataTable& table, const TFolderFields& fields, int contentMode, bool subfolders,
                bool icons, std::vector<std::string>* notRead) {
    // An error within one folder is handed over and marks the collection incomplete. The function
    // still returns true, so the parent folder and its remaining siblings are still walked.
    try {
        if (row != nullptr) {
            row->SetText("Loading contents of: " + folder + "...");
        }
        const auto listing = Services().Files().ListFolder(folder);
        if (!listing.Ok()) {
            // A folder that is gone gives no rows; one that exists but cannot be read is
            // named, so that its rows are not taken for removed ones.
            if (listing.status != TStatus::NotFound) {
                LogRecord("ERROR: Folder not read: " + listing.message, true);
                if (notRead != nullptr) {
                    notRead->push_back(folder);
                }
            }
            // A folder that could not be listed is not a Cancel: the caller keeps walking.
            return true;
        }
        const std::string prefix = IncludeTrailingDelimiter(folder);
        // One buffer, reassigned for each entry, rather than a new string per row.
        std::string path;
        for (const TVisit& visit : VisitOrder(listing.value, subfolders)) {
            const TFileEntry& entry = *visit.entry;
            path.assign(prefix).append(entry.name);
            if (visit.contents) {
                // Contents visits exist only when subfolders was requested, so the recursion
                // always passes true. A false result travels up through every level unchanged.
                if (!ReadFolder(collection, path, filter, row, table, fields, contentMode, true,
                                icons, notRead)) {
                    return false;
                }
                continue;
            }
            // Cancel is polled once per row visit. Returning false here unwinds all enclosing
            // folders at once.
            if (collection.Cancelled()) {
                return false;
            }
            if (row != nullptr && collection.Progress() != nullptr) {
                // The row steps once for every entry, whether or not it is shown. This matches
                // CountEntries, which counts every entry, so the row can reach its maximum.
                row->Step();
            }
            // Mode 2 shows everything, mode 0 only folders, and any other mode only non-folders.
            // For example, mode 1 with the filter {"txt"} shows the file "a.txt" but not the
            // folder "docs".
            const bool shown = (contentMode == 2 || (contentMode == 0) == entry.isFolder) &&
                               PassesFilter(entry.name, filter);
            if (!shown) {
                continue;
            }
            table.BeginRow();
            if (TTextUtilities::NeedsStoring(path)) {
                table.SetRowString(fields.name, TTextUtilities::StoredText(path));
            } else {
                table.SetRowString(fields.name, path);
            }
            table.SetRowFloat(fields.date, entry.date);
            // Folder rows get no size value.
            if (!entry.isFolder) {
                table.SetRowLargeInt(fields.size, entry.size);
            }
            if (icons && fields.icon >= 0) {
                table.SetRowInteger(fields.icon, TIconManager::EntryIconIndex(entry));
            }
            table.EndRow();
        }
    } catch (...) {
        collection.Failed();
    }
    return true;
}

// Counts every entry, links and folders included, and recurses into folders that are not links, as
// ReadFolder does. A folder that cannot be listed counts 0.
int CountEntries(const std::string& folder, bool subfolders) {
    const auto listing = Services().Files().ListFolder(folder, false);
    if (!listing.Ok()) {
        return 0;
    }
    int count = 0;
    for (const TFileEntry& entry : listing.value) {
        ++count;
        if (subfolders && entry.isFolder && !entry.isLink) {
            count += CountEntries(JoinPath(folder, entry.name), true);
        }
    }
    return count;
}

} // namespace

// Runs unnamed, so no log records are written. ReadFolder's Cancel result is dropped because
// completeness is read from the collection itself.
bool TFileCollectors::LoadFolderContents(const std::string& folder,
                                         const std::optional<std::vector<std::string>>& fileFilter,
                                         TProgressAction* progressRow, TProgress* progress,
                                         TDataTable& table, int contentMode, bool includeSubfolders,
                                         std::vector<std::string>* notRead) {
    return TCollection::Run({}, progress, [&](TCollection& collection) {
        ReadFolder(collection, folder, fileFilter, progressRow, table, TFolderFields(table),
                   contentMode, includeSubfolders, Services().IconsEnabled(), notRead);
    });
}

// The progress argument is unused. An error while counting is handed to the central handler and
// the count becomes 0, which only leaves the progress row's maximum short.
int TFileCollectors::CountFolderEntries(const std::string& folder, TProgress*,
                                        bool includeSubfolders) {
    try {
        return CountEntries(folder, includeSubfolders);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return 0;
    }
}

bool TFileCollectors::LoadIniFileContents(const std::string& path, TDataTable& table,
                                          TProgress* progress) {
    return TCollection::Run({}, progress, [&](TCollection&) {
        TProgressAction* row = nullptr;
        if (progress != nullptr) {
            row = &progress->AddAction();
            row->SetText("Loading contents of: " + path + "...");
        }
        // A failed read is thrown, which makes this collection incomplete with no rows.
        const auto text = Services().Files().ReadFile(path);
        if (!text.Ok()) {
            throw EFileError(text.message);
        }
        const std::vector<std::string> lines = TTextParsers::TextLines(text.value);
        if (row != nullptr) {
            // The maximum is the line count, and every line steps the row, including comments and
            // blank lines.
            row->SetMaximum(static_cast<int>(lines.size()));
        }
        const bool icons = Services().IconsEnabled();
        const int icon = icons ? TIconManager::FileIconIndex(path) : iiNone;
        const int fIcon = table.FindField("imageIndex");
        std::string section;
        for (const std::string& raw : lines) {
            if (row != nullptr) {
                row->Step();
            }
            const std::string_view line = TTextUtilities::Trim(raw);
            // Blank lines and lines starting with ';' or '#' give no row.
            if (line.empty() || line.front() == ';' || line.front() == '#') {
                continue;
            }
            if (line.front() == '[') {
                const std::size_t close = line.find(']');
                // The section keeps its brackets and drops anything after ']': "[Main] ; x" gives
                // "[Main]". A '[' with no ']' clears the section for the entries that follow.
                section = close == std::string_view::npos ? std::string()
                                                          : std::string(line.substr(0, close + 1));
                continue;
            }
            const std::size_t eq = line.find('=');
            // Lines without '=' are skipped. The entry name is the trimmed text before the first
            // '='.
            if (eq == std::string_view::npos) {
                continue;
            }
            std::string_view value = TTextUtilities::Trim(line.substr(eq + 1));
            // The cut value is not trimmed again: a blank before the comment stays.
            const std::size_t semicolon = value.find(';');
            if (semicolon != std::string_view::npos) {
                value = value.substr(0, semicolon);
            } else if (const std::size_t hash = value.find('#'); hash != std::string_view::npos) {
                value = value.substr(0, hash);
            }
            table.Append();
            table.SetAsString("section", section);
            table.SetAsString("entry", TTextUtilities::Trim(line.substr(0, eq)));
            table.SetAsString("value", value);
            if (icons && fIcon >= 0) {
                table.SetAsInteger(fIcon, icon);
            }
            table.Post();
        }
    });
}

bool TFileCollectors::LoadStartup(TDataTable& table, TProgress* progress) {
    const std::string name = "Startup";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        // The row's maximum is 2, one step per startup folder.
        TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...", 2);
        const bool icons = Services().IconsEnabled();
        const int icon = icons ? TIconManager::StartupIconIndex() : iiNone;
        const int fIcon = table.FindField("imageIndex");
        const std::string common = TSystemLocations::CommonStartupFolder();
        const std::string user = TSystemLocations::UserName();
        for (const std::string& folder : {common, TSystemLocations::UserStartupFolder()}) {
            // An empty folder location is not listed; the default result has no entries, so that
            // folder adds no rows.
            const auto listing = folder.empty() ? TResult<std::vector<TFileEntry>>{}
                                                : Services().Files().ListFolder(folder);
            for (const TFileEntry& entry : listing.value) {
                if (collection.Cancelled()) {
                    // Returning here ends the body; the latched Cancel in the collection makes Run
                    // report it incomplete.
                    return;
                }
                table.Append();
                // Rows from the common folder are labelled "All", and those from the user's folder
                // carry the user name.
                table.SetAsString("user", TTextUtilities::SameText(folder, common) ? "All" : user);
                table.SetAsString("file", JoinPath(folder, entry.name));
                table.SetAsDateTime(table.FieldIndex("fileDate"), entry.date);
                table.SetAsLargeInt(table.FieldIndex("fileSize"), entry.size);
                if (icons && fIcon >= 0) {
                    table.SetAsInteger(fIcon, icon);
                }
                table.Post();
            }
            if (row != nullptr) {
                row->Step();
            }
        }
    });
}

bool TFileCollectors::LoadScheduledTasks(TDataTable& table, TProgress* progress) {
    const std::string name = "Scheduled Tasks";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const std::string folder = TSystemLocations::ScheduledTasksFolder();
        const auto listing = folder.empty() ? TResult<std::vector<TFileEntry>>{}
                                            : Services().Files().ListFolder(folder);
        TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...",
                                                 static_cast<int>(listing.value.size()));
        const bool icons = Services().IconsEnabled();
        const int icon = icons ? TIconManager::ScheduledTasksIconIndex() : iiNone;
        const int fIcon = table.FindField("imageIndex");
        for (const TFileEntry& entry : listing.value) {
            if (collection.Cancelled()) {
                return;
            }
            if (row != nullptr) {
                row->Step();
            }
            // Every entry steps the row, but only names ending in ".job" in any case give rows.
            // The name column drops those four characters, so "Backup.JOB" gives "Backup".
            if (!TTextUtilities::SameText(Extension(entry.name), ".job")) {
                continue;
            }
            table.Append();
            table.SetAsString("name", entry.name.substr(0, entry.name.size() - 4));
            table.SetAsString("file", JoinPath(folder, entry.name));
            table.SetAsDateTime(table.FieldIndex("fileDate"), entry.date);
            table.SetAsLargeInt(table.FieldIndex("fileSize"), entry.size);
            if (icons && fIcon >= 0) {
                table.SetAsInteger(fIcon, icon);
            }
            table.Post();
        }
    });
}

bool TFileCollectors::LoadHostsFile(TDataTable& table, TProgress* progress) {
    const std::string name = "Hosts File";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const std::string path = TSystemLocations::HostsFilePath();
        // A missing hosts file ends the collection as complete with no rows.
        if (!Services().Files().FileExists(path)) {
            return;
        }
        const auto text = Services().Files().ReadFile(path);
        if (!text.Ok()) {
            throw EFileError(text.message);
        }
        // A sorted list without duplicates, both without regard to case.
        std::vector<std::string> lines = TTextParsers::TextLines(text.value);
        // The lines are sorted stably and then deduplicated. Among lines that differ only in case,
        // the one that came first in the file is kept.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const std::string& a, const std::string& b) {
                             return TTextUtilities::CompareText(a, b) < 0;
                         });
        lines.erase(std::unique(lines.begin(), lines.end(),
                                [](const std::string& a, const std::string& b) {
                                    return TTextUtilities::SameText(a, b);
                                }),
                    lines.end());
        TProgressAction* row =
            TProgress::AddRow(progress, "Loading " + name + "...", static_cast<int>(lines.size()));
        // The Hosts File rows carry their icon whether or not icons are on.
        const int icon = TIconManager::HostsFileIconIndex();
        const int fIcon = table.FindField("imageIndex");
        for (const std::string& line : lines) {
            if (collection.Cancelled()) {
                return;
            }
            if (row != nullptr) {
                row->Step();
            }
            std::string ip;
            std::string host;
            // Lines the parser rejects give no row but still step the progress row.
            if (!TTextParsers::ParseHostsLine(line, ip, host)) {
                continue;
            }
            table.Append();
            table.SetAsString("ipAddress", ip);
            // A line without a host name leaves that field unset.
            if (!host.empty()) {
                table.SetAsString("hostName", host);
            }
            if (fIcon >= 0) {
                table.SetAsInteger(fIcon, icon);
            }
            table.Post();
        }
    });
}

// Lists only the top level of the folder. The count passes false for subfolders to match the
// walk's false, so the maximum equals the steps taken.
bool TFileCollectors::LoadProgramFiles(TDataTable& table, TProgress* progress,
                                       std::vector<std::string>* notRead) {
    const std::string name = "Program Files";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const std::string folder = TSystemLocations::ProgramFilesFolder();
        TProgressAction* row = nullptr;
        if (progress != nullptr) {
            row = &progress->AddAction();
            row->SetText("Determining contents of: " + name + "...");
            // The two texts bracket the count: the row names the counting phase while entries are
            // counted, and the loading phase afterwards.
            row->SetMaximum(CountFolderEntries(folder, progress, false));
            row->SetText("Loading contents of: " + name + "...");
        }
        // An empty folder location gives no rows and leaves the collection complete.
        if (!folder.empty()) {
            // Include carries the inner unnamed collection's result into this named one, so an
            // error or Cancel there makes this load incomplete too.
            collection.Include(
                LoadFolderContents(folder, std::nullopt, row, progress, table, 2, false, notRead));
        }
    });
}

bool TFileCollectors::LoadTemp(TDataTable& table, TProgress* progress,
                               std::vector<std::string>* notRead) {
    const std::string name = "Temp";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const std::string folder = TSystemLocations::TempFolder();
        TProgressAction* row = nullptr;
        if (progress != nullptr) {
            row = &progress->AddAction();
            row->SetText("Determining contents of: " + folder + "...");
            // Counted and walked with subfolders, so the maximum covers the whole tree.
            row->SetMaximum(CountFolderEntries(folder, progress, true));
            row->SetText("Loading " + folder + "...");
        }
        if (!folder.empty()) {
            collection.Include(
                LoadFolderContents(folder, std::nullopt, row, progress, table, 2, true, notRead));
        }
    });
}

bool TFileCollectors::LoadCustomFolderItem(
    const std::string& itemName, const std::string& folder, TProgress* progress,
    const std::optional<std::vector<std::string>>& fileFilter, int contentMode,
    bool includeSubfolders, TDataTable& table, std::vector<std::string>* notRead) {
    return TCollection::Run(itemName, progress, [&](TCollection& collection) {
        TProgressAction* row = nullptr;
        if (progress != nullptr) {
            row = &progress->AddAction();
            row->SetMaximum(1);
            row->SetText("Determining contents of: " + itemName + "...");
            // Counted with the same subfolder setting the walk uses, so the steps reach the
            // maximum when the folder does not change between the two passes.
            row->SetMaximum(CountFolderEntries(folder, progress, includeSubfolders));
            row->SetText("Loading " + itemName + "...");
        }
        // The folder gets its trailing delimiter before the walk, and the resulting prefix is used
        // to build every row's path.
        collection.Include(LoadFolderContents(IncludeTrailingDelimiter(folder), fileFilter, row,
                                              progress, table, contentMode, includeSubfolders,
                                              notRead));
    });
}

// Wraps the unnamed INI read in a collection named after the item, so the read is logged under
// that name and its result is carried through Include.
bool TFileCollectors::LoadCustomIniItem(const std::string& itemName, const std::string& path,
                                        TProgress* progress, TDataTable& table) {
    return TCollection::Run(itemName, progress, [&](TCollection& collection) {
        collection.Include(LoadIniFileContents(path, table, progress));
    });
}

} // namespace driftscope
