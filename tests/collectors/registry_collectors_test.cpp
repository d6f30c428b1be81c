/*
 * Tests the registry collectors against the fake registry. It covers Run values formatted by their
 * kind, first-level Software keys, recursive key walks with cancellation, and recently-used lists.
 * It also covers shared DLLs, items that resolve class ids through CLSID, custom registry items,
 * and a .reg file imported into the registry. Put writes one value and fails the test if the write
 * fails; run holds the Run key path used by several tests.
 */
#include "../support/collector_test_support.h"
#include "../support/item_ids.h"
#include "base/progress.h"
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "platform/registry_file.h"

#include <gtest/gtest.h>

using namespace driftscope;
using test_support::Rows;

namespace {

class RegistryCollectorsTest : public test_support::TCollectorTest {
protected:
    // Being a gtest fatal assertion in a helper, a failure here only returns from Put, while the
    // test itself is still marked failed.
    void Put(TRootKey root, const std::string& key, const TRegValue& v) {
        ASSERT_TRUE(registry->WriteValue(root, key, v).Ok());
    }
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
};

} // namespace

// An empty name shows as "(Default)", and a DWORD shows as a signed number (0xFFFFFFFF becomes
// -1). Binary data shows as lower-case hex without separators, and an empty binary leaves the
// value null. A multi-string shows as the hex of its stored bytes, and an expand-string keeps its
// %HOME% unexpanded. Paths get a leading backslash, and LocalMachine rows come before CurrentUser
// rows.
TEST_F(RegistryCollectorsTest, RunValuesAreFormattedByTheirKind) {
    Put(TRootKey::LocalMachine, run, TRegValue::FromString("", "default.exe"));
    Put(TRootKey::LocalMachine, run, TRegValue::FromDword("minus", 0xFFFFFFFF));
    Put(TRootKey::LocalMachine, run, TRegValue::FromBinary("bytes", {0x0A, 0xFF}));
    Put(TRootKey::LocalMachine, run, TRegValue::FromBinary("empty", {}));
    Put(TRootKey::LocalMachine, run, TRegValue::FromMultiString("multi", {"a"}));
    Put(TRootKey::CurrentUser, run,
        TRegValue::FromString("agent", "%HOME%\\agent", TRegKind::ExpandString));
    TDataTable& t = *data->CurrentSourceOf(idRun);
    t.SetIndexFieldNames("");
    TRegistryCollectors::LoadRun(t, nullptr);
    EXPECT_EQ(Rows(t, {"rootKey", "path", "name", "value"}),
              (std::vector<std::string>{"HKEY_LOCAL_MACHINE|\\" + run + "|(Default)|default.exe",
                                        "HKEY_LOCAL_MACHINE|\\" + run + "|minus|-1",
                                        "HKEY_LOCAL_MACHINE|\\" + run + "|bytes|0aff",
                                        "HKEY_LOCAL_MACHINE|\\" + run + "|empty|",
                                        "HKEY_LOCAL_MACHINE|\\" + run + "|multi|610000000000",
                                        "HKEY_CURRENT_USER|\\" + run + "|agent|%HOME%\\agent"}));
    t.Locate("name", {"empty"});
    EXPECT_TRUE(t.IsNull("value")) << "an empty binary value leaves the value unset";
}

// Only keys directly under Software are listed for each root: Vendor rather than Vendor\Product.
TEST_F(RegistryCollectorsTest, SoftwareListsTheFirstLevelOnly) {
    Put(TRootKey::LocalMachine, "Software\\Vendor\\Product", TRegValue::FromDword("v", 1));
    Put(TRootKey::CurrentUser, "Software\\Classes", TRegValue::FromDword("v", 1));
    TDataTable& t = *data->CurrentSourceOf(idSoftware);
    t.SetIndexFieldNames("");
    TRegistryCollectors::LoadSoftware(t, nullptr);
    EXPECT_EQ(Rows(t, {"rootKey", "path"}),
              (std::vector<std::string>{"HKEY_LOCAL_MACHINE|\\Software\\Vendor",
                                        "HKEY_CURRENT_USER|\\Software\\Classes"}));
}

