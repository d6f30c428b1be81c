/*
 * Drives the registry editor against an in-memory fake registry, and checks each result both in
 * the editor's views and by reading the fake store directly. Whenever the editor opens a dialog or
 * message box, a handler armed beforehand with WhenShown answers it. So each Answer or Type call,
 * or each direct WhenShown call, comes before the editor call that opens its box. The tests cover
 * the value kinds and their text forms, and multi-string round trips through the dialog and .reg
 * files. They also cover the delete questions, key and value renames, refresh, find order, context
 * menus, import and export, and the stored last key.
 */
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "platform/fake/fake_registry.h"
#include "platform/registry_file.h"
#include "ui/regedit/registry_editor.h"
#include "ui/regedit/value_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

using namespace driftscope;
using driftscope::gui_test::WhenShown;

namespace {

// Answers the next delete question with the button, keeping its text.
void Answer(QMessageBox::StandardButton button, QString* text = nullptr) {
    // The handler runs when the box appears, while the editor call that opened it is still waiting
    // for an answer. Clicking the chosen button ends the box with that answer, and the waiting
    // call then carries on with it.
    WhenShown<QMessageBox>([button, text](QMessageBox* box) {
        // The question is copied only when the caller passes somewhere to keep it, so tests can
        // compare the exact wording afterwards.
        if (text != nullptr) {
            *text = box->text();
        }
        box->button(button)->click();
    });
}

// Types the name into the next input dialog.
void Type(const QString& name) {
    WhenShown<QInputDialog>([name](QInputDialog* dialog) {
        // The name is set first and then the dialog is accepted, so the dialog returns the name as
        // if it had been typed and confirmed.
        dialog->setTextValue(name);
        dialog->accept();
    });
}

// Lists the first-column texts of the node's direct children in the order the tree shows them. A
// null node gives an empty list.
QStringList Children(QTreeWidgetItem* node) {
    QStringList names;
    for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
        names << node->child(i)->text(0);
    }
    return names;
}

// The texts of the context menu that opens on a right click at the point.
QStringList ContextMenu(QWidget* view, QPoint at) {
    QStringList texts;
    // The timer polls every 5 ms for the popup. The test relies on the menu being run inside the
    // emit, so the timer fires there, reads the actions and closes the menu, which lets the emit
    // return. If no menu opens, the emit returns at once and the list comes back empty.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer.stop();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    // Ampersands are mnemonic markers and are dropped. A disabled action gets "
                    // (off)" appended, so the expected lists below, which carry no such marks,
                    // also check that every listed action is enabled.
                    texts << action->text().remove('&') + (action->isEnabled() ? "" : " (off)");
                }
            }
            menu->close();
        }
    });
    timer.start(5);
    emit view->customContextMenuRequested(at);
    return texts;
}

} // namespace

class RegistryEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Each kind is written through the editor and read back from the store, checking the stored
    // kind and the text DataText gives for it. For example, the Dword text "0x10" is read as hex
    // and shown as "16", and the Binary bytes "00 ff 7F" come back in lower case.
    void editsAValueOfEveryKind() {
        TFakeRegistry registry;
        registry.CreateKey(TRootKey::CurrentUser, "Software\\Tool");
        TfrmRegistryEditor editor(registry);
        // OpenAt takes a full path starting with the root name, and CurrentKey reports the key in
        // the same form.
        editor.OpenAt("HKEY_CURRENT_USER\\Software\\Tool");
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\Tool"));
        // Each case pairs the text entered for a kind with the text expected back; the two differ
        // only where the kind has a normal form, as Dword and Binary do.
        struct Case {
            const char* name;
            TRegKind kind;
            const char* text;
            const char* shown;
        };
        // The Qword text 4294967296 is 2^32, one more than a Dword can hold, so it checks that the
        // wider kind keeps the full value.
        const Case cases[] = {
            {"s", TRegKind::String, "plain text", "plain text"},
            {"e", TRegKind::ExpandString, "%HOME%/bin", "%HOME%/bin"},
            {"m", TRegKind::MultiString, "one\ntwo", "one\ntwo"},
            {"d", TRegKind::Dword, "0x10", "16"},
            {"q", TRegKind::Qword, "4294967296", "4294967296"},
            {"b", TRegKind::Binary, "00 ff 7F", "00 ff 7f"},
        };
        for (const Case& c : cases) {
            // The case name is the failure message, so a failing kind is named in the output.
            QVERIFY2(editor.SetValue(c.name, c.kind, c.text), c.name);
            const auto stored = registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", c.name);
            QVERIFY2(stored.Ok(), c.name);
            QCOMPARE(stored.value.kind, c.kind);
            QCOMPARE(QString::fromStdString(TfrmRegistryEditor::DataText(stored.value)),
                     QString(c.shown));
        }
        // The key started with no values, so its six rows are exactly the six cases.
        QCOMPARE(editor.Values()->rowCount(), 6);
        // Edited again, and refused when the text is not data of the kind.
        QVERIFY(editor.SetValue("d", TRegKind::Dword, "7"));
        // Writing "7" over "d" replaces the 16 stored by the loop.
        QCOMPARE(registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "d").value.AsDword(),
                 7u);
        // refused only receives the parse result; these cases test ValueFromText alone and never
        // reach the store.
        TRegValue refused;
        // Each text lies outside its kind: 4294967296 needs 33 bits, -1 is negative, "12abc" has
        // trailing letters, "0g" is not hex, and "100" is three hex digits, which do not make
        // whole bytes.
        for (const auto& [kind, text] :
             std::vector<std::pair<TRegKind, std::string>>{{TRegKind::Dword, "4294967296"},
                                                           {TRegKind::Dword, "-1"},
                                                           {TRegKind::Qword, "12abc"},
                                                           {TRegKind::Binary, "0g"},
                                                           {TRegKind::Binary, "100"}}) {
            QVERIFY2(!TfrmRegistryEditor::ValueFromText("x", kind, text, refused), text.c_str());
        }
        // Renaming moves the data: the old name no longer reads, and the new name reads the same
        // string.
        QVERIFY(editor.RenameValue("s", "renamed"));
        QVERIFY(!registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "s").Ok());
        QCOMPARE(QString::fromStdString(
                     registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "renamed")
                         .value.AsString()),
                 QString("plain text"));
        // The delete question is armed with Yes before DeleteValue, because DeleteValue asks first
        // and acts on the answer.
        Answer(QMessageBox::Yes);
        QVERIFY(editor.DeleteValue("b"));
        // Six rows less the deleted one; the rename left the count unchanged.
        QCOMPARE(editor.Values()->rowCount(), 5);
    }

    void multipleStringsKeepEveryStringThroughTheStoreAndRegFiles() {
        // Texts of the one-per-line editor and the strings they stand for.
        const std::vector<std::pair<QString, std::vector<std::string>>> cases{
            {"a\n\nb", {"a", "", "b"}},
            {"  two blanks\n\ttab \n", {"  two blanks", "\ttab "}},
            {"end\n\n", {"end", ""}},
            {"\n", {""}},
            {"", {}},
            {QString::fromUtf8("no\u00a0break\n \n\n\u2603"), {"no\u00a0break", " ", "", "\u2603"}},
        };
        // The editor shows one string per line. A single trailing newline only ends the last line,
        // while each further newline adds an empty string. So "end\n\n" is "end" plus "", "\n" is
        // one empty string, and "" is none. Spaces, tabs and non-ASCII characters are kept as
        // typed.
        for (const auto& [text, strings] : cases) {
            TRegValue value;
            QVERIFY(TfrmRegistryEditor::ValueFromText("m", TRegKind::MultiString,
                                                      text.toStdString(), value));
            QCOMPARE(value.data, TRegValue::FromMultiString("m", strings).data);
            // The text DataText shows is parsed again and must give the same bytes, so showing and
            // parsing undo each other for every case.
            const std::string shown = TfrmRegistryEditor::DataText(value);
            TRegValue again;
            QVERIFY(TfrmRegistryEditor::ValueFromText("m", TRegKind::MultiString, shown, again));
            QCOMPARE(again.data, value.data);
        }

        // A new multiple string made in the dialog, edited unchanged, exported and imported.
        TFakeRegistry registry;
        // The key is created empty, so the new value below is the first one in it.
        registry.CreateKey(TRootKey::CurrentUser, "Software\\Tool");
        TfrmRegistryEditor editor(registry);
        editor.OpenAt("HKEY_CURRENT_USER\\Software\\Tool");
        const QString typed = QString::fromUtf8("first\n\n  indented \nno\u00a0break\n\n");
        const std::vector<std::string> strings{"first", "", "  indented ", "no\u00a0break", ""};
        // The dialog's proposed name is checked before it is replaced. The handler is armed before
        // NewValue, because NewValue waits on the dialog.
        WhenShown<TfrmEditValue>([&](TfrmEditValue* dialog) {
            QCOMPARE(dialog->NameEdit()->text(), QString("New Value #1"));
            QVERIFY(dialog->Lines() != nullptr);
            dialog->NameEdit()->setText("Paths");
            dialog->Lines()->setPlainText(typed);
            dialog->accept();
        });
        editor.NewValue(TRegKind::MultiString);
        const auto stored = registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "Paths");
        QVERIFY(stored.Ok());
        QCOMPARE(stored.value.kind, TRegKind::MultiString);
        QCOMPARE(stored.value.data, TRegValue::FromMultiString("Paths", strings).data);
        QString shown;
        // Editing an existing value keeps its name read-only. The text shown must equal what was
        // typed, trailing empty strings included, and accepting it unchanged must leave the stored
        // bytes as they were.
        WhenShown<TfrmEditValue>([&](TfrmEditValue* dialog) {
            QVERIFY(dialog->NameEdit()->isReadOnly());
            shown = QString::fromStdString(dialog->Text());
            dialog->accept();
        });
        editor.EditValue("Paths");
        QCOMPARE(shown, typed);
        QCOMPARE(registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "Paths").value.data,
                 stored.value.data);

        // The key is exported, then the file is parsed and applied to a separate, empty fake
        // registry. The value found there must compare equal to the one stored.
        QTemporaryDir dir;
        const std::string file = dir.filePath("tool.reg").toStdString();
        QVERIFY(editor.ExportKey(file));
        TFakeRegistry copy;
        QVERIFY(copy.Apply(TRegFile::ParseFile(file)).Ok());
        QCOMPARE(copy.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "Paths").value,
                 stored.value);

        // A name the key has already is not taken for a new value.
        WhenShown<TfrmEditValue>([](TfrmEditValue* dialog) {
            // "PATHS" differs from the existing "Paths" only in case and is still refused, so
            // names are compared without regard to case. The refusal comes as a message box, which
            // the next line arms with Ok.
            dialog->NameEdit()->setText("PATHS");
            dialog->Lines()->setPlainText("other");
            dialog->accept();
        });
        Answer(QMessageBox::Ok);
        editor.NewValue(TRegKind::MultiString);
        QCOMPARE(registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "Paths").value,
                 stored.value);
    }

    // Tool holds a named value and the default value, whose name is empty. Its subkey A holds one
    // value and has its own subkey B.
    void deletesAskFirstNamingWhatGoes() {
        TFakeRegistry registry;
        registry.WriteValue(TRootKey::CurrentUser, "Software\\Tool",
                            TRegValue::FromString("Path", "/opt/tool"));
        registry.WriteValue(TRootKey::CurrentUser, "Software\\Tool",
                            TRegValue::FromString("", "default"));
        registry.WriteValue(TRootKey::CurrentUser, "Software\\Tool\\A",
                            TRegValue::FromDword("n", 1));
        registry.CreateKey(TRootKey::CurrentUser, "Software\\Tool\\A\\B");
        TfrmRegistryEditor editor(registry);
        editor.OpenAt("HKEY_CURRENT_USER\\Software\\Tool");
        // With No, the question names the value in quotes and gives the full key path, and the
        // value stays in the store.
        QString asked;
        Answer(QMessageBox::No, &asked);
        QVERIFY(!editor.DeleteValue("Path"));
        QCOMPARE(asked, QString("Delete the value \"Path\" of the key "
                                "HKEY_CURRENT_USER\\Software\\Tool?\n\nThe value cannot be "
                                "restored."));
        QVERIFY(registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "Path").Ok());
        Answer(QMessageBox::Yes, &asked);
        // The empty name is the default value, which the question shows as (Default) without
        // quotes.
        QVERIFY(editor.DeleteValue(""));
        QVERIFY(asked.startsWith("Delete the value (Default) of the key"));
        QVERIFY(!registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "").Ok());

        // The key: its subkeys and values are counted, all the way down.
        const std::vector<std::pair<TKeyCounts, QString>> counts{
            {{0, 0}, "with no subkeys and no values"},
            {{1, 1}, "with 1 subkey and 1 value"},
            {{2, 12}, "with 2 subkeys and 12 values"},
        };
        // The phrase uses singular or plural by count and writes a zero count as "no".
        for (const auto& [count, phrase] : counts) {
            QVERIFY2(TfrmRegistryEditor::DeleteKeyQuestion("K", count).contains(phrase),
                     qPrintable(phrase));
        }
        // Counted all the way down: subkeys A and A\B make 2, and values Path in Tool and n in A
        // make 2, since the default value was deleted above.
        Answer(QMessageBox::No, &asked);
        QVERIFY(!editor.DeleteKey());
        QCOMPARE(asked, QString("Delete the key HKEY_CURRENT_USER\\Software\\Tool with 2 subkeys "
                                "and 2 values?\n\nThe key and everything in it cannot be "
                                "restored."));
        // No keeps the whole tree, and the editor stays on the key.
        QVERIFY(registry.KeyExists(TRootKey::CurrentUser, "Software\\Tool\\A\\B").value);
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\Tool"));
        Answer(QMessageBox::Yes);
        QVERIFY(editor.DeleteKey());
        QVERIFY(!registry.KeyExists(TRootKey::CurrentUser, "Software\\Tool").value);
        // After the delete, the editor moves to the parent key.
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software"));
    }

    void renameRefreshFindAndCopyFromKeysAndMenus() {
        TFakeRegistry registry;
        registry.WriteValue(TRootKey::CurrentUser, "Software\\Tool\\Sub",
                            TRegValue::FromDword("n", 3));
        registry.WriteValue(TRootKey::CurrentUser, "Software\\Tool",
                            TRegValue::FromString("v", "x"));
        registry.CreateKey(TRootKey::CurrentUser, "Software\\Taken");
        TfrmRegistryEditor editor(registry);
        // The editor is shown and exposed before use, because the row rectangles and viewport
        // height read below come from laid-out widgets.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.OpenAt("HKEY_CURRENT_USER\\Software\\Tool");
        // Looks up actions by object name. A missing one stops the whole run with qFatal rather
        // than failing a single check.
        const auto action = [&editor](const char* name) {
            auto* found = editor.findChild<QAction*>(name);
            if (found == nullptr) {
                qFatal("no action %s", name);
            }
            return found;
        };
        // F2 renames what has the focus: the key in the tree, the value in the list.
        QCOMPARE(action("actRenameKey")->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(action("actRenameValue")->shortcut(), QKeySequence(Qt::Key_F2));
        // Both rename actions share F2; each is attached to its own view, which is how the one key
        // serves the tree and the list.
        QVERIFY(editor.Keys()->actions().contains(action("actRenameKey")));
        QVERIFY(editor.Values()->actions().contains(action("actRenameValue")));
        QCOMPARE(action("actRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(action("actFind")->shortcut(), QKeySequence(QKeySequence::Find));
        QCOMPARE(action("actDeleteKey")->shortcut(), QKeySequence(QKeySequence::Delete));

        // Type arms the name dialog that the rename action opens. The key moves with its subtree,
        // becomes current under its new name, and sorts before its sibling Taken.
        Type("Renamed");
        action("actRenameKey")->trigger();
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\Renamed"));
        QCOMPARE(Children(editor.Keys()->currentItem()->parent()),
                 (QStringList{"Renamed", "Taken"}));
        QVERIFY(!registry.KeyExists(TRootKey::CurrentUser, "Software\\Tool").value);
        QCOMPARE(registry.ReadValue(TRootKey::CurrentUser, "Software\\Renamed\\Sub", "n")
                     .value.AsDword(),
                 3u);
        // A name that is taken is refused with a message; nothing moves.
        Answer(QMessageBox::Ok);
        // "taken" matches the existing Taken except for case and is refused, and the message is
        // answered with Ok.
        QVERIFY(!editor.RenameKey("taken"));
        QVERIFY(registry.KeyExists(TRootKey::CurrentUser, "Software\\Renamed\\Sub").value);

        // Row 0 holds the key's only value, v, whose data "x" must survive the rename to w.
        editor.Values()->setCurrentCell(0, 0);
        Type("w");
        action("actRenameValue")->trigger();
        QCOMPARE(
            registry.ReadValue(TRootKey::CurrentUser, "Software\\Renamed", "w").value.AsString(),
            std::string("x"));

        // F5 shows what changed behind the editor's back.
        registry.CreateKey(TRootKey::CurrentUser, "Software\\Renamed\\Later");
        // These changes go straight to the store. After the refresh the editor stays on the same
        // key, the children are listed sorted, and the new value joins w to make two rows.
        registry.WriteValue(TRootKey::CurrentUser, "Software\\Renamed",
                            TRegValue::FromDword("later", 1));
        action("actRefresh")->trigger();
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\Renamed"));
        editor.Keys()->currentItem()->setExpanded(true);
        QCOMPARE(Children(editor.Keys()->currentItem()), (QStringList{"Later", "Sub"}));
        QCOMPARE(editor.Values()->rowCount(), 2);

        // The copied name is the full path, root included.
        action("actCopyKeyName")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("HKEY_CURRENT_USER\\Software\\Renamed"));

        // The right-click menus.
        QCOMPARE(ContextMenu(editor.Keys(), {5, 5}),
                 (QStringList{"New", "Find...", "Delete Key", "Rename Key", "Export...",
                              "Copy Key Name", "Refresh"}));
        // The key tree's menu is opened at its top-left corner; the value menu is opened on row
        // 0's centre. Near the bottom of the viewport, below the two rows, only New is offered.
        editor.Values()->setCurrentCell(0, 0);
        const QRect row = editor.Values()->visualItemRect(editor.Values()->item(0, 0));
        QCOMPARE(ContextMenu(editor.Values(), row.center()),
                 (QStringList{"Modify...", "Delete Value", "Rename Value"}));
        QCOMPARE(ContextMenu(editor.Values(), {5, editor.Values()->viewport()->height() - 5}),
                 QStringList{"New"});
        // A root is neither deleted nor renamed.
        editor.OpenAt("HKEY_CURRENT_USER");
        // At a root key, delete and rename are disabled, and a direct RenameKey call also fails.
        QVERIFY(!action("actDeleteKey")->isEnabled());
        QVERIFY(!action("actRenameKey")->isEnabled());
        QVERIFY(!editor.RenameKey("X"));
    }

    // Find matches without regard to case ("Needle", "needleKey" and "NEEDLE" all match),
    // searching key names, value names and string data. Each call continues after the last hit,
    // HKEY_CURRENT_USER before HKEY_LOCAL_MACHINE, and within it A's data before B's key name.
    void findWalksKeysValueNamesAndTextDataInOrder() {
        TFakeRegistry registry;
        registry.WriteValue(TRootKey::CurrentUser, "Software\\A",
                            TRegValue::FromString("path", "/opt/Needle/bin"));
        registry.WriteValue(TRootKey::CurrentUser, "Software\\B\\needleKey",
                            TRegValue::FromDword("n", 1));
        registry.WriteValue(TRootKey::LocalMachine, "Software\\C",
                            TRegValue::FromString("NEEDLE", "x"));
        TfrmRegistryEditor editor(registry);
        QVERIFY(editor.Find("needle"));
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\A"));
        // A hit in data selects that value's row, here row 0.
        QCOMPARE(editor.Values()->currentRow(), 0);
        QVERIFY(editor.Find("needle"));
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\B\\needleKey"));
        QVERIFY(editor.Find("needle"));
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_LOCAL_MACHINE\\Software\\C"));
        // After the last hit the search does not wrap to the start, and a text with no match fails
        // at once.
        QVERIFY2(!editor.Find("needle"), "nothing after the last");
        QVERIFY(!editor.Find("absent"));
    }

    void keysImportExportAndTheLastKey() {
        TFakeRegistry registry;
        registry.CreateKey(TRootKey::LocalMachine, "Software\\Vendor\\App");
        // LastKey starts as "x", so the check at the end proves the editor wrote it.
        registry.WriteValue(TRootKey::CurrentUser, TfrmRegistryEditor::kEditorKey,
                            TRegValue::FromString("LastKey", "x"));
        QTemporaryDir dir;
        {
            TfrmRegistryEditor editor(registry);
            // The path is matched without regard to case and opened as far as it exists, with the
            // key names spelled as stored.
            editor.OpenAt("hkey_local_machine\\software\\vendor\\App\\Missing");
            QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                     QString("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App")); // opened as far as the
                                                                            // key exists
            QVERIFY(editor.AddKey("Sub"));
            QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                     QString("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App\\Sub"));
            QVERIFY(editor.SetValue("n", TRegKind::Dword, "5"));
            const std::string file = dir.filePath("sub.reg").toStdString();
            // The key is exported, deleted, then imported, and the import must bring back n = 5.
            QVERIFY(editor.ExportKey(file));
            Answer(QMessageBox::Yes);
            QVERIFY(editor.DeleteKey());
            QVERIFY(
                !registry.KeyExists(TRootKey::LocalMachine, "Software\\Vendor\\App\\Sub").value);
            QVERIFY(editor.ImportFile(file));
            QCOMPARE(registry.ReadValue(TRootKey::LocalMachine, "Software\\Vendor\\App\\Sub", "n")
                         .value.AsDword(),
                     5u);
            // "zz" is not hex data for a dword, so this file fails to import.
            std::ofstream(dir.filePath("bad.reg").toStdString())
                << "Windows Registry Editor Version "
                   "5.00\n\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:zz\n";
            // The failed import is reported in a message box that holds ImportFile. This
            // zero-delay timer fires inside that box's event loop and closes it, so the call can
            // return.
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->inherits("QMessageBox")) {
                        w->close();
                    }
                }
            });
            QVERIFY(!editor.ImportFile(dir.filePath("bad.reg").toStdString()));
            // A failed file applies nothing, not even the key header that comes before the bad
            // line.
            QVERIFY2(!registry.KeyExists(TRootKey::CurrentUser, "X").value, "nothing applied");
            editor.OpenAt("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App\\Sub");
            editor.close();
        }
        // After the editor is closed and destroyed, LastKey holds the key it was on, replacing
        // "x".
        QCOMPARE(
            QString::fromStdString(
                registry.ReadValue(TRootKey::CurrentUser, TfrmRegistryEditor::kEditorKey, "LastKey")
                    .value.AsString()),
            QString("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App\\Sub"));
    }
};

DRIFTSCOPE_GUI_TEST(RegistryEditorTest);
#include "registry_editor_test.moc"
