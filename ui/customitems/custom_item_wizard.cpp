/*
 * A modal wizard that collects a custom item's definition over five stacked pages: the type, the
 * name, then a folder, registry or INI-file page. Next and Previous move between pages, and
 * UpdateCommands enables the command bar's actions for the current page. Finish builds a
 * TCustomItemDefinition from every control and passes it to TCustomItems::Finish. On success the
 * wizard accepts and keeps the name; on failure the field that was named receives focus.
 * RunCustomItemWizard is the entry point and returns the stored name, or an empty string.
 */
#include "ui/customitems/custom_item_wizard.h"

#include "actions/launch_manager.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "model/help_topics.h"
#include "platform/file_paths.h"
#include "platform/launcher.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/folder_picker.h"
#include "ui/widgets/panel_button.h"
#include "values/text_utilities.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <filesystem>

namespace driftscope {

namespace {

constexpr const char* kHelpTopic = THelpTopics::kCustomItems;

// ShowPage reads this array by the current page index, so the titles must follow the order in
// which the pages are added: type, name, folder, registry, INI.
const std::array<const char*, 5> kTitles{
    " Select the type of custom item to create...", " Enter a name for the custom item...",
    " Select a folder for the custom item...", " Select a registry key path for the custom item...",
    " Select INI file for the custom item..."};

// There is one description for each type button, in the button order Folder, Registry, INI file.
const std::array<const char*, 3> kDescriptions{
    "Select this type to create a custom folder item.\r\n\r\nYou will then be able to create "
    "baselines which will allow you to track changes made to a folder and its contents.",
    "Select this type to create a custom registry item.\r\n\r\nYou will then be able to create "
    "baselines which will allow you to track changes made to a registry key and its subkeys "
    "and/or values.",
    "Select this type to create a custom INI file item.\r\n\r\nYou will then be able to create "
    "baselines which will allow you to track changes made to an INI file."};

constexpr const char* kRegistryEditorWarning =
    "Using the Registry Editor incorrectly can cause serious problems which may require you to "
    "reinstall your operating system.  Please see Help or press F1 for more information.";

constexpr const char* kRegistryEditorHint =
    "Use the registry editor to browse to a specified key\r\nin the registry.  Once you have "
    "selected the desired\r\nkey in the registry, simple close the registry editor\r\nand the "
    "selected registry key will be used.";

// The editor is asked this often whether it has ended.
constexpr int kPollMilliseconds = 25;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Texts of the system use CR LF line ends; a label breaks at LF alone.
QString Lines(const char* text) {
    // The CR LF line ends become LF alone, for example in the tooltip and description texts.
    return QString(text).replace("\r\n", "\n");
}

std::string Std(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The Windows folder, or where the system keeps its settings when it has none.
std::string SystemFolderExample() {
    const std::string windows = TSystemLocations::WindowsFolder();
    // When there is no Windows folder, the example falls back to "/etc".
    return windows.empty() ? "/etc" : windows;
}

std::string IniFileExample() {
    const std::string windows = TSystemLocations::WindowsFolder();
    if (windows.empty()) {
        return "/etc/samba/smb.conf";
    }
    // The Windows folder with win.ini appended. The same path also picks the icon for the INI
    // type.
    return TFilePaths::ToText(TFilePaths::ToPath(windows) / "win.ini");
}

// A page: its controls in a column, a little inset.
QVBoxLayout* PageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    // The margins are left, top, right and bottom, in pixels.
    layout->setContentsMargins(24, 16, 24, 8);
    layout->setSpacing(6);
    return layout;
}

QLineEdit* ReadOnlyField(QWidget* page, const char* name) {
    auto* field = new QLineEdit(page);
    field->setObjectName(name);
    field->setReadOnly(true);
    // Read-only fields look like unavailable ones.
    QPalette palette = field->palette();
    // The edit area takes the dialog's Window colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
    return field;
}

QLabel* ExampleLine(QWidget* page, const std::string& example) {
    auto* label = new QLabel(Text("(e.g. " + example + ")"), page);
    label->setObjectName("lblExample");
    // The label is disabled so that it shows greyed.
    label->setEnabled(false);
    return label;
}

// A field with its button at the right; Enter never presses the button.
QHBoxLayout* FieldRow(QLineEdit* field, QPushButton* button) {
    // With auto-default off, Enter in the dialog does not press this button.
    button->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

} // namespace

TfrmCustomItem::TfrmCustomItem(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCustomItem");
    setModal(true);
    resize(480, 380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* header = nullptr;
    layout->addWidget(TDialogParts::Header(this, " Create Custom Item", nullptr, &header));
    auto* sub = new QFrame(this);
    sub->setObjectName("pnlSubHeader");
    // The sub-header tag lets ApplyTheme give the panel the header colours, and its title label
    // the header colours and font face.
    TQtTheme::SetTag(sub, prSubHeader);
    auto* subLayout = new QHBoxLayout(sub);
    subLayout->setContentsMargins(0, 2, 0, 2);
    title_ = new QLabel(sub);
    title_->setObjectName("lblTitle");
    subLayout->addWidget(title_);
    layout->addWidget(sub);

    // The pages, one at a time, without tabs.
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);

    auto* typePage = new QWidget(pages_);
    QVBoxLayout* typeLayout = PageLayout(typePage);
    auto* typeGroup = new QButtonGroup(typePage);
    const std::array<std::pair<const char*, int>, 3> types{
        {{"Folder", TIconManager::ProgramFolderIconIndex()},
         {"Registry", iiRegistry},
         {"INI file", TIconManager::FileIconIndex(IniFileExample())}}};
    for (std::size_t i = 0; i < types.size(); ++i) {
        types_[i] = new QRadioButton(types[i].first, typePage);
        types_[i]->setObjectName(QString("rbType%1").arg(i));
        // An index of zero or less would give no picture from TQtTheme::Icon, so the text icon is
        // used instead.
        const int icon = types[i].second > 0 ? types[i].second : int(iiText);
        types_[i]->setIcon(QIcon(TQtTheme::Icon(icon)));
        typeGroup->addButton(types_[i], static_cast<int>(i));
        typeLayout->addWidget(types_[i]);
        // The toggled signal fires for the button being unchecked and the one being checked.
        // TypeChosen reads the current state, so both calls give the same result.
        connect(types_[i], &QRadioButton::toggled, this, [this] { TypeChosen(); });
    }
    // Checking the button here fires TypeChosen before description_ exists, so its guard returns.
    // The description is filled later by the TypeChosen call at the end of the constructor.
    types_[0]->setChecked(true);
    description_ = new QLabel(typePage);
    description_->setObjectName("lblDescription");
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    typeLayout->addSpacing(8);
    typeLayout->addWidget(description_, 1);
    pages_->addWidget(typePage);

    auto* namePage = new QWidget(pages_);
    QVBoxLayout* nameLayout = PageLayout(namePage);
    nameLayout->addWidget(new QLabel("Name (maximum of 25 characters):", namePage));
    name_ = new QLineEdit("NewCustomItem", namePage);
    name_->setObjectName("edtName");
    // The maximum length stops typing beyond kMaxNameLength characters.
    name_->setMaxLength(static_cast<int>(TCustomItems::kMaxNameLength));
    nameLayout->addWidget(name_);
    startup_ = new QCheckBox("Load on startup", namePage);
    startup_->setObjectName("cbxLoadOnStartup");
    nameLayout->addWidget(startup_);
    nameLayout->addStretch(1);
    // Each edit re-evaluates whether Next is enabled.
    connect(name_, &QLineEdit::textChanged, this, [this] { UpdateCommands(); });
    pages_->addWidget(namePage);

    auto* folderPage = new QWidget(pages_);
    QVBoxLayout* folderLayout = PageLayout(folderPage);
    folderLayout->addWidget(new QLabel("Folder:", folderPage));
    folder_ = ReadOnlyField(folderPage, "edtFolder");
    folder_->setText(Text(TLaunchManager::FolderOf({})));
    auto* browseFolder = new QPushButton("Browse...", folderPage);
    browseFolder->setObjectName("btnBrowseFolder");
    connect(browseFolder, &QPushButton::clicked, this, [this] { BrowseFolder(); });
    folderLayout->addLayout(FieldRow(folder_, browseFolder));
    folderLayout->addWidget(ExampleLine(folderPage, SystemFolderExample()));
    auto* contentGroup = new QButtonGroup(folderPage);
    const std::array<const char*, 3> contents{"Folders and Files", "Files only", "Folders only"};
    auto* contentRow = new QHBoxLayout;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        contents_[i] = new QRadioButton(contents[i], folderPage);
        contents_[i]->setObjectName(QString("rbContent%1").arg(i));
        // The buttons are added without ids; the group keeps them exclusive.
        contentGroup->addButton(contents_[i]);
        contentRow->addWidget(contents_[i]);
        connect(contents_[i], &QRadioButton::toggled, this, [this] { ContentChosen(); });
    }
    contentRow->addStretch(1);
    // This fires ContentChosen before filter_ is created, so its guard returns. The filter starts
    // enabled, which matches "Folders and Files".
    contents_[0]->setChecked(true);
    folderLayout->addLayout(contentRow);
    subFolders_ = new QCheckBox("Include subfolders", folderPage);
    subFolders_->setObjectName("cbxSubFolders");
    folderLayout->addWidget(subFolders_);
    filterLabel_ = new QLabel("File Filter:", folderPage);
    filterLabel_->setObjectName("lblFileFilter");
    folderLayout->addWidget(filterLabel_);
    filter_ = new QLineEdit(folderPage);
    filter_->setObjectName("edtFileFilter");
    folderLayout->addWidget(filter_);
    auto* filterHelp = new QLabel("Comma-separated list of file extensions to include (e.g. "
                                  "'TXT,DOC').  An empty value indicates all files will be "
                                  "included.",
                                  folderPage);
    filterHelp->setWordWrap(true);
    folderLayout->addWidget(filterHelp);
    folderLayout->addStretch(1);
    pages_->addWidget(folderPage);

