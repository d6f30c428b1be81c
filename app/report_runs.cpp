/*
 * Turns the main model's pages into report and export files, clipboard text and mail.
 * BuildExportSet describes an item as a list of headers and a list of grid views: headers[0] is a
 * report header and headers[g + 1] heads grids[g]. WriteExportSet trims the baseline or current
 * grid from that set and passes the rest to the named format's writer. The export wizard writes
 * one set, while the comparison and export runs walk the chosen items in catalogue order, clear
 * old files to the recycle bin, collect notes, show a summary dialog and release files the formats
 * hold open. CopyViewText and ClipboardText reuse the same set to produce plain text.
 */
#include "app/report_runs.h"

#include "app/custom_items.h"
#include "app/main_model.h"
#include "base/application_log.h"
#include "base/desktop.h"
#include "base/exception_handler.h"
#include "base/file_utilities.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "items/item_catalogue.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <filesystem>

namespace driftscope {
namespace {

// The report title also serves as the merged comparison file's name and as the heading in
// clipboard text and mail.
constexpr const char* kReportTitle = "Baseline Comparison Report";

// An empty folder text is used when no options record is set.
std::string ReportsFolder() {
    return IncludeTrailingDelimiter(
        Services().options != nullptr ? Services().options->folders.reports : std::string());
}

// Upper-cases ASCII letters only, whatever the locale, so "Report" becomes "REPORT".
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
}

// The data module's current table is preferred; the model's own table is used only when the module
// has none for the id.
TDataTable* CurrentGridTable(TMainModel& model, std::int32_t id) {
    TDataTable* table = model.Data().CurrentTableOf(id);
    return table != nullptr ? table : model.CurrentTable(id);
}

// Entries of a summary list, each indented by three blanks.
std::string Listed(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        text += "   " + entry + "\r\n";
    }
    return text;
}

// Replaces every "%s" in the pattern; this is not printf formatting, so a "%" in the value needs
// no escaping and a pattern with two "%s" gets the value twice.
std::string Filled(std::string_view pattern, const std::string& value) {
    return TTextUtilities::ReplaceAllText(pattern, "%s", value);
}

// Deletes an existing file to the recycle bin; false when it is still there.
bool DeleteExisting(const std::string& file) {
    // A file that does not exist, or whose existence cannot be checked, counts as already deleted.
    std::error_code ec;
    return !std::filesystem::exists(TFilePaths::ToPath(file), ec) ||
           TFileUtilities::RemoveFile(file, true);
}

// A run's merge file goes to the recycle bin before the run; false (told) when it stays.
bool DeleteMergeFile(const std::string& file) {
    if (DeleteExisting(file)) {
        return true;
    }
    TMessageDialog::ShowMessageDialog(Filled("Unable to delete file %s.", file), TMsgKind::Warning,
                                      mbOK, mrOk);
    return false;
}

// A merged workbook still held open is shown as it is; any other merged file is opened.
void OpenMerged(const std::string& file, std::string_view format, bool showNormal) {
    const TReportFormat& shown = TReportFormats::Named(format);
    // A format without a showHeld hook, or whose hook returns false, has its file opened by the
    // desktop instead.
    if (shown.showHeld == nullptr || !shown.showHeld()) {
        TDesktop::OpenFile(file, showNormal);
    }
}

std::string Extension(std::string_view format) {
    return std::string(TReportFormats::Named(format).extension);
}

// The chosen items in catalogue order.
std::vector<const TItem*> Selected(const TItemManager& catalogue,
                                   const std::vector<std::int32_t>& ids) {
    std::vector<const TItem*> items;
    // Walks the catalogue rather than the ids, so the result is in catalogue order, ids with no
    // item are dropped, and an item whose id is repeated appears once.
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TItem* item = catalogue.ItemAt(i);
        if (std::find(ids.begin(), ids.end(), item->id) != ids.end()) {
            items.push_back(item);
        }
    }
    return items;
}

// Without a progress object the run can never be cancelled.
bool Cancelled(const TProgress* progress) {
    return progress != nullptr && progress->IsCancelled();
}

// The note of a report or export file a writer could not write.
std::string WriteFailure(const std::string& itemName, const std::string& file) {
    return "Unable to write " + file + " for " + itemName + ".";
}

