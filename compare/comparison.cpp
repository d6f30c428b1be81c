#include "compare/comparison.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/progress.h"
#include "base/services.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace driftscope {
namespace {

// Copies rows of one table into another by field name; fields the target lacks are left
// out (a baseline of another version may have fields this one does not know).
class TRowCopier {
public:
    TRowCopier(const TDataTable& source, TDataTable& target) : source_(source), target_(target) {
        for (int f = 0; f < source.FieldCount(); ++f) {
            targetField_.push_back(target.FindField(source.Field(f).name));
        }
        modifiedField_ = target.FindField("modifiedFields");
        isBaselineField_ = target.FindField("isBaseline");
        sideField_ = target.FindField("currentOrBaseline");
    }

    void Copy(const TDataTable::TCell* row, const std::string* modifiedFields = nullptr,
              const char* side = nullptr) {
        std::vector<TFieldValue> values(static_cast<std::size_t>(target_.FieldCount()));
        for (std::size_t f = 0; f < targetField_.size(); ++f) {
            const int to = targetField_[f];
            const auto from = static_cast<int>(f);
            if (to < 0) {
                continue;
            }
            if (target_.Field(to).kind == source_.Field(from).kind) {
                values[static_cast<std::size_t>(to)] = source_.CellToValue(from, row[f]);
            } else if (!row[f].IsNull()) {
                values[static_cast<std::size_t>(to)] =
                    TDataTable::ParseValue(target_.Field(to), source_.CellText(from, row[f]));
            }
        }
        if (modifiedFields != nullptr) {
            Set(values, modifiedField_, *modifiedFields);
            Set(values, sideField_, side);
            if (std::string_view(side) == "Baseline" && isBaselineField_ >= 0) {
                values[static_cast<std::size_t>(isBaselineField_)] = true;
            }
        }
        target_.AppendRow(std::move(values));
    }

private:
    static void Set(std::vector<TFieldValue>& values, int field, std::string_view text) {
        if (field >= 0) {
            values[static_cast<std::size_t>(field)] = std::string(text);
        }
    }

