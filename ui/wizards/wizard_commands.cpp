/*
 * Connects the main window's wizard commands and runs them. Each wizard run follows the same
 * order: leave if a report page is shown, run the selection dialog, stop when no item is selected,
 * prepare the selected items' grids, do the work inside a progress window, then update the command
 * states. The comparison and export pages live on the stack, are borrowed by the dialog, and are
 * read afterwards for their choices; the item list always comes from the catalogue's `selected`
 * flags. `BaselineWizard` does not clear the selection itself, so the items marked by the start-up
 * offer arrive ticked; the menu command clears the selection before calling it.
 */
#include "ui/wizards/wizard_commands.h"

#include "app/main_model.h"
#include "app/report_runs.h"
#include "app/wizard_runs.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "ui/dialogs/progress_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/main_window.h"
#include "ui/wizards/export_wizard.h"
#include "ui/wizards/option_pages.h"
#include "ui/wizards/selection_wizard.h"

namespace driftscope {
namespace {

// The grids of items about to be collected or loaded for the first time take their columns
// and order first, as a page shown for the first time does.
void PrepareGrids(TfrmMain& window, const std::vector<std::int32_t>& ids) {
    // An id without a view is skipped.
    for (std::int32_t id : ids) {
        if (TItemView* view = window.ViewOf(id)) {
            view->ConfigureGrids(false);
        }
    }
}

// Returns every item's id in catalogue order, for runs that do not ask the user.
std::vector<std::int32_t> AllItems(const TItemManager& catalogue) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < catalogue.Count(); ++i) {
        ids.push_back(catalogue.ItemAt(i)->id);
    }
    return ids;
}