// The notes, followed by the list of generated files when there are any.
std::string NotesText(const std::vector<std::string>& notes,
                      const std::vector<std::string>& generated) {
    // For example, no notes and two files give "\r\nFile(s) generated (2):\r\n\r\n" followed by
    // the two indented names.
    std::string text = notes.empty() ? "" : "Note(s):\r\n\r\n" + Listed(notes);
    if (!generated.empty()) {
        text += "\r\n" +
                Filled("File(s) generated (%s):\r\n\r\n", std::to_string(generated.size())) +
                Listed(generated);
    }
    return text;
}

} // namespace

namespace {

// The first line of the report header, else of the first grid's header, else `fallback`.
std::string FirstHeaderLine(const std::vector<TLines>& headers, std::string fallback) {
    // headers[0] is the report header, and it is empty for a single item, whose own header is then
    // headers[1] with the item's name first.
    if (!headers.empty() && !headers[0].empty()) {
        return headers[0].front();
    }
    if (headers.size() > 1 && !headers[1].empty()) {
        return headers[1].front();
    }
    return fallback;
}

} // namespace

// Names an export: -1 is the custom items summary, and the report id gets the report title. Ids
// from 0 up to the report id get the catalogue name, and any other id gets the first header line,
// else "Export".
std::string TReportRuns::ExportName(TMainModel& model, std::int32_t id,
                                    const std::vector<TLines>& headers) {
    if (id == -1) {
        return "Custom Items Summary";
    }
    const TItemCatalogue& items = TItemCatalogue::Current();
    if (items.IsReport(id)) {
        return kReportTitle;
    }
    if (id >= 0 && id < items.ReportId()) {
        return model.Catalogue().NameOfId(id);
    }
    return FirstHeaderLine(headers, "Export");
}

// For example, item "Services" gives the reports folder, then "ServicesComparison", then the
// format's extension.
std::string TReportRuns::ComparisonFileName(const std::string& itemName, std::string_view format) {
    return ReportsFolder() + itemName + "Comparison" + Extension(format);
}

std::string TReportRuns::ExportFileName(const std::string& itemName, std::string_view format) {
    return ReportsFolder() + itemName + Extension(format);
}

std::string TReportRuns::MergedComparisonFileName(std::string_view format) {
    return ReportsFolder() + kReportTitle + Extension(format);
}

std::string TReportRuns::MergedExportFileName(std::string_view format) {
    return ReportsFolder() + "Report" + Extension(format);
}

// Replaces the name's last extension with the format's, keeping the folder and the base name.
std::string TReportRuns::WithFormatExtension(const std::string& fileName, std::string_view format) {
    return TFilePaths::ToText(TFilePaths::ToPath(fileName).replace_extension(Extension(format)));
}

