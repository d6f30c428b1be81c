#pragma once

#include "app/baseline_store.h"
#include "app/model_pages.h"

#include <string>
#include <vector>

namespace driftscope {

struct TFieldMatch;

// The comparison report page.
struct TReportState {
    bool shown = false;
    std::int32_t comparedItem = -1;
    bool closeReportEnabled = false;
    std::string addedCount;
    std::string removedCount;
    std::string modifiedCount;
};

// Compares an item's current data with one of its baselines into the report tables of the
// data module (added, removed, modified rows and the header lines) and keeps the report
// page's state.
class TComparisonRun {
public:
    TComparisonRun(TModelPages& pages, TBaselineStore& baselines);

    // The number of differences, -1 for an invalid or incomplete comparison, 0 when it did
    // not run. Baseline rows in folders not read are not counted as removed; the report's
    // header names those folders. Current data older than the baseline is collected again
    // first (with the progress window, whose Cancel gives -1); data that is still older (a
    // baseline stamped in the future) is compared with a warning in the header. A baseline
    // of another version is compared on the fields both have; the header names the others.
    int CompareItem(std::int32_t id, const TBaselineNode* node, TProgress* progress, bool show);
    // The same without a window, the baseline read from its file as it is compared, so that
    // only the current rows are held (when they and the file's rows are in key order; else
    // the baseline is loaded whole first). `baselineRead` is false when the file could not
    // be read.
    int CompareWithBaselineFile(std::int32_t id, const TBaselineNode& node, bool& baselineRead);
    // Why the last comparison gave -1 (the field and the baseline file, a baseline that
    // could not be read, incomplete current data, Cancel); empty after any other result.
    const std::string& ComparisonFailure() const { return comparisonFailure_; }
    void CloseReport();
    const TReportState& Report() const { return report_; }
    // Fills the report page with only the header of a comparison that could not be made.
    void ReportFailure(std::int32_t id, const std::string& reason);
    // A page was taken out: the report of a later page moves down with it.
    void PageRemoved(std::int32_t id);

private:
    void InitializeReportTables();
    void ConfigureReport(std::int32_t id);
    void AddReportLine(const std::string& label, const std::string& text);
    // The shared dll entries whose files are missing, confirmed before they are compared.
    bool CheckSharedDllFiles(std::int32_t id);
    int RunComparison(std::int32_t id, const TBaselineNode* node, TProgress* progress, bool show,
                      bool fromFile, bool& baselineRead);
    // The comparison with the baseline file read in batches; false when it could not be made
    // that way (the rows it wrote are then to be dropped). `fields` gets the fields left out.
    bool StreamBaseline(TItem& item, const TBaselineNode& node,
                        const std::vector<std::string>& notRead, TFieldMatch& fields);

    TModelPages& pages_;
    TdmMain& data_;
    TBaselineStore& baselines_;
    TReportState report_;
    std::string comparisonFailure_;
};

} // namespace driftscope
