// The folder reader against find(1) on the same tree (warm cache).
// Usage: folder_reader TREE   (a tree of 200 folders x 1000 files is made when missing)
#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "collectors/file_collectors.h"
#include "model/data_module.h"
#include "platform/file_system.h"
#include "platform/system_facts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace driftscope;

namespace {

// After three runs the times are sorted and the middle one is returned, so a single slow or fast
// outlier does not decide the result.
double MedianSeconds(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// The tree holds 200 folders of 999 empty files, each file created by opening a stream on it.
// Files whose number divides by 3 end in ".so" and the rest in ".txt": 333 and 666 per folder.
void MakeTree(const std::filesystem::path& root) {
    for (int d = 0; d < 200; ++d) {
        const auto folder = root / ("folder" + std::to_string(d));
        std::filesystem::create_directories(folder);
        for (int f = 0; f < 999; ++f) {
            std::ofstream(folder / ("file" + std::to_string(f) + (f % 3 ? ".txt" : ".so")));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: folder_reader TREE\n");
        return 2;
    }
    const std::filesystem::path tree = argv[1];
    // A tree that already exists is used as it is, whatever it contains.
    if (!std::filesystem::exists(tree)) {
        MakeTree(tree);
    }
    auto files = CreateSystemFileSystem();
    auto facts = CreateSystemFacts();
    TApplicationOptions options;
    options.iconsEnabled = true;
    TServices services;
    services.options = &options;
    services.fileSystem = files.get();
    services.system = facts.get();
    // The scope installs these services for the collector calls below and must stay alive until
    // they end.
    TServicesScope scope(services);

    // find prints the path, modification time and size of each entry to /dev/null, so what it
    // measures is the walk and the status reads. The tree path is wrapped in single quotes.
    const std::string command = "find '" + tree.string() + "' -printf '%p %T@ %s\\n' >/dev/null";
    const double find = MedianSeconds([&] { (void)std::system(command.c_str()); });
    TDataTable table("cdsFolder");
    TdmMain::DefineFolderTable(table);
    const double reader = MedianSeconds([&] {
        // The table is emptied before each run so rows do not pile up across the three runs; the
        // count read afterwards is that of the last run.
        table.EmptyTable();
        TFileCollectors::LoadFolderContents(tree.string(), std::nullopt, nullptr, nullptr, table, 2,
                                            true);
    });
    const int rows = table.RecordCount();
    const double whole = MedianSeconds([&] {
        table.EmptyTable();
        TFileCollectors::LoadCustomFolderItem("Tree", tree.string(), nullptr, std::nullopt, 2, true,
                                              table);
        (void)TFileCollectors::CountFolderEntries(tree.string(), nullptr, true);
    });
    // A ratio above 1 means slower than find.
    std::printf("entries %d\nfind            %.3f s\nfolder reader   %.3f s  (%.2fx find)\n"
                "with counting   %.3f s  (%.2fx find)\n",
                rows, find, reader, reader / find, whole, whole / find);
    return 0;
}