// Fills two lists that stay in step: headers has one entry more than grids, because headers[0] is
// the report header. Both lists stay empty when the item, its view or its current table is
// missing.
void TReportRuns::BuildExportSet(TMainModel& model, std::int32_t id, std::vector<TLines>& headers,
                                 std::vector<TGridView>& grids) {
    headers.clear();
    grids.clear();
    TdmMain& data = model.Data();
    const TPageKind page = TItemCatalogue::Current().PageOf(id);
    if (page == TPageKind::Report) {
        const TReportState& report = model.Report();
        // The report's name/value pairs, one line each, the texts joined by a blank (the
        // writers quote a line as a whole where their format needs it).
        TLines header{kReportTitle};
        // Only the columns this grid writes end up in the header lines.
        const TGridView pairs{&data.Report(), "dbGridReport", 2, false};
        const std::vector<TGridColumn> columns = pairs.WrittenColumns();
        for (int position = 0; position < data.Report().RecordCount(); ++position) {
            const TDataTable::TCell* cells = data.Report().CellsAt(position);
            std::string line;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // Cells are looked up by field index, so columns[c].field indexes the row's cell
                // array.
                line += (c > 0 ? " " : "") +
                        data.Report().CellText(columns[c].field, cells[columns[c].field]);
            }
            header.push_back(std::move(line));
        }
        // The report page puts its title and pairs first, then one heading per grid in the order
        // added, removed, modified, matching grids below.
        headers = {header,
                   {"Items Added Since Baseline " + report.addedCount},
                   {"Items Removed Since Baseline " + report.removedCount},
                   {"Items Modified Since Baseline " + report.modifiedCount}};
        grids = {{&data.Added(), "dbGridAdded", 2},
                 {&data.Removed(), "dbGridRemoved", 2},
                 {&data.Modified(), "dbGridModified", 2}};
        return;
    }
    if (id == -1) {
        // The custom items summary, as the stored definitions are now.
        model.FillCustomItemsSummary();
        headers.push_back(TCustomItems::SummaryHeader());
        // Three summary tables, each with its own heading, in grids named dbGridCustomItems0 to
        // dbGridCustomItems2.
        for (int i = 0; i < 3; ++i) {
            headers.push_back({TCustomItems::SummaryHeadings()[static_cast<std::size_t>(i)]});
            grids.emplace_back(&model.SummaryTable(i), "dbGridCustomItems" + std::to_string(i), 2);
        }
        return;
    }
    TItemViewState* view = model.View(id);
    if (page == TPageKind::SystemInformation) {
        // A missing view leaves the time after "As of: " empty.
        headers = {
            {"System Information", Filled("As of: %s", view != nullptr ? view->currentTime : "")},
            {"General"},
            {"Special Folders"},
            {"Drive Summary"}};
        grids = {{&data.SystemInformation(), "dbGridSystemInformation", 2},
                 {&data.SpecialFolders(), "dbGridSpecialFolders", 2},
                 {&data.DiskDrivesSummary(), "dbGridDiskDrivesSummary", 2}};
        return;
    }
    const TItem* item = model.Catalogue().FindById(id);
    TDataTable* current = CurrentGridTable(model, id);
    // Without all three, the lists stay empty, and callers treat that as nothing to write.
    if (item == nullptr || view == nullptr || current == nullptr) {
        return;
    }
    // A custom item's target follows its name in both the current and the baseline header.
    TLines top{item->name};
    if (item->isCustom) {
        top.push_back(TCustomItems::Target(*item));
    }
    headers.emplace_back(); // no report header
    TLines currentHeader = top;
    currentHeader.insert(
        currentHeader.end(),
        {"Current", Filled("As of: %s", view->currentTime),
         Filled("Count: %s", std::string(TTextUtilities::Trim(view->currentCount))),
         "Computer Name: " + TSystemLocations::ComputerName(),
         "User: " + TSystemLocations::UserName()});
    headers.push_back(std::move(currentHeader));
    grids.emplace_back(current, "dbGridCurrent", 0);
    TDataTable* baseline = model.BaselineTable(id);
    // The baseline grid is added only when the catalogue gives the item baselines, one is loaded
    // and its table exists, so grids holds one or two entries here, with the current grid first.
    if (TItemCatalogue::Current().HasBaselines(id) && item->baselineLoaded && baseline != nullptr) {
        TLines baselineHeader = top;
        baselineHeader.insert(
            baselineHeader.end(),
            {"Baseline", Filled("Created on: %s", view->baselineTime),
             Filled("Count: %s", std::string(TTextUtilities::Trim(view->baselineCount)))});
        headers.push_back(std::move(baselineHeader));
        grids.emplace_back(baseline, "dbGridBaseline", 1);
    }
}

// Trims only items that have baselines, and it never removes the last remaining grid.
bool TReportRuns::WriteExportSet(TMainModel& model, std::int32_t id, std::string_view format,
                                 TProgress* progress, bool includeBaseline, bool includeCurrent,
                                 bool append, std::vector<TGridView> grids,
                                 std::vector<TLines> headers, const std::string& fileName) {
    if (TItemCatalogue::Current().HasBaselines(id)) {
        const TItem* item = model.Catalogue().FindById(id);
        // The baseline is the last grid, so it and its header are removed together.
        if (!includeBaseline && item != nullptr && item->baselineLoaded && grids.size() > 1) {
            grids.pop_back();
            headers.pop_back();
        }
        // Removing grid 0 pairs with removing header 1, because header 0 is the report header;
        // with {current, baseline} this leaves the baseline alone.
        while (!includeCurrent && grids.size() > 1) {
            grids.erase(grids.begin());
            if (headers.size() > 1) {
                headers.erase(headers.begin() + 1);
            }
        }
    }
    return TReportFormats::Named(format).write(grids, headers, progress, append, fileName);
}

// Writes the report page with both views and no progress; append lets a comparison run add each
// item's report to one merged file.
bool TReportRuns::ExportComparisonReport(TMainModel& model, std::string_view format,
                                         const std::string& fileName, bool append) {
    std::vector<TLines> headers;
    std::vector<TGridView> grids;
    const std::int32_t report = TItemCatalogue::Current().ReportId();
    BuildExportSet(model, report, headers, grids);
    return WriteExportSet(model, report, format, nullptr, true, true, append, std::move(grids),
                          std::move(headers), fileName);
}

