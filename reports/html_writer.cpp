/*
 * Renders grid views as HTML tables and assembles them into one page, styled from the current
 * theme's fonts and colors. ExportHtml writes a fresh page head, or when appending copies the
 * existing page without its closing tag. It then writes the report header table and calls
 * WriteGridHtml once per grid, passing the header in headers[g + 1]. WriteGridHtml writes the
 * grid's header table, a title row and one row per record, and builds the cell openings per row
 * kind and the picture tag per icon only once. Output goes through TLinesFile, whose Commit puts
 * the written file in place of the target only after every line is added.
 */
#include "reports/html_writer.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "base/theme_texts.h"
#include "icons/icon_pictures.h"
#include "platform/file_paths.h"
#include "values/markup_escaper.h"
#include "values/percent_encoding.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace driftscope {
namespace {

// Text from the machine, safe inside the page.
std::string Escape(std::string_view text) {
    return TMarkupEscaper::kHtml.Escaped(text);
}

// CSS declarations for a STYLE attribute; title forces bold instead of the font's own weight. The
// face is escaped, while the weight, style, size and color are inserted as the theme helpers
// return them.
std::string Declaration(const TFont& font, TColor color, bool title = false) {
    return "font-family:" + Escape(font.face) +
           ";font-weight:" + (title ? std::string("bold") : TThemeTexts::CssFontWeight(font)) +
           ";font-style:" + TThemeTexts::CssFontStyle(font) +
           ";font-size:" + std::to_string(font.size) +
           "pt; color:" + TThemeTexts::ColorToHtml(color);
}

// Wraps a declaration as a STYLE attribute with a leading space, ready to follow a tag name; the
// declaration itself is not escaped here.
std::string Style(const std::string& declaration) {
    return " STYLE=\"" + declaration + "\"";
}

std::string TableStart(TColor color) {
    return "<TABLE WIDTH=\"100%\" BGCOLOR=" + TThemeTexts::ColorToHtml(color) + ">";
}

} // namespace

// Wraps a TLines in a TLinesOutput so that both overloads share one writer.
bool THtmlWriter::WriteGridHtml(TLines& out, const TGridView& grid, TProgress* progress,
                                const std::string& fileName, const TLines* header,
                                bool withTitles) {
    TLinesOutput lines(out);
    return WriteGridHtml(lines, grid, progress, fileName, header, withTitles);
}