    const TDataTable& source_;
    TDataTable& target_;
    std::vector<int> targetField_;
    int modifiedField_ = -1;
    int isBaselineField_ = -1;
    int sideField_ = -1;
};

// Equal as display texts without regard to case; equal stored values need no text.
bool SameShownValue(const TDataTable& current, int cf, const TDataTable::TCell& a,
                    const TDataTable& baseline, int bf, const TDataTable::TCell& b) {
    const TFieldKind kind = current.Field(cf).kind;
    if (kind == baseline.Field(bf).kind && a.IsNull() == b.IsNull()) {
        if (a.IsNull()) {
            return true;
        }
        switch (kind) {
        case TFieldKind::String:
            return a.Text() == b.Text() || TTextUtilities::SameText(a.Text(), b.Text());
        case TFieldKind::Integer:
            if (a.Integer() == b.Integer()) {
                return true;
            }
            break;
        case TFieldKind::LargeInt:
            if (a.LargeInt() == b.LargeInt()) {
                return true;
            }
            break;
        case TFieldKind::Boolean:
            if (a.Boolean() == b.Boolean()) {
                return true;
            }
            break;
        case TFieldKind::DateTime:
        case TFieldKind::Float:
            if (a.Float() == b.Float()) {
                return true;
            }
            break;
        }
    }
    return TTextUtilities::SameText(current.CellText(cf, a), baseline.CellText(bf, b));
}

// The visible fields whose values differ, by name, joined by ";"; empty when none does.
std::string ChangedFields(const TDataTable& current, const TDataTable::TCell* cells,
                          const TDataTable& baseline, const TDataTable::TCell* base,
                          const std::vector<std::pair<int, int>>& shown) {
    std::string changed;
    for (const auto& [cf, bf] : shown) {
        if (!SameShownValue(current, cf, cells[cf], baseline, bf, base[bf])) {
            changed.append(changed.empty() ? "" : ";").append(current.Field(cf).name);
        }
    }
    return changed;
}

// The visible fields of the current table, each with its baseline field by name; a field
// the baseline lacks is not compared (it would make every row modified).
std::vector<std::pair<int, int>> ShownFields(const TDataTable& current,
                                             const TDataTable& baseline) {
    std::vector<std::pair<int, int>> shown;
    for (int f = 0; f < current.FieldCount(); ++f) {
        const int b = baseline.FindField(current.Field(f).name);
        if (current.Field(f).visible && b >= 0) {
            shown.emplace_back(f, b);
        }
    }
    return shown;
}

// Both integer widths hold the same values: sizes were 32 bits wide in older baselines.
bool ComparableKinds(TFieldKind a, TFieldKind b) {
    const auto integer = [](TFieldKind k) {
        return k == TFieldKind::Integer || k == TFieldKind::LargeInt;
    };
    return a == b || (integer(a) && integer(b));
}

const char* KindText(TFieldKind kind) {
    switch (kind) {
    case TFieldKind::String:
        return "text";
    case TFieldKind::Integer:
    case TFieldKind::LargeInt:
        return "integers";
    case TFieldKind::Boolean:
        return "true/false values";
    case TFieldKind::DateTime:
        return "date-times";
    case TFieldKind::Float:
        return "numbers";
    }
    return "text";
}

// Whether a baseline row lies in a place the current collection could not read: its first
// key field (a text) starts with one of those places.
bool InPlace(const TDataTable::TCell* cells, int placeField,
             const std::vector<std::string>& notRead) {
    if (placeField < 0 || cells[placeField].IsNull()) {
        return false;
    }
    const std::string_view key = cells[placeField].Text();
    return std::any_of(notRead.begin(), notRead.end(), [key](const std::string& place) {
        return key.size() > place.size() && key.substr(0, place.size()) == place;
    });
}

// The key texts of a table's rows: string fields as stored, other kinds as shown; null and
// empty are the same key.
class TKeyReader {
public:
    TKeyReader(const TDataTable& table, const std::vector<std::string>& names) : table_(table) {
        for (const std::string& name : names) {
            fields_.push_back(table.FieldIndex(name));
        }
        scratch_.resize(fields_.size());
    }
    std::size_t Count() const { return fields_.size(); }
    // Whether Text(row, k) points into the table itself rather than into the reader's
    // scratch, which the next call may reuse.
    bool Stored(std::size_t k) const { return table_.Field(fields_[k]).kind == TFieldKind::String; }
    std::string_view Text(const TDataTable::TCell* row, std::size_t k) {
        const TDataTable::TCell& cell = row[fields_[k]];
        if (cell.IsNull()) {
            return {};
        }
        if (table_.Field(fields_[k]).kind == TFieldKind::String) {
            return cell.Text();
        }
        scratch_[k] = table_.CellText(fields_[k], cell);
        return scratch_[k];
    }
    std::uint64_t Hash(const TDataTable::TCell* row) {
        std::uint64_t hash = TTextUtilities::kHashSeed;
        for (std::size_t k = 0; k < fields_.size(); ++k) {
            hash = TTextUtilities::HashFoldedInto(hash, Text(row, k));
            hash = (hash ^ 0x1f) * 1099511628211ull;
        }
        return hash;
    }

private:
    const TDataTable& table_;
    std::vector<int> fields_;
    std::vector<std::string> scratch_;
};

// Whether two rows have the same key: without regard to case, or exactly.
bool SameKey(TKeyReader& a, const TDataTable::TCell* rowA, TKeyReader& b,
             const TDataTable::TCell* rowB, bool exact) {
    std::string copy;
    for (std::size_t k = 0; k < a.Count(); ++k) {
        // A text in the reader's scratch is copied before the next call can reuse it.
        std::string_view textA = a.Text(rowA, k);
        if (!a.Stored(k)) {
            copy.assign(textA);
            textA = copy;
        }
        const std::string_view textB = b.Text(rowB, k);
        if (exact ? textA != textB : !TTextUtilities::SameText(textA, textB)) {
            return false;
        }
    }
    return true;
}

constexpr std::uint32_t kUnpaired = 0xFFFFFFFFu;

// Pairs one key's current rows with its baseline rows (each in table order, keys equal
// without regard to case): rows whose keys are equal also in letter case first, then the
// rest in table order. Into `partner`, for each current row: an index into `candidates`, or -1.
void PairCells(const std::vector<const TDataTable::TCell*>& group,
               const std::vector<const TDataTable::TCell*>& candidates, TKeyReader& currentKeys,
               TKeyReader& baselineKeys, std::vector<int>& partner) {
    partner.assign(group.size(), -1);
    if (group.size() == 1 && candidates.size() == 1) {
        partner.front() = 0; // the common case: one row on each side
        return;
    }
    std::vector<bool> taken(candidates.size(), false);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t g = 0; g < group.size(); ++g) {
            for (std::size_t b = 0; b < candidates.size() && partner[g] < 0; ++b) {
                if (!taken[b] && (pass == 1 || SameKey(currentKeys, group[g], baselineKeys,
                                                       candidates[b], true))) {
                    taken[b] = true;
                    partner[g] = static_cast<int>(b);
                }
            }
        }
    }
}

