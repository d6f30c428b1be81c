/*
 * Lists the quarantine files whose names begin with one category's prefix as a sorted, checkable
 * list, shows the current file's text underneath, and restores or deletes the checked files. Fill
 * rebuilds the list from TQuarantine::List and then calls UpdateCommands, which enables Restore
 * and Delete only while some item is checked. Check-box changes and the Select All and Invert
 * Selection actions also run UpdateCommands. Restore and Delete pass the checked names to
 * TQuarantine together with a callback. If that callback runs, it starts the wait cursor and
 * clears the content pane, and the list is then filled again.
 */
#include "ui/quarantine/quarantine_window.h"

#include "actions/quarantine.h"
#include "base/exception_handler.h"
#include "base/options.h"
#include "base/services.h"
#include "platform/file_system.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/list_view_manager.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>

namespace driftscope {
namespace {

// Converts a std::string into a QString, read as UTF-8 by fromStdString.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The hourglass while the work runs, on every path.
class TWaitCursor {
public:
    // RAII pair: the constructor pushes the wait cursor and the destructor pops it. Copying is
    // deleted so that each push is matched by exactly one pop.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TfrmQuarantine::TfrmQuarantine(QWidget* parent, const std::string& prefix,
                               const std::string& category)
    : QDialog(parent), prefix_(prefix) {
    setObjectName("frmQuarantine");
    resize(606, 454);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header = TDialogParts::SmallHeader(this);
    auto* headerRow = static_cast<QHBoxLayout*>(header->layout());
    auto* title = new QLabel(Text(" Quarantine (" + category + ")"), header);
    title->setObjectName("lblHeader");
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    layout->addWidget(header);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    list_ = new QTreeWidget(splitter_);
    list_->setObjectName("lvQuarantine");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Quarantine File"});
    list_->setColumnWidth(0, 575);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMinimumHeight(50);
    // With ActionsContextMenu, a right-click on the list shows the actions added to it below
    // (Select All, Invert Selection) as its menu.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* selectAll = new QAction("Select All", list_);
    selectAll->setObjectName("actSelectAll");
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // WidgetShortcut limits Ctrl+A to the list while it has the focus.
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, this, [this] {
        TListViewManager::CheckAll(list_);
        UpdateCommands();
    });
    auto* invert = new QAction("Invert Selection", list_);
    invert->setObjectName("actInvertSelection");
    connect(invert, &QAction::triggered, this, [this] {
        TListViewManager::InvertChecks(list_);
        UpdateCommands();
    });
    list_->addAction(selectAll);
    list_->addAction(invert);
    // Any item change, including a check-box toggle, decides again whether Restore and Delete are
    // enabled.
    connect(list_, &QTreeWidget::itemChanged, this, [this] { UpdateCommands(); });
    // A null current item (for example after the list is cleared) makes ShowEntry return at once,
    // so the content pane keeps what it showed before.
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowEntry(item); });

    auto* content = new QWidget(splitter_);
    content->setMinimumHeight(50);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    label_ = new QLabel(content);
    label_->setObjectName("lblContent");
    label_->setContentsMargins(4, 2, 4, 2);
    contentLayout->addWidget(label_);
    memo_ = new QPlainTextEdit(content);
    memo_->setObjectName("memContent");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    contentLayout->addWidget(memo_, 1);
    splitter_->addWidget(list_);
    splitter_->addWidget(content);
    // The starting heights: 240 pixels for the list and 150 for the content pane. Both have a
    // minimum of 50 and cannot collapse.
    splitter_->setSizes({240, 150});
    layout->addWidget(splitter_, 1);

    QFrame* bar = TDialogParts::SmallCommandBar(this);
    delete_ = new QAction("Delete", this);
    delete_->setObjectName("actDelete");
    connect(delete_, &QAction::triggered, this, [this] { Delete(); });
    restore_ = new QAction("Restore", this);
    restore_->setObjectName("actRestore");
    connect(restore_, &QAction::triggered, this, [this] { Restore(); });
    auto* close = new QAction("Close", this);
    close->setObjectName("actClose");
    connect(close, &QAction::triggered, this, &QDialog::accept);
    // Right-aligned buttons go to the left of those already there: Close first.
    AddCommandButton(bar, close, TButtonAlignment::Right);
    AddCommandButton(bar, restore_, TButtonAlignment::Right);
    AddCommandButton(bar, delete_, TButtonAlignment::Right);
    layout->addWidget(bar);

    // The theme is applied to the whole dialog first, so the label's own font and colours set
    // below override it.
    TQtTheme::ApplyTheme(this);
    // The content label: bold, in the header panel's background and the panel header font.
    const TTheme& theme = Services().Theme();
    QFont font = TQtTheme::FaceOnly(label_->font(), theme.panelHeaderFont);
    font.setBold(true);
    label_->setFont(font);
    TQtTheme::SetColors(label_, theme.panelHeaderColor, theme.panelHeaderFontColor);
    // Fill comes last because UpdateCommands uses restore_ and delete_, which must already exist.
    Fill();
}

