#include "model/data_packet.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace driftscope;
using driftscope::test_support::MakeAllKindsTable;
using driftscope::test_support::MakeField;

namespace {

class DataPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("driftscope_packet_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

std::string Header(const std::string& fields) {
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
           "<FIELDS>" +
           fields + "</FIELDS><PARAMS/></METADATA>";
}

const std::string kFields = "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"20\"/>"
                            "<FIELD attrname=\"size\" fieldtype=\"i4\"/>"
                            "<FIELD attrname=\"when\" fieldtype=\"dateTime\"/>"
                            "<FIELD attrname=\"ratio\" fieldtype=\"r8\"/>"
                            "<FIELD attrname=\"flag\" fieldtype=\"boolean\"/>";

// The table a packet is loaded into: an earlier definition of a field with display properties
// of its own, and an order, as a baseline table has before its file is read.
TDataTable MakeTarget() {
    TDataTable t("cdsTarget");
    TFieldDef name = MakeField("name", TFieldKind::String, 20);
    name.displayLabel = "Name";
    name.displayWidth = 150;
    t.AddField(name);
    t.SetIndexFieldNames("name");
    t.Open();
    return t;
}

} // namespace

TEST_F(DataPacketTest, RoundTripKeepsFieldsNullsEmptiesAndExactValues) {
    TDataTable t = MakeAllKindsTable();
    t.Field(0).displayLabel = "Text & more";
    t.Field(4).displayFormat = "0.00";
    const double when = *TDateTimeUtilities::TryEncode({2031, 7, 1, 23, 59, 58, 999});
    t.AppendRow({std::string("a<b>\"c\""), 2147483647, true, when, 0.1 + 0.2});
    t.AppendRow({std::string(""), -2147483647 - 1, false, 36526.0, -1e-300});
    t.AppendRow({TFieldValue{}, TFieldValue{}, TFieldValue{}, TFieldValue{}, TFieldValue{}});
    const auto path = dir_ / "Sample_46000.5.xml";
    TDataPacket::SaveToFile(t, path);

    TDataTable back("cdsBack");
    TDataPacket::LoadFromFile(back, path);
    ASSERT_EQ(back.FieldCount(), t.FieldCount());
    for (int f = 0; f < t.FieldCount(); ++f) {
        EXPECT_EQ(back.Field(f).name, t.Field(f).name);
        EXPECT_EQ(back.Field(f).kind, t.Field(f).kind);
        EXPECT_EQ(back.Field(f).size, t.Field(f).size);
        EXPECT_EQ(back.Field(f).displayLabel, t.Field(f).displayLabel);
        EXPECT_EQ(back.Field(f).displayFormat, t.Field(f).displayFormat);
    }
    ASSERT_EQ(back.RecordCount(), 3);
    back.First();
    t.First();
    for (int r = 0; r < 3; ++r, back.Next(), t.Next()) {
        for (int f = 0; f < t.FieldCount(); ++f) {
            EXPECT_EQ(back.Value(f), t.Value(f)) << "row " << r << " field " << f;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Sample_46000.5.xml.tmp"));
}

TEST_F(DataPacketTest, WritesTheFixedLayoutAndEscapeTable) {
    TDataTable t("cdsEscape");
    TFieldDef name = MakeField("name", TFieldKind::String, 100);
    t.AddField(name);
    t.AddField(MakeField("flag", TFieldKind::Boolean));
    t.AddField(MakeField("day", TFieldKind::DateTime));
    t.Open();
    t.AppendRow({std::string("<>\"&'\r\n\t\\x"), false,
                 *TDateTimeUtilities::TryEncode({2024, 1, 2, 0, 0, 0, 0})});
    const std::string xml = TDataPacket::SaveToString(t);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" standalone=\"yes\"?>", 0), 0u);
    EXPECT_NE(xml.find("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"name\" "
                       "fieldtype=\"string\" WIDTH=\"100\""),
              std::string::npos);
    EXPECT_NE(xml.find("fieldtype=\"boolean\""), std::string::npos);
    EXPECT_NE(xml.find("</FIELDS><PARAMS/></METADATA><ROWDATA>"), std::string::npos);
    EXPECT_NE(xml.find("<ROW name=\"&lt;&gt;&quot;&amp;&apos;&#013;&#010;&#009;&#092;x\" "
                       "flag=\"FALSE\" day=\"20240102\"/>"),
              std::string::npos);

    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, xml, "escape");
    back.First();
    EXPECT_EQ(back.AsString(0), "<>\"&'\r\n\t\\x");
}

