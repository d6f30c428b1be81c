#pragma once

#include "reports/text_writer.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driftscope {

class TDataGrid;
class TDataTable;

// Opens the export wizard on a set of grids with their header lists (the report header
// first), owned by the window it is given.
using TExportHandler = std::function<void(QWidget* owner, const std::vector<TGridView>& grids,
                                          const std::vector<TLines>& headers)>;

// The custom items summary: every stored definition in one of three grids (folder, registry
// and INI items), with Copy, Export..., the mail to the maker and Close. The window owns the
// three tables.
class TfrmCustomItems final : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kLayoutSet = "Driftscope.Custom Items Summary";

    // Without an export handler, Export... is unavailable.
    explicit TfrmCustomItems(QWidget* parent = nullptr, TExportHandler exporter = {});
    ~TfrmCustomItems() override;

    // Shows the summary modally under its own grid-layout set, and the previous set again
    // once it has closed.
    static void ShowSummary(QWidget* parent, TExportHandler exporter = {});

    // Folder (0), registry (1) and INI (2) items.
    TDataGrid* Grid(int index) const { return grids_[static_cast<std::size_t>(index)]; }
    TDataTable& Table(int index) const { return *tables_[static_cast<std::size_t>(index)]; }
    QAction* ExportCommand() const { return export_; }
    // The summary as the clipboard takes it.
    std::string SummaryText() const;
    void Copy();
    void Export();
    void SendMail();

protected:
    void done(int result) override;

private:
    std::array<std::unique_ptr<TDataTable>, 3> tables_;
    std::array<TDataGrid*, 3> grids_{};
    TExportHandler exporter_;
    QAction* export_ = nullptr;
};

} // namespace driftscope
