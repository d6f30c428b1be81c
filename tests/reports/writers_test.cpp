/*
 * Checks the text, HTML and workbook writers by writing the services table, or a processes table
 * holding modified rows, into the test's folder and reading the bytes back. Tests reach the
 * writers through their Export functions, which write a file and report failures through the
 * fixture's ui. Others use lower-level pieces: WriteGridText, WriteGridSheet, TWorkbook and
 * TLinesFile. After writing, many tests call TemporaryFiles to require that no ".tmp" file is
 * left. Tests that append to workbooks call CloseWorkbooks, so no workbook stays held.
 */
#include "../support/app_fixture.h"
#include "../support/item_ids.h"
#include "../support/zip_reader.h"
#include "model/data_module.h"
#include "reports/excel_utilities.h"
#include "reports/excel_writer.h"
#include "reports/html_writer.h"
#include "reports/text_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace driftscope;

namespace {

class WritersTest : public test_support::TAppTest {
protected:
    // Clears the index so rows stay in the order AddService appends them.
    void SetUp() override {
        TAppTest::SetUp();
        DefineGeneralLayout(idServices, services);
        services.SetIndexFieldNames("");
    }
    // Appends and posts one row; fields not set here, such as State, stay empty.
    void AddService(const char* service, const char* name, const char* image, const char* type) {
        services.Append();
        services.SetAsString("service", service);
        services.SetAsString("name", name);
        services.SetAsString("imagePath", image);
        services.SetAsString("type", type);
        services.Post();
    }
    std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The writers' temporary files left in the test's folder.
    std::vector<std::string> TemporaryFiles() {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp") != std::string::npos) {
                left.push_back(name);
            }
        }
        return left;
    }

    TDataTable services{"cdsServices"};
};

} // namespace

// Empty values give nothing between the delimiters. A field is quoted when it holds the delimiter,
// a quote, CR or LF, and the header lines follow the same rule.
TEST_F(WritersTest, DelimitedTextQuotesFieldsHoldingTheDelimiterAQuoteOrALineBreak) {
    AddService("", "b", "", "");
    AddService("a,b", "say \"hi\"", "x", "y");
    AddService("q", "a,\"b\"", "l1\nl2", "r\r");
    TLines out;
    const TLines header{"Services", "Current, now"};
    ASSERT_TRUE(TTextWriter::WriteGridText(out, {&services, "dbGrid", 0, true}, nullptr, &header,
                                           ',', true));
    // The first row shows an empty first value, and the last row keeps an LF and a CR inside their
    // quotes. Each row ends with a comma before the empty State column.
    EXPECT_EQ(out, (TLines{"Services", "\"Current, now\"", "", "Service,Name,Image Path,Type,State",
                           ",b,,,", "\"a,b\",\"say \"\"hi\"\"\",x,y,",
                           "q,\"a,\"\"b\"\"\",\"l1\nl2\",\"r\r\","}))
        << "a quoted field doubles its own quotes";
}

