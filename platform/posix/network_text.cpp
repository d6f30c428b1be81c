/*
 * Parses text for the online check: nmcli's connectivity word and the kernel's IPv4 and IPv6
 * routing tables. Default routes that are up and not reject routes give their interface names,
 * without loopback or duplicates, in the order first found.
 */
#include "platform/posix/network_text.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace driftscope {
namespace {

// The route flags' up and reject bits as the kernel writes them.
constexpr unsigned long kRouteUp = 0x1;
constexpr unsigned long kRouteReject = 0x200;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Up, and not a route that only rejects.
bool UpFlag(const std::string& hex) {
    char* end = nullptr;
    // The whole word must be hex, e.g. "0003" has the up bit and passes, while "0201" has the
    // reject bit and fails.
    const unsigned long flags = std::strtoul(hex.c_str(), &end, 16);
    return end != hex.c_str() && *end == '\0' && (flags & kRouteUp) != 0 &&
           (flags & kRouteReject) == 0;
}

void Add(std::vector<std::string>& interfaces, const std::string& name) {
    // Loopback is skipped and repeats are dropped, keeping the order of first appearance.
    if (name != "lo" && std::find(interfaces.begin(), interfaces.end(), name) == interfaces.end()) {
        interfaces.push_back(name);
    }
}

} // namespace

std::optional<bool> TNetworkText::ConnectivityOnline(std::string_view text) {
    std::string word(text);
    // Newlines, carriage returns and spaces are removed, so "full\n" matches "full".
    word.erase(std::remove_if(word.begin(), word.end(),
                              [](unsigned char c) { return c == '\n' || c == '\r' || c == ' '; }),
               word.end());
    if (word == "full") {
        return true;
    }
    if (word == "none" || word == "limited" || word == "portal") {
        return false;
    }
    // Any other text, including empty output when nmcli is not there, gives no answer.
    return std::nullopt;
}

std::vector<std::string> TNetworkText::DefaultRouteInterfaces(std::string_view ipv4Routes,
                                                              std::string_view ipv6Routes) {
    std::vector<std::string> interfaces;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the first line is a header.
    std::istringstream v4{std::string(ipv4Routes)};
    std::string line;
    std::getline(v4, line);
    while (std::getline(v4, line)) {
        const auto w = Words(line);
        // A destination and mask of all zeros is the default route, e.g. "eth0 00000000 <gateway>
        // 0003 0 0 100 00000000" adds eth0.
        if (w.size() >= 8 && w[1] == "00000000" && w[7] == "00000000" && UpFlag(w[3])) {
            Add(interfaces, w[0]);
        }
    }
    // Destination, prefix length, source, its length, next hop, metric, refs, use, flags,
    // interface; no header.
    std::istringstream v6{std::string(ipv6Routes)};
    while (std::getline(v6, line)) {
        const auto w = Words(line);
        // Destination of 32 zero hex digits with prefix length 00 is the IPv6 default route
        // "::/0".
        if (w.size() >= 10 && w[0] == std::string(32, '0') && w[1] == "00" && UpFlag(w[8])) {
            Add(interfaces, w[9]);
        }
    }
    return interfaces;
}

} // namespace driftscope
