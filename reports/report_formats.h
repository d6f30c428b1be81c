#pragma once

#include "reports/text_writer.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class TProgress;

// Writes (or extends) a report file: the report header, then each grid. False when
// cancelled or failed.
using TReportWriter = bool (*)(const std::vector<TGridView>& grids,
                               const std::vector<TLines>& headers, TProgress* progress, bool append,
                               const std::string& fileName);

// A report file format. Callers choose one by its name; adding a format is one row of the
// table and its writer.
struct TReportFormat {
    std::string_view name;      // stable: "text", "html", "xlsx"
    std::string_view listText;  // the entry of the format lists
    std::string_view extension; // with the dot
    std::string_view filter;    // the save dialog's filter: "Text Files (*.txt)|*.TXT"
    TReportWriter write = nullptr;
    // Whether the system can write the format; none: always.
    bool (*available)() = nullptr;
    // Shows a merged file that the writer still holds open and answers true; none, or false,
    // when the file is opened as any other.
    bool (*showHeld)() = nullptr;
    // Lets go of the files the writer holds open between the items of a run; none: it holds
    // none.
    void (*closeHeld)() = nullptr;
};

class TReportFormats {
public:
    static constexpr std::string_view kText = "text";
    static constexpr std::string_view kHtml = "html";
    static constexpr std::string_view kWorkbook = "xlsx";

    // Every format, in the order the lists show them.
    static std::span<const TReportFormat> All();
    // The format of a name; the text format for a name the table does not hold.
    static const TReportFormat& Named(std::string_view name);
    // The formats the lists offer: those the system can write, in table order.
    static std::vector<const TReportFormat*> Offered();
    static bool IsAvailable(const TReportFormat& format);
    // At the end of a run: every format lets go of the files it holds.
    static void CloseHeldFiles();
};

} // namespace driftscope
