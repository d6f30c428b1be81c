/*
 * Edits a working copy of the program options in a modal dialog. The constructor loads values_,
 * builds five tab pages and then has ShowValues fill their controls. ReadControls copies the
 * controls back into values_ before Ok validates the delimiter and applies. Theme edits skip the
 * controls: each colour panel or font label is paired by index with a TTheme member pointer, is
 * written to values_.theme directly and is repainted by ShowTheme. User handlers run inside
 * Guarded, so exceptions reach TExceptionHandler instead of escaping the event loop.
 */
#include "ui/options/options_window.h"

#include "actions/launch_manager.h"
#include "base/configuration.h"
#include "base/desktop.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "base/theme_texts.h"
#include "model/help_topics.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValidator>

namespace driftscope {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The day field takes digits only.
class TDigitsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Intermediate is never returned, so any edit whose result IsDayFieldText refuses is rejected
    // as it is typed. Whether the field can even be emptied depends on that function.
    State validate(QString& input, int&) const override {
        return TOptionsEditor::IsDayFieldText(input.toStdString()) ? Acceptable : Invalid;
    }
};

QGroupBox* Group(const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    return group;
}

// Red goes in the low byte, then green, then blue, and alpha is dropped. Red 0x12, green 0x34,
// blue 0x56 gives 0x563412.
TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(color.red()) | (static_cast<TColor>(color.green()) << 8) |
           (static_cast<TColor>(color.blue()) << 16);
}

// change maps each item's current checked state to its new one; invert turns checked into
// unchecked. Signals are not blocked, so in the start-up lists every item set here also fires
// itemChanged and becomes current.
void SetChecks(QListWidget* list, const std::function<bool(bool)>& change) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setCheckState(change(item->checkState() == Qt::Checked) ? Qt::Checked
                                                                      : Qt::Unchecked);
    }
}

} // namespace

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
    setFixedSize(40, 17);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
}

void TColorPanel::SetColor(TColor color) {
    QPalette palette = this->palette();
    // The disabled look keeps the colour: only the frame goes flat.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, TQtTheme::Color(color));
    }
    // The Window colour is only painted because the constructor turned on autoFillBackground.
    setPalette(palette);
}

void TColorPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // The frame is the only enabled cue, since SetColor keeps the colour when disabled.
        setFrameShape(isEnabled() ? QFrame::Box : QFrame::NoFrame);
    }
    QFrame::changeEvent(event);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
    // onClick may be empty. Disabled panels, such as those of the default theme, ignore clicks.
    if (isEnabled() && onClick) {
        onClick();
    }
    QFrame::mouseReleaseEvent(event);
}

TFontLabel::TFontLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    // The Disabled group keeps the palette's own text colour, so a disabled label does not look
    // like a link.
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
    setPalette(palette);
}

void TFontLabel::enterEvent(QEnterEvent*) {
    QFont f = font();
    // The hover underline appears only when enabled; leaveEvent always clears it.
    f.setUnderline(isEnabled());
    setFont(f);
}

void TFontLabel::leaveEvent(QEvent*) {
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
}

void TFontLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && onClick) {
        onClick();
    }
    QLabel::mouseReleaseEvent(event);
}

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOptions");
    setModal(true);
    resize(600, 520);
    // values_ is loaded first but shown only after every page exists, through ShowValues.
    values_ = TOptionsEditor::Load();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* caption = nullptr;
    // caption receives the header label, which is styled after ApplyTheme.
    layout->addWidget(TDialogParts::Header(this, " Options", nullptr, &caption));
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(10, 10, 10, 10);
    tabs_ = new QTabWidget(body);
    tabs_->setObjectName("pcOptions");
    tabs_->addTab(BuildGeneral(), "General");
    tabs_->addTab(BuildStartup(), "Startup");
    tabs_->addTab(BuildFolders(), "Folder Locations");
    tabs_->addTab(BuildThemes(), "Themes");
    tabs_->addTab(BuildPrompts(), "Prompts");
    bodyLayout->addWidget(tabs_);
    layout->addWidget(body, 1);

    QFrame* bar = TDialogParts::CommandBar(this);
    // Buttons are collected in buttons_ so Button(caption) can find them by action text.
    buttons_.push_back(TDialogParts::Button(
        bar, "Help", false, [] { TLaunchManager::OpenHelp(THelpTopics::kOptions); }));
    buttons_.push_back(TDialogParts::Button(bar, "Cancel", true, [this] { reject(); }));
    buttons_.push_back(TDialogParts::Button(bar, "OK", true, [this] { Ok(); }));
    layout->addWidget(bar);

    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(caption);
    // The start-up lists in the navigation tree's colours.
    const TTheme& theme = Services().Theme();
    // Needs BuildStartup to have created both lists.
    TQtTheme::SetColors(generalList_, theme.navigationTreeColor, theme.navigationBaselineItemColor);
    TQtTheme::SetColors(customList_, theme.navigationTreeColor, theme.navigationCustomItemColor);
    // Must follow every Build* call: ShowValues writes into their controls, and ShowTheme looks up
    // the Save and Delete buttons that BuildThemes adds.
    ShowValues();
    tabs_->setCurrentIndex(0);
}