// The rows are the value-holding keys A1, A2 and B; A itself holds no value and gives no row.
TEST_F(RegistryCollectorsTest, AWalkThroughSubkeysEndsWholeOnCancel) {
    for (const char* key :
         {"Software\\Tree\\A\\A1", "Software\\Tree\\A\\A2", "Software\\Tree\\B"}) {
        Put(TRootKey::CurrentUser, key, TRegValue::FromDword("v", 1));
    }
    TDataTable table("cdsRegistry");
    TTableLayouts::DefineRegistryTable(table, true);
    table.SetIndexFieldNames("");
    TRegistryCollectors::LoadRegistryKeyContents(TRootKey::CurrentUser,
                                                 "HKEY_CURRENT_USER\\Software\\Tree", nullptr,
                                                 nullptr, table, true, true);
    EXPECT_EQ(Rows(table, {"path"}),
              (std::vector<std::string>{"\\Software\\Tree\\A\\A1", "\\Software\\Tree\\A\\A2",
                                        "\\Software\\Tree\\B"}));
    table.EmptyTable();
    TProgress progress;
    // An interval of 0 lets every poll fire ui.onEvents, which cancels as soon as one row exists.
    progress.SetEventInterval(std::chrono::milliseconds(0));
    TProgressAction& row = progress.AddAction();
    ui.onEvents = [&] {
        if (table.RecordCount() == 1) {
            progress.SetCancelled(true);
        }
    };
    TRegistryCollectors::LoadRegistryKeyContents(TRootKey::CurrentUser,
                                                 "HKEY_CURRENT_USER\\Software\\Tree", &progress,
                                                 &row, table, true, true);
    // One row means both the nested level and the outer level stopped, not just the inner loop.
    EXPECT_EQ(table.RecordCount(), 1) << "the walk stopped at every level";
}

// Each row's type is the subkey name and its value is the value name. The MRUList value is
// skipped, and a file that cannot be found gets icon -1.
TEST_F(RegistryCollectorsTest, RecentlyUsedSkipsTheListAndStopsAtAValueOfTheWrongKind) {
    const std::string mru =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
    Put(TRootKey::CurrentUser, mru + "\\*", TRegValue::FromString("a", "/home/u/notes.txt"));
    Put(TRootKey::CurrentUser, mru + "\\*", TRegValue::FromString("MRUList", "a"));
    Put(TRootKey::CurrentUser, mru + "\\txt", TRegValue::FromString("a", "/missing.txt"));
    options.iconsEnabled = true;
    TDataTable& t = *data->CurrentTableOf(idMostRecentlyUsed);
    t.SetIndexFieldNames("");
    TRegistryCollectors::LoadMostRecentlyUsed(t, nullptr);
    EXPECT_EQ(Rows(t, {"type", "file", "value", "imageIndex"}),
              (std::vector<std::string>{"*|/home/u/notes.txt|a|4", "txt|/missing.txt|a|-1"}));

    // A binary value stops the collector with an "Invalid data type" error, while the rows already
    // added stay.
    Put(TRootKey::CurrentUser, mru + "\\zip", TRegValue::FromBinary("a", {1}));
    t.EmptyTable();
    TRegistryCollectors::LoadMostRecentlyUsed(t, nullptr);
    EXPECT_EQ(t.RecordCount(), 2) << "rows before the bad value stay";
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].message.find("Invalid data type"), std::string::npos);
}

// Value names are file paths. A missing file keeps only its path and leaves the size empty.
TEST_F(RegistryCollectorsTest, SharedDllsKeepMissingFilesWithTheirPathOnly) {
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    Put(TRootKey::LocalMachine, key, TRegValue::FromDword("/usr/lib/libz.so.1", 2));
    Put(TRootKey::LocalMachine, key, TRegValue::FromDword("/usr/lib/gone.so", 1));
    files.AddFile("/usr/lib/libz.so.1", "12345", 45000.5);
    TDataTable& t = *data->CurrentSourceOf(idSharedDlls);
    t.SetIndexFieldNames("");
    TRegistryCollectors::LoadSharedDlls(t, nullptr);
    EXPECT_EQ(Rows(t, {"file", "fileSize"}),
              (std::vector<std::string>{"/usr/lib/libz.so.1|5", "/usr/lib/gone.so|"}));
}