TEST_F(WritersTest, TextFilesAppendBelowARuleOfHyphens) {
    AddService("cron", "Cron", "/usr/sbin/cron", "Own");
    const auto file = (dir_ / "report.txt").string();
    ASSERT_TRUE(TTextWriter::ExportText({{&services, "dbGrid", 0, true}}, {{}, {"Services"}},
                                        nullptr, true, file));
    ASSERT_TRUE(TTextWriter::ExportText({{&services, "dbGrid", 0, true}}, {{}, {"Services"}},
                                        nullptr, true, file));
    const std::string text = Read(file);
    // rfind with position 0 asks whether the text starts with the string; the first part has no
    // rule before it.
    EXPECT_EQ(text.rfind("Services\r\n\r\nService\tName", 0), 0u);
    // The second part follows the first after a line of exactly 60 hyphens and two empty lines;
    // the search for 61 hyphens below rules out a longer run.
    EXPECT_NE(text.find("\r\n" + std::string(60, '-') + "\r\n\r\n\r\nServices\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find(std::string(61, '-')), std::string::npos);
}

TEST_F(WritersTest, HtmlEscapesMachineTextDeclaresUtf8AndAppendsOnce) {
    AddService("evil", "<script>alert(1)</script>", "C:\\a&b", "<unknown>");
    const auto file = (dir_ / "report.html").string();
    const std::vector<TLines> headers{{"Baseline Comparison Report", " Comparison type: Services"},
                                      {"Items <Added>"}};
    // Append mode on a file that does not exist yet still writes a whole page.
    ASSERT_TRUE(THtmlWriter::ExportHtml({{&services, "dbGridAdded", 2, true}}, headers, nullptr,
                                        true, file));
    std::string page = Read(file);
    // The title comes from the first line of the first header.
    EXPECT_EQ(page.rfind("<HTML>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                         "charset=utf-8\">\r\n<TITLE>Baseline Comparison Report</TITLE>\r\n",
                         0),
              0u);
    // In cell text and header lines, <, > and & become entities, so no tag from the data reaches
    // the page.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&lt;unknown&gt;"), std::string::npos);
    EXPECT_NE(page.find("C:\\a&amp;b"), std::string::npos);
    EXPECT_NE(page.find("Items &lt;Added&gt;"), std::string::npos);
    ASSERT_TRUE(THtmlWriter::ExportHtml({{&services, "dbGridAdded", 2, true}}, headers, nullptr,
                                        true, file));
    page = Read(file);
    // "</HTML>\r\n" is 9 bytes, so the only closing tag must end the file; the appended part went
    // in before it.
    EXPECT_EQ(page.find("</HTML>"), page.size() - 9) << "one closing tag, at the very end";
    // Appended parts are divided by a rule and two line breaks.
    EXPECT_NE(page.find("<HR>\r\n<BR>\r\n<BR>"), std::string::npos);
    EXPECT_EQ(page.find("<TITLE>", page.find("<TITLE>") + 1), std::string::npos)
        << "an appended part adds no second title";

    // Without a header line the file names the page; its text is escaped like any other.
    const auto untitled = (dir_ / "a&b.html").string();
    // No header lines at all.
    ASSERT_TRUE(THtmlWriter::ExportHtml({{&services, "dbGridAdded", 2, true}}, {}, nullptr, false,
                                        untitled));
    // The title is the file name without its extension, escaped, so a&b becomes a&amp;b.
    EXPECT_NE(Read(untitled).find("<TITLE>a&amp;b</TITLE>"), std::string::npos);
}

TEST_F(WritersTest, ModifiedCellsTakeTheModifiedColourAndBaselineGridsNoIcons) {
    TDataTable modified("cdsModified");
    DefineGeneralLayout(idProcesses, modified);
    modified.SetIndexFieldNames("");
    // Image index 5, which gives the picture 5.jpg below.
    modified.AppendRow({5, false, std::string("location"), std::string("bash"),
                        std::string("/bin/bash"), std::string("Current")});
    const auto file = (dir_ / "modified.html").string();
    options.iconsEnabled = true;
    ASSERT_TRUE(THtmlWriter::ExportHtml({{&modified, "dbGridModified", 2, true}}, {{}, {"M"}},
                                        nullptr, false, file));
    const std::string page = Read(file);
    // The file cell is expected in red and the name cell in black.
    const std::string red = "color:#ff0000\">/bin/bash</TD>";
    EXPECT_NE(page.find(red), std::string::npos);
    EXPECT_NE(page.find("color:#000000\">"), std::string::npos) << "the unchanged name";
    EXPECT_NE(page.find("<IMG SRC=\""), std::string::npos);
    // Icons are written as pictures into a folder named after the page plus "_images", one file
    // per image index.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "modified.html_images" / "5.jpg"));

    const auto baselineFile = (dir_ / "baseline.html").string();
    // The same table under the baseline grid gets no pictures, although icons are on.
    ASSERT_TRUE(THtmlWriter::ExportHtml({{&modified, "dbGridBaseline", 1, true}}, {{}, {"B"}},
                                        nullptr, false, baselineFile));
    EXPECT_EQ(Read(baselineFile).find("<IMG"), std::string::npos);
}

TEST_F(WritersTest, WorkbooksAreWrittenWholeAndNamedSafely) {
    AddService("cron", "Cron", "/usr/sbin/cron", "Own");
    const auto file = (dir_ / "report.xlsx").string();
    ASSERT_TRUE(TExcelWriter::ExportExcel(
        {{&services, "dbGridAdded", 2, true}},
        {{"Baseline Comparison Report", " Comparison type: x"}, {"Items Added"}}, nullptr, false,
        file));
    const std::string bytes = Read(file);
    // A workbook is a zip package.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4)) << "a zip package";
    EXPECT_NE(bytes.find("xl/worksheets/sheet1.xml"), std::string::npos);
    // The workbook is written whole, and no temporary file is left.
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(TExcelWriter::SheetName("a:b\\c/d?e*f[g]h"), "abcdefgh");
    EXPECT_EQ(TExcelWriter::SheetName(std::string(40, 'x')).size(), 31u);
    EXPECT_EQ(TExcelWriter::ColumnLetter(1), "A");
    EXPECT_EQ(TExcelWriter::ColumnLetter(26), "Z");
    // Columns count from 1 and go on past Z with two letters: 27 is AA, so 28 is AB.
    EXPECT_EQ(TExcelWriter::ColumnLetter(28), "AB");
    // A file sits where the target folder should be, so the path beneath it cannot be created; the
    // export fails and reports one error.
    std::ofstream(dir_ / "blocker") << "a file, not a folder";
    EXPECT_FALSE(TExcelWriter::ExportExcel({{&services, "dbGrid", 0, true}}, {}, nullptr, false,
                                           (dir_ / "blocker" / "x.xlsx").string()));
    EXPECT_EQ(ui.errors.size(), 1u);
}

TEST_F(WritersTest, WorkbookPicturesAreStoredOnceAndEveryPartIsDeclared) {
    // Two files with the same picture, one with another, one that is not a picture.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "one picture";
    std::ofstream(dir_ / "a.jpg", std::ios::binary) << jpeg;
    std::ofstream(dir_ / "b.jpg", std::ios::binary) << jpeg;
    std::ofstream(dir_ / "c.jpg", std::ios::binary) << std::string("\xFF\xD8\xFF\xE1", 4) + "x";
    std::ofstream(dir_ / "text.jpg") << "not a picture";
    TWorkbook book;
    TWorksheet& sheet = book.AddWorksheet();
    // The &, < and > check escaping in workbook.xml.
    sheet.SetName("Pictures & <more>");
    for (int row = 1; row <= 4; ++row) {
        // The leading space checks that shared strings keep it.
        sheet.SetValue(row, 1, " padded " + std::to_string(row));
    }
    sheet.AddPicture(1, 1, (dir_ / "a.jpg").string(), 2, 11, 11);
    sheet.AddPicture(2, 1, (dir_ / "b.jpg").string(), 2, 11, 11);
    sheet.AddPicture(3, 1, (dir_ / "c.jpg").string(), 2, 11, 11);
    sheet.AddPicture(4, 1, (dir_ / "text.jpg").string(), 2, 11, 11);
    book.AddWorksheet().SetValue(2, 3, "second");
    const auto file = (dir_ / "pictures.xlsx").string();
    book.Save(file);

    const auto parts = test_support::ReadZip(file);
    ASSERT_FALSE(parts.empty());
    std::vector<std::string> media;
    for (const auto& [name, content] : parts) {
        if (name.rfind("xl/media/", 0) == 0) {
            media.push_back(content);
        }
    }
    // a.jpg and b.jpg share one media part.
    EXPECT_EQ(media.size(), 2u) << "equal pictures stored once";
    const std::string& drawing = parts.at("xl/drawings/drawing1.xml");
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    // Three anchors for the three pictures; text.jpg gets none.
    EXPECT_EQ(count(drawing, "<xdr:oneCellAnchor>"), 3u) << "the text file is left out";
    // rId1 is the shared picture used twice and rId2 is c.jpg.
    EXPECT_EQ(count(drawing, "r:embed=\"rId1\""), 2u);
    EXPECT_EQ(count(drawing, "r:embed=\"rId2\""), 1u);
    EXPECT_NE(drawing.find("<xdr:row>2</xdr:row><xdr:rowOff>19050</xdr:rowOff>"),
              std::string::npos);
    EXPECT_NE(parts.at("xl/worksheets/sheet1.xml").find("<drawing r:id=\"rId1\"/>"),
              std::string::npos);
    // The second sheet has no pictures, so it has no drawing part. Its only value, at row 2 and
    // column 3, gives the dimension C2.
    EXPECT_EQ(parts.count("xl/drawings/drawing2.xml"), 0u) << "the second sheet has none";
    EXPECT_NE(parts.at("xl/worksheets/sheet2.xml").find("<dimension ref=\"C2\"/>"),
              std::string::npos);
    EXPECT_NE(
        parts.at("xl/sharedStrings.xml").find("<si><t xml:space=\"preserve\"> padded 1</t></si>"),
        std::string::npos);
    EXPECT_NE(parts.at("xl/workbook.xml").find("name=\"Pictures &amp; &lt;more&gt;\""),
              std::string::npos);
    // Every XML part but the relationships has its content type.
    const std::string& types = parts.at("[Content_Types].xml");
    // Relationship parts end in ".rels", so the ".xml" test skips them; the content types part
    // does not list itself.
    for (const auto& [name, content] : parts) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 &&
            name != "[Content_Types].xml") {
            EXPECT_NE(types.find("PartName=\"/" + name + "\""), std::string::npos) << name;
        }
    }
    // A file that is not a picture is left out without an error.
    EXPECT_EQ(ui.errors.size(), 0u);
}