bool THtmlWriter::WriteGridHtml(TLineOutput& out, const TGridView& grid, TProgress* progress,
                                const std::string& fileName, const TLines* header,
                                bool withTitles) {
    // Stays true unless a cancel or an exception stops this grid.
    bool finished = true;
    try {
        TDataTable& table = *grid.table;
        const TTheme& theme = Services().Theme();
        const bool icons = grid.IconsApply();
        // ImagesFolder creates <fileName>_images; an empty result turns pictures off below, even
        // when icons apply.
        const std::string images = icons ? grid.ImagesFolder(fileName) : std::string();
        // Only the folder's last path component goes into IMG SRC, so the links are relative to
        // the page's own folder.
        const std::string imagesName = TFilePaths::ToText(TFilePaths::ToPath(images).filename());
        if (withTitles && header != nullptr && !header->empty()) {
            out.Add(TableStart(theme.panelHeaderColor));
            for (const std::string& line : *header) {
                out.Add("<TR>");
                out.Add("<TH ALIGN=LEFT" +
                        Style(Declaration(theme.panelHeaderFont, theme.panelHeaderFontColor)) +
                        ">" + Escape(line) + "</TH>");
                out.Add("</TR>");
            }
            out.Add("</TABLE>");
        }
        // Tag 1 is the view that ViewLabel calls "Baseline". It takes the baseline font, color and
        // background, and every other tag takes the current-view ones.
        const bool baselineView = grid.tag == 1;
        const TFont& viewFont = baselineView ? theme.baselineViewFont : theme.currentViewFont;
        const TColor viewFontColor =
            baselineView ? theme.baselineViewFontColor : theme.currentViewFontColor;
        out.Add(TableStart(baselineView ? theme.baselineViewColor : theme.currentViewColor));
        const std::vector<TGridColumn> columns = grid.WrittenColumns();
        if (withTitles) {
            out.Add("<TR>");
            for (const TGridColumn& column : columns) {
                out.Add("<TH BGCOLOR=#c0c0c0 ALIGN=LEFT" +
                        Style(Declaration(viewFont, viewFontColor, true)) + ">" +
                        Escape(column.title) + "</TH>");
            }
            out.Add("</TR>");
        }
        // The cell starts differ only by row kind and marking, so they are made once:
        // [baseline row][modified cell] in the modified-items grid, [0][0] elsewhere.
        const bool modifiedGrid = grid.name == "dbGridModified";
        std::string starts[2][2];
        for (const int baselineRow : {0, 1}) {
            for (const int changed : {0, 1}) {
                if (modifiedGrid) {
                    const TFont& font =
                        baselineRow ? theme.baselineViewFont : theme.currentViewFont;
                    // A changed cell takes the modified-item color in either row kind, while the
                    // background still follows the row kind; so [1][1] is a baseline background
                    // with the modified color.
                    const TColor color = changed       ? theme.modifiedItemColor
                                         : baselineRow ? theme.baselineViewFontColor
                                                       : theme.currentViewFontColor;
                    starts[baselineRow][changed] =
                        "<TD BGCOLOR=" +
                        TThemeTexts::ColorToHtml(baselineRow ? theme.baselineViewColor
                                                             : theme.currentViewColor) +
                        Style(Declaration(font, color)) + ">";
                } else {
                    starts[baselineRow][changed] =
                        "<TD" + Style(Declaration(viewFont, viewFontColor)) + ">";
                }
            }
        }
        // May return null; each row steps it only when it is present.
        TProgressAction* row = TTextWriter::AddExportRow(progress, grid, header);
        // FindField gives a negative index for an absent field. fBaseline and fModified are tested
        // before use, and fIcon is used only when icons apply, which requires imageIndex to exist.
        const int fIcon = table.FindField("imageIndex");
        const int fBaseline = table.FindField("isBaseline");
        const int fModified = table.FindField("modifiedFields");
        std::map<int, std::string> iconTags; // each icon's picture once per page
        // Reused escape buffer; escaped may point into it, but only until the next cell.
        std::string line;
        for (int position = 0; position < table.RecordCount(); ++position) {
            // Polled before each row. A cancel ends this grid with the rows written so far, and
            // the closing table tag still follows.
            if (progress != nullptr && progress->CancelRequested()) {
                finished = false;
                break;
            }
            const TDataTable::TCell* cells = table.CellsAt(position);
            const std::string* iconTag = nullptr;
            // Only a non-null, positive icon index gets a picture.
            if (icons && !images.empty() && !cells[fIcon].IsNull() && cells[fIcon].Integer() > 0) {
                const int index = cells[fIcon].Integer();
                auto it = iconTags.find(index);
                if (it == iconTags.end()) {
                    // The picture's name is the cell's display text plus .jpg; for example, text
                    // "7" gives 7.jpg in the images folder.
                    const std::string picture = table.CellText(fIcon, cells[fIcon]) + ".jpg";
                    const std::string file = TFilePaths::ToText(TFilePaths::ToPath(images) /
                                                                TFilePaths::ToPath(picture));
                    std::string tag;
                    // A failed conversion caches an empty tag, so that icon is not tried again and
                    // shows nothing in later rows.
                    if (TIconPictures::IconToJpeg(index, file)) {
                        // Relative to the page, so the page and its pictures move together.
                        tag = "<IMG SRC=\"";
                        TPercentEncoding::Append(tag, imagesName, TUrlPart::Segment);
                        tag += '/';
                        TPercentEncoding::Append(tag, picture, TUrlPart::Segment);
                        tag += "\" ALT=\"Icon Image\"> ";
                    }
                    it = iconTags.emplace(index, std::move(tag)).first;
                }
                iconTag = &it->second;
            }
            // The baseline row kind exists only in the modified grid; a null or missing flag
            // counts as a current row.
            const bool baselineRow = modifiedGrid && fBaseline >= 0 && !cells[fBaseline].IsNull() &&
                                     cells[fBaseline].Boolean();
            std::vector<std::string> changed;
            if (modifiedGrid && fModified >= 0) {
                // modifiedFields holds field names split by ';', and a data cell is marked when
                // its field's name matches one of them, ignoring case.
                changed = TTextUtilities::Split(table.CellText(fModified, cells[fModified]), ';');
            }
            out.Add("<TR>");
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const int f = columns[c].field;
                const bool isChanged =
                    modifiedGrid &&
                    std::any_of(changed.begin(), changed.end(), [&](const std::string& name) {
                        return TTextUtilities::SameText(name, table.Field(f).name);
                    });
                // Most texts hold no markup characters and go out as they are.
                const std::string text = table.CellText(f, cells[f]);
                std::string_view escaped = text;
                // Only text that Changes reports is escaped into the shared buffer, so a plain
                // cell costs no copy.
                if (TMarkupEscaper::kHtml.Changes(text)) {
                    line.clear();
                    TMarkupEscaper::kHtml.Append(line, text);
                    escaped = line;
                }
                // One line per cell: the chosen opening tag, the icon tag in the first column
                // only, the text and the closing tag.
                out.AddJoined({starts[baselineRow ? 1 : 0][isChanged ? 1 : 0],
                               c == 0 && iconTag != nullptr ? *iconTag : std::string_view(),
                               escaped, "</TD>"});
            }
            out.Add("</TR>");
            if (row != nullptr) {
                row->Step();
            }
        }
        out.Add("</TABLE>");
    } catch (...) {
        // The grid stops here; the export goes on with the next one, and fails.
        TExceptionHandler::HandleCurrent();
        finished = false;
    }
    return finished;
}

