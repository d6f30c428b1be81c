#pragma once

#include "values/date_time.h"

namespace driftscope {

class TfrmMain;

// The main window's commands whose windows live with the dialogs (the log viewer, the
// update check), and the steps that follow the window's first show.
class TWindowCommands {
public:
    static void Attach(TfrmMain& window);
    // One page on a start: the welcome page when "showWelcome" is on, carrying the baseline
    // wizard's offer, or else the offer's question alone; then the update check when
    // "checkForUpdate" is on (silent unless there is news).
    static void AfterShow(TfrmMain& window, TDateTime now);
    // The update check with its progress window in front of the main window.
    static void CheckForUpdate(TfrmMain& window, bool silent);
};

} // namespace driftscope