TEST_F(DataPacketTest, TextXmlCannotCarryIsReplacedSoTheFileStaysReadable) {
    TDataTable t("cdsOdd");
    t.AddField(MakeField("name", TFieldKind::String, 260));
    t.Open();
    t.AppendRow({std::string("bell\x07 bad\xff utf\xc3 ok é \xef\xbf\xbe")});
    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, TDataPacket::SaveToString(t), "odd");
    back.First();
    EXPECT_EQ(back.AsString(0),
              "bell\xEF\xBF\xBD bad\xEF\xBF\xBD utf\xEF\xBF\xBD ok é \xEF\xBF\xBD");
}

TEST_F(DataPacketTest, CollectedTextHasOneFormInTheTableTheFileAndBack) {
    TDataTable t("cdsCollected");
    t.AddField(MakeField("name", TFieldKind::String, 20));
    t.Open();
    const std::string latin1 = "caf\xE9 bell\x07";
    t.Append();
    t.SetAsString(0, latin1);
    t.Post();
    t.First();
    const std::string stored = t.AsString(0);
    EXPECT_EQ(stored, "caf\\x{E9} bell\\x{07}");
    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, TDataPacket::SaveToString(t), "collected");
    back.First();
    EXPECT_EQ(back.AsString(0), stored) << "what was compared is what was kept";
}

TEST_F(DataPacketTest, LargeIntegersTravelAsI8AndOlderI4FilesStillRead) {
    TDataTable t("cdsSizes");
    t.AddField(MakeField("size", TFieldKind::LargeInt));
    t.Open();
    const std::int64_t big = 4294967301; // 4 GiB and 5 bytes: 5 once wrapped to 32 bits
    t.AppendRow({big});
    t.AppendRow({std::numeric_limits<std::int64_t>::min()});
    const std::string xml = TDataPacket::SaveToString(t);
    EXPECT_NE(xml.find("fieldtype=\"i8\""), std::string::npos);
    EXPECT_NE(xml.find("size=\"4294967301\""), std::string::npos);
    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, xml, "sizes");
    back.First();
    EXPECT_EQ(back.Field(0).kind, TFieldKind::LargeInt);
    EXPECT_EQ(back.Value(0), TFieldValue(big));
    EXPECT_EQ(back.AsString(0), "4294967301");
    back.Next();
    EXPECT_EQ(back.AsString(0), "-9223372036854775808");

    TDataTable old("cdsOld");
    TDataPacket::LoadFromString(
        old, Header(kFields) + "<ROWDATA><ROW name=\"a\" size=\"5\"/></ROWDATA></DATAPACKET>",
        "older");
    old.First();
    EXPECT_EQ(old.Field(1).kind, TFieldKind::Integer);
    EXPECT_EQ(old.AsString(1), "5");
    EXPECT_THROW(
        TDataPacket::LoadFromString(
            back, xml.substr(0, xml.find("4294967301")) + "12x\"/></ROWDATA></DATAPACKET>", "bad"),
        EDataPacketError);
}