// This is a linear search by action text and gives nullptr when no caption matches. ShowTheme
// dereferences the result without checking.
TPanelButton* TfrmOptions::Button(const QString& caption) const {
    for (TPanelButton* button : buttons_) {
        if (button->Action()->text() == caption) {
            return button;
        }
    }
    return nullptr;
}

// Catches everything, including non-std exceptions; whatever the handler changed before throwing
// stays changed.
void TfrmOptions::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

QWidget* TfrmOptions::BuildGeneral() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* comparison = Group(" Baseline Comparison", page);
    auto* comparisonLayout = new QVBoxLayout(comparison);
    autoRefreshCheck_ = new QCheckBox("Auto refresh current", comparison);
    autoRefreshCheck_->setObjectName("chkAutoRefreshCurrent");
    autoRefreshCheck_->setToolTip("Auto refresh current prior to baseline comparison");
    comparisonLayout->addWidget(autoRefreshCheck_);
    layout->addWidget(comparison);

    auto* row = new QHBoxLayout;
    auto* output = Group(" Text Output", page);
    auto* outputLayout = new QHBoxLayout(output);
    outputLayout->addWidget(new QLabel("Delimiter:", output));
    delimiterList_ = new QComboBox(output);
    delimiterList_->setObjectName("cboDelimiter");
    // Editable, so any delimiter can be typed; ShowValues puts an unlisted stored value in the
    // edit text.
    delimiterList_->setEditable(true);
    delimiterList_->addItems({TOptionsEditor::kTabText, ",", "|"});
    outputLayout->addWidget(delimiterList_, 1);
    row->addWidget(output);
    auto* search = Group(" Web Search", page);
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(new QLabel("Search Engine:", search));
    searchList_ = new QComboBox(search);
    searchList_->setObjectName("cboWebSearch");
    // The position in this list is what webSearch stores: ShowValues selects by it and
    // ReadControls saves currentIndex.
    searchList_->addItems({"Google", "Yahoo", "Windows Live", "Ask"});
    searchLayout->addWidget(searchList_, 1);
    row->addWidget(search);
    layout->addLayout(row);

    auto* misc = Group(" Miscellaneous", page);
    auto* miscLayout = new QVBoxLayout(misc);
    iconsCheck_ = new QCheckBox("Enable Icons", misc);
    iconsCheck_->setObjectName("chkIconsEnabled");
    miscLayout->addWidget(iconsCheck_);
    layout->addWidget(misc);

    auto* dates = Group(" Date Format", page);
    auto* datesLayout = new QVBoxLayout(dates);
    const TDateTime now = TDateTimeUtilities::Now();
    // The samples are formatted from the time the dialog is built.
    shortDate_ =
        new QRadioButton(Text("Short  (" + TOptionsEditor::DateFormatSample(0, now) + ")"), dates);
    shortDate_->setObjectName("rbShort");
    longDate_ =
        new QRadioButton(Text("Long  (" + TOptionsEditor::DateFormatSample(1, now) + ")"), dates);
    longDate_->setObjectName("rbLong");
    datesLayout->addWidget(shortDate_);
    datesLayout->addWidget(longDate_);
    layout->addWidget(dates);

    auto* link = new TFontLabel(page);
    link->setObjectName("lblRegistrySettings");
    link->setText(Text("Click here to view " + Services().title + " registry settings"));
    link->onClick = [this] { Guarded([this] { ShowRegistrySettings(); }); };
    layout->addWidget(link);
    layout->addStretch(1);
    return page;
}

