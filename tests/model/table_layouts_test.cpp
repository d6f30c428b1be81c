/*
 * Checks the table layouts that TdmMain builds from the standard item catalogue, and those that
 * TTableLayouts defines for tables holding no items. Item ids 1 to 15 each have an active current
 * table and a baseline with the same field names, and ids outside that range have neither. The
 * report tables only get a layout when DefineItemTable is called for them. Names gives a table's
 * field names in order, so two layouts can be compared.
 */
#include "../support/item_ids.h"
#include "model/data_module.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

std::vector<std::string> Names(const TDataTable& t) {
    std::vector<std::string> names;
    for (const TFieldDef& f : t.Fields()) {
        names.push_back(f.name);
    }
    return names;
}

} // namespace

TEST(TableLayouts, DataModuleDefinesEveryItemTable) {
    const TdmMain dm(TItemCatalogue::Standard().Tables());
    for (std::int32_t id = 1; id <= 15; ++id) {
        TDataTable* current = dm.CurrentSourceOf(id);
        TDataTable* baseline = dm.BaselineSourceOf(id);
        ASSERT_NE(current, nullptr) << id;
        ASSERT_NE(baseline, nullptr) << id;
        EXPECT_TRUE(current->Active());
        EXPECT_EQ(Names(*current), Names(*baseline));
        // In every item table the first field is imageIndex and the first three fields are hidden.
        EXPECT_EQ(Names(*current).at(0), "imageIndex");
        for (int f = 0; f < 3; ++f) {
            EXPECT_FALSE(current->Field(f).visible);
        }
    }
    // Zero, 16 upward and negatives give null from both lookups.
    for (const std::int32_t id : {0, 16, 17, 18, 19, -1}) {
        EXPECT_EQ(dm.CurrentSourceOf(id), nullptr) << id;
        EXPECT_EQ(dm.BaselineSourceOf(id), nullptr) << id;
    }
    EXPECT_EQ(dm.Table("cdsBHO").Name(), "cdsBHO");
    EXPECT_EQ(dm.Table("cdsMRU").Field(dm.Table("cdsMRU").FieldIndex("value")).visible, false);
    EXPECT_EQ(dm.DiskDrivesSummary().Field(7).displayFormat, "0.00");
    EXPECT_FALSE(dm.Added().Active()) << "report tables are defined per comparison";
}

TEST(TableLayouts, ModifiedFieldsHoldsEveryNameJoined) {
    const TdmMain dm(TItemCatalogue::Standard().Tables());
    TDataTable& processes = *dm.CurrentSourceOf(idProcesses);
    EXPECT_EQ(processes.Field(processes.FieldIndex("modifiedFields")).size, 50);
    EXPECT_EQ(processes.IndexFieldNames(), "name");
    TDataTable& services = *dm.CurrentSourceOf(idServices);
    std::string joined;
    // Joining the names with ';' gives the width field 2 must have: names a, bc and d would give
    // a;bc;d and a size of 6.
    for (const TFieldDef& f : services.Fields()) {
        joined += (joined.empty() ? "" : ";") + f.name;
    }
    EXPECT_EQ(services.Field(2).size, static_cast<int>(joined.size()));
}

TEST(TableLayouts, OnlyTheModifiedReportTableGetsCurrentOrBaseline) {
    TdmMain dm(TItemCatalogue::Standard().Tables());
    // All three report tables take the Processes layout; the counts show that Modified alone gains
    // a field.
    for (TDataTable* t : {&dm.Added(), &dm.Removed(), &dm.Modified()}) {
        dm.DefineItemTable(idProcesses, *t);
    }
    EXPECT_EQ(dm.Added().FieldCount(), 5);
    EXPECT_EQ(dm.Removed().FieldCount(), 5);
    ASSERT_EQ(dm.Modified().FieldCount(), 6);
    const TFieldDef& last = dm.Modified().Field(5);
    EXPECT_EQ(last.name, "currentOrBaseline");
    EXPECT_EQ(last.size, 25);
    EXPECT_EQ(last.Label(), "Current/Baseline");
    EXPECT_EQ(dm.Modified().Field(2).size, 50) << "currentOrBaseline is not counted";

    TDataTable none("cdsNone");
    // These two ids define no fields on the table they are given.
    dm.DefineItemTable(idTemp, none);
    dm.DefineItemTable(idSystemInformation, none);
    EXPECT_EQ(none.FieldCount(), 0);
}

TEST(TableLayouts, HostsAddressIsKeptWholeBeyondItsWidth) {
    const TdmMain dm(TItemCatalogue::Standard().Tables());
    TDataTable& hosts = *dm.CurrentSourceOf(idHostsFile);
    // Append, set, then Post: the value is stored through the normal edit sequence.
    hosts.Append();
    hosts.SetAsString("ipAddress", "fe80::1234:5678:9abc");
    hosts.Post();
    // Two addresses that share their first fifteen characters stay different.
    EXPECT_EQ(hosts.AsString("ipAddress"), "fe80::1234:5678:9abc");
    // The declared width stays 15, although the stored text is 20 characters long.
    EXPECT_EQ(hosts.Field(hosts.FieldIndex("ipAddress")).size, 15);
}

TEST(TableLayouts, CustomRegistryWithoutValuesIsTheSoftwareLayout) {
    const TdmMain dm(TItemCatalogue::Standard().Tables());
    TDataTable without("cdsRegistry");
    // Without values, the registry layout matches Software's field names; with values, it matches
    // Run's, and the fifth field's display width differs, 275 against 125.
    TdmMain::DefineRegistryTable(without, false);
    EXPECT_EQ(Names(without), Names(*dm.CurrentSourceOf(idSoftware)));
    EXPECT_EQ(without.Field(4).displayWidth, 275);
    TDataTable with("cdsRegistry");
    TdmMain::DefineRegistryTable(with, true);
    EXPECT_EQ(Names(with), Names(*dm.CurrentSourceOf(idRun)));
    EXPECT_EQ(with.Field(4).displayWidth, 125);
}

TEST(TableLayouts, NonItemTables) {
    TDataTable log("cdsLog");
    // Each Define call lays out a bare table; names, alignment, display format and size are
    // spot-checked.
    TTableLayouts::DefineLogTable(log);
    EXPECT_EQ(Names(log),
              (std::vector<std::string>{"itemNumber", "dateTime", "memUsage", "action"}));
    EXPECT_EQ(log.Field(0).alignment, TAlignment::Left);
    TDataTable progress("cdsProgress");
    TTableLayouts::DefineProgressTable(progress);
    EXPECT_EQ(progress.Field(5).displayFormat, "hh:mm:ss");
    EXPECT_EQ(progress.Field(3).alignment, TAlignment::Center);
    TDataTable summary("cdsFolders");
    TTableLayouts::DefineCustomSummaryTable(summary, TSummaryKind::Folder);
    EXPECT_EQ(summary.Fields().back().name, "imageIndex");
    EXPECT_FALSE(summary.Fields().back().visible);
    TDataTable report("cdsReport");
    TTableLayouts::DefineReportTable(report);
    EXPECT_EQ(report.Field(4).size, 8192);
}