// PairCells on row numbers, into pairOf; current rows left without a partner are marked
// kUnpaired - 1.
void PairGroup(const std::vector<std::uint32_t>& group,
               const std::vector<std::uint32_t>& candidates, TKeyReader& currentKeys,
               const TDataTable& current, TKeyReader& baselineKeys, const TDataTable& baseline,
               std::vector<std::uint32_t>& pairOf) {
    if (group.size() == 1 && candidates.size() == 1) {
        pairOf[group.front()] = candidates.front();
        return;
    }
    std::vector<const TDataTable::TCell*> groupCells;
    for (const std::uint32_t g : group) {
        groupCells.push_back(current.CellsOfRow(g));
    }
    std::vector<const TDataTable::TCell*> candidateCells;
    for (const std::uint32_t c : candidates) {
        candidateCells.push_back(baseline.CellsOfRow(c));
    }
    std::vector<int> partner;
    PairCells(groupCells, candidateCells, currentKeys, baselineKeys, partner);
    for (std::size_t g = 0; g < group.size(); ++g) {
        pairOf[group[g]] =
            partner[g] < 0 ? kUnpaired - 1 : candidates[static_cast<std::size_t>(partner[g])];
    }
}

// The text of a string key cell; null and empty are the same key.
std::string_view KeyOf(const TDataTable& table, std::uint32_t row, int field) {
    const TDataTable::TCell& cell = table.CellsOfRow(row)[field];
    return cell.IsNull() ? std::string_view() : cell.Text();
}

// Whether every row of the table holds its key in order, as a folder walk and a baseline
// written in order give them.
bool RowsInKeyOrder(const TDataTable& table, int field) {
    const auto count = static_cast<std::uint32_t>(table.RecordCount());
    for (std::uint32_t r = 1; r < count; ++r) {
        if (TTextUtilities::CompareText(KeyOf(table, r - 1, field), KeyOf(table, r, field)) > 0) {
            return false;
        }
    }
    return true;
}

// PairRows for tables whose rows are in the order of their single string key: one merge
// of the two tables, each key's rows side by side. False (nothing paired) for other tables.
bool PairOrderedRows(const TDataTable& current, const TDataTable& baseline,
                     const std::vector<std::string>& keyNames, std::vector<std::uint32_t>& pairOf) {
    if (keyNames.size() != 1) {
        return false;
    }
    const int cf = current.FieldIndex(keyNames.front());
    const int bf = baseline.FieldIndex(keyNames.front());
    if (current.Field(cf).kind != TFieldKind::String ||
        baseline.Field(bf).kind != TFieldKind::String || !RowsInKeyOrder(current, cf) ||
        !RowsInKeyOrder(baseline, bf)) {
        return false;
    }
    TKeyReader currentKeys(current, keyNames);
    TKeyReader baselineKeys(baseline, keyNames);
    const auto currentCount = static_cast<std::uint32_t>(current.RecordCount());
    const auto baselineCount = static_cast<std::uint32_t>(baseline.RecordCount());
    std::vector<std::uint32_t> group;
    std::vector<std::uint32_t> candidates;
    std::uint32_t b = 0;
    for (std::uint32_t c = 0; c < currentCount;) {
        const std::string_view key = KeyOf(current, c, cf);
        while (b < baselineCount && TTextUtilities::CompareText(KeyOf(baseline, b, bf), key) < 0) {
            ++b;
        }
        group.clear();
        for (; c < currentCount && TTextUtilities::SameText(KeyOf(current, c, cf), key); ++c) {
            group.push_back(c);
        }
        candidates.clear();
        for (; b < baselineCount && TTextUtilities::SameText(KeyOf(baseline, b, bf), key); ++b) {
            candidates.push_back(b);
        }
        if (!candidates.empty()) {
            PairGroup(group, candidates, currentKeys, current, baselineKeys, baseline, pairOf);
        }
    }
    return true;
}

