/*
 * Writes data grids into in-memory workbooks and saves them. ExportExcel picks the workbook: a new
 * one, or in append mode the one TExcelUtilities holds for the file. It adds one worksheet, writes
 * the report header lines, then stacks each grid below through WriteGridSheet and saves. Format
 * fills the shared settings and calls FormatRange. If the save fails, a held workbook loses the
 * new sheet again. A workbook first created in append mode is handed to TExcelUtilities only after
 * its first successful save.
 */
#include "reports/excel_writer.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/progress.h"
#include "base/services.h"
#include "icons/icon_pictures.h"
#include "platform/file_paths.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace driftscope {
namespace {

// Every field of `settings` is overwritten here, so nothing from an earlier call carries over; the
// range always starts at column 1.
void Format(TWorksheet& sheet, TExcelFormatSettings& settings, int firstRow, int lastRow,
            int lastColumn, const TFont& font, TColor fontColor, TColor background,
            bool forceBold) {
    settings.firstRow = firstRow;
    settings.lastRow = lastRow;
    settings.firstColumn = 1;
    settings.lastColumn = lastColumn;
    settings.font = font;
    settings.fontColor = fontColor;
    settings.backgroundColor = background;
    settings.forceBold = forceBold;
    TExcelUtilities::FormatRange(sheet, settings);
}

// Indent levels before the text of a cell that carries an icon.
constexpr int kIconIndent = 2;

} // namespace

std::string TExcelWriter::SheetName(std::string_view text) {
    return TWorkbook::ValidSheetName(text);
}