// Runs a command's work; errors go to the handler.
template <typename F>
void Guarded(F&& work) {
    // `catch (...)` also catches non-standard exceptions, so no command lets one escape.
    try {
        work();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

// Takes a plain function pointer, so only capture-free lambdas fit, as in `Attach`. The window is
// captured by reference.
void Connect(TfrmMain& window, TCommand command, void (*run)(TfrmMain&)) {
    window.Connect(command, [&window, run] { run(window); });
}

} // namespace

void TWizardCommands::Attach(TfrmMain& window) {
    // The menu path starts with nothing ticked; the offer path calls `BaselineWizard` directly and
    // keeps its marks.
    Connect(window, TCommand::BaselineWizard, [](TfrmMain& w) {
        w.Model().Catalogue().SetAllSelected(false);
        BaselineWizard(w);
    });
    Connect(window, TCommand::RefreshWizard, &RefreshWizard);
    Connect(window, TCommand::RefreshAll, &RefreshAll);
    Connect(window, TCommand::ComparisonWizard, &ComparisonWizard);
    Connect(window, TCommand::ExportWizard, &ExportWizard);
    Connect(window, TCommand::Export, &ExportShownItem);
}

void TWizardCommands::BaselineWizard(TfrmMain& window) {
    // No wizard runs while a report page is shown.
    if (TItemCatalogue::Current().IsReport(window.ShownPage())) {
        return;
    }
    TMainModel& model = window.Model();
    TfrmSelectionWizard::RunSelectionWizard(model.Catalogue(), TWizardKind::Baseline, nullptr,
                                            &window);
    // OK needs at least one tick and Cancel clears every flag, so a cancelled run stops here.
    if (!model.Catalogue().AnySelected()) {
        return;
    }
    PrepareGrids(window, TWizardRuns::SelectedItems(model.Catalogue()));
    TfrmProgress::Run(&window, true,
                      [&](TProgress& progress) { TWizardRuns::CreateBaselines(model, &progress); });
    window.UpdateCommandStates();
}

void TWizardCommands::RefreshWizard(TfrmMain& window) {
    TMainModel& model = window.Model();
    // The selection is cleared before the report check, so even a refused run leaves no item
    // selected.
    model.Catalogue().SetAllSelected(false);
    if (TItemCatalogue::Current().IsReport(window.ShownPage())) {
        return;
    }
    TfrmSelectionWizard::RunSelectionWizard(model.Catalogue(), TWizardKind::Refresh, nullptr,
                                            &window);
    if (!model.Catalogue().AnySelected()) {
        return;
    }
    PrepareGrids(window, TWizardRuns::SelectedItems(model.Catalogue()));
    TfrmProgress::Run(&window, true, [&](TProgress& progress) {
        TWizardRuns::RefreshItems(model, &progress, true);
    });
    window.UpdateCommandStates();
}

void TWizardCommands::RefreshAll(TfrmMain& window) {
    TMainModel& model = window.Model();
    // Prepares every item's grids with no dialog and no report-page check.
    PrepareGrids(window, AllItems(model.Catalogue()));
    TfrmProgress::Run(&window, true, [&](TProgress& progress) {
        TWizardRuns::RefreshItems(model, &progress, false);
    });
    window.UpdateCommandStates();
}

void TWizardCommands::ComparisonWizard(TfrmMain& window) {
    if (TItemCatalogue::Current().IsReport(window.ShownPage())) {
        return;
    }
    TMainModel& model = window.Model();
    model.Catalogue().SetAllSelected(false);
    // Lives on the stack so that `Choices` can still be read after the dialog, which detaches the
    // page when it closes.
    TframeComparisonWizard page;
    TfrmSelectionWizard::RunSelectionWizard(model.Catalogue(), TWizardKind::Comparison, &page,
                                            &window);
    if (!model.Catalogue().AnySelected()) {
        return;
    }
    // The page fills in only the options; the items come from the selection afterwards.
    TComparisonChoices choices = page.Choices();
    choices.items = TWizardRuns::SelectedItems(model.Catalogue());
    PrepareGrids(window, choices.items);
    TfrmProgress::Run(&window, true, [&](TProgress& progress) {
        TReportRuns::RunComparison(model, choices, &progress);
    });
    window.UpdateCommandStates();
    window.raise();
    window.activateWindow();
}

void TWizardCommands::ExportWizard(TfrmMain& window) {
    if (TItemCatalogue::Current().IsReport(window.ShownPage())) {
        return;
    }
    TMainModel& model = window.Model();
    model.Catalogue().SetAllSelected(false);
    TframeExportWizard page;
    TfrmSelectionWizard::RunSelectionWizard(model.Catalogue(), TWizardKind::Export, &page, &window);
    if (!model.Catalogue().AnySelected()) {
        return;
    }
    TExportChoices choices = page.Choices();
    choices.items = TWizardRuns::SelectedItems(model.Catalogue());
    PrepareGrids(window, choices.items);
    TfrmProgress::Run(&window, true, [&](TProgress& progress) {
        TReportRuns::RunExport(model, choices, &progress);
    });
    window.UpdateCommandStates();
}

void TWizardCommands::ExportShownItem(TfrmMain& window) {
    TfrmExportWizard::ShowExportWizard(window.Model(), window.ShownPage(), &window);
}

// A missing options object, a disabled option, or an exception all leave the text empty, which
// means no offer.
std::string TWizardCommands::BaselineWizardOffer(TfrmMain& window, TDateTime now) {
    std::string offer;
    Guarded([&] {
        const TApplicationOptions* options = Services().options;
        if (options == nullptr || !options->runBaselineWizard) {
            return;
        }
        const int days = options->baselineWizardDays;
        // Marks the offered items as selected and returns their names for the text.
        const std::vector<std::string> names =
            TWizardRuns::MarkItemsForOffer(window.Model(), now, days);
        if (!names.empty()) {
            offer = TWizardRuns::OfferText(days, names);
        }
    });
    return offer;
}

// Yes opens `BaselineWizard` without clearing, so the marked items are ticked. With No, the marks
// remain set.
void TWizardCommands::OfferBaselineWizard(TfrmMain& window, TDateTime now) {
    const std::string offer = BaselineWizardOffer(window, now);
    if (!offer.empty() && TMessageDialog::ShowMessageDialog(offer, TMsgKind::Confirmation,
                                                            mbYes | mbNo, mrYes) == mrYes) {
        BaselineWizard(window);
    }
}

} // namespace driftscope
