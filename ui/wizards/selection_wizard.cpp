/*
 * Builds and runs the modal dialog in which the user ticks the items of a multi-item run in two
 * lists, general and custom, with an optional options page below them. The constructor fills the
 * lists from `TWizardRuns::Rows`, storing each row's id and its starting tick. Every later tick
 * change goes through `RowChanged`, which compares against the stored tick so that only real
 * changes move focus and re-evaluate OK. OK is enabled only while at least one row in either list
 * is ticked, and `Ok` hands all rows to `TWizardRuns::ApplyChecks`. `done` sends every closing
 * except `Cancel` through the page's `ValidateOptions`, using `cancelling_`, which is set only
 * around `reject`.
 */
#include "ui/wizards/selection_wizard.h"

#include "actions/launch_manager.h"
#include "base/exception_handler.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace driftscope {
namespace {

// The fixed dialog width, and a base height that grows by the page's size hint; a page hinting 150
// px gives a 550 px dialog.
constexpr int kWidth = 480;
constexpr int kHeight = 400;
// The check state a row had before its last change, so that only real changes count.
constexpr int kCheckedRole = Qt::UserRole + 1;

} // namespace

// Builds the header, sub-header, lists, options area and command bar from top to bottom, then
// fills the lists. `itemChanged` is connected only after filling, so the `setCheckState` calls
// made while filling never reach `RowChanged`.
TfrmSelectionWizard::TfrmSelectionWizard(TItemManager& catalogue, TWizardKind kind,
                                         TframeBaseWizard* page, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), kind_(kind), page_(page) {
    setObjectName("frmSelectionWizard");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The kind selects the header, the sub-header and the help topic used by the Help button.
    const TWizardTexts texts = TWizardRuns::Texts(kind);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        TDialogParts::Header(this, QString::fromStdString(texts.header), nullptr, &header_));
    auto* sub = new QFrame(this);
    sub->setObjectName("pnlSubHeader");
    TQtTheme::SetTag(sub, prSubHeader);
    auto* subLayout = new QHBoxLayout(sub);
    subLayout->setContentsMargins(0, 2, 0, 2);
    subHeader_ = new QLabel(QString::fromStdString(texts.subHeader), sub);
    subHeader_->setObjectName("lblSubHeader");
    subLayout->addWidget(subHeader_);
    layout->addWidget(sub);

    auto* listsArea = new QWidget(this);
    auto* listsLayout = new QHBoxLayout(listsArea);
    listsLayout->setContentsMargins(8, 8, 8, 8);
    const TTheme& theme = Services().Theme();
    lists_[0] = NewList("General:", theme.navigationBaselineItemColor);
    lists_[0]->setObjectName("lvGeneral");
    lists_[1] = NewList("Custom:", theme.navigationCustomItemColor);
    lists_[1]->setObjectName("lvCustom");
    listsLayout->addWidget(lists_[0]);
    listsLayout->addWidget(lists_[1]);
    layout->addWidget(listsArea, 1);

    auto* options = new QWidget(this);
    options->setObjectName("pnlOptions");
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(options);
    int height = kHeight;
    // Adding the page to the layout reparents it, and a reparented widget is hidden, so it is
    // shown explicitly. Its size hint is added to the fixed height.
    if (page_ != nullptr) {
        optionsLayout->addWidget(page_);
        page_->show();
        height += page_->sizeHint().height();
    } else {
        // Without a page, the empty options panel is hidden so it takes no height.
        options->hide();
    }

    QFrame* bar = TDialogParts::CommandBar(this);
    help_ = TDialogParts::Button(bar, "Help", false, [this] {
        TLaunchManager::OpenHelp(TWizardRuns::Texts(kind_).helpTopic);
    });
    // Right end, left to right: OK, Cancel.
    cancel_ = TDialogParts::Button(bar, "Cancel", true, [this] { Cancel(); });
    ok_ = TDialogParts::Button(bar, "OK", true, [this] { Ok(); });
    // OK starts disabled; `UpdateOk` at the end of the constructor sets it from the starting
    // ticks.
    ok_->Action()->setEnabled(false);
    layout->addWidget(bar);

    // `row.custom` picks the list. `Qt::UserRole` keeps the id that `Ok` reads back, and
    // `kCheckedRole` mirrors the starting tick so that the first real change is detected.
    for (const TWizardRow& row : TWizardRuns::Rows(catalogue_, kind_)) {
        QTreeWidget* list = lists_[row.custom ? 1 : 0];
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(row.name)});
        // A row whose id the catalogue cannot find is still listed, only without an icon.
        if (const TItem* shown = catalogue_.FindById(row.id)) {
            item->setIcon(0, QIcon(TQtTheme::Icon(TItemCatalogue::Current().IconOf(*shown))));
        }
        item->setData(0, Qt::UserRole, row.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, kCheckedRole, row.checked);
    }
    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(header_);
    for (QTreeWidget* list : lists_) {
        TQtTheme::SetColors(list, theme.navigationTreeColor,
                            list == lists_[0] ? theme.navigationBaselineItemColor
                                              : theme.navigationCustomItemColor);
        // Each non-empty list makes its first row current and takes focus. When both lists have
        // rows, the custom list is handled second and ends up with the focus.
        if (list->topLevelItemCount() > 0) {
            list->setCurrentItem(list->topLevelItem(0));
            list->setFocus();
        }
        connect(list, &QTreeWidget::itemChanged, this,
                [this](QTreeWidgetItem* row) { RowChanged(row); });
    }
    UpdateOk();
    setFixedSize(kWidth, height);
}