TEST_F(DataPacketTest, BadInputIsRejectedWithANamedFaultAndAnEmptyTable) {
    struct Case {
        const char* label;
        std::string text;
        const char* expected;
    };
    const std::string row = "<ROWDATA><ROW name=\"x\" size=\"1\"/></ROWDATA></DATAPACKET>";
    const Case cases[] = {
        {"truncated", Header(kFields) + "<ROWDATA><ROW name=\"x\"", "line"},
        {"empty", "", "no element found"},
        {"not a packet", "<?xml version=\"1.0\"?><html><body/></html>", "not a data packet"},
        {"unknown type",
         Header("<FIELD attrname=\"x\" fieldtype=\"blob\"/>") + "<ROWDATA/></DATAPACKET>",
         "unknown type 'blob'"},
        {"no width", Header("<FIELD attrname=\"x\" fieldtype=\"string\"/>") + "</DATAPACKET>",
         "WIDTH"},
        {"bad field name",
         Header("<FIELD attrname=\"a b\" fieldtype=\"i4\"/>") + "<ROWDATA/></DATAPACKET>",
         "'a b' is not a valid field name"},
        {"stray attribute",
         Header(kFields) + "<ROWDATA><ROW name=\"x\" colour=\"red\"/></ROWDATA></DATAPACKET>",
         "'colour' names no field"},
        {"bad integer", Header(kFields) + "<ROWDATA><ROW size=\"12kb\"/></ROWDATA></DATAPACKET>",
         "'12kb' in field 'size' is not an integer"},
        {"integer overflow",
         Header(kFields) + "<ROWDATA><ROW size=\"4294967296\"/></ROWDATA></DATAPACKET>",
         "not an integer"},
        {"bad float", Header(kFields) + "<ROWDATA><ROW ratio=\"1,5\"/></ROWDATA></DATAPACKET>",
         "not a number"},
        {"bad date", Header(kFields) + "<ROWDATA><ROW when=\"20240230\"/></ROWDATA></DATAPACKET>",
         "not a date-time"},
        {"bad boolean", Header(kFields) + "<ROWDATA><ROW flag=\"yes\"/></ROWDATA></DATAPACKET>",
         "not a boolean"},
        {"doctype", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + Header(kFields) + row, "document type"},
        // Row data that holds anything but rows has lost rows: read leniently, they would
        // come back as added.
        {"a row replaced by another element",
         Header(kFields) + "<ROWDATA><ROW name=\"x\"/><ITEM name=\"y\"/></ROWDATA></DATAPACKET>",
         "an element <ITEM> in the row data"},
        {"a row inside a row",
         Header(kFields) +
             "<ROWDATA><ROW name=\"x\"><ROW name=\"y\"/></ROW></ROWDATA></DATAPACKET>",
         "an element <ROW> in the row data"},
        {"an element inside a row",
         Header(kFields) + "<ROWDATA><ROW name=\"x\"><b/></ROW></ROWDATA></DATAPACKET>",
         "an element <b> in the row data"},
        {"a row replaced by text",
         Header(kFields) + "<ROWDATA><ROW name=\"x\"/>\n y \n</ROWDATA></DATAPACKET>",
         "text in the row data"},
        {"a row hidden in CDATA",
         Header(kFields) +
             "<ROWDATA><![CDATA[<ROW name=\"y\"/>]]><ROW name=\"x\"/></ROWDATA></DATAPACKET>",
         "text in the row data"},
        {"a row after the row data",
         Header(kFields) + "<ROWDATA><ROW name=\"x\"/></ROWDATA><ROW name=\"y\"/></DATAPACKET>",
         "a row outside the row data"},
    };
    for (const Case& c : cases) {
        TDataTable target("cdsTarget");
        target.AddField(MakeField("old", TFieldKind::String, 5));
        target.Open();
        target.AppendRow({std::string("keep?")});
        const auto path = dir_ / (std::string(c.label) + ".xml");
        std::ofstream(path, std::ios::binary) << c.text;
        try {
            TDataPacket::LoadFromFile(target, path);
            ADD_FAILURE() << c.label << " was accepted";
        } catch (const EDataPacketError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path.string()), std::string::npos) << c.label << ": " << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << c.label << ": " << what;
        }
        EXPECT_EQ(target.RecordCount(), 0) << c.label;
    }
}

