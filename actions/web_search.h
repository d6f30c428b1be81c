#pragma once

#include <string>

namespace driftscope {

// Web Search: a shipped template page with the marker "$$SEARCH$$" filled with a search
// term into "webSearch.html" in the temporary folder, then opened.
class TWebSearch {
public:
    static constexpr const char* kMarker = "$$SEARCH$$";

    static std::string WebSearchPageName(int engine);
    // The template with every marker (any case) replaced by the term. The term is machine
    // data (a process or file name), so it goes in escaped: percent-encoded inside an
    // address (a quoted attribute value holding "://" before the marker), HTML-escaped
    // everywhere else.
    // A blank in an address is "%20", so the words are still searched for.
    static std::string FillTemplate(const std::string& page, const std::string& term);
    // Writes and opens the page for the term with the template of the webSearch option
    // from the webSearch folder; false when it stopped with one of its three messages or
    // could not open the page.
    static bool Search(const std::string& term);
};

} // namespace driftscope