TEST_F(WritersTest, WorkbooksInAppendModeGainASheetPerExportAndSaveEachTime) {
    AddService("cron", "Cron", "/usr/sbin/cron", "Own");
    const auto file = (dir_ / "merged.xlsx").string();
    const auto report = [](const char* item) {
        return std::vector<TLines>{
            {"Baseline Comparison Report", std::string(" Comparison type: ") + item},
            {"Items Added Since Baseline  (1)"}};
    };
    // Append mode keeps the workbook held in this run, which IsExcelRunning reports, and still
    // saves the file after each export.
    ASSERT_TRUE(TExcelWriter::ExportExcel({{&services, "dbGridAdded", 2}}, report("Services"),
                                          nullptr, true, file));
    EXPECT_TRUE(TExcelUtilities::IsExcelRunning());
    auto parts = test_support::ReadZip(file);
    EXPECT_NE(parts["xl/workbook.xml"].find("name=\"Services\""), std::string::npos);
    // The sheet takes its name from the comparison type, with the slash dropped as SheetName does.
    ASSERT_TRUE(TExcelWriter::ExportExcel({{&services, "dbGridAdded", 2}}, report("Run/Key"),
                                          nullptr, true, file));
    parts = test_support::ReadZip(file);
    const std::string& book = parts["xl/workbook.xml"];
    EXPECT_LT(book.find("name=\"Services\""), book.find("name=\"RunKey\""))
        << "one sheet per export, in order, named after the item";
    EXPECT_EQ(parts.count("xl/worksheets/sheet2.xml"), 1u);
    // The second sheet holds the row as well.
    EXPECT_NE(test_support::SheetTexts(parts, 2).find("/usr/sbin/cron"), std::string::npos);

    // A workbook this run does not hold is never replaced by an append.
    TExcelUtilities::CloseWorkbooks();
    // The bytes are kept to compare after the refused append.
    const std::string before = Read(file);
    EXPECT_FALSE(TExcelWriter::ExportExcel({{&services, "dbGridAdded", 2}}, report("Hosts"),
                                           nullptr, true, file));
    // The refused append leaves the file as it was and reports one error.
    EXPECT_EQ(Read(file), before);
    EXPECT_EQ(ui.errors.size(), 1u);
}

