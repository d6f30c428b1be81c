/*
 * GUI tests for the custom item wizard (TfrmCustomItem), its use from the main window, deletion of
 * custom items, and the custom items summary (TfrmCustomItems). Each test builds a TWindowFixture;
 * stored definitions are read back from the fixture's registry through Definition. Modal dialogs
 * are driven by WhenShown callbacks registered before the command that opens them; the callback
 * runs while the dialog is open and must close it. Shown messages are recorded in
 * fixture.ui.shown, and queued answers in fixture.ui.answers. TLauncherScope swaps in a fake
 * launcher to record started programs and mails.
 */
#include "../support/item_ids.h"
#include "actions/launch_manager.h"
#include "app/custom_items.h"
#include "base/maker.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "model/data_table.h"
#include "platform/fake/fake_launcher.h"
#include "platform/registry_key.h"
#include "ui/customitems/custom_item_wizard.h"
#include "ui/customitems/custom_items_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/widgets/data_grid.h"
#include "ui/wizards/export_wizard.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <optional>

namespace driftscope::gui_test {

namespace {

// Finds a child widget by object name; qFatal stops the run when it is absent, so callers can use
// the result directly, and a renamed widget shows up by name in the failure.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (child == nullptr) {
        qFatal("no child %s", name);
    }
    return child;
}

QLineEdit* Field(QWidget& window, const char* name) {
    return Child<QLineEdit>(window, name);
}

// The wizard on the page of its kind, with a name.
void ToKindPage(TfrmCustomItem& wizard, int type, const QString& name) {
    Child<QRadioButton>(wizard, QString("rbType%1").arg(type).toLatin1().constData())
        ->setChecked(true);
    wizard.Next();
    Field(wizard, "edtName")->setText(name);
    wizard.Next();
}

// Empty when no definition key exists at the name's path; the tests use this both for presence and
// for absence.
std::optional<TRegistryKey> Definition(TWindowFixture& fixture, const std::string& name) {
    return TRegistryKey::Open(fixture.registry, TRootKey::CurrentUser,
                              TCustomItems::DefinitionPath(name), false);
}

// A launcher that keeps what was started and mailed, over the fixture's services.
struct TLauncherScope {
    // The launcher member is declared before scope, so it already exists when its address goes
    // into the services, and scope is destroyed before it.
    TLauncherScope() {
        TServices s = Services();
        s.launcher = &launcher;
        scope = std::make_unique<TServicesScope>(s);
    }
    TFakeLauncher launcher;
    std::unique_ptr<TServicesScope> scope;
};

} // namespace

