/*
 * Writes grid views as delimited text, and provides the line outputs and grid helpers that the
 * HTML writer shares. TLinesFile buffers lines, flushes them every 1 MiB to a temporary file and
 * renames that over the target only in Commit; its destructor deletes the temporary file when
 * Commit never ran. ExportText copies any existing file when appending, writes the report header,
 * then calls WriteGridText for each grid. WriteGridText checks the delimiter and writes header
 * lines, titles and one line per record, quoting fields where needed. TGridView decides which
 * columns are written and whether icon pictures apply.
 */
#include "reports/text_writer.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "model/data_module.h"
#include "platform/file_paths.h"
#include "values/text_utilities.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace driftscope {
namespace {

void AppendField(std::string& line, std::string_view text, char delimiter) {
    // A field that holds the delimiter, a double quote or a line break is quoted, its quotes
    // doubled, so a delimited-text reader gives back exactly the rows written.
    const char special[] = {delimiter, '"', '\r', '\n'};
    // Fast path: text holding none of the four characters goes out unchanged.
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        // Doubles each quote inside the field: say "hi" becomes "say ""hi""" once the surrounding
        // quotes are added.
        line.append(c == '"' ? 2 : 1, c);
    }
    line.push_back('"');
}

// A free text line (a header line) as one field of the delimited text.
void AddLine(TLineOutput& out, std::string_view text, char delimiter, std::string& buffer) {
    // The caller's buffer is reused for every header line.
    buffer.clear();
    AppendField(buffer, text, delimiter);
    out.Add(buffer);
}

} // namespace

// Reads in binary, so line breaks stay as stored; only a stream left bad throws.
std::string TLinesFile::ReadText(const std::string& file) {
    std::ifstream in(TFilePaths::ToPath(file), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        throw std::runtime_error("Unable to read " + file);
    }
    return text;
}

// Default joining for any output: builds the whole line, then passes it to Add once.
void TLineOutput::AddJoined(std::initializer_list<std::string_view> pieces) {
    std::string line;
    for (const std::string_view piece : pieces) {
        line.append(piece);
    }
    Add(line);
}

// The temporary file is created from the target path; when it cannot be opened for writing, it is
// removed again before the throw.
TLinesFile::TLinesFile(std::string file) : file_(std::move(file)) {
    std::error_code ec;
    temp_ = CreateTemporaryFile(TFilePaths::ToPath(file_), ec);
    if (temp_.empty()) {
        throw std::runtime_error("Unable to write " + file_ + ": " + ec.message());
    }
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        std::filesystem::remove(temp_, ec);
        throw std::runtime_error("Unable to write " + file_);
    }
}

