/*
 * Covers the custom item rules. The wizard's checks on a name, a folder with its filter, a
 * registry path and an ini file each refuse with one message and set the field that gets the
 * focus. It also covers how definitions are stored, read back with defaults and split, and the
 * summary tables, text and export built from every stored definition. Definitions stay in the
 * store under TCustomItems::DefinitionPath, so later steps of a test see what earlier steps
 * stored.
 */
#include "../support/item_ids.h"
#include "app/custom_items.h"
#include "app/report_runs.h"
#include "base/configuration.h"
#include "custom_items_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace driftscope;

namespace {

class CustomItemsTest : public test_support::TCustomItemsTest {};

// The underscore is refused in names, but it is not in the filter message below.
const char* const kNameChars = "A custom item name cannot contain any of the following "
                               "characters:\r\n     \\ / : * ? \" < > | _";

} // namespace

TEST_F(CustomItemsTest, TheWizardChecksRefuseWithTheirMessages) {
    // Stored so that 'myfolder' below clashes with a name that differs only in case.
    StoreFolderItem("MyFolder");
    const std::string inUse = "' is already in use.  Please enter a custom item name that is not "
                              "being used.";
    struct NameCase {
        std::string name;
        std::string message; // empty: accepted
    };
    // 25 characters is the longest name accepted, and 26 is refused below. GENERAL, report and
    // special folders are refused as in use even though no definition has them.
    for (const NameCase& c : std::vector<NameCase>{
             {std::string(25, 'n'), ""},
             {"GENERAL", "The name 'GENERAL" + inUse},
             {"report", "The name 'report" + inUse},
             {"special folders", "The name 'special folders" + inUse},
             {"my_item", kNameChars},
             {"a|b", kNameChars},
             {"myfolder", "The name 'myfolder" + inUse},
         }) {
        ui.shown.clear();
        EXPECT_EQ(TCustomItems::CheckName(c.name), c.message.empty()) << c.name;
        EXPECT_EQ(LastMessage(), c.message) << c.name;
    }
    EXPECT_FALSE(TCustomItems::CheckName(std::string(26, 'n')));
    EXPECT_FALSE(TCustomItems::CheckName("   "));

    const std::string folder = dir_.string();
    struct FolderCase {
        std::string folder;
        bool subFolders;
        std::string filter;
        std::string message;
        TCustomField field = TCustomField::None; // the field that gets the focus
    };
    // Only the missing folder and the bad filter move the focus. The root with subfolders is
    // refused but leaves the field at None, and 'txt, doc' passes while '*.txt' does not.
    for (const FolderCase& c : std::vector<FolderCase>{
             {"/", true, "", "Cannot include subfolders when only root drive is selected."},
             {"/", false, "", ""},
             {folder, true, "txt, doc", ""},
             {folder + "/gone", false, "", "Folder not found:\r\n" + folder + "/gone",
              TCustomField::Folder},
             {folder, false, "*.txt",
              "A custom folder item file filter cannot contain any of the following "
              "characters:\r\n     \\ / : * ? \" < > |",
              TCustomField::Filter},
         }) {
        ui.shown.clear();
        // Seeded with a value other than None, so the None expectations show that each call writes
        // the field even when it accepts.
        TCustomField field = TCustomField::Filter;
        EXPECT_EQ(TCustomItems::CheckFolder(c.folder, c.subFolders, c.filter, &field),
                  c.message.empty())
            << c.folder;
        EXPECT_EQ(LastMessage(), c.message) << c.folder;
        EXPECT_EQ(field, c.field) << c.folder;
    }

    // The seven root names, separated by CRLF, that both root-key messages list.
    const std::string roots = "HKEY_CLASSES_ROOT\r\nHKEY_CURRENT_USER\r\nHKEY_LOCAL_MACHINE\r\n"
                              "HKEY_USERS\r\nHKEY_CURRENT_CONFIG\r\nHKEY_PERFORMANCE_DATA\r\n"
                              "HKEY_DYN_DATA";
    struct RegistryCase {
        std::string path;
        bool subKeys;
        std::string message;
    };
    // A lower-case root followed by a subkey counts as no root at all, yet 'HKEY_Current_User'
    // alone reaches the subkey rule. A leading 'Computer\' is accepted.
    for (const RegistryCase& c : std::vector<RegistryCase>{
             {"  ", false, "Registry path not specified."},
             {"hkey_current_user\\Software", false,
              "Root key not specified.  Valid root keys are:\r\n\r\n" + roots},
             {"HKEY_NOWHERE\\Software", false,
              "Invalid root key.  Valid root keys are:\r\n\r\n" + roots},
             {"HKEY_Current_User", true, "Cannot include subkeys when only root key is entered."},
             {"HKEY_CURRENT_USER", false, ""},
             {"HKEY_CURRENT_USER\\Software\\Nobody", false,
              "Registry key not found:\r\nHKEY_CURRENT_USER\\Software\\Nobody"},
             {"Computer\\HKEY_CURRENT_USER\\Software\\Driftscope", true, ""},
         }) {
        ui.shown.clear();
        // Seeded with a value other than None for the same reason as the folder cases.
        TCustomField field = TCustomField::Folder;
        EXPECT_EQ(TCustomItems::CheckRegistry(c.path, c.subKeys, &field), c.message.empty())
            << c.path;
        EXPECT_EQ(LastMessage(), c.message) << c.path;
        // Only a key that cannot be opened sends the focus to the path field.
        EXPECT_EQ(field, c.message.rfind("Registry key not found", 0) == 0
                             ? TCustomField::RegistryPath
                             : TCustomField::None)
            << c.path;
    }
    EXPECT_FALSE(TCustomItems::CheckIni(" "));
    EXPECT_EQ(LastMessage(), "File not selected.");
    // Only a blank ini path is refused here.
    EXPECT_TRUE(TCustomItems::CheckIni("/no/such/file.ini")) << "checked when the item is built";
}

