/*
 * Backs the selection wizard without a window: it lists catalogue items as rows for a wizard kind,
 * writes the checks back to the items' selected flags, and picks the items for the start-up offer
 * to create baselines. The selected flags are the state these steps share: Rows reads them,
 * ApplyChecks and MarkItemsForOffer write them, and CreateBaselines and RefreshItems then run over
 * the items they mark. Both runs check for Cancel before each item and wrap their work in a log
 * scope and a catch-all that hands any exception to the central handler.
 */
#include "app/wizard_runs.h"

#include "app/main_model.h"
#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/progress.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "values/text_utilities.h"

#include <cmath>

namespace driftscope {
namespace {

// Cancel stops a run after the item being processed. A cancellation confirmed deeper down
// (a collector's poll) leaves only the flag for the loops further out.
bool Stop(TProgress* progress) {
    // A null progress never stops a run. CancelRequested catches a Cancel press not yet acted on;
    // IsCancelled catches one already confirmed inside the item just processed.
    return progress != nullptr && (progress->CancelRequested() || progress->IsCancelled());
}

// Lets the window handle pending events between items; does nothing when no user interface is
// installed.
void LetEventsRun() {
    if (IUserInterface* ui = Services().ui) {
        ui->ProcessEvents();
    }
}

// Baseline and Comparison list only items the catalogue gives baselines to; Refresh and Export
// list every item.
bool Listed(TWizardKind kind, std::int32_t id) {
    return (kind != TWizardKind::Baseline && kind != TWizardKind::Comparison) ||
           TItemCatalogue::Current().HasBaselines(id);
}

} // namespace

// Each header and sub-header starts with a space, and the third text is the help topic. A value
// outside the four kinds gives empty texts.
TWizardTexts TWizardRuns::Texts(TWizardKind kind) {
    switch (kind) {
    case TWizardKind::Baseline:
        return {" Baseline Wizard", " Create a baseline for the following selected items...",
                "CreatingBaselines"};
    case TWizardKind::Refresh:
        return {" Refresh Wizard", " Refresh the following selected items...", "Refreshing"};
    case TWizardKind::Comparison:
        return {" Comparison Wizard", " Run a comparison for the following selected items...",
                "ComparingBaselines"};
    case TWizardKind::Export:
        return {" Export Wizard", " Export the following selected items...", "Export"};
    }
    return {};
}

std::vector<TWizardRow> TWizardRuns::Rows(const TItemManager& catalogue, TWizardKind kind) {
    std::vector<TWizardRow> rows;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TItem* item = catalogue.ItemAt(i);
        if (Listed(kind, item->id)) {
            rows.push_back({item->id, item->name, item->isCustom, item->selected});
        }
    }
    return rows;
}

void TWizardRuns::ApplyChecks(TItemManager& catalogue, const std::vector<TWizardRow>& rows) {
    for (const TWizardRow& row : rows) {
        // Rows whose name matches no item are skipped, so their checks are lost.
        if (TItem* item = catalogue.FindByName(row.name)) {
            item->selected = row.checked;
        }
    }
}

std::vector<std::int32_t> TWizardRuns::SelectedItems(const TItemManager& catalogue) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < catalogue.Count(); ++i) {
        if (catalogue.ItemAt(i)->selected) {
            ids.push_back(catalogue.ItemAt(i)->id);
        }
    }
    return ids;
}

bool TWizardRuns::NeedsBaseline(TMainModel& model, std::int32_t id, TDateTime now, int days) {
    const TItemViewState* view = model.View(id);
    // An item with no view state has no baselines known, so it needs one.
    if (view == nullptr) {
        return true;
    }
    for (const TBaselineNode& node : view->baselines) {
        // Example with days 30: a baseline 29.7 days old truncates to 29, below 30, so it is
        // recent and the item needs none; at 30.2 days it truncates to 30 and does not count. fabs
        // makes a file date after now count the same way.
        if (std::trunc(std::fabs(now - node.file.fileDate)) < days) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> TWizardRuns::MarkItemsForOffer(TMainModel& model, TDateTime now,
                                                        int days) {
    TItemManager& catalogue = model.Catalogue();
    // Clearing first means that after the offer exactly the listed items are selected, ready for
    // the baseline wizard's run.
    catalogue.SetAllSelected(false);
    std::vector<std::string> names;
    for (int i = 0; i < catalogue.Count(); ++i) {
        TItem* item = catalogue.ItemAt(i);
        if (TItemCatalogue::Current().HasBaselines(item->id) &&
            NeedsBaseline(model, item->id, now, days)) {
            item->selected = true;
            names.push_back(item->name);
        }
    }
    return names;
}

std::string TWizardRuns::OfferText(int days, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += name + "\r\n";
    }
    const std::string question =
        "The items listed below do not have a baseline created within the last %s days.  Would "
        "you like to run the baseline wizard to create baselines for these items?\r\n\r\n";
    // With days 30 the question reads "within the last 30 days", followed by the names, each
    // ending in a line break.
    return TTextUtilities::ReplaceAllText(question, "%s", std::to_string(days)) + list;
}

bool TWizardRuns::CreateBaselines(TMainModel& model, TProgress* progress) {
    const TLogScope log("baseline wizard");
    try {
        bool all = true;
        TItemManager& catalogue = model.Catalogue();
        for (int i = 0; i < catalogue.Count(); ++i) {
            if (Stop(progress)) {
                return false;
            }
            TItem* item = catalogue.ItemAt(i);
            if (item->selected && TItemCatalogue::Current().HasBaselines(item->id)) {
                // The call comes before && all so that a failed item does not skip the baselines
                // of the items after it.
                all = model.CreateBaseline(item->id, progress) && all;
            }
        }
        // A Cancel confirmed inside the last item leaves no later loop pass to see it, so it is
        // checked here too.
        return all && !(progress != nullptr && progress->IsCancelled());
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TWizardRuns::RefreshItems(TMainModel& model, TProgress* progress, bool selectedOnly) {
    const TLogScope log(selectedOnly ? "refresh wizard" : "refresh all");
    try {
        TItemManager& catalogue = model.Catalogue();
        for (int i = 0; i < catalogue.Count(); ++i) {
            if (Stop(progress)) {
                return false;
            }
            const TItem* item = catalogue.ItemAt(i);
            if (!selectedOnly || item->selected) {
                model.RefreshItem(item->id, progress);
                LetEventsRun();
            }
        }
        return !(progress != nullptr && progress->IsCancelled());
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