TEST_F(DataPacketTest, AMissingFileIsAnError) {
    TDataTable target("cdsTarget");
    EXPECT_THROW(TDataPacket::LoadFromFile(target, dir_ / "none.xml"), EDataPacketError);
}

TEST_F(DataPacketTest, AFailedWriteKeepsTheOldFile) {
    TDataTable t = MakeAllKindsTable();
    t.AppendRow({std::string("old"), 1, true, 1.0, 1.0});
    const auto path = dir_ / "keep.xml";
    TDataPacket::SaveToFile(t, path);
    const auto before = std::filesystem::file_size(path);

    TDataTable bad("cdsBad");
    bad.AddField(MakeField("not a name", TFieldKind::String, 5));
    bad.Open();
    EXPECT_THROW(TDataPacket::SaveToFile(bad, path), EDataPacketError);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_FALSE(std::filesystem::exists(TDataPacket::TemporaryName(path)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
        << "no temporary file";
    EXPECT_THROW(TDataPacket::SaveToFile(t, dir_ / "no" / "such" / "folder.xml"), EDataPacketError);
}

TEST_F(DataPacketTest, ANewFileNeverReplacesOneOfTheSameName) {
    TDataTable t = MakeAllKindsTable();
    t.AppendRow({std::string("first"), 1, true, 1.0, 1.0});
    const auto path = dir_ / "Processes_46000.5.xml";
    ASSERT_TRUE(TDataPacket::SaveToNewFile(t, path));
    const auto first = std::filesystem::file_size(path);
    t.AppendRow({std::string("second writer"), 2, false, 2.0, 2.0});
    EXPECT_FALSE(TDataPacket::SaveToNewFile(t, path)) << "the name is taken";
    EXPECT_EQ(std::filesystem::file_size(path), first) << "the first file is kept";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
        << "no temporary file";

    std::uint32_t writer = 0;
    EXPECT_TRUE(TDataPacket::TemporaryWriter(TDataPacket::TemporaryName("a.xml").string(), writer));
    EXPECT_TRUE(TDataPacket::TemporaryWriter("Processes_46000.5.xml.1234.tmp", writer));
    EXPECT_EQ(writer, 1234u);
    for (const char* other : {"a.xml", "a.xml.tmp", "a.xml.12x.tmp", "a.xml..tmp", ".tmp"}) {
        EXPECT_FALSE(TDataPacket::TemporaryWriter(other, writer)) << other;
    }
}

TEST_F(DataPacketTest, PacketsWithoutDisplayPropertiesTakeThemFromTheTable) {
    TDataTable target = MakeTarget();
    TDataPacket::LoadFromString(
        target,
        Header(kFields) +
            "<ROWDATA><ROW name=\"b\" RowState=\"4\"/><ROW name=\"a\"/></ROWDATA></DATAPACKET>",
        "plain");
    EXPECT_EQ(target.Field(0).displayLabel, "Name");
    EXPECT_EQ(target.Field(0).displayWidth, 150);
    EXPECT_EQ(target.Field(1).Label(), "size");
    EXPECT_EQ(target.IndexFieldNames(), "name");
    target.First();
    EXPECT_EQ(target.AsString(0), "a");
}

namespace {

// What a load left: the table, or the fault (and the table emptied).
struct TOutcome {
    TDataTable table = MakeTarget();
    std::string fault;
    TDataPacket::TRowReader reader = TDataPacket::TRowReader::Parser;
};

template <typename Load>
TOutcome LoadOutcome(Load&& load) {
    TOutcome o;
    try {
        o.reader = load(o.table);
    } catch (const EDataPacketError& e) {
        o.fault = e.what();
    }
    return o;
}

// Equal values, doubles bit for bit (so -0.0 and NaNs count).
bool SameValue(const TFieldValue& a, const TFieldValue& b) {
    if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
        return std::bit_cast<std::uint64_t>(std::get<double>(a)) ==
               std::bit_cast<std::uint64_t>(std::get<double>(b));
    }
    return a == b;
}

void ExpectSameOutcome(const TOutcome& a, const TOutcome& b, const std::string& label) {
    EXPECT_EQ(a.fault, b.fault) << label;
    const TDataTable& x = a.table;
    const TDataTable& y = b.table;
    ASSERT_EQ(x.FieldCount(), y.FieldCount()) << label;
    for (int f = 0; f < x.FieldCount(); ++f) {
        const TFieldDef& p = x.Field(f);
        const TFieldDef& q = y.Field(f);
        EXPECT_TRUE(p.name == q.name && p.kind == q.kind && p.size == q.size &&
                    p.displayLabel == q.displayLabel && p.displayWidth == q.displayWidth &&
                    p.visible == q.visible && p.displayFormat == q.displayFormat &&
                    p.alignment == q.alignment)
            << label << ": field " << f;
    }
    EXPECT_EQ(x.IndexFieldNames(), y.IndexFieldNames()) << label;
    EXPECT_EQ(x.IndexDescending(), y.IndexDescending()) << label;
    EXPECT_EQ(x.RecNo(), y.RecNo()) << label;
    ASSERT_EQ(x.RecordCount(), y.RecordCount()) << label;
    for (int r = 0; r < x.RecordCount(); ++r) {
        for (int f = 0; f < x.FieldCount(); ++f) {
            EXPECT_TRUE(
                SameValue(x.CellToValue(f, x.CellsAt(r)[f]), y.CellToValue(f, y.CellsAt(r)[f])))
                << label << ": row " << r << " field " << f << " '"
                << x.CellText(f, x.CellsAt(r)[f]) << "' against '" << y.CellText(f, y.CellsAt(r)[f])
                << "'";
        }
    }
}

// Loads the packet through the scanner (from a file read in chunks of several sizes, and from
// a string) and through the parser alone: the table or the fault must be the same, and the
// scanner must have read the rows exactly when `scanned`.
void ExpectBothReadersAgree(const std::filesystem::path& dir, const std::string& label,
                            const std::string& text, bool scanned) {
    using TReader = TDataPacket::TRowReader;
    const TReader expected = scanned ? TReader::Scanner : TReader::Parser;
    const auto path = dir / "packet.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const TOutcome parsed = LoadOutcome(
        [&](TDataTable& t) { return TDataPacket::LoadFromFile(t, path, {.scanner = false}); });
    EXPECT_EQ(parsed.reader, TReader::Parser) << label;
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, TDataPacket::TLoadOptions{}.chunkSize}) {
        const TOutcome quick = LoadOutcome([&](TDataTable& t) {
            return TDataPacket::LoadFromFile(t, path, {.chunkSize = chunk});
        });
        const std::string where = label + " (chunks of " + std::to_string(chunk) + ")";
        ExpectSameOutcome(quick, parsed, where);
        if (parsed.fault.empty()) {
            EXPECT_EQ(quick.reader, expected) << where;
        }
    }
    const TOutcome fromString = LoadOutcome(
        [&](TDataTable& t) { return TDataPacket::LoadFromString(t, text, "packet", {}); });
    const TOutcome parsedString = LoadOutcome([&](TDataTable& t) {
        return TDataPacket::LoadFromString(t, text, "packet", {.scanner = false});
    });
    ExpectSameOutcome(fromString, parsedString, label + " (string)");
    if (parsedString.fault.empty()) {
        EXPECT_EQ(fromString.reader, expected) << label << " (string)";
    }
}