TEST_F(WritersTest, WorkbookCellsTakeTheRowsLookAndRangesFormatOnlyWhenValid) {
    TDataTable modified("cdsModified");
    DefineGeneralLayout(idProcesses, modified);
    modified.SetIndexFieldNames("");
    modified.AppendRow({5, false, std::string("location"), std::string("bash"),
                        std::string("/bin/bash"), std::string("Current")});
    modified.AppendRow({5, true, std::string("location"), std::string("bash"),
                        std::string("/usr/bin/bash"), std::string("Baseline")});
    TWorkbook book;
    TWorksheet& sheet = book.AddWorksheet();
    const TLines header{"Items Modified Since Baseline  (1)"};
    // Starts at row 1 and returns the row after the last one written.
    const int next = TExcelWriter::WriteGridSheet(sheet, 1, nullptr, (dir_ / "m.xlsx").string(),
                                                  &header, true, {&modified, "dbGridModified", 2});
    // Row 1 is the header, row 2 the titles, rows 3 and 4 the data and row 5 empty, so 6 comes
    // next.
    EXPECT_EQ(next, 6) << "header, titles, two rows, one empty row";
    EXPECT_EQ(sheet.Value(2, 1), "Name");
    EXPECT_TRUE(sheet.Look(2, 1).bold) << "titles are bold";
    const TTheme& theme = options.themeData;
    EXPECT_EQ(sheet.Value(3, 2), "/bin/bash");
    // Column 2 is the file, in the modified colour on both rows; column 1 is the name, in the
    // current colours on the first row.
    EXPECT_EQ(sheet.Look(3, 2).fontColor, theme.modifiedItemColor);
    EXPECT_EQ(sheet.Look(3, 1).fontColor, theme.currentViewFontColor);
    EXPECT_EQ(sheet.Look(3, 1).background, theme.currentViewColor);
    EXPECT_EQ(sheet.Look(4, 2).fontColor, theme.modifiedItemColor);
    // The second row gets the baseline background while its file keeps the modified colour.
    EXPECT_EQ(sheet.Look(4, 1).background, theme.baselineViewColor);
    for (const int row : {3, 4}) {
        EXPECT_EQ(sheet.Look(row, 2).size, theme.currentViewFont.size) << "the theme's points";
        EXPECT_EQ(sheet.Look(row, 2).face, theme.currentViewFont.face);
        EXPECT_EQ(sheet.Value(row, 1), "bash") << "the exact name, an indent before it";
        // The indent is a cell property, so the name text itself stays unpadded.
        EXPECT_GT(sheet.Look(row, 1).indent, 0);
        EXPECT_EQ(sheet.Look(row, 2).indent, 0);
    }

    TExcelFormatSettings settings;
    settings.firstRow = 7;
    // A last row before the first row is an empty range.
    settings.lastRow = 6; // before the first: nothing happens
    settings.firstColumn = 1;
    settings.lastColumn = 1;
    settings.fontColor = 0x0000FF;
    TExcelUtilities::FormatRange(sheet, settings);
    EXPECT_EQ(sheet.Look(7, 1), TCellLook());
    // FormatRange clears the request even when it formatted nothing, so the next call starts from
    // a clean request.
    EXPECT_EQ(settings.fontColor, 0u) << "a request is reset after use";
    settings.firstRow = settings.lastRow = 7;
    settings.firstColumn = 1;
    settings.lastColumn = 2;
    settings.forceBold = true;
    TExcelUtilities::FormatRange(sheet, settings);
    EXPECT_TRUE(sheet.Look(7, 2).bold);
    // The range formatted here also gets the Tahoma face.
    EXPECT_EQ(sheet.Look(7, 2).face, "Tahoma");
}