std::string TReportRuns::ExportWizardFileName(TMainModel& model, std::int32_t id,
                                              std::string_view format) {
    std::vector<TLines> headers;
    std::vector<TGridView> grids;
    // Headers are built only from the report id up, since ExportName reads them only for those
    // ids.
    if (id >= TItemCatalogue::Current().ReportId()) {
        BuildExportSet(model, id, headers, grids);
    }
    return ReportsFolder() + ExportName(model, id, headers) + Extension(format);
}

// A name picked in the browse dialog is taken as it is; otherwise an existing file needs a Yes,
// and No is the default answer.
bool TReportRuns::MayReplace(const std::string& fileName, bool chosenWithBrowse) {
    std::error_code ec;
    return chosenWithBrowse || !std::filesystem::exists(TFilePaths::ToPath(fileName), ec) ||
           TMessageDialog::ShowMessageDialog(
               Filled("%s already exists.  Do you want to replace it?", fileName),
               TMsgKind::Confirmation, mbYes | mbNo, mrNo) == mrYes;
}

// Clears the way for the file, refreshes the item if needed, writes it, then opens or mails it as
// chosen. BackToDialog lets the user pick another name, and Aborted ends the wizard after an
// error.
TWizardResult TReportRuns::FinishExportWizard(TMainModel& model,
                                              const TExportWizardChoices& choices,
                                              TProgress* progress) {
    const std::string& file = choices.fileName;
    const std::string action = "export";
    try {
        std::error_code ec;
        if (std::filesystem::exists(TFilePaths::ToPath(file), ec)) {
            if (!MayReplace(file, choices.chosenWithBrowse)) {
                return TWizardResult::BackToDialog;
            }
            if (!TFileUtilities::RemoveFile(file, true)) {
                TMessageDialog::ShowMessageDialog("Process aborted.\r\n" +
                                                      Filled("Unable to delete file %s.", file),
                                                  TMsgKind::Warning, mbOK, mrOk);
                return TWizardResult::BackToDialog;
            }
        }
        // A folder named after the file with "_images" appended is removed as well; if it stays,
        // nothing is written.
        const std::string images = file + "_images";
        if (std::filesystem::exists(TFilePaths::ToPath(images), ec) &&
            !TFileUtilities::RemoveFile(images, true)) {
            TMessageDialog::ShowMessageDialog("Process aborted.\r\n" +
                                                  Filled("Unable to delete folder %s", images),
                                              TMsgKind::Warning, mbOK, mrOk);
            return TWizardResult::BackToDialog;
        }
        LogRecord("Start: " + action);
        TItem* item = model.Catalogue().FindById(choices.item);
        // An item whose current view was never loaded is refreshed first; the report page is not.
        if (item != nullptr && !item->currentLoaded &&
            !TItemCatalogue::Current().IsReport(choices.item)) {
            model.RefreshItem(choices.item, progress);
        }
        std::vector<TLines> headers;
        std::vector<TGridView> grids;
        BuildExportSet(model, choices.item, headers, grids);
        // The subject is taken before the headers are moved into the writer.
        const std::string subject = FirstHeaderLine(headers, kProductName);
        const bool written = WriteExportSet(model, choices.item, choices.format, progress,
                                            choices.includeBaseline, choices.includeCurrent, false,
                                            std::move(grids), std::move(headers), file);
        LogRecord("End: " + action);
        // A cancelled write counts as finished, and nothing is opened or mailed.
        if (Cancelled(progress)) {
            return TWizardResult::Finished;
        }
        if (!written) {
            // The writer reported why; there is no file to open or mail.
            return TWizardResult::Aborted;
        }
        if (choices.openFile && !TDesktop::OpenFile(file, true)) {
            return TWizardResult::Aborted;
        }
        if (choices.email) {
            TDesktop::SendMail(subject, "", {file});
        }
        return TWizardResult::Finished;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return TWizardResult::Aborted;
    }
}

