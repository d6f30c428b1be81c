/*
 * Tests of saving and loading data tables as XML data packets, through a file or a string. Each
 * test runs in a TPacketTest fixture, which gives it an empty temporary folder of its own and
 * removes the folder afterwards. The tests cover field definitions, nulls and exact values
 * surviving a round trip, escaped collected text being kept as it is, 64-bit integers written as
 * i8 while older i4 packets still load, and a target table keeping its own display properties and
 * order.
 */
#include "model/data_packet.h"
#include "packet_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

using namespace driftscope;
using namespace driftscope::test_support;

namespace {

class DataPacketTest : public TPacketTest {};

} // namespace

TEST_F(DataPacketTest, RoundTripKeepsFieldsNullsEmptiesAndExactValues) {
    TDataTable t = MakeAllKindsTable();
    // The label contains '&' and the first row's text contains '<', '>' and quotes, so the round
    // trip also checks escaping in XML attributes.
    t.Field(0).displayLabel = "Text & more";
    t.Field(4).displayFormat = "0.00";
    // TryEncode returns an optional; it is dereferenced directly because this date and time are
    // valid.
    const double when = *TDateTimeUtilities::TryEncode({2031, 7, 1, 23, 59, 58, 999});
    // 0.1 + 0.2 is not exactly 0.3 as a double, so equality after loading shows that the full
    // precision is written.
    t.AppendRow({std::string("a<b>\"c\""), 2147483647, true, when, 0.1 + 0.2});
    // -2147483647 - 1 is the way to write the 32-bit minimum, because the literal 2147483648 does
    // not fit an int. The empty string here has to stay distinct from the nulls in the next row.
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
    // Saving must not leave a file named with ".tmp" appended next to the target.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Sample_46000.5.xml.tmp"));
}

TEST_F(DataPacketTest, CollectedTextHasOneFormInTheTableTheFileAndBack) {
    TDataTable t("cdsCollected");
    t.AddField(MakeField("name", TFieldKind::String, 20));
    t.Open();
    const std::string latin1 = "caf\xE9 bell\x07";
    t.Append();
    // The text goes in through SetAsString, which stores the byte E9 and the control byte 07 as
    // \x{..} escapes, as the next check shows.
    t.SetAsString(0, latin1);
    t.Post();
    t.First();
    const std::string stored = t.AsString(0);
    EXPECT_EQ(stored, "caf\\x{E9} bell\\x{07}");
    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, TDataPacket::SaveToString(t), "collected");
    back.First();
    // Saving and loading keep the escaped form as it is instead of turning it back into raw bytes.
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
    // The value is written as plain decimal in its attribute, with no wrapping to 32 bits.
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
    // kFields declares size as i4, and a packet like that still loads, giving an Integer field
    // instead of LargeInt.
    TDataPacket::LoadFromString(
        old, Header(kFields) + "<ROWDATA><ROW name=\"a\" size=\"5\"/></ROWDATA></DATAPACKET>",
        "older");
    old.First();
    EXPECT_EQ(old.Field(1).kind, TFieldKind::Integer);
    EXPECT_EQ(old.AsString(1), "5");
    // The packet is cut just before the large number and "12x" is put in its place, so a number
    // field holding non-numeric text makes the whole load throw.
    EXPECT_THROW(
        TDataPacket::LoadFromString(
            back, xml.substr(0, xml.find("4294967301")) + "12x\"/></ROWDATA></DATAPACKET>", "bad"),
        EDataPacketError);
}

TEST_F(DataPacketTest, AMissingFileIsAnError) {
    TDataTable target("cdsTarget");
    EXPECT_THROW(TDataPacket::LoadFromFile(target, dir_ / "none.xml"), EDataPacketError);
}

TEST_F(DataPacketTest, PacketsWithoutDisplayPropertiesTakeThemFromTheTable) {
    // MakeTarget gives a name field labelled "Name" and 150 wide, ordered by name, before the
    // packet is read.
    TDataTable target = MakeTarget();
    TDataPacket::LoadFromString(
        target,
        Header(kFields) +
            "<ROWDATA><ROW name=\"b\" RowState=\"4\"/><ROW name=\"a\"/></ROWDATA></DATAPACKET>",
        "plain");
    EXPECT_EQ(target.Field(0).displayLabel, "Name");
    EXPECT_EQ(target.Field(0).displayWidth, 150);
    // The packet's size field has no label, so Label() falls back to the field name.
    EXPECT_EQ(target.Field(1).Label(), "size");
    EXPECT_EQ(target.IndexFieldNames(), "name");
    target.First();
    // The packet lists "b" first, but the target's order by name puts "a" first.
    EXPECT_EQ(target.AsString(0), "a");
}