// Qt deletes a widget's children with it, so the borrowed page is detached here. It is hidden
// first so that it does not appear as a top-level window.
TfrmSelectionWizard::~TfrmSelectionWizard() {
    // The page belongs to the caller.
    if (page_ != nullptr) {
        page_->hide();
        page_->setParent(nullptr);
    }
}

// Makes a one-column, flat, single-selection list. Both its context menu and its Ctrl+A act on
// this list only.
QTreeWidget* TfrmSelectionWizard::NewList(const QString& title, TColor fontColor) {
    auto* list = new QTreeWidget(this);
    list->setColumnCount(1);
    list->setHeaderLabels({title});
    list->header()->setSectionsClickable(false);
    list->setRootIsDecorated(false);
    list->setIconSize(QSize(16, 16));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    TQtTheme::SetColors(list, Services().Theme().navigationTreeColor, fontColor);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { ShowMenu(list, at); });
    auto* selectAll = new QAction("Select All", list);
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // With a widget-scoped shortcut, Ctrl+A ticks only the list that has focus, not both lists.
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, this, [this, list] { SelectAll(list); });
    list->addAction(selectAll);
    return list;
}

QString TfrmSelectionWizard::Header() const {
    return header_->text();
}

QString TfrmSelectionWizard::SubHeader() const {
    return subHeader_->text();
}

void TfrmSelectionWizard::ShowMenu(QTreeWidget* list, const QPoint& at) {
    QMenu menu;
    QAction* selectAll = menu.addAction("Select All");
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, this, [this, list] { SelectAll(list); });
    connect(menu.addAction("Invert Selection"), &QAction::triggered, this,
            [this, list] { InvertSelection(list); });
    // `customContextMenuRequested` gives the position in viewport coordinates, which is why it is
    // mapped from the viewport. `exec` blocks until the menu closes.
    menu.exec(list->viewport()->mapToGlobal(at));
}

// `itemChanged` fires on any data change of the row, including the `setData` just below.
void TfrmSelectionWizard::RowChanged(QTreeWidgetItem* row) {
    const bool checked = row->checkState(0) == Qt::Checked;
    if (row->data(0, kCheckedRole).toBool() == checked) {
        return; // another property of the row changed
    }
    // Because the stored tick is updated first, the `itemChanged` raised by this `setData` returns
    // at the check above.
    row->setData(0, kCheckedRole, checked);
    QTreeWidget* list = row->treeWidget();
    list->setCurrentItem(row);
    list->setFocus();
    UpdateOk();
}

// Stops at the first ticked row. Because `!any` is part of the inner condition, a tick in the
// general list also skips the whole custom list.
void TfrmSelectionWizard::UpdateOk() {
    bool any = false;
    for (const QTreeWidget* list : lists_) {
        for (int r = 0; r < list->topLevelItemCount() && !any; ++r) {
            any = list->topLevelItem(r)->checkState(0) == Qt::Checked;
        }
    }
    ok_->Action()->setEnabled(any);
}

// Each changed row raises `RowChanged`, which already updates OK. The final `UpdateOk` also covers
// a list whose rows were all ticked already, where nothing changes.
void TfrmSelectionWizard::SelectAll(QTreeWidget* list) {
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        list->topLevelItem(r)->setCheckState(0, Qt::Checked);
    }
    UpdateOk();
}

// Each row's tick is flipped. With rows A ticked and B unticked, the result is A unticked and B
// ticked, and OK follows.
void TfrmSelectionWizard::InvertSelection(QTreeWidget* list) {
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QTreeWidgetItem* row = list->topLevelItem(r);
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    UpdateOk();
}

// `Ok` is public, so it checks the button state itself; a call while nothing is ticked does
// nothing.
void TfrmSelectionWizard::Ok() {
    if (!ok_->Action()->isEnabled()) {
        return;
    }
    // Every row of both lists is collected, ticked or not, with its custom flag taken from the
    // list it sits in.
    std::vector<TWizardRow> rows;
    for (const QTreeWidget* list : lists_) {
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* row = list->topLevelItem(r);
            rows.push_back({row->data(0, Qt::UserRole).toInt(), row->text(0).toStdString(),
                            list == lists_[1], row->checkState(0) == Qt::Checked});
        }
    }
    // The ticks are written before `accept`, so they are in the catalogue even when the page's
    // validation keeps the dialog open.
    TWizardRuns::ApplyChecks(catalogue_, rows);
    accept();
}

// Clearing every `selected` flag is how a cancelled run looks to the caller. `cancelling_` is true
// only during `reject`, so `done` skips the page's validation for this closing only.
void TfrmSelectionWizard::Cancel() {
    catalogue_.SetAllSelected(false);
    cancelling_ = true;
    reject();
    cancelling_ = false;
}

void TfrmSelectionWizard::done(int result) {
    // Every closing but Cancel asks the options page first; false keeps the dialog open.
    if (!cancelling_ && page_ != nullptr && !page_->ValidateOptions()) {
        return;
    }
    QDialog::done(result);
}

// F1 uses the Help button's action. Escape is sent to `Cancel`, because QDialog's default Escape
// calls `reject` without clearing the selection.
void TfrmSelectionWizard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        help_->Action()->trigger();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog lives on the stack, so the borrowed page is released before this returns. An
// exception is passed to the handler, and the `selected` flags stay as they were at that point.
void TfrmSelectionWizard::RunSelectionWizard(TItemManager& catalogue, TWizardKind kind,
                                             TframeBaseWizard* page, QWidget* parent) {
    try {
        TfrmSelectionWizard dialog(catalogue, kind, page, parent);
        dialog.exec();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