// Without Commit, the partly written temporary file is discarded and the target is left as it was.
TLinesFile::~TLinesFile() {
    if (!committed_) {
        out_.close();
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

// Each line gets CR LF, and the buffer is flushed once it reaches 1 MiB (1 << 20 bytes), so every
// chunk written except the last is at least that size.
void TLinesFile::Add(std::string_view line) {
    buffer_.append(line);
    buffer_.append("\r\n");
    if (buffer_.size() >= (1u << 20)) {
        Flush();
    }
}

// Appends raw text with no line ending; it is used to copy an old file as it is.
void TLinesFile::AddText(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= (1u << 20)) {
        Flush();
    }
}

void TLinesFile::AddJoined(std::initializer_list<std::string_view> pieces) {
    // Straight into the buffer: report lines are many, and mostly long.
    for (const std::string_view piece : pieces) {
        buffer_.append(piece);
    }
    buffer_.append("\r\n");
    if (buffer_.size() >= (1u << 20)) {
        Flush();
    }
}

// Write errors are not tested here; the stream state test after close in Commit sees them.
void TLinesFile::Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

// Flushes, closes and tests the stream before the rename, so a failed write throws and the
// destructor then removes the temporary file instead of replacing the target.
void TLinesFile::Commit() {
    Flush();
    out_.close();
    if (!out_) {
        throw std::runtime_error("Unable to write " + file_);
    }
    RenameReplacing(temp_, TFilePaths::ToPath(file_));
    // Set only after the rename has returned.
    committed_ = true;
}

// Without explicit columns, every field is offered in field order. Either way a column is kept
// only when it is visible, its index is in range and its field is visible; an empty title takes
// the field's label.
std::vector<TGridColumn> TGridView::WrittenColumns() const {
    std::vector<TGridColumn> written;
    if (table == nullptr) {
        return written;
    }
    const auto add = [&](const TGridColumn& column) {
        if (column.visible && column.field >= 0 && column.field < table->FieldCount() &&
            table->Field(column.field).visible) {
            written.push_back(column);
            if (written.back().title.empty()) {
                written.back().title = table->Field(column.field).Label();
            }
        }
    };
    if (columns.empty()) {
        for (int f = 0; f < table->FieldCount(); ++f) {
            add({f, "", true});
        }
    } else {
        for (const TGridColumn& column : columns) {
            add(column);
        }
    }
    return written;
}

// Icons never apply to tag 1, the baseline view, and need both the options switch and an
// imageIndex field.
bool TGridView::IconsApply() const {
    return Services().options != nullptr && Services().options->iconsEnabled && tag != 1 &&
           table != nullptr && table->FindField("imageIndex") >= 0;
}

// Named after the report itself: report.html gives report.html_images. Creation errors are
// ignored, and only the directory check decides; the result is empty when the path is not a
// folder.
std::string TGridView::ImagesFolder(const std::string& fileName) {
    const std::string images = fileName + "_images";
    std::error_code ec;
    std::filesystem::create_directories(TFilePaths::ToPath(images), ec);
    return std::filesystem::is_directory(TFilePaths::ToPath(images), ec) ? images : std::string();
}

// Names the delimiters that AppendField cannot give back on reading: the quote and line-break
// characters it quotes with, the null character and any byte from 0x80 up. Empty text means the
// delimiter can be used.
std::string TTextWriter::DelimiterProblem(char delimiter) {
    const auto byte = static_cast<unsigned char>(delimiter);
    const char* what = delimiter == '"'    ? "a double quote"
                       : delimiter == '\r' ? "a carriage return"
                       : delimiter == '\n' ? "a line feed"
                       : delimiter == '\0' ? "a null character"
                       : byte >= 0x80      ? "a character beyond ASCII"
                                           : nullptr;
    if (what == nullptr) {
        return {};
    }
    return std::string("The delimiter cannot be ") + what +
           ": text written with it could not be read back.";
}

// Defaults to tab when there are no options. A rejected delimiter throws with the failure text
// first, so ExportText reports it before any file is opened.
char TTextWriter::OutputDelimiter(std::string_view failure) {
    const char delimiter =
        Services().options != nullptr ? Services().options->outputDelimiter : '\t';
    if (const std::string problem = DelimiterProblem(delimiter); !problem.empty()) {
        throw std::runtime_error(std::string(failure) + ". " + problem +
                                 " Choose another delimiter in Options.");
    }
    return delimiter;
}

// Named report grids get no view label; other grids are labelled by tag: 0 is Current, 1 is
// Baseline, anything else gets none.
std::string TTextWriter::ViewLabel(const TGridView& grid) {
    for (const char* named :
         {"dbGridReport", "dbGridAdded", "dbGridRemoved", "dbGridModified",
          "dbGridSystemInformation", "dbGridSpecialFolders", "dbGridDiskDrivesSummary"}) {
        if (grid.name == named) {
            return {};
        }
    }
    return grid.tag == 0 ? "Current" : grid.tag == 1 ? "Baseline" : "";
}

// Example: header "Files" on a tag-0 grid outside the named list gives "Exporting Files
// (Current)...", and the row counts up to the table's record count.
TProgressAction* TTextWriter::AddExportRow(TProgress* progress, const TGridView& grid,
                                           const TLines* header) {
    const std::string label = ViewLabel(grid);
    const std::string first = header != nullptr && !header->empty() ? header->front() : "";
    return TProgress::AddRow(
        progress, "Exporting " + first + (label.empty() ? "" : " (" + label + ")") + "...",
        grid.table->RecordCount());
}

bool TTextWriter::WriteGridText(TLines& out, const TGridView& grid, TProgress* progress,
                                const TLines* header, char delimiter, bool withTitles) {
    TLinesOutput lines(out);
    return WriteGridText(lines, grid, progress, header, delimiter, withTitles);
}

bool TTextWriter::WriteGridText(TLineOutput& out, const TGridView& grid, TProgress* progress,
                                const TLines* header, char delimiter, bool withTitles) {
    try {
        // Thrown inside the try, so the handler reports it and only this grid fails.
        if (const std::string problem = DelimiterProblem(delimiter); !problem.empty()) {
            throw std::invalid_argument(problem);
        }
        TDataTable& table = *grid.table;
        const std::vector<TGridColumn> columns = grid.WrittenColumns();
        std::string line;
        const auto joined = [&](auto&& text) {
            line.clear();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0) {
                    line.push_back(delimiter);
                }
                AppendField(line, text(columns[i]), delimiter);
            }
            out.Add(line);
        };
        // Header lines and titles need both withTitles and the grid's own showsTitles; the header
        // block is followed by one empty line.
        if (withTitles && grid.showsTitles) {
            if (header != nullptr) {
                for (const std::string& h : *header) {
                    AddLine(out, h, delimiter, line);
                }
                out.Add({});
            }
            joined([](const TGridColumn& c) { return std::string_view(c.title); });
        }
        TProgressAction* row = AddExportRow(progress, grid, header);
        std::string cell;
        for (int position = 0; position < table.RecordCount(); ++position) {
            // A cancel returns false at once, and the rows already added stay in the output.
            if (progress != nullptr && progress->CancelRequested()) {
                return false;
            }
            const TDataTable::TCell* cells = table.CellsAt(position);
            joined([&](const TGridColumn& c) {
                // cell is reused across cells; the view returned stays valid only until the next
                // call.
                cell = table.CellText(c.field, cells[c.field]);
                return std::string_view(cell);
            });
            if (row != nullptr) {
                row->Step();
            }
        }
    } catch (...) {
        // The grid stops here; the export goes on with the next one, and fails.
        TExceptionHandler::HandleCurrent();
        return false;
    }
    return true;
}

