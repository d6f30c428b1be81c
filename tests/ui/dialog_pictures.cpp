// Draws the message, progress, error, splash, log and welcome windows, the registry
// editor's value dialog and delete questions and the quarantine's delete question into PNG
// files (run by scripts/draw_window.sh under a virtual display).
#include "actions/quarantine.h"
#include "app/options_editor.h"
#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_system_facts.h"
#include "platform/file_system.h"
#include "platform/process_info.h"
#include "ui/application/user_interface.h"
#include "ui/dialogs/exception_window.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/message_window.h"
#include "ui/dialogs/progress_window.h"
#include "ui/dialogs/splash_window.h"
#include "ui/dialogs/welcome_window.h"
#include "ui/regedit/registry_editor.h"
#include "ui/regedit/value_window.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

using namespace driftscope;

namespace {

// Shows the window and waits 200 ms so Qt can lay it out and paint it, then grabs the widget's own
// pixels into <folder>/<name>.png and prints that path. A file that cannot be written ends the
// whole program with status 1, so the calling script sees a failure instead of a short set of
// pictures.
void Save(QWidget& window, const QString& folder, const char* name) {
    window.show();
    QTest::qWait(200);
    const QString path = QDir(folder).filePath(QString(name) + ".png");
    if (!window.grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        std::exit(1);
    }
    std::cout << path.toStdString() << "\n";
}

} // namespace

