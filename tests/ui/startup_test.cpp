/*
 * Exercises start-up: the single-instance server that lets a second start hand over to the running
 * window, and the welcome window's start-up checkbox. It also runs a full interactive start under
 * a recording splash and checks the main window's close question. TStartup builds its splash and
 * interface through the factory functions given to it, so the recording splash keeps its texts and
 * step count in static members the test can read. TUserFolders points the XDG folders at a
 * temporary directory for one test and restores the environment afterwards.
 */
#include "../support/item_ids.h"
#include "app/startup.h"
#include "base/configuration.h"
#include "base/registry_values.h"
#include "dialog_fixture.h"
#include "gui_tests.h"
#include "model/item.h"
#include "ui/application/instance_server.h"
#include "ui/application/user_interface.h"
#include "ui/dialogs/message_window.h"
#include "ui/dialogs/progress_window.h"
#include "ui/dialogs/splash_window.h"
#include "ui/dialogs/welcome_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/widgets/panel_button.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace driftscope::gui_test {

namespace {

// The splash window, keeping every text it showed.
class TRecordingSplash final : public IStartupSplash {
public:
    // Static so the records outlive each splash that Splash() creates; the interactive test clears
    // them before starting.
    static inline std::vector<std::string> texts;
    static inline int steps = 0;
    void SetText(const std::string& text) override {
        texts.push_back(text);
        window.SetText(text);
    }
    void ShowItem(int iconIndex) override { window.ShowItem(iconIndex); }
    void SetMaximum(int count) override { window.SetMaximum(count); }
    void Step() override {
        ++steps;
        window.Step();
    }
    TProgress* Progress() override { return window.Progress(); }
    // Each call is also passed on to a real splash window, so recording changes nothing on screen.
    TfrmSplash window;
};

// The arguments are ignored; each call gives a fresh Qt interface.
std::unique_ptr<IUserInterface> Interface(int&, char**) {
    return std::make_unique<TQtUserInterface>();
}

std::unique_ptr<IStartupSplash> Splash() {
    return std::make_unique<TRecordingSplash>();
}

// Set by the hand-over callback; the interactive test resets it first.
bool handedOver = false;
void HandOver() {
    handedOver = true;
}

// The user's folders in a temporary folder for the length of a test.
struct TUserFolders {
    TUserFolders() {
        const std::string root = dir.path().toStdString();
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const char* old = std::getenv(name);
            saved.emplace_back(name,
                               old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            // XDG_RUNTIME_DIR must belong to the user with access for the owner only, so all four
            // folders get owner_all.
            setenv(name, (root + "/" + name).c_str(), 1);
            std::filesystem::create_directories(root + "/" + name);
            std::filesystem::permissions(root + "/" + name, std::filesystem::perms::owner_all);
        }
    }
    // Restores each variable, unsetting those that were absent. dir is declared first, so it
    // exists before the constructor body reads its path and is removed only after this body has
    // run.
    ~TUserFolders() {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    QTemporaryDir dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void SecondStartHandsOverToTheRunningInstance() {
        TUserFolders folders;
        TInstanceServer server;
        // Notify reaches the listening server, which maximizes the window it was given.
        // QTRY_VERIFY waits because the notice arrives through the event loop.
        QVERIFY(server.Listening());
        QWidget window;
        window.resize(300, 200);
        window.show();
        server.SetWindow(&window);
        QVERIFY(!window.isMaximized());
        QVERIFY(TInstanceServer::Notify());
        QTRY_VERIFY(window.isMaximized());
    }

    void AHandOverBeforeTheWindowIsKeptForIt() {
        TUserFolders folders;
        TInstanceServer server;
        QVERIFY(TInstanceServer::Notify());
        // The wait lets the notice arrive while no window is set. The server keeps it and applies
        // it as soon as SetWindow is called.
        QTest::qWait(100);
        QWidget window;
        window.show();
        server.SetWindow(&window);
        QVERIFY(window.isMaximized());
    }

    void NoInstanceNoHandOver() {
        TUserFolders folders;
        // The runtime folder is fresh, so no server is listening and nothing takes the notice.
        QVERIFY(!TInstanceServer::Notify());
    }

    void ShowOnStartupIsWrittenBack() {
        TDialogFixture f;
        TfrmWelcome welcome;
        QVERIFY(welcome.ShowOnStartup()->isChecked());
        welcome.ShowOnStartup()->setChecked(false);
        QVERIFY(!f.options.showWelcome);
        // Reading with the opposite default proves the value was written, not defaulted; each
        // toggle updates the options and the stored value at once.
        QVERIFY(!TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, "Software\\Driftscope", true,
                                                "showWelcome"));
        welcome.ShowOnStartup()->setChecked(true);
        QVERIFY(TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, "Software\\Driftscope", false,
                                               "showWelcome"));
    }

