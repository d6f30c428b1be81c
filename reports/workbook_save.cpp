/*
 * Writes a TWorkbook as an Office Open XML spreadsheet package: TWorkbook::Save creates a
 * temporary file, TWorkbookSave fills it part by part through TZipWriter, and the finished file is
 * renamed over the target. Sheets go first; while their rows are written, each cell text gets its
 * shared-string number and each picture file is read and deduplicated. So the media, shared
 * strings, styles, workbook, relations and content types can only follow once every sheet is done.
 * Cells name their style as look index + 2, matching the cell formats StylesXml builds. Large
 * parts reach the package in chunks through Flush rather than as one string.
 */
#include "reports/excel_utilities.h"

#include "base/application_log.h"
#include "platform/file_paths.h"
#include "reports/zip_writer.h"
#include "values/markup_escaper.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace driftscope {
namespace {

// Removes a temporary file unless it was given its final name.
class TTemporaryFile {
public:
    explicit TTemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    // Removal errors go into a local error_code and are dropped, so the destructor does not throw,
    // even while an exception from the save is unwinding.
    ~TTemporaryFile() {
        if (!kept_) {
            std::error_code ec;
            std::filesystem::remove(path_, ec);
        }
    }
    // Call only after the file has its final name; until then, any exception leaves kept_ false
    // and the file is removed.
    void Keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    bool kept_ = false;
};

// The shared strings of a workbook being saved: each distinct cell text once, numbered in
// the order first met. The texts stay where the sheets hold them: the table keeps views of
// them and an open-addressed index of their numbers, a few bytes a text.
class TSharedStrings {
public:
    // Returns the text's number, counting from 0 in first-seen order; a repeated text gets its old
    // number back. Example: "a", "b", "a" give 0, 1, 0, leaving Count() at 3 and Texts() with two
    // entries.
    std::size_t Number(std::string_view text) {
        // Counted on every call, repeats included, so Count() is the number of cell references,
        // not of distinct texts.
        ++count_;
        // Keeps the table at most half full, counting the text about to be added, so a free slot
        // exists and the probe loop below ends; the first call grows the empty table to 1024
        // slots.
        if (slots_.size() < 2 * (texts_.size() + 1)) {
            Grow();
        }
        // Slot counts are powers of two (1024, then doubling), so masking the hash gives an index
        // in range.
        const std::size_t mask = slots_.size() - 1;
        // Linear probing: start at the hash's slot and step one slot at a time, wrapping at the
        // end, until a free slot or an equal text turns up.
        for (std::size_t i = Hash(text) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) {
                // Only the view is stored; the text must stay alive in its sheet until the shared
                // strings part is written.
                texts_.push_back(text);
                // Stored as number + 1 so that 0 still means a free slot.
                slots_[i] = static_cast<std::uint32_t>(texts_.size());
                return texts_.size() - 1;
            }
            if (texts_[slot - 1] == text) {
                return slot - 1;
            }
        }
    }
    const std::vector<std::string_view>& Texts() const { return texts_; }
    // How many cells refer to the table.
    std::size_t Count() const { return count_; }

private:
    static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }
    void Grow() {
        // Doubles the slot count (at least 1024) and reinserts every text by its hash, since a
        // text's slot depends on the mask; the numbers themselves do not change.
        std::vector<std::uint32_t> slots(std::max<std::size_t>(slots_.size() * 2, 1024), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t n = 0; n < texts_.size(); ++n) {
            std::size_t i = Hash(texts_[n]) & mask;
            while (slots[i] != 0) {
                i = (i + 1) & mask;
            }
            slots[i] = static_cast<std::uint32_t>(n + 1);
        }
        slots_ = std::move(slots);
    }

    std::vector<std::string_view> texts_;
    std::vector<std::uint32_t> slots_; // 0: free, else a text's number + 1
    std::size_t count_ = 0;
};

// The look used for width fitting when a cell has no look of its own.
const TCellLook kDefaultLook;

// The most rows and columns a worksheet holds; ExtentOf refuses sheets that reach past them.
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxColumns = 16384;
// English metric units per pixel: 914400 to the inch at 96 pixels to the inch, used for picture
// offsets and sizes.
constexpr std::size_t kEmuPerPixel = 9525;
constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelationsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