// Each helper key's id is looked up under CLSID in ClassesRoot. The default value gives the name
// and InprocServer32 gives the server path. /opt/h.so is not on disk, so the icon stays unset, and
// the orphan id finds no class.
TEST_F(RegistryCollectorsTest, ComObjectsTakeTheirClassNameAndServer) {
    const std::string bho =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
    ASSERT_TRUE(registry->CreateKey(TRootKey::LocalMachine, bho + "\\{KNOWN}").Ok());
    ASSERT_TRUE(registry->CreateKey(TRootKey::LocalMachine, bho + "\\{ORPHAN}").Ok());
    Put(TRootKey::ClassesRoot, "CLSID\\{KNOWN}", TRegValue::FromString("", "Helper"));
    Put(TRootKey::ClassesRoot, "CLSID\\{KNOWN}\\InprocServer32",
        TRegValue::FromString("", "/opt/h.so"));
    options.iconsEnabled = true;
    TDataTable& helpers = *data->CurrentSourceOf(idBrowserHelperObjects);
    helpers.SetIndexFieldNames("");
    TRegistryCollectors::LoadBrowserHelperObjects(helpers, nullptr);
    EXPECT_EQ(Rows(helpers, {"uniqueIdentifier", "name", "location", "imageIndex"}),
              (std::vector<std::string>{"{KNOWN}|Helper|/opt/h.so|", "{ORPHAN}|||"}))
        << "a missing server file leaves the icon unset; a missing class leaves only the id";

    // The downloaded-file row takes its name from the same CLSID class, its version and codebase
    // from the subkeys, and the browser icon.
    const std::string dpf = "SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units\\{KNOWN}";
    Put(TRootKey::LocalMachine, dpf + "\\InstalledVersion", TRegValue::FromString("", "1,0,0,1"));
    Put(TRootKey::LocalMachine, dpf + "\\DownloadInformation",
        TRegValue::FromString("CODEBASE", "http://x/y.cab"));
    TDataTable& dpfTable = *data->CurrentSourceOf(idDownloadedProgramFiles);
    TRegistryCollectors::LoadDownloadedProgramFiles(dpfTable, nullptr);
    EXPECT_EQ(Rows(dpfTable, {"name", "version", "codebase", "imageIndex"}),
              (std::vector<std::string>{"Helper|1,0,0,1|http://x/y.cab|" +
                                        std::to_string(static_cast<int>(iiBrowser))}));

    const std::string sso =
        "Software\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad";
    // Values name a class id that resolves to the server path. The binary value written after it
    // raises one read error, and the Tray row stays.
    Put(TRootKey::LocalMachine, sso, TRegValue::FromString("Tray", "{KNOWN}"));
    Put(TRootKey::LocalMachine, sso, TRegValue::FromBinary("Odd", {1, 2}));
    TDataTable& objects = *data->CurrentSourceOf(idShellServiceObjects);
    TRegistryCollectors::LoadShellServiceObjects(objects, nullptr);
    EXPECT_EQ(Rows(objects, {"name", "location"}), (std::vector<std::string>{"Tray|/opt/h.so"}));
    EXPECT_EQ(ui.errors.size(), 1u) << "the binary value stops the collector with a read error";
}

TEST_F(RegistryCollectorsTest, ACustomRegistryItemMarksItsRowComplete) {
    Put(TRootKey::CurrentUser, "Software\\Mine\\Sub", TRegValue::FromString("v", "x"));
    TDataTable table("cdsRegistry");
    TTableLayouts::DefineRegistryTable(table, false);
    TProgress progress;
    // The progress row ends at "100%" and the item's end record is logged.
    TRegistryCollectors::LoadCustomRegistryItem("Mine", TRootKey::CurrentUser, &progress, false,
                                                true, table, "HKEY_CURRENT_USER\\Software\\Mine");
    EXPECT_EQ(Rows(table, {"path"}), std::vector<std::string>{"\\Software\\Mine\\Sub"});
    progress.Table().First();
    EXPECT_EQ(progress.Table().AsString("progress_str"), "100%");
    EXPECT_EQ(LogActions().back(), "End: loading: Mine");
}

TEST_F(RegistryCollectorsTest, AnImportedRegFileFeedsRunSoftwareAndCustomItems) {
    // The fixture .reg file is parsed and applied to the fake registry, then read by the same
    // collectors as directly written values.
    ASSERT_TRUE(
        registry->Apply(TRegFile::ParseFile(DRIFTSCOPE_TEST_SOURCE "/collectors/run_fixture.reg"))
            .Ok());
    TDataTable& runTable = *data->CurrentSourceOf(idRun);
    runTable.SetIndexFieldNames("");
    TRegistryCollectors::LoadRun(runTable, nullptr);
    EXPECT_EQ(Rows(runTable, {"rootKey", "name", "value"}),
              (std::vector<std::string>{"HKEY_LOCAL_MACHINE|Agent|/opt/agent/bin/agent --tray",
                                        "HKEY_LOCAL_MACHINE|(Default)|default",
                                        "HKEY_CURRENT_USER|Cleanup|%TMP%"}));
    TDataTable& software = *data->CurrentSourceOf(idSoftware);
    software.SetIndexFieldNames("");
    TRegistryCollectors::LoadSoftware(software, nullptr);
    // Microsoft appears twice, which fits one row per root that has it.
    EXPECT_EQ(Rows(software, {"path"}),
              (std::vector<std::string>{"\\Software\\Microsoft", "\\Software\\Microsoft",
                                        "\\Software\\Vendor"}));
    TDataTable custom("cdsRegistry");
    TTableLayouts::DefineRegistryTable(custom, true);
    TRegistryCollectors::LoadCustomRegistryItem("Vendor", TRootKey::CurrentUser, nullptr, true,
                                                true, custom,
                                                "HKEY_CURRENT_USER\\Software\\Vendor");
    // The imported DWORD and binary values format as in the Run test: -1 and 0aff.
    EXPECT_EQ(Rows(custom, {"path", "name", "value"}),
              (std::vector<std::string>{"\\Software\\Vendor\\Tool\\Settings|Level|-1",
                                        "\\Software\\Vendor\\Tool\\Settings|Blob|0aff"}));
}
