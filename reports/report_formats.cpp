/*
 * Holds the fixed table of report formats and answers lookups over it: by name, by availability,
 * and for closing files that writers hold open. Only the workbook row sets available, showHeld and
 * closeHeld; the text and HTML rows leave them null, so they are always available.
 */
#include "reports/report_formats.h"

#include "reports/excel_utilities.h"
#include "reports/excel_writer.h"
#include "reports/html_writer.h"

#include <array>

namespace driftscope {
namespace {

// Workbooks are Office Open XML, which spreadsheet programs expect under ".xlsx".
const std::array<TReportFormat, 3> kFormats{{
    {TReportFormats::kText, "txt (ASCII text)", ".txt", "Text Files (*.txt)|*.TXT",
     &TTextWriter::ExportText},
    {TReportFormats::kHtml, "html (HyperText Markup Language)", ".html",
     "Html Files (*.html)|*.HTML", &THtmlWriter::ExportHtml},
    {TReportFormats::kWorkbook, "xlsx (Excel workbook)", ".xlsx", "Excel Files (*.xlsx)|*.XLSX",
     &TExcelWriter::ExportExcel, &TExcelUtilities::IsExcelAvailable,
     [] {
         // Answers true only while Excel is running, after calling ShowExcel.
         if (!TExcelUtilities::IsExcelRunning()) {
             return false;
         }
         TExcelUtilities::ShowExcel();
         return true;
     },
     &TExcelUtilities::CloseWorkbooks},
}};

} // namespace

std::span<const TReportFormat> TReportFormats::All() {
    return kFormats;
}

const TReportFormat& TReportFormats::Named(std::string_view name) {
    for (const TReportFormat& format : kFormats) {
        if (format.name == name) {
            return format;
        }
    }
    // An unknown name falls back to the first row, the text format.
    return kFormats.front();
}

std::vector<const TReportFormat*> TReportFormats::Offered() {
    std::vector<const TReportFormat*> offered;
    for (const TReportFormat& format : kFormats) {
        if (IsAvailable(format)) {
            offered.push_back(&format);
        }
    }
    return offered;
}

bool TReportFormats::IsAvailable(const TReportFormat& format) {
    return format.available == nullptr || format.available();
}

void TReportFormats::CloseHeldFiles() {
    for (const TReportFormat& format : kFormats) {
        if (format.closeHeld != nullptr) {
            format.closeHeld();
        }
    }
}

} // namespace driftscope
