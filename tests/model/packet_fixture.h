#pragma once

#include "model/data_table.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace driftscope::test_support {

// A test of the data packet with a folder of its own for the files it writes.
class TPacketTest : public ::testing::Test {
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

// A packet's beginning up to its row data, with these field definitions.
inline std::string Header(const std::string& fields) {
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
           "<FIELDS>" +
           fields + "</FIELDS><PARAMS/></METADATA>";
}

inline const std::string kFields = "<FIELD attrname=\"name\" fieldtype=\"string\" WIDTH=\"20\"/>"
                                   "<FIELD attrname=\"size\" fieldtype=\"i4\"/>"
                                   "<FIELD attrname=\"when\" fieldtype=\"dateTime\"/>"
                                   "<FIELD attrname=\"ratio\" fieldtype=\"r8\"/>"
                                   "<FIELD attrname=\"flag\" fieldtype=\"boolean\"/>";

// The table a packet is loaded into: an earlier definition of a field with display properties
// of its own, and an order, as a baseline table has before its file is read.
inline TDataTable MakeTarget() {
    TDataTable t("cdsTarget");
    TFieldDef name = MakeField("name", TFieldKind::String, 20);
    name.displayLabel = "Name";
    name.displayWidth = 150;
    t.AddField(name);
    t.SetIndexFieldNames("name");
    t.Open();
    return t;
}

} // namespace driftscope::test_support
