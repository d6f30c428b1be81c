#pragma once

#include "actions/item_commands.h"
#include "app/main_model.h"
#include "ui/widgets/data_grid.h"

#include <QFrame>
#include <QLabel>
#include <QSplitter>

#include <array>
#include <functional>

class QVBoxLayout;

namespace driftscope {

// One page of the main window: the view of one item (or of the comparison report), built
// by its kind, rendering what the main model holds for the page.
class TItemView final : public QFrame {
    Q_OBJECT

public:
    enum class TKind { General, SystemInformation, Temp, MostRecentlyUsed, Custom, Report };
    // The window's action of a command; none for a view without a window (pictures, tests).
    using TCommandLookup = std::function<QAction*(TCommand command)>;

    // The option bars get the buttons of the item's commands.
    TItemView(TMainModel& model, std::int32_t id, QWidget* parent, const TCommandLookup& commands);

    TKind Kind() const { return kind_; }
    std::int32_t Id() const { return id_; }
    // Later custom items move down when one is deleted.
    void SetId(std::int32_t id) { id_ = id; }

    // The labels and counts from the model.
    void Render();
    // Current data part, or the three System Information grids, sized once at start-up.
    void SetInitialHeights(int clientHeight);
    // Columns, default order and stored layouts of the grids; without force only grids
    // whose data is not loaded yet.
    void ConfigureGrids(bool force);
    void SaveGridLayouts();

    // The grid with the focus among several (System Information, report), or the one of
    // them that had it last (an option bar's button takes the focus before it runs its
    // command), else the first.
    TDataGrid* CurrentGrid() const;
    TDataGrid* BaselineGrid() const { return baselineGrid_; }
    TDataGrid* Grid(int index) const { return grids_[static_cast<std::size_t>(index)]; }
    QFrame* BaselineOptionBar() const { return baselineBar_; }
    // An option bar (the report page's header bar for Report; none where the view has no
    // such bar), and the report page's footer bar.
    QFrame* OptionBarOf(TOptionBar bar) const;
    QFrame* ReportFooterBar() const { return reportFooter_; }
    QLabel* TitleLabel() const { return title_; }
    QLabel* BaselineTitleLabel() const { return baselineTitle_; }
    QLabel* CountLabel() const { return count_; }
    QLabel* BaselineCountLabel() const { return baselineCount_; }
    QLabel* TimestampLabel() const { return time_; }
    QLabel* BaselineTimestampLabel() const { return baselineTime_; }
    QLabel* HeaderIcon() const { return icon_; }
    QLabel* BaselineHeaderIcon() const { return baselineIcon_; }
    // Report page: the section count labels and the item's icon in its title.
    QLabel* SectionCount(int section) const { return sectionCounts_[section]; }
    void SetReportIcon(int iconIndex);
    // The report's header lines in the header font, every line shown.
    void SetReportHeaderFont(const QFont& font);

private:
    QFrame* Header(QWidget* parent, const QString& title, bool withCount, QLabel*& icon,
                   QLabel*& titleLabel, QLabel*& count, QLabel*& time);
    QFrame* SubHeader(QWidget* parent, const QString& text, QLabel** count = nullptr);
    // A horizontally scrolling strip holding the bar's buttons; the strip goes into the
    // layout, the bar is returned.
    QFrame* OptionBar(QWidget* parent, QVBoxLayout* into, TOptionBar kind, int height = 24);
    bool eventFilter(QObject* watched, QEvent* event) override;
    TDataGrid* AddGrid(const QString& name, int tag, TDataTable* table,
                       TDataGrid::TPainter painter = TDataGrid::TPainter::Item);
    void BuildReport(TMainModel& model);
    void BuildSystemInformation(TMainModel& model);
    void BuildItem(TMainModel& model);

    TMainModel& model_;
    TCommandLookup commands_;
    std::int32_t id_;
    TKind kind_;
    QSplitter* splitter_ = nullptr;
    std::array<TDataGrid*, 4> grids_{};
    TDataGrid* baselineGrid_ = nullptr;
    QFrame* baselineBar_ = nullptr;
    std::array<QFrame*, 5> bars_{}; // by TOptionBar
    QFrame* reportFooter_ = nullptr;
    TDataGrid* lastFocused_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* baselineIcon_ = nullptr;
    QLabel* baselineTitle_ = nullptr;
    QLabel* baselineCount_ = nullptr;
    QLabel* baselineTime_ = nullptr;
    std::array<QLabel*, 3> sectionCounts_{};
};

} // namespace driftscope