void AppendNumber(std::string& out, std::size_t value) {
    // 24 bytes hold the 20 digits of the largest 64-bit value, so to_chars has room for any
    // size_t.
    char digits[24];
    const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, end);
}

// "A1", "AB12": the cell's name from its row and column counted from 1.
void AppendCellName(std::string& out, std::size_t row, std::size_t column) {
    // Four letters are room enough: the last column, 16384, takes three.
    char letters[4];
    int n = 0;
    // Bijective base 26: letters A..Z stand for 1..26 and there is no zero digit, hence the - 1 at
    // each step. Example, column 28: 27 % 26 = 1 gives B, then (28 - 1) / 26 = 1 gives A; letters
    // come out last first and are reversed below into "AB".
    for (std::size_t c = column; c > 0; c = (c - 1) / 26) {
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    }
    while (n > 0) {
        out.push_back(letters[--n]);
    }
    AppendNumber(out, row);
}

// Spaces at either end of a cell's text are lost unless the XML says to keep them.
bool KeepsSpaces(std::string_view text) {
    // Space, tab, line feed and carriage return at either end all count as spaces the reader would
    // drop.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (space(text.front()) || space(text.back()));
}

// A cell text as the XML of a string: escaped for the format (AppendCellText), then for XML.
void AppendStringXml(std::string& xml, std::string_view value, std::string& text) {
    // `text` is a scratch buffer passed in by the caller and reused, so each string does not need
    // a fresh allocation.
    text.clear();
    TWorkbook::AppendCellText(text, value);
    xml += "<t";
    // Decided on the escaped text, since that is what stands between the tags.
    if (KeepsSpaces(text)) {
        xml += " xml:space=\"preserve\"";
    }
    xml += '>';
    TMarkupEscaper::kXmlText.Append(xml, text);
    xml += "</t>";
}

// A width in characters as the spreadsheet stores it: whole pixels of the default font
// (7 a digit, 5 of padding), in 1/256 steps.
std::string ColumnWidth(double characters) {
    // Example, 10 characters: 70 + 0.5 floors to 70 pixels, plus 5 gives 75; 75 / 7 * 256 =
    // 2742.86 floors to 2742, and 2742 / 256 = 10.7109375 is the stored width.
    const double pixels = std::floor(characters * 7.0 + 0.5) + 5.0;
    const double stored = std::floor(pixels / 7.0 * 256.0) / 256.0;
    char text[32];
    // %.10g drops trailing zeros, so whole widths come out without a fraction.
    std::snprintf(text, sizeof text, "%.10g", stored);
    return text;
}

