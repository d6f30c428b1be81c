/*
 * Tests for writing data packets: the exact XML that SaveToString produces and its escaping, the
 * replacement of text that XML cannot hold, and the file writers. SaveToFile must leave an
 * existing file untouched and no temporary file behind when the write fails. SaveToNewFile must
 * refuse a name that is already taken. Loading the written text back with LoadFromString shows
 * that the output is readable and loses nothing.
 */
#include "model/data_packet.h"
#include "packet_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

using namespace driftscope;
using namespace driftscope::test_support;

namespace {

class PacketWriterTest : public TPacketTest {};

} // namespace

TEST_F(PacketWriterTest, WritesTheFixedLayoutAndEscapeTable) {
    TDataTable t("cdsEscape");
    TFieldDef name = MakeField("name", TFieldKind::String, 100);
    t.AddField(name);
    t.AddField(MakeField("flag", TFieldKind::Boolean));
    t.AddField(MakeField("day", TFieldKind::DateTime));
    t.Open();
    // The name holds each character the writer escapes. The expected row shows < > " & ' as named
    // entities and CR, LF, tab and backslash as three-digit decimal references, the boolean as
    // FALSE and a date with no time as 20240102.
    t.AppendRow({std::string("<>\"&'\r\n\t\\x"), false,
                 *TDateTimeUtilities::TryEncode({2024, 1, 2, 0, 0, 0, 0})});
    const std::string xml = TDataPacket::SaveToString(t);
    // rfind from position 0 only matches at the start, so the declaration must open the text.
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

TEST_F(PacketWriterTest, TextXmlCannotCarryIsReplacedSoTheFileStaysReadable) {
    TDataTable t("cdsOdd");
    t.AddField(MakeField("name", TFieldKind::String, 260));
    t.Open();
    // A control byte, a lone 0xFF, a lead byte 0xC3 cut off by a space, and the bytes EF BF BE
    // each come back as EF BF BD, while the well-formed é passes unchanged.
    t.AppendRow({std::string("bell\x07 bad\xff utf\xc3 ok é \xef\xbf\xbe")});
    TDataTable back("cdsBack");
    TDataPacket::LoadFromString(back, TDataPacket::SaveToString(t), "odd");
    back.First();
    EXPECT_EQ(back.AsString(0),
              "bell\xEF\xBF\xBD bad\xEF\xBF\xBD utf\xEF\xBF\xBD ok é \xEF\xBF\xBD");
}

TEST_F(PacketWriterTest, AFailedWriteKeepsTheOldFile) {
    TDataTable t = MakeAllKindsTable();
    t.AppendRow({std::string("old"), 1, true, 1.0, 1.0});
    const auto path = dir_ / "keep.xml";
    TDataPacket::SaveToFile(t, path);
    const auto before = std::filesystem::file_size(path);

    TDataTable bad("cdsBad");
    // A field name with spaces cannot be written, so this save throws after the good file already
    // exists.
    bad.AddField(MakeField("not a name", TFieldKind::String, 5));
    bad.Open();
    EXPECT_THROW(TDataPacket::SaveToFile(bad, path), EDataPacketError);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    EXPECT_FALSE(std::filesystem::exists(TDataPacket::TemporaryName(path)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
        << "no temporary file";
    EXPECT_THROW(TDataPacket::SaveToFile(t, dir_ / "no" / "such" / "folder.xml"), EDataPacketError);
}

TEST_F(PacketWriterTest, ANewFileNeverReplacesOneOfTheSameName) {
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
    // TemporaryWriter accepts a name of the form target.digits.tmp and returns the digits.
    // TemporaryName's output has that form, while names with no number, a non-digit or an empty
    // number are refused.
    EXPECT_TRUE(TDataPacket::TemporaryWriter(TDataPacket::TemporaryName("a.xml").string(), writer));
    EXPECT_TRUE(TDataPacket::TemporaryWriter("Processes_46000.5.xml.1234.tmp", writer));
    EXPECT_EQ(writer, 1234u);
    for (const char* other : {"a.xml", "a.xml.tmp", "a.xml.12x.tmp", "a.xml..tmp", ".tmp"}) {
        EXPECT_FALSE(TDataPacket::TemporaryWriter(other, writer)) << other;
    }
}