QListWidget* TfrmOptions::CheckedList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(16, 16));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack for one request, and exec blocks until it closes. Both actions
    // act on the list that asked.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        QMenu menu(this);
        menu.addAction("Select All", [list] { SetChecks(list, [](bool) { return true; }); });
        menu.addAction("Invert Selection",
                       [list] { SetChecks(list, [](bool checked) { return !checked; }); });
        menu.exec(list->viewport()->mapToGlobal(at));
    });
    return list;
}

QWidget* TfrmOptions::BuildStartup() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    updateCheck_ =
        new QCheckBox(Text("Check for updates to " + Services().title + " on startup"), page);
    updateCheck_->setObjectName("chkCheckForUpdate");
    layout->addWidget(updateCheck_);

    auto* items = Group(" Select items to load on startup...", page);
    auto* itemsLayout = new QGridLayout(items);
    itemsLayout->addWidget(new QLabel("General:", items), 0, 0);
    itemsLayout->addWidget(new QLabel("Custom:", items), 0, 1);
    generalList_ = CheckedList("lstGeneral", items);
    customList_ = CheckedList("lstCustom", items);
    itemsLayout->addWidget(generalList_, 1, 0);
    itemsLayout->addWidget(customList_, 1, 1);
    loadBaselinesCheck_ =
        new QCheckBox("Load most recent baseline for selected item(s) (when applicable)", items);
    loadBaselinesCheck_->setObjectName("chkLoadBaselinesOnStartup");
    itemsLayout->addWidget(loadBaselinesCheck_, 2, 0, 1, 2);
    layout->addWidget(items, 1);
    for (QListWidget* list : {generalList_, customList_}) {
        // A changed check mark selects its entry.
        connect(list, &QListWidget::itemChanged, this, [list](QListWidgetItem* item) {
            list->setCurrentItem(item);
            list->setFocus();
        });
    }

    auto* prompts = Group(" Select startup prompts...", page);
    auto* promptsLayout = new QHBoxLayout(prompts);
    wizardCheck_ = new QCheckBox("Run the Baseline Wizard if there are no baselines for an item "
                                 "within the following number of days:",
                                 prompts);
    wizardCheck_->setObjectName("chkRunBaselineWizard");
    dayField_ = new QLineEdit(prompts);
    dayField_->setObjectName("edtBaselineWizardDays");
    // Three characters cover the largest value in the (1-365) label.
    dayField_->setMaxLength(3);
    dayField_->setFixedWidth(40);
    dayField_->setValidator(new TDigitsValidator(dayField_));
    // setChecked with an unchanged state emits no toggled signal. That is why ShowValues also sets
    // the field's enabled state directly.
    connect(wizardCheck_, &QCheckBox::toggled, dayField_, &QWidget::setEnabled);
    promptsLayout->addWidget(wizardCheck_);
    promptsLayout->addWidget(dayField_);
    promptsLayout->addWidget(new QLabel("(1-365)", prompts));
    promptsLayout->addStretch(1);
    layout->addWidget(prompts);
    return page;
}

QWidget* TfrmOptions::BuildFolders() {
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    // Index 0 to 3 here must match the folders arrays in ShowValues and ReadControls.
    const char* captions[] = {"Baselines:", "Reports:", "Backups:", "Quarantine:"};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(new QLabel(captions[i], page), i, 0);
        auto* field = new QLineEdit(page);
        // Read-only: the text changes only through BrowseFolder.
        field->setReadOnly(true);
        field->setObjectName(QString("edtFolder%1").arg(i));
        folderFields_[static_cast<std::size_t>(i)] = field;
        layout->addWidget(field, i, 1);
        auto* browse = new QPushButton("Browse...", page);
        browse->setObjectName(QString("btnBrowse%1").arg(i));
        // i is captured by value, so each button keeps its own row.
        connect(browse, &QPushButton::clicked, this,
                [this, i] { Guarded([this, i] { BrowseFolder(i); }); });
        layout->addWidget(browse, i, 2);
        auto* open = new QPushButton("Open", page);
        open->setObjectName(QString("btnOpen%1").arg(i));
        connect(open, &QPushButton::clicked, this,
                [this, i] { Guarded([this, i] { OpenFolder(i); }); });
        layout->addWidget(open, i, 3);
    }
    layout->setRowStretch(4, 1);
    return page;
}

