/*
 * Tests how TItemCommands turns an item and its selected table row into paths, search terms,
 * registry keys, menus, option bars, icons and detail rows. The fixture seeds system facts and one
 * registry value, and Table builds a one-row table in the layout that matches the item and grid.
 * Target bundles the catalogue item, that table and the grid into a TCommandTarget. Most tests are
 * tables of cases run in a loop, with the item id streamed into each failure message because
 * several cases share an id.
 */
#include "../support/app_fixture.h"
#include "../support/item_ids.h"
#include "actions/item_commands.h"
#include "icons/icon_manager.h"
#include "model/data_module.h"
#include "model/table_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace driftscope;
using C = TCommand;

namespace {

class ItemCommandsTest : public test_support::TAppTest {
protected:
    // The base SetUp runs first so that facts and registry exist. The values set after it feed the
    // expected paths below: TEMP gives idTemp's "/tmp/t" when no row is selected, the Windows
    // folder "/win" leads to Scheduled Tasks' "/win/tasks", and the hosts file is the Hosts File
    // item's properties path.
    void SetUp() override {
        TAppTest::SetUp();
        facts.environment = {"TEMP=/tmp/t"};
        facts.windowsFolder = "/win";
        facts.hostsFile = "/etc/hosts";
        // The ActiveXCache value under Internet Settings is where the "/win/cache" expected for
        // Downloaded Program Files comes from, in both the Explore and the Properties cases.
        registry->WriteValue(TRootKey::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                             TRegValue::FromString("ActiveXCache", "/win/cache"));
    }

    // A table of the item's own layout holding one row (or none).
    TDataTable& Table(std::int32_t id, const std::map<std::string, std::string>& row,
                      TInfoGrid grid = TInfoGrid::Information) {
        // The vector of unique_ptr keeps each table at a fixed address while the vector grows.
        // This lets a TCommandTarget hold the pointer for the rest of the test.
        auto& table = tables_.emplace_back(std::make_unique<TDataTable>());
        // Only System Information switches layout by grid, and it has three. Every other item uses
        // its general layout whatever grid is passed.
        if (id == idSystemInformation && grid == TInfoGrid::SpecialFolders) {
            TTableLayouts::DefineSpecialFoldersTable(*table);
        } else if (id == idSystemInformation && grid == TInfoGrid::DriveSummary) {
            TTableLayouts::DefineDiskDrivesSummaryTable(*table);
        } else if (id == idSystemInformation) {
            TTableLayouts::DefineSystemInformationTable(*table);
        } else {
            DefineGeneralLayout(id, *table);
        }
        table->Open();
        // An empty map leaves the table open with no records, which is how the cases model
        // "nothing selected".
        if (!row.empty()) {
            table->Append();
            for (const auto& [field, value] : row) {
                // A field that is missing from the layout is reported as a test failure and
                // skipped, and the remaining fields are still written.
                if (table->FindField(field) < 0) {
                    ADD_FAILURE() << "item " << id << " has no field " << field;
                    continue;
                }
                table->SetAsString(field, value);
            }
            // Post commits the appended row, so the commands see it as the current record.
            table->Post();
        }
        return *table;
    }
    TCommandTarget Target(std::int32_t id, const std::map<std::string, std::string>& row,
                          TInfoGrid grid = TInfoGrid::Information) {
        // The grid is passed through because System Information's commands depend on which of its
        // grids is shown.
        return {catalogue->FindById(id), &Table(id, row, grid), grid};
    }

    // These are the tables made by Table. They live until the fixture is destroyed, which outlives
    // every target built in a test.
    std::vector<std::unique_ptr<TDataTable>> tables_;
};

} // namespace

