#pragma once

#include "actions/cleanup.h"

#include <QObject>

#include <cstdint>

namespace driftscope {

class IViewHost;
class TDataGrid;
class TMainModel;

// The main window's clean-up and quarantine commands on the shown item's current grid:
// Delete, Backup, Select Nonexistent, Quarantine and View Quarantine. Each works on the rows
// selected in that grid (the logic is in actions/).
class TCleanupCommands final : public QObject {
    Q_OBJECT

public:
    TCleanupCommands(IViewHost& window, TMainModel& model);

    // The shown item's current grid with its selected rows, the refresh, the progress window.
    TCleanupView View(std::int32_t id);

private:
    void Delete();
    void SelectNonexistent();
    void Quarantine();
    void ViewQuarantine();

    IViewHost& window_;
    TMainModel& model_;
};

} // namespace driftscope
