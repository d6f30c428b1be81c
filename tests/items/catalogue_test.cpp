/*
 * Tests of the item catalogue, which decides each page's id, name, page kind, baseline and
 * deletion support, and collector and table layout. The id and name checks guard the numbers that
 * stored files rely on. Custom items get their descriptor from their C++ type, and any id at or
 * above the first custom id is treated as an item page with baselines. The TestOnlyItem fixture
 * builds a catalogue with an extra "Gadgets" item and puts it in use through a TUse. Each test
 * then takes the item from refresh through baseline and comparison to a text report, with rows
 * supplied through the shared GadgetRows list.
 */
#include "../support/gadgets_item.h"
#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "app/report_runs.h"
#include "items/item_catalogue.h"
#include "reports/excel_utilities.h"
#include "reports/report_formats.h"
#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

using namespace driftscope;

namespace {

// Baseline files, settings and the command line store these numbers: the catalogue's order
// must keep giving them.
TEST(ItemCatalogue, StoredIdsStayWhatStoredFilesKnow) {
    // Standard() gives a shared catalogue by const reference, so these tests can read it but never
    // change it.
    const TItemCatalogue& catalogue = TItemCatalogue::Standard();
    const std::vector<std::pair<std::int32_t, const char*>> ids{
        {idSystemInformation, "System Information"},
        {idProcesses, "Processes"},
        {idServices, "Services"},
        {idModules, "Modules"},
        {idScheduledTasks, "Scheduled Tasks"},
        {idRun, "Run"},
        {idStartup, "Startup"},
        {idShellServiceObjects, "Shell Service Objects"},
        {idBrowserHelperObjects, "Browser Helper Objects"},
        {idBrowserToolbars, "Browser Toolbars"},
        {idDownloadedProgramFiles, "Downloaded Program Files"},
        {idHostsFile, "Hosts File"},
        {idSoftware, "Software"},
        {idProgramFiles, "Program Files"},
        {idSharedDlls, "Shared DLLs"},
        {idEnvironmentVariables, "Environment Variables"},
        {idTemp, "Temp"},
        {idMostRecentlyUsed, "Most Recently Used"},
    };
    // Checking the size first means a new item added anywhere in the catalogue fails here, not
    // only a renamed or reordered one.
    ASSERT_EQ(catalogue.Items().size(), ids.size());
    for (const auto& [id, name] : ids) {
        // Both directions are checked: the name gives the id, and the id gives back a descriptor
        // carrying the same name.
        EXPECT_EQ(catalogue.IdOf(name), id) << name;
        ASSERT_NE(catalogue.FindById(id), nullptr) << name;
        EXPECT_EQ(catalogue.FindById(id)->name, name);
    }
    EXPECT_EQ(catalogue.ReportId(), idReport);
    EXPECT_EQ(catalogue.FirstCustomId(), idFirstCustom);
    // The report page has a descriptor reachable by id, although a lookup by name does not find
    // it.
    EXPECT_EQ(catalogue.FindById(idReport)->page, TPageKind::Report);
    EXPECT_EQ(catalogue.FindById(idFirstCustom), nullptr) << "custom items are the model's";
    EXPECT_EQ(catalogue.FindById(-1), nullptr);
}

TEST(ItemCatalogue, LookupsIgnoreCaseAndFindCustomItemsByTheirKind) {
    const TItemCatalogue& catalogue = TItemCatalogue::Standard();
    EXPECT_EQ(catalogue.FindByName("shared dlls"), catalogue.FindById(idSharedDlls));
    EXPECT_EQ(catalogue.IdOf("HOSTS FILE"), idHostsFile);
    EXPECT_EQ(catalogue.FindByName("Report"), nullptr) << "the report page is no item";
    EXPECT_EQ(catalogue.IdOf("Gadgets"), -1);

    TCustomIniItem ini;
    ini.name = "Processes"; // a custom item's name never decides its kind
    // Of() returns the one shared descriptor for the custom kind, so pointer equality is enough;
    // the Ini item's name matches a general item and still does not change the result.
    EXPECT_EQ(catalogue.Of(&ini), &TItemCatalogue::CustomKind(TCustomKind::Ini));
    TCustomRegistryItem registry;
    EXPECT_EQ(catalogue.Of(&registry), &TItemCatalogue::CustomKind(TCustomKind::Registry));
    TCustomFolderItem folder;
    EXPECT_EQ(catalogue.Of(&folder), &TItemCatalogue::CustomKind(TCustomKind::Folder));
    // A null item gives a null descriptor instead of an error.
    EXPECT_EQ(catalogue.Of(nullptr), nullptr);
}

// What the pages' descriptors decide, page by page.
TEST(ItemCatalogue, PagesSayWhatIsSpecialAboutThem) {
    const TItemCatalogue& catalogue = TItemCatalogue::Standard();
    struct TCase {
        std::int32_t id;
        TPageKind page;
        bool baselines;
        bool deletion;
    };
    // The last three rows show that ids are taken as ranges: two different custom ids give the
    // same answers, and the unknown id -1 is an item page with neither baselines nor deletion.
    for (const TCase& c : std::vector<TCase>{
             {idSystemInformation, TPageKind::SystemInformation, false, false},
             {idProcesses, TPageKind::Item, true, false},
             {idScheduledTasks, TPageKind::Item, true, true},
             {idBrowserToolbars, TPageKind::Item, true, true},
             {idShellServiceObjects, TPageKind::Item, true, false},
             {idTemp, TPageKind::Item, false, true},
             {idMostRecentlyUsed, TPageKind::Item, false, true},
             {idReport, TPageKind::Report, false, false},
             {idFirstCustom, TPageKind::Item, true, false},
             {idFirstCustom + 4, TPageKind::Item, true, false},
             {-1, TPageKind::Item, false, false},
         }) {
        EXPECT_EQ(catalogue.PageOf(c.id), c.page) << c.id;
        EXPECT_EQ(catalogue.HasBaselines(c.id), c.baselines) << c.id;
        EXPECT_EQ(catalogue.SupportsDeletion(c.id), c.deletion) << c.id;
    }
    // IdOfPage is the reverse of PageOf for the two special pages.
    EXPECT_EQ(catalogue.IdOfPage(TPageKind::SystemInformation), idSystemInformation);
    EXPECT_EQ(catalogue.IdOfPage(TPageKind::Report), idReport);
}

TEST(ItemCatalogue, EveryGeneralItemIsCollectedIntoItsOwnTables) {
    const TItemCatalogue& catalogue = TItemCatalogue::Standard();
    // Tables() returns one entry per item, indexed by id, so tables[id] and Items()[id] describe
    // the same item.
    const std::vector<TdmMain::TItemTables> tables = catalogue.Tables();
    ASSERT_EQ(tables.size(), catalogue.Items().size());
    for (std::size_t id = 0; id < tables.size(); ++id) {
        const TItemDescriptor& item = *catalogue.Items()[id];
        // The special pages, System Information and Report, are the only ones with no collector
        // and no table layout.
        const bool special = item.page != TPageKind::Item;
        EXPECT_EQ(item.collector.Here() == nullptr, special) << item.name;
        EXPECT_EQ(tables[id].layout == nullptr, special) << item.name;
        EXPECT_EQ(tables[id].baseline, item.hasBaselines) << item.name;
        EXPECT_FALSE(item.tableName.empty()) << item.name;
        // Rows compared by key need the key's fields in the table.
        if (!special && item.hasBaselines) {
            // The layout is a callback that adds fields to a table it is given, so a scratch table
            // is enough to list a layout's fields.
            TDataTable table("cdsCheck");
            tables[id].layout(table);
            // keyFields holds field names separated by ';', and FindField returns a negative index
            // for a name the layout never added.
            for (const std::string& key : TTextUtilities::Split(item.keyFields, ';')) {
                EXPECT_GE(table.FindField(key), 0) << item.name << " " << key;
            }
        }
    }
    // Duplicate names collapse in a set, so equal sizes prove that every table name is different.
    const std::set<std::string> names = [&] {
        std::set<std::string> n;
        for (const auto& t : tables) {
            n.insert(t.name);
        }
        return n;
    }();
    EXPECT_EQ(names.size(), tables.size()) << "each item has tables of its own";
}

// The test-only item goes the whole way: collected, baselined, compared and reported.
class TestOnlyItem : public test_support::TModelTest {
protected:
    // catalogue_ is declared before use_, so it is fully built by the time use_ is constructed
    // from it.
    TestOnlyItem() : use_(catalogue_) {}
    // Clearing GadgetRows stops one test's rows from leaking into the next; the base teardown runs
    // last.
    void TearDown() override {
        TExcelUtilities::CloseWorkbooks();
        test_support::GadgetRows().clear();
        TModelTest::TearDown();
    }
    // The file is read in binary mode so that the report's "\r\n" line ends reach the test
    // unchanged.
    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TItemCatalogue catalogue_ = test_support::CatalogueWithGadgets();
    TItemCatalogue::TUse use_;
};

TEST_F(TestOnlyItem, IsCollectedBaselinedComparedAndReported) {
    const std::int32_t id = catalogue_.IdOf("Gadgets");
    // Gadgets takes the id that the report page has in the standard catalogue, and the report
    // moves up by one.
    ASSERT_EQ(id, idReport) << "after the general items";
    EXPECT_EQ(catalogue_.ReportId(), idReport + 1) << "the report page follows it";
    const TItem* item = model->Catalogue().FindById(id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "Gadgets");
    // Pages run from the general items through Gadgets to the report, so the page count equals the
    // first custom id.
    EXPECT_EQ(model->PageCount(), catalogue_.FirstCustomId());

    test_support::GadgetRows() = {{"alpha", "1"}, {"beta", "2"}};
    ASSERT_TRUE(model->RefreshItem(id, nullptr));
    EXPECT_EQ(model->CurrentTable(id)->RecordCount(), 2);
    ASSERT_TRUE(model->CreateBaseline(id, nullptr));
    ASSERT_EQ(model->BaselineCount(id), 1);
    const TBaselineNode latest = *model->LatestBaselineNode(id);
    EXPECT_EQ(latest.file.fileName.rfind("Gadgets_", 0), 0u) << latest.file.fileName;
    EXPECT_EQ(model->BaselineTable(id)->RecordCount(), 2);

    // Against the baseline {alpha 1, beta 2}, this snapshot removes alpha, changes beta's value
    // and adds gamma: one difference of each kind, three in all.
    test_support::GadgetRows() = {{"beta", "changed"}, {"gamma", "3"}};
    ASSERT_TRUE(model->RefreshItem(id, nullptr));
    EXPECT_EQ(model->CompareItem(id, &latest, nullptr, false), 3);
    // The counts are display text, a space and the number in brackets, not integers.
    EXPECT_EQ(model->Report().addedCount, " (1)");
    EXPECT_EQ(model->Report().removedCount, " (1)");
    EXPECT_EQ(model->Report().modifiedCount, " (1)");

    const std::string file = TReportRuns::ComparisonFileName("Gadgets", TReportFormats::kText);
    TReportRuns::ExportComparisonReport(*model, TReportFormats::kText, file, false);
    const std::string report = Read(file);
    // The report must start with its title, followed on the next line by the comparison type named
    // after the item.
    EXPECT_EQ(report.rfind("Baseline Comparison Report\r\n Comparison type: Gadgets", 0), 0u)
        << report;
    for (const char* row : {"gamma", "alpha", "changed"}) {
        EXPECT_NE(report.find(row), std::string::npos) << row;
    }
}

} // namespace
