/*
 * Checks that loading a malformed data packet from a file fails with EDataPacketError, that the
 * message names both the file and the fault, and that the target table is left with no records.
 * Each case is written to its own file under the fixture's temporary folder dir_. It is then
 * loaded into a table that already holds a row, and the message is searched for an expected
 * fragment. Header and kFields come from the shared packet fixture.
 */
#include "model/data_packet.h"
#include "packet_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace driftscope;
using namespace driftscope::test_support;

namespace {

class PacketReaderTest : public TPacketTest {};

} // namespace

TEST_F(PacketReaderTest, BadInputIsRejectedWithANamedFaultAndAnEmptyTable) {
    struct Case {
        const char* label;
        std::string text;
        const char* expected;
    };
    // A complete row-data tail, used by the doctype case so that the only thing wrong with that
    // text is its document type declaration.
    const std::string row = "<ROWDATA><ROW name=\"x\" size=\"1\"/></ROWDATA></DATAPACKET>";
    // Each expected text is matched as a substring, not as the whole message: the integer overflow
    // case, with 4294967296 (2 to the 32nd), only needs 'not an integer', the same words the
    // '12kb' case produces.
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
        // A fresh target for each case, given a row under an unrelated layout, so a failed load
        // has something to empty.
        TDataTable target("cdsTarget");
        target.AddField(MakeField("old", TFieldKind::String, 5));
        target.Open();
        target.AppendRow({std::string("keep?")});
        // The label becomes the file name, so each message must carry its own distinct path.
        const auto path = dir_ / (std::string(c.label) + ".xml");
        std::ofstream(path, std::ios::binary) << c.text;
        try {
            TDataPacket::LoadFromFile(target, path);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the other cases and the record
            // count is still checked.
            ADD_FAILURE() << c.label << " was accepted";
        } catch (const EDataPacketError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path.string()), std::string::npos) << c.label << ": " << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << c.label << ": " << what;
        }
        // Checked whether the load threw or was wrongly accepted.
        EXPECT_EQ(target.RecordCount(), 0) << c.label;
    }
}
