#pragma once

#include <cstdint>

namespace driftscope {

// Where the maker publishes the program, kept in one place: the home page, the update
// server and its account, and the two factors of the update server's text encoding.
struct TMaker {
    static constexpr const char* kHomePage = "https://www.driftscope.org/";
    // Where error reports, logs and questions are mailed.
    static constexpr const char* kSupportAddress = "support@driftscope.org";
    static constexpr const char* kUpdateHost = "ftp.driftscope.org";
    // The account's user name is the product name; its password is kept only encoded.
    static constexpr const char* kEncodedUpdatePassword =
        "0007B893001A7DF90005D8490038D66A00039BA2003480A30006471F0039CD0800041CF100277F4E";
    static constexpr const char* kVersionFile = "onlinestorage\\versionInformation.dat";
    // Characters at odd positions (1st, 3rd, ...) are multiplied by the first factor, those
    // at even positions by the second.
    static constexpr std::uint32_t kFirstFactor = 4729;
    static constexpr std::uint32_t kSecondFactor = 31567;
};

} // namespace driftscope