    void InteractiveStartCollectsTheStartupItemsUnderTheSplash() {
        TUserFolders folders;
        char name[] = "driftscope";
        char* argv[] = {name, nullptr};
        TRecordingSplash::texts.clear();
        TRecordingSplash::steps = 0;
        handedOver = false;
        // Start-up questions: go on without administrator rights (Yes), leave the display as
        // it is (No: no settings program is started).
        QTimer answering;
        // Polls every 10 ms for a modal message. The administrator question gets its first button
        // (Yes); any other gets its last (No).
        QObject::connect(&answering, &QTimer::timeout, [] {
            if (auto* message = qobject_cast<TfrmMessage*>(QApplication::activeModalWidget())) {
                const bool administrator = message->Memo()->toPlainText().contains("administrator");
                const auto& answers = message->AnswerButtons();
                (administrator ? answers.front() : answers.back())->Action()->trigger();
            }
        });
        answering.start(10);
        {
            TStartup startup(1, argv, &Interface);
            startup.SetInteractiveParts(&Splash, &HandOver);
            QVERIFY(!startup.Begin().has_value());
            QVERIFY(!handedOver);
            const auto& texts = TRecordingSplash::texts;
            // Three fixed texts come first, then one per item at index 3 plus its id.
            QVERIFY(texts.size() >= 3 + 18);
            QCOMPARE(texts[0], std::string("Loading system icons..."));
            QCOMPARE(texts[1], std::string("Building application folder structure..."));
            QCOMPARE(texts[2], std::string("Initializing..."));
            QCOMPARE(texts[3], std::string("Loading System Information..."));
            QCOMPARE(texts[3 + idEnvironmentVariables],
                     std::string("Loading Environment Variables..."));
            // Begin returning no value means start-up goes on; there is one splash step per
            // catalogue item.
            QCOMPARE(TRecordingSplash::steps, startup.Model().Catalogue().Count());
            // Every item is marked for start-up by default: its current data is there.
            QVERIFY(startup.Model().CurrentTable(idEnvironmentVariables)->RecordCount() > 0);

            // A second interactive start while this one runs hands over and ends with 0.
            TStartup second(1, argv, &Interface);
            second.SetInteractiveParts(&Splash, &HandOver);
            // The first start's server is still listening, so this start hands over, calls
            // HandOver and ends with 0.
            QCOMPARE(second.Begin(), std::optional<int>(0));
            QVERIFY(handedOver);

            // A baseline for the next start, which loads the latest ones when asked.
            QVERIFY(startup.Model().CreateBaseline(idEnvironmentVariables, nullptr));
            TConfiguration::SaveLoadBaselinesOnStartup(true);
            startup.Finish();
        }
        TStartup next(1, argv, &Interface);
        next.SetInteractiveParts(&Splash, &HandOver);
        QVERIFY(!next.Begin().has_value());
        // Only the environment baseline was made, so the processes baseline table loads empty.
        QVERIFY(next.Model().BaselineTable(idEnvironmentVariables)->RecordCount() > 0);
        QCOMPARE(next.Model().BaselineTable(idProcesses)->RecordCount(), 0);
        next.Finish();
    }

    void TheCloseQuestionDecides() {
        TWindowFixture f;
        TfrmMain window(*f.model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No keeps the window; Yes closes it. Both go through the one close question.
        WhenShown<TfrmMessage>([](TfrmMessage* question) {
            // Index 1 is No, which keeps the window; index 0 is Yes, which closes it.
            QCOMPARE(question->Memo()->toPlainText(), QString("Close Driftscope?"));
            QVERIFY(question->CheckBox()->isVisibleTo(question));
            question->AnswerButtons()[1]->Action()->trigger();
        });
        TQtUserInterface qt;
        TServices services = Services();
        // The scope puts the Qt interface in place for the close question while it lasts.
        services.ui = &qt;
        {
            TServicesScope asking(services);
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
            WhenShown<TfrmMessage>(
                [](TfrmMessage* question) { question->AnswerButtons()[0]->Action()->trigger(); });
            QVERIFY(window.close());
        }
        QVERIFY(!window.isVisible());
    }
};

DRIFTSCOPE_GUI_TEST(StartupTest);

} // namespace driftscope::gui_test

#include "startup_test.moc"