// Each case names the path Explore and Command Prompt should act on, and an empty string means the
// command has no target.
TEST_F(ItemCommandsTest, ExploreAndCommandPromptPathsForEveryItem) {
    struct Case {
        std::int32_t id;
        std::map<std::string, std::string> row;
        TInfoGrid grid;
        const char* explore;
        const char* prompt;
    };
    // The two paths differ only for Scheduled Tasks, which explores the tasks folder with no row
    // but has no prompt folder. Processes use the location field, not the name. Downloaded Program
    // Files needs a row before it yields the cache folder. Temp falls back to the TEMP folder when
    // the table is empty.
    const Case cases[] = {
        {idSystemInformation, {{"name", "OS"}, {"value", "/x"}}, TInfoGrid::Information, "", ""},
        {idSystemInformation,
         {{"name", "Desktop"}, {"value", "/home/u/Desktop"}},
         TInfoGrid::SpecialFolders,
         "/home/u/Desktop",
         "/home/u/Desktop"},
        {idSystemInformation, {{"drive", "/mnt/d"}}, TInfoGrid::DriveSummary, "/mnt/d", "/mnt/d"},
        {idProcesses, {{"name", "bash"}, {"location", "/usr/bin"}}, {}, "/usr/bin", "/usr/bin"},
        {idServices, {{"service", "cron"}, {"name", "Cron"}}, {}, "", ""},
        {idModules, {{"file", "/lib/libc.so.6"}}, {}, "/lib/libc.so.6", "/lib/libc.so.6"},
        {idScheduledTasks, {}, {}, "/win/tasks", ""},
        {idRun, {{"name", "a"}, {"value", "/bin/a"}}, {}, "", ""},
        {idStartup, {{"file", "/s/a.desktop"}}, {}, "/s/a.desktop", "/s/a.desktop"},
        {idShellServiceObjects, {{"name", "x"}}, {}, "", ""},
        {idBrowserHelperObjects, {{"name", "x"}}, {}, "", ""},
        {idBrowserToolbars, {{"name", "x"}}, {}, "", ""},
        {idDownloadedProgramFiles, {{"name", "x"}}, {}, "/win/cache", "/win/cache"},
        {idDownloadedProgramFiles, {}, {}, "", ""},
        {idHostsFile, {{"hostName", "h"}}, {}, "", ""},
        {idSoftware, {{"path", "\\x"}}, {}, "", ""},
        {idProgramFiles, {{"name", "/opt/app"}}, {}, "/opt/app", "/opt/app"},
        {idSharedDlls, {{"file", "/lib/x.so"}}, {}, "", ""},
        {idEnvironmentVariables, {{"name", "PATH"}}, {}, "", ""},
        {idTemp, {{"name", "/tmp/t/f"}}, {}, "/tmp/t/f", "/tmp/t/f"},
        {idTemp, {}, {}, "/tmp/t", "/tmp/t"},
        {idMostRecentlyUsed, {{"file", "/home/u/r.txt"}}, {}, "/home/u/r.txt", "/home/u/r.txt"},
        {idProcesses, {}, {}, "", ""},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh table through Target, and that table is added to tables_.
        const TCommandTarget target = Target(c.id, c.row, c.grid);
        EXPECT_EQ(TItemCommands::ExplorePath(target), c.explore) << c.id;
        EXPECT_EQ(TItemCommands::CommandPromptPath(target), c.prompt) << c.id;
    }
}

// PropertiesPath returns a path and an exploreInstead flag. For Processes the path is the location
// joined with the name: "/usr/bin" and "bash" give "/usr/bin/bash".
TEST_F(ItemCommandsTest, PropertiesPathsForEveryItem) {
    struct Case {
        std::int32_t id;
        std::map<std::string, std::string> row;
        TInfoGrid grid;
        const char* path;
        bool explore;
    };
    // The row-less cases for Downloaded Program Files, Hosts File and Temp still get a path from
    // the seeded facts. Scheduled Tasks and Run get none even with a row. The ".ocx" file sits
    // under the SetUp cache folder spelled in another case. Its expected result is that folder, in
    // the row's spelling, with exploreInstead set, while "/lib/x.so" yields itself.
    const Case cases[] = {
        {idSystemInformation, {{"value", "/x"}}, TInfoGrid::Information, "", false},
        {idSystemInformation, {{"value", "/home/u"}}, TInfoGrid::SpecialFolders, "/home/u", false},
        {idProcesses, {{"name", "bash"}, {"location", "/usr/bin"}}, {}, "/usr/bin/bash", false},
        {idModules, {{"file", "/lib/m.so"}}, {}, "/lib/m.so", false},
        {idScheduledTasks, {{"name", "t"}}, {}, "", false},
        {idStartup, {{"file", "/s/a"}}, {}, "/s/a", false},
        {idDownloadedProgramFiles, {}, {}, "/win/cache", false},
        {idHostsFile, {}, {}, "/etc/hosts", false},
        {idProgramFiles, {{"name", "/opt/app"}}, {}, "/opt/app", false},
        {idSharedDlls, {{"file", "/lib/x.so"}}, {}, "/lib/x.so", false},
        {idSharedDlls, {{"file", "/WIN/Cache/ctl.ocx"}}, {}, "/WIN/Cache", true},
        {idTemp, {}, {}, "/tmp/t", false},
        {idMostRecentlyUsed, {{"file", "/r.txt"}}, {}, "/r.txt", false},
        {idRun, {{"name", "a"}}, {}, "", false},
    };
    for (const Case& c : cases) {
        const TPropertiesTarget p = TItemCommands::PropertiesPath(Target(c.id, c.row, c.grid));
        EXPECT_EQ(p.path, c.path) << c.id;
        EXPECT_EQ(p.exploreInstead, c.explore) << c.id;
    }
}

