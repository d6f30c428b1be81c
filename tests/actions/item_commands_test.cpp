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

namespace {

class ItemCommandsTest : public test_support::TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        facts.environment = {"TEMP=/tmp/t"};
        facts.windowsFolder = "/win";
        facts.hostsFile = "/etc/hosts";
        registry->WriteValue(TRootKey::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                             TRegValue::FromString("ActiveXCache", "/win/cache"));
    }

    // A table of the item's own layout holding one row (or none).
    TDataTable& Table(std::int32_t id, const std::map<std::string, std::string>& row,
                      TInfoGrid grid = TInfoGrid::Information) {
        auto& table = tables_.emplace_back(std::make_unique<TDataTable>());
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
        if (!row.empty()) {
            table->Append();
            for (const auto& [field, value] : row) {
                if (table->FindField(field) < 0) {
                    ADD_FAILURE() << "item " << id << " has no field " << field;
                    continue;
                }
                table->SetAsString(field, value);
            }
            table->Post();
        }
        return *table;
    }
    TCommandTarget Target(std::int32_t id, const std::map<std::string, std::string>& row,
                          TInfoGrid grid = TInfoGrid::Information) {
        return {catalogue->FindById(id), &Table(id, row, grid), grid};
    }

    std::vector<std::unique_ptr<TDataTable>> tables_;
};

} // namespace

TEST_F(ItemCommandsTest, ExploreAndCommandPromptPathsForEveryItem) {
    struct Case {
        std::int32_t id;
        std::map<std::string, std::string> row;
        TInfoGrid grid;
        const char* explore;
        const char* prompt;
    };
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
        const TCommandTarget target = Target(c.id, c.row, c.grid);
        EXPECT_EQ(TItemCommands::ExplorePath(target), c.explore) << c.id;
        EXPECT_EQ(TItemCommands::CommandPromptPath(target), c.prompt) << c.id;
    }
}

