/*
 * Fills data tables with rows about the running system: named facts, special folder paths, drive
 * usage and environment variables. Each loader does its work inside TCollection::Run, which yields
 * the bool result, and reads its values through Services() and TSystemLocations. Rows go in
 * through Append, the Set calls and Post. The image index is written only when icons are enabled
 * and the table has an imageIndex field.
 */
#include "collectors/system_information.h"

#include "base/services.h"
#include "base/system_locations.h"
#include "collectors/collection.h"
#include "icons/icon_manager.h"
#include "model/item.h"
#include "platform/system_facts.h"
#include "values/text_utilities.h"

#include <array>
#include <stdexcept>

namespace driftscope {

bool TSystemInformation::LoadSystemInformation(TDataTable& table) {
    return TCollection::Run("System Information", nullptr, [&](TCollection& collection) {
        // Every row is a name and a value text; add appends the row and posts it at once.
        const auto add = [&table](const std::string& rowName, const std::string& value) {
            table.Append();
            table.SetAsString("name", rowName);
            table.SetAsString("value", value);
            table.Post();
        };
        // A failed lookup is reported to the collection, which can mark the run incomplete, and
        // the row still goes in with an empty value.
        const auto fallible = [&collection](TResult<std::string> r) {
            if (!r.Ok()) {
                collection.Failed(std::runtime_error(r.message));
                return std::string();
            }
            return r.value;
        };
        const std::uint64_t memory = Services().Facts().TotalPhysicalMemory();
        add("Operating System", TSystemLocations::OperatingSystemName());
        for (const TNamedFact& fact : Services().Facts().OperatingSystemDetails()) {
            add(fact.name, fact.value);
        }
        add("Computer Name", fallible(Services().Facts().ComputerName()));
        add("User Name", fallible(Services().Facts().UserName()));
        // Shifting the bytes right by 20 and by 10 gives whole MB and KB, rounded down: 8589934592
        // bytes give 8192 MB and 8388608 KB.
        add("Total Physical Memory (MB)", std::to_string(static_cast<int>(memory >> 20)));
        add("Total Physical Memory (KB)", std::to_string(static_cast<int>(memory >> 10)));
        add("Default Language", TSystemLocations::DefaultLanguage());
        add("Time Zone",
            std::string(TTextUtilities::CutToChars(TSystemLocations::TimeZoneName(), 32)));
    });
}

bool TSystemInformation::LoadSpecialFolders(TDataTable& table) {
    struct TRow {
        const char* name;
        int csidl; // -1: a lookup of its own
    };
    // Rows are written in this list's order, not by folder number; the three negative numbers
    // select lookups that have no folder number of their own.
    static constexpr std::array<TRow, 41> kRows{{
        {"Desktop", 0x00},
        {"Programs", 0x02},
        {"Personal", 0x05},
        {"Favorites", 0x06},
        {"Startup", 0x07},
        {"Recent", 0x08},
        {"Send To", 0x09},
        {"Start Menu", 0x0B},
        {"Nethood", 0x13},
        {"Fonts", 0x14},
        {"Templates", 0x15},
        {"Common Start Menu", 0x16},
        {"Common Programs", 0x17},
        {"Common Startup", 0x18},
        {"Common Desktop", 0x19},
        {"Application Data", 0x1A},
        {"Printhood", 0x1B},
        {"Common Favorites", 0x1F},
        {"Internet Cache", 0x20},
        {"Cookies", 0x21},
        {"History", 0x22},
        {"Administrative Tools", 0x30},
        {"Common Administrative Tools", 0x2F},
        {"Common Application Data", 0x23},
        {"Common Documents", 0x2E},
        {"Common Music", 0x35},
        {"Common Pictures", 0x36},
        {"Common Templates", 0x2D},
        {"Common Video", 0x37},
        {"Local Application Data", 0x1C},
        {"My Documents", 0x0C},
        {"My Music", 0x0D},
        {"My Pictures", 0x27},
        {"My Video", 0x0E},
        {"Program Files", 0x26},
        {"Program Files Common", 0x2B},
        {"Windows System Folder", 0x25},
        {"Windows Folder", 0x24},
        {"Scheduled Tasks", -1},
        {"Temp", -2},
        {"Downloaded Program Files", -3},
    }};
    return TCollection::Run({}, nullptr, [&](TCollection&) {
        const bool icons = Services().IconsEnabled();
        const int fIcon = table.FindField("imageIndex");
        for (const TRow& r : kRows) {
            std::string value;
            switch (r.csidl) {
            case -1:
                value = TSystemLocations::ScheduledTasksFolder();
                break;
            case -2:
                value = TSystemLocations::TempFolder();
                break;
            case -3:
                value = TSystemLocations::ActiveXCacheFolder();
                break;
            // When the My Documents lookup yields nothing, the Personal folder is used instead.
            case csidlMyDocuments:
                value = TSystemLocations::SpecialFolder(csidlMyDocuments);
                if (value.empty()) {
                    value = TSystemLocations::SpecialFolder(csidlPersonal);
                }
                break;
            default:
                value = TSystemLocations::SpecialFolder(r.csidl);
                break;
            }
            // A row is appended for every entry, even when its path came back empty.
            table.Append();
            table.SetAsString("name", r.name);
            table.SetAsString("value", value);
            if (icons && fIcon >= 0) {
                table.SetAsInteger(fIcon, TIconManager::FileIconIndex(value));
            }
            table.Post();
        }
    });
}

bool TSystemInformation::LoadDriveSummary(TDataTable& table) {
    return TCollection::Run({}, nullptr, [&](TCollection&) {
        const bool icons = Services().IconsEnabled();
        const int fIcon = table.FindField("imageIndex");
        constexpr double kGB = 1024.0 * 1024.0 * 1024.0;
        for (const TDriveInfo& d : Services().Facts().Drives()) {
            // Drives that report no capacity are skipped, which also keeps the divisions below
            // from dividing by zero.
            if (d.totalBytes == 0) {
                continue;
            }
            const auto total = static_cast<double>(d.totalBytes);
            const auto free = static_cast<double>(d.freeBytes);
            table.Append();
            table.SetAsString("drive", d.root);
            // Example: 100 GiB in total with 25 GiB free gives 75 percent used and 25 percent
            // free, and 100, 25 and 75 for capacity, free space and used space in GiB.
            table.SetAsFloat(table.FieldIndex("percentUsed"), (total - free) / total * 100);
            table.SetAsFloat(table.FieldIndex("percentFree"), free / total * 100);
            table.SetAsFloat(table.FieldIndex("capacity"), total / kGB);
            table.SetAsFloat(table.FieldIndex("freeSpace"), free / kGB);
            table.SetAsFloat(table.FieldIndex("usedSpace"), (total - free) / kGB);
            table.SetAsString("driveType", d.type);
            // Without volume details, the label, serial number and file system fields are left
            // unset.
            if (d.volumeKnown) {
                table.SetAsString("volumeLabel", d.label);
                table.SetAsString("volumeSerialNumber", d.serial);
                table.SetAsString("fileSystem", d.fileSystem);
            }
            if (icons && fIcon >= 0) {
                table.SetAsInteger(fIcon, TIconManager::DriveIconIndex(d.type));
            }
            table.Post();
        }
    });
}

bool TSystemInformation::LoadEnvironmentVariables(TDataTable& table, TProgress* progress) {
    return TCollection::Run("Environment Variables", progress, [&](TCollection& collection) {
        const bool icons = Services().IconsEnabled();
        const int fIcon = table.FindField("imageIndex");
        // Every environment row shares this one icon index.
        const int icon = static_cast<int>(iiEnvironment);
        for (const std::string& entry : Services().Facts().EnvironmentBlock()) {
            // Cancel is checked before each entry; rows already posted stay in the table.
            if (collection.Cancelled()) {
                return;
            }
            // The split is at the first '=', so a value may hold more of them: "A=b=c" gives name
            // "A" and value "b=c"; an entry with no '=' is skipped.
            const std::size_t eq = entry.find('=');
            if (eq == std::string::npos) {
                continue;
            }
            const std::string variable = entry.substr(0, eq);
            // Entries such as "=C:=C:\x" (per-drive folders) have no name of their own.
            if (TTextUtilities::Trim(variable).empty()) {
                continue;
            }
            table.Append();
            table.SetAsString("name", variable);
            table.SetAsString("value", std::string_view(entry).substr(eq + 1));
            if (icons && fIcon >= 0) {
                table.SetAsInteger(fIcon, icon);
            }
            table.Post();
        }
    });
}

} // namespace driftscope
