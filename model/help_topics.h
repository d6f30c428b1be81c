#pragma once

#include <array>

namespace driftscope {

// The topics of the help page that the program links to, beside each item's own (the
// catalogue names those): every one is an anchor of the page.
struct THelpTopics {
    static constexpr const char* kHome = "Home";
    static constexpr const char* kComparingBaselines = "ComparingBaselines";
    static constexpr const char* kCustomItems = "CustomItems";
    static constexpr const char* kCreatingBaselines = "CreatingBaselines";
    static constexpr const char* kRefreshing = "Refreshing";
    static constexpr const char* kExport = "Export";
    static constexpr const char* kOptions = "Options";
    static constexpr const char* kRegistryEditor = "RegistryEditor";

    static constexpr std::array<const char*, 8> kAll{
        kHome,    kComparingBaselines, kCustomItems, kCreatingBaselines, kRefreshing, kExport,
        kOptions, kRegistryEditor};
};

} // namespace driftscope
