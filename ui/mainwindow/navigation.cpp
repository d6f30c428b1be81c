/*
 * Builds the navigation tree of items and their baselines, the delegate that draws its nodes, and
 * the flat page tab bar. TNavigationTree stores each node's item id, its baseline position (-1 on
 * item nodes) and a baseline's file name in data roles. AddItemNode creates an item node, then
 * ListBaselines fills its children from the model's view state. TNavigationPainter reads those
 * roles back to get a node's look from TWindowState, and uses the same font and metrics in
 * sizeHint and paint, so the ResizeToContents column matches what is drawn. TPageTabBar tracks the
 * tab under the mouse and paints every visible tab itself.
 */
#include "ui/mainwindow/navigation.h"

#include "app/window_state.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "ui/application/theme.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStylePainter>

namespace driftscope {

TNavigationTree::TNavigationTree(TMainModel& model, const QString& name, QWidget* parent)
    : QTreeWidget(parent), model_(model) {
    setObjectName(name);
    TQtTheme::SetTag(this, trNavigation);
    setHeaderHidden(true);
    setIndentation(20);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the tree, so it is deleted with it. It draws every node and
    // gives the widths that ResizeToContents sizes the column by.
    setItemDelegate(new TNavigationPainter(this));
    // Item and baseline nodes can be drawn in fonts of different sizes (look.sizeDelta), so rows
    // cannot share one height.
    setUniformRowHeights(false);
    // The column is as wide as the widest name; a narrower pane scrolls instead of cutting it.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

int TNavigationTree::FittingWidth() const {
    const QScrollBar* bar = verticalScrollBar();
    // The scroll bar's width is counted whether or not the bar is showing. For example, a
    // 180-pixel column with a 1-pixel frame and a 17-pixel bar gives 180 + 2 + 17 = 199.
    return sizeHintForColumn(0) + 2 * frameWidth() + (bar != nullptr ? bar->sizeHint().width() : 0);
}

QTreeWidgetItem* TNavigationTree::AddItemNode(std::int32_t id, int position) {
    auto* node = new QTreeWidgetItem();
    node->setText(0, QString::fromStdString(model_.Catalogue().NameOfId(id)));
    node->setData(0, kIdRole, id);
    node->setData(0, kBaselineRole, -1);
    const TItem* item = model_.Catalogue().FindById(id);
    // An id with no catalogue item gets icon index 0.
    node->setIcon(0, QIcon(TQtTheme::Icon(item ? TItemCatalogue::Current().IconOf(*item) : 0)));
    // A negative position, including the default -1, appends. A position past the end also
    // appends; a position equal to the count inserts at the end.
    if (position < 0 || position > topLevelItemCount()) {
        addTopLevelItem(node);
    } else {
        insertTopLevelItem(position, node);
    }
    // ListBaselines finds the node through ItemNode by id, so the node has to be in the tree
    // before this call.
    ListBaselines(id);
    return node;
}

// Searches only top-level nodes, one by one, and returns the first with a matching id, or null.
QTreeWidgetItem* TNavigationTree::ItemNode(std::int32_t id) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (IdOf(topLevelItem(i)) == id) {
            return topLevelItem(i);
        }
    }
    return nullptr;
}

std::int32_t TNavigationTree::IdOf(const QTreeWidgetItem* node) {
    if (node == nullptr) {
        return -1;
    }
    return node->data(0, kIdRole).toInt();
}

int TNavigationTree::BaselineOf(const QTreeWidgetItem* node) {
    return node == nullptr ? -1 : node->data(0, kBaselineRole).toInt();
}

