// Feeds arbitrary bytes to the INI reader as a file's content.
#include "base/options.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "collectors/file_collectors.h"
#include "model/table_layouts.h"
#include "platform/fake/fake_file_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace driftscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    TFakeFileSystem files;
    files.AddFile("/etc/fuzz.ini", content);
    TApplicationOptions options;
    THeadlessUserInterface ui;
    TServices services;
    services.options = &options;
    services.fileSystem = &files;
    services.ui = &ui;
    const TServicesScope scope(services);
    TDataTable table("cdsIni");
    TTableLayouts::DefineIniTable(table);
    if (!TFileCollectors::LoadIniFileContents("/etc/fuzz.ini", table, nullptr)) {
        std::abort(); // a file that can be read is always read whole
    }
    // At most one row per line.
    std::size_t lines = 1;
    for (const char c : content) {
        lines += c == '\n' ? 1 : 0;
    }
    if (static_cast<std::size_t>(table.RecordCount()) > lines) {
        std::abort();
    }
    return 0;
}