// Custom items are built by hand with isCustom set. Each TCommandTarget here is given two values,
// so its grid takes its default.
TEST_F(ItemCommandsTest, CustomItemsAndTheReportPageTakeTheComparedItemsFields) {
    TCustomFolderItem folder;
    folder.isCustom = true;
    TDataTable folderTable;
    TdmMain::DefineFolderTable(folderTable);
    folderTable.Open();
    // Targets are built before and after the row is appended, which shows that an empty folder
    // table gives no Explore path.
    const TCommandTarget emptyFolder{&folder, &folderTable};
    EXPECT_EQ(TItemCommands::ExplorePath(emptyFolder), "");
    folderTable.Append();
    folderTable.SetAsString("name", "/data/report.pdf");
    folderTable.Post();
    const TCommandTarget folderTarget{&folder, &folderTable};
    EXPECT_EQ(TItemCommands::ExplorePath(folderTarget), "/data/report.pdf");
    EXPECT_EQ(TItemCommands::PropertiesPath(folderTarget).path, "/data/report.pdf");
    EXPECT_EQ(TItemCommands::OpenPath(folderTarget), "/data/report.pdf");
    // The search term is only the last path component: "/data/report.pdf" gives "report.pdf".
    EXPECT_EQ(TItemCommands::SearchTerm(folderTarget), "report.pdf");
    EXPECT_EQ(TItemCommands::RegistryKeyText(folderTarget), "");

    // The INI item's commands use the item's own file and name. The row is needed only to enable
    // them, and it adds its section and entry to the search term ("Desk Main Size").
    TCustomIniItem ini;
    ini.isCustom = true;
    ini.name = "Desk";
    ini.file = "/etc/desk.ini";
    TDataTable iniTable;
    TdmMain::DefineIniTable(iniTable);
    iniTable.Open();
    EXPECT_EQ(TItemCommands::PropertiesPath({&ini, &iniTable}).path, "")
        << "the INI file's properties need a row";
    iniTable.Append();
    iniTable.SetAsString("section", "Main");
    iniTable.SetAsString("entry", "Size");
    iniTable.Post();
    EXPECT_EQ(TItemCommands::PropertiesPath({&ini, &iniTable}).path, "/etc/desk.ini");
    EXPECT_EQ(TItemCommands::OpenPath({&ini, &iniTable}), "/etc/desk.ini");
    // An INI item has no folder to explore, even with a row present.
    EXPECT_EQ(TItemCommands::ExplorePath({&ini, &iniTable}), "");
    EXPECT_EQ(TItemCommands::SearchTerm({&ini, &iniTable}), "Desk Main Size");

    // With an empty table, the registry key comes from the item's rootKey and key. Once a row
    // exists, it comes from the row's rootKey and path, and the path's leading and trailing
    // backslashes carry into the result unchanged.
    TCustomRegistryItem reg;
    reg.isCustom = true;
    reg.rootKey = TRootKey::LocalMachine;
    reg.key = "Software\\Vendor";
    reg.SetValues(true);
    TDataTable regTable;
    TdmMain::DefineRegistryTable(regTable, true);
    regTable.Open();
    EXPECT_EQ(TItemCommands::RegistryKeyText({&reg, &regTable}),
              "HKEY_LOCAL_MACHINE\\Software\\Vendor")
        << "the item's key when its table is empty";
    regTable.Append();
    regTable.SetAsString("rootKey", "HKEY_LOCAL_MACHINE");
    regTable.SetAsString("path", "\\Software\\Vendor\\Tool\\");
    regTable.SetAsString("name", "Version");
    regTable.Post();
    EXPECT_EQ(TItemCommands::RegistryKeyText({&reg, &regTable}),
              "HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool\\");
    // The search term pairs the last key component, "Tool", with the value name, "Version".
    EXPECT_EQ(TItemCommands::SearchTerm({&reg, &regTable}), "Tool Version");
    EXPECT_EQ(TItemCommands::ExplorePath({&reg, &regTable}), "");

    // The report's tables carry the compared item's fields.
    TDataTable added;
    DefineGeneralLayout(idModules, added);
    added.Open();
    added.Append();
    added.SetAsString("file", "/lib/libz.so.1");
    added.Post();
    const TCommandTarget report{catalogue->FindById(idModules), &added};
    EXPECT_EQ(TItemCommands::PropertiesPath(report).path, "/lib/libz.so.1");
    EXPECT_EQ(TItemCommands::SearchTerm(report), "libz.so.1");
}