    auto* registryPage = new QWidget(pages_);
    QVBoxLayout* registryLayout = PageLayout(registryPage);
    registryLayout->addWidget(new QLabel("Registry Path:", registryPage));
    registryPath_ = ReadOnlyField(registryPage, "edtRegistryPath");
    auto* editor = new QPushButton("Registry Editor...", registryPage);
    editor->setObjectName("btnRegistryEditor");
    editor->setToolTip(Lines(kRegistryEditorHint));
    connect(editor, &QPushButton::clicked, this, [this] { RunRegistryEditor(); });
    registryLayout->addLayout(FieldRow(registryPath_, editor));
    registryLayout->addWidget(ExampleLine(registryPage, "HKEY_CURRENT_USER\\Software"));
    auto* kindRow = new QHBoxLayout;
    keys_ = new QRadioButton("Keys", registryPage);
    keys_->setObjectName("rbKeys");
    values_ = new QRadioButton("Values", registryPage);
    values_->setObjectName("rbValues");
    // Keys is selected by default; Definition reports values only when Values is picked.
    keys_->setChecked(true);
    kindRow->addWidget(keys_);
    kindRow->addWidget(values_);
    kindRow->addStretch(1);
    registryLayout->addLayout(kindRow);
    subKeys_ = new QCheckBox("Include subkeys", registryPage);
    subKeys_->setObjectName("cbxSubKeys");
    registryLayout->addWidget(subKeys_);
    registryLayout->addStretch(1);
    pages_->addWidget(registryPage);