// The group's layout must be a QGridLayout, and the new row goes after the last. A panel and its
// member pointer are pushed together, so index i pairs them, and the object name uses that index.
void TfrmOptions::AddThemeRow(QWidget* group, const QString& caption, TColor TTheme::*color) {
    auto* grid = static_cast<QGridLayout*>(group->layout());
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, group), row, 0);
    auto* panel = new TColorPanel(group);
    panel->setObjectName(QString("pnlColor%1").arg(colorPanels_.size()));
    // A click edits the theme member, and ShowTheme then repaints the panel from it.
    panel->onClick = [this, color] { Guarded([this, color] { PickColor(color); }); };
    grid->addWidget(panel, row, 1, Qt::AlignLeft);
    colorPanels_.push_back(panel);
    colorFields_.push_back(color);
}

// Works like AddThemeRow, pairing fontLabels_ with fontFields_ by index.
void TfrmOptions::AddFontRow(QWidget* group, TFont TTheme::*font) {
    auto* grid = static_cast<QGridLayout*>(group->layout());
    const int row = grid->rowCount();
    grid->addWidget(new QLabel("Font:", group), row, 0);
    auto* label = new TFontLabel(group);
    label->setObjectName(QString("lblFont%1").arg(fontLabels_.size()));
    label->onClick = [this, font] { Guarded([this, font] { PickFont(font); }); };
    grid->addWidget(label, row, 1, Qt::AlignLeft);
    fontLabels_.push_back(label);
    fontFields_.push_back(font);
}

QWidget* TfrmOptions::BuildThemes() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    QFrame* bar = TDialogParts::CommandBar(page);
    bar->setObjectName("pnlThemeBar");
    // Assumes CommandBar gives the bar a box layout. The label and combo go in front of its
    // existing widgets.
    auto* barLayout = static_cast<QBoxLayout*>(bar->layout());
    barLayout->insertWidget(0, new QLabel(" Theme:", bar));
    themeList_ = new QComboBox(bar);
    themeList_->setObjectName("cboTheme");
    themeList_->setMinimumWidth(160);
    barLayout->insertWidget(1, themeList_);
    // activated fires only on a user choice, not on ShowTheme's setCurrentIndex, so repainting
    // cannot re-enter ThemeChosen.
    connect(themeList_, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { ThemeChosen(index); }); });
    // These handlers are not wrapped here because each method calls Guarded itself.
    buttons_.push_back(TDialogParts::Button(bar, "New", false, [this] { NewTheme(); }));
    buttons_.push_back(TDialogParts::Button(bar, "Save", false, [this] { SaveTheme(); }));
    buttons_.push_back(TDialogParts::Button(bar, "Delete", false, [this] { DeleteTheme(); }));
    buttons_.push_back(TDialogParts::Button(bar, "Defaults", false, [this] { RestoreDefaults(); }));
    layout->addWidget(bar);

    auto* groups = new QWidget(page);
    auto* grid = new QGridLayout(groups);
    const auto group = [&](const QString& title, int row, int column) {
        auto* box = Group(title, groups);
        auto* boxGrid = new QGridLayout(box);
        // Column 1 stretches while the rows use Qt::AlignLeft, so the swatches and font links keep
        // their own width.
        boxGrid->setColumnStretch(1, 1);
        grid->addWidget(box, row, column);
        return box;
    };
    QGroupBox* tree = group(" Navigation Tree", 0, 0);
    AddThemeRow(tree, "Background Color:", &TTheme::navigationTreeColor);
    AddThemeRow(tree, "Baseline Item Color:", &TTheme::navigationBaselineItemColor);
    AddThemeRow(tree, "Nonbaseline Item Color:", &TTheme::navigationNonBaselineItemColor);
    AddThemeRow(tree, "Custom Item Color:", &TTheme::navigationCustomItemColor);
    AddFontRow(tree, &TTheme::navigationTreeFont);
    QGroupBox* header = group(" Header", 0, 1);
    AddThemeRow(header, "Background Color:", &TTheme::panelHeaderColor);
    AddThemeRow(header, "Font Color:", &TTheme::panelHeaderFontColor);
    AddFontRow(header, &TTheme::panelHeaderFont);
    QGroupBox* current = group(" Current View", 1, 0);
    AddThemeRow(current, "Background Color:", &TTheme::currentViewColor);
    AddThemeRow(current, "Font Color:", &TTheme::currentViewFontColor);
    AddFontRow(current, &TTheme::currentViewFont);
    QGroupBox* commandBar = group(" Command Bar", 1, 1);
    AddThemeRow(commandBar, "Background Color:", &TTheme::panelCommandBarColor);
    AddThemeRow(commandBar, "Font Color:", &TTheme::panelCommandBarFontColor);
    AddFontRow(commandBar, &TTheme::panelCommandBarFont);
    QGroupBox* baseline = group(" Baseline View", 2, 0);
    AddThemeRow(baseline, "Backgrond Color:", &TTheme::baselineViewColor);
    AddThemeRow(baseline, "Font Color:", &TTheme::baselineViewFontColor);
    AddFontRow(baseline, &TTheme::baselineViewFont);
    QGroupBox* other = group(" Other", 2, 1);
    AddThemeRow(other, "Modified Item Color:", &TTheme::modifiedItemColor);
    AddThemeRow(other, "Nonexistent Item Color:", &TTheme::nonExistentItemColor);
    // Rows at the top of their group, whatever its height.
    for (QGroupBox* box : {tree, header, current, commandBar, baseline, other}) {
        auto* boxGrid = static_cast<QGridLayout*>(box->layout());
        boxGrid->setRowStretch(boxGrid->rowCount(), 1);
    }
    layout->addWidget(groups, 1);
    return page;
}

