// How fast a comparison run over every item of this machine ends after Cancel: for each item
// in turn, Cancel is pressed as soon as the progress window shows a row of that item, and the
// time from the press to the end of the run (the question answered Yes, the summary taken)
// is measured. Settings and baselines go to a temporary folder of the bench's own.
// Run under a display or offscreen: QT_QPA_PLATFORM=offscreen cancel_bench
#include "app/main_model.h"
#include "app/report_runs.h"
#include "app/startup.h"
#include "base/options.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "ui/application/user_interface.h"
#include "ui/dialogs/progress_window.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace driftscope;

namespace {

using TClock = std::chrono::steady_clock;

// The application object; "Cancel operation?" is answered Yes, every other question with
// its default, and nothing is shown.
class TBenchInterface final : public IUserInterface {
public:
    TBenchInterface(int& argc, char** argv) : app_(argc, argv) {}
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        return {request.text == "Cancel operation?" ? mrYes : request.defaultResult, false};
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

TfrmProgress* ShownProgressWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<TfrmProgress*>(window);
            progress && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}

// Whether a row of the progress window names the item.
bool ShowsItem(TfrmProgress& window, const std::string& name) {
    TDataTable& rows = window.Progress()->Table();
    for (int r = 0; r < rows.RecordCount(); ++r) {
        const int field = rows.FieldIndex("action");
        if (rows.CellText(field, rows.CellsAt(r)[field]).find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                       ("driftscope-cancel-bench-" + std::to_string(getpid()));
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        std::filesystem::create_directories(home / name);
        setenv(name, (home / name).c_str(), 1);
    }
    std::filesystem::permissions(home / "XDG_RUNTIME_DIR", std::filesystem::perms::owner_all);
    int result = 0;
    {
        int startArgc = 1;
        TStartup startup(startArgc, argv, &Interface);
        if (const auto code = startup.Begin()) {
            std::fprintf(stderr, "start-up ended with %d\n", *code);
            return 1;
        }
        TMainModel& model = startup.Model();
        TItemManager& catalogue = model.Catalogue();
        TComparisonChoices choices;
        for (int i = 0; i < catalogue.Count(); ++i) {
            const TItem& item = *catalogue.ItemAt(i);
            if (TItemCatalogue::Current().HasBaselines(item.id)) {
                model.CreateBaseline(item.id, nullptr);
                choices.items.push_back(item.id);
            }
        }
        // Every comparison collects its item again, as the real work of a run does.
        Services().options->autoRefreshCurrent = true;
        const TClock::time_point start = TClock::now();
        TfrmProgress::Run(nullptr, true, [&](TProgress& progress) {
            TReportRuns::RunComparison(model, choices, &progress);
        });
        std::printf("the whole run without Cancel: %.3f s\n",
                    std::chrono::duration<double>(TClock::now() - start).count());
        std::vector<double> latencies;
        for (const std::int32_t id : choices.items) {
            const std::string name = catalogue.NameOfId(id);
            TClock::time_point pressed{};
            QTimer watcher;
            watcher.setInterval(0);
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                TfrmProgress* window = ShownProgressWindow();
                if (pressed == TClock::time_point{} && window != nullptr &&
                    ShowsItem(*window, name)) {
                    pressed = TClock::now();
                    window->CancelButton()->Action()->trigger();
                }
            });
            watcher.start();
            TfrmProgress::Run(nullptr, true, [&](TProgress& progress) {
                TReportRuns::RunComparison(model, choices, &progress);
            });
            const TClock::time_point ended = TClock::now();
            watcher.stop();
            if (pressed == TClock::time_point{}) {
                std::printf("%-26s no row seen\n", name.c_str());
                continue;
            }
            const double seconds = std::chrono::duration<double>(ended - pressed).count();
            latencies.push_back(seconds);
            std::printf("%-26s %.4f s from Cancel to the end of the run\n", name.c_str(), seconds);
        }
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            const double worst = latencies.back();
            std::printf("median %.4f s, worst %.4f s (target: at most 0.1 s)\n",
                        latencies[latencies.size() / 2], worst);
            result = worst <= 0.1 ? 0 : 1;
        }
        startup.Finish();
    }
    std::filesystem::remove_all(home);
    (void)argc;
    return result;
}
