/*
 * Reads the services and drivers from the service manager held by Services() into TServiceItem
 * objects, and turns an item's state and type codes, or an image path, into display texts. Only
 * the constructor reads from the manager; the static helpers keep no state.
 */
#include "collectors/service_list.h"

#include "base/services.h"
#include "values/text_utilities.h"

#include <stdexcept>

namespace driftscope {

TServiceList::TServiceList() {
    IServiceManager* manager = Services().services;
    if (manager == nullptr) {
        throw std::runtime_error("Unable to open Services Control Manager.\r\nno service manager");
    }
    auto list = manager->Services();
    if (!list.Ok()) {
        throw std::runtime_error("Unable to open Services Control Manager.\r\n" + list.message);
    }
    for (TServiceEntry& entry : list.value) {
        items_.emplace_back(std::move(entry));
    }
}

std::string TServiceList::StateText(const TServiceItem& item) {
    switch (item.CurrentState()) {
    case 1:
        return "Stopped";
    case 2:
        return "Start Pending";
    case 3:
        return "Stop Pending";
    case 4:
        return "Running";
    case 5:
        return "Continue Pending";
    case 6:
        return "Pause Pending";
    case 7:
        return "Paused";
    default:
        return "<unknown>";
    }
}

std::string TServiceList::TypeText(const TServiceItem& item) {
    // A type name carried by the entry wins over the numeric code, which is used only when that
    // name is empty.
    if (!item.TypeName().empty()) {
        return item.TypeName();
    }
    switch (item.ServiceType()) {
    case 0x001:
        return "Kernel Driver";
    case 0x002:
        return "File System Driver";
    case 0x004:
        return "Adapter";
    case 0x008:
        return "Recognizer Driver";
    // 0x110 and 0x120 add the 0x100 bit to the own and share codes and are shown by that base
    // kind; other combinations give <unknown>.
    case 0x010:
    case 0x110:
        return "Own Process";
    case 0x020:
    case 0x120:
        return "Share Process";
    case 0x100:
        return "Interactive Process";
    default:
        return "<unknown>";
    }
}

std::string TServiceList::IconFileOf(const std::string& imagePath,
                                     const std::string& windowsFolder) {
    const std::string_view trimmed = TTextUtilities::Trim(imagePath);
    if (trimmed.empty() || TTextUtilities::SameText(trimmed, "n/a")) {
        return {};
    }
    std::string path(trimmed);
    const auto startsWith = [&path](std::string_view prefix) {
        return path.size() >= prefix.size() &&
               TTextUtilities::SameText(std::string_view(path).substr(0, prefix.size()), prefix);
    };
    // Only the first matching prefix rule applies; for example "System32\drivers\x.sys" with
    // windowsFolder "C:\Windows" becomes "C:\Windows\System32\drivers\x.sys".
    if (startsWith("\\??\\")) {
        path = TTextUtilities::ReplaceAllText(path, "\\??\\", "");
    } else if (startsWith("%SystemRoot%")) {
        path = TTextUtilities::ReplaceAllText(path, "%SystemRoot%", windowsFolder);
    } else if (startsWith("\\SystemRoot")) {
        path = TTextUtilities::ReplaceAllText(path, "\\SystemRoot", windowsFolder);
    } else if (startsWith("System32")) {
        path = windowsFolder + "\\" + path;
    }
    // The cuts are found without regard to case; the path keeps its own case, which a file
    // system that tells cases apart needs.
    if (const auto sys = TTextUtilities::FindText(path, ".sys"); sys.at != std::string::npos) {
        return path.substr(0, sys.at + sys.length);
    }
    if (const auto exe = TTextUtilities::FindText(path, ".exe"); exe.at != std::string::npos) {
        return path.substr(0, exe.at + exe.length);
    }
    // Otherwise a "-k" switch ends the program name: "C:\W\svchost -k net" gives
    // "C:\W\svchost.exe", with k - 1 dropping the character before the switch; "-k" at the very
    // start gives just ".exe".
    if (const std::size_t k = TTextUtilities::FindText(path, "-k").at; k != std::string::npos) {
        return path.substr(0, k == 0 ? 0 : k - 1) + ".exe";
    }
    return path;
}

} // namespace driftscope