std::string RgbText(TColor color) {
    // The resolved color's low byte is written as the first of the three hex pairs, after the FF
    // alpha; example 0x0000FF becomes "FFFF0000".
    const TColor c = TTheme::ResolveColor(color);
    char text[16];
    std::snprintf(text, sizeof text, "FF%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// The styles part: style 0 is the default cell, 1 the plain left-aligned cell, and style
// 2 + i the look `i`.
std::string StylesXml(const std::vector<TCellLook>& looks) {
    // Font 0 is the default font that styles 0 and 1 use; each look's font is appended after it,
    // and identical fonts share one entry.
    std::vector<std::string> fonts = {"<font><sz val=\"11\"/><color rgb=\"FF000000\"/>"
                                      "<name val=\"Calibri\"/><family val=\"2\"/></font>"};
    // Fills 0 and 1 are fixed entries; solid fills of looks are added from index 2, and looks
    // without a fill use fill 0.
    std::vector<std::string> fills = {"<fill><patternFill patternType=\"none\"/></fill>",
                                      "<fill><patternFill patternType=\"gray125\"/></fill>"};
    // Returns the index of an equal entry, adding the item when there is none, so looks with the
    // same font text or background share one entry.
    const auto indexOf = [](std::vector<std::string>& list, std::string item) {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) {
            return static_cast<std::size_t>(it - list.begin());
        }
        list.push_back(std::move(item));
        return list.size() - 1;
    };
    // The two fixed cell formats: 0 the default and 1 left aligned; WriteSheetRows writes look +
    // 2, so a cell without a look (-1) gets 1.
    std::string xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                      "applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf>";
    for (const TCellLook& look : looks) {
        std::string font = "<font>";
        font += look.bold ? "<b/>" : "";
        font += look.italic ? "<i/>" : "";
        font += look.strikeOut ? "<strike/>" : "";
        font += look.underline ? "<u/>" : "";
        font += "<sz val=\"" + std::to_string(look.size) + "\"/><color rgb=\"" +
                RgbText(look.fontColor) + "\"/><name val=\"";
        TMarkupEscaper::kXmlAttribute.Append(font, look.face.empty() ? std::string_view("Calibri")
                                                                     : look.face);
        font += "\"/><family val=\"2\"/></font>";
        std::size_t fill = 0;
        if (look.filled) {
            fill = indexOf(fills, "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
                                      RgbText(look.background) +
                                      "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
        }
        // Every look gets a cell format of its own even when it equals another's, so look i always
        // sits at 2 + i.
        xfs += "<xf numFmtId=\"0\" fontId=\"" + std::to_string(indexOf(fonts, font)) +
               "\" fillId=\"" + std::to_string(fill) +
               "\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" "
               "applyAlignment=\"1\"><alignment horizontal=\"left\"";
        if (look.indent > 0) {
            xfs += " indent=\"" + std::to_string(look.indent) + "\"";
        }
        xfs += "/></xf>";
    }
    std::string xml(kXmlDeclaration);
    // The counts are taken after the loop, once every look's font and fill has been added.
    xml += "<styleSheet xmlns=\"" + std::string(kMainNamespace) + "\"><fonts count=\"" +
           std::to_string(fonts.size()) + "\">";
    for (const std::string& font : fonts) {
        xml += font;
    }
    xml += "</fonts><fills count=\"" + std::to_string(fills.size()) + "\">";
    for (const std::string& fill : fills) {
        xml += fill;
    }
    // The cellXfs count is the number of looks plus the two fixed formats ahead of them.
    xml += "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
           "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
           std::to_string(looks.size() + 2) + "\">" + xfs +
           "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
           "builtinId=\"0\"/></cellStyles></styleSheet>";
    return xml;
}

} // namespace

// Saves a workbook as an Office Open XML package, one step per part of the package: each
// worksheet with its drawing, the pictures, the shared strings, the styles, and the
// workbook with the package's relations and content types. Large parts are written to the
// package as they grow.
class TWorkbookSave {
public:
    TWorkbookSave(const TWorkbook& book, const std::string& fileName,
                  const std::filesystem::path& package);
    void Write();

private:
    using TSlot = TWorksheet::TSlot;
    using TPicture = TWorksheet::TPicture;
    // The pictures a sheet can show, each with the number of its relation in the sheet's
    // drawing, and the pictures those relations name (indexes in media_).
    struct TSheetPictures {
        // Each placed picture with its relation number in the sheet's drawing: 1 for the first
        // distinct picture, and so on.
        std::vector<std::pair<const TPicture*, int>> placed;
        // The media_ index that relation i + 1 names, in the order the pictures were first placed.
        std::vector<int> media;
    };
    // The used range and the fitted column widths of a sheet, from one pass over its cells.
    struct TSheetExtent {
        // Rows and columns count from 1; lastRow 0 means no written cell, and firstColumn starts
        // at the largest column so that min finds the first one used.
        std::size_t firstRow = 0;
        std::size_t lastRow = 0;
        std::size_t firstColumn = kMaxColumns;
        std::size_t lastColumn = 0;
        // Fitted width in characters per column counted from 0; a 0 where no text was measured
        // leaves that column at the default width.
        std::vector<double> widths;
    };

    // A cell is written when it has a text or a look of its own.
    static bool Written(const TSlot& slot) {
        return (slot.hasValue && slot.length > 0) || slot.look >= 0;
    }
    // The index of a picture file's bytes in media_; -1 when it is no readable picture.
    int MediaOf(const std::string& file);
    TSheetPictures PicturesOf(const TWorksheet* sheet);
    TSheetExtent ExtentOf(std::size_t s);
    void WriteSheet(std::size_t s, bool withDrawing);
    void WriteSheetRows(std::size_t s);
    void WriteDrawing(std::size_t s, const TSheetPictures& pictures);
    void WriteMedia();
    void WriteSharedStrings();
    // The workbook part lists the sheets by their names, its relations name their parts, and
    // the content types name every part's type.
    std::string WorkbookXml() const;
    std::string WorkbookRelationsXml() const;
    std::string ContentTypesXml() const;
    static std::string PackageRelationsXml();
    // Hands the part's text so far to the package once it has grown (or `always`).
    void Flush(bool always);

    const TWorkbook& book_;
    // A reference to the caller's name, used only in messages; the caller's string must outlive
    // the save.
    const std::string& fileName_;
    // Writes into the package file at the given path; parts appear in the order Write adds them.
    TZipWriter zip_;
    // The sheets to write: none stands for the empty sheet of a workbook without sheets.
    std::vector<const TWorksheet*> sheets_;
    // Sheet names in the order of sheets_, written into the workbook part.
    std::vector<std::string> names_;
    // Every picture file is read once; pictures equal in content are stored once.
    std::vector<std::string> media_;
    std::map<std::string, int> mediaOfFile_;    // -1: not a readable picture
    std::map<std::string, int> mediaOfContent_; // picture bytes to their index in media_
    // Cell texts go through the shared strings, which every reader unescapes alike.
    TSharedStrings strings_;
    // Drawing number of each sheet, handed out in the order sheets with pictures are written.
    std::vector<int> drawingOfSheet_; // 0: the sheet has no drawing
    int drawings_ = 0;
    // The last drawing object id handed out; it is never reset, so ids stay distinct across all
    // drawings of the workbook.
    int pictureId_ = 1;
    std::string xml_; // the text of the part being written, not yet in the package
};

TWorkbookSave::TWorkbookSave(const TWorkbook& book, const std::string& fileName,
                             const std::filesystem::path& package)
    : book_(book), fileName_(fileName), zip_(package), names_(book.SavedSheetNames()) {
    for (const auto& sheet : book.sheets_) {
        sheets_.push_back(sheet.get());
    }
    // A workbook has at least one sheet: an empty one when nothing was added.
    if (sheets_.empty()) {
        sheets_.push_back(nullptr);
        names_.emplace_back("Sheet1");
    }
    // Sized after the empty sheet may have been added, so every sheet index has an entry.
    drawingOfSheet_.assign(sheets_.size(), 0);
}

// Order matters: sheets number their cell texts and collect their pictures as they are written,
// and WriteDrawing fills drawingOfSheet_. So the media, shared strings and content types come
// after every sheet. An exception from any step leaves the package unfinished, and Save's
// TTemporaryFile removes it.
void TWorkbookSave::Write() {
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        const TSheetPictures pictures = PicturesOf(sheets_[s]);
        // The sheet part refers to a drawing only when some picture was placed; the drawing itself
        // is written right after the sheet.
        WriteSheet(s, !pictures.placed.empty());
        if (!pictures.placed.empty()) {
            WriteDrawing(s, pictures);
        }
    }
    WriteMedia();
    WriteSharedStrings();
    zip_.AddPart("xl/styles.xml", StylesXml(book_.looks_));
    zip_.AddPart("xl/workbook.xml", WorkbookXml());
    zip_.AddPart("xl/_rels/workbook.xml.rels", WorkbookRelationsXml());
    zip_.AddPart("[Content_Types].xml", ContentTypesXml());
    zip_.AddPart("_rels/.rels", PackageRelationsXml());
    zip_.Close();
}