// Pairs current rows with baseline rows of the same key, one to one: within a key, rows
// whose keys are equal also in letter case first, then the rest in table order. So an
// unchanged table pairs every row (three identical processes, an entry written twice), and
// a row that really came or went beside its namesake stays unpaired.
std::vector<std::uint32_t> PairRows(const TDataTable& current, const TDataTable& baseline,
                                    const std::vector<std::string>& keyNames) {
    const auto currentCount = static_cast<std::uint32_t>(current.RecordCount());
    const auto baselineCount = static_cast<std::uint32_t>(baseline.RecordCount());
    std::vector<std::uint32_t> pairOf(currentCount, kUnpaired);
    if (!PairOrderedRows(current, baseline, keyNames, pairOf)) {
        TKeyReader currentKeys(current, keyNames);
        TKeyReader baselineKeys(baseline, keyNames);
        struct TEntry {
            std::uint64_t hash;
            std::uint32_t row;
            bool fromBaseline;
        };
        std::vector<TEntry> entries;
        entries.reserve(std::size_t{currentCount} + baselineCount);
        for (std::uint32_t r = 0; r < currentCount; ++r) {
            entries.push_back({currentKeys.Hash(current.CellsOfRow(r)), r, false});
        }
        for (std::uint32_t r = 0; r < baselineCount; ++r) {
            entries.push_back({baselineKeys.Hash(baseline.CellsOfRow(r)), r, true});
        }
        // Same hashes together, current rows before baseline rows, each in table order.
        std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
            return a.hash != b.hash                   ? a.hash < b.hash
                   : a.fromBaseline != b.fromBaseline ? !a.fromBaseline
                                                      : a.row < b.row;
        });
        std::vector<std::uint32_t> group;
        std::vector<std::uint32_t> candidates;
        for (std::size_t start = 0; start < entries.size();) {
            std::size_t end = start;
            while (end < entries.size() && entries[end].hash == entries[start].hash) {
                ++end;
            }
            std::size_t split = start;
            while (split < end && !entries[split].fromBaseline) {
                ++split;
            }
            // Within one hash, rows pair only with rows of a key equal without regard to case.
            for (std::size_t c = start; c < split; ++c) {
                const std::uint32_t row = entries[c].row;
                if (pairOf[row] != kUnpaired || split == end) {
                    continue;
                }
                group.clear();
                for (std::size_t o = c; o < split; ++o) {
                    if (o == c || (pairOf[entries[o].row] == kUnpaired &&
                                   SameKey(currentKeys, current.CellsOfRow(row), currentKeys,
                                           current.CellsOfRow(entries[o].row), false))) {
                        group.push_back(entries[o].row);
                    }
                }
                candidates.clear();
                for (std::size_t b = split; b < end; ++b) {
                    if (SameKey(currentKeys, current.CellsOfRow(row), baselineKeys,
                                baseline.CellsOfRow(entries[b].row), false)) {
                        candidates.push_back(entries[b].row);
                    }
                }
                if (candidates.empty()) {
                    // Marked so that the walk skips this key's other rows.
                    for (const std::uint32_t g : group) {
                        pairOf[g] = kUnpaired - 1;
                    }
                    continue;
                }
                PairGroup(group, candidates, currentKeys, current, baselineKeys, baseline, pairOf);
            }
            start = end;
        }
    }
    for (std::uint32_t& p : pairOf) {
        if (p == kUnpaired - 1) {
            p = kUnpaired;
        }
    }
    return pairOf;
}

} // namespace

