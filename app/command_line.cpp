/*
 * Runs the unattended command line and turns it into an exit code. Switches are gathered in a
 * first pass, so they apply wherever they stand. Each other argument is parsed into a letter and a
 * target, and the target is resolved to item ids. For each id with baselines, 'b' creates a
 * baseline, and 'c' compares with the latest baseline and exports a report. Invalid arguments,
 * missing baselines, failed items, failed exports and partial scans each add one error.
 */
#include "app/command_line.h"

#include "app/main_model.h"
#include "app/report_runs.h"
#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/options.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "platform/file_system.h"
#include "values/text_utilities.h"

#include <charconv>

namespace driftscope {
namespace {

// The items an argument names: one by name or id, or every item with baselines for 0.
// False when a name or an id names no item.
bool Targets(TMainModel& model, const std::string& argument, int number,
             std::vector<std::int32_t>& ids) {
    TItemManager& catalogue = model.Catalogue();
    // ParseArgument leaves -1 for a target that is no number, so the target is looked up as a
    // name; "/b:-1" also parses to -1 and is looked up as the name "-1".
    if (number == -1) {
        const TItem* item = catalogue.FindByName(argument);
        if (item == nullptr) {
            return false;
        }
        ids.push_back(item->id);
    } else if (number != 0) {
        // An id is accepted when the catalogue holds it or the item catalogue reports it as a
        // report.
        if (catalogue.FindById(number) == nullptr && !TItemCatalogue::Current().IsReport(number)) {
            return false;
        }
        ids.push_back(number);
    } else {
        // For 0 every catalogued item is added; those without baselines are skipped later by the
        // caller, without an error.
        for (int i = 0; i < catalogue.Count(); ++i) {
            ids.push_back(catalogue.ItemAt(i)->id);
        }
    }
    return true;
}

// 1 when the item's last collection could not read some folders: a partial scan is an error
// of the run, though its rows were compared; the log names the folders.
int PartialScan(TMainModel& model, std::int32_t id) {
    const std::vector<std::string>& folders = model.FoldersNotRead(id);
    if (folders.empty()) {
        return 0;
    }
    const TItem* item = model.Catalogue().FindById(id);
    LogRecord("ERROR: Partial scan of " + (item != nullptr ? item->name : std::to_string(id)) +
                  ": " + std::to_string(folders.size()) + " folder(s) not read",
              true);
    return 1;
}

} // namespace

bool TCommandLine::IsKnownSwitch(std::string_view text) {
    for (const char* known : {"/html", "/xls", "/diffAsErrors"}) {
        if (TTextUtilities::SameText(text, known)) {
            return true;
        }
    }
    return false;
}

bool TCommandLine::IsNumberText(std::string_view text) {
    for (const char c : text) {
        // An empty target passes this check, so "/b:" reaches from_chars, which fails on it, and
        // the argument counts as invalid.
        if ((c < '0' || c > '9') && c != '-') {
            return false;
        }
    }
    return true;
}

TCommandLine::TArgument TCommandLine::ParseArgument(std::string_view argument) {
    TArgument parsed;
    const std::size_t slash = argument.find('/');
    const std::size_t colon = argument.find(':');
    // Example: "/b:Processes" gives slash 0 and colon 2, so the command is "b" and the target
    // "Processes". "x:/b" has its colon first, so it is not well formed.
    parsed.wellFormed = slash != std::string::npos && colon != std::string::npos && slash < colon;
    if (!parsed.wellFormed) {
        return parsed;
    }
    const std::string_view command = argument.substr(slash + 1, colon - slash - 1);
    // Only the first letter counts, so "/baseline:5" also gives 'b'.
    parsed.letter = command.empty() ? '\0' : command[0];
    parsed.target = std::string(argument.substr(colon + 1));
    const std::string& target = parsed.target;
    if (IsNumberText(target)) {
        int number = -1;
        const auto r = std::from_chars(target.data(), target.data() + target.size(), number);
        // The whole text must be consumed: for "-" or "5-", from_chars fails or stops early, so
        // validNumber becomes false.
        parsed.validNumber = r.ec == std::errc() && r.ptr == target.data() + target.size();
        if (parsed.validNumber) {
            parsed.number = number;
        }
    }
    return parsed;
}

int TCommandLine::ProcessCommandLine(TMainModel& model, const std::vector<std::string>& arguments) {
    const std::string action = "processing command line parameters";
    int errors = 0;
    int differences = 0;
    bool diffAsErrors = false;
    bool html = false;
    bool workbook = false;
    // Switches are read before any command runs, so "/c:0 /html" still writes HTML reports.
    for (const std::string& a : arguments) {
        diffAsErrors = diffAsErrors || TTextUtilities::SameText(a, "/diffAsErrors");
        html = html || TTextUtilities::SameText(a, "/html");
        workbook = workbook || TTextUtilities::SameText(a, "/xls");
    }
    const TReportFormat& workbookFormat = TReportFormats::Named(TReportFormats::kWorkbook);
    // "/html" wins over "/xls"; "/xls" gives a workbook only when that format is available, and
    // otherwise falls back to text.
    const std::string_view format = html ? TReportFormats::kHtml
                                    : workbook && TReportFormats::IsAvailable(workbookFormat)
                                        ? TReportFormats::kWorkbook
                                        : TReportFormats::kText;
    try {
        LogRecord("Start: " + action);
        for (const std::string& argument : arguments) {
            if (IsKnownSwitch(argument)) {
                continue;
            }
            const TArgument parsed = ParseArgument(argument);
            const bool wellFormed = parsed.wellFormed;
            const std::string& target = parsed.target;
            const int number = parsed.number;
            const char letter = parsed.letter;
            std::vector<std::int32_t> ids;
            const bool valid = wellFormed && parsed.validNumber &&
                               (letter == 'b' || letter == 'B' || letter == 'c' || letter == 'C') &&
                               Targets(model, target, number, ids);
            if (!valid) {
                ++errors;
                // Only a name target (number -1) can name an unavailable custom item; every other
                // invalid argument gets the generic message.
                if (wellFormed && parsed.validNumber && number == -1 &&
                    model.IsUnavailableCustomItem(target)) {
                    LogRecord("ERROR: Custom item not available: " + target, true);
                } else {
                    LogRecord("ERROR: Invalid command line parameter(s): " + argument, true);
                }
                continue;
            }
            for (const std::int32_t id : ids) {
                // Items without baselines are skipped silently, even when the argument named them
                // alone.
                if (!TItemCatalogue::Current().HasBaselines(id)) {
                    continue;
                }
                if (letter == 'b' || letter == 'B') {
                    // A null progress: nothing can cancel the unattended run.
                    if (!model.CreateBaseline(id, nullptr)) {
                        ++errors;
                        const TItem* item = model.Catalogue().FindById(id);
                        LogRecord("ERROR: No baseline created for: " +
                                      (item != nullptr ? item->name : std::to_string(id)),
                                  true);
                    } else {
                        errors += PartialScan(model, id);
                    }
                    continue;
                }
                const TItem* item = model.Catalogue().FindById(id);
                if (item == nullptr) {
                    continue;
                }
                const TBaselineNode* latest = model.LatestBaselineNode(id);
                if (latest == nullptr) {
                    ++errors;
                    LogRecord("WARNING: No baseline(s) exist for: " + item->name);
                    continue;
                }
                // Copied before comparing, because the comparison may refresh the item's baselines
                // and the pointer may then no longer hold.
                const TBaselineNode node = *latest;
                bool loaded = true;
                const int result = model.CompareWithBaselineFile(id, node, loaded);
                if (result < 0) {
                    // A failed item counts as an error, never as a number of differences;
                    // its report says that it failed rather than listing rows.
                    ++errors;
                    const std::string reason =
                        loaded ? model.ComparisonFailure()
                               : "the baseline could not be read: " + node.file.Path();
                    LogRecord("ERROR: Comparison failed for " + item->name + ": " + reason, true);
                    model.ReportFailure(id, reason);
                } else {
                    differences += result;
                    errors += PartialScan(model, id);
                }
                // A report is exported for failed items too, since ReportFailure has filled it
                // with the failure; a failed export is one more error.
                if (!TReportRuns::ExportComparisonReport(
                        model, format, TReportRuns::ComparisonFileName(item->name, format),
                        false)) {
                    ++errors;
                }
            }
        }
        // With "/diffAsErrors", 2 errors and 5 differences give the exit code 7; without it, 2.
        LogRecord("End: " + action);
        // Errors (invalid arguments, items without a baseline, failed items) always count:
        // a typo in a scheduled script must not read as "no changes".
        return diffAsErrors ? differences + errors : errors;
    } catch (const std::exception& e) {
        std::string line;
        for (const std::string& a : arguments) {
            // The arguments are joined with single spaces for the error message.
            line += (line.empty() ? "" : " ") + a;
        }
        TExceptionHandler::HandleException(e, "Invalid command line parameter(s): " + line);
        return kFailedRun;
    }
}

} // namespace driftscope