// A table with a field of every kind and the values that are hardest to carry.
TDataTable MakeTrickyTable() {
    TDataTable t("cdsTricky");
    t.AddField(MakeField("name", TFieldKind::String, 260));
    t.AddField(MakeField("count", TFieldKind::Integer));
    t.AddField(MakeField("size", TFieldKind::LargeInt));
    t.AddField(MakeField("flag", TFieldKind::Boolean));
    t.AddField(MakeField("when", TFieldKind::DateTime));
    t.AddField(MakeField("ratio", TFieldKind::Float));
    t.Field(5).displayFormat = "0.00";
    t.Field(1).visible = false;
    t.Open();
    const double when = *TDateTimeUtilities::TryEncode({2031, 7, 1, 23, 59, 58, 999});
    const TFieldValue null;
    t.AppendRow({std::string("<>\"&'\t\n\r\\ é 日本 😀 \xEF\xBF\xBD bad\xFF"),
                 std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::max(),
                 true, when, 0.1 + 0.2});
    t.AppendRow({std::string(""), std::numeric_limits<std::int32_t>::min(),
                 std::numeric_limits<std::int64_t>::min(), false, 36526.0, -0.0});
    t.AppendRow({null, null, null, null, null, null});
    t.AppendRow({std::string("b"), 0, std::int64_t{0}, null, when, 5e-324});
    t.AppendRow(
        {std::string("a"), null, null, true, null, std::numeric_limits<double>::infinity()});
    t.AppendRow({std::string("c"), -1, std::int64_t{-1}, false, 1.5,
                 std::numeric_limits<double>::quiet_NaN()});
    t.AppendRow({std::string("d"), 1, std::int64_t{1}, true, 2.0, -1.7976931348623157e308});
    // Longer than several of the small chunks the tests read in.
    std::string text;
    while (text.size() < 2000) {
        text += "é<&\"\n😀x";
    }
    t.AppendRow({text, 1, std::int64_t{2}, true, 3.0, 4.0});
    return t;
}

} // namespace