TFieldMatch TGridManager::MatchFields(const TDataTable& current, const TDataTable& baseline,
                                      std::string_view keyFields) {
    for (const std::string& k : TTextUtilities::Split(TTextUtilities::Trim(keyFields), ';')) {
        const std::string key(TTextUtilities::Trim(k));
        if (!key.empty() && baseline.FindField(key) < 0) {
            throw EFieldMismatch("it has no key field '" + key + "', so no row can be matched");
        }
    }
    TFieldMatch match;
    for (const TFieldDef& f : current.Fields()) {
        const int b = baseline.FindField(f.name);
        if (b < 0) {
            if (f.visible) {
                match.notInBaseline.push_back(f.name);
            }
        } else if (!ComparableKinds(f.kind, baseline.Field(b).kind)) {
            throw EFieldMismatch("its field '" + f.name + "' holds " +
                                 KindText(baseline.Field(b).kind) + ", where this version keeps " +
                                 KindText(f.kind));
        }
    }
    for (const TFieldDef& f : baseline.Fields()) {
        if (f.visible && current.FindField(f.name) < 0) {
            match.notInCurrent.push_back(f.name);
        }
    }
    return match;
}

bool TGridManager::CompareTables(TDataTable& current, TDataTable& baseline, TProgress* progress,
                                 std::string_view itemName, TDataTable& modified,
                                 TDataTable& removed, TDataTable& added, std::string_view keyFields,
                                 const std::vector<std::string>& notRead) {
    const std::string_view keys = TTextUtilities::Trim(keyFields);
    if (keys.empty()) {
        return true;
    }
    bool result = true;
    const TBookmark currentMark = current.GetBookmark();
    const TBookmark baselineMark = baseline.GetBookmark();
    current.DisableControls();
    baseline.DisableControls();
    try {
        LogRecord("Start: comparing grids: " + current.Name() + "/" + baseline.Name());
        TProgressAction* row =
            TProgress::AddRow(progress, "Comparing data for " + std::string(itemName) + "...",
                              current.RecordCount() + baseline.RecordCount());
        std::vector<std::string> keyNames;
        for (const std::string& k : TTextUtilities::Split(keys, ';')) {
            keyNames.emplace_back(TTextUtilities::Trim(k));
            current.FieldIndex(keyNames.back()); // a key the table lacks fails the comparison
        }
        MatchFields(current, baseline, keys);
        const std::vector<std::pair<int, int>> shown = ShownFields(current, baseline);
        TRowCopier toAdded(current, added);
        TRowCopier toRemoved(baseline, removed);
        TRowCopier currentToModified(current, modified);
        TRowCopier baselineToModified(baseline, modified);
        std::vector<bool> matched(static_cast<std::size_t>(baseline.RecordCount()), false);
        const std::vector<std::uint32_t> pairOf = PairRows(current, baseline, keyNames);
        // Rows are walked in the order they were added: the reports keep their own order,
        // and memory is read front to back.
        const auto currentCount = static_cast<std::uint32_t>(current.RecordCount());
        for (std::uint32_t number = 0; number < currentCount && result; ++number) {
            if (progress != nullptr && progress->CancelRequested()) {
                result = false;
                break;
            }
            const TDataTable::TCell* cells = current.CellsOfRow(number);
            const std::uint32_t found = pairOf[number];
            if (found == kUnpaired) {
                toAdded.Copy(cells);
            } else {
                const TDataTable::TCell* base = baseline.CellsOfRow(found);
                matched[found] = true;
                const std::string changed = ChangedFields(current, cells, baseline, base, shown);
                if (!changed.empty()) {
                    currentToModified.Copy(cells, &changed, "Current");
                    baselineToModified.Copy(base, &changed, "Baseline");
                }
            }
            if (row != nullptr) {
                row->Step();
            }
        }
        int placeField = notRead.empty() ? -1 : baseline.FieldIndex(keyNames.front());
        if (placeField >= 0 && baseline.Field(placeField).kind != TFieldKind::String) {
            placeField = -1;
        }
        const auto baselineCount = static_cast<std::uint32_t>(baseline.RecordCount());
        for (std::uint32_t number = 0; number < baselineCount && result; ++number) {
            if (progress != nullptr && progress->CancelRequested()) {
                result = false;
                break;
            }
            if (!matched[number] && !InPlace(baseline.CellsOfRow(number), placeField, notRead)) {
                toRemoved.Copy(baseline.CellsOfRow(number));
            }
            if (row != nullptr) {
                row->Step();
            }
        }
        if (result) {
            LogRecord("End: comparing grids: " + current.Name() + "/" + baseline.Name());
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        result = false;
    }
    for (TDataTable* report : {&added, &removed, &modified}) {
        if (report->Active()) {
            report->First();
        }
    }
    current.EnableControls();
    baseline.EnableControls();
    current.GotoBookmark(currentMark);
    baseline.GotoBookmark(baselineMark);
    return result;
}

bool TStreamedComparison::Applies(const TDataTable& current, std::string_view keyFields) {
    const std::string_view key = TTextUtilities::Trim(keyFields);
    if (key.empty() || key.find(';') != std::string_view::npos) {
        return false;
    }
    const int field = current.FindField(key);
    return field >= 0 && current.Field(field).kind == TFieldKind::String &&
           RowsInKeyOrder(current, field);
}

struct TStreamedComparison::TState {
    struct TModifiedRow {
        std::uint32_t currentRow;
        std::uint32_t stagedRow;
        std::string changed;
    };

    TState(TDataTable& current, TDataTable& modified, TDataTable& removed, TDataTable& added,
           std::string_view keyFields, std::vector<std::string> notRead)
        : current(current), modified(modified), removed(removed),
          added(added), keyNames{std::string(TTextUtilities::Trim(keyFields))},
          currentKey(current.FieldIndex(keyNames.front())), notRead(std::move(notRead)),
          paired(static_cast<std::size_t>(current.RecordCount())), currentKeys(current, keyNames) {}

    // Takes the baseline's fields from its first batch; false when its key is not text.
    bool Start(const TDataTable& batch) {
        fields = TGridManager::MatchFields(current, batch, keyNames.front());
        baselineKey = batch.FieldIndex(keyNames.front());
        if (batch.Field(baselineKey).kind != TFieldKind::String) {
            return false;
        }
        shown = ShownFields(current, batch);
        for (TDataTable* t : {&carry, &staged}) {
            t->SetName(batch.Name());
            for (const TFieldDef& f : batch.Fields()) {
                t->AddField(f);
            }
            t->Open();
        }
        // The batches, the carried rows and the staged rows share one field list.
        baselineKeys = std::make_unique<TKeyReader>(carry, keyNames);
        toCarry = std::make_unique<TRowCopier>(carry, carry);
        toStaged = std::make_unique<TRowCopier>(carry, staged);
        toRemoved = std::make_unique<TRowCopier>(carry, removed);
        LogRecord("Start: comparing grids: " + current.Name() + "/" + batch.Name());
        return true;
    }

    bool Feed(const TDataTable& batch) {
        if (!baselineKeys && !Start(batch)) {
            return false;
        }
        const auto count = static_cast<std::uint32_t>(batch.RecordCount());
        for (std::uint32_t r = 0; r < count; ++r) {
            const std::string_view key = KeyOf(batch, r, baselineKey);
            ++baselineCount;
            if (!open.empty()) {
                const int order = TTextUtilities::CompareText(openKey, key);
                if (order > 0) {
                    return false;
                }
                if (order == 0) {
                    open.push_back(batch.CellsOfRow(r));
                    continue;
                }
                CloseGroup();
            }
            open.push_back(batch.CellsOfRow(r));
            openKey.assign(key);
        }
        // The open key may go on in the next batch: its rows here are kept.
        for (std::size_t i = openInCarry; i < open.size(); ++i) {
            toCarry->Copy(open[i]);
            open[i] = carry.CellsOfRow(static_cast<std::uint32_t>(carry.RecordCount() - 1));
        }
        openInCarry = open.size();
        return true;
    }

    void CloseGroup() {
        const auto currentCount = static_cast<std::uint32_t>(current.RecordCount());
        // Current rows of keys before this one have no partner: they are added.
        while (nextCurrent < currentCount &&
               TTextUtilities::CompareText(KeyOf(current, nextCurrent, currentKey), openKey) < 0) {
            ++nextCurrent;
        }
        group.clear();
        groupCells.clear();
        while (nextCurrent < currentCount &&
               TTextUtilities::SameText(KeyOf(current, nextCurrent, currentKey), openKey)) {
            group.push_back(nextCurrent);
            groupCells.push_back(current.CellsOfRow(nextCurrent));
            ++nextCurrent;
        }
        taken.assign(open.size(), false);
        if (!group.empty()) {
            PairCells(groupCells, open, currentKeys, *baselineKeys, partner);
            for (std::size_t g = 0; g < group.size(); ++g) {
                if (partner[g] < 0) {
                    continue;
                }
                const auto b = static_cast<std::size_t>(partner[g]);
                taken[b] = true;
                paired[group[g]] = true;
                std::string changed = ChangedFields(current, groupCells[g], carry, open[b], shown);
                if (!changed.empty()) {
                    toStaged->Copy(open[b]);
                    modifiedRows.push_back({group[g],
                                            static_cast<std::uint32_t>(staged.RecordCount() - 1),
                                            std::move(changed)});
                }
            }
        }
        for (std::size_t b = 0; b < open.size(); ++b) {
            if (!taken[b] && !(!notRead.empty() && InPlace(open[b], baselineKey, notRead))) {
                toRemoved->Copy(open[b]);
            }
        }
        open.clear();
        if (openInCarry > 0) {
            carry.EmptyTable();
            openInCarry = 0;
        }
    }

    void Finish() {
        if (!open.empty()) {
            CloseGroup();
        }
        // The current rows are walked in the order they were added, as CompareTables does.
        std::stable_sort(modifiedRows.begin(), modifiedRows.end(),
                         [](const TModifiedRow& a, const TModifiedRow& b) {
                             return a.currentRow < b.currentRow;
                         });
        TRowCopier toAdded(current, added);
        TRowCopier currentToModified(current, modified);
        auto next = modifiedRows.begin();
        const auto currentCount = static_cast<std::uint32_t>(current.RecordCount());
        for (std::uint32_t number = 0; number < currentCount; ++number) {
            if (!paired[number]) {
                toAdded.Copy(current.CellsOfRow(number));
            } else if (next != modifiedRows.end() && next->currentRow == number) {
                currentToModified.Copy(current.CellsOfRow(number), &next->changed, "Current");
                TRowCopier(staged, modified)
                    .Copy(staged.CellsOfRow(next->stagedRow), &next->changed, "Baseline");
                ++next;
            }
        }
        if (baselineKeys) {
            LogRecord("End: comparing grids: " + current.Name() + "/" + carry.Name());
        }
        for (TDataTable* report : {&added, &removed, &modified}) {
            if (report->Active()) {
                report->First();
            }
        }
    }

    TDataTable& current;
    TDataTable& modified;
    TDataTable& removed;
    TDataTable& added;
    std::vector<std::string> keyNames;
    int currentKey;
    int baselineKey = -1;
    std::vector<std::string> notRead;
    std::vector<bool> paired;
    TKeyReader currentKeys;
    std::vector<std::pair<int, int>> shown;
    TFieldMatch fields;
    // The baseline rows of the key being read; those of an earlier batch live in carry.
    std::vector<const TDataTable::TCell*> open;
    std::string openKey;
    std::size_t openInCarry = 0;
    TDataTable carry;
    // Baseline partners of modified rows, kept until the current rows are walked.
    TDataTable staged;
    std::vector<TModifiedRow> modifiedRows;
    std::unique_ptr<TKeyReader> baselineKeys; // set by Start
    std::unique_ptr<TRowCopier> toCarry;
    std::unique_ptr<TRowCopier> toStaged;
    std::unique_ptr<TRowCopier> toRemoved;
    std::uint32_t nextCurrent = 0;
    int baselineCount = 0;
    std::vector<std::uint32_t> group;
    std::vector<const TDataTable::TCell*> groupCells;
    std::vector<bool> taken;
    std::vector<int> partner;
};

TStreamedComparison::TStreamedComparison(TDataTable& current, TDataTable& modified,
                                         TDataTable& removed, TDataTable& added,
                                         std::string_view keyFields,
                                         std::vector<std::string> notRead)
    : state_(std::make_unique<TState>(current, modified, removed, added, keyFields,
                                      std::move(notRead))) {}

TStreamedComparison::~TStreamedComparison() = default;

bool TStreamedComparison::Feed(const TDataTable& batch) {
    return state_->Feed(batch);
}

void TStreamedComparison::Finish() {
    state_->Finish();
}

const TFieldMatch& TStreamedComparison::Fields() const {
    return state_->fields;
}

int TStreamedComparison::BaselineCount() const {
    return state_->baselineCount;
}

} // namespace driftscope