// The window lives on the stack and is destroyed when exec returns. Exceptions from building or
// running it are reported through TExceptionHandler instead of being passed to the caller.
void TfrmQuarantine::ShowQuarantine(QWidget* parent, const std::string& prefix,
                                    const std::string& category) {
    try {
        TfrmQuarantine window(parent, prefix, category);
        window.exec();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TfrmQuarantine::Fill() {
    // Signals are blocked during the rebuild so that clear and setCheckState do not fire
    // itemChanged and currentItemChanged for each item. The earlier blocked state is then put
    // back, not forced to false.
    const bool blocked = list_->blockSignals(true);
    list_->clear();
    for (const std::string& name : TQuarantine::List(prefix_)) {
        auto* item = new QTreeWidgetItem(list_, {Text(name)});
        // Each entry gets a check box but cannot be edited. It starts unchecked, so both commands
        // are disabled after a fill.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(0, Qt::Unchecked);
    }
    list_->sortItems(0, Qt::AscendingOrder);
    list_->blockSignals(blocked);
    UpdateCommands();
}

void TfrmQuarantine::ShowEntry(QTreeWidgetItem* item) {
    try {
        // Blank or whitespace-only names are skipped, and the previous content stays on screen.
        if (item == nullptr || item->text(0).trimmed().isEmpty()) {
            return;
        }
        // The full path is the quarantine folder with a trailing delimiter, followed by the item's
        // text. With no options loaded the folder is empty and only the bare name is used.
        const std::string path =
            IncludeTrailingDelimiter(Services().options != nullptr
                                         ? Services().options->folders.quarantine
                                         : std::string()) +
            item->text(0).toStdString();
        if (!Services().Files().FileExists(path)) {
            return;
        }
        label_->setText(Text(TQuarantine::LabelText(path)));
        label_->setToolTip(Text(path));
        const TResult<std::string> text = Services().Files().ReadFile(path);
        // If the read fails, the label still shows the file but the memo is left empty.
        memo_->setPlainText(text.Ok() ? Text(text.value) : QString());
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TfrmQuarantine::ClearContent() {
    memo_->clear();
    label_->clear();
    label_->setToolTip({});
}

void TfrmQuarantine::UpdateCommands() {
    const bool any = TListViewManager::AnyChecked(list_);
    restore_->setEnabled(any);
    delete_->setEnabled(any);
}

// The names are collected in the list's sorted order.
std::vector<std::string> TfrmQuarantine::CheckedNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->checkState(0) == Qt::Checked) {
            names.push_back(list_->topLevelItem(i)->text(0).toStdString());
        }
    }
    return names;
}

void TfrmQuarantine::Restore() {
    // The cursor is created only if TQuarantine runs the callback, so its presence afterwards
    // shows that the work started. Fill runs only then, and the cursor lasts until the function
    // returns, so it also covers the refill.
    std::unique_ptr<TWaitCursor> cursor;
    TQuarantine::Restore(CheckedNames(), TQuarantine::NativeForm(), [&] {
        cursor = std::make_unique<TWaitCursor>();
        ClearContent();
    });
    if (cursor) {
        Fill();
    }
}

void TfrmQuarantine::Delete() {
    std::unique_ptr<TWaitCursor> cursor;
    const bool deleted = TQuarantine::Delete(CheckedNames(), TQuarantine::NativeForm(), [&] {
        cursor = std::make_unique<TWaitCursor>();
        ClearContent();
    });
    // Here the wait cursor ends before the refill, and the list is filled again only when
    // TQuarantine::Delete reports success.
    cursor.reset();
    if (deleted) {
        Fill();
    }
}

} // namespace driftscope
