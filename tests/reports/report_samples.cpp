// Writes the values of a case file (one value per line, its bytes in hexadecimal) with the
// real writers, for read_back.py to read with readers of its own:
//   values.txt (tab), values.csv (comma), appended.csv and appended.html (two merged parts),
//   "<page>.html" with its pictures, values.xlsx, and
//   sheets.xlsx, a merged workbook with one sheet per value named after it.
// The exit code is the number of writer calls that failed.
#include "base/options.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "platform/file_paths.h"
#include "reports/excel_utilities.h"
#include "reports/excel_writer.h"
#include "reports/html_writer.h"
#include "reports/text_writer.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace driftscope;

namespace {

// Errors go to the standard error, so a failing test shows them.
class TPrintingUserInterface final : public IUserInterface {
public:
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        return {request.defaultResult, false};
    }
    void ShowError(const TErrorReport& report) override {
        std::fprintf(stderr, "error: %s\n", report.message.c_str());
    }
    void ProcessEvents() override {}
    bool ScreenSize(int&, int&) const override { return false; }
};

std::vector<std::string> ReadCases(const std::string& file) {
    std::vector<std::string> values;
    std::ifstream in(TFilePaths::ToPath(file));
    for (std::string line; std::getline(in, line);) {
        std::string value;
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            value.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        }
        values.push_back(std::move(value));
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <case file> <output folder> <page name>\n", argv[0]);
        return 100;
    }
    const std::vector<std::string> values = ReadCases(argv[1]);
    const std::string folder = argv[2];
    TApplicationOptions options;
    options.iconsEnabled = true;
    TPrintingUserInterface ui;
    TServices services;
    services.options = &options;
    services.ui = &ui;
    const TServicesScope scope(services);

    // The value first, so it is the cell that carries the icon.
    TDataTable table("cdsValues");
    const auto field = [&](const char* name, TFieldKind kind, int size, const char* label) {
        TFieldDef def;
        def.name = name;
        def.kind = kind;
        def.size = size;
        def.displayLabel = label;
        def.visible = label[0] != '\0';
        table.AddField(def);
    };
    field("imageIndex", TFieldKind::Integer, 0, "");
    field("value", TFieldKind::String, 100000, "Value");
    field("number", TFieldKind::Integer, 0, "Case");
    table.Open();
    for (std::size_t i = 0; i < values.size(); ++i) {
        table.AppendRow(
            {static_cast<std::int32_t>(1 + i % 4), values[i], static_cast<std::int32_t>(i)});
    }
    const std::vector<TGridView> grids{{&table, "dbGridCurrent", 0}};
    // A header line holding the delimiters and quotes as well.
    const std::vector<TLines> headers{{}, {"Values, \"all\"\tof them"}};
    const auto path = [&](const std::string& name) {
        return TFilePaths::ToText(TFilePaths::ToPath(folder) / TFilePaths::ToPath(name));
    };
    int failures = 0;
    const auto check = [&](bool written, const std::string& file) {
        if (!written) {
            std::fprintf(stderr, "not written: %s\n", file.c_str());
            ++failures;
        }
    };
    options.outputDelimiter = '\t';
    check(TTextWriter::ExportText(grids, headers, nullptr, false, path("values.txt")), "txt");
    options.outputDelimiter = ',';
    check(TTextWriter::ExportText(grids, headers, nullptr, false, path("values.csv")), "csv");
    for (int part = 0; part < 2; ++part) {
        check(TTextWriter::ExportText(grids, headers, nullptr, true, path("appended.csv")),
              "appended");
    }
    check(THtmlWriter::ExportHtml(grids, headers, nullptr, false, path(argv[3])), "html");
    for (int part = 0; part < 2; ++part) {
        check(THtmlWriter::ExportHtml(grids, headers, nullptr, true, path("appended.html")),
              "appended html");
    }
    check(TExcelWriter::ExportExcel(grids, headers, nullptr, false, path("values.xlsx")), "xlsx");
    for (const std::string& value : values) {
        const std::vector<TLines> report{
            {"Baseline Comparison Report", " Comparison type: " + value}, {"Items"}};
        check(TExcelWriter::ExportExcel(grids, report, nullptr, true, path("sheets.xlsx")),
              "sheets");
    }
    TExcelUtilities::CloseWorkbooks();
    return failures;
}