// Run takes its key from the row, while Shell Service Objects and Shared DLLs give fixed keys even
// with no row. Processes have no registry key.
TEST_F(ItemCommandsTest, RegistryKeysAndSearchTerms) {
    EXPECT_EQ(TItemCommands::RegistryKeyText(
                  Target(idRun, {{"rootKey", "HKEY_CURRENT_USER"}, {"path", "\\Software\\Run"}})),
              "HKEY_CURRENT_USER\\Software\\Run");
    EXPECT_EQ(TItemCommands::RegistryKeyText(Target(idShellServiceObjects, {})),
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
              "ShellServiceObjectDelayLoad");
    EXPECT_EQ(TItemCommands::RegistryKeyText(Target(idSharedDlls, {})),
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
    EXPECT_EQ(TItemCommands::RegistryKeyText(Target(idProcesses, {{"name", "x"}})), "");

    struct Case {
        std::int32_t id;
        std::map<std::string, std::string> row;
        const char* term;
    };
    // File fields are cut to their last component whether the separator is "\\" or "/", and spaces
    // inside names are kept. Items with a name and a location or value join the name with the file
    // part. Temp and Most Recently Used never produce a term.
    const Case cases[] = {
        {idProcesses, {{"name", "bash"}}, "bash"},
        {idScheduledTasks, {{"name", "backup.job"}}, "backup.job"},
        {idEnvironmentVariables, {{"name", "PATH"}}, "PATH"},
        {idServices, {{"service", "cron"}, {"name", "Regular jobs"}}, "cron Regular jobs"},
        {idModules, {{"file", "C:\\Windows\\kernel32.dll"}}, "kernel32.dll"},
        {idStartup, {{"file", "/home/u/.config/autostart/a b.desktop"}}, "a b.desktop"},
        {idSharedDlls, {{"file", "/lib/x.so"}}, "x.so"},
        {idRun, {{"name", "Agent"}, {"value", "/opt/agent/agentd"}}, "Agent agentd"},
        {idShellServiceObjects, {{"name", "Sso"}, {"location", "C:\\s\\sso.dll"}}, "Sso sso.dll"},
        {idBrowserHelperObjects, {{"name", "Bho"}, {"location", "/b/bho.so"}}, "Bho bho.so"},
        {idBrowserToolbars, {{"name", "Bar"}, {"location", "bar.dll"}}, "Bar bar.dll"},
        {idDownloadedProgramFiles, {{"name", "Ctl"}, {"location", "/c/ctl.ocx"}}, "Ctl ctl.ocx"},
        {idHostsFile, {{"hostName", "example.org"}}, "example.org"},
        {idSoftware, {{"path", "\\Software\\Uninstall\\Tool"}}, "Tool"},
        {idProgramFiles, {{"name", "/opt/Big App"}}, "Big App"},
        {idTemp, {{"name", "/tmp/x"}}, ""},
        {idMostRecentlyUsed, {{"file", "/x"}}, ""},
        {idProcesses, {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TItemCommands::SearchTerm(Target(c.id, c.row)), c.term) << c.id;
    }
    // Both pointers are null here, and the expected result is an empty term.
    EXPECT_EQ(TItemCommands::SearchTerm({nullptr, nullptr}), "");
}

// ViewMenu takes the target, whether the data is loaded, and whether this is the report page. The
// table pointer is null throughout, so the menus here depend only on the item, the grid and the
// two flags.
TEST_F(ItemCommandsTest, ViewMenuContents) {
    using TMenu = std::vector<TMenuEntry>;
    // S is a separator entry. Comparing whole vectors checks where separators fall, not just which
    // commands appear.
    const TMenuEntry S = kSeparator;
    const auto menu = [this](std::int32_t id, bool loaded, bool report,
                             TInfoGrid grid = TInfoGrid::Information) {
        return TItemCommands::ViewMenu({catalogue->FindById(id), nullptr, grid}, loaded, report);
    };
    // Until data is collected, only Refresh is offered.
    EXPECT_EQ(menu(idProcesses, false, false), TMenu{C::Refresh}) << "data not collected";
    EXPECT_EQ(menu(idTemp, false, false), TMenu{C::Refresh});
    EXPECT_EQ(menu(idProcesses, true, false),
              (TMenu{C::Refresh, S, C::CreateBaseline, S, C::WebSearch, S, C::TaskManager,
                     C::Explore, C::CommandPrompt, C::Properties}));
    // System Information offers different entries on its Information grid and on its Drive Summary
    // grid.
    EXPECT_EQ(menu(idSystemInformation, true, false),
              (TMenu{C::Refresh, S, C::SystemInformation, C::SystemProperties}));
    EXPECT_EQ(menu(idSystemInformation, true, false, TInfoGrid::DriveSummary),
              (TMenu{C::Refresh, S, C::Explore, C::CommandPrompt, C::Properties}));
    EXPECT_EQ(menu(idTemp, true, false),
              (TMenu{C::Refresh, S, C::Explore, C::CommandPrompt, C::Properties, C::DeleteEntries,
                     S, C::SelectAll, C::InvertSelection}));
    EXPECT_EQ(menu(idEnvironmentVariables, true, false),
              (TMenu{C::Refresh, S, C::CreateBaseline, S, C::WebSearch, S}));
    // The report page: no Refresh or Create Baseline, none of the clean-up entries, and
    // Export... and Close Report at the end.
    for (std::int32_t id = idProcesses; id < idTemp; ++id) {
        const TMenu report = menu(id, true, true);
        // The size check guards the end() - 3 below, which would be out of range for a menu with
        // fewer than three entries.
        ASSERT_GE(report.size(), 3u) << id;
        EXPECT_EQ(report.front(), C::WebSearch) << id;
        EXPECT_EQ(TMenu(report.end() - 3, report.end()), (TMenu{C::Export, S, C::CloseReport}))
            << id;
        for (const TCommand never :
             {C::DeleteEntries, C::Quarantine, C::ViewQuarantine, C::Backup, C::SelectAll,
              C::SelectNonexistent, C::Refresh, C::CreateBaseline}) {
            // Each command is wrapped in TMenuEntry so it compares against a menu that mixes
            // commands and separators.
            EXPECT_EQ(std::count(report.begin(), report.end(), TMenuEntry(never)), 0)
                << id << static_cast<int>(never);
        }
    }
    EXPECT_EQ(menu(idRun, true, true),
              (TMenu{C::WebSearch, S, C::RegistryEditor, S, C::Export, S, C::CloseReport}));
    // Environment Variables has nothing between Web Search and Export, so only one separator
    // divides them.
    EXPECT_EQ(menu(idEnvironmentVariables, true, true),
              (TMenu{C::WebSearch, S, C::Export, S, C::CloseReport}))
        << "no separator for entries that are not there";
}

// OptionBar returns the buttons for one bar of one view. For general items, the common buttons
// lead the Current bar, and the Baseline bar is filled, only when the catalogue says the item
// keeps baselines.
TEST_F(ItemCommandsTest, OptionBarButtonsOfEveryView) {
    using TBar = std::vector<TCommand>;
    const TBar common{C::Refresh, C::CreateBaseline, C::WebSearch};
    // This is the set of buttons that System Information's Special Folders and Drive Summary bars
    // are expected to show.
    const TBar files{C::Properties, C::Explore, C::CommandPrompt};
    // The current data's bar of each general item after the common buttons (none where the
    // item has no baselines).
    const std::map<std::int32_t, TBar> own{
        {idProcesses, {C::TaskManager, C::Properties, C::Explore, C::CommandPrompt}},
        {idServices, {C::Services}},
        {idModules, {C::TaskManager, C::Properties, C::Explore, C::CommandPrompt}},
        {idScheduledTasks, {C::Explore, C::DeleteEntries}},
        {idRun, {C::RegistryEditor, C::Backup, C::DeleteEntries}},
        {idStartup, {C::Explore, C::CommandPrompt, C::DeleteEntries}},
        {idShellServiceObjects, {C::RegistryEditor}},
        {idBrowserHelperObjects,
         {C::InternetProperties, C::AddRemovePrograms, C::Quarantine, C::ViewQuarantine}},
        {idBrowserToolbars,
         {C::InternetProperties, C::AddRemovePrograms, C::Quarantine, C::ViewQuarantine}},
        {idDownloadedProgramFiles, {C::InternetProperties, C::Explore}},
        {idHostsFile, {C::Properties, C::Open}},
        {idSoftware, {C::AddRemovePrograms, C::RegistryEditor}},
        {idProgramFiles, {C::AddRemovePrograms, C::Properties, C::Explore, C::CommandPrompt}},
        {idSharedDlls, {C::RegistryEditor, C::Properties, C::SelectNonexistent, C::DeleteEntries}},
        {idEnvironmentVariables, {}},
        {idTemp, {C::Refresh, C::Properties, C::Explore, C::CommandPrompt, C::DeleteEntries}},
        {idMostRecentlyUsed,
         {C::Refresh, C::Open, C::Properties, C::Explore, C::CommandPrompt, C::SelectNonexistent,
          C::DeleteEntries}},
    };
    const TBar baseline{C::CompareBaseline, C::DeleteBaseline, C::EmailBaseline};
    for (const auto& [id, buttons] : own) {
        const TItem* item = catalogue->FindById(id);
        // The expected bar is computed from HasBaselines rather than written out, so the test
        // follows whichever items the catalogue gives baselines.
        TBar expected = TItemCatalogue::Current().HasBaselines(id) ? common : TBar{};
        expected.insert(expected.end(), buttons.begin(), buttons.end());
        EXPECT_EQ(TItemCommands::OptionBar(item, TOptionBar::Current), expected) << id;
        EXPECT_EQ(TItemCommands::OptionBar(item, TOptionBar::Baseline),
                  TItemCatalogue::Current().HasBaselines(id) ? baseline : TBar{})
            << id;
        // General items show nothing on the Special Folders bar, which belongs to System
        // Information.
        EXPECT_EQ(TItemCommands::OptionBar(item, TOptionBar::SpecialFolders), TBar{}) << id;
    }
    const TItem* information = catalogue->FindById(idSystemInformation);
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::Current),
              (TBar{C::Refresh, C::SystemInformation, C::SystemProperties}));
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::SpecialFolders), files);
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::DriveSummary), files);
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::Baseline), TBar{});
    // The Report bar is asked for with a null item, and the test expects the same three buttons
    // from it.
    EXPECT_EQ(TItemCommands::OptionBar(nullptr, TOptionBar::Report),
              (TBar{C::Export, C::CopyToClipboard, C::CloseReport}));

    // The custom items get ids from idFirstCustom upward. Each of them expects the common buttons
    // first, and the INI item also gets the full baseline bar.
    TCustomFolderItem folder;
    folder.isCustom = true;
    folder.id = idFirstCustom;
    TCustomRegistryItem reg;
    reg.isCustom = true;
    reg.id = idFirstCustom + 1;
    TCustomIniItem ini;
    ini.isCustom = true;
    ini.id = idFirstCustom + 2;
    const auto withCommon = [&](TBar buttons) {
        TBar bar = common;
        bar.insert(bar.end(), buttons.begin(), buttons.end());
        return bar;
    };
    EXPECT_EQ(TItemCommands::OptionBar(&folder, TOptionBar::Current),
              withCommon({C::Open, C::Properties, C::Explore, C::CommandPrompt}));
    EXPECT_EQ(TItemCommands::OptionBar(&reg, TOptionBar::Current), withCommon({C::RegistryEditor}));
    EXPECT_EQ(TItemCommands::OptionBar(&ini, TOptionBar::Current),
              withCommon({C::Open, C::Properties}));
    EXPECT_EQ(TItemCommands::OptionBar(&ini, TOptionBar::Baseline), baseline);
}

