// What the progress window costs a long collection: a folder walk over 1,000,000 entries
// (1,000 folders of 1,000 files, in memory) read with progress rows but no window, with the
// progress window shown, and with no progress at all. The three take turns for five rounds
// and each reports its median processor time (wall time on a shared machine says more about
// the neighbours than about the window).
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen progress_bench
#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "collectors/file_collectors.h"
#include "model/data_module.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_system_facts.h"
#include "ui/application/user_interface.h"
#include "ui/dialogs/progress_window.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace driftscope;

namespace {

constexpr int kFolders = 1000;
constexpr int kFiles = 1000;

double CpuSeconds(const std::function<void()>& run) {
    const std::clock_t start = std::clock();
    run();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TFakeFileSystem files;
    files.AddFolder("/tree");
    for (int d = 0; d < kFolders; ++d) {
        const std::string folder = "/tree/folder" + std::to_string(d);
        files.AddFolder(folder);
        for (int f = 0; f < kFiles - 1; ++f) {
            files.AddFile(folder + "/file" + std::to_string(f) + ".txt");
        }
    }
    TFakeSystemFacts facts;
    TApplicationOptions options;
    TQtUserInterface ui;
    TServices services;
    services.options = &options;
    services.fileSystem = &files;
    services.system = &facts;
    services.ui = &ui;
    TServicesScope scope(services);

    TDataTable table("cdsFolder");
    TdmMain::DefineFolderTable(table);
    const int entries = kFolders * kFiles;
    const auto walk = [&](TProgress* progress) {
        table.EmptyTable();
        TProgressAction* row = TProgress::AddRow(progress, "Loading /tree...", entries);
        TFileCollectors::LoadFolderContents("/tree", std::nullopt, row, progress, table, 2, true);
    };
    std::vector<double> bareTimes;
    std::vector<double> rowTimes;
    std::vector<double> windowTimes;
    for (int round = 0; round < 5; ++round) {
        bareTimes.push_back(CpuSeconds([&] { walk(nullptr); }));
        rowTimes.push_back(CpuSeconds([&] {
            TProgress progress;
            walk(&progress);
        }));
        windowTimes.push_back(CpuSeconds([&] {
            TfrmProgress shown;
            shown.Start();
            QCoreApplication::processEvents();
            walk(shown.Progress());
        }));
    }
    const double bare = Median(bareTimes);
    const double rows = Median(rowTimes);
    const double window = Median(windowTimes);
    std::printf("%d rows collected\n", table.RecordCount());
    std::printf("no progress:           %.3f s processor time\n", bare);
    std::printf("progress rows, hidden: %.3f s\n", rows);
    std::printf("progress window shown: %.3f s (%.1f%% over the rows alone, %.1f%% over none)\n",
                window, (window / rows - 1) * 100, (window / bare - 1) * 100);
    return 0;
}
