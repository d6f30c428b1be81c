/*
 * Gathers running processes, the modules loaded into them and the installed services into data
 * tables. TProcessManager::ProcessList reads the installed process-list service once per call and
 * pairs each process's executable with its module list. LoadProcesses and LoadModules each call it
 * afresh and walk the result, while LoadServices walks a TServiceList instead. Each collector runs
 * inside TCollection::Run, adds a progress row sized to its item count, checks Cancelled as it
 * goes, and fills imageIndex only when icons are enabled and the table has that field.
 */
#include "collectors/process_collectors.h"

#include "base/progress.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "collectors/collection.h"
#include "collectors/service_list.h"
#include "icons/icon_manager.h"
#include "model/item.h"
#include "platform/file_system.h"
#include "platform/process_list.h"
#include "values/text_utilities.h"

#include <stdexcept>

namespace driftscope {
namespace {

// Returns the text after the last path delimiter, or the whole path when there is none; with a
// delimiter of '\\', "C:\\Win\\a.exe" gives "a.exe".
std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of(PathDelimiter());
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<TProcessListEntry> TProcessManager::ProcessList() {
    IProcessList* processes = Services().processes;
    // A missing service throws logic_error and a failed read throws runtime_error carrying the
    // service's message, so callers get either a full list or an exception, never a partial list.
    if (processes == nullptr) {
        throw std::logic_error("no process list installed");
    }
    const auto running = processes->Processes();
    if (!running.Ok()) {
        throw std::runtime_error(running.message);
    }
    std::vector<TProcessListEntry> list;
    for (const TProcessEntry& p : running.value) {
        TProcessListEntry entry{p.executable, {}};
        // A process that ended or cannot be read meanwhile keeps an empty module list.
        if (auto modules = processes->Modules(p.pid); modules.Ok()) {
            entry.modules = std::move(modules.value);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Writes one row per process whose path is not blank, splitting the path into a file name and the
// folder before it.
bool TProcessCollectors::LoadProcesses(TDataTable& table, TProgress* progress) {
    const std::string name = "Processes";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const auto list = TProcessManager::ProcessList();
        TProgressAction* row =
            TProgress::AddRow(progress, "Loading " + name + "...", static_cast<int>(list.size()));
        const bool icons = Services().IconsEnabled();
        const int fIcon = table.FindField("imageIndex");
        for (const TProcessListEntry& p : list) {
            if (collection.Cancelled()) {
                return;
            }
            // A process whose path could not be resolved gets no row, but the progress row still
            // steps for it, so the step count always reaches the list size.
            if (!TTextUtilities::Trim(p.path).empty()) {
                const std::string file = FileNamePart(p.path);
                table.Append();
                table.SetAsString("name", file);
                // The location keeps the trailing delimiter: "C:\\Win\\a.exe" gives name "a.exe"
                // and location "C:\\Win\\".
                table.SetAsString("location", p.path.substr(0, p.path.size() - file.size()));
                if (icons && fIcon >= 0) {
                    table.SetAsInteger(fIcon, TIconManager::FileIconIndex(p.path));
                }
                table.Post();
            }
            if (row != nullptr) {
                row->Step();
            }
        }
    });
}

// Writes one row per module per process. Cancel is checked per module, so a process with no
// modules passes without a check. imageIndex is looked up with FindField and guarded by >= 0,
// while fileDate and fileSize are used without such a check.
bool TProcessCollectors::LoadModules(TDataTable& table, TProgress* progress) {
    const std::string name = "Modules";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const auto list = TProcessManager::ProcessList();
        TProgressAction* row =
            TProgress::AddRow(progress, "Loading " + name + "...", static_cast<int>(list.size()));
        const bool icons = Services().IconsEnabled();
        const int fIcon = table.FindField("imageIndex");
        const int fDate = table.FieldIndex("fileDate");
        const int fSize = table.FieldIndex("fileSize");
        for (const TProcessListEntry& p : list) {
            if (!TTextUtilities::Trim(p.path).empty()) {
                const std::string process = FileNamePart(p.path);
                for (const std::string& module : p.modules) {
                    if (collection.Cancelled()) {
                        return;
                    }
                    // The program itself is no module of its own process.
                    if (module.empty() || TTextUtilities::SameText(FileNamePart(module), process)) {
                        continue;
                    }
                    table.Append();
                    table.SetAsString("file", module);
                    table.SetAsString("process", process);
                    // When the module file cannot be examined, the row is still posted, with only
                    // file and process filled in.
                    if (const auto found = Services().Files().Examine(module); found.Ok()) {
                        table.SetAsDateTime(fDate, found.value.date);
                        table.SetAsLargeInt(fSize, found.value.size);
                        if (icons && fIcon >= 0) {
                            table.SetAsInteger(fIcon, TIconManager::EntryIconIndex(found.value));
                        }
                    }
                    table.Post();
                }
            }
            if (row != nullptr) {
                row->Step();
            }
        }
    });
}

// Writes one row per entry of a freshly built TServiceList, with its name, display name, image
// path, and type and state texts.
bool TProcessCollectors::LoadServices(TDataTable& table, TProgress* progress) {
    const std::string name = "Services";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const TServiceList list;
        TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...",
                                                 static_cast<int>(list.Items().size()));
        const bool icons = Services().IconsEnabled();
        const int fIcon = table.FindField("imageIndex");
        // The Windows folder is fetched once, and only when icons are shown; IconFileOf uses it to
        // turn an image path into an icon file.
        const std::string windows = icons ? TSystemLocations::WindowsFolder() : std::string();
        for (const TServiceItem& item : list.Items()) {
            if (collection.Cancelled()) {
                return;
            }
            table.Append();
            table.SetAsString("service", item.ServiceName());
            table.SetAsString("name", item.DisplayName());
            table.SetAsString("imagePath", item.ImagePath());
            table.SetAsString("type", TServiceList::TypeText(item));
            table.SetAsString("state", TServiceList::StateText(item));
            if (icons && fIcon >= 0) {
                const std::string file = TServiceList::IconFileOf(item.ImagePath(), windows);
                // When no icon file can be derived, the generic iiServices icon is used.
                table.SetAsInteger(fIcon, file.empty() ? static_cast<int>(iiServices)
                                                       : TIconManager::FileIconIndex(file));
            }
            table.Post();
            if (row != nullptr) {
                row->Step();
            }
        }
    });
}

} // namespace driftscope