// For each chosen item, loads its latest baseline, compares, and files the item under differences,
// no differences or invalid, optionally writing a comparison report. It then shows and returns a
// summary of the counts, notes and files.
TRunSummary TReportRuns::RunComparison(TMainModel& model, const TComparisonChoices& choices,
                                       TProgress* progress) {
    const std::string action = "comparison wizard";
    TRunSummary summary;
    if (choices.items.empty()) {
        return summary;
    }
    const bool writeMerged = choices.generate && choices.merge;
    // Only a run that writes a merged file needs the old one gone; if it stays, the run ends with
    // an empty summary and only the warning shown.
    if (writeMerged && !DeleteMergeFile(choices.mergeFile)) {
        return summary;
    }
    try {
        LogRecord("Start: " + action);
        std::vector<std::string> differences;
        std::vector<std::string> same;
        std::vector<std::string> invalid;
        std::vector<std::string> notes;
        bool failed = false; // a report file could not be written
        for (const TItem* item : Selected(model.Catalogue(), choices.items)) {
            // Cancelling stops before the next item, and the summary is still built from the items
            // already done.
            if (progress != nullptr && progress->IsCancelled()) {
                break;
            }
            const TBaselineNode* latest = model.LatestBaselineNode(item->id);
            if (latest == nullptr) {
                notes.push_back("No baseline(s) exist for: " + item->name);
                continue;
            }
            const TBaselineNode node = *latest;
            model.LoadBaselineNode(item->id, node, progress);
            // n is the number of differences when it is 0 or more; a negative n is filed as an
            // invalid or incomplete comparison.
            const int n = model.CompareItem(item->id, &node, progress, false);
            if (n > 0) {
                differences.push_back(item->name + " - (" +
                                      Filled("%s differences", std::to_string(n)) + ")");
            } else if (n == 0) {
                same.push_back(item->name);
            } else {
                invalid.push_back(item->name);
            }
            // A result of -1, or a run without report generation, writes no file for the item.
            if (n == -1 || !choices.generate) {
                continue;
            }
            // In a merged run every item appends to the one merge file, so that file is not
            // deleted for each item.
            const std::string file =
                choices.merge ? choices.mergeFile : ComparisonFileName(item->name, choices.format);
            if (!choices.merge && !DeleteExisting(file)) {
                notes.push_back(Filled("Unable to delete file %s.", file));
                continue;
            }
            const bool written = ExportComparisonReport(model, choices.format, file, choices.merge);
            if (!written && !Cancelled(progress)) {
                // The writer reported the error; the summary says which report is missing.
                notes.push_back(WriteFailure(item->name, file));
                failed = true;
            }
            // Separately written files are listed and opened one by one; the merged file is
            // handled once, after the loop.
            if (!choices.merge && written) {
                summary.generated.push_back(file);
                if (choices.openFiles) {
                    TDesktop::OpenFile(file, false);
                }
            }
        }
        std::error_code ec;
        // The merged file is listed only if some item actually created it.
        if (writeMerged && std::filesystem::exists(TFilePaths::ToPath(choices.mergeFile), ec)) {
            summary.generated.push_back(choices.mergeFile);
            if (choices.openFiles) {
                OpenMerged(choices.mergeFile, choices.format, false);
            }
        }
        // The merged file is saved; the run lets it go.
        TReportFormats::CloseHeldFiles();
        // The progress closes before the summary dialog appears.
        if (progress != nullptr) {
            progress->Close();
        }
        const std::string noteText = NotesText(notes, summary.generated);
        if (choices.email && !summary.generated.empty()) {
            TDesktop::SendMail(std::string(kProductName) + ":" + Upper(kReportTitle), "",
                               summary.generated);
        }
        summary.text = Filled("Differences found for the following items (%s):\r\n\r\n",
                              std::to_string(differences.size())) +
                       Listed(differences) + "\r\n" +
                       Filled("No differences found for the following items (%s):\r\n\r\n",
                              std::to_string(same.size())) +
                       Listed(same) + "\r\n" +
                       Filled("Invalid or incomplete comparisons (%s):\r\n\r\n",
                              std::to_string(invalid.size())) +
                       Listed(invalid) + "\r\n\r\n" + noteText;
        // The summary is Information only for a run with no differences, no invalid comparison and
        // no failed write.
        summary.kind = differences.empty() && invalid.empty() && !failed ? TMsgKind::Information
                                                                         : TMsgKind::Warning;
        // completed is false after a cancel as well as after a failed write.
        summary.completed = !Cancelled(progress) && !failed;
        TMessageDialog::ShowMessageDialog(summary.text, summary.kind, mbOK, mrOk);
        LogRecord("End: " + action);
    } catch (...) {
        // Held files are released on error too, and the emptied summary tells the caller that
        // nothing completed.
        TReportFormats::CloseHeldFiles();
        TExceptionHandler::HandleCurrent();
        summary = TRunSummary();
    }
    return summary;
}