TEST_F(ItemCommandsTest, PropertiesPathsForEveryItem) {
    struct Case {
        std::int32_t id;
        std::map<std::string, std::string> row;
        TInfoGrid grid;
        const char* path;
        bool explore;
    };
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

TEST_F(ItemCommandsTest, CustomItemsAndTheReportPageTakeTheComparedItemsFields) {
    TCustomFolderItem folder;
    folder.isCustom = true;
    TDataTable folderTable;
    TdmMain::DefineFolderTable(folderTable);
    folderTable.Open();
    const TCommandTarget emptyFolder{&folder, &folderTable};
    EXPECT_EQ(TItemCommands::ExplorePath(emptyFolder), "");
    folderTable.Append();
    folderTable.SetAsString("name", "/data/report.pdf");
    folderTable.Post();
    const TCommandTarget folderTarget{&folder, &folderTable};
    EXPECT_EQ(TItemCommands::ExplorePath(folderTarget), "/data/report.pdf");
    EXPECT_EQ(TItemCommands::PropertiesPath(folderTarget).path, "/data/report.pdf");
    EXPECT_EQ(TItemCommands::OpenPath(folderTarget), "/data/report.pdf");
    EXPECT_EQ(TItemCommands::SearchTerm(folderTarget), "report.pdf");
    EXPECT_EQ(TItemCommands::RegistryKeyText(folderTarget), "");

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
    EXPECT_EQ(TItemCommands::ExplorePath({&ini, &iniTable}), "");
    EXPECT_EQ(TItemCommands::SearchTerm({&ini, &iniTable}), "Desk Main Size");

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
    EXPECT_EQ(TItemCommands::SearchTerm({nullptr, nullptr}), "");
}

TEST_F(ItemCommandsTest, ViewMenuContents) {
    using TMenu = std::vector<std::string>;
    const auto menu = [this](std::int32_t id, bool loaded, bool report,
                             TInfoGrid grid = TInfoGrid::Information) {
        return TItemCommands::ViewMenu({catalogue->FindById(id), nullptr, grid}, loaded, report);
    };
    EXPECT_EQ(menu(idProcesses, false, false), TMenu{"actRefresh"}) << "data not collected";
    EXPECT_EQ(menu(idTemp, false, false), TMenu{"actRefresh"});
    EXPECT_EQ(menu(idProcesses, true, false),
              (TMenu{"actRefresh", "-", "actCreateBaseline", "-", "actWebSearch", "-",
                     "actTaskManager", "actExplore", "actCommandPrompt", "actProperties"}));
    EXPECT_EQ(menu(idSystemInformation, true, false),
              (TMenu{"actRefresh", "-", "actSystemInformation", "actSystemProperties"}));
    EXPECT_EQ(menu(idSystemInformation, true, false, TInfoGrid::DriveSummary),
              (TMenu{"actRefresh", "-", "actExplore", "actCommandPrompt", "actProperties"}));
    EXPECT_EQ(menu(idTemp, true, false),
              (TMenu{"actRefresh", "-", "actExplore", "actCommandPrompt", "actProperties",
                     "actDeleteEntries", "-", "actSelectAll", "actInvertSelection"}));
    EXPECT_EQ(menu(idEnvironmentVariables, true, false),
              (TMenu{"actRefresh", "-", "actCreateBaseline", "-", "actWebSearch", "-"}));
    // The report page: no Refresh or Create Baseline, none of the clean-up entries, and
    // Export... and Close Report at the end.
    for (std::int32_t id = idProcesses; id < idTemp; ++id) {
        const TMenu report = menu(id, true, true);
        ASSERT_GE(report.size(), 3u) << id;
        EXPECT_EQ(report.front(), "actWebSearch") << id;
        EXPECT_EQ(TMenu(report.end() - 3, report.end()),
                  (TMenu{"actExport", "-", "actCloseReport"}))
            << id;
        for (const char* never :
             {"actDeleteEntries", "actQuarantine", "actViewQuarantine", "actBackup", "actSelectAll",
              "actSelectNonexistent", "actRefresh", "actCreateBaseline"}) {
            EXPECT_EQ(std::count(report.begin(), report.end(), never), 0) << id << never;
        }
    }
    EXPECT_EQ(menu(idRun, true, true), (TMenu{"actWebSearch", "-", "actRegistryEditor", "-",
                                              "actExport", "-", "actCloseReport"}));
    EXPECT_EQ(menu(idEnvironmentVariables, true, true),
              (TMenu{"actWebSearch", "-", "actExport", "-", "actCloseReport"}))
        << "no separator for entries that are not there";
}

TEST_F(ItemCommandsTest, OptionBarButtonsOfEveryView) {
    using TBar = std::vector<std::string>;
    const TBar common{"actRefresh", "actCreateBaseline", "actWebSearch"};
    const TBar files{"actProperties", "actExplore", "actCommandPrompt"};
    // The current data's bar of each general item after the common buttons (none where the
    // item has no baselines).
    const std::map<std::int32_t, TBar> own{
        {idProcesses, {"actTaskManager", "actProperties", "actExplore", "actCommandPrompt"}},
        {idServices, {"actServices"}},
        {idModules, {"actTaskManager", "actProperties", "actExplore", "actCommandPrompt"}},
        {idScheduledTasks, {"actExplore", "actDeleteEntries"}},
        {idRun, {"actRegistryEditor", "actBackup", "actDeleteEntries"}},
        {idStartup, {"actExplore", "actCommandPrompt", "actDeleteEntries"}},
        {idShellServiceObjects, {"actRegistryEditor"}},
        {idBrowserHelperObjects,
         {"actInternetProperties", "actAddRemovePrograms", "actQuarantine", "actViewQuarantine"}},
        {idBrowserToolbars,
         {"actInternetProperties", "actAddRemovePrograms", "actQuarantine", "actViewQuarantine"}},
        {idDownloadedProgramFiles, {"actInternetProperties", "actExplore"}},
        {idHostsFile, {"actProperties", "actOpen"}},
        {idSoftware, {"actAddRemovePrograms", "actRegistryEditor"}},
        {idProgramFiles,
         {"actAddRemovePrograms", "actProperties", "actExplore", "actCommandPrompt"}},
        {idSharedDlls,
         {"actRegistryEditor", "actProperties", "actSelectNonexistent", "actDeleteEntries"}},
        {idEnvironmentVariables, {}},
        {idTemp,
         {"actRefresh", "actProperties", "actExplore", "actCommandPrompt", "actDeleteEntries"}},
        {idMostRecentlyUsed,
         {"actRefresh", "actOpen", "actProperties", "actExplore", "actCommandPrompt",
          "actSelectNonexistent", "actDeleteEntries"}},
    };
    const TBar baseline{"actCompareBaseline", "actDeleteBaseline", "actEmailBaseline"};
    for (const auto& [id, buttons] : own) {
        const TItem* item = catalogue->FindById(id);
        TBar expected = TItemCatalogue::Current().HasBaselines(id) ? common : TBar{};
        expected.insert(expected.end(), buttons.begin(), buttons.end());
        EXPECT_EQ(TItemCommands::OptionBar(item, TOptionBar::Current), expected) << id;
        EXPECT_EQ(TItemCommands::OptionBar(item, TOptionBar::Baseline),
                  TItemCatalogue::Current().HasBaselines(id) ? baseline : TBar{})
            << id;
        EXPECT_EQ(TItemCommands::OptionBar(item, TOptionBar::SpecialFolders), TBar{}) << id;
    }
    const TItem* information = catalogue->FindById(idSystemInformation);
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::Current),
              (TBar{"actRefresh", "actSystemInformation", "actSystemProperties"}));
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::SpecialFolders), files);
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::DriveSummary), files);
    EXPECT_EQ(TItemCommands::OptionBar(information, TOptionBar::Baseline), TBar{});
    EXPECT_EQ(TItemCommands::OptionBar(nullptr, TOptionBar::Report),
              (TBar{"actExport", "actCopyToClipboard", "actCloseReport"}));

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
              withCommon({"actOpen", "actProperties", "actExplore", "actCommandPrompt"}));
    EXPECT_EQ(TItemCommands::OptionBar(&reg, TOptionBar::Current),
              withCommon({"actRegistryEditor"}));
    EXPECT_EQ(TItemCommands::OptionBar(&ini, TOptionBar::Current),
              withCommon({"actOpen", "actProperties"}));
    EXPECT_EQ(TItemCommands::OptionBar(&ini, TOptionBar::Baseline), baseline);
}

