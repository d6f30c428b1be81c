/*
 * Shows a TProgress table in a live grid and runs long work under it. TProgressModel exposes the
 * table's visible fields and folds table notifications into one queued Flush; TProgressPainter
 * draws the cells, with a bar in the progress_str column; TfrmProgress hosts both and ticks the
 * progress once a second while visible. Run disables the owner, runs the work beside a window,
 * then restores owner and focus; HoldWhileShown and ShowHeld share a static queue of deferred
 * notices.
 */
#include "ui/dialogs/progress_window.h"

#include "base/exception_handler.h"
#include "base/services.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/panel_button.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTableView>

namespace driftscope {

namespace {

// Fixed size of a standalone window; a hosted window gets no fixed size.
constexpr int kClientWidth = 492;
constexpr int kClientHeight = 223;

// The program is minimised when it has windows and every one shown is minimised.
bool ProgramMinimised() {
    // A window counts only if it is visible or minimised; the first one shown and not minimised
    // gives false, and no such window gives false too. A hidden main window and a minimised tool
    // window give true.
    bool any = false;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() || window->isMinimized()) {
            if (!window->isMinimized()) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

std::vector<std::function<void()>>& Held() {
    // One queue for the whole process, kept in the order the notices were held.
    static std::vector<std::function<void()>> held;
    return held;
}

// A progress window of its own on the screen (not one hosted in another window).
bool AnyShown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A hosted window is a child, not a top-level widget, so it is not counted here.
        if (qobject_cast<TfrmProgress*>(window) != nullptr && window->isVisible()) {
            return true;
        }
    }
    return false;
}

} // namespace

TProgressModel::TProgressModel(TDataTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    // Hidden fields get no column; fields_ maps each column to its table field index.
    for (int f = 0; f < table_.FieldCount(); ++f) {
        if (table_.Field(f).visible) {
            fields_.push_back(f);
        }
    }
    // The row count is cached, so the view sees new rows only when Flush runs.
    rows_ = table_.RecordCount();
    table_.AddObserver(this);
}

TProgressModel::~TProgressModel() {
    table_.RemoveObserver(this);
}

int TProgressModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TProgressModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

// Checked against both the cached and the live count; a row outside either gives null, which data
// and paint draw as an empty cell.
const TDataTable::TCell* TProgressModel::Cells(int row) const {
    // Rows are only ever appended, in key order, so a shown row is always there.
    return row >= 0 && row < rows_ && row < table_.RecordCount()
               ? table_.CellsOfRow(static_cast<std::uint32_t>(row))
               : nullptr;
}

QVariant TProgressModel::data(const QModelIndex& index, int role) const {
    const TDataTable::TCell* cells = index.isValid() ? Cells(index.row()) : nullptr;
    if (cells == nullptr) {
        return {};
    }
    const int field = FieldOf(index.column());
    if (role == Qt::DisplayRole) {
        return QString::fromStdString(table_.CellText(field, cells[field]));
    }
    if (role == Qt::TextAlignmentRole) {
        switch (table_.Field(field).alignment) {
        case TAlignment::Right:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case TAlignment::Center:
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        case TAlignment::Left:
            break;
        }
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant TProgressModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < columnCount()) {
        return QString::fromStdString(table_.Field(FieldOf(section)).Label());
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TProgressModel::TableChanged(const TDataTable&, TTableChange change) {
    // A cursor move changes nothing shown, and a flush already queued will pick up this change as
    // well.
    if (change == TTableChange::Cursor || pending_) {
        return;
    }
    // Set before queuing, so further notifications are dropped until Flush runs.
    pending_ = true;
    QMetaObject::invokeMethod(this, &TProgressModel::Flush, Qt::QueuedConnection);
}

void TProgressModel::Flush() {
    // Cleared first, so a change raised during the reset queues a new flush.
    pending_ = false;
    const int rows = table_.RecordCount();
    // A new row count resets the model, which also scrolls the grid to the newest row; an equal
    // count only repaints. Three rows growing to four reset; four rows with new values repaint
    // rows 0 to 3.
    if (rows != rows_) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
}

TProgressPainter::TProgressPainter(TProgress& progress, TProgressModel& model, QObject* parent)
    : QStyledItemDelegate(parent), progress_(progress), model_(model) {}

void TProgressPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const TDataTable& table = progress_.Table();
    const TDataTable::TCell* cells = model_.Cells(index.row());
    const int field = model_.FieldOf(index.column());
    // The whole cell is filled with the base colour first, so a missing row shows blank.
    const QColor cellColour = option.palette.color(QPalette::Base);
    painter->fillRect(option.rect, cellColour);
    if (cells == nullptr) {
        return;
    }
    const QRect draw = option.rect.adjusted(2, 2, 0, 0);
    const QString text = QString::fromStdString(table.CellText(field, cells[field]));
    painter->setPen(option.palette.color(QPalette::Text));
    // Only the column named progress_str is drawn as a bar; every other column is elided
    // single-line text with the model's alignment.
    if (table.Field(field).name != "progress_str") {
        const Qt::Alignment alignment =
            Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter;
        painter->drawText(draw, static_cast<int>(alignment) | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, draw.width()));
        return;
    }
    // The row's key field finds its action in the progress; a row with no action shows only the
    // background.
    const int key = cells[table.FieldIndex("key")].Integer();
    TProgressAction* row = progress_.Action(static_cast<unsigned>(key));
    if (row == nullptr) {
        return;
    }
    const QRect area = draw.adjusted(-1, 0, -1, -1);
    const TTheme& theme = Services().Theme();
    const QColor barColour = TQtTheme::Color(
        TProgressPainting::BarColor(theme.currentViewColor, theme.currentViewFontColor));
    // TProgressPainting decides the filled span and whether the text shows, from the action, the
    // progress value and the area's bounds.
    const TProgressBar bar =
        TProgressPainting::Bar(*row, cells[table.FieldIndex("progress")].Integer(), area.left(),
                               area.width(), draw.right() + 1);
    painter->fillRect(QRect(bar.fillLeft, area.top(), bar.fillWidth, area.height()), barColour);
    if (bar.text) {
        // The text is centred across the cell, with its baseline one ascent below the top.
        const int left =
            draw.left() + draw.width() / 2 - option.fontMetrics.horizontalAdvance(text) / 2;
        painter->drawText(QPoint(left, draw.top() + option.fontMetrics.ascent()), text);
    }
}