bool TTextWriter::ExportText(const std::vector<TGridView>& grids,
                             const std::vector<TLines>& headers, TProgress* progress, bool append,
                             const std::string& fileName) {
    const std::string action = "saving to file: " + fileName;
    try {
        LogRecord("Start: " + action);
        const char delimiter = OutputDelimiter("Unable to write " + fileName);
        std::error_code ec;
        // An existing empty file still counts as extended here: nothing is copied, and only the
        // separator is written.
        const bool extend = append && std::filesystem::exists(TFilePaths::ToPath(fileName), ec);
        // The old text is read before TLinesFile is created.
        const std::string old = extend ? TLinesFile::ReadText(fileName) : std::string();
        TLinesFile lines(fileName);
        if (extend) {
            // The earlier parts byte for byte: a quoted field's own line breaks stay as
            // they were.
            lines.AddText(old);
            if (!old.empty() && old.back() != '\n') {
                lines.AddText("\r\n");
            }
            // The separator between runs: 60 dashes and two empty lines.
            lines.Add(std::string(60, '-'));
            lines.Add({});
            lines.Add({});
        }
        // Each header line goes out as one field, quoted by the same rules as data.
        if (!headers.empty() && !headers[0].empty()) {
            std::string buffer;
            for (const std::string& line : headers[0]) {
                AddLine(lines, line, delimiter, buffer);
            }
            lines.Add({});
            lines.Add({});
        }
        bool result = true;
        for (std::size_t g = 0; g < grids.size(); ++g) {
            if (progress != nullptr && progress->IsCancelled()) {
                result = false;
                break;
            }
            const TLines* header = g + 1 < headers.size() ? &headers[g + 1] : nullptr;
            // WriteGridText is called before the &&, so every grid is written even after one
            // fails.
            result = WriteGridText(lines, grids[g], progress, header, delimiter, true) && result;
            lines.Add({});
            lines.Add({});
        }
        // Reached after a cancel too, so the partial report replaces the file.
        lines.Commit();
        LogRecord("End: " + action);
        return result;
    } catch (...) {
        // An exception before lines.Commit leaves the target unchanged, since only Commit renames
        // the temporary file over it.
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
