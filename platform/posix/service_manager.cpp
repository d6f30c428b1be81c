/*
 * Builds the Linux list of services and drivers for IServiceManager. Services gathers the
 * canonical program paths of running processes and collects unit files from the systemd folders.
 * When /run/systemd/system exists, it also asks systemctl for the live unit states, then merges
 * the two, with systemd's state and description winning over the file's. The loaded kernel modules
 * from /proc/modules are then added as running drivers, with their files taken from modules.dep.
 */
#include "platform/posix/process_text.h"
#include "platform/posix/program_output.h"
#include "platform/process_list.h"

#include <sys/utsname.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "values/text_utilities.h"

#include <algorithm>

namespace driftscope {
namespace {

// Type and state codes stored in each TServiceEntry: kernel driver, own process, stopped and
// running.
constexpr std::uint32_t kKernelDriver = 0x001;
constexpr std::uint32_t kOwnProcess = 0x010;
constexpr std::uint32_t kStopped = 1;
constexpr std::uint32_t kRunning = 4;

// Returns the whole file, or an empty string when it cannot be opened.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return in ? std::string{std::istreambuf_iterator<char>(in), {}} : std::string();
}

// Services are read through systemd when it runs, from the unit files otherwise (the first
// folder that holds a unit wins, as systemd's own search order has it; a service then
// counts as running when a process runs its program). Loaded kernel modules are the
// drivers.
class TUnitFileServiceManager final : public IServiceManager {
public:
    TResult<std::vector<TServiceEntry>> Services() override {
        TResult<std::vector<TServiceEntry>> result;
        std::set<std::string> running;
        // Running programs are matched by canonical path. A failed listing leaves the set empty,
        // so services known only from their files then read as stopped.
        if (const auto processes = CreateSystemProcessList()->Processes(); processes.Ok()) {
            for (const TProcessEntry& p : processes.value) {
                running.insert(p.executable);
            }
        }
        std::map<std::string, std::filesystem::path> units;
        for (const char* folder :
             {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
              "/usr/lib/systemd/system", "/lib/systemd/system"}) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                const std::string name = entry.path().filename().string();
                // Template units such as getty@.service are skipped; their instances appear only
                // through systemd's list.
                if (entry.path().extension() != ".service" ||
                    name.find("@.") != std::string::npos) {
                    continue;
                }
                // emplace does not overwrite, so a unit found in an earlier folder of the list
                // wins.
                units.emplace(name, entry.path()); // keeps the first folder's unit
            }
        }
        // With systemd running, its own list gives the services, their names and states.
        std::map<std::string, TServiceText::TUnitState> live;
        std::error_code booted;
        // This folder exists only when systemd is the running init. If systemctl fails,
        // ProgramOutput gives empty text and live stays empty.
        if (std::filesystem::is_directory("/run/systemd/system", booted)) {
            for (auto& unit : TServiceText::ParseListUnits(
                     ProgramOutput({"systemctl", "list-units", "--type=service", "--all", "--plain",
                                    "--no-legend", "--no-pager"}))) {
                live.emplace(unit.name, std::move(unit));
            }
        }
        for (const auto& [name, state] : live) {
            // A live unit with no file in the folders gets an entry with an empty image path and
            // an unknown type.
            if (units.count(name + ".service") == 0) {
                // A unit without a file of its own (made by a generator): its type is not known.
                TServiceEntry service{state.name,  state.description, "",
                                      kOwnProcess, state.state,       "<unknown>"};
                result.value.push_back(std::move(service));
            }
        }
        for (const auto& [name, path] : units) {
            std::error_code ec;
            // A unit file linked to /dev/null is masked and left out. A canonical error gives an
            // empty path, which does not match.
            if (std::filesystem::canonical(path, ec) == "/dev/null") {
                continue; // masked
            }
            TServiceEntry service;
            // Strips the 8 characters of ".service".
            service.name = name.substr(0, name.size() - 8);
            TServiceText::TUnitFile unit = TServiceText::ParseUnit(ReadText(path));
            service.displayName = std::move(unit.description);
            service.imagePath = std::move(unit.program);
            service.typeName = std::move(unit.type);
            if (service.displayName.empty()) {
                service.displayName = service.name;
            }
            service.type = kOwnProcess;
            std::error_code canonicalError;
            const auto program =
                std::filesystem::weakly_canonical(service.imagePath, canonicalError);
            // Without an answer from systemd, a unit counts as running when the normalized path of
            // its program matches a running process.
            service.state = !service.imagePath.empty() && running.count(program.string()) != 0
                                ? kRunning
                                : kStopped;
            if (const auto unit = live.find(service.name); unit != live.end()) {
                service.state = unit->second.state;
                if (!unit->second.description.empty()) {
                    service.displayName = unit->second.description;
                }
            }
            result.value.push_back(std::move(service));
        }
        // Drivers: the loaded modules, with their files where the module index names them.
        utsname names{};
        // If uname fails, the release is empty, the modules.dep path names no file and ReadText
        // gives empty text, so the drivers get no files.
        const std::string release = uname(&names) == 0 ? names.release : "";
        std::map<std::string, std::string> files;
        for (const std::string& line :
             TTextUtilities::Split(ReadText("/lib/modules/" + release + "/modules.dep"), '\n')) {
            const std::string file = line.substr(0, line.find(':'));
            std::string stem = std::filesystem::path(file).filename().string();
            // A module index entry such as "kernel/drivers/net/e1000e.ko.zst" becomes e1000e.
            // Dashes turn into underscores because /proc/modules writes names that way, so
            // snd-hda-intel matches snd_hda_intel.
            stem = stem.substr(0, stem.find(".ko"));
            std::replace(stem.begin(), stem.end(), '-', '_');
            files.emplace(stem, "/lib/modules/" + release + "/" + file);
        }
        // Each loaded module becomes a running kernel driver, with the module name used as both
        // its name and its display name.
        for (const std::string& module : TServiceText::LoadedModules(ReadText("/proc/modules"))) {
            const auto file = files.find(module);
            result.value.push_back({module,
                                    module,
                                    file == files.end() ? "" : file->second,
                                    kKernelDriver,
                                    kRunning,
                                    {}});
        }
        return result;
    }
};

} // namespace

std::unique_ptr<IServiceManager> CreateSystemServiceManager() {
    return std::make_unique<TUnitFileServiceManager>();
}

} // namespace driftscope