class CustomItemWizardTest : public QObject {
    Q_OBJECT

private slots:
    void theMainWindowsWizardCreatesAFolderItemWithItsPageNodeAndCommands() {
        TWindowFixture fixture;
        const std::filesystem::path watched = fixture.root / "watched";
        std::filesystem::create_directories(watched / "sub");
        for (const char* file : {"a.txt", "b.doc", "c.bin"}) {
            std::ofstream(watched / file) << file;
        }
        TfrmMain window(*fixture.model);
        window.show();
        // The page count before the wizard opens, to check that exactly one page is added.
        const int pages = window.Pages()->count();
        bool busyWhileOpen = false;
        // Registered before the trigger because the wizard is modal. While it is open the main
        // window must be busy: menu bar disabled, custom tree hidden and the status reading "
        // View: n/a".
        WhenShown<TfrmCustomItem>([&](TfrmCustomItem* wizard) {
            busyWhileOpen = !window.menuBar()->isEnabled() &&
                            !window.CustomTree()->isVisibleTo(&window) &&
                            window.StatusText(0) == " View: n/a";
            QCOMPARE(wizard->PageIndex(), int(TfrmCustomItem::pgType));
            wizard->Command("Next")->trigger();
            QLineEdit* name = Field(*wizard, "edtName");
            QCOMPARE(name->text(), QString("NewCustomItem"));
            name->setText("Watched");
            Child<QCheckBox>(*wizard, "cbxLoadOnStartup")->setChecked(true);
            wizard->Command("Next")->trigger();
            QCOMPARE(wizard->PageIndex(), int(TfrmCustomItem::pgFolder));
            Field(*wizard, "edtFolder")->setText(QString::fromStdString(watched.string()));
            Child<QRadioButton>(*wizard, "rbContent1")->setChecked(true); // files only
            Child<QCheckBox>(*wizard, "cbxSubFolders")->setChecked(true);
            Field(*wizard, "edtFileFilter")->setText("txt, doc");
            wizard->Command("Finish")->trigger();
        });
        // Returns only after the wizard has closed, so everything below sees the finished state.
        window.Command(TCommand::CreateCustomItem)->trigger();
        QVERIFY(busyWhileOpen);
        QVERIFY(window.menuBar()->isEnabled());
        QVERIFY(window.CustomTree()->isVisibleTo(&window));

        // The definition as typed.
        const auto key = Definition(fixture, "Watched");
        QVERIFY(key.has_value());
        // Type 0 is the folder kind, and folderContent 1 is what rbContent1 stores.
        QCOMPARE(key->ReadInteger("type"), 0);
        QCOMPARE(key->ReadString("folder"), watched.string());
        QCOMPARE(key->ReadInteger("folderContent"), 1);
        QCOMPARE(key->ReadString("fileFilter"), std::string("txt, doc"));
        QCOMPARE(key->ReadBool("subFolders"), true);
        QCOMPARE(key->ReadBool("startup"), true);

        // Its page, node, toolbar button and View menu entry, shown and collected.
        QCOMPARE(window.Pages()->count(), pages + 1);
        QCOMPARE(window.Pages()->tabText(idFirstCustom), QString("Watched"));
        // The new item's page, node and status become the current ones straight away.
        QCOMPARE(window.Pages()->currentIndex(), int(idFirstCustom));
        QTreeWidgetItem* node = window.CustomTree()->ItemNode(idFirstCustom);
        QVERIFY(node != nullptr);
        QCOMPARE(node->text(0), QString("Watched"));
        QCOMPARE(window.CustomTree()->currentItem(), node);
        auto* toolbar = window.findChild<QToolBar*>("tbCustom");
        // The custom toolbar holds one action per custom item, and the action's data is the item
        // id.
        QCOMPARE(toolbar->actions().size(), 1);
        QCOMPARE(toolbar->actions().front()->data().toInt(), int(idFirstCustom));
        QCOMPARE(toolbar->actions().front()->text(), QString("Watched"));
        QCOMPARE(window.StatusText(0), QString(" View: Watched"));
        // Files only, filtered: a.txt and b.doc.
        QCOMPARE(window.CurrentGridOf(idFirstCustom)->model()->rowCount(), 2);
        QVERIFY(fixture.ui.shown.empty());
        QVERIFY(fixture.ui.errors.empty());
    }