void TWorkbookSave::Flush(bool always) {
    // Hands the text over once it reaches 256 KiB (1 << 18 bytes), which bounds memory on large
    // sheets; each part ends with Flush(true), so nothing is left over before EndPart.
    if (always || xml_.size() >= (1 << 18)) {
        zip_.Write(xml_);
        xml_.clear();
    }
}

int TWorkbookSave::MediaOf(const std::string& file) {
    // Looked up by file name first, so a file placed many times is read and checked once; a
    // failure is cached as -1 as well.
    const auto known = mediaOfFile_.find(file);
    if (known != mediaOfFile_.end()) {
        return known->second;
    }
    std::ifstream in(TFilePaths::ToPath(file), std::ios::binary);
    // Reads the whole file. A file that cannot be opened yields no bytes and a stream that is
    // neither good nor at its end, which leads to -1.
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    int index = -1;
    if (in.good() || in.eof()) {
        // Only files longer than three bytes whose first three bytes match this signature are
        // taken, which fits the .jpeg part names and the image/jpeg content type.
        if (bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) {
            // Keyed by the bytes themselves, so two files with equal content share one index;
            // media_ keeps a copy of the key.
            const auto [it, added] =
                mediaOfContent_.emplace(std::move(bytes), static_cast<int>(media_.size()));
            if (added) {
                media_.push_back(it->first);
            }
            index = it->second;
        }
    }
    mediaOfFile_.emplace(file, index);
    return index;
}