    auto* iniPage = new QWidget(pages_);
    QVBoxLayout* iniLayout = PageLayout(iniPage);
    iniLayout->addWidget(new QLabel("File:", iniPage));
    iniFile_ = ReadOnlyField(iniPage, "edtIniFile");
    auto* browseIni = new QPushButton("Browse...", iniPage);
    browseIni->setObjectName("btnBrowseIni");
    connect(browseIni, &QPushButton::clicked, this, [this] { BrowseIniFile(); });
    iniLayout->addLayout(FieldRow(iniFile_, browseIni));
    iniLayout->addWidget(ExampleLine(iniPage, IniFileExample()));
    iniLayout->addStretch(1);
    pages_->addWidget(iniPage);

    // Help at the left; Cancel, Finish, Next >, < Previous from the right end inwards.
    QFrame* bar = TDialogParts::CommandBar(this);
    // The dialog keeps each button's action, and enables or disables the actions rather than the
    // buttons.
    help_ = TDialogParts::Button(bar, "Help", false, [] {
                TLaunchManager::OpenHelp(kHelpTopic);
            })->Action();
    cancel_ = TDialogParts::Button(bar, "Cancel", true, [this] { reject(); })->Action();
    finish_ = TDialogParts::Button(bar, "Finish", true, [this] { Finish(); })->Action();
    next_ = TDialogParts::Button(bar, "Next >", true, [this] { Next(); })->Action();
    previous_ = TDialogParts::Button(bar, "< Previous", true, [this] { Previous(); })->Action();
    layout->addWidget(bar);

