#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// Pure text helpers behind the Linux answer to "is this machine online?".
class TNetworkText {
public:
    // NetworkManager's connectivity word ("nmcli -t -f CONNECTIVITY general"): full is
    // online; none, limited and portal are not; anything else (unknown, no answer) leaves the
    // question open.
    static std::optional<bool> ConnectivityOnline(std::string_view text);
    // The interfaces that carry a default route that is up, from /proc/net/route and
    // /proc/net/ipv6_route text; the loopback interface never counts.
    static std::vector<std::string> DefaultRouteInterfaces(std::string_view ipv4Routes,
                                                           std::string_view ipv6Routes);
};

} // namespace driftscope