TWorkbookSave::TSheetPictures TWorkbookSave::PicturesOf(const TWorksheet* sheet) {
    TSheetPictures pictures;
    if (sheet == nullptr) {
        return pictures;
    }
    // Media index of each of the sheet's files; a picture's file field indexes this list.
    std::vector<int> mediaOfSheetFile;
    for (const std::string& file : sheet->files_) {
        mediaOfSheetFile.push_back(MediaOf(file));
    }
    int failedPictures = 0;
    // Relation number for each media index, 0 while this sheet has not used that picture yet.
    std::vector<int> relationOfMedia;
    for (const TPicture& p : sheet->pictures_) {
        const int m = mediaOfSheetFile[p.file];
        if (m < 0) {
            ++failedPictures;
            continue;
        }
        if (relationOfMedia.size() <= static_cast<std::size_t>(m)) {
            relationOfMedia.resize(static_cast<std::size_t>(m) + 1, 0);
        }
        // Example: pictures using media 3, 3 and 5 give media [3, 5] and relations 1, 1, 2, so the
        // drawing names each distinct picture once.
        if (relationOfMedia[static_cast<std::size_t>(m)] == 0) {
            pictures.media.push_back(m);
            relationOfMedia[static_cast<std::size_t>(m)] = static_cast<int>(pictures.media.size());
        }
        pictures.placed.emplace_back(&p, relationOfMedia[static_cast<std::size_t>(m)]);
    }
    // One log line per sheet with the count, and the save goes on without those pictures.
    if (failedPictures > 0) {
        // The cells keep their text; the pictures that could not be read are left out.
        LogRecord("ERROR: " + std::to_string(failedPictures) +
                      " picture(s) could not be added to " + fileName_,
                  true);
    }
    return pictures;
}

TWorkbookSave::TSheetExtent TWorkbookSave::ExtentOf(std::size_t s) {
    TSheetExtent extent;
    // The empty placeholder sheet has no cells, so its extent stays at lastRow 0.
    if (sheets_[s] == nullptr) {
        return extent;
    }
    const auto& rows = sheets_[s]->rows_;
    const std::string_view sheetText = sheets_[s]->text_;
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const TSlot& slot = cells[c];
            if (!Written(slot)) {
                continue;
            }
            // Rows are scanned in order, so the first written cell found fixes firstRow.
            if (extent.lastRow == 0) {
                extent.firstRow = r + 1;
            }
            extent.lastRow = r + 1;
            extent.firstColumn = std::min(extent.firstColumn, c + 1);
            extent.lastColumn = std::max(extent.lastColumn, c + 1);
            if (slot.hasValue && slot.length > 0) {
                text.clear();
                // The width is measured on the text as the cell will show it, after
                // AppendCellText.
                TWorkbook::AppendCellText(text, sheetText.substr(slot.offset, slot.length));
                // Fitting the width: characters scaled by the font's size, and the indent.
                const TCellLook& look = slot.look < 0 ? kDefaultLook : book_.looks_[slot.look];
                std::vector<double>& widths = extent.widths;
                if (widths.size() <= c) {
                    widths.resize(c + 1, 0.0);
                }
                // Example: 10 characters at size 11 with no indent give 10 * 1 * 1.1 + 1 = 12; at
                // size 22 they give 23; each indent level adds 2.
                widths[c] =
                    std::max(widths[c], static_cast<double>(TTextUtilities::CharCount(text)) *
                                                look.size / 11.0 * 1.1 +
                                            1.0 + 2.0 * look.indent);
            }
        }
    }
    // Checked after the whole scan and before the sheet's rows are written; the exception leaves
    // through Save, whose TTemporaryFile then removes the unfinished package.
    if (extent.lastRow > kMaxRows || extent.lastColumn > kMaxColumns) {
        throw std::runtime_error("Unable to write a cell of \"" + names_[s] + "\" in " + fileName_ +
                                 ": the sheet holds at most " + std::to_string(kMaxRows) +
                                 " rows and " + std::to_string(kMaxColumns) + " columns");
    }
    return extent;
}

