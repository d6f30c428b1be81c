#pragma once

#include "model/data_table.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class TProgress;
class TProgressAction;

// One column of a grid: its field, title and visibility as the user arranged them.
struct TGridColumn {
    int field = -1;
    std::string title; // empty: the field's display label
    bool visible = true;
};

// A grid as the writers see it: a table, its column list and its role.
struct TGridView {
    TGridView() = default;
    TGridView(TDataTable* t, std::string n, int g, bool titles = true,
              std::vector<TGridColumn> c = {})
        : table(t), name(std::move(n)), tag(g), showsTitles(titles), columns(std::move(c)) {}

    TDataTable* table = nullptr;
    std::string name; // "dbGridAdded" and so on for the report's grids
    int tag = 0;      // 0 current data, 1 baseline data, 2 neutral
    bool showsTitles = true;
    std::vector<TGridColumn> columns; // display order; empty: the table's fields in order

    // The columns written, in display order: a visible column of a visible field, with its
    // title filled in. Hidden fields (imageIndex, isBaseline, modifiedFields) never are.
    std::vector<TGridColumn> WrittenColumns() const;
    // Icons go into the first written column of grids of current or neutral data whose
    // table carries them, when icons are on.
    bool IconsApply() const;
    // The folder the icon pictures of a report file go to ("<file>_images"), made when
    // missing; empty when it cannot be made.
    static std::string ImagesFolder(const std::string& fileName);
};

using TLines = std::vector<std::string>;

// Where the writers put their lines: a list of lines (view texts) or a file.
class TLineOutput {
public:
    virtual ~TLineOutput() = default;
    virtual void Add(std::string_view line) = 0;
    // One line made of pieces.
    virtual void AddJoined(std::initializer_list<std::string_view> pieces);
};

class TLinesOutput final : public TLineOutput {
public:
    explicit TLinesOutput(TLines& lines) : lines_(lines) {}
    void Add(std::string_view line) override { lines_.emplace_back(line); }

private:
    TLines& lines_;
};

// A file as lines ended by CR LF. Written lines stream to a temporary file of this writer's
// own that replaces the file on Commit, so an old file is never half replaced and two
// writers of one file never write into one temporary file; without Commit the temporary
// file goes away.
class TLinesFile final : public TLineOutput {
public:
    // The bytes of an existing file.
    static std::string ReadText(const std::string& file);

    explicit TLinesFile(std::string file);
    TLinesFile(const TLinesFile&) = delete;
    TLinesFile& operator=(const TLinesFile&) = delete;
    ~TLinesFile() override;
    void Add(std::string_view line) override;
    void AddJoined(std::initializer_list<std::string_view> pieces) override;
    // Text as it is, no line end added.
    void AddText(std::string_view text);
    void Commit();

private:
    void Flush();

    std::string file_;
    std::filesystem::path temp_;
    std::ofstream out_;
    std::string buffer_;
    bool committed_ = false;
};

class TTextWriter {
public:
    // Appends the grid as delimited text: optional header lines, a blank line and the
    // title line, then one line per row. A field (or header line) holding the delimiter, a
    // double quote, a carriage return or a line feed is quoted, its quotes doubled.
    // False when Cancel was confirmed or an error (reported) stopped the grid; a delimiter
    // that cannot delimit text is such an error, and nothing is written.
    static bool WriteGridText(TLineOutput& out, const TGridView& grid, TProgress* progress,
                              const TLines* header, char delimiter, bool withTitles);
    static bool WriteGridText(TLines& out, const TGridView& grid, TProgress* progress,
                              const TLines* header, char delimiter, bool withTitles);
    // Writes (or extends) a text file with the report header and each grid; lines end in
    // CR LF. False when cancelled or failed; a delimiter option that cannot delimit text
    // fails before the file is touched.
    static bool ExportText(const std::vector<TGridView>& grids, const std::vector<TLines>& headers,
                           TProgress* progress, bool append, const std::string& fileName);
    static std::string ViewLabel(const TGridView& grid);
    // Why a character cannot delimit text: a reader could not split the lines back into the
    // fields written (a double quote, a line break, a null character, or one byte of a
    // character beyond ASCII). Empty when it can.
    static std::string DelimiterProblem(char delimiter);
    // The delimiter option. When it cannot delimit text (a value stored before the options
    // checked it, or edited in the settings store) it throws: the failure ("Unable to write
    // <file>"), why, and what to do.
    static char OutputDelimiter(std::string_view failure);
    // The progress row of one grid being written: "Exporting <first header line> (<view>)...".
    static TProgressAction* AddExportRow(TProgress* progress, const TGridView& grid,
                                         const TLines* header);
};

} // namespace driftscope
