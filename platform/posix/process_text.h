#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// Pure text helpers behind the Linux process list.
class TProcessText {
public:
    // The distinct files of executable mappings in /proc/<pid>/maps text, in map order.
    static std::vector<std::string> ExecutableMappings(std::string_view maps);
};

// Pure text helpers behind the Linux services.
class TServiceText {
public:
    struct TUnitFile {
        std::string description;
        std::string program;
        std::string type; // Type=, or what systemd takes without it (dbus, oneshot, simple)
    };
    // Description, program and service type of a systemd unit file.
    static TUnitFile ParseUnit(std::string_view text);
    struct TUnitState {
        std::string name; // without ".service"
        std::string description;
        std::uint32_t state = 1;
    };
    // "systemctl list-units --plain --no-legend" lines: unit, load, active, sub, description;
    // the state mapped onto the service states (running 4, activating 2, deactivating 3,
    // reloading 5, anything else stopped 1).
    static std::vector<TUnitState> ParseListUnits(std::string_view text);
    // The names of loaded kernel modules in /proc/modules text.
    static std::vector<std::string> LoadedModules(std::string_view text);
};

} // namespace driftscope