// Works like RunComparison but writes each item's export set, refreshing items whose current view
// is not loaded; the exported names and the failures make up the summary.
TRunSummary TReportRuns::RunExport(TMainModel& model, const TExportChoices& choices,
                                   TProgress* progress) {
    const std::string action = "export wizard";
    TRunSummary summary;
    if (choices.items.empty()) {
        return summary;
    }
    // Unlike the comparison run, any merged export run deletes the old merge file first.
    if (choices.merge && !DeleteMergeFile(choices.mergeFile)) {
        return summary;
    }
    try {
        LogRecord("Start: " + action);
        std::vector<std::string> exported;
        std::vector<std::string> notes;
        bool failed = false; // an export file could not be written
        for (const TItem* item : Selected(model.Catalogue(), choices.items)) {
            if (progress != nullptr && progress->IsCancelled()) {
                break;
            }
            const std::string file =
                choices.merge ? choices.mergeFile : ExportFileName(item->name, choices.format);
            if (!choices.merge && !DeleteExisting(file)) {
                notes.push_back(Filled("Unable to delete file %s.", file));
                continue;
            }
            if (!item->currentLoaded) {
                model.RefreshItem(item->id, progress);
            }
            std::vector<TLines> headers;
            std::vector<TGridView> grids;
            BuildExportSet(model, item->id, headers, grids);
            // In a merged run append is true, so each item is added to the merge file.
            if (WriteExportSet(model, item->id, choices.format, progress, choices.includeBaseline,
                               choices.includeCurrent, choices.merge, std::move(grids),
                               std::move(headers), file)) {
                exported.push_back(item->name);
                if (!choices.merge) {
                    summary.generated.push_back(file);
                }
            } else if (!Cancelled(progress)) {
                notes.push_back(WriteFailure(item->name, file));
                failed = true;
            }
            if (!choices.merge && choices.openFiles) {
                TDesktop::OpenFile(file, false);
            }
        }
        std::error_code ec;
        if (choices.merge && std::filesystem::exists(TFilePaths::ToPath(choices.mergeFile), ec)) {
            summary.generated.push_back(choices.mergeFile);
        }
        if (progress != nullptr) {
            progress->Close();
        }
        const std::string noteText = NotesText(notes, summary.generated);
        if (choices.email && !summary.generated.empty()) {
            TDesktop::SendMail(std::string(kProductName) + ":" + Upper("Report"), "",
                               summary.generated);
        }
        summary.text = Filled("The following items have been exported: (%s):\r\n\r\n",
                              std::to_string(exported.size())) +
                       Listed(exported) + "\r\n" + noteText;
        summary.kind = failed ? TMsgKind::Warning : TMsgKind::Information;
        summary.completed = !Cancelled(progress) && !failed;
        TMessageDialog::ShowMessageDialog(summary.text, summary.kind, mbOK, mrOk);
        // The merged file is shown after the summary dialog and before CloseHeldFiles releases a
        // workbook still held open.
        if (choices.merge && choices.openFiles) {
            OpenMerged(choices.mergeFile, choices.format, true);
        }
        TReportFormats::CloseHeldFiles();
        LogRecord("End: " + action);
    } catch (...) {
        TReportFormats::CloseHeldFiles();
        TExceptionHandler::HandleCurrent();
        summary = TRunSummary();
    }
    return summary;
}

