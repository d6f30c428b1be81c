// The interactive start against the command line's work on the same items: the time from
// process start to the usable main window (every item marked for start-up, collected under
// the splash), then, in the same run, the time to collect every item again without windows.
// Run under a display or offscreen: QT_QPA_PLATFORM=offscreen startup_bench
#include "app/main_model.h"
#include "app/startup.h"
#include "model/item.h"
#include "ui/application/user_interface.h"
#include "ui/dialogs/splash_window.h"
#include "ui/mainwindow/main_window.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdio>

using namespace driftscope;

namespace {

const auto processStart = std::chrono::steady_clock::now();

// The application object with the Qt port, as the program makes it.
class TBenchInterface final : public IUserInterface {
public:
    TBenchInterface(int& argc, char** argv) : app_(argc, argv) {}
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        return {request.defaultResult, false};
    }
    void ShowError(const TErrorReport& report) override {
        std::fprintf(stderr, "error: %s\n", report.message.c_str());
    }
    void ProcessEvents() override { ui_.ProcessEvents(); }
    bool ScreenSize(int& width, int& height) const override {
        return ui_.ScreenSize(width, height);
    }

private:
    QApplication app_;
    TQtUserInterface ui_;
};

std::unique_ptr<IUserInterface> Interface(int& argc, char** argv) {
    return std::make_unique<TBenchInterface>(argc, argv);
}

std::unique_ptr<IStartupSplash> Splash() {
    return std::make_unique<TfrmSplash>();
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    int startArgc = 1;
    TStartup startup(startArgc, argv, &Interface);
    startup.SetInteractiveParts(&Splash, nullptr);
    if (const auto code = startup.Begin()) {
        std::fprintf(stderr, "start-up ended with %d (another instance running?)\n", *code);
        return 1;
    }
    TMainModel& model = startup.Model();
    TfrmMain window(model);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    QCoreApplication::processEvents();
    const double interactive = Since(processStart);

    const auto collectStart = std::chrono::steady_clock::now();
    int items = 0;
    for (int i = 0; i < model.Catalogue().Count(); ++i) {
        const TItem& item = *model.Catalogue().ItemAt(i);
        if (item.loadAtStartup) {
            model.RefreshItem(item.id, nullptr);
            ++items;
        }
    }
    const double collect = Since(collectStart);
    std::printf("items marked for start-up: %d\n", items);
    std::printf("interactive start to usable window: %.3f s\n", interactive);
    std::printf("collecting the same items without windows: %.3f s\n", collect);
    std::printf("ratio: %.2f (target: at most 1.3 x %.3f + 0.5 = %.3f s)\n", interactive / collect,
                collect, collect * 1.3 + 0.5);
    (void)argc;
    startup.Finish();
    return 0;
}