void TNavigationTree::ListBaselines(std::int32_t id) {
    QTreeWidgetItem* node = ItemNode(id);
    const TItemViewState* view = model_.View(id);
    if (node == nullptr || view == nullptr) {
        return;
    }
    // The current item is read before the children are deleted. Only a baseline child of this node
    // counts as selected.
    const QTreeWidgetItem* current = currentItem();
    // The selected baseline is found again by its file: captions change with the date format.
    const QString selected = current != nullptr && current->parent() == node
                                 ? current->data(0, kFileRole).toString()
                                 : QString();
    // While the children are deleted and the selection is restored, no signals reach listeners.
    // The earlier blocking state is put back afterwards rather than turning signals on
    // unconditionally.
    const bool block = blockSignals(true);
    // takeChildren detaches the children from the tree, so they are deleted here.
    qDeleteAll(node->takeChildren());
    QTreeWidgetItem* reselect = nullptr;
    const QIcon icon = node->icon(0);
    for (std::size_t i = 0; i < view->baselines.size(); ++i) {
        auto* child = new QTreeWidgetItem(node);
        child->setText(0, QString::fromStdString(view->baselines[i].caption));
        child->setData(0, kIdRole, id);
        // The stored position is the index into view->baselines, so BaselineOf maps a node back to
        // the model's vector.
        child->setData(0, kBaselineRole, static_cast<int>(i));
        child->setData(0, kFileRole, QString::fromStdString(view->baselines[i].file.fileName));
        child->setIcon(0, icon);
        // Matching by file name keeps a selection across reordering. For example, a selected
        // "a.bsl" is found again at whatever index it now has.
        if (!selected.isEmpty() && child->data(0, kFileRole).toString() == selected) {
            reselect = child;
        }
    }
    node->setExpanded(true);
    // If the selected baseline's file is gone, the selection falls back to its item node. If
    // nothing under this node was selected, the current item is left alone.
    if (reselect != nullptr) {
        setCurrentItem(reselect);
    } else if (!selected.isEmpty()) {
        setCurrentItem(node);
    }
    blockSignals(block);
    // Repaints explicitly, because the rebuild ran with signals blocked.
    viewport()->update();
}

void TNavigationTree::ShiftIds(std::int32_t removed) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = topLevelItem(i);
        const std::int32_t id = IdOf(node);
        // Item nodes and their baseline children all carry the id, so both are lowered. For
        // example, removing 3 turns 4 into 3 and 5 into 4, and ids of 3 or below stay as they are.
        if (id > removed) {
            node->setData(0, kIdRole, id - 1);
            for (int c = 0; c < node->childCount(); ++c) {
                node->child(c)->setData(0, kIdRole, id - 1);
            }
        }
    }
}

TNavigationPainter::TNavigationPainter(TNavigationTree* tree)
    : QStyledItemDelegate(tree), tree_(tree) {}

namespace {

// Where a node's parts lie within its cell: the icon 1 pixel in, the name 4 pixels after it
// and 3 more inside its filled box, which ends 3 pixels after the name.
constexpr int kIconLeft = 1;
// The icon is a 16-pixel square, centred vertically in the row.
constexpr int kIconSize = 16;
constexpr int kTextGap = 4;
constexpr int kTextPadding = 3;

} // namespace

TNodeLook TNavigationPainter::LookOf(const QModelIndex& index, bool selected) const {
    const std::int32_t id = index.data(TNavigationTree::kIdRole).toInt();
    // Only baseline nodes are checked for being loaded. The check uses the node's displayed
    // caption.
    const bool baselineNode = index.data(TNavigationTree::kBaselineRole).toInt() >= 0;
    const bool loaded =
        baselineNode &&
        TWindowState::IsLoadedBaseline(tree_->Model(), id, index.data().toString().toStdString());
    return TWindowState::NodeLook(Services().Theme(), TWindowState::NodeKind(id), baselineNode,
                                  selected, tree_->hasFocus(), loaded);
}

QFont TNavigationPainter::FontOf(const TNodeLook& look) {
    QFont font = TQtTheme::Font(Services().Theme().navigationTreeFont);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    // Clamps the size to at least 1 point. For example, 8 points with a delta of -9 gives 1.
    font.setPointSize(std::max(1, font.pointSize() + look.sizeDelta));
    return font;
}

QSize TNavigationPainter::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The width is measured with the unselected look, while paint uses the real selection state.
    const QFontMetrics metrics(FontOf(LookOf(index, false)));
    // For example, a 100-pixel name gives 1 + 16 + 4 + 100 + 6 = 127 pixels. The height is never
    // below the default delegate's height.
    const int width = kIconLeft + kIconSize + kTextGap +
                      metrics.horizontalAdvance(index.data().toString()) + 2 * kTextPadding;
    return {width, std::max(base.height(), metrics.height())};
}

void TNavigationPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const TNodeLook look = LookOf(index, (option.state & QStyle::State_Selected) != 0);
    painter->save();
    // The whole cell is first cleared to the tree colour, so the style's own selection highlight
    // is never drawn. Selection shows only through the look.
    painter->fillRect(option.rect, TQtTheme::Color(Services().Theme().navigationTreeColor));
    const QFont font = FontOf(look);
    const QFontMetrics metrics(font);
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    QRect iconRect(option.rect.left() + kIconLeft,
                   option.rect.top() + (option.rect.height() - kIconSize) / 2, kIconSize,
                   kIconSize);
    icon.paint(painter, iconRect);
    const QString text = index.data().toString();
    // iconRect.right() is left + 16, so the box starts at left + 20. That leaves one pixel spare
    // against sizeHint's 21.
    QRect textRect(iconRect.right() + kTextGap, option.rect.top(),
                   metrics.horizontalAdvance(text) + 2 * kTextPadding, option.rect.height());
    if (look.fill) {
        painter->fillRect(textRect, TQtTheme::Color(look.background));
    }
    painter->setFont(font);
    painter->setPen(TQtTheme::Color(look.text));
    // Only the left side is inset by the padding. The right padding stays as empty fill inside the
    // box.
    painter->drawText(textRect.adjusted(kTextPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      text);
    painter->restore();
}

TPageTabBar::TPageTabBar(QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setExpanding(false);
    setMouseTracking(true);
}

QSize TPageTabBar::tabSizeHint(int index) const {
    const QFont font = TQtTheme::FaceOnly(this->font(), Services().Theme().navigationTreeFont);
    // Adds 2 margin + 16 icon + 2 gap + 8 around the text. For example, 60-pixel text gives a
    // 88-pixel tab. The height is at least 22.
    const int width = QFontMetrics(font).horizontalAdvance(tabText(index)) + 2 + 16 + 2 + 8;
    return {width, std::max(22, QFontMetrics(font).height() + 8)};
}

void TPageTabBar::mouseMoveEvent(QMouseEvent* event) {
    // tabAt gives -1 off any tab. The bar repaints only when the hot tab changes.
    const int hot = tabAt(event->position().toPoint());
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void TPageTabBar::leaveEvent(QEvent* event) {
    // Leaving the bar clears the raised look.
    hot_ = -1;
    update();
    QTabBar::leaveEvent(event);
}

void TPageTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TTheme& theme = Services().Theme();
    const QFont font = TQtTheme::FaceOnly(this->font(), theme.navigationTreeFont);
    painter.setFont(font);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) {
            continue;
        }
        const QRect rect = tabRect(i);
        painter.fillRect(rect, TQtTheme::Color(theme.navigationTreeColor));
        // Flat buttons: the current tab sunken, the one under the mouse raised, the others
        // without a frame.
        const bool current = i == currentIndex();
        if (current || i == hot_) {
            // The current tab is sunken, with dark top and left edges and white bottom and right
            // edges. The hot tab reverses these colours.
            painter.setPen(current ? QColor(Qt::darkGray) : QColor(Qt::white));
            painter.drawLine(rect.topLeft(), rect.topRight());
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
            painter.setPen(current ? QColor(Qt::white) : QColor(Qt::darkGray));
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            painter.drawLine(rect.topRight(), rect.bottomRight());
        }
        painter.drawPixmap(rect.left() + 2, rect.top() + 2, tabIcon(i).pixmap(16, 16));
        // The text colour is chosen by tab index, which is also the page's item id.
        painter.setPen(TQtTheme::Color(TWindowState::TabTextColor(theme, i)));
        painter.drawText(
            QRect(rect.left() + 2 + 16 + 2, rect.top() + 2, rect.width() - 20, rect.height() - 4),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tabText(i));
    }
}

} // namespace driftscope