namespace {

// A browser's tab names the page by the report's first header line, else by the file.
std::string PageTitle(const std::vector<TLines>& headers, const std::string& fileName) {
    // Scans the header blocks in order and takes the first non-blank first line, trimmed: headers
    // {{}, {"  Scan A "}} give "Scan A". With none, the file name is used, without folder or
    // extension.
    for (const TLines& header : headers) {
        if (!header.empty()) {
            const std::string_view line = TTextUtilities::Trim(header.front());
            if (!line.empty()) {
                return std::string(line);
            }
        }
    }
    return TFilePaths::ToText(TFilePaths::ToPath(fileName).stem());
}

} // namespace

bool THtmlWriter::ExportHtml(const std::vector<TGridView>& grids,
                             const std::vector<TLines>& headers, TProgress* progress, bool append,
                             const std::string& fileName) {
    const std::string action = "saving to file: " + fileName;
    try {
        LogRecord("Start: " + action);
        std::error_code ec;
        const std::filesystem::path path = TFilePaths::ToPath(fileName);
        // Appending to a missing or zero-length file starts a fresh page instead.
        const bool extend =
            append && std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0;
        // Opened before the old text is read; the old page is read from fileName itself, which the
        // temporary file replaces only at Commit.
        TLinesFile lines(fileName);
        if (extend) {
            // The earlier parts byte for byte, without trailing empty lines and the closing
            // tag when it is the last line.
            std::string old = TLinesFile::ReadText(fileName);
            // Trims trailing CR and LF, so "...</HTML>\r\n\r\n" ends at "</HTML>", and text made
            // only of line breaks becomes empty.
            const std::size_t end = old.find_last_not_of("\r\n");
            old.resize(end == std::string::npos ? 0 : end + 1);
            const std::size_t last = old.find_last_of('\n') + 1; // 0 when there is one line
            // The last line is dropped only when it is exactly </HTML>, ignoring case; a page that
            // ends otherwise keeps all of its text.
            if (TTextUtilities::SameText(std::string_view(old).substr(last), "</HTML>")) {
                old.resize(last);
            }
            lines.AddText(old);
            // Ends the copied text with a line break, so the separator starts on a line of its
            // own.
            if (!old.empty() && old.back() != '\n') {
                lines.AddText("\r\n");
            }
            for (const char* line : {"<HR>", "<BR>", "<BR>"}) {
                lines.Add(line);
            }
        } else {
            // The page says how its text is encoded, so names outside ASCII show as they are.
            lines.Add("<HTML>");
            lines.Add("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">");
            // The title text is escaped like every other machine text on the page.
            lines.Add("<TITLE>" + Escape(PageTitle(headers, fileName)) + "</TITLE>");
        }
        const TTheme& theme = Services().Theme();
        // Only the first header block makes the page header; headers[g + 1] belongs to grid g.
        if (!headers.empty() && !headers[0].empty()) {
            lines.Add(TableStart(theme.panelHeaderColor));
            lines.Add("<TR>");
            lines.Add("<TH ALIGN=LEFT BGCOLOR=" + TThemeTexts::ColorToHtml(theme.panelHeaderColor) +
                      Style(Declaration(theme.panelHeaderFont, theme.panelHeaderFontColor)) + ">");
            for (const std::string& line : headers[0]) {
                lines.Add(Escape(line) + "<BR>");
            }
            for (const char* line : {"</TH>", "</TR>", "</TABLE>", "<BR>", "<BR>"}) {
                lines.Add(line);
            }
        }
        bool result = true;
        for (std::size_t g = 0; g < grids.size(); ++g) {
            // Checked with IsCancelled between grids, while WriteGridHtml polls CancelRequested on
            // each row.
            if (progress != nullptr && progress->IsCancelled()) {
                result = false;
                break;
            }
            const TLines* header = g + 1 < headers.size() ? &headers[g + 1] : nullptr;
            // WriteGridHtml is called before the &&, so every grid is written even after one
            // fails, and result ends false if any grid failed.
            result = WriteGridHtml(lines, grids[g], progress, fileName, header, true) && result;
            lines.Add("<BR>");
            lines.Add("<BR>");
        }
        // The closing tag and Commit run after a cancel too, so a cancelled export still replaces
        // the file with the grids written so far.
        lines.Add("</HTML>");
        lines.Commit();
        LogRecord("End: " + action);
        return result;
    } catch (...) {
        // An exception before Commit leaves lines uncommitted, and its destructor then removes the
        // temporary file.
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