void TWorkbookSave::WriteSheet(std::size_t s, bool withDrawing) {
    // Parts are named by the sheet's position, sheet1.xml for the first, as WorkbookRelationsXml
    // and ContentTypesXml expect.
    zip_.BeginPart("xl/worksheets/sheet" + std::to_string(s + 1) + ".xml");
    xml_ = kXmlDeclaration;
    xml_ += "<worksheet xmlns=\"" + std::string(kMainNamespace) + "\" xmlns:r=\"" +
            std::string(kRelationsNamespace) + "\">";
    const TSheetExtent extent = ExtentOf(s);
    xml_ += "<dimension ref=\"";
    // A sheet without written cells still gets a range; "A1" is used.
    if (extent.lastRow == 0) {
        xml_ += "A1";
    } else {
        AppendCellName(xml_, extent.firstRow, extent.firstColumn);
        // A single cell is named alone, as "B2"; a larger range is named by its corners, as
        // "B2:D9".
        if (extent.lastRow != extent.firstRow || extent.lastColumn != extent.firstColumn) {
            xml_ += ':';
            AppendCellName(xml_, extent.lastRow, extent.lastColumn);
        }
    }
    xml_ += "\"/><sheetViews><sheetView showGridLines=\"0\"";
    // The first sheet is the selected tab, in line with activeTab 0 in the workbook part.
    if (s == 0) {
        xml_ += " tabSelected=\"1\"";
    }
    xml_ += " workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    bool anyWidth = false;
    for (std::size_t c = 0; c < extent.widths.size(); ++c) {
        if (extent.widths[c] <= 0) {
            continue;
        }
        // <cols> is opened only once some column has a width, so a sheet without widths writes no
        // empty element.
        xml_ += anyWidth ? "" : "<cols>";
        anyWidth = true;
        const std::string column = std::to_string(c + 1);
        xml_ += "<col min=\"" + column + "\" max=\"" + column + "\" width=\"" +
                ColumnWidth(std::min(255.0, extent.widths[c])) + "\" customWidth=\"1\"/>";
    }
    xml_ += anyWidth ? "</cols>" : "";
    WriteSheetRows(s);
    xml_ += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
            "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
    if (withDrawing) {
        // rId1 is the sheet's only relation, the one WriteDrawing writes into the sheet's
        // relations part.
        xml_ += "<drawing r:id=\"rId1\"/>";
    }
    xml_ += "</worksheet>";
    Flush(true);
    zip_.EndPart();
}

void TWorkbookSave::WriteSheetRows(std::size_t s) {
    xml_ += "<sheetData>";
    if (sheets_[s] != nullptr) {
        const auto& rows = sheets_[s]->rows_;
        const std::string_view sheetText = sheets_[s]->text_;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r];
            // Rows without a written cell are left out; the explicit r attribute keeps the
            // remaining rows at their own numbers.
            if (std::none_of(cells.begin(), cells.end(), Written)) {
                continue;
            }
            xml_ += "<row r=\"";
            AppendNumber(xml_, r + 1);
            xml_ += "\">";
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const TSlot& slot = cells[c];
                if (!Written(slot)) {
                    continue;
                }
                xml_ += "<c r=\"";
                AppendCellName(xml_, r + 1, c + 1);
                xml_ += "\" s=\"";
                // Style 1 is the plain left-aligned cell; each look follows.
                AppendNumber(xml_, static_cast<std::size_t>(slot.look + 2));
                if (slot.hasValue && slot.length > 0) {
                    xml_ += "\" t=\"s\"><v>";
                    // The number is assigned here, in the order cells are met across the sheets,
                    // which is the order WriteSharedStrings lists the texts.
                    AppendNumber(xml_, strings_.Number(sheetText.substr(slot.offset, slot.length)));
                    xml_ += "</v></c>";
                } else {
                    // A cell with a look but no text becomes an empty styled cell.
                    xml_ += "\"/>";
                }
            }
            xml_ += "</row>";
            // Checked once per row, so the package receives whole rows.
            Flush(false);
        }
    }
    xml_ += "</sheetData>";
}

