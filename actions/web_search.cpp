#include "actions/web_search.h"

namespace driftscope {

std::string TWebSearch::WebSearchPageName(int engine) {
    switch (engine) {
    case 1:
        return "yahooSearch.html";
    case 2:
        return "windowsLiveSearch.html";
    case 3:
        return "askSearch.html";
    default:
        return "googleSearch.html";
    }
}

} // namespace driftscope
