// The main window over a million-row Modules baseline: the time to show the page and paint
// its first screen, the memory the view adds to the table's own, the time of a title-click
// sort, and how often painting asks the disk whether a row's file exists.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen window_bench
#include "app/main_model.h"
#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "modules_table.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_system_facts.h"
#include "platform/file_system.h"
#include "ui/mainwindow/main_window.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace driftscope;

namespace {

// Reads this process's resident memory from the Linux proc status file, in the kilobytes that the
// VmRSS line gives. It returns -1 when the file or the line is missing, so the memory figures hold
// only on Linux.
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // substr(6) drops "VmRSS:", and std::stol skips the blanks and stops at the unit:
            // "VmRSS:   123456 kB" gives 123456.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Counts the existence questions painting asks.
class TCountingFiles final : public IFileSystem {
public:
    // Takes ownership of the real file system and forwards every call to it; only FileExists is
    // counted.
    explicit TCountingFiles(std::unique_ptr<IFileSystem> real) : real_(std::move(real)) {}
    // Never reset, so the printed lookup figures are running totals read after each phase.
    int existsCalls = 0;
    TResult<std::vector<TFileEntry>> ListFolder(const std::string& f, bool d) override {
        return real_->ListFolder(f, d);
    }
    TResult<TFileEntry> Examine(const std::string& p) override { return real_->Examine(p); }
    bool FolderExists(const std::string& p) override { return real_->FolderExists(p); }
    bool FileExists(const std::string& p) override {
        ++existsCalls;
        return real_->FileExists(p);
    }
    TResult<std::string> ReadFile(const std::string& p) override { return real_->ReadFile(p); }
    bool CreateFolders(const std::string& p) override { return real_->CreateFolders(p); }
    TError Delete(const std::vector<std::string>& p, bool r) override {
        return real_->Delete(p, r);
    }
    std::string CanonicalPath(const std::string& p) override { return real_->CanonicalPath(p); }

private:
    std::unique_ptr<IFileSystem> real_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "driftscope_window_bench";
    std::filesystem::create_directories(dir / "baselines");
    TFakeRegistry registry;
    TFakeSystemFacts facts;
    // The fake facts report a TEMP folder inside the bench directory, which is removed at the end.
    facts.environment = {"TEMP=" + (dir / "temp").string()};
    // The real disk, wrapped so that existence checks made while painting rows are counted.
    TCountingFiles files(CreateSystemFileSystem());
    TApplicationOptions options;
    options.folders.baselines = (dir / "baselines").string();
    auto catalogue = TItemCatalogue::Current().CreateItems();
    TApplicationLog log("Driftscope", dir);
    TServices services;
    services.options = &options;
    services.registry = &registry;
    services.fileSystem = &files;
    services.system = &facts;
    services.log = &log;
    services.catalogue = catalogue.get();
    // The scope makes these services current while main runs; every object it points at is a local
    // declared before it, so each outlives it.
    const TServicesScope scope(services);
    TMainModel model(*catalogue);
    const std::int32_t modules = TItemCatalogue::Standard().IdOf("Modules");
    // The current data counts as collected (and empty): the page shows the baseline.
    catalogue->FindById(modules)->currentLoaded = true;

    TfrmMain window(model);
    window.resize(1180, 760);
    window.show();
    // Waits until the window is really exposed; painting timed before that would measure no rows.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    // Another page is selected first, so that selecting Modules later is a real page change inside
    // the timed span.
    window.SelectItemNode(TItemCatalogue::Standard().IdOf("Processes"));
    QApplication::processEvents();

    TDataTable& baseline = *model.BaselineTable(modules);
    baseline.Open();
    // The table's own memory is measured with no view attached.
    TDataGrid* grid = window.BaselineGridOf(modules);
    // With the grid detached, the memory growth from beforeTable to table belongs to the table
    // alone.
    grid->SetTable(nullptr);
    const long beforeTable = RssKb();
    // Fills one million rows while no view is attached.
    bench::FillModules(baseline, 1'000'000);
    catalogue->FindById(modules)->baselineLoaded = true;
    QApplication::processEvents();
    // A load leaves the table in its order; the sort is the load's cost, not the view's.
    auto start = std::chrono::steady_clock::now();
    baseline.First();
    const double ordered = MillisecondsSince(start);
    // Read after First, so the table figure also includes whatever ordering the table built.
    const long table = RssKb() - beforeTable;

    const long beforeView = RssKb();
    start = std::chrono::steady_clock::now();
    // Attaching and selecting are timed together as "selected". The same start also feeds "shown",
    // so shown includes selected.
    grid->SetTable(&baseline);
    window.SelectItemNode(modules);
    const double selected = MillisecondsSince(start);
    grid->repaint(); // the first screen of rows, painted now
    const double shown = MillisecondsSince(start);
    // The memory growth from attaching, selecting and the first paint, reported as a share of the
    // table's own growth.
    const long view = RssKb() - beforeView;
    const int lookups = files.existsCalls;
    // A second paint of the same screen. The lookup count before and after shows whether painting
    // asks the disk again for rows it already painted.
    grid->repaint();
    const int lookupsAfterRepaint = files.existsCalls;

    start = std::chrono::steady_clock::now();
    // The first call on the field sorts ascending and the second, below, descending, as the
    // printout names them. Each time includes the repaint.
    grid->SortByField("file");
    grid->repaint();
    const double sortAscending = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    grid->SortByField("file");
    grid->repaint();
    const double sortDescending = MillisecondsSince(start);
    const int lookupsAfterSort = files.existsCalls;

    std::printf("rows in the baseline grid:        %d\n", grid->model()->rowCount());
    std::printf("page shown, first screen painted: %.1f ms (target < 100 ms)\n", shown);
    std::printf("  of which attaching and selecting: %.1f ms\n", selected);
    std::printf("ordering the loaded table (load): %.1f ms\n", ordered);
    std::printf("table memory:                     %ld KB\n", table);
    std::printf("memory the view added:            %ld KB (%.2f%% of the table; target < 5%%)\n",
                view, 100.0 * static_cast<double>(view) / static_cast<double>(table));
    std::printf("title click, ascending by file:   %.1f ms (target < 1500 ms)\n", sortAscending);
    std::printf("title click, descending by file:  %.1f ms\n", sortDescending);
    std::printf("file lookups: first paint %d, after a repaint %d, after two sorts %d\n", lookups,
                lookupsAfterRepaint, lookupsAfterSort);
    window.close();
    // Removes everything the bench created under its temporary directory.
    std::filesystem::remove_all(dir);
    return 0;
}