void TWorkbookSave::WriteDrawing(std::size_t s, const TSheetPictures& pictures) {
    // Drawings are numbered 1, 2, ... in the order sheets with pictures are written, apart from
    // sheet numbers: if only sheet 3 has pictures, its drawing is drawing1.
    drawingOfSheet_[s] = ++drawings_;
    const std::string drawing = std::to_string(drawings_);
    // The sheet's relations part holds a single relation, rId1, to its drawing.
    zip_.AddPart("xl/worksheets/_rels/sheet" + std::to_string(s + 1) + ".xml.rels",
                 std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                     std::string(kPackageRelationsNamespace) +
                     "\"><Relationship Id=\"rId1\" Type=\"" + std::string(kRelationsNamespace) +
                     "/drawing\" Target=\"../drawings/drawing" + drawing +
                     ".xml\"/></Relationships>");
    std::string relations = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                            std::string(kPackageRelationsNamespace) + "\">";
    // Relation rId(i + 1) names media index pictures.media[i], the file WriteMedia writes as
    // image(index + 1).jpeg.
    for (std::size_t i = 0; i < pictures.media.size(); ++i) {
        relations += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" +
                     std::string(kRelationsNamespace) + "/image\" Target=\"../media/image" +
                     std::to_string(pictures.media[i] + 1) + ".jpeg\"/>";
    }
    relations += "</Relationships>";
    zip_.AddPart("xl/drawings/_rels/drawing" + drawing + ".xml.rels", relations);

    // Each picture sits at its cell's top left plus its offset, at its own size.
    zip_.BeginPart("xl/drawings/drawing" + drawing + ".xml");
    xml_ = kXmlDeclaration;
    xml_ += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
            "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
            "2006/main\" xmlns:r=\"" +
            std::string(kRelationsNamespace) + "\">";
    for (const auto& [p, relation] : pictures.placed) {
        xml_ += "<xdr:oneCellAnchor><xdr:from><xdr:col>";
        // Picture rows and columns count from 1, the anchor's from 0; only the top offset moves a
        // picture inside its cell, and the column offset stays 0.
        AppendNumber(xml_, static_cast<std::size_t>(p->column - 1));
        xml_ += "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>";
        AppendNumber(xml_, static_cast<std::size_t>(p->row - 1));
        xml_ += "</xdr:row><xdr:rowOff>";
        // Negative offsets and sizes are written as 0; pixels times 9525 give the units, so 100
        // pixels become 952500.
        AppendNumber(xml_, static_cast<std::size_t>(std::max(0, p->top)) * kEmuPerPixel);
        xml_ += "</xdr:rowOff></xdr:from><xdr:ext cx=\"";
        AppendNumber(xml_, static_cast<std::size_t>(std::max(0, p->width)) * kEmuPerPixel);
        xml_ += "\" cy=\"";
        AppendNumber(xml_, static_cast<std::size_t>(std::max(0, p->height)) * kEmuPerPixel);
        xml_ += "\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"";
        // The first picture of the workbook gets id 2 and the name "Picture 1"; later pictures
        // count on from there.
        AppendNumber(xml_, static_cast<std::size_t>(++pictureId_));
        xml_ += "\" name=\"Picture ";
        AppendNumber(xml_, static_cast<std::size_t>(pictureId_ - 1));
        xml_ += "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr>"
                "</xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId";
        AppendNumber(xml_, static_cast<std::size_t>(relation));
        xml_ += "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>"
                "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>"
                "<xdr:clientData/></xdr:oneCellAnchor>";
        Flush(false);
    }
    xml_ += "</xdr:wsDr>";
    Flush(true);
    zip_.EndPart();
}

void TWorkbookSave::WriteMedia() {
    // Runs after every sheet, when media_ holds every distinct picture that any drawing names.
    for (std::size_t m = 0; m < media_.size(); ++m) {
        zip_.AddPart("xl/media/image" + std::to_string(m + 1) + ".jpeg", media_[m]);
    }
}