// Appends one view as text lines to out: the report page's four sections, the system information's
// three grids, or an item's current or baseline grid with its heading lines.
void TReportRuns::CopyViewText(TMainModel& model, std::int32_t id, TLines& out, bool current) {
    std::vector<TLines> headers;
    std::vector<TGridView> grids;
    BuildExportSet(model, id, headers, grids);
    const TPageKind page = TItemCatalogue::Current().PageOf(id);
    const std::string name =
        page == TPageKind::Report ? std::string(kReportTitle) : model.Catalogue().NameOfId(id);
    const std::string action = "copying view: " + name;
    try {
        LogRecord("Start: " + action);
        const char delimiter = TTextWriter::OutputDelimiter("Unable to copy " + name);
        if (page == TPageKind::Report) {
            TdmMain& data = model.Data();
            const TReportState& report = model.Report();
            out.emplace_back(kReportTitle);
            // The report grid is written here directly, since BuildExportSet puts its pairs into
            // header lines instead of grids.
            TTextWriter::WriteGridText(out, {&data.Report(), "dbGridReport", 2, false}, nullptr,
                                       nullptr, delimiter, true);
            // Two blank lines follow the report block, and three separate each of the later
            // sections.
            out.insert(out.end(), 2, std::string());
            out.push_back("Items Added Since Baseline " + report.addedCount);
            TTextWriter::WriteGridText(out, grids[0], nullptr, nullptr, delimiter, true);
            out.insert(out.end(), 3, std::string());
            out.push_back("Items Removed Since Baseline " + report.removedCount);
            TTextWriter::WriteGridText(out, grids[1], nullptr, nullptr, delimiter, true);
            out.insert(out.end(), 3, std::string());
            out.push_back("Items Modified Since Baseline " + report.modifiedCount);
            TTextWriter::WriteGridText(out, grids[2], nullptr, nullptr, delimiter, true);
        } else if (page == TPageKind::SystemInformation) {
            out.insert(out.end(), headers[0].begin(), headers[0].end());
            for (std::size_t g = 0; g < grids.size(); ++g) {
                out.insert(out.end(), 3, std::string());
                // headers[g + 1] is passed as the grid's heading, matching BuildExportSet's
                // layout.
                TTextWriter::WriteGridText(out, grids[g], nullptr, &headers[g + 1], delimiter,
                                           true);
            }
        } else if (!grids.empty()) {
            // grids is non-empty only when BuildExportSet found the item, its view and its current
            // table, so view is not null here.
            const TItem* item = model.Catalogue().FindById(id);
            TItemViewState* view = model.View(id);
            out.push_back(name);
            if (item != nullptr && item->isCustom) {
                out.push_back(TCustomItems::Target(*item));
            }
            if (current) {
                out.insert(
                    out.end(),
                    {"Current", Filled("As of: %s", view->currentTime),
                     Filled("Count: %s", std::string(TTextUtilities::Trim(view->currentCount)))});
                TTextWriter::WriteGridText(out, grids[0], nullptr, nullptr, delimiter, true);
            } else {
                // The baseline table is fetched directly, so a baseline view is copied even when
                // BuildExportSet did not add it to grids.
                TDataTable* baseline = model.BaselineTable(id);
                out.insert(
                    out.end(),
                    {"Baseline", Filled("Created on: %s", view->baselineTime),
                     Filled("Count: %s", std::string(TTextUtilities::Trim(view->baselineCount)))});
                // Without a baseline table, only the heading lines are copied.
                if (baseline != nullptr) {
                    TTextWriter::WriteGridText(out, {baseline, "dbGridBaseline", 1}, nullptr,
                                               nullptr, delimiter, true);
                }
            }
        }
        LogRecord("End: " + action);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

// Puts the current view first, then two blank lines, then the baseline view; every line ends with
// CRLF, the last one included.
std::string TReportRuns::ClipboardText(TMainModel& model, std::int32_t id, bool current,
                                       bool baseline) {
    const char* action = current && baseline ? "copy all views to clipboard"
                         : current           ? "copy current view to clipboard"
                                             : "copy baseline view to clipboard";
    const TLogScope log(action);
    TLines lines;
    if (current) {
        CopyViewText(model, id, lines, true);
    }
    if (current && baseline) {
        lines.insert(lines.end(), 2, std::string());
    }
    if (baseline) {
        CopyViewText(model, id, lines, false);
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Mails the baseline's file with a body naming the item, the creation caption, the computer and
// the user; any exception is reported and gives false.
bool TReportRuns::EmailBaseline(TMainModel& model, std::int32_t id, const TBaselineNode& node) {
    try {
        const std::string name = model.Catalogue().NameOfId(id);
        const std::string body = name + " : Baseline\r\n" +
                                 "Baseline (created on): " + node.caption + "\r\n" +
                                 "Computer Name: " + TSystemLocations::ComputerName() + "\r\n" +
                                 "User: " + TSystemLocations::UserName();
        return TDesktop::SendMail(std::string(kProductName) + ":" + name + ":" + "Baseline", body,
                                  {node.file.Path()});
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
