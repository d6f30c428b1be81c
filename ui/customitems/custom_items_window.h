#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

namespace driftscope {

class TDataGrid;
class TDataTable;
class TMainModel;

// The custom items summary: every stored definition in one of three grids (folder, registry
// and INI items), with Copy, Export..., the mail to the maker and Close. The window owns the
// three tables.
class TfrmCustomItems final : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kLayoutSet = "Driftscope.Custom Items Summary";

    explicit TfrmCustomItems(TMainModel& model, QWidget* parent = nullptr);
    ~TfrmCustomItems() override;

    // Shows the summary modally under its own grid-layout set, and the previous set again
    // once it has closed.
    static void ShowSummary(TMainModel& model, QWidget* parent);

    // Folder (0), registry (1) and INI (2) items.
    TDataGrid* Grid(int index) const { return grids_[static_cast<std::size_t>(index)]; }
    TDataTable& Table(int index) const { return *tables_[static_cast<std::size_t>(index)]; }
    // The summary as the clipboard takes it.
    std::string SummaryText() const;
    void Copy();
    // The export wizard on the summary as the stored definitions are now.
    void Export();
    void SendMail();

protected:
    void done(int result) override;

private:
    std::array<std::unique_ptr<TDataTable>, 3> tables_;
    std::array<TDataGrid*, 3> grids_{};
    TMainModel& model_;
};

} // namespace driftscope