    // The theme pass runs once every control exists. HeaderFont comes after it so that the theme
    // pass cannot replace what it sets.
    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(header);
    // Fills the description now that it exists. ShowPage then sets the title and the command
    // states.
    TypeChosen();
    ShowPage(pgType);
}

std::string TfrmCustomItem::RunCustomItemWizard(QWidget* parent) {
    try {
        TfrmCustomItem wizard(parent);
        // Cancelling or any failure gives an empty string.
        return wizard.exec() == QDialog::Accepted ? wizard.StoredName() : std::string();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

int TfrmCustomItem::PageIndex() const {
    return pages_->currentIndex();
}

QAction* TfrmCustomItem::Command(const QString& name) const {
    if (name == "Help") {
        return help_;
    }
    if (name == "Cancel") {
        return cancel_;
    }
    if (name == "Finish") {
        return finish_;
    }
    if (name == "Next") {
        return next_;
    }
    // An unknown name gives nullptr.
    return name == "Previous" ? previous_ : nullptr;
}

TCustomItemDefinition TfrmCustomItem::Definition() const {
    TCustomItemDefinition d;
    // Registry is tested first, then INI; anything else counts as a folder.
    d.kind = types_[1]->isChecked()   ? TCustomKind::Registry
             : types_[2]->isChecked() ? TCustomKind::Ini
                                      : TCustomKind::Folder;
    d.name = Std(name_);
    d.startup = startup_->isChecked();
    d.folder = Std(folder_);
    // The numbers run opposite to the button order: "Folders only" gives 0, "Files only" gives 1,
    // and "Folders and Files" gives 2.
    d.folderContent = contents_[2]->isChecked() ? 0 : contents_[1]->isChecked() ? 1 : 2;
    d.fileFilter = Std(filter_);
    d.subFolders = subFolders_->isChecked();
    d.registryPath = Std(registryPath_);
    d.subKeys = subKeys_->isChecked();
    d.values = values_->isChecked();
    d.file = Std(iniFile_);
    return d;
}

void TfrmCustomItem::ShowPage(int page) {
    pages_->setCurrentIndex(page);
    title_->setText(kTitles[static_cast<std::size_t>(page)]);
    UpdateCommands();
}

void TfrmCustomItem::UpdateCommands() {
    const int page = PageIndex();
    // Previous is available on every page after the type page.
    previous_->setEnabled(page > pgType);
    // Next is available only on the pages before the folder page. On the name page it also needs a
    // name that is not blank after trimming, so "   " disables it.
    next_->setEnabled(page < pgFolder &&
                      (page != pgName || !TTextUtilities::Trim(Std(name_)).empty()));
    // Finish is available only on the three detail pages.
    finish_->setEnabled(page > pgName);
}

void TfrmCustomItem::TypeChosen() {
    if (description_ == nullptr) {
        return; // still being built
    }
    for (std::size_t i = 0; i < types_.size(); ++i) {
        if (types_[i] != nullptr && types_[i]->isChecked()) {
            description_->setText(Lines(kDescriptions[i]));
        }
    }
}

void TfrmCustomItem::ContentChosen() {
    if (contents_[2] == nullptr || filter_ == nullptr) {
        return; // still being built
    }
    const bool foldersOnly = contents_[2]->isChecked();
    if (foldersOnly) {
        // "Folders only" empties the filter and disables it. Choosing another option re-enables
        // the filter, but it stays empty.
        filter_->clear();
    }
    filter_->setEnabled(!foldersOnly);
    filterLabel_->setEnabled(!foldersOnly);
}

void TfrmCustomItem::Next() {
    if (!next_->isEnabled()) {
        return;
    }
    switch (PageIndex()) {
    case pgType:
        ShowPage(pgName);
        name_->setFocus();
        break;
    case pgName: {
        // A rejected name keeps the name page showing and selects the text for retyping.
        if (!TCustomItems::CheckName(Std(name_))) {
            name_->setFocus();
            name_->selectAll();
            return;
        }
        const TCustomKind kind = Definition().kind;
        // The chosen type decides which one detail page follows the name page.
        ShowPage(kind == TCustomKind::Registry ? pgRegistry
                 : kind == TCustomKind::Ini    ? pgIni
                                               : pgFolder);
        if (kind == TCustomKind::Registry) {
            registryPath_->setFocus();
        }
        break;
    }
    default:
        break;
    }
}

void TfrmCustomItem::Previous() {
    if (!previous_->isEnabled()) {
        return;
    }
    // Every detail page goes back to the name page, and the name page goes back to the type page.
    // The type page never reaches here because Previous is disabled there.
    ShowPage(PageIndex() == pgName ? pgType : pgName);
}

void TfrmCustomItem::FocusField(TCustomField field) {
    // Only the folder, filter and registry-path fields can receive focus; any other field leaves
    // the focus where it is.
    QLineEdit* edit = field == TCustomField::Folder         ? folder_
                      : field == TCustomField::Filter       ? filter_
                      : field == TCustomField::RegistryPath ? registryPath_
                                                            : nullptr;
    if (edit != nullptr) {
        edit->setFocus();
        if (field == TCustomField::Filter) {
            edit->selectAll();
        }
    }
}

void TfrmCustomItem::Finish() {
    if (!finish_->isEnabled()) {
        return;
    }
    // Finish is disabled while the check runs, so a second trigger does nothing; a failed check
    // enables it again.
    finish_->setEnabled(false);
    TCustomField field = TCustomField::None;
    const TCustomItemDefinition definition = Definition();
    if (!TCustomItems::Finish(definition, &field)) {
        finish_->setEnabled(true);
        FocusField(field);
        return;
    }
    // RunCustomItemWizard returns this name after the dialog is accepted.
    storedName_ = definition.name;
    accept();
}

void TfrmCustomItem::BrowseFolder() {
    const std::string current = Std(folder_);
    const std::string chosen = TFolderPicker::SelectFolder(this, current);
    // Compared exactly: where names differ only in case they name different folders.
    if (chosen != current) {
        folder_->setText(Text(chosen));
    }
}

void TfrmCustomItem::BrowseIniFile() {
    QFileDialog dialog(this, "Select INI file...");
    dialog.setObjectName("dlgSelectIniFile");
    dialog.setNameFilter("Ini Files (*.ini *.INI)");
    dialog.setDefaultSuffix("ini");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!iniFile_->text().isEmpty()) {
        // Browsing starts in the folder of the file already chosen.
        dialog.setDirectory(QFileInfo(iniFile_->text()).absolutePath());
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        iniFile_->setText(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    }
}

void TfrmCustomItem::RunRegistryEditor() {
    // The warning is shown every time, before the editor starts.
    TMessageDialog::ShowMessageDialog(kRegistryEditorWarning, TMsgKind::Warning, mbOK, mrOk, 2,
                                      THelpTopics::kRegistryEditor);
    const std::unique_ptr<IStartedProgram> editor = TLaunchManager::StartRegistryEditor();
    // If the editor did not start, the registry path is left as it is.
    if (editor == nullptr) {
        return;
    }
    // The wizard waits, repainting, until the editor has ended.
    setEnabled(false);
    // An editor that has already ended skips the wait. Otherwise a timer checks every
    // kPollMilliseconds and quits the local loop once the editor has ended.
    if (!editor->HasEnded()) {
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (editor->HasEnded()) {
                loop.quit();
            }
        });
        poll.start(kPollMilliseconds);
        loop.exec();
    }
    setEnabled(true);
    // The last key the editor showed becomes the path. A blank result keeps the current path.
    const std::string key = TLaunchManager::RegeditLastKey();
    if (!TTextUtilities::Trim(key).empty()) {
        registryPath_->setText(Text(key));
        registryPath_->setToolTip(Text(key));
    }
}

void TfrmCustomItem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // F1 does what the Help button does. Other keys go to QDialog, where Escape rejects the
        // dialog.
        help_->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace driftscope