// Bijective base 26 with no zero digit. For 28: (27 % 26) gives 'B' and column becomes 1; then (0
// % 26) gives 'A', so the result is "AB". For 52 the result is "AZ".
std::string TExcelWriter::ColumnLetter(int column) {
    std::string letters;
    // Subtracting 1 before the division and the modulo maps 26 to 'Z' rather than carrying over to
    // a new letter.
    for (; column > 0; column = (column - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    }
    return letters;
}

// Layout is header lines, then the title row, then one row per record. Looks come from the theme,
// either per cell (the modified grid) or per range. An error is caught, so the caller continues
// with the next grid.
int TExcelWriter::WriteGridSheet(TWorksheet& sheet, int row, TProgress* progress,
                                 const std::string& fileName, const TLines* header, bool withTitles,
                                 const TGridView& grid, bool* failed) {
    TDataTable& table = *grid.table;
    const TTheme& theme = Services().Theme();
    // Tag 1 selects the baseline view's font and colours; any other tag uses the current view's.
    const bool baselineView = grid.tag == 1;
    const TFont& viewFont = baselineView ? theme.baselineViewFont : theme.currentViewFont;
    const TColor viewFontColor =
        baselineView ? theme.baselineViewFontColor : theme.currentViewFontColor;
    const TColor viewBackground = baselineView ? theme.baselineViewColor : theme.currentViewColor;
    const bool icons = grid.IconsApply();
    // Left empty when icons do not apply, which later skips every picture.
    const std::string images = icons ? grid.ImagesFolder(fileName) : std::string();
    TExcelFormatSettings settings;
    const std::vector<TGridColumn> columns = grid.WrittenColumns();
    const int written = static_cast<int>(columns.size());
    // Without titles, data starts one row below `row`.
    int firstData = row + 1;
    try {
        if (withTitles) {
            int t = row;
            if (header != nullptr && !header->empty()) {
                for (const std::string& line : *header) {
                    sheet.SetValue(t++, 1, line);
                }
                // Header lines use the panel header look, across as many columns as the table has
                // fields.
                Format(sheet, settings, row, t, table.FieldCount(), theme.panelHeaderFont,
                       theme.panelHeaderFontColor, theme.panelHeaderColor, false);
            }
            for (int c = 0; c < written; ++c) {
                sheet.SetValue(t, c + 1, columns[static_cast<std::size_t>(c)].title);
            }
            // Titles are bold on a silver background, over only the columns actually written.
            Format(sheet, settings, t, t, written, viewFont, viewFontColor, 0xC0C0C0, true);
            firstData = t + 1;
        }
        row = firstData;
        const int fIcon = table.FindField("imageIndex");
        const int fBaseline = table.FindField("isBaseline");
        const int fModified = table.FindField("modifiedFields");
        const bool modifiedGrid = grid.name == "dbGridModified";
        // Maps an icon index to its written JPEG, or to an empty path if writing failed. This way
        // each icon file is written at most once per grid.
        std::map<int, std::string> pictures; // icons whose JPEG file was written
        TProgressAction* progressRow = TTextWriter::AddExportRow(progress, grid, header);
        for (int position = 0; position < table.RecordCount(); ++position) {
            // Cancelling stops the records but keeps the rows already written; they are still
            // formatted below.
            if (progress != nullptr && progress->CancelRequested()) {
                break;
            }
            const TDataTable::TCell* cells = table.CellsAt(position);
            // A row counts as baseline only when the field exists, is not null and is true.
            const bool baselineRow = modifiedGrid && fBaseline >= 0 && !cells[fBaseline].IsNull() &&
                                     cells[fBaseline].Boolean();
            // The changed field names, split from the row's ";"-separated modifiedFields text.
            const std::vector<std::string> changed =
                modifiedGrid && fModified >= 0
                    ? TTextUtilities::Split(table.CellText(fModified, cells[fModified]), ';')
                    : std::vector<std::string>{};
            for (int c = 0; c < written; ++c) {
                const int f = columns[static_cast<std::size_t>(c)].field;
                // The modified grid sets each cell's look directly. The font and background follow
                // the row (baseline or current), and changed fields get modifiedItemColor text.
                if (modifiedGrid) {
                    const bool isChanged =
                        std::any_of(changed.begin(), changed.end(), [&](const std::string& name) {
                            return TTextUtilities::SameText(name, table.Field(f).name);
                        });
                    // Starts from the cell's existing look, so properties not set below, such as
                    // the indent, are kept.
                    TCellLook look = sheet.Look(row, c + 1);
                    // The row's whole font, as every other grid has its view's.
                    const TFont& font =
                        baselineRow ? theme.baselineViewFont : theme.currentViewFont;
                    look.face = font.face;
                    look.size = font.size;
                    look.bold = font.bold;
                    look.italic = font.italic;
                    look.underline = font.underline;
                    look.strikeOut = font.strikeOut;
                    look.fontColor = isChanged     ? theme.modifiedItemColor
                                     : baselineRow ? theme.baselineViewFontColor
                                                   : theme.currentViewFontColor;
                    look.filled = true;
                    look.background =
                        baselineRow ? theme.baselineViewColor : theme.currentViewColor;
                    sheet.SetLook(row, c + 1, look);
                }
                if (c == 0 && icons) {
                    // A null image index is treated as 0, which means no picture.
                    const int index = cells[fIcon].IsNull() ? 0 : cells[fIcon].Integer();
                    if (index > 0 && !images.empty()) {
                        auto known = pictures.find(index);
                        if (known == pictures.end()) {
                            // The file is named after the icon cell's text plus ".jpg", inside the
                            // grid's images folder.
                            const std::string file = TFilePaths::ToText(
                                TFilePaths::ToPath(images) /
                                TFilePaths::ToPath(table.CellText(fIcon, cells[fIcon]) + ".jpg"));
                            // An icon whose file could not be written shows no picture.
                            known = pictures
                                        .emplace(index, TIconPictures::IconToJpeg(index, file)
                                                            ? file
                                                            : std::string())
                                        .first;
                        }
                        if (!known->second.empty()) {
                            // Placed 2 units below the top of the first cell, 11 by 11 in size.
                            sheet.AddPicture(row, 1, known->second, 2, 11, 11);
                        }
                    }
                    // An indent makes room for the picture; the text stays the exact value.
                    // Here each cell has its look already; other grids get theirs below.
                    if (modifiedGrid) {
                        TCellLook look = sheet.Look(row, 1);
                        look.indent = kIconIndent;
                        sheet.SetLook(row, 1, look);
                    }
                }
                // The text is always the cell's exact value; icons only add an indent and a
                // picture.
                sheet.SetValue(row, c + 1, table.CellText(f, cells[f]));
            }
            ++row;
            if (progressRow != nullptr) {
                progressRow->Step();
            }
        }
        // Indents column 1 of every data row. ChangeLooks interns each distinct look once, not
        // once per cell.
        if (icons && !modifiedGrid && row > firstData) {
            sheet.ChangeLooks(firstData, row - 1, 1, 1,
                              [](TCellLook& look) { look.indent = kIconIndent; });
        }
        // Other grids get one range format over all data rows, as wide as the table's field count.
        if (!modifiedGrid && row > firstData) {
            Format(sheet, settings, firstData, row - 1, table.FieldCount(), viewFont, viewFontColor,
                   viewBackground, false);
        }
    } catch (...) {
        // The grid stops here; the export goes on with the next one, and fails.
        TExceptionHandler::HandleCurrent();
        // The caller learns of the failure through this flag; `row` keeps the last row reached.
        if (failed != nullptr) {
            *failed = true;
        }
    }
    // Example: titles at row 4 and data from row 5. Three records leave `row` at 8, so this
    // returns 9 and row 8 stays empty.
    return std::max(row, firstData) + 1;
}

// True only when nothing was cancelled, no grid failed and the file was saved. Every error is
// reported here and turned into false.
bool TExcelWriter::ExportExcel(const std::vector<TGridView>& grids,
                               const std::vector<TLines>& headers, TProgress* progress, bool append,
                               const std::string& fileName) {
    const std::string action = "saving to file: " + fileName;
    try {
        LogRecord("Start: " + action);
        TExcelFormatSettings settings;
        // New mode writes a workbook of its own; append mode extends the one this run holds.
        std::unique_ptr<TWorkbook> own;
        // In append mode, a workbook this run already holds for the file is reused.
        TWorkbook* book = append ? TExcelUtilities::OpenWorkbook(fileName) : nullptr;
        if (book == nullptr) {
            std::error_code ec;
            // With an error code, a failed existence check counts as no file, and a new workbook
            // is written.
            if (append && std::filesystem::exists(TFilePaths::ToPath(fileName), ec)) {
                // Only workbooks written in this run can be extended; anything else is left
                // untouched rather than replaced.
                throw std::runtime_error("Unable to add to the workbook " + fileName +
                                         ": it was not written in this run");
            }
            // The new workbook is owned here until it is either saved and held, or dropped at
            // return.
            own = std::make_unique<TWorkbook>();
            book = own.get();
        }
        TWorksheet& sheet = book->AddWorksheet();
        bool cancelled = false;
        bool failed = false; // a grid stopped by an error
        try {
            int row = 1;
            // The widest grid's field count sets the width of the report header's format.
            int widest = 0;
            for (const TGridView& grid : grids) {
                widest = std::max(widest, grid.table->FieldCount());
            }
            bool named = false;
            // The sheet itself is excluded from the uniqueness check, so its own name is no clash.
            // `named` stops later grids from renaming it.
            const auto name = [&](const std::string& text) {
                sheet.SetName(book->UniqueSheetName(SheetName(text), &sheet));
                named = true;
            };
            // headers[0] is the report header; headers[g + 1] belongs to grid g.
            const TLines* report = !headers.empty() && !headers[0].empty() ? &headers[0] : nullptr;
            if (report != nullptr) {
                const TTheme& theme = Services().Theme();
                if (!append) {
                    name(report->front());
                } else if (TTextUtilities::SameText(report->front(),
                                                    "Baseline Comparison Report") &&
                           report->size() > 1) {
                    // "Comparison type: <item>": the sheet is named after the item.
                    const std::string& second = (*report)[1];
                    // For "Comparison type: Services", the text after the colon is trimmed, and
                    // the sheet is named "Services".
                    const std::size_t colon = second.find(':');
                    if (colon != std::string::npos) {
                        name(std::string(TTextUtilities::Trim(second.substr(colon + 1))));
                    }
                }
                for (const std::string& line : *report) {
                    sheet.SetValue(row++, 1, line);
                }
                Format(sheet, settings, 1, row - 1, widest, theme.panelHeaderFont,
                       theme.panelHeaderFontColor, theme.panelHeaderColor, false);
                // The header ends with `row` one past its last line; adding 2 leaves two empty
                // rows. With three lines, grids start at row 6.
                row += 2;
            }
            for (std::size_t g = 0; g < grids.size(); ++g) {
                if (progress != nullptr && progress->IsCancelled()) {
                    cancelled = true;
                    break;
                }
                // Grids without a header of their own get none; a null header writes only the
                // titles.
                const TLines* header = g + 1 < headers.size() ? &headers[g + 1] : nullptr;
                // The first grid with a header names a sheet that is still unnamed. System
                // Information reports keep that fixed name.
                if (!named) {
                    if (report != nullptr && report->front() == "System Information") {
                        name("System Information");
                    } else if (header != nullptr && !header->empty()) {
                        name(header->front());
                    }
                }
                // The extra 1 adds a second empty row between grids.
                row = WriteGridSheet(sheet, row, progress, fileName, header, true, grids[g],
                                     &failed) +
                      1;
            }
            // The whole workbook is rewritten on every save, including sheets from earlier exports
            // in append mode.
            book->Save(fileName);
        } catch (...) {
            // A held workbook stays as its file is: without the sheet that was not saved.
            if (own == nullptr) {
                // Only a held workbook needs the sheet removed; an own workbook is destroyed with
                // `own`.
                book->RemoveWorksheet(sheet);
            }
            throw;
        }
        // Held only after a successful save, so later exports in the run can append. In new mode
        // the workbook is freed here.
        if (own != nullptr && append) {
            TExcelUtilities::HoldWorkbook(fileName, std::move(own));
        }
        LogRecord("End: " + action);
        // Cancellation is checked again after the save, since it may have come during the last
        // grid.
        return !cancelled && !failed && (progress == nullptr || !progress->IsCancelled());
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
