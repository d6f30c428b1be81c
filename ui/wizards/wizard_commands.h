#pragma once

#include "values/date_time.h"

#include <string>

namespace driftscope {

class TfrmMain;

// The main window's multi-item runs: the baseline, refresh, comparison and export wizards,
// Refresh All, the single-item Export wizard and the start-up offer of the baseline wizard.
// Each run works with a progress window in front of the disabled main window.
class TWizardCommands {
public:
    // Enables and connects the window's commands.
    static void Attach(TfrmMain& window);

    // The baseline wizard with the items' `selected` flags as the preselection.
    static void BaselineWizard(TfrmMain& window);
    static void RefreshWizard(TfrmMain& window);
    static void RefreshAll(TfrmMain& window);
    static void ComparisonWizard(TfrmMain& window);
    static void ExportWizard(TfrmMain& window);
    // File > Export... on the item shown.
    static void ExportShownItem(TfrmMain& window);
    // When "runBaselineWizard" is on: offers the baseline wizard for the items without a
    // baseline younger than "baselineWizardDays" at `now`, with those items ticked.
    static void OfferBaselineWizard(TfrmMain& window, TDateTime now);
    // The offer's text, with its items marked for the wizard; empty when nothing is offered.
    static std::string BaselineWizardOffer(TfrmMain& window, TDateTime now);
};

} // namespace driftscope
