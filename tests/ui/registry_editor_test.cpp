#include "gui_tests.h"
#include "platform/fake/fake_registry.h"
#include "platform/registry_file.h"
#include "ui/regedit/registry_editor.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

using namespace driftscope;

class RegistryEditorTest : public QObject {
    Q_OBJECT

private slots:
    void editsAValueOfEveryKind() {
        TFakeRegistry registry;
        registry.CreateKey(TRootKey::CurrentUser, "Software\\Tool");
        TfrmRegistryEditor editor(registry);
        editor.OpenAt("HKEY_CURRENT_USER\\Software\\Tool");
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\Tool"));
        struct Case {
            const char* name;
            TRegKind kind;
            const char* text;
            const char* shown;
        };
        const Case cases[] = {
            {"s", TRegKind::String, "plain text", "plain text"},
            {"e", TRegKind::ExpandString, "%HOME%/bin", "%HOME%/bin"},
            {"m", TRegKind::MultiString, "one\ntwo", "one\ntwo"},
            {"d", TRegKind::Dword, "0x10", "16"},
            {"q", TRegKind::Qword, "4294967296", "4294967296"},
            {"b", TRegKind::Binary, "00 ff 7F", "00 ff 7f"},
        };
        for (const Case& c : cases) {
            QVERIFY2(editor.SetValue(c.name, c.kind, c.text), c.name);
            const auto stored = registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", c.name);
            QVERIFY2(stored.Ok(), c.name);
            QCOMPARE(stored.value.kind, c.kind);
            QCOMPARE(QString::fromStdString(TfrmRegistryEditor::DataText(stored.value)),
                     QString(c.shown));
        }
        QCOMPARE(editor.Values()->rowCount(), 6);
        // Edited again, and refused when the text is not data of the kind.
        QVERIFY(editor.SetValue("d", TRegKind::Dword, "7"));
        QCOMPARE(registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "d").value.AsDword(),
                 7u);
        TRegValue refused;
        for (const auto& [kind, text] :
             std::vector<std::pair<TRegKind, std::string>>{{TRegKind::Dword, "4294967296"},
                                                           {TRegKind::Dword, "-1"},
                                                           {TRegKind::Qword, "12abc"},
                                                           {TRegKind::Binary, "0g"},
                                                           {TRegKind::Binary, "100"}}) {
            QVERIFY2(!TfrmRegistryEditor::ValueFromText("x", kind, text, refused), text.c_str());
        }
        QVERIFY(editor.RenameValue("s", "renamed"));
        QVERIFY(!registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "s").Ok());
        QCOMPARE(QString::fromStdString(
                     registry.ReadValue(TRootKey::CurrentUser, "Software\\Tool", "renamed")
                         .value.AsString()),
                 QString("plain text"));
        QVERIFY(editor.DeleteValue("b"));
        QCOMPARE(editor.Values()->rowCount(), 5);
    }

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
        QCOMPARE(editor.Values()->currentRow(), 0);
        QVERIFY(editor.Find("needle"));
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_CURRENT_USER\\Software\\B\\needleKey"));
        QVERIFY(editor.Find("needle"));
        QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                 QString("HKEY_LOCAL_MACHINE\\Software\\C"));
        QVERIFY2(!editor.Find("needle"), "nothing after the last");
        QVERIFY(!editor.Find("absent"));
    }

    void keysImportExportAndTheLastKey() {
        TFakeRegistry registry;
        registry.CreateKey(TRootKey::LocalMachine, "Software\\Vendor\\App");
        registry.WriteValue(TRootKey::CurrentUser, TfrmRegistryEditor::kEditorKey,
                            TRegValue::FromString("LastKey", "x"));
        QTemporaryDir dir;
        {
            TfrmRegistryEditor editor(registry);
            editor.OpenAt("hkey_local_machine\\software\\vendor\\App\\Missing");
            QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                     QString("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App")); // opened as far as the
                                                                            // key exists
            QVERIFY(editor.AddKey("Sub"));
            QCOMPARE(QString::fromStdString(editor.CurrentKey()),
                     QString("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App\\Sub"));
            QVERIFY(editor.SetValue("n", TRegKind::Dword, "5"));
            const std::string file = dir.filePath("sub.reg").toStdString();
            QVERIFY(editor.ExportKey(file));
            QVERIFY(editor.DeleteKey());
            QVERIFY(
                !registry.KeyExists(TRootKey::LocalMachine, "Software\\Vendor\\App\\Sub").value);
            QVERIFY(editor.ImportFile(file));
            QCOMPARE(registry.ReadValue(TRootKey::LocalMachine, "Software\\Vendor\\App\\Sub", "n")
                         .value.AsDword(),
                     5u);
            std::ofstream(dir.filePath("bad.reg").toStdString())
                << "Windows Registry Editor Version "
                   "5.00\n\n[HKEY_CURRENT_USER\\X]\n\"a\"=dword:zz\n";
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->inherits("QMessageBox")) {
                        w->close();
                    }
                }
            });
            QVERIFY(!editor.ImportFile(dir.filePath("bad.reg").toStdString()));
            QVERIFY2(!registry.KeyExists(TRootKey::CurrentUser, "X").value, "nothing applied");
            editor.OpenAt("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App\\Sub");
            editor.close();
        }
        QCOMPARE(
            QString::fromStdString(
                registry.ReadValue(TRootKey::CurrentUser, TfrmRegistryEditor::kEditorKey, "LastKey")
                    .value.AsString()),
            QString("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App\\Sub"));
    }
};

DRIFTSCOPE_GUI_TEST(RegistryEditorTest);
#include "registry_editor_test.moc"