TEST_F(ItemCommandsTest, ViewMenuPictures) {
    struct TCase {
        std::string command;
        std::int32_t id;
        int icon;
    };
    for (const TCase& c : std::vector<TCase>{{"actCommandPrompt", idProcesses, iiCommandPrompt},
                                             {"actRegistryEditor", idRun, iiRegistry},
                                             {"actTaskManager", idModules, iiProcesses},
                                             {"actWebSearch", idServices, iiWebSearch},
                                             {"actExplore", idProcesses, iiExplore},
                                             {"actExplore", idDownloadedProgramFiles, iiFolder},
                                             {"actExplore", idScheduledTasks, iiScheduledTasks},
                                             {"actProperties", idProcesses, iiNone},
                                             {"actRefresh", idProcesses, iiNone}}) {
        EXPECT_EQ(TItemCommands::ViewMenuIcon(c.command, {catalogue->FindById(c.id), nullptr}),
                  c.icon)
            << c.command << " on " << c.id;
    }
    TCustomFolderItem folder;
    folder.isCustom = true;
    folder.id = idScheduledTasks; // a custom item is never taken for a general one
    EXPECT_EQ(TItemCommands::ViewMenuIcon("actExplore", {&folder, nullptr}), iiExplore);
}

TEST_F(ItemCommandsTest, TheMostRecentlyUsedRowDecidesTheFileCommands) {
    struct TCase {
        bool mruShown, hasRows, fileExists, enabled;
    };
    for (const TCase c : {TCase{true, true, true, true}, TCase{true, true, false, false},
                          TCase{true, false, false, true}, TCase{false, true, false, true},
                          TCase{false, true, true, true}}) {
        const auto states =
            TItemCommands::RowFileCommandStates(c.mruShown, c.hasRows, c.fileExists);
        std::vector<std::string> names;
        for (const auto& state : states) {
            names.push_back(state.name);
            EXPECT_EQ(state.enabled, c.enabled) << state.name << " shown " << c.mruShown << " rows "
                                                << c.hasRows << " exists " << c.fileExists;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"actOpen", "actProperties", "actExplore",
                                                   "actCommandPrompt"}));
    }
}

TEST_F(ItemCommandsTest, ItemDetailsListTheShownColumnsInTheirOrder) {
    TDataTable& source =
        Table(idServices, {{"service", "cron"}, {"name", "Regular <jobs>"}, {"state", "Running"}});
    TDataTable details;
    TTableLayouts::DefineItemDetailsTable(details);
    const int state = source.FieldIndex("state");
    const int service = source.FieldIndex("service");
    const int hidden = source.FieldIndex("imageIndex");
    TItemCommands::FillItemDetails(source, {{state, ""}, {hidden, ""}, {service, "Svc"}}, details);
    ASSERT_EQ(details.RecordCount(), 2) << "hidden fields are left out";
    details.First();
    EXPECT_EQ(details.AsString("name"), "State");
    EXPECT_EQ(details.AsString("value"), "Running");
    details.Next();
    EXPECT_EQ(details.AsString("name"), "Svc");
    EXPECT_EQ(details.AsString("value"), "cron");

    TDataTable& empty = Table(idServices, {});
    TItemCommands::FillItemDetails(empty, {{service, ""}}, details);
    EXPECT_TRUE(details.IsEmpty());
    EXPECT_EQ(TItemCommands::ItemDetailsTitle(catalogue->FindById(idServices), false),
              " Services Item");
    EXPECT_EQ(TItemCommands::ItemDetailsTitle(catalogue->FindById(idServices), true),
              " Report Item");
}
