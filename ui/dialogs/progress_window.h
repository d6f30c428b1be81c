#pragma once

#include "base/progress.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QTableView;

namespace driftscope {

class TPanelButton;

// The progress table's shown fields for a view. Changes of the table are gathered and shown
// when the window next processes events, so work that steps a million times pays one flag
// per step, not one view update.
class TProgressModel final : public QAbstractTableModel, private ITableObserver {
    Q_OBJECT

public:
    explicit TProgressModel(TDataTable& table, QObject* parent = nullptr);
    ~TProgressModel() override;
    TProgressModel(const TProgressModel&) = delete;
    TProgressModel& operator=(const TProgressModel&) = delete;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The table field shown in a column.
    int FieldOf(int column) const { return fields_.at(static_cast<std::size_t>(column)); }
    // The cells of a shown row.
    const TDataTable::TCell* Cells(int row) const;
    // Shows what changed since the last time.
    void Flush();

private:
    void TableChanged(const TDataTable& table, TTableChange change) override;

    TDataTable& table_;
    std::vector<int> fields_;
    int rows_ = 0;
    bool pending_ = false;
};

// Draws the progress column's bar (counting, finished, or the moving block of an
// indeterminate row) and the other columns as single-line text.
class TProgressPainter final : public QStyledItemDelegate {
    Q_OBJECT

public:
    TProgressPainter(TProgress& progress, TProgressModel& model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TProgress& progress_;
    TProgressModel& model_;
};

// The progress window: one row per step of a long operation with its bar and elapsed time,
// and Cancel when asked for. Hidden in command-line mode and while the program is minimised;
// hosted inside another window (the splash) it has no header and no command bar.
class TfrmProgress final : public QWidget {
    Q_OBJECT

public:
    explicit TfrmProgress(QWidget* parent = nullptr, bool hosted = false);
    ~TfrmProgress() override;

    TProgress* Progress() { return &progress_; }
    // Shows the command bar with Cancel (once per window).
    void ShowCancel(bool visible);
    // Shows the window unless it is to stay hidden.
    void Start();
    bool StaysHidden() const { return staysHidden_; }
    QTableView* Grid() const { return grid_; }
    TProgressModel* Model() const { return model_; }
    TPanelButton* CancelButton() const { return cancel_; }

    // Runs work with a progress window in front of a disabled owner; the window goes when
    // the work ends, also by an error.
    static void Run(QWidget* owner, bool cancel, const std::function<void(TProgress&)>& work);
    // A notice that needs no answer, raised while a progress window is shown, would end up
    // under that window (it stays on top), and the work would wait for it unseen: it is
    // held and shown once the window has closed. False when no window is shown (show it
    // now).
    static bool HoldWhileShown(std::function<void()> show);
    // Shows the held notices, in order, once no progress window is shown.
    static void ShowHeld();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TProgress progress_;
    TProgressModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QFrame* bar_ = nullptr;
    TPanelButton* cancel_ = nullptr;
    QTimer timer_;
    bool staysHidden_ = false;
};

} // namespace driftscope
