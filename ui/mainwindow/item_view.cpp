/*
 * Builds the page for one catalogue item inside a vertical splitter, using one of three builders
 * chosen by the kind the constructor works out: report, system information, or item page. An item
 * page has a current part and, when the item has baselines, a baseline part. Each part stacks a
 * header, an optional sub-header, a scrolling strip of command buttons and a grid. Render copies
 * captions, counts and times from the model's view state into the header labels. The grids report
 * focus through this view's event filter, so CurrentGrid can return the grid the user worked in
 * last.
 */
#include "ui/mainwindow/item_view.h"

#include "actions/launch_manager.h"
#include "base/file_utilities.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "ui/application/theme.h"
#include "ui/widgets/panel_button.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <utility>

namespace driftscope {

namespace {

// A fixed 16 by 16 label holding the theme icon at the given index.
QLabel* IconLabel(QWidget* parent, int iconIndex) {
    auto* label = new QLabel(parent);
    label->setFixedSize(16, 16);
    label->setPixmap(TQtTheme::Icon(iconIndex));
    return label;
}

// A picture that runs a command when clicked.
class TClickablePicture final : public QLabel {
public:
    TClickablePicture(QWidget* parent, int iconIndex, std::function<void()> onClick)
        : QLabel(parent), onClick_(std::move(onClick)) {
        setFixedSize(16, 16);
        setPixmap(TQtTheme::Icon(iconIndex));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The command runs only when the left button is released while the pointer is still over the
    // picture, so pressing and then dragging off cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            onClick_();
        }
    }

private:
    std::function<void()> onClick_;
};

// A part of a view: panels stacked top to bottom without gaps.
QWidget* Part(QWidget* parent, QVBoxLayout*& layout) {
    auto* part = new QWidget(parent);
    // The new layout is handed back through the reference so the caller can fill the part.
    layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return part;
}

} // namespace

