/*
 * Checks that the loader's row scanner and its full XML parser agree. For each packet text, the
 * resulting table must be identical whichever reader runs, down to field definitions, index,
 * current record and every cell; if the load fails, the fault message must be identical instead.
 * The loader reports which reader read the rows, and the scanner must have read them for exactly
 * the cases marked scanned, leaving the rest to the parser. Cases splice rows into the head of a
 * packet written from MakeTrickyTable. File loads are repeated with several chunk sizes so that
 * values and references are split across reads.
 */
#include "model/data_packet.h"
#include "packet_fixture.h"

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
using namespace driftscope::test_support;

namespace {

class RowScannerTest : public TPacketTest {};

} // namespace

namespace {

// What a load left: the table, or the fault (and the table emptied).
struct TOutcome {
    // MakeTarget comes from the fixture; each outcome starts from its own table.
    TDataTable table = MakeTarget();
    std::string fault;
    // Parser is the default, so a load that throws also shows Parser; readers are therefore only
    // compared when the load succeeded.
    TDataPacket::TRowReader reader = TDataPacket::TRowReader::Parser;
};

template <typename Load>
TOutcome LoadOutcome(Load&& load) {
    TOutcome o;
    try {
        // Only EDataPacketError is caught; any other exception leaves the function and fails the
        // test.
        o.reader = load(o.table);
    } catch (const EDataPacketError& e) {
        o.fault = e.what();
    }
    return o;
}

// Equal values, doubles bit for bit (so -0.0 and NaNs count).
bool SameValue(const TFieldValue& a, const TFieldValue& b) {
    // Plain == would make a NaN unequal to itself and -0.0 equal to 0.0, hiding a lost sign.
    if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
        return std::bit_cast<std::uint64_t>(std::get<double>(a)) ==
               std::bit_cast<std::uint64_t>(std::get<double>(b));
    }
    // Other kinds compare through the variant, so both must hold the same alternative with equal
    // values.
    return a == b;
}

// Faults compare by exact text first, then the field definitions, index and current record, before
// any cell.
void ExpectSameOutcome(const TOutcome& a, const TOutcome& b, const std::string& label) {
    EXPECT_EQ(a.fault, b.fault) << label;
    const TDataTable& x = a.table;
    const TDataTable& y = b.table;
    // Asserted so the loops below never index past the shorter table.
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
    // The current record must match too, so both readers leave the cursor in the same place.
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
    // Binary and truncating, so the bytes, including CR and NUL, land unchanged over the previous
    // case's file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // The reference result: turning the scanner off forces the parser, which the next check
    // confirms.
    const TOutcome parsed = LoadOutcome(
        [&](TDataTable& t) { return TDataPacket::LoadFromFile(t, path, {.scanner = false}); });
    EXPECT_EQ(parsed.reader, TReader::Parser) << label;
    // Chunks of 1 and 7 bytes split multi-byte characters, references and tags across reads; 64
    // and the default size cover larger reads.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, TDataPacket::TLoadOptions{}.chunkSize}) {
        const TOutcome quick = LoadOutcome([&](TDataTable& t) {
            return TDataPacket::LoadFromFile(t, path, {.chunkSize = chunk});
        });
        const std::string where = label + " (chunks of " + std::to_string(chunk) + ")";
        ExpectSameOutcome(quick, parsed, where);
        // Checked only when the reference load succeeded, for the reason given at TOutcome's
        // reader.
        if (parsed.fault.empty()) {
            EXPECT_EQ(quick.reader, expected) << where;
        }
    }
    // String loads take no chunk size; the default options are compared with the scanner turned
    // off.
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
    // A display format and a hidden field, so the field comparison also covers attributes other
    // than name, kind and size.
    t.Field(5).displayFormat = "0.00";
    t.Field(1).visible = false;
    t.Open();
    const double when = *TDateTimeUtilities::TryEncode({2031, 7, 1, 23, 59, 58, 999});
    const TFieldValue null;
    // The first row holds every escaped character, multi-byte text, the bytes EF BF BD and an
    // invalid 0xFF. It also holds the int32 and int64 maxima, and 0.1 + 0.2, which is not 0.3 and
    // so needs its digits kept exactly.
    t.AppendRow({std::string("<>\"&'\t\n\r\\ é 日本 😀 \xEF\xBF\xBD bad\xFF"),
                 std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::max(),
                 true, when, 0.1 + 0.2});
    // Empty text, the minima, and -0.0, whose sign only the bit comparison sees.
    t.AppendRow({std::string(""), std::numeric_limits<std::int32_t>::min(),
                 std::numeric_limits<std::int64_t>::min(), false, 36526.0, -0.0});
    t.AppendRow({null, null, null, null, null, null});
    // 5e-324 is the smallest subnormal double; later rows add infinity, NaN and the most negative
    // finite double.
    t.AppendRow({std::string("b"), 0, std::int64_t{0}, null, when, 5e-324});
    t.AppendRow(
        {std::string("a"), null, null, true, null, std::numeric_limits<double>::infinity()});
    t.AppendRow({std::string("c"), -1, std::int64_t{-1}, false, 1.5,
                 std::numeric_limits<double>::quiet_NaN()});
    t.AppendRow({std::string("d"), 1, std::int64_t{1}, true, 2.0, -1.7976931348623157e308});
    // Longer than several of the small chunks the tests read in.
    std::string text;
    // Built from pieces holding multi-byte characters, escaped characters and a line end, until it
    // reaches at least 2000 bytes.
    while (text.size() < 2000) {
        text += "é<&\"\n😀x";
    }
    t.AppendRow({text, 1, std::int64_t{2}, true, 3.0, 4.0});
    return t;
}

} // namespace

TEST_F(RowScannerTest, TheRowScannerAndTheParserGiveTheSameTableOrFault) {
    const std::string written = TDataPacket::SaveToString(MakeTrickyTable());
    // "<ROWDATA>\n" is 10 bytes, so rowData is the offset just past it, where the first written
    // row begins; head is everything before the rows.
    const std::size_t rowData = written.find("<ROWDATA>\n") + 10;
    const std::string head = written.substr(0, rowData);
    // The closing text packet() appends; the 'no rows' case expects the scanner to accept it.
    const std::string tail = "</ROWDATA></DATAPACKET>\n";
    const auto packet = [&](const std::string& rows) { return head + rows + tail; };
    const std::string declaration = "<?xml version=\"1.0\" standalone=\"yes\"?>\n";
    // Replaces every occurrence, resuming the search after the inserted text. Turning \n into \r\n
    // therefore never finds the \n it just inserted: "a\nb" becomes "a\r\nb" in one pass.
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
    // scanned true means the scanner must read the rows. False means the loader must hand them to
    // the parser, both for valid text the scanner does not handle and for faults; either way both
    // readers must give the same result.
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
    // value is 16 bytes long, so inserting at each offset 0 to 7 moves the odd bytes through every
    // position of the first eight bytes. At offset 3, "&amp;" gives "abc&amp;defghijklmnop". The
    // label shows only the first byte's value, 38 for "&amp;".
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
    // Every case writes the same packet.xml, truncated first, so no case reads another case's
    // text.
    for (const Case& c : cases) {
        ExpectBothReadersAgree(dir_, c.label, c.text, c.scanned);
    }
}