int main(int argc, char** argv) {
    // Only one argument, the output folder, is accepted; any other count returns 2, which keeps a
    // usage error apart from the 1 that Save returns when a write fails.
    if (argc != 2) {
        std::cerr << "usage: dialog_pictures <folder>\n";
        return 2;
    }
    // The QApplication has to exist before any widget below is built.
    QApplication app(argc, argv);
    // fromLocal8Bit reads the folder argument in the system's local encoding, so a non-ASCII
    // folder name reaches QDir intact.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    TApplicationOptions options;
    TFakeRegistry registry;
    TFakeSystemFacts facts;
    TQtUserInterface ui;
    TApplicationLog log("Driftscope", QDir::tempPath().toStdString());
    // The dialogs look their services up through this table. The options, an in-memory registry,
    // fake system facts, the Qt user interface, a log in the system temp folder and the real file
    // system are installed by the scope below, which keeps them in place until main returns; every
    // window is built after it.
    TServices services;
    services.options = &options;
    services.log = &log;
    services.registry = &registry;
    services.system = &facts;
    services.ui = &ui;
    const std::unique_ptr<IFileSystem> files = CreateSystemFileSystem();
    services.fileSystem = files.get();
    TServicesScope scope(services);

    // A warning with Yes and No buttons and Yes as the default result.
    TMessageRequest question;
    question.text = "You are not recognized as an administrator of this computer.  It is "
                    "recommended that you use this application when logged on as an "
                    "administrator.  Do you wish to proceed?";
    question.kind = TMsgKind::Warning;
    question.buttons = mbYes | mbNo;
    question.defaultResult = mrYes;
    question.promptNumber = 7;
    TfrmMessage message(question);
    Save(message, folder, "message");
    // Hidden once its picture is saved; the object itself lives until main returns.
    message.hide();

    // What Linux tells a user who is not root, once.
    TMessageRequest notice;
    // The text comes from the process-info code itself, so this picture follows any change to that
    // wording.
    notice.text = TProcessInfo::LimitsWithoutFullRights();
    notice.promptNumber = 7;
    TfrmMessage rights(notice);
    Save(rights, folder, "rights_notice");
    rights.hide();

    // A warning naming a long path: the path wraps inside the window.
    TMessageRequest longPath;
    // The \r\n pairs split the text into lines. The path is one unbroken run with no spaces, so
    // the window has to break it inside the path.
    longPath.text = "Unable to open file:\r\n/home/tester/.local/share/Driftscope/reports/"
                    "2026-12-13/weekly-comparisons/workstation-0042/"
                    "Shell_Service_Objects_Comparison_Report_with_a_very_long_name.html\r\n\r\n"
                    "No program on this computer could open it.";
    longPath.kind = TMsgKind::Warning;
    TfrmMessage wrapped(longPath);
    Save(wrapped, folder, "message_long_path");
    wrapped.hide();

    TMessageRequest refusal;
    // The text is the options editor's own refusal of a double quote as the delimiter, so the
    // picture shows the wording the editor produces.
    refusal.text = TOptionsEditor::DelimiterTextProblem("\"");
    refusal.kind = TMsgKind::Warning;
    TfrmMessage delimiter(refusal);
    Save(delimiter, folder, "message-delimiter");

    // Three stacked actions show three states: the first has maximum 3 and one step, so it stands
    // at a third; the second has maximum 0; the third has no maximum set and is stepped 30 times.
    // Tick and Flush run before Save so that this state reaches the model before the grab.
    TfrmProgress progress;
    progress.ShowCancel(true);
    TProgressAction& counting = progress.Progress()->AddAction();
    counting.SetText("Loading contents of: /usr/share/doc...");
    counting.SetMaximum(3);
    counting.Step();
    TProgressAction& done = progress.Progress()->AddAction();
    done.SetText("Loading Processes...");
    done.SetMaximum(0);
    TProgressAction& open = progress.Progress()->AddAction();
    open.SetText("Establishing connection...");
    for (int i = 0; i < 30; ++i) {
        open.Step();
    }
    progress.Progress()->Tick();
    progress.Model()->Flush();
    Save(progress, folder, "progress");

    // The three fields are the message, the exception class name and an empty address. The \r\n in
    // the message splits it into two lines in the memo.
    TfrmException error({"Cannot open file \"/var/lib/baselines/Processes_46000.xml\": "
                         "permission denied\r\nwhile loading baseline for: Processes",
                         "std::runtime_error", ""});
    Save(error, folder, "error");

    // The splash stands at 5 of 18 steps, shows item 5 and carries a nested action at 1 of its 4
    // steps under the main text.
    TfrmSplash splash;
    splash.SetMaximum(18);
    for (int i = 0; i < 5; ++i) {
        splash.Step();
    }
    splash.ShowItem(5);
    splash.SetText("Loading Run...");
    TProgressAction& row = splash.Progress()->AddAction();
    row.SetText("Loading contents of: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Run...");
    row.SetMaximum(4);
    row.Step();
    Save(splash, folder, "splash");
    splash.hide();

    // These entries appear in the viewer after whatever the log already holds. The fourth one
    // passes true, unlike the first three.
    log.AddEntry("Start: creating main form");
    log.AddEntry("Start: loading: Processes");
    log.AddEntry("End: loading: Processes");
    log.AddEntry("ERROR: Folder not read: /root: permission denied", true);
    TfrmApplicationLog viewer(log);
    Save(viewer, folder, "log");

    // The first start's one page: the welcome with the baseline wizard's offer on it.
    TfrmWelcome welcome;
    welcome.OfferBaselineWizard("The items listed below do not have a baseline created within "
                                "the last 30 days.");
    Save(welcome, folder, "welcome");

    // The registry editor: a multiple string in its editor and the two delete questions.
    registry.WriteValue(TRootKey::CurrentUser, "Software\\Vendor\\Tool",
                        TRegValue::FromMultiString(
                            "SearchPaths", {"/opt/tool/lib", "", "  /srv/shared tools ", ""}));
    registry.WriteValue(TRootKey::CurrentUser, "Software\\Vendor\\Tool\\Plugins",
                        TRegValue::FromDword("count", 2));
    registry.WriteValue(TRootKey::CurrentUser, "Software\\Vendor\\Tool\\Plugins\\Spell",
                        TRegValue::FromString("path", "/opt/tool/spell.so"));
    TfrmRegistryEditor editor(registry);
    // Opening the editor at this key makes CurrentKey() name it in both delete questions.
    editor.OpenAt("HKEY_CURRENT_USER\\Software\\Vendor\\Tool");
    // The value is read back from the registry so the edit dialog gets its name, kind and data
    // text as they are stored.
    const TRegValue paths =
        registry.ReadValue(TRootKey::CurrentUser, "Software\\Vendor\\Tool", "SearchPaths").value;
    TfrmEditValue multi(&editor, "Edit REG_MULTI_SZ", paths.name, paths.kind,
                        TfrmRegistryEditor::KindName(paths.kind),
                        TfrmRegistryEditor::DataText(paths), false);
    Save(multi, folder, "regedit-multi-string");
    multi.hide();
    // Question hands back a message box that this unique_ptr owns, so it is deleted when main
    // returns.
    const std::unique_ptr<QMessageBox> value(editor.Question(
        "Confirm Value Delete",
        TfrmRegistryEditor::DeleteValueQuestion("SearchPaths", editor.CurrentKey())));
    Save(*value, folder, "regedit-delete-value");
    value->hide();
    // The key question takes the count that CountKey returns for the whole tree under
    // Software\Vendor\Tool.
    const std::unique_ptr<QMessageBox> key(editor.Question(
        "Confirm Key Delete",
        TfrmRegistryEditor::DeleteKeyQuestion(
            editor.CurrentKey(),
            TRegistryEdit::CountKey(registry, TRootKey::CurrentUser, "Software\\Vendor\\Tool")
                .value)));
    Save(*key, folder, "regedit-delete-key");
    key->hide();

    // The quarantine's Delete question on a quarantined helper object whose server exists.
    QTemporaryDir scratch;
    // The quarantine folder is made inside a temporary folder, and the options point at it so the
    // quarantine code writes and reads there.
    const std::filesystem::path base(scratch.path().toStdString());
    options.folders.quarantine = (base / "quarantine").string();
    std::filesystem::create_directories(options.folders.quarantine);
    // A file is written at the server path so that the server named in the quarantined entry
    // exists on disk.
    const std::string server = (base / "libsearch.so").string();
    std::ofstream(server) << "server";
    // The same form is passed to FileName, FileText and DeleteQuestion, so the file's name, its
    // contents and the question all agree.
    const TQuarantineForm form = TQuarantine::NativeForm();
    const std::string id = "{0A1B2C3D-1111-4E5F-8A9B-0C1D2E3F4A5B}";
    const std::string name = TQuarantine::FileName("Browser Helper Objects", id, form);
    const std::string script = (std::filesystem::path(options.folders.quarantine) / name).string();
    // Binary mode writes FileText's line endings to disk unchanged.
    std::ofstream(script, std::ios::binary) << TQuarantine::FileText(
        id, "Search Assistant", server, server, TQuarantine::RegistrationFile(script), form);
    TMessageRequest removal;
    // The question is built for a list that holds just the one file name made above.
    removal.text = TQuarantine::DeleteQuestion({name}, form);
    removal.kind = TMsgKind::Confirmation;
    removal.buttons = mbYes | mbNo;
    removal.defaultResult = mrYes;
    TfrmMessage quarantine(removal);
    Save(quarantine, folder, "quarantine-delete");
    return 0;
}