TItemView::TItemView(TMainModel& model, std::int32_t id, QWidget* parent,
                     const TCommandLookup& commands)
    : QFrame(parent), model_(model), commands_(commands), id_(id) {
    const TItem* item = model.Catalogue().FindById(id);
    // The descriptor is found by id or, failing that, by the item. With neither, the page is an
    // item page with the plain look.
    const TItemDescriptor* descriptor = TItemCatalogue::Current().FindById(id);
    if (descriptor == nullptr) {
        descriptor = TItemCatalogue::Current().Of(item);
    }
    const TPageKind page = descriptor != nullptr ? descriptor->page : TPageKind::Item;
    const TViewLook look = descriptor != nullptr ? descriptor->look : TViewLook::Plain;
    // Page kind wins over look: a report or system-information page keeps that kind whatever its
    // look. Otherwise the look picks Temp or MostRecentlyUsed, and the remaining pages are Custom
    // when the model's item is custom, else General.
    if (page == TPageKind::Report) {
        kind_ = TKind::Report;
    } else if (page == TPageKind::SystemInformation) {
        kind_ = TKind::SystemInformation;
    } else if (look == TViewLook::RecycleBinChoice) {
        kind_ = TKind::Temp;
    } else if (look == TViewLook::RowFileChecked) {
        kind_ = TKind::MostRecentlyUsed;
    } else {
        kind_ = item != nullptr && item->isCustom ? TKind::Custom : TKind::General;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitter_ = new QSplitter(Qt::Vertical, this);
    // No part can be dragged down to zero height.
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(4);
    layout->addWidget(splitter_);
    switch (kind_) {
    case TKind::Report:
        BuildReport(model);
        break;
    case TKind::SystemInformation:
        BuildSystemInformation(model);
        break;
    default:
        BuildItem(model);
        break;
    }
    // The labels are filled once here; later changes to the view state need another call to
    // Render.
    Render();
}

// A 26-pixel header whose icon comes from the catalogue, or index 0 when the model has no item.
// count is assigned only when withCount is true; otherwise the caller's pointer is left as it was.
QFrame* TItemView::Header(QWidget* parent, const QString& title, bool withCount, QLabel*& icon,
                          QLabel*& titleLabel, QLabel*& count, QLabel*& time) {
    auto* header = new QFrame(parent);
    TQtTheme::SetTag(header, prHeader);
    header->setFixedHeight(26);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    const TItem* item = model_.Catalogue().FindById(id_);
    icon = IconLabel(header, item == nullptr ? 0 : TItemCatalogue::Current().IconOf(*item));
    row->addWidget(icon);
    titleLabel = new QLabel(title, header);
    row->addWidget(titleLabel);
    if (withCount) {
        count = new QLabel(header);
        row->addWidget(count);
    }
    row->addStretch(1);
    time = new QLabel(header);
    row->addWidget(time);
    return header;
}

QFrame* TItemView::SubHeader(QWidget* parent, const QString& text, QLabel** count) {
    auto* sub = new QFrame(parent);
    TQtTheme::SetTag(sub, prSubHeader);
    sub->setFixedHeight(22);
    auto* row = new QHBoxLayout(sub);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    row->addWidget(new QLabel(text, sub));
    // The count label is created only when the caller gives a place for it.
    if (count != nullptr) {
        *count = new QLabel(sub);
        row->addWidget(*count);
    }
    row->addStretch(1);
    return sub;
}

// The strip has a fixed height and no vertical scrolling. The frame returned is the bar inside the
// strip, and it is recorded as the bar of its kind, replacing any earlier bar of that kind.
QFrame* TItemView::OptionBar(QWidget* parent, QVBoxLayout* into, TOptionBar kind, int height) {
    auto* strip = new QScrollArea(parent);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(height);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->horizontalScrollBar()->setStyleSheet("QScrollBar:horizontal { height: 8px; }");
    auto* bar = new QFrame(strip);
    TQtTheme::SetTag(bar, prCommandBar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The bar never squeezes its buttons: the strip scrolls instead.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    const TItem* item = model_.Catalogue().FindById(id_);
    // Buttons come from the item's option-bar command list. A command the lookup cannot turn into
    // an action gets no button, and with no lookup at all the bar stays empty.
    for (const TCommand command : TItemCommands::OptionBar(item, kind)) {
        if (QAction* action = commands_ ? commands_(command) : nullptr) {
            AddCommandButton(bar, action, TButtonAlignment::Left);
        }
    }
    strip->setWidget(bar);
    into->addWidget(strip);
    bars_[static_cast<std::size_t>(kind)] = bar;
    return bar;
}

QFrame* TItemView::OptionBarOf(TOptionBar bar) const {
    return bars_[static_cast<std::size_t>(bar)];
}

bool TItemView::eventFilter(QObject* watched, QEvent* event) {
    // A focus-in on one of the first three grids marks it as the last focused grid. The event is
    // still passed on, so the grid gets its focus as usual.
    if (event->type() == QEvent::FocusIn) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (grids_[i] != nullptr && watched == grids_[i]) {
                lastFocused_ = grids_[i];
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

TDataGrid* TItemView::AddGrid(const QString& name, int tag, TDataTable* table,
                              TDataGrid::TPainter painter) {
    auto* grid = new TDataGrid(name, tag, this, painter);
    grid->SetTable(table);
    // The view filters each grid's events; this is how eventFilter learns about focus.
    grid->installEventFilter(this);
    return grid;
}

void TItemView::BuildItem(TMainModel& model) {
    const TItem* item = model.Catalogue().FindById(id_);
    const TItemViewState* state = model.View(id_);
    const QString name = item != nullptr ? QString::fromStdString(item->name) : QString();
    QVBoxLayout* top = nullptr;
    QWidget* current = Part(splitter_, top);
    top->addWidget(Header(current, name + " (current)", true, icon_, title_, count_, time_));
    // A Temp page shows the canonical temp-folder path and a 37-pixel bar. Its recycle-bin box is
    // read from the user's registry settings under "useRecycleBin", defaulting to true, and
    // written back on each toggle.
    if (kind_ == TKind::Temp) {
        top->addWidget(
            SubHeader(current, " " + QString::fromStdString(TFileUtilities::CanonicalPath(
                                         TSystemLocations::TempFolder()))));
        QFrame* bar = OptionBar(current, top, TOptionBar::Current, 37);
        auto* recycle = new QCheckBox("Use Recycle Bin", bar);
        recycle->setObjectName("chkUseRecycleBin");
        recycle->setChecked(TRegistryValues::ReadBoolValue(
            TRootKey::CurrentUser, Services().SettingsPath(), true, "useRecycleBin"));
        auto* picture = new TClickablePicture(bar, TIconManager::RecycleBinIconIndex(),
                                              [] { TLaunchManager::OpenRecycleBin(); });
        picture->setObjectName("imgRecycleBin");
        picture->setToolTip("Open Recycle Bin");
        // The picture is visible only while the box is checked, both at start and after each
        // toggle.
        picture->setVisible(recycle->isChecked());
        connect(recycle, &QCheckBox::toggled, recycle, [picture](bool on) {
            TRegistryValues::WriteBoolValue(TRootKey::CurrentUser, Services().SettingsPath(), on,
                                            "useRecycleBin");
            picture->setVisible(on);
        });
        // After the buttons: the box, then the picture.
        auto* row = static_cast<QHBoxLayout*>(bar->layout());
        const int buttons = row->count() - 1;
        row->insertSpacing(buttons, 6);
        row->insertWidget(buttons + 1, recycle);
        row->insertWidget(buttons + 2, picture);
    } else if (kind_ == TKind::MostRecentlyUsed) {
        top->addWidget(SubHeader(current, " Open/Save MRU"));
        OptionBar(current, top, TOptionBar::Current);
    } else {
        if (kind_ == TKind::Custom && state != nullptr) {
            top->addWidget(SubHeader(current, " " + QString::fromStdString(state->subjectLine)));
        }
        OptionBar(current, top, TOptionBar::Current);
    }
    // The model's current table is used when there is one; otherwise the data module's table for
    // the id is used.
    TDataTable* table = model.CurrentTable(id_);
    if (table == nullptr) {
        table = model.Data().CurrentTableOf(id_);
    }
    grids_[0] = AddGrid("dbGridCurrent", gtCurrent, table);
    grids_[0]->setParent(current);
    // Rows can be multi-selected only on items that support deletion.
    grids_[0]->SetMultiSelect(TItemCatalogue::Current().SupportsDeletion(id_));
    // Only General pages remember moved columns.
    grids_[0]->SetStoresColumnMoves(kind_ == TKind::General);
    top->addWidget(grids_[0], 1);
    // Without baselines no baseline part is built, and the other methods test baselineGrid_ or
    // baselineTitle_ against null before they touch it.
    if (!TItemCatalogue::Current().HasBaselines(id_)) {
        return;
    }
    QVBoxLayout* bottom = nullptr;
    QWidget* baseline = Part(splitter_, bottom);
    bottom->addWidget(Header(baseline, name + " (baseline)", true, baselineIcon_, baselineTitle_,
                             baselineCount_, baselineTime_));
    baselineBar_ = OptionBar(baseline, bottom, TOptionBar::Baseline);
    baselineGrid_ = AddGrid("dbGridBaseline", gtBaseline, model.BaselineTable(id_));
    baselineGrid_->setParent(baseline);
    baselineGrid_->SetStoresColumnMoves(kind_ == TKind::General);
    bottom->addWidget(baselineGrid_, 1);
    // Splitter index 1, the baseline part, takes the extra height when the splitter grows.
    splitter_->setStretchFactor(1, 1);
}

void TItemView::BuildSystemInformation(TMainModel& model) {
    TdmMain& data = model.Data();
    QVBoxLayout* part = nullptr;
    QWidget* first = Part(splitter_, part);
    part->addWidget(
        Header(first, "System Information (current)", false, icon_, title_, count_, time_));
    OptionBar(first, part, TOptionBar::Current);
    grids_[0] = AddGrid("dbGridSystemInformation", gtCurrent, &data.SystemInformation());
    grids_[0]->setParent(first);
    part->addWidget(grids_[0], 1);
    // The two lower sections fill grids_[1] and grids_[2], in the same order as names and bars.
    const std::array<std::pair<QString, TDataTable*>, 2> lower{
        {{" Special Folders", &data.SpecialFolders()},
         {" Drive Summary", &data.DiskDrivesSummary()}}};
    const std::array<QString, 2> names{"dbGridSpecialFolders", "dbGridDriveSummary"};
    const std::array<TOptionBar, 2> bars{TOptionBar::SpecialFolders, TOptionBar::DriveSummary};
    for (std::size_t i = 0; i < lower.size(); ++i) {
        QWidget* section = Part(splitter_, part);
        part->addWidget(SubHeader(section, lower[i].first));
        OptionBar(section, part, bars[i]);
        grids_[i + 1] = AddGrid(names[i], gtCurrent, lower[i].second);
        grids_[i + 1]->setParent(section);
        part->addWidget(grids_[i + 1], 1);
    }
    // Index 2, the drive summary section, takes the extra height.
    splitter_->setStretchFactor(2, 1);
}

void TItemView::BuildReport(TMainModel& model) {
    TdmMain& data = model.Data();
    QVBoxLayout* part = nullptr;
    QWidget* top = Part(splitter_, part);
    QLabel* unusedCount = nullptr;
    // The report header has no count, so the count pointer goes to a local that is then dropped.
    part->addWidget(
        Header(top, " Baseline Comparison Report", false, icon_, title_, unusedCount, time_));
    QFrame* header = OptionBar(top, part, TOptionBar::Report);
    // A second Report bar goes at the bottom of the whole view, outside the splitter. Building it
    // overwrote the Report entry of bars_, which is then set back to the top bar, so
    // OptionBarOf(Report) returns the top one.
    reportFooter_ = OptionBar(this, static_cast<QVBoxLayout*>(layout()), TOptionBar::Report);
    bars_[static_cast<std::size_t>(TOptionBar::Report)] = header;
    // grids_[3] is the summary grid; grids_[0] to grids_[2] become the added, removed and modified
    // grids below.
    grids_[3] = AddGrid("dbGridReport", gtNeutral, &data.Report(), TDataGrid::TPainter::Report);
    grids_[3]->setParent(top);
    grids_[3]->SetTitlesVisible(false);
    grids_[3]->setShowGrid(false);
    grids_[3]->horizontalHeader()->setStretchLastSection(true);
    // The height fits six rows, each the font height plus 4, plus another 4: with a 16-pixel font,
    // 6 × 20 + 4 = 124 pixels.
    grids_[3]->setFixedHeight(6 * (grids_[3]->fontMetrics().height() + 4) + 4);
    part->addWidget(grids_[3]);
    const std::array<QString, 3> titles{" Items Added Since Baseline",
                                        " Items Removed Since Baseline",
                                        " Items Modified Since Baseline"};
    const std::array<QString, 3> names{"dbGridAdded", "dbGridRemoved", "dbGridModified"};
    const std::array<TDataTable*, 3> tables{&data.Added(), &data.Removed(), &data.Modified()};
    for (std::size_t i = 0; i < 3; ++i) {
        QWidget* section = Part(splitter_, part);
        part->addWidget(SubHeader(section, titles[i], &sectionCounts_[i]));
        grids_[i] = AddGrid(names[i], gtNeutral, tables[i]);
        grids_[i]->setParent(section);
        part->addWidget(grids_[i], 1);
    }
    // Index 3, the modified section, takes the extra height.
    splitter_->setStretchFactor(3, 1);
}

void TItemView::SetReportHeaderFont(const QFont& font) {
    TDataGrid* header = grids_[3];
    header->setFont(font);
    const int row = QFontMetrics(font).height() + 4;
    header->verticalHeader()->setDefaultSectionSize(row);
    // Row height follows the new font, and the grid is sized for at least six rows. At 20 pixels a
    // row, 8 rows give 164 pixels, and 3 rows still give 124.
    header->setFixedHeight(std::max(6, header->model()->rowCount()) * row + 4);
}

void TItemView::SetReportIcon(int iconIndex) {
    // Sets icon_, which on a report page is the icon of the top header.
    icon_->setPixmap(TQtTheme::Icon(iconIndex));
}

void TItemView::Render() {
    // A report page shows only the three section counts from the model's report state and leaves
    // its header labels alone.
    if (kind_ == TKind::Report) {
        const TReportState& report = model_.Report();
        const std::array<const std::string*, 3> counts{&report.addedCount, &report.removedCount,
                                                       &report.modifiedCount};
        for (std::size_t i = 0; i < 3; ++i) {
            sectionCounts_[i]->setText(QString::fromStdString(*counts[i]));
        }
        return;
    }
    const TItemViewState* state = model_.View(id_);
    // With no view state for the id, the labels keep their current text.
    if (state == nullptr) {
        return;
    }
    title_->setText(QString::fromStdString(state->currentCaption));
    // count_ exists only when the header was built with a count, as on item pages.
    if (count_ != nullptr) {
        count_->setText(QString::fromStdString(state->currentCount));
    }
    time_->setText(QString::fromStdString(state->currentTime));
    if (baselineTitle_ != nullptr) {
        baselineTitle_->setText(QString::fromStdString(state->baselineCaption));
        baselineCount_->setText(QString::fromStdString(state->baselineCount));
        baselineTime_->setText(QString::fromStdString(state->baselineTime));
    }
}

void TItemView::SetInitialHeights(int clientHeight) {
    if (kind_ == TKind::SystemInformation) {
        // Each of the three system-information parts gets clientHeight / 3.5; for example, 700
        // gives 200 each, 600 in total.
        const int third = static_cast<int>(clientHeight / 3.5);
        splitter_->setSizes({third, third, third});
    } else if (kind_ == TKind::Report) {
        const int quarter = clientHeight / 4;
        // The summary part gets the grid's height plus the 26-pixel header plus 24. The others get
        // a quarter, a quarter and a half: 800 gives 200, 200 and 400.
        splitter_->setSizes({grids_[3]->height() + 26 + 24, quarter, quarter, clientHeight / 2});
    } else if (baselineGrid_ != nullptr) {
        // The current part gets clientHeight / 2.5 plus its 26-pixel header, and the baseline gets
        // the rest: 800 gives 346 and 454. Pages without a baseline keep the splitter's own sizes.
        const int current = static_cast<int>(clientHeight / 2.5);
        splitter_->setSizes({current + 26, clientHeight - current - 26});
    }
}

void TItemView::ConfigureGrids(bool force) {
    const TItem* item = model_.Catalogue().FindById(id_);
    // The report's three section grids are configured every time, with empty arguments. Other
    // pages configure a grid only when forced or while its data is not yet loaded.
    if (kind_ == TKind::Report) {
        for (std::size_t i = 0; i < 3; ++i) {
            grids_[i]->Configure("", "");
        }
        return;
    }
    if (item == nullptr) {
        return;
    }
    if (kind_ == TKind::SystemInformation) {
        if (force || !item->currentLoaded) {
            // System information sorts its first two grids by "name" and the drive summary by
            // "drive", all under the item's name.
            grids_[0]->Configure("name", item->name);
            grids_[1]->Configure("name", item->name);
            grids_[2]->Configure("drive", item->name);
        }
        return;
    }
    if (force || !item->currentLoaded) {
        grids_[0]->Configure(item->sortFields, item->name);
    }
    if (baselineGrid_ != nullptr && (force || !item->baselineLoaded)) {
        baselineGrid_->Configure(item->sortFields, item->name);
    }
}

void TItemView::SaveGridLayouts() {
    const TItem* item = model_.Catalogue().FindById(id_);
    // Report pages store no layout. Elsewhere only grids whose data is loaded store their layout.
    if (kind_ == TKind::Report || item == nullptr) {
        return;
    }
    if (kind_ == TKind::SystemInformation) {
        if (item->currentLoaded) {
            for (std::size_t i = 0; i < 3; ++i) {
                grids_[i]->StoreLayout();
            }
        }
        return;
    }
    if (item->currentLoaded) {
        grids_[0]->StoreLayout();
    }
    if (baselineGrid_ != nullptr && item->baselineLoaded) {
        baselineGrid_->StoreLayout();
    }
}

TDataGrid* TItemView::CurrentGrid() const {
    // On multi-grid pages the focused grid comes first, then the last focused one. Otherwise, and
    // always on item pages, grids_[0] is used, which on a report page is the added grid.
    if (kind_ == TKind::SystemInformation || kind_ == TKind::Report) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (grids_[i]->hasFocus()) {
                return grids_[i];
            }
        }
        if (lastFocused_ != nullptr) {
            return lastFocused_;
        }
    }
    return grids_[0];
}

} // namespace driftscope