TEST_F(DataPacketTest, TheRowScannerAndTheParserGiveTheSameTableOrFault) {
    const std::string written = TDataPacket::SaveToString(MakeTrickyTable());
    const std::size_t rowData = written.find("<ROWDATA>\n") + 10;
    const std::string head = written.substr(0, rowData);
    const std::string tail = "</ROWDATA></DATAPACKET>\n";
    const auto packet = [&](const std::string& rows) { return head + rows + tail; };
    const std::string declaration = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    struct Case {
        std::string label;
        std::string text;
        bool scanned;
    };
    std::vector<Case> cases = {
        {"as written", written, true},
        {"no rows", packet(""), true},
        {"no line end at the end", written.substr(0, written.size() - 1), true},
        {"attributes out of order, row states",
         packet("<ROW ratio=\"1.5\" RowState=\"4\" name=\"b\" count=\"2\"/>\n"
                "<ROW RowState=\"&#52;\" flag=\"TRUE\"/>\n"),
         true},
        {"references the writer does not use",
         packet("<ROW "
                "name=\"&#65;&#0000066;&#x43;&#xe9;&#xFFFD;&#x1F600;&#x10FFFF;&#9;&#10;&#13;&#xA;&#"
                "x20;\"/>\n"),
         true},
        {"rows on one line, raw > and '",
         packet("<ROW name=\"a>b'c/>\"/><ROW/><ROW name=\"\"/>\n\n"), true},
        // What the scanner leaves to the parser.
        {"comment in the rows", packet("<!-- <ROW name=\"x\"/> -->\n<ROW name=\"a\"/>\n"), false},
        {"CDATA in the rows", packet("<![CDATA[<ROW name=\"x\"/>]]>\n<ROW name=\"a\"/>\n"), false},
        {"processing instruction", packet("<?note x?>\n<ROW name=\"a\"/>\n"), false},
        {"another element", packet("<ROWX/>\n<ROW name=\"a\"/>\n"), false},
        {"end tag of a row", packet("<ROW name=\"a\"></ROW>\n"), false},
        {"doctype",
         declaration + "<!DOCTYPE DATAPACKET [<!ATTLIST ROW name CDATA \"d\">]>" +
             written.substr(declaration.size()),
         false},
        {"byte order mark", "\xEF\xBB\xBF" + written, false},
        {"encoding declared",
         replaced(written, declaration,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"),
         false},
        {"CR LF line ends", replaced(written, "\n", "\r\n"), false},
        {"spaces around =", packet("<ROW name = \"a\"/>\n"), false},
        {"single quotes", packet("<ROW name='a'/>\n"), false},
        {"space before />", packet("<ROW name=\"a\" />\n"), false},
        {"tab between attributes", packet("<ROW\tname=\"a\"/>\n"), false},
        {"raw tab in a value", packet("<ROW name=\"a\tb\"/>\n"), false},
        {"raw line end in a value", packet("<ROW name=\"a\nb\"/>\n"), false},
        {"raw CR LF in a value", packet("<ROW name=\"a\r\nb\"/>\n"), false},
        {"empty row data element", replaced(packet(""), "<ROWDATA>\n</ROWDATA>", "<ROWDATA/>"),
         false},
        {"two line ends after the packet", written + "\n", false},
        {"comment after the packet", written + "<!-- end -->", false},
        {"text after the packet", written + "x", false},
        {"truncated in a row", written.substr(0, rowData + 40), false},
        {"truncated in a reference", packet("<ROW name=\"&am"), false},
        {"row data not closed", head + "<ROW/>\n</DATAPACKET>\n", false},
        {"unknown attribute", packet("<ROW name=\"a\" colour=\"red\"/>\n"), false},
        {"attribute twice", packet("<ROW name=\"a\" count=\"1\" name=\"b\"/>\n"), false},
        {"row state twice", packet("<ROW RowState=\"1\" RowState=\"1\"/>\n"), false},
        {"bad integer", packet("<ROW count=\"12kb\"/>\n"), false},
        {"bad UTF-8", packet("<ROW name=\"caf\xC3\x28\"/>\n"), false},
        {"overlong UTF-8", packet("<ROW name=\"\xC0\xAF\"/>\n"), false},
        {"UTF-8 surrogate", packet("<ROW name=\"\xED\xA0\x80\"/>\n"), false},
        {"raw U+FFFE", packet("<ROW name=\"\xEF\xBF\xBE\"/>\n"), false},
        {"beyond U+10FFFF", packet("<ROW name=\"\xF4\x90\x80\x80\"/>\n"), false},
        {"NUL byte", packet(std::string("<ROW name=\"a\0b\"/>\n", 19)), false},
        {"reference to a control character", packet("<ROW name=\"&#1;\"/>\n"), false},
        {"reference to a surrogate", packet("<ROW name=\"&#xD800;\"/>\n"), false},
        {"reference to U+FFFF", packet("<ROW name=\"&#xFFFF;\"/>\n"), false},
        {"reference past U+10FFFF", packet("<ROW name=\"&#x110000;\"/>\n"), false},
        {"reference with X", packet("<ROW name=\"&#X41;\"/>\n"), false},
        {"reference without digits", packet("<ROW name=\"&#;\"/>\n"), false},
        {"undefined entity", packet("<ROW name=\"&nbsp;\"/>\n"), false},
        {"raw <", packet("<ROW name=\"a<b\"/>\n"), false},
    };
    // Bytes the scanner must stop at, at every place of an eight-byte word of a long value.
    const std::pair<std::string, bool> odd[] = {{"\t", false},     {"\x7F", true},  {"é", true},
                                                {"&amp;", true},   {"\xC3", false}, {"<", false},
                                                {"\"x=\"", false}, {"\x01", false}};
    for (std::size_t at = 0; at < 8; ++at) {
        for (const auto& [bytes, scanned] : odd) {
            std::string value = "abcdefghijklmnop";
            value.insert(at, bytes);
            cases.push_back({"long value with byte " +
                                 std::to_string(static_cast<unsigned char>(bytes[0])) + " at " +
                                 std::to_string(at),
                             packet("<ROW name=\"" + value + "\"/>\n"), scanned});
        }
    }
    for (const Case& c : cases) {
        ExpectBothReadersAgree(dir_, c.label, c.text, c.scanned);
    }
}
