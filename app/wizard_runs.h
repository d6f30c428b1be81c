#pragma once

#include "values/date_time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace driftscope {

class TItemManager;
class TMainModel;
class TProgress;

// The four kinds of the selection wizard; the kind decides the texts, the items listed and
// the help topic.
enum class TWizardKind : int { Baseline = 1, Refresh = 2, Comparison = 3, Export = 4 };

struct TWizardTexts {
    std::string header;
    std::string subHeader;
    std::string helpTopic;
};

// One row of the selection wizard's lists.
struct TWizardRow {
    std::int32_t id = -1;
    std::string name;
    bool custom = false; // the custom list, else the general one
    bool checked = false;
};

// What the selection wizard and the multi-item runs built on it decide without a window:
// the rows listed, the selection written back, the start-up offer, and the baseline and
// refresh runs over the selected items.
class TWizardRuns {
public:
    static TWizardTexts Texts(TWizardKind kind);
    // The items a kind lists, in catalogue order, checked as their `selected` flags are.
    static std::vector<TWizardRow> Rows(const TItemManager& catalogue, TWizardKind kind);
    // OK: every listed item's `selected` becomes its row's check (rows found by name).
    static void ApplyChecks(TItemManager& catalogue, const std::vector<TWizardRow>& rows);
    // The selected items' ids in catalogue order.
    static std::vector<std::int32_t> SelectedItems(const TItemManager& catalogue);

    // An item needs a baseline when none of its baselines is recent: the whole number of
    // days between its file date and `now` is below `days`.
    static bool NeedsBaseline(TMainModel& model, std::int32_t id, TDateTime now, int days);
    // Clears every `selected` flag, marks the items with baselines that need one and gives
    // their names in catalogue order.
    static std::vector<std::string> MarkItemsForOffer(TMainModel& model, TDateTime now, int days);
    // The offer's question naming those items.
    static std::string OfferText(int days, const std::vector<std::string>& names);

    // The baseline wizard's run: a baseline of every selected item, until Cancel. False when
    // it was cancelled or a baseline could not be made.
    static bool CreateBaselines(TMainModel& model, TProgress* progress);
    // The refresh wizard's run (selected items, "refresh wizard") and Refresh All (every
    // item, "refresh all"), until Cancel. False when cancelled.
    static bool RefreshItems(TMainModel& model, TProgress* progress, bool selectedOnly);
};

} // namespace driftscope
