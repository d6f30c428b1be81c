#pragma once

#include "model/data_table.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class TProgress;

// A baseline that cannot be compared with the current table: it lacks a key field, or a
// field both have holds values of another kind.
class EFieldMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the fields of a baseline, perhaps written by another version of the program, meet
// those of the current table: the comparison is made on the fields both have.
struct TFieldMatch {
    std::vector<std::string> notInBaseline; // visible fields of the current table
    std::vector<std::string> notInCurrent;  // visible fields of the baseline
    bool Complete() const { return notInBaseline.empty() && notInCurrent.empty(); }
};

// The comparison of two tables and (with the writers) the output of grids.
class TGridManager {
public:
    // The fields the comparison leaves out. Throws EFieldMismatch for a baseline that
    // cannot be compared at all.
    static TFieldMatch MatchFields(const TDataTable& current, const TDataTable& baseline,
                                   std::string_view keyFields);
    // Matches current rows with baseline rows on the key fields (texts compared without
    // regard to case, a null equal to an empty text, the first baseline row in its order
    // for a key) and fills the Added, Removed and Modified tables; Modified holds each
    // changed pair as the current row then the baseline row, with the changed visible
    // fields named in "modifiedFields". Fields only one table has are not compared, and
    // copies leave out what their table lacks. True when the comparison ran to its end or was
    // not needed; false on an error (handed to the handler) or Cancel. Rows written stay.
    // A baseline row whose first key field starts with one of `notRead` (places the current
    // collection could not read) is not known to be gone and is not put in Removed.
    static bool CompareTables(TDataTable& current, TDataTable& baseline, TProgress* progress,
                              std::string_view itemName, TDataTable& modified, TDataTable& removed,
                              TDataTable& added, std::string_view keyFields,
                              const std::vector<std::string>& notRead = {});
};

// The same comparison for a current table whose rows are in the order of its single text
// key, against baseline rows that arrive in batches in that order, as a baseline file holds
// them: only the current rows and one batch are held, never the whole baseline. It writes
// the rows CompareTables writes, in the same order.
class TStreamedComparison {
public:
    // Whether the current table can be compared this way.
    static bool Applies(const TDataTable& current, std::string_view keyFields);

    TStreamedComparison(TDataTable& current, TDataTable& modified, TDataTable& removed,
                        TDataTable& added, std::string_view keyFields,
                        std::vector<std::string> notRead);
    ~TStreamedComparison();
    TStreamedComparison(const TStreamedComparison&) = delete;
    TStreamedComparison& operator=(const TStreamedComparison&) = delete;

    // The next baseline rows (every batch has the same fields; the batch may be emptied
    // after the call). False when they cannot be compared this way (a row out of key order,
    // a key field that is not text): the rows written so far are then to be dropped and the
    // tables compared whole. A batch that cannot be compared throws EFieldMismatch.
    bool Feed(const TDataTable& batch);
    // The fields left out, known after the first batch.
    const TFieldMatch& Fields() const;
    // After the last batch: writes the added and modified rows.
    void Finish();
    int BaselineCount() const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace driftscope