TEST_F(CustomItemsTest, DefinitionsAreStoredAsTypedAndReadWithTheirDefaults) {
    const std::string folder = StoreFolderItem("Docs", "txt, doc");
    const std::string path = TCustomItems::DefinitionPath("Docs");
    EXPECT_EQ(registry->ReadValue(TRootKey::CurrentUser, path, "fileFilter").value.AsString(),
              "txt, doc");
    auto item = TCustomItems::ReadCustomItem("Docs");
    auto* docs = dynamic_cast<TCustomFolderItem*>(item.get());
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->folder, folder);
    // Read back, the typed filter is split at the comma, and the space after it is dropped.
    EXPECT_EQ(docs->fileFilter, (std::vector<std::string>{"txt", "doc"}));
    EXPECT_EQ(docs->keyFields, "name");
    // The wizard-stored item reads as not loaded at start-up, while the bare definition below,
    // which lacks the value, reads as loaded.
    EXPECT_FALSE(docs->loadAtStartup);

    using List = std::vector<std::string>;
    // Commas split and keep empty parts. Runs of spaces split without making empty parts. A
    // trailing space adds nothing, while a trailing comma adds one empty part.
    EXPECT_EQ(TCustomItems::SplitFileFilter("txt,,doc"), (List{"txt", "", "doc"}));
    EXPECT_EQ(TCustomItems::SplitFileFilter("  txt   doc"), (List{"txt", "doc"}));
    EXPECT_EQ(TCustomItems::SplitFileFilter("txt ,"), (List{"txt", ""}));
    EXPECT_EQ(TCustomItems::SplitFileFilter("txt "), (List{"txt"}));

    TCustomItemDefinition keys;
    keys.kind = TCustomKind::Registry;
    keys.name = "Vendor";
    keys.registryPath = "Computer\\HKEY_LOCAL_MACHINE\\Software\\Vendor";
    keys.values = true;
    // Finish refuses a registry definition whose key cannot be found and accepts it once the key
    // exists.
    ASSERT_TRUE(TCustomItems::Finish(keys) == false) << "the key does not exist yet";
    ASSERT_TRUE(registry->CreateKey(TRootKey::LocalMachine, "Software\\Vendor").Ok());
    ASSERT_TRUE(TCustomItems::Finish(keys));
    item = TCustomItems::ReadCustomItem("Vendor");
    auto* vendor = dynamic_cast<TCustomRegistryItem*>(item.get());
    ASSERT_NE(vendor, nullptr);
    // The 'Computer\' prefix is dropped, and the root name sets rootKey.
    EXPECT_EQ(vendor->key, "HKEY_LOCAL_MACHINE\\Software\\Vendor") << "from the root name on";
    EXPECT_EQ(vendor->rootKey, TRootKey::LocalMachine);
    EXPECT_EQ(vendor->keyFields, "rootKey;path;name");

    // Only "type": every other value takes its default.
    Put("Bare", TRegValue::FromDword("type", 0));
    item = TCustomItems::ReadCustomItem("Bare");
    auto* bare = dynamic_cast<TCustomFolderItem*>(item.get());
    ASSERT_NE(bare, nullptr);
    // With no other values, a folder item reads folderContent 2, no filter at all rather than an
    // empty one, and loading at start-up.
    EXPECT_EQ(bare->folderContent, 2);
    EXPECT_FALSE(bare->fileFilter.has_value());
    EXPECT_TRUE(bare->loadAtStartup);
    Put("Odd", TRegValue::FromDword("type", 7));
    // An unknown type and a name with no definition both read as null.
    EXPECT_EQ(TCustomItems::ReadCustomItem("Odd"), nullptr);
    EXPECT_EQ(TCustomItems::ReadCustomItem("Nothing"), nullptr);

    TDataTable folders("f"), keysTable("r"), inis("i");
    TTableLayouts::DefineCustomSummaryTable(folders, TSummaryKind::Folder);
    TTableLayouts::DefineCustomSummaryTable(keysTable, TSummaryKind::Registry);
    TTableLayouts::DefineCustomSummaryTable(inis, TSummaryKind::Ini);
    Put("KeysOnly", TRegValue::FromDword("type", 1));
    // Each stored definition goes to the table of its kind: Docs and Bare to folders, KeysOnly and
    // Vendor to registry keys, and Odd to none.
    TCustomItems::FillSummary(folders, keysTable, inis);
    EXPECT_EQ(folders.RecordCount(), 2) << "Docs and Bare; Odd gives no row";
    ASSERT_TRUE(folders.Locate("name", {"Bare"}));
    EXPECT_EQ(folders.AsString("content"), "folders and files");
    ASSERT_TRUE(keysTable.Locate("name", {"KeysOnly"}));
    // KeysOnly stores neither values nor subkeys, so its content is null, while Vendor with values
    // set shows 'values'.
    EXPECT_TRUE(keysTable.IsNull("content"));
    ASSERT_TRUE(keysTable.Locate("name", {"Vendor"}));
    EXPECT_EQ(keysTable.AsString("content"), "values");
    std::vector<std::string> lines;
    TCustomItems::SummaryText(folders, keysTable, inis, lines);
    EXPECT_EQ(lines[0], "Custom Items");
    // The summary text begins with the title and reaches the folder section at index 6.
    EXPECT_EQ(lines[6], "Custom folder items:");

    // Its export: the header block, then the three grids under their headings.
    std::vector<TLines> headers;
    std::vector<TGridView> grids;
    // Id -1 selects the summary: a four-line header block and one grid for each kind.
    TReportRuns::BuildExportSet(*model, -1, headers, grids);
    ASSERT_EQ(grids.size(), 3u);
    EXPECT_EQ(headers[0].size(), 4u);
    const std::string file = (dir_ / "summary.txt").string();
    ASSERT_TRUE(TReportRuns::WriteExportSet(*model, -1, TReportFormats::kText, nullptr, true, true,
                                            false, grids, headers, file));
    // Binary mode keeps the CRLF line ends that the checks look for.
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text.rfind("Custom Items\r\nAs of: ", 0), 0u);
    EXPECT_NE(text.find("\r\nCustom registry items:\r\n\r\nName\tKey\tContent"), std::string::npos);
}

TEST_F(CustomItemsTest, AFolderPathOfBytesThatAreNotUtf8IsReadAsStored) {
    // Each literal is split after its hex escape, because a hex escape takes every following hex
    // digit and would otherwise swallow 'bcdef'.
    const std::vector<std::string> folders{"/data/a\xFF"
                                           "bcdef",
                                           "/data/a\xC3"
                                           "bcdef",
                                           "/data/caf\xE9"};
    for (const std::string& folder : folders) {
        // Stored by hand (the store's own tool) and by the wizard.
        Put("ByHand", TRegValue::FromDword("type", 0));
        Put("ByHand", TRegValue::FromString("folder", folder));
        TCustomItemDefinition d;
        d.name = "ByWizard";
        d.folder = folder;
        TCustomItems::StoreCustomItem(d);
        for (const char* name : {"ByHand", "ByWizard"}) {
            const auto item = TCustomItems::ReadCustomItem(name);
            ASSERT_NE(item, nullptr) << name;
            // Target must give back the exact bytes, whichever way the definition was written.
            EXPECT_EQ(TCustomItems::Target(*item), folder) << name;
        }
    }
}