void TWorkbookSave::WriteSharedStrings() {
    // Written after all sheets, since their cells assign the numbers; the views it lists still
    // point into the sheets' texts.
    zip_.BeginPart("xl/sharedStrings.xml");
    xml_ = kXmlDeclaration;
    xml_ += "<sst xmlns=\"" + std::string(kMainNamespace) + "\" count=\"";
    // count is the number of cell references to the table and uniqueCount the number of distinct
    // texts.
    AppendNumber(xml_, strings_.Count());
    xml_ += "\" uniqueCount=\"";
    AppendNumber(xml_, strings_.Texts().size());
    xml_ += "\">";
    std::string text;
    for (const std::string_view value : strings_.Texts()) {
        xml_ += "<si>";
        AppendStringXml(xml_, value, text);
        xml_ += "</si>";
        Flush(false);
    }
    xml_ += "</sst>";
    Flush(true);
    zip_.EndPart();
}

std::string TWorkbookSave::WorkbookXml() const {
    std::string book = std::string(kXmlDeclaration) + "<workbook xmlns=\"" +
                       std::string(kMainNamespace) + "\" xmlns:r=\"" +
                       std::string(kRelationsNamespace) +
                       "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        // Sheet n gets sheetId n and relation rIdn, the id WorkbookRelationsXml gives sheet n's
        // part.
        const std::string n = std::to_string(s + 1);
        book += "<sheet name=\"";
        TMarkupEscaper::kXmlAttribute.Append(book, names_[s]);
        // Names are escaped for an XML attribute before being written.
        book += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    book += "</sheets></workbook>";
    return book;
}

std::string TWorkbookSave::WorkbookRelationsXml() const {
    std::string relations = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                            std::string(kPackageRelationsNamespace) + "\">";
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        const std::string n = std::to_string(s + 1);
        relations += "<Relationship Id=\"rId" + n + "\" Type=\"" +
                     std::string(kRelationsNamespace) + "/worksheet\" Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
    }
    // Styles and shared strings take the two ids after the sheets: with 2 sheets, rId3 and rId4.
    relations += "<Relationship Id=\"rId" + std::to_string(sheets_.size() + 1) + "\" Type=\"" +
                 std::string(kRelationsNamespace) +
                 "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId" +
                 std::to_string(sheets_.size() + 2) + "\" Type=\"" +
                 std::string(kRelationsNamespace) +
                 "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    return relations;
}

std::string TWorkbookSave::ContentTypesXml() const {
    // Defaults cover every .rels, .xml and .jpeg part; the workbook, styles, shared strings,
    // sheets and drawings get overrides with their own types.
    std::string types = std::string(kXmlDeclaration) +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                        "vnd.openxmlformats-package.relationships+xml\"/><Default "
                        "Extension=\"xml\" ContentType=\"application/xml\"/><Default "
                        "Extension=\"jpeg\" ContentType=\"image/jpeg\"/><Override "
                        "PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(s + 1) +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // drawingOfSheet_ is filled by WriteDrawing, so this must run after every sheet has been
        // written.
        if (drawingOfSheet_[s] > 0) {
            types += "<Override PartName=\"/xl/drawings/drawing" +
                     std::to_string(drawingOfSheet_[s]) +
                     ".xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.drawing+xml\"/>";
        }
    }
    types += "</Types>";
    return types;
}

std::string TWorkbookSave::PackageRelationsXml() {
    // The root relation points at the workbook part.
    return std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
           std::string(kPackageRelationsNamespace) + "\"><Relationship Id=\"rId1\" Type=\"" +
           std::string(kRelationsNamespace) +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

void TWorkbook::Save(const std::string& fileName) const {
    // The old file stays untouched until the finished package replaces it.
    std::error_code created;
    const std::filesystem::path temp = CreateTemporaryFile(TFilePaths::ToPath(fileName), created);
    // An empty path means the temporary file could not be made; the reason is in `created`.
    if (temp.empty()) {
        throw std::runtime_error("Unable to create " + fileName + ": " + created.message());
    }
    TTemporaryFile tempFile(temp);
    TWorkbookSave(*this, fileName, temp).Write();
    RenameReplacing(temp, TFilePaths::ToPath(fileName));
    // Kept only after the rename succeeds; if Write or the rename throws, tempFile's destructor
    // removes the temporary file.
    tempFile.Keep();
}

} // namespace driftscope