// ViewMenuIcon picks a picture per command, and for Explore the picture also depends on the item.
// Processes, Downloaded Program Files and Scheduled Tasks each get a different one.
TEST_F(ItemCommandsTest, ViewMenuPictures) {
    struct TCase {
        TCommand command;
        std::int32_t id;
        int icon;
    };
    for (const TCase& c : std::vector<TCase>{{C::CommandPrompt, idProcesses, iiCommandPrompt},
                                             {C::RegistryEditor, idRun, iiRegistry},
                                             {C::TaskManager, idModules, iiProcesses},
                                             {C::WebSearch, idServices, iiWebSearch},
                                             {C::Explore, idProcesses, iiExplore},
                                             {C::Explore, idDownloadedProgramFiles, iiFolder},
                                             {C::Explore, idScheduledTasks, iiScheduledTasks},
                                             {C::Properties, idProcesses, iiNone},
                                             {C::Refresh, idProcesses, iiNone}}) {
        // The target here has no table, so the picture can depend only on the command and the
        // item.
        EXPECT_EQ(TItemCommands::ViewMenuIcon(c.command, {catalogue->FindById(c.id), nullptr}),
                  c.icon)
            << static_cast<int>(c.command) << " on " << c.id;
    }
    // The folder carries Scheduled Tasks' id, but it gets the plain Explore picture, not Scheduled
    // Tasks' picture.
    TCustomFolderItem folder;
    folder.isCustom = true;
    folder.id = idScheduledTasks; // a custom item is never taken for a general one
    EXPECT_EQ(TItemCommands::ViewMenuIcon(C::Explore, {&folder, nullptr}), iiExplore);
}

