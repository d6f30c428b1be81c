/*
 * Checks the table of report formats. Each name must give its list text, extension, file filter
 * and a writer whose file starts the way that format's files do, and any unknown name falls back
 * to text. The fixture defines the services layout and adds one row, so each writer has a header
 * and a line to write; Read returns a file's bytes unchanged.
 */
#include "../support/app_fixture.h"
#include "../support/item_ids.h"
#include "model/data_module.h"
#include "reports/report_formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace driftscope;

namespace {

class ReportFormatsTest : public test_support::TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        DefineGeneralLayout(idServices, services);
        services.SetIndexFieldNames("");
        services.Append();
        services.SetAsString("service", "cron");
        services.SetAsString("name", "Regular jobs");
        services.Post();
    }
    std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TDataTable services{"cdsServices"};
};

} // namespace

TEST_F(ReportFormatsTest, EachNameChoosesItsRowAndItsWriter) {
    struct TCase {
        std::string_view name;
        std::string_view listText;
        std::string_view extension;
        std::string_view filter;
        std::string_view fileStart; // what the format's writer puts first
    };
    const TCase cases[] = {
        {TReportFormats::kText, "txt (ASCII text)", ".txt", "Text Files (*.txt)|*.TXT",
         "Services\r\n"},
        {TReportFormats::kHtml, "html (HyperText Markup Language)", ".html",
         "Html Files (*.html)|*.HTML", "<HTML>"},
        {TReportFormats::kWorkbook, "xlsx (Excel workbook)", ".xlsx", "Excel Files (*.xlsx)|*.XLSX",
         "PK\x03\x04"},
    };
    // Stops the test when a format is added without a matching case here.
    ASSERT_EQ(TReportFormats::All().size(), std::size(cases)) << "a format without a case";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TReportFormat& format = TReportFormats::Named(c.name);
        EXPECT_EQ(format.name, c.name);
        EXPECT_EQ(format.listText, c.listText);
        EXPECT_EQ(format.extension, c.extension);
        EXPECT_EQ(format.filter, c.filter);
        const std::filesystem::path file = dir_ / ("report" + std::string(c.extension));
        // One grid under the "Services" header line, written to a file named after the format's
        // extension in the test's folder.
        ASSERT_TRUE(format.write({{&services, "dbGrid", 0, true}}, {{}, {"Services"}}, nullptr,
                                 false, file.string()));
        // Comparing only the start is enough to tell the writers apart: CRLF text, an HTML tag or
        // a zip signature.
        EXPECT_EQ(Read(file).substr(0, c.fileStart.size()), c.fileStart);
    }
}

TEST_F(ReportFormatsTest, AnUnknownNameIsTextAndTheListsOfferWhatCanBeWritten) {
    // An unlisted name and an empty one both give the text format.
    EXPECT_EQ(TReportFormats::Named("xls").name, TReportFormats::kText);
    EXPECT_EQ(TReportFormats::Named("").name, TReportFormats::kText);
    std::vector<std::string_view> offered;
    for (const TReportFormat* format : TReportFormats::Offered()) {
        offered.push_back(format->name);
    }
    // Workbooks are written by the program itself, so every format is offered.
    EXPECT_EQ(offered, (std::vector<std::string_view>{TReportFormats::kText, TReportFormats::kHtml,
                                                      TReportFormats::kWorkbook}));
}
