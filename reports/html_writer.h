#pragma once

#include "reports/text_writer.h"

namespace driftscope {

class THtmlWriter {
public:
    // Appends one grid as HTML tables (header table, then the data with titles). False when
    // Cancel was confirmed or an error (reported) stopped the grid. Icon pictures are
    // referred to relative to the page, percent-encoded.
    static bool WriteGridHtml(TLineOutput& out, const TGridView& grid, TProgress* progress,
                              const std::string& fileName, const TLines* header, bool withTitles);
    static bool WriteGridHtml(TLines& out, const TGridView& grid, TProgress* progress,
                              const std::string& fileName, const TLines* header, bool withTitles);
    // Writes (or extends) an HTML page: the report header, then each grid. False when
    // cancelled or failed.
    static bool ExportHtml(const std::vector<TGridView>& grids, const std::vector<TLines>& headers,
                           TProgress* progress, bool append, const std::string& fileName);
};

} // namespace driftscope