// FillItemDetails copies the listed columns of the source's current record into name/value rows,
// in the order the list gives.
TEST_F(ItemCommandsTest, ItemDetailsListTheShownColumnsInTheirOrder) {
    TDataTable& source =
        Table(idServices, {{"service", "cron"}, {"name", "Regular <jobs>"}, {"state", "Running"}});
    TDataTable details;
    TTableLayouts::DefineItemDetailsTable(details);
    const int state = source.FieldIndex("state");
    const int service = source.FieldIndex("service");
    const int hidden = source.FieldIndex("imageIndex");
    // An empty caption leaves the row named "State", while "Svc" replaces the name for the service
    // column. The imageIndex column gives no row at all.
    TItemCommands::FillItemDetails(source, {{state, ""}, {hidden, ""}, {service, "Svc"}}, details);
    ASSERT_EQ(details.RecordCount(), 2) << "hidden fields are left out";
    details.First();
    EXPECT_EQ(details.AsString("name"), "State");
    EXPECT_EQ(details.AsString("value"), "Running");
    details.Next();
    EXPECT_EQ(details.AsString("name"), "Svc");
    EXPECT_EQ(details.AsString("value"), "cron");

    // The details table still holds two rows from the first fill. Ending up empty shows that
    // filling from an empty source clears it rather than appending.
    TDataTable& empty = Table(idServices, {});
    TItemCommands::FillItemDetails(empty, {{service, ""}}, details);
    EXPECT_TRUE(details.IsEmpty());
    // The title starts with a space and says "Report" instead of the item's name on the report
    // page.
    EXPECT_EQ(TItemCommands::ItemDetailsTitle(catalogue->FindById(idServices), false),
              " Services Item");
    EXPECT_EQ(TItemCommands::ItemDetailsTitle(catalogue->FindById(idServices), true),
              " Report Item");
}
