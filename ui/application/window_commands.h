#pragma once

namespace driftscope {

class TfrmMain;

// The main window's commands whose windows live with the dialogs (the log viewer, the
// update check), and the steps that follow the window's first show.
class TWindowCommands {
public:
    static void Attach(TfrmMain& window);
    // The welcome page when "showWelcome" is on, then the update check when "checkForUpdate"
    // is on (silent unless there is news).
    static void AfterShow(TfrmMain& window);
    // The update check with its progress window in front of the main window.
    static void CheckForUpdate(TfrmMain& window, bool silent);
};

} // namespace driftscope