TfrmProgress::TfrmProgress(QWidget* parent, bool hosted) : QWidget(parent) {
    setObjectName("frmProgress");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A standalone window gets the dialog flags, a fixed size, a header and the theme; a hosted
    // one gets none of these.
    if (!hosted) {
        setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint);
        setFixedSize(kClientWidth, kClientHeight);
        QLabel* caption = nullptr;
        layout->addWidget(TDialogParts::Header(this, " Progress", nullptr, &caption));
        TQtTheme::ApplyTheme(this);
        TDialogParts::HeaderFont(caption);
    }
    // progress_ is a member built before this body runs, so its table exists when the model
    // subscribes.
    model_ = new TProgressModel(progress_.Table(), this);
    grid_ = new QTableView(this);
    grid_->setObjectName("grdProgress");
    grid_->setModel(model_);
    grid_->setItemDelegate(new TProgressPainter(progress_, *model_, grid_));
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setShowGrid(true);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < model_->columnCount(); ++c) {
        grid_->setColumnWidth(c, progress_.Table().Field(model_->FieldOf(c)).displayWidth);
    }
    const TTheme& theme = Services().Theme();
    TQtTheme::SetColors(grid_, theme.currentViewColor, theme.currentViewFontColor);
    grid_->setFont(TQtTheme::FaceOnly(grid_->font(), theme.currentViewFont));
    grid_->verticalHeader()->setDefaultSectionSize(QFontMetrics(grid_->font()).height() + 4);
    layout->addWidget(grid_, 1);
    // The newest row stays in sight.
    connect(model_, &QAbstractItemModel::modelReset, grid_, &QTableView::scrollToBottom);
    bar_ = TDialogParts::CommandBar(this);
    bar_->hide();
    layout->addWidget(bar_);
    if (!hosted) {
        TQtTheme::ApplyTheme(bar_);
    }

    timer_.setInterval(1000);
    // The timer runs only while the window is shown, as showEvent and hideEvent start and stop it.
    connect(&timer_, &QTimer::timeout, this, [this] { progress_.Tick(); });
    // When the progress asks to close, the window hides, and held notices appear if no other
    // progress window is still shown.
    progress_.SetCloser([this] {
        hide();
        ShowHeld();
    });
    // Hidden from the start in command-line mode and while the program is minimised; it
    // still takes rows and answers the cancel questions.
    staysHidden_ = !hosted && (Services().CommandLineMode() || ProgramMinimised());
}

TfrmProgress::~TfrmProgress() = default;

void TfrmProgress::ShowCancel(bool visible) {
    progress_.ShowCancel(visible);
    bar_->setVisible(visible);
    if (visible && cancel_ == nullptr) {
        cancel_ =
            TDialogParts::Button(bar_, "Cancel", true, [this] { progress_.SetCancelled(true); });
    }
}

void TfrmProgress::Start() {
    // A window that stays hidden is never shown, so its timer never ticks.
    if (!staysHidden_) {
        show();
        raise();
    }
}

void TfrmProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void TfrmProgress::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    // No close box: the operation that owns the window ends it.
    event->ignore();
}

void TfrmProgress::Run(QWidget* owner, bool cancel, const std::function<void(TProgress&)>& work) {
    // Disabling the owner takes the focus away; it goes back where it was.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (owner != nullptr) {
        owner->setEnabled(false);
    }
    try {
        // Without a parent: a disabled owner would disable its child windows too.
        TfrmProgress window;
        if (cancel) {
            window.ShowCancel(true);
        }
        window.Start();
        // One pass of the event loop lets the window appear before the work takes the thread.
        QCoreApplication::processEvents();
        work(window.progress_);
    } catch (...) {
        // By the time an error is handled here the window has already been destroyed; the owner is
        // enabled again below in both cases.
        TExceptionHandler::HandleCurrent();
    }
    if (owner != nullptr) {
        owner->setEnabled(true);
    }
    if (focus != nullptr && focus->isEnabled() && focus->isVisible()) {
        focus->setFocus();
    }
    // Notices held during the work appear now that the window has gone.
    ShowHeld();
}

bool TfrmProgress::HoldWhileShown(std::function<void()> show) {
    if (!AnyShown()) {
        return false;
    }
    Held().push_back(std::move(show));
    return true;
}

void TfrmProgress::ShowHeld() {
    if (AnyShown()) {
        return;
    }
    // The queue is taken out before the calls, so a notice that holds again starts a fresh queue
    // instead of changing the one being walked; clear gives the moved-from static a known empty
    // state.
    const std::vector<std::function<void()>> held = std::move(Held());
    Held().clear();
    for (const std::function<void()>& show : held) {
        show();
    }
}

} // namespace driftscope
