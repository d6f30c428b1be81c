/*
 * Builds and opens a local search page. Search first removes the previous output page. It then
 * reads the template that the webSearch option selects from the webSearch folder and checks that
 * the template holds the marker. Finally it writes FillTemplate's result to webSearch.html in the
 * temporary folder and opens that file. FillTemplate copies the page piece by piece and decides
 * separately for each marker, through InAddress, whether the term is percent-encoded or
 * HTML-escaped.
 */
#include "actions/web_search.h"

#include "base/desktop.h"
#include "base/exception_handler.h"
#include "base/file_utilities.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "platform/file_paths.h"
#include "values/markup_escaper.h"
#include "values/percent_encoding.h"
#include "values/text_utilities.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace driftscope {
namespace {

// Whether the marker at `at` stands inside an address: the text since the last quote
// before it holds "://" and no tag bracket.
bool InAddress(const std::string& page, std::size_t at) {
    // The search runs back from the character just before the marker. A marker at position 0 has
    // nothing before it and is rejected on the next line.
    const std::size_t quote = page.find_last_of("\"'", at == 0 ? 0 : at - 1);
    if (quote == std::string::npos || at == 0) {
        return false;
    }
    const std::string_view since(page.data() + quote + 1, at - quote - 1);
    return since.find("://") != std::string_view::npos &&
           since.find_first_of("<>") == std::string_view::npos;
}

void Warn(const std::string& text) {
    TMessageDialog::ShowMessageDialog(text, TMsgKind::Warning, mbOK, mrOk);
}

} // namespace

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

std::string TWebSearch::FillTemplate(const std::string& page, const std::string& term) {
    const std::string inText = TMarkupEscaper::kHtmlAnyQuote.Escaped(term);
    const std::string inAddress = TPercentEncoding::Encoded(term, TUrlPart::Segment);
    std::string out;
    std::size_t from = 0;
    // Each search starts at `from`, past the previous marker. The replacements go into `out`, not
    // into `page`, so a term that itself holds the marker is never expanded again.
    for (auto m = TTextUtilities::FindText(page, kMarker); m.at != std::string::npos;
         m = TTextUtilities::FindText(page, kMarker, from)) {
        out.append(page, from, m.at - from);
        out += InAddress(page, m.at) ? inAddress : inText;
        // The match's own length is used to skip the marker, because the match ignores case.
        from = m.at + m.length;
    }
    out.append(page, from, std::string::npos);
    return out;
}

bool TWebSearch::Search(const std::string& term) {
    try {
        const std::string output = TFilePaths::ToText(
            TFilePaths::ToPath(TSystemLocations::TempFolder()) / "webSearch.html");
        std::error_code ec;
        // symlink_status looks at the link itself, so a link at the output path, even a dangling
        // one, is removed before writing instead of being written through.
        if (std::filesystem::exists(
                std::filesystem::symlink_status(TFilePaths::ToPath(output), ec)) &&
            !TFileUtilities::RemoveFile(output, false)) {
            Warn("Unable to delete file " + output + ".");
            return false;
        }
        // Without options the engine is 0, which selects the default page, and the folder is
        // empty, so the template is looked up relative to the working directory.
        const int engine = Services().options != nullptr ? Services().options->webSearch : 0;
        const std::string folder =
            Services().options != nullptr ? Services().options->folders.webSearch : std::string();
        const std::string templatePath = TFilePaths::ToText(
            TFilePaths::ToPath(folder) / TFilePaths::ToPath(WebSearchPageName(engine)));
        std::ifstream in(TFilePaths::ToPath(templatePath), std::ios::binary);
        if (!in) {
            Warn("File not found:\r\n" + templatePath);
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const std::string page = text.str();
        // A template without the marker would open a page with no search term, so Search stops
        // here with its third message.
        if (TTextUtilities::FindText(page, kMarker).at == std::string::npos) {
            Warn("Required web search character sequence not found in:\r\n" + templatePath);
            return false;
        }
        {
            std::ofstream out(TFilePaths::ToPath(output), std::ios::binary | std::ios::trunc);
            out << FillTemplate(page, term);
            // A failed write is thrown so that the error handler reports it and Search answers
            // false.
            if (!out.flush()) {
                throw std::runtime_error("Unable to write file " + output);
            }
        }
        return TDesktop::OpenFile(output, true);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
