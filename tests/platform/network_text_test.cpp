/*
 * Tests TNetworkText's readers of system text: a connectivity word, and the IPv4 and IPv6 route
 * tables from which default-route interfaces are picked.
 */
#include "platform/posix/network_text.h"

#include <gtest/gtest.h>

using namespace driftscope;

TEST(PosixNetworkText, NetworkManagersWordDecidesWhenItHasOne) {
    // Only the exact word full counts as online, and a trailing line end is optional; unknown,
    // empty text or a longer word such as fully give no answer.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"full\n", true},          {"limited\n", false},        {"portal", false},
        {"none\n", false},         {"unknown\n", std::nullopt}, {"", std::nullopt},
        {"fully\n", std::nullopt},
    };
    for (const auto& [text, online] : cases) {
        EXPECT_EQ(TNetworkText::ConnectivityOnline(text), online) << text;
    }
}

TEST(PosixNetworkText, DefaultRoutesThatAreUpOutsideLoopback) {
    // Destination 0 marks a default route; flags 0002 lack the up bit 1, so wlan0 is left out.
    const std::string v4 =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"    // a subnet
        "wlan0\t00000000\t0100A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n" // default, not up
        "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"; // default, up
    const std::string zero(32, '0');
    // The lo route is left out, and eth1's has a prefix length of 0x40, so it is not a default
    // route.
    const std::string v6 = zero + " 00 " + zero + " 00 " + zero +
                           " ffffffff 00000001 00000000 00200200 lo\n" + zero + " 00 " + zero +
                           " 00 fe800000000000000000000000000001 00000400 00000001 00000000 " +
                           "00000003 wg0\n" + "fe800000000000000000000000000000 40 " + zero +
                           " 00 " + zero + " 00000100 00000001 00000000 00000001 eth1\n";
    EXPECT_EQ(TNetworkText::DefaultRouteInterfaces(v4, v6),
              (std::vector<std::string>{"eth0", "wg0"}));
    EXPECT_TRUE(TNetworkText::DefaultRouteInterfaces("Iface\tDestination\n", "").empty());
}
