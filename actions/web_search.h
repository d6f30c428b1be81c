#pragma once

#include <string>

namespace driftscope {

// The web-search template pages.
class TWebSearch {
public:
    static std::string WebSearchPageName(int engine);
};

} // namespace driftscope
