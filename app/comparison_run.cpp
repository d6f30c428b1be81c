/*
 * Compares an item's current rows with one baseline and fills the added, removed and modified
 * tables plus a report of header lines. RunComparison is the shared path: it resets the tables,
 * defines them for the item, collects current data again when needed, then either streams the
 * baseline file batch by batch or loads it whole and compares the tables. A failure leaves a
 * reason in comparisonFailure_ and a result of -1, and a notice always reaches the observers when
 * it ends. Report state such as counts and the compared item lives in report_.
 */
#include "app/comparison_run.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "compare/comparison.h"
#include "items/item_catalogue.h"
#include "model/data_packet.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "values/text_utilities.h"

#include <exception>

namespace driftscope {

namespace {

// A baseline that cannot be compared, named by its file.
EFieldMismatch Uncomparable(const TBaselineNode& node, const EFieldMismatch& e) {
    // The message starts with the baseline's path, so the log names the file that could not be
    // compared.
    return EFieldMismatch("The baseline " + node.file.Path() + " cannot be compared: " + e.what());
}

// The fields a comparison left out, for the report's header and the log.
std::string NotComparedText(const TFieldMatch& fields) {
    // Names are joined with ", " and the reason is added once at the end; {"size", "owner"} gives
    // "size, owner (not in the baseline)".
    const auto listed = [](const std::vector<std::string>& names, const char* why) {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return names.empty() ? text : text + why;
    };
    const std::string missing = listed(fields.notInBaseline, " (not in the baseline)");
    const std::string unknown = listed(fields.notInCurrent, " (unknown to this version)");
    // "; " joins the two parts only when both hold names.
    return missing + (missing.empty() || unknown.empty() ? "" : "; ") + unknown;
}

} // namespace

TComparisonRun::TComparisonRun(TModelPages& pages, TBaselineStore& baselines)
    : pages_(pages), data_(pages.Data()), baselines_(baselines) {}

// Each difference table is emptied, closed and stripped of its fields, so ConfigureReport can
// define it anew for whichever item comes next.
void TComparisonRun::InitializeReportTables() {
    LogRecord("Start: initializing report grids");
    if (data_.Report().Active()) {
        data_.Report().EmptyTable();
    }
    for (TDataTable* table : {&data_.Added(), &data_.Removed(), &data_.Modified()}) {
        if (table->Active()) {
            table->EmptyTable();
            table->Close();
        }
        table->ClearFields();
    }
    report_.addedCount.clear();
    report_.removedCount.clear();
    report_.modifiedCount.clear();
    LogRecord("End: initializing report grids");
}

void TComparisonRun::ConfigureReport(std::int32_t id) {
    const TItem* item = pages_.Catalogue().FindById(id);
    const std::string action = "configuring report for: " + (item ? item->name : std::string());
    LogRecord("Start: " + action);
    for (TDataTable* table : {&data_.Added(), &data_.Removed(), &data_.Modified()}) {
        // All three difference tables take the compared item's field layout.
        pages_.DefineItemTable(id, *table);
    }
    LogRecord("End: " + action);
}

void TComparisonRun::AddReportLine(const std::string& label, const std::string& text) {
    TDataTable& report = data_.Report();
    report.Append();
    report.SetAsString("name", " " + label);
    report.SetAsString("value", text);
    report.Post();
}

// Returns true without asking when the item kind does not check files or no table or file system
// is there. Otherwise it counts rows whose file is missing and asks the user; a "No" makes
// RunComparison return 0.
bool TComparisonRun::CheckSharedDllFiles(std::int32_t id) {
    TDataTable* table = pages_.CurrentTable(id);
    IFileSystem* files = Services().fileSystem;
    const TItemDescriptor* kind = TItemCatalogue::Current().FindById(id);
    if (kind == nullptr || !kind->checksMissingFiles || table == nullptr || files == nullptr) {
        return true;
    }
    int missing = 0;
    const int field = table->FieldIndex("file");
    for (int position = 0; position < table->RecordCount(); ++position) {
        const TDataTable::TCell& cell = table->CellsAt(position)[field];
        // The table holds the stored form of the path; the file system needs the path itself.
        missing += files->FileExists(TTextUtilities::RawText(table->CellText(field, cell))) ? 0 : 1;
    }
    return missing == 0 ||
           TMessageDialog::ShowMessageDialog(
               std::to_string(missing) +
                   " shared dll registry entries reference file(s) that do not exist.\r\n"
                   "Continue with baseline comparison?",
               TMsgKind::Confirmation, mbYes | mbNo, mrYes) == mrYes;
}

// Leaves a report holding only the type and reason lines, with empty difference tables.
void TComparisonRun::ReportFailure(std::int32_t id, const std::string& reason) {
    InitializeReportTables();
    ConfigureReport(id);
    if (const TItem* item = pages_.Catalogue().FindById(id)) {
        AddReportLine("Comparison type:", item->name);
    }
    AddReportLine("Comparison failed:", reason);
}

// fromFile is false here, so the baseline already loaded into the item's baseline table is
// compared.
int TComparisonRun::CompareItem(std::int32_t id, const TBaselineNode* node, TProgress* progress,
                                bool show) {
    bool baselineRead = true;
    return RunComparison(id, node, progress, show, false, baselineRead);
}

int TComparisonRun::CompareWithBaselineFile(std::int32_t id, const TBaselineNode& node,
                                            bool& baselineRead) {
    // Stays true unless a load from the file below fails.
    baselineRead = true;
    return RunComparison(id, &node, nullptr, false, true, baselineRead);
}

bool TComparisonRun::StreamBaseline(TItem& item, const TBaselineNode& node,
                                    const std::vector<std::string>& notRead, TFieldMatch& fields) {
    TDataTable* current = pages_.CurrentTable(item.id);
    // False means nothing was compared, and the caller loads the baseline whole instead.
    if (current == nullptr || !TStreamedComparison::Applies(*current, item.keyFields)) {
        return false;
    }
    TStreamedComparison streamed(*current, data_.Modified(), data_.Removed(), data_.Added(),
                                 item.keyFields, notRead);
    const std::string action = "loading baseline from file: " + node.file.Path();
    LogRecord("Start: " + action);
    bool read = false;
    try {
        read = TDataPacket::ReadFileInBatches(
            TFilePaths::ToPath(node.file.Path()), pages_.BaselineTable(item.id)->Name(),
            [&streamed](const TDataTable& rows) { return streamed.Feed(rows); });
    } catch (const EFieldMismatch& e) {
        // A field mismatch is thrown again with the file named; any other failure of the batches
        // shows as read being false.
        throw Uncomparable(node, e);
    }
    if (!read) {
        return false;
    }
    // Finish runs only after every batch has been fed, and the field match is taken after it.
    streamed.Finish();
    fields = streamed.Fields();
    LogRecord("End: " + action);
    return true;
}

int TComparisonRun::RunComparison(std::int32_t id, const TBaselineNode* node, TProgress* progress,
                                  bool show, bool fromFile, bool& baselineRead) {
    // Cleared each run, so a failure text always belongs to the latest comparison; a null node
    // returns 0 and no failure.
    comparisonFailure_.clear();
    if (node == nullptr) {
        return 0;
    }
    TItem* item = pages_.Catalogue().FindById(id);
    if (item == nullptr || !CheckSharedDllFiles(id)) {
        return 0;
    }
    const TBaselineNode baselineNode = *node; // a refresh must not pull the node away
    const std::string action = "comparing baseline for: " + item->name;
    // The window hears of the report however the comparison ends.
    struct TReportNotice {
        TModelPages& pages;
        ~TReportNotice() {
            pages.Notify([](IMainModelObserver& o) { o.ReportChanged(); });
        }
    } notice{pages_};
    // Every failure path records its reason and returns -1.
    const auto fail = [this](std::string reason) {
        comparisonFailure_ = std::move(reason);
        return -1;
    };
    const std::string unread = "the baseline could not be read: " + baselineNode.file.Path();
    try {
        LogRecord("Start: " + action);
        if (show) {
            report_.shown = true;
            report_.comparedItem = id;
            report_.closeReportEnabled = true;
        }
        InitializeReportTables();
        ConfigureReport(id);
        // Current data older than the baseline would hide every change made since it was
        // collected: the comparison would give a false all-clear.
        const bool older = item->currentLoaded && item->currentTime < baselineNode.time;
        // Current data is collected again when options ask for it, when none is loaded, or when it
        // predates the baseline (current at 9:00, baseline at 10:00).
        if ((Services().options != nullptr && Services().options->autoRefreshCurrent) ||
            !item->currentLoaded || older) {
            pages_.RefreshItem(id, progress);
            if (progress != nullptr && progress->IsCancelled()) {
                return fail("the comparison was cancelled");
            }
        }
        // Rows a failed collection missed would show as removed: such data is incomplete.
        if (pages_.View(id)->collectionIncomplete) {
            return fail("the current data is incomplete (see the log)");
        }
        TDataTable* current = pages_.CurrentTable(id);
        TDataTable* baseline = pages_.BaselineTable(id);
        // Without comparable tables or key fields the file is still loaded whole, so baselineRead
        // tells whether it could be read; the next check then gives 0 or a failure.
        if (fromFile && (current == nullptr || baseline == nullptr ||
                         TTextUtilities::Trim(item->keyFields).empty())) {
            baselineRead = baselines_.LoadBaselineNode(id, baselineNode, nullptr);
        }
        // Without a baseline that was read whole every row would read as added.
        if (!fromFile && !item->baselineLoaded) {
            return fail(unread);
        }
        if (current == nullptr || baseline == nullptr ||
            TTextUtilities::Trim(item->keyFields).empty()) {
            return baselineRead ? 0 : fail(unread);
        }
        // Rows are kept in their stored form, so the folders are matched in it too.
        std::vector<std::string> notRead;
        for (const std::string& folder : pages_.View(id)->foldersNotRead) {
            // Each folder gets a trailing delimiter before it is turned into its stored form.
            notRead.push_back(TTextUtilities::StoredText(IncludeTrailingDelimiter(folder)));
        }
        // Disables controls on the tables for one block and enables them again when it ends, also
        // when an exception leaves it.
        struct TControlsOff {
            std::vector<TDataTable*> tables;
            explicit TControlsOff(std::vector<TDataTable*> t) : tables(std::move(t)) {
                for (TDataTable* table : tables) {
                    table->DisableControls();
                }
            }
            ~TControlsOff() {
                for (TDataTable* table : tables) {
                    table->EnableControls();
                }
            }
        };
        bool compared = false;
        TFieldMatch fields;
        {
            const TControlsOff off({&data_.Added(), &data_.Removed(), &data_.Modified()});
            // A baseline file read as it is compared holds only the current rows in memory.
            // Rows out of order there, or a file the batches cannot read, drop what was
            // written: the baseline is then loaded whole (which names any fault) and
            // compared the usual way.
            compared = fromFile && StreamBaseline(*item, baselineNode, notRead, fields);
            if (fromFile && !compared) {
                // A streamed attempt may have left rows in the difference tables; they are emptied
                // before the whole-file comparison.
                for (TDataTable* t : {&data_.Added(), &data_.Removed(), &data_.Modified()}) {
                    if (t->Active()) {
                        t->EmptyTable();
                    }
                }
                baselineRead = baselines_.LoadBaselineNode(id, baselineNode, nullptr);
            }
            if (!compared) {
                if (!item->baselineLoaded) {
                    return fail(unread);
                }
                try {
                    // A baseline whose fields cannot be matched is reported with its file named.
                    fields = TGridManager::MatchFields(*current, *baseline, item->keyFields);
                } catch (const EFieldMismatch& e) {
                    throw Uncomparable(baselineNode, e);
                }
                compared = TGridManager::CompareTables(*current, *baseline, progress, item->name,
                                                       data_.Modified(), data_.Removed(),
                                                       data_.Added(), item->keyFields, notRead);
            }
        }
        if (!compared) {
            // A cancel is named only when the progress shows one was requested; anything else
            // reads as a failure.
            return fail(progress != nullptr && progress->CancelRequested()
                            ? "the comparison was cancelled"
                            : "the comparison failed (see the log)");
        }
        AddReportLine("Comparison type:", item->name);
        AddReportLine("Current (as of):", pages_.View(id)->currentTime);
        AddReportLine("Baseline (created on):", baselineNode.caption);
        AddReportLine("Generated:",
                      TDateTimeUtilities::FormatDateTimeText(TDateTimeUtilities::Now()));
        AddReportLine("Computer Name:", TSystemLocations::ComputerName());
        AddReportLine("User:", TSystemLocations::UserName());
        for (const std::string& folder : pages_.View(id)->foldersNotRead) {
            AddReportLine("Folder not read:", folder);
        }
        if (!fields.Complete()) {
            const std::string text = NotComparedText(fields);
            AddReportLine("Fields not compared:", text);
            LogRecord("Fields not compared for " + item->name + ": " + text);
        }
        // Still older after collecting again: the baseline's time lies ahead of the clock.
        if (item->currentTime < baselineNode.time) {
            const std::string warning = "The current data is older than the baseline.";
            AddReportLine("Warning:", warning);
            LogRecord("WARNING: " + item->name + ": " + warning);
        }
        data_.Report().First();
        const int added = data_.Added().RecordCount();
        const int removed = data_.Removed().RecordCount();
        // The modified table holds two rows for each modification, so 6 rows count as 3.
        const int modified = data_.Modified().RecordCount() / 2;
        report_.addedCount = " (" + std::to_string(added) + ")";
        report_.removedCount = " (" + std::to_string(removed) + ")";
        report_.modifiedCount = " (" + std::to_string(modified) + ")";
        LogRecord("End: " + action);
        // For example, 2 added, 1 removed and 6 modified rows give 2 + 1 + 3 = 6.
        const int result = added + removed + modified;
        // The message appears only for a comparison shown in the window.
        if (show && result == 0) {
            TMessageDialog::ShowMessageDialog("No differences found.", TMsgKind::Information, mbOK,
                                              mrOk);
        }
        return result;
    } catch (const std::exception& e) {
        // Exceptions are handled and logged here, and the run ends as a failure carrying their
        // text.
        TExceptionHandler::HandleException(e);
        return fail(e.what());
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return fail("the comparison failed (see the log)");
    }
}

void TComparisonRun::CloseReport() {
    LogRecord("Start: closing report");
    InitializeReportTables();
    if (data_.Report().Active()) {
        data_.Report().EmptyTable();
    }
    // Hides the report and its close command, then tells the observers.
    report_.shown = false;
    report_.closeReportEnabled = false;
    pages_.Notify([](IMainModelObserver& o) { o.ReportChanged(); });
    LogRecord("End: closing report");
}

void TComparisonRun::PageRemoved(std::int32_t id) {
    // Ids above the removed one shift down by one, so 5 becomes 4 when 3 is removed; an equal or
    // lower id is left as it is.
    if (report_.comparedItem > id) {
        --report_.comparedItem;
    }
}

} // namespace driftscope