    void cancellingTheWizardCreatesNothing() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        // A known current view, so that the status can be checked as restored after cancelling.
        window.SelectItemNode(idHostsFile);
        const int pages = window.Pages()->count();
        // Reads the "action" field of the log table's last record.
        const auto lastAction = [&] {
            TDataTable& log = fixture.log->Table();
            log.Last();
            return log.AsString("action");
        };
        // The start record comes before the wizard, the end record after it.
        std::string whileOpen;
        WhenShown<TfrmCustomItem>([&](TfrmCustomItem* wizard) {
            whileOpen = lastAction();
            // Cancel is triggered from the name page, after one Next.
            wizard->Command("Next")->trigger();
            wizard->Command("Cancel")->trigger();
        });
        window.Command(TCommand::CreateCustomItem)->trigger();
        QCOMPARE(whileOpen, std::string("Start: creating custom item"));
        QCOMPARE(lastAction(), std::string("End: creating custom item"));
        QCOMPARE(window.Pages()->count(), pages);
        // Nothing is stored, and the window keeps its pages, status and enabled menu bar.
        QVERIFY(TCustomItems::DefinitionNames().empty());
        QCOMPARE(window.StatusText(0), QString(" View: Hosts File"));
        QVERIFY(window.menuBar()->isEnabled());
    }

    void pagesAndCommandsFollowTheRules() {
        TWindowFixture fixture;
        TfrmCustomItem wizard;
        wizard.show();
        // Builds a three-character flag string for Previous, Next and Finish; "010" means only
        // Next is enabled.
        const auto commands = [&] {
            QString state;
            for (const char* name : {"Previous", "Next", "Finish"}) {
                state += wizard.Command(name)->isEnabled() ? "1" : "0";
            }
            return state;
        };
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgType));
        QCOMPARE(commands(), QString("010"));
        // The description follows the checked type radio; the type page opens on the folder type's
        // text.
        QVERIFY(Child<QLabel>(wizard, "lblDescription")
                    ->text()
                    .startsWith("Select this type to "
                                "create a custom folder "
                                "item."));
        Child<QRadioButton>(wizard, "rbType2")->setChecked(true);
        QVERIFY(Child<QLabel>(wizard, "lblDescription")->text().contains("custom INI file item"));
        Child<QRadioButton>(wizard, "rbType1")->setChecked(true);
        QVERIFY(Child<QLabel>(wizard, "lblDescription")->text().contains("registry key"));

        wizard.Next();
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgName));
        QCOMPARE(Child<QLabel>(wizard, "lblTitle")->text(),
                 QString(" Enter a name for the custom item..."));
        // On the name page, Previous and Next are enabled and Finish is not.
        QCOMPARE(commands(), QString("110"));
        QLineEdit* name = Field(wizard, "edtName");
        // Next needs at least one non-space character: "" and "   " disable it, while " a" enables
        // it.
        for (const auto& [text, next] : std::initializer_list<std::pair<const char*, bool>>{
                 {"", false}, {"   ", false}, {" a", true}, {"NewCustomItem", true}}) {
            name->setText(text);
            QCOMPARE(wizard.Command("Next")->isEnabled(), next);
        }
        // The field takes 25 characters, not a 26th.
        name->clear();
        // Typing 26 keys leaves 25, so the limit is on typing into the field.
        QTest::keyClicks(name, QString(26, 'n'));
        QCOMPARE(name->text(), QString(25, 'n'));

        wizard.Next();
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgRegistry));
        // rbType1 was the last type checked, so the registry page follows; it is a last page with
        // Finish and no Next.
        QCOMPARE(commands(), QString("101"));
        QVERIFY(Field(wizard, "edtRegistryPath")->isReadOnly());
        // Previous steps back one page at a time, restoring each page's command flags.
        wizard.Previous();
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgName));
        QCOMPARE(commands(), QString("110"));
        wizard.Previous();
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgType));
        QCOMPARE(commands(), QString("010"));

        // Folders only empties the filter and greys it with its label; the others do not.
        ToKindPage(wizard, 0, "Folders");
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgFolder));
        QCOMPARE(Field(wizard, "edtFolder")->text().toStdString(),
                 TLaunchManager::FolderOf({})); // the current folder
        QLineEdit* filter = Field(wizard, "edtFileFilter");
        QLabel* filterLabel = Child<QLabel>(wizard, "lblFileFilter");
        filter->setText("txt");
        // Folders only (rbContent2) clears the filter and disables it with its label; rbContent1
        // enables both again.
        Child<QRadioButton>(wizard, "rbContent2")->setChecked(true);
        QVERIFY(filter->text().isEmpty());
        QVERIFY(!filter->isEnabled());
        QVERIFY(!filterLabel->isEnabled());
        Child<QRadioButton>(wizard, "rbContent1")->setChecked(true);
        QVERIFY(filter->isEnabled());
        QVERIFY(filterLabel->isEnabled());
        Child<QRadioButton>(wizard, "rbContent2")->setChecked(true);
        // Going from folders only to rbContent0 enables the filter again, and the stored value is
        // 2, not the radio's index.
        Child<QRadioButton>(wizard, "rbContent0")->setChecked(true);
        QVERIFY(filter->isEnabled());
        QCOMPARE(wizard.Definition().folderContent, 2);
    }

    // One refusal per check: its message, the page kept, Finish available again, nothing
    // stored.
    void everyCheckRefusesWithItsMessage() {
        TWindowFixture fixture;
        // The fixture root, as a folder that exists.
        const std::string folder = fixture.root.string();
        TCustomItemDefinition existing;
        existing.name = "Existing";
        existing.folder = folder;
        // Stored before the cases run, so that "EXISTING" meets it; the name check ignores case.
        TCustomItems::StoreCustomItem(existing);
        const std::string inUse = "' is already in use.  Please enter a custom item name that "
                                  "is not being used.";
        const std::string characters = "A custom item name cannot contain any of the following "
                                       "characters:\r\n     \\ / : * ? \" < > | _";
        const std::string roots =
            "HKEY_CLASSES_ROOT\r\nHKEY_CURRENT_USER\r\nHKEY_LOCAL_MACHINE\r\nHKEY_USERS\r\n"
            "HKEY_CURRENT_CONFIG\r\nHKEY_PERFORMANCE_DATA\r\nHKEY_DYN_DATA";
        // One refusal: the kind, the name, a filler for the kind page (may be empty), the expected
        // warning text, and the field expected to hold the focus.
        struct TCase {
            int type;
            QString name;
            std::function<void(TfrmCustomItem&)> fill;
            std::string message;
            const char* focused; // the field with the focus afterwards (none: "")
        };
        // Each returns a filler run on the kind page just before Finish.
        const auto folderPage = [](const std::string& path, bool sub, const QString& filter) {
            return [=](TfrmCustomItem& w) {
                Field(w, "edtFolder")->setText(QString::fromStdString(path));
                Child<QCheckBox>(w, "cbxSubFolders")->setChecked(sub);
                Field(w, "edtFileFilter")->setText(filter);
            };
        };
        const auto registryPage = [](const QString& path, bool sub) {
            return [=](TfrmCustomItem& w) {
                Field(w, "edtRegistryPath")->setText(path);
                Child<QCheckBox>(w, "cbxSubKeys")->setChecked(sub);
            };
        };
        // Name cases are refused on the name page, and the rest on Finish. "rePort" is refused as
        // in use without being stored, so the check covers more than stored names.
        // "hkey_current_user" is refused because root keys are matched case-sensitively. "*.doc"
        // is refused for its '*'.
        const std::vector<TCase> cases{
            {0, "rePort", {}, "The name 'rePort" + inUse, "edtName"},
            {0, "a_b", {}, characters, "edtName"},
            {0, "a:b", {}, characters, "edtName"},
            {0, "EXISTING", {}, "The name 'EXISTING" + inUse, "edtName"},
            {0, "Root", folderPage("/", true, ""),
             "Cannot include subfolders when only root drive is selected.", ""},
            {0, "Gone", folderPage(folder + "/gone", false, ""),
             "Folder not found:\r\n" + folder + "/gone", "edtFolder"},
            {0, "Filter", folderPage(folder, false, "txt, *.doc"),
             "A custom folder item file filter cannot contain any of the following "
             "characters:\r\n     \\ / : * ? \" < > |",
             "edtFileFilter"},
            {1, "NoPath", registryPage("  ", false), "Registry path not specified.", ""},
            {1, "LowerRoot", registryPage("hkey_current_user\\Software", false),
             "Root key not specified.  Valid root keys are:\r\n\r\n" + roots, ""},
            {1, "BadRoot", registryPage("HKEY_NOWHERE\\Software", false),
             "Invalid root key.  Valid root keys are:\r\n\r\n" + roots, ""},
            {1, "RootOnly", registryPage("HKEY_CURRENT_USER", true),
             "Cannot include subkeys when only root key is entered.", ""},
            {1, "NoKey", registryPage("HKEY_CURRENT_USER\\Software\\Nobody", false),
             "Registry key not found:\r\nHKEY_CURRENT_USER\\Software\\Nobody", "edtRegistryPath"},
            {2, "NoFile", {}, "File not selected.", ""},
        };
        for (const TCase& c : cases) {
            // A fresh wizard per case, and the message record is cleared, so the size check counts
            // only this case's warning.
            TfrmCustomItem wizard;
            wizard.show();
            QVERIFY(QTest::qWaitForWindowActive(&wizard));
            fixture.ui.shown.clear();
            ToKindPage(wizard, c.type, c.name);
            // Name cases stop after ToKindPage, because its second Next already showed the
            // refusal.
            const bool namePage = std::string(c.focused) == "edtName";
            if (!namePage) {
                if (c.fill) {
                    c.fill(wizard);
                }
                wizard.Command("Finish")->trigger();
            }
            QVERIFY2(fixture.ui.shown.size() == 1, c.name.toLatin1());
            const TMessageRequest& shown = fixture.ui.shown.back();
            QCOMPARE(shown.text, c.message);
            QCOMPARE(shown.kind, TMsgKind::Warning);
            QCOMPARE(shown.buttons, int(mbOK));
            QCOMPARE(wizard.isVisible(), true);
            // The kind pages follow pgFolder in type order (0 folder, 1 registry, 2 INI), so a
            // refusal on Finish stays on pgFolder + type.
            QCOMPARE(wizard.PageIndex(), namePage ? int(TfrmCustomItem::pgName)
                                                  : int(TfrmCustomItem::pgFolder) + c.type);
            // Finish is available again after a refusal on a kind page; the name page never offers
            // it.
            QCOMPARE(wizard.Command("Finish")->isEnabled(), !namePage);
            if (*c.focused != '\0') {
                QLineEdit* focused = Field(wizard, c.focused);
                QVERIFY2(focused->hasFocus(), c.focused);
                // The whole text is selected in these fields, so typing replaces it.
                if (namePage || std::string(c.focused) == "edtFileFilter") {
                    QCOMPARE(focused->selectedText(), focused->text());
                }
            }
            QVERIFY(wizard.StoredName().empty());
            // The wizard stored nothing, and the definitions are still just "Existing".
            QCOMPARE(TCustomItems::DefinitionNames(), std::vector<std::string>{"Existing"});
        }
        QVERIFY(fixture.ui.errors.empty());
    }

    void finishWorksAgainAfterARefusal() {
        TWindowFixture fixture;
        TfrmCustomItem wizard;
        ToKindPage(wizard, 1, "Vendor");
        Field(wizard, "edtRegistryPath")->setText("HKEY_CURRENT_USER\\Software\\Vendor");
        Child<QRadioButton>(wizard, "rbValues")->setChecked(true);
        Child<QCheckBox>(wizard, "cbxSubKeys")->setChecked(true);
        // The key does not exist yet, so this Finish is refused with one warning.
        wizard.Finish();
        QCOMPARE(fixture.ui.shown.size(), std::size_t(1));
        QVERIFY(fixture.registry.CreateKey(TRootKey::CurrentUser, "Software\\Vendor").Ok());
        // After the key is created, Finish succeeds without a second message, accepts the dialog
        // and stores the name.
        wizard.Command("Finish")->trigger();
        QCOMPARE(fixture.ui.shown.size(), std::size_t(1));
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(wizard.StoredName(), std::string("Vendor"));
        const auto key = Definition(fixture, "Vendor");
        QVERIFY(key.has_value());
        QCOMPARE(key->ReadInteger("type"), 1);
        QCOMPARE(key->ReadString("key"), std::string("HKEY_CURRENT_USER\\Software\\Vendor"));
        QCOMPARE(key->ReadBool("values"), true);
        QCOMPARE(key->ReadBool("subkeys"), true);
        // "startup" is false because its box was never checked.
        QCOMPARE(key->ReadBool("startup"), false);
    }

    void theRegistryEditorStepWaitsForTheEditorAndTakesItsLastKey() {
        TWindowFixture fixture;
        TLauncherScope launch;
        QVERIFY(
            fixture.registry.CreateKey(TRootKey::CurrentUser, TLaunchManager::kRegeditKey).Ok());
        TfrmCustomItem wizard;
        wizard.show();
        ToKindPage(wizard, 1, "Edited");
        const QString chosen = "HKEY_CURRENT_USER\\Software\\Chosen";
        bool disabledWhileRunning = false;
        // The fake editor ends after three polls, and onEnd runs at that point. It records whether
        // the wizard was disabled, then writes the last-key value that the wizard reads after the
        // wait.
        launch.launcher.pollsUntilEnd = 3;
        launch.launcher.onEnd = [&] {
            disabledWhileRunning = !wizard.isEnabled();
            fixture.registry.WriteValue(
                TRootKey::CurrentUser, TLaunchManager::kRegeditKey,
                TRegValue::FromString(TLaunchManager::kLastKeyValue, chosen.toStdString()));
        };
        // The click shows the editor warning first, then starts the editor maximized and polls
        // until it ends.
        QTest::mouseClick(Child<QPushButton>(wizard, "btnRegistryEditor"), Qt::LeftButton);
        QCOMPARE(fixture.ui.shown.size(), std::size_t(1));
        const TMessageRequest& warning = fixture.ui.shown.front();
        QVERIFY(warning.text.rfind("Using the Registry Editor incorrectly can cause serious", 0) ==
                0);
        QCOMPARE(warning.kind, TMsgKind::Warning);
        QCOMPARE(warning.promptNumber, 2);
        QCOMPARE(warning.helpTopic, std::string("RegistryEditor"));
        QCOMPARE(launch.launcher.started.size(), std::size_t(1));
        QVERIFY(launch.launcher.startedMaximized);
        QCOMPARE(launch.launcher.polls, 3);
        QVERIFY(disabledWhileRunning);
        // The wizard is enabled again after the editor ends, and both the field and its tooltip
        // take the last key.
        QVERIFY(wizard.isEnabled());
        QCOMPARE(Field(wizard, "edtRegistryPath")->text(), chosen);
        QCOMPARE(Field(wizard, "edtRegistryPath")->toolTip(), chosen);

        // An editor that leaves no key keeps the field.
        launch.launcher.onEnd = [&] {
            fixture.registry.WriteValue(TRootKey::CurrentUser, TLaunchManager::kRegeditKey,
                                        TRegValue::FromString(TLaunchManager::kLastKeyValue, " "));
        };
        wizard.RunRegistryEditor();
        QCOMPARE(launch.launcher.started.size(), std::size_t(2));
        QCOMPARE(Field(wizard, "edtRegistryPath")->text(), chosen);
    }

    void browseFillsTheFolderAndTheIniFile() {
        TWindowFixture fixture;
        const std::filesystem::path other = fixture.root / "other";
        std::filesystem::create_directories(other);
        const std::filesystem::path ini = fixture.root / "settings.ini";
        std::ofstream(ini) << "[a]\nb=1\n";
        TfrmCustomItem wizard;
        wizard.show();
        ToKindPage(wizard, 0, "Browsed");
        Field(wizard, "edtFolder")->setText(QString::fromStdString(fixture.root.string()));
        QString title;
        // The callback moves the dialog to another folder and accepts it, so the field takes the
        // dialog's folder.
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            dialog->setDirectory(QString::fromStdString(other.string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        wizard.BrowseFolder();
        QCOMPARE(title, QString("Select folder location:"));
        QCOMPARE(Field(wizard, "edtFolder")->text().toStdString(), other.string());
        // Cancel keeps the folder.
        WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        wizard.BrowseFolder();
        QCOMPARE(Field(wizard, "edtFolder")->text().toStdString(), other.string());

        // The type is changed while on the name page; going back and forward twice then lands on
        // the INI page, so the kind page follows the type checked at the time of Next.
        wizard.Previous();
        Child<QRadioButton>(wizard, "rbType2")->setChecked(true);
        wizard.Previous();
        wizard.Next();
        wizard.Next();
        QCOMPARE(wizard.PageIndex(), int(TfrmCustomItem::pgIni));
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            dialog->selectFile(QString::fromStdString(ini.string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        wizard.BrowseIniFile();
        QCOMPARE(title, QString("Select INI file..."));
        QCOMPARE(Field(wizard, "edtIniFile")->text().toStdString(), ini.string());
        // Finish stores the definition under the name typed earlier, with the browsed INI file.
        wizard.Finish();
        QCOMPARE(wizard.StoredName(), std::string("Browsed"));
        QCOMPARE(Definition(fixture, "Browsed")->ReadString("file"), ini.string());
    }

    void deleteAsksFirstFromTheMenuAndTheLink() {
        TWindowFixture fixture;
        for (const char* name : {"First", "Second"}) {
            std::filesystem::create_directories(fixture.root / name);
            TCustomItemDefinition definition;
            definition.name = name;
            definition.folder = (fixture.root / name).string();
            TCustomItems::StoreCustomItem(definition);
        }
        // The definitions are loaded before the window is built, so both items have pages and
        // nodes.
        fixture.model->LoadCustomItems();
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idFirstCustom + 1);

        // No keeps the item and shows its page again.
        fixture.ui.answers = {mrNo};
        window.Command(TCommand::DeleteCustomItem)->trigger();
        QCOMPARE(fixture.ui.shown.back().text,
                 std::string("Delete custom item 'Second'?\r\n\r\nWarning: This action cannot "
                             "be undone."));
        QCOMPARE(fixture.ui.shown.back().kind, TMsgKind::Confirmation);
        // A confirmation that defaults to Yes, naming the item and warning that it cannot be
        // undone.
        QCOMPARE(fixture.ui.shown.back().defaultResult, int(mrYes));
        QCOMPARE(window.CustomTree()->topLevelItemCount(), 2);
        QCOMPARE(window.Pages()->currentIndex(), int(idFirstCustom + 1));
        QVERIFY(Definition(fixture, "Second").has_value());
        QVERIFY(window.menuBar()->isEnabled());

        // The link asks the same; Yes deletes and shows the first custom item.
        QLabel* link = nullptr;
        // The Delete link is found by its text; the last label with that text is used.
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text() == "Delete") {
                link = label;
            }
        }
        QVERIFY(link != nullptr && link->isEnabled());
        // No answer is queued for this question, and per the checks below the item is deleted.
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(fixture.ui.shown.size(), std::size_t(2));
        QCOMPARE(window.CustomTree()->topLevelItemCount(), 1);
        QVERIFY(!Definition(fixture, "Second").has_value());
        // After deletion, the first remaining custom item is selected and shown.
        QCOMPARE(window.Pages()->currentIndex(), int(idFirstCustom));
        QCOMPARE(window.CustomTree()->currentItem(), window.CustomTree()->ItemNode(idFirstCustom));
        QCOMPARE(window.StatusText(0), QString(" View: First"));

        // The last one gone: the general tree's node is shown.
        window.GeneralTree()->setCurrentItem(window.GeneralTree()->ItemNode(idRun));
        window.SelectItemNode(idFirstCustom);
        window.Command(TCommand::DeleteCustomItem)->trigger();
        QCOMPARE(window.CustomTree()->topLevelItemCount(), 0);
        QCOMPARE(window.Pages()->currentIndex(), int(idRun));
        QVERIFY(TCustomItems::DefinitionNames().empty());
        QVERIFY(fixture.ui.errors.empty());
    }

    void theSummaryListsEveryDefinitionAndCopiesExportsAndMailsIt() {
        TWindowFixture fixture;
        TLauncherScope launch;
        // One definition of each kind, so each of the three summary grids holds one row.
        TCustomItemDefinition folder;
        folder.name = "Docs";
        folder.folder = fixture.root.string();
        folder.fileFilter = "txt";
        TCustomItems::StoreCustomItem(folder);
        TCustomItemDefinition keys;
        keys.kind = TCustomKind::Registry;
        keys.name = "Vendor";
        keys.registryPath = "HKEY_CURRENT_USER\\Software\\Vendor";
        keys.values = true;
        TCustomItems::StoreCustomItem(keys);
        TCustomItemDefinition ini;
        ini.kind = TCustomKind::Ini;
        ini.name = "Settings";
        ini.file = (fixture.root / "a.ini").string();
        TCustomItems::StoreCustomItem(ini);

        TfrmCustomItems summary(*fixture.model);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(summary.Grid(i)->model()->rowCount(), 1);
            QCOMPARE(summary.Grid(i)->Tag(), int(gtNeutral));
            QVERIFY(summary.Grid(i)->ShowsIcons());
        }
        // The folder definition keeps its default content, which the summary shows as "folders and
        // files".
        QCOMPARE(summary.Table(0).AsString("content"), std::string("folders and files"));
        QCOMPARE(summary.Table(0).AsString("fileFilter"), std::string("txt"));
        QCOMPARE(summary.Table(1).AsString("content"), std::string("values"));
        QCOMPARE(summary.Table(2).AsString("name"), std::string("Settings"));

        summary.Copy();
        const QString copied = QApplication::clipboard()->text();
        // The copied text starts with a title and an "As of:" line and has one heading per kind.
        QVERIFY(copied.startsWith("Custom Items\r\nAs of: "));
        for (const char* heading :
             {"Custom folder items:", "Custom registry items:", "Custom ini file items:"}) {
            QVERIFY2(copied.contains(heading), heading);
        }
        QVERIFY(copied.contains("Vendor"));

        // Export... opens the export wizard on the summary.
        QString exportHeader;
        // Export opens the export wizard with the summary's header; the callback rejects it to end
        // the test.
        WhenShown<TfrmExportWizard>([&](TfrmExportWizard* wizard) {
            exportHeader = wizard->Header();
            wizard->reject();
        });
        summary.Export();
        QCOMPARE(exportHeader, QString(" Export Custom Items Summary"));

        // Clicking the label showing the support address starts a mail through the launcher,
        // addressed there and carrying the summary text.
        for (QLabel* label : summary.findChildren<QLabel*>()) {
            if (label->text() == QString::fromStdString(TMaker::kSupportAddress)) {
                QTest::mouseClick(label, Qt::LeftButton);
            }
        }
        QCOMPARE(launch.launcher.mails.size(), std::size_t(1));
        QCOMPARE(launch.launcher.mails[0].toAddress, std::string(TMaker::kSupportAddress));
        QVERIFY(launch.launcher.mails[0].body.find("Custom registry items:") != std::string::npos);
    }

    void theSummaryCommandShowsItUnderItsOwnLayoutSet() {
        TWindowFixture fixture;
        TfrmMain window(*fixture.model);
        window.show();
        window.SelectItemNode(idHostsFile);
        const std::string before = TGridLayouts::GridLayoutSet();
        std::string during;
        WhenShown<TfrmCustomItems>([&](TfrmCustomItems* summary) {
            // While the summary is open, the grid layout set is the summary's own.
            during = TGridLayouts::GridLayoutSet();
            // The grid is sorted before closing; on closing, its layout is written under the
            // summary's layout set in the registry.
            summary->Grid(0)->SortByField("name");
            summary->accept();
        });
        window.Command(TCommand::CustomItemsSummary)->trigger();
        QCOMPARE(during, std::string(TfrmCustomItems::kLayoutSet));
        // The previous layout set is back once the summary has closed.
        QCOMPARE(TGridLayouts::GridLayoutSet(), before);
        // The layouts went to the summary's set on closing.
        QVERIFY(TRegistryKey::Open(fixture.registry, TRootKey::CurrentUser,
                                   "Software\\Driftscope\\themes\\(Default)\\grids\\"
                                   "Driftscope.Custom Items Summary\\dbGridCustomItems0",
                                   false)
                    .has_value());
    }
};

DRIFTSCOPE_GUI_TEST(CustomItemWizardTest);

} // namespace driftscope::gui_test

#include "custom_item_wizard_test.moc"