QWidget* TfrmOptions::BuildPrompts() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* group = Group(" Prompts", page);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel("Prompts:", group));
    // Same context menu as the start-up lists, but no itemChanged selection hook.
    promptList_ = CheckedList("lstPrompts", group);
    groupLayout->addWidget(promptList_);
    layout->addWidget(group);
    return page;
}

void TfrmOptions::ShowValues() {
    const TOptionsValues& v = values_;
    autoRefreshCheck_->setChecked(v.autoRefreshCurrent);
    // The match is exact. Stored ";" finds no item, so the index becomes -1 and the edit text
    // shows ";".
    const int delimiter = delimiterList_->findText(Text(v.delimiterText));
    delimiterList_->setCurrentIndex(delimiter);
    if (delimiter < 0) {
        // Another stored character shows as itself, so OK keeps it.
        delimiterList_->setEditText(Text(v.delimiterText));
    }
    searchList_->setCurrentIndex(v.webSearch);
    iconsCheck_->setChecked(v.iconsEnabled);
    (v.dateFormat == 1 ? longDate_ : shortDate_)->setChecked(true);
    updateCheck_->setChecked(v.checkForUpdate);
    for (const auto& [list, entries] :
         {std::pair{generalList_, &v.generalItems}, std::pair{customList_, &v.customItems}}) {
        // blockSignals returns the previous state, which is restored afterwards rather than forced
        // to false.
        const bool block = list->blockSignals(true);
        // Items are added in stored order. ReadControls relies on row i matching entry i.
        for (const TStartupEntry& entry : *entries) {
            auto* item =
                new QListWidgetItem(TQtTheme::Icon(entry.imageIndex), Text(entry.name), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        }
        if (list->count() > 0) {
            list->setCurrentRow(0);
        }
        list->blockSignals(block);
    }
    loadBaselinesCheck_->setChecked(v.loadBaselinesOnStartup);
    wizardCheck_->setChecked(v.runBaselineWizard);
    dayField_->setEnabled(v.runBaselineWizard);
    dayField_->setText(Text(v.baselineWizardDays));
    // The order must match the captions in BuildFolders.
    const std::string* folders[] = {&v.baselinesFolder, &v.reportsFolder, &v.backupsFolder,
                                    &v.quarantineFolder};
    for (std::size_t i = 0; i < folderFields_.size(); ++i) {
        folderFields_[i]->setText(Text(*folders[i]));
    }
    for (const TPromptEntry& prompt : v.prompts) {
        auto* item = new QListWidgetItem(Text(prompt.caption), promptList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(prompt.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (promptList_->count() > 0) {
        promptList_->setCurrentRow(0);
    }
    ShowTheme();
}

// Rebuilds the theme combo from values_.themes and selects themeName, or nothing if it is absent.
// It then repaints every panel and label through their member pointers. For the default theme all
// of them, plus Save and Delete, are disabled; New and Defaults stay enabled.
void TfrmOptions::ShowTheme() {
    themeList_->clear();
    for (const std::string& name : values_.themes) {
        themeList_->addItem(Text(name));
    }
    themeList_->setCurrentIndex(themeList_->findText(Text(values_.themeName)));
    const bool named = !TOptionsEditor::IsDefaultTheme(values_.themeName);
    for (std::size_t i = 0; i < colorPanels_.size(); ++i) {
        colorPanels_[i]->SetColor(values_.theme.*colorFields_[i]);
        colorPanels_[i]->setEnabled(named);
    }
    for (std::size_t i = 0; i < fontLabels_.size(); ++i) {
        fontLabels_[i]->setText(Text(TThemeTexts::FontDescription(values_.theme.*fontFields_[i])));
        fontLabels_[i]->setEnabled(named);
    }
    Button("Save")->Action()->setEnabled(named);
    Button("Delete")->Action()->setEnabled(named);
}

// Reverse of ShowValues. Lists are read up to the shorter of rows and entries: 5 rows and 4
// entries update only the first 4. Theme values are not read here because theme edits already live
// in values_.
void TfrmOptions::ReadControls() {
    TOptionsValues& v = values_;
    v.autoRefreshCurrent = autoRefreshCheck_->isChecked();
    v.delimiterText = delimiterList_->currentText().toStdString();
    v.webSearch = searchList_->currentIndex();
    v.iconsEnabled = iconsCheck_->isChecked();
    v.dateFormat = longDate_->isChecked() ? 1 : 0;
    v.checkForUpdate = updateCheck_->isChecked();
    for (const auto& [list, entries] :
         {std::pair{generalList_, &v.generalItems}, std::pair{customList_, &v.customItems}}) {
        for (int i = 0; i < list->count() && i < static_cast<int>(entries->size()); ++i) {
            (*entries)[static_cast<std::size_t>(i)].checked =
                list->item(i)->checkState() == Qt::Checked;
        }
    }
    v.loadBaselinesOnStartup = loadBaselinesCheck_->isChecked();
    v.runBaselineWizard = wizardCheck_->isChecked();
    // Days are kept as the typed text, not converted.
    v.baselineWizardDays = dayField_->text().toStdString();
    std::string* folders[] = {&v.baselinesFolder, &v.reportsFolder, &v.backupsFolder,
                              &v.quarantineFolder};
    for (std::size_t i = 0; i < folderFields_.size(); ++i) {
        *folders[i] = folderFields_[i]->text().toStdString();
    }
    for (int i = 0; i < promptList_->count() && i < static_cast<int>(v.prompts.size()); ++i) {
        v.prompts[static_cast<std::size_t>(i)].checked =
            promptList_->item(i)->checkState() == Qt::Checked;
    }
}

// Every call re-reads the controls, so the result reflects the current edits.
const TOptionsValues& TfrmOptions::Values() {
    ReadControls();
    return values_;
}

void TfrmOptions::ThemeChosen(int index) {
    // Out-of-range indexes, including -1, are ignored.
    if (index < 0 || index >= static_cast<int>(values_.themes.size())) {
        return;
    }
    const std::string name = values_.themes[static_cast<std::size_t>(index)];
    // Picking the current theme again skips SwitchTheme but still repaints.
    if (name != values_.themeName) {
        TOptionsEditor::SwitchTheme(values_, name);
    }
    ShowTheme();
}

void TfrmOptions::PickColor(TColor TTheme::*color) {
    const QColor chosen =
        QColorDialog::getColor(TQtTheme::Color(values_.theme.*color), this, "Color");
    // An invalid colour means the dialog was cancelled, so nothing changes.
    if (chosen.isValid()) {
        values_.theme.*color = FromQColor(chosen);
        ShowTheme();
    }
}

void TfrmOptions::PickFont(TFont TTheme::*font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, TQtTheme::Font(values_.theme.*font), this);
    if (!ok) {
        return;
    }
    TFont& target = values_.theme.*font;
    target.face = chosen.family().toStdString();
    // pointSize is -1 for pixel-sized fonts; the old size is kept then.
    target.size = chosen.pointSize() > 0 ? chosen.pointSize() : target.size;
    target.bold = chosen.bold();
    target.italic = chosen.italic();
    target.underline = chosen.underline();
    target.strikeOut = chosen.strikeOut();
    ShowTheme();
}

void TfrmOptions::NewTheme() {
    Guarded([this] {
        // TOptionsEditor decides when to call ask and with which proposal. ask returns nullopt
        // when the input dialog is cancelled.
        const auto ask = [this](const std::string& proposal) -> std::optional<std::string> {
            bool ok = false;
            const QString name = QInputDialog::getText(
                this, Text(Services().title), "Enter name for new theme:", QLineEdit::Normal,
                Text(proposal), &ok);
            if (!ok) {
                return std::nullopt;
            }
            return name.toStdString();
        };
        if (TOptionsEditor::NewTheme(values_, ask)) {
            ShowTheme();
        }
    });
}

void TfrmOptions::SaveTheme() {
    Guarded([this] {
        // Writes to configuration at once, not on OK; the default theme is never saved.
        if (!TOptionsEditor::IsDefaultTheme(values_.themeName)) {
            TConfiguration::SaveTheme(values_.themeName, values_.theme);
        }
    });
}

void TfrmOptions::DeleteTheme() {
    Guarded([this] {
        if (TOptionsEditor::DeleteTheme(values_)) {
            // themeReset_ is set only when a delete or restore reports success.
            themeReset_ = true;
            ShowTheme();
        }
    });
}

void TfrmOptions::RestoreDefaults() {
    Guarded([this] {
        if (TOptionsEditor::RestoreDefaults(values_)) {
            themeReset_ = true;
            ShowTheme();
        }
    });
}

void TfrmOptions::Ok() {
    // Reading first makes the check see the edited delimiter.
    ReadControls();
    // A delimiter that would make unreadable reports is refused; the dialog stays open on it.
    const std::string problem = TOptionsEditor::DelimiterTextProblem(values_.delimiterText);
    if (!problem.empty()) {
        TMessageDialog::ShowMessageDialog(problem, TMsgKind::Warning, mbOK, mrOk);
        // The delimiter lives on the first tab.
        tabs_->setCurrentIndex(0);
        delimiterList_->setFocus();
        return;
    }
    // After an error the dialog closes as cancelled; what was written stays written.
    if (TOptionsEditor::Apply(values_)) {
        accept();
    } else {
        reject();
    }
}

void TfrmOptions::BrowseFolder(int index) {
    QLineEdit* field = folderFields_[static_cast<std::size_t>(index)];
    const std::string current = field->text().toStdString();
    const std::string chosen = TFolderPicker::SelectFolder(this, current);
    // A result equal to the current text leaves the field untouched.
    if (chosen != current) {
        field->setText(Text(chosen));
    }
}

void TfrmOptions::OpenFolder(int index) {
    const std::string path = folderFields_[static_cast<std::size_t>(index)]->text().toStdString();
    // An empty path opens nothing.
    if (!path.empty()) {
        TDesktop::OpenFile(path, true);
    }
}

void TfrmOptions::ShowRegistrySettings() {
    TMessageDialog::ShowMessageDialog(TOptionsEditor::kRegistryWarning, TMsgKind::Warning, mbOK,
                                      mrOk, 2, "RegistryEditor");
    // The editor opens at the program's settings key under HKEY_CURRENT_USER, after the warning is
    // dismissed.
    TLaunchManager::OpenRegistryEditor("HKEY_CURRENT_USER\\" + Services().SettingsPath());
}

} // namespace driftscope