TEST_F(WritersTest, TwoWritersOfOneFileEachWriteATemporaryFileOfTheirOwn) {
    const auto file = (dir_ / "ProcessesComparison.txt").string();
    {
        // Both writers open the same file before either commits.
        TLinesFile first(file);
        TLinesFile second(file);
        first.Add("first");
        second.Add("second");
        first.Commit();
        // Nothing reaches the file before Commit, and Commit replaces the whole file.
        EXPECT_EQ(Read(file), "first\r\n");
        second.Commit();
    }
    EXPECT_EQ(Read(file), "second\r\n") << "the last one to finish replaces the file";
    {
        // Destroyed without Commit.
        TLinesFile dropped(file);
        dropped.Add("never committed");
    }
    // The file is unchanged, and the dropped writer's temporary file is gone.
    EXPECT_EQ(Read(file), "second\r\n");
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(WritersTest, EveryWriterLeavesTheTemporaryFilesOfOthersAlone) {
    // Another writer of the same report, busy under the names writers used to share.
    AddService("cron", "Cron", "/usr/sbin/cron", "Own");
    using TExport = bool (*)(const std::vector<TGridView>&, const std::vector<TLines>&, TProgress*,
                             bool, const std::string&);
    const struct {
        const char* file;
        TExport write;
        const char* written; // what the file then holds
    } writers[] = {{"report.txt", &TTextWriter::ExportText, "cron"},
                   {"report.html", &THtmlWriter::ExportHtml, "cron"},
                   {"report.xlsx", &TExcelWriter::ExportExcel, "PK"}};
    // Files named "<report>.tmp" and "<report>.tmp.xlsx" stand for another writer's work in
    // progress; each writer must use other names and leave these alone.
    const std::string busy = "another writer's part";
    for (const auto& writer : writers) {
        for (const bool append : {false, true}) {
            const std::string file = (dir_ / writer.file).string();
            // Removed first so append mode also starts from no file.
            std::filesystem::remove(file);
            for (const std::string& other : {file + ".tmp", file + ".tmp.xlsx"}) {
                std::ofstream(other, std::ios::binary) << busy;
            }
            EXPECT_TRUE(writer.write(
                {{&services, "dbGridAdded", 2}},
                {{"Baseline Comparison Report", " Comparison type: x"}, {"Items Added"}}, nullptr,
                append, file))
                << writer.file << append;
            EXPECT_NE(Read(file).find(writer.written), std::string::npos) << writer.file << append;
            for (const std::string& other : {file + ".tmp", file + ".tmp.xlsx"}) {
                EXPECT_EQ(Read(other), busy) << other << append;
                // Removed so that TemporaryFiles below sees only what the writer itself left.
                std::filesystem::remove(other);
            }
            EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{}) << writer.file << append;
        }
    }
    // Releases the workbooks held by the append exports.
    TExcelUtilities::CloseWorkbooks();
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(WritersTest, ADelimiterThatCannotDelimitTextIsRefusedAndWritesNothing) {
    // Printable characters are allowed, a letter and a space included.
    for (const char fine : {'\t', ',', '|', ';', ' ', 'a'}) {
        EXPECT_EQ(TTextWriter::DelimiterProblem(fine), "") << int(fine);
    }
    AddService("a,b", "say \"hi\"", "l1\nl2", "y");
    const auto file = dir_ / "report.txt";
    // A report already in place.
    std::ofstream(file, std::ios::binary) << "the report before";
    const struct {
        char delimiter;
        const char* named;
    } cases[] = {{'"', "a double quote"},
                 {'\r', "a carriage return"},
                 {'\n', "a line feed"},
                 {'\0', "a null character"},
                 {'\xC3', "a character beyond ASCII"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TTextWriter::DelimiterProblem(c.delimiter),
                  std::string("The delimiter cannot be ") + c.named +
                      ": text written with it could not be read back.");
        ui.errors.clear();
        options.outputDelimiter = c.delimiter;
        // Both modes refuse before touching the file, so its bytes stay as before and each call
        // adds one error, two in all.
        for (const bool append : {false, true}) {
            EXPECT_FALSE(TTextWriter::ExportText({{&services, "dbGrid", 0}}, {{}, {"Services"}},
                                                 nullptr, append, file.string()))
                << c.named;
        }
        EXPECT_EQ(Read(file), "the report before") << c.named;
        ASSERT_EQ(ui.errors.size(), 2u) << c.named;
        // The message names the file, the reason and where to choose another delimiter.
        EXPECT_NE(ui.errors[0].message.find("Unable to write " + file.string() +
                                            ". The delimiter cannot be " + c.named),
                  std::string::npos)
            << ui.errors[0].message;
        EXPECT_NE(ui.errors[0].message.find("Choose another delimiter in Options."),
                  std::string::npos);

        TLines lines;
        // The lower-level call refuses as well and adds no line.
        EXPECT_FALSE(TTextWriter::WriteGridText(lines, {&services, "dbGrid", 0}, nullptr, nullptr,
                                                c.delimiter, true));
        EXPECT_TRUE(lines.empty()) << "no line of unreadable text";
    }
    // Refusals leave no temporary file behind.
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(WritersTest, WorkbookTextsAreSharedStringsEscapedForEveryReader) {
    TWorkbook book;
    TWorksheet& sheet = book.AddWorksheet();
    const std::vector<std::string> texts{"Running", "a\rb",        "_x0041_", "_X0041_",
                                         "tab\tin", "bell\x07",    "Running", "trailing\r",
                                         "_x005F_", "x_X00e9_\x01"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        sheet.SetValue(static_cast<int>(i) + 1, 1, texts[i]);
    }
    book.AddWorksheet().SetValue(1, 2, "Running");
    const auto file = (dir_ / "texts.xlsx").string();
    book.Save(file);
    const auto parts = test_support::ReadZip(file);
    ASSERT_FALSE(parts.empty());
    for (const char* sheetPart : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
        // Every text is a shared string; none is written inline.
        EXPECT_EQ(parts.at(sheetPart).find("inlineStr"), std::string::npos) << sheetPart;
    }
    // Per the expected texts, CR becomes &#13;. Text shaped like _xHHHH_, with either case of x,
    // gets its leading underscore written as _x005F_. Control characters other than tab become
    // _xHHHH_, and tab stays as it is.
    EXPECT_EQ(test_support::SheetTexts(parts, 1),
              "Running\na&#13;b\n_x005F_x0041_\n_x005F_X0041_\ntab\tin\nbell_x0007_\nRunning\n"
              "trailing&#13;\n_x005F_x005F_\nx_x005F_X00e9__x0001_\n");
    EXPECT_EQ(test_support::SheetTexts(parts, 2), "Running\n");
    const std::string& strings = parts.at("xl/sharedStrings.xml");
    // 11 texts in all, ten on the first sheet and one on the second; 9 are distinct because
    // "Running" appears three times.
    EXPECT_NE(strings.find("count=\"11\" uniqueCount=\"9\""), std::string::npos)
        << "each distinct text once, across the sheets";
    // A trailing CR is kept as &#13; and the space is preserved.
    EXPECT_NE(strings.find("<si><t xml:space=\"preserve\">trailing&#13;</t></si>"),
              std::string::npos);
    // The workbook's relationships link the shared strings part.
    EXPECT_NE(parts.at("xl/_rels/workbook.xml.rels").find("Target=\"sharedStrings.xml\""),
              std::string::npos);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}
