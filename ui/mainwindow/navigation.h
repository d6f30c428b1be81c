#pragma once

#include "app/main_model.h"
#include "app/window_state.h"

#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace driftscope {

// A navigation tree: item nodes (the item's id in the node) with their baselines as
// children (the baseline's position among them), drawn in the theme's colours.
class TNavigationTree final : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr int kBaselineRole = Qt::UserRole + 1; // -1 on item nodes
    static constexpr int kFileRole = Qt::UserRole + 2;     // a baseline node's file name

    TNavigationTree(TMainModel& model, const QString& name, QWidget* parent);

    // Appends (or inserts at `position`) the node of an item, with its baselines.
    QTreeWidgetItem* AddItemNode(std::int32_t id, int position = -1);
    QTreeWidgetItem* ItemNode(std::int32_t id) const;
    // Rebuilds an item's baseline nodes from the model; keeps a selected baseline selected
    // when it is still there.
    void ListBaselines(std::int32_t id);
    // After a page was removed: the later items' ids move down by one.
    void ShiftIds(std::int32_t removed);
    static std::int32_t IdOf(const QTreeWidgetItem* node);
    static int BaselineOf(const QTreeWidgetItem* node);
    TMainModel& Model() const { return model_; }
    // The width the tree needs to show every node's whole name: the widest node with its
    // indentation, the frame and a vertical scroll bar.
    int FittingWidth() const;

private:
    TMainModel& model_;
};

class TNavigationPainter final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TNavigationPainter(TNavigationTree* tree);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // As wide as the node is drawn: the icon and the name in its own font (bold for items,
    // smaller for baselines), so the column fits the widest name.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TNodeLook LookOf(const QModelIndex& index, bool selected) const;
    // The font a node's name is drawn in.
    static QFont FontOf(const TNodeLook& look);

    TNavigationTree* tree_;
};

// The page tabs, drawn in the theme's navigation colours.
class TPageTabBar final : public QTabBar {
    Q_OBJECT

public:
    // Tab i stands for page i (the item with id i).
    explicit TPageTabBar(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int hot_ = -1; // the tab under the mouse
};

// The page control: one page per item, tabs drawn by TPageTabBar.
class TPageControl final : public QTabWidget {
    Q_OBJECT

public:
    explicit TPageControl(QWidget* parent) : QTabWidget(parent) {
        setTabBar(new TPageTabBar(this));
    }
};

} // namespace driftscope
