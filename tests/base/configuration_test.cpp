/*
 * Tests TConfiguration's reading and writing of settings in the fixture's registry under Root(),
 * and its helpers for wizard days, font records, theme colours, working folders and the
 * screen-size check. LoadSettings fills the shared options record and the catalogue's start-up
 * flags. It reads the root values, then the folders, the chosen theme's key and the startup
 * subkey. Tests write raw values first with Write, call LoadSettings, then inspect options,
 * ui.shown, ui.errors and the log. A value of the wrong kind ends the load where it stands, so the
 * order in which values are read decides what is kept. The setters both change options and write
 * the registry, and a reload into a fresh record proves the write.
 */
#include "../support/app_fixture.h"
#include "base/configuration.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace driftscope;

namespace {

class ConfigurationTest : public test_support::TAppTest {
protected:
    void Write(const std::string& key, const TRegValue& v) {
        // A failed fatal assertion inside this helper returns from the helper only; the calling
        // test goes on.
        ASSERT_TRUE(registry->WriteValue(TRootKey::CurrentUser, key, v).Ok());
    }
    bool Exists(const std::string& key) {
        // Only the result's value is used; its status is not checked.
        return registry->KeyExists(TRootKey::CurrentUser, key).value;
    }
};

} // namespace

TEST_F(ConfigurationTest, AnEmptyStoreLoadsTheDefaultsAndCreatesTheKeys) {
    // Copied before loading, so the default baselines folder can be compared with what the load
    // leaves.
    const TApplicationOptions defaults = options;
    TConfiguration::LoadSettings();
    EXPECT_EQ(options.runBaselineWizard, true);
    EXPECT_EQ(options.showWelcome, true);
    EXPECT_EQ(options.checkForUpdate, false);
    EXPECT_EQ(options.baselineWizardDays, 30);
    EXPECT_EQ(options.outputDelimiter, '\t');
    EXPECT_EQ(options.theme, "(Default)");
    EXPECT_EQ(options.iconsEnabled, true);
    EXPECT_EQ(options.themeData, TTheme());
    EXPECT_EQ(options.folders.baselines, defaults.folders.baselines);
    // The default baselines folder lies under the fixture's data folder, in Driftscope/baselines.
    EXPECT_EQ(options.folders.baselines, (dir_ / "data" / "Driftscope" / "baselines").string());
    EXPECT_TRUE(Exists(Root()));
    EXPECT_TRUE(Exists(Root() + "\\folders"));
    EXPECT_TRUE(Exists(Root() + "\\startup"));
    EXPECT_FALSE(Exists(Root() + "\\themes")) << "the default theme is never read";
    for (int i = 0; i < catalogue->Count(); ++i) {
        // With no startup values stored, every item loads at start-up.
        EXPECT_TRUE(catalogue->ItemAt(i)->loadAtStartup);
    }
}

TEST_F(ConfigurationTest, StoredValuesAreLoaded) {
    // A stored 5 reads as true: any nonzero DWORD turns the flag on.
    Write(Root(), TRegValue::FromDword("autoRefreshCurrent", 5));
    // The delimiter is stored as its character code.
    Write(Root(), TRegValue::FromDword("outputDelimiter", ','));
    Write(Root(), TRegValue::FromDword("dateFormat", 7));
    Write(Root(), TRegValue::FromDword("baselineWizardDays", 365));
    Write(Root(), TRegValue::FromString("theme", "Dark"));
    Write(Root() + "\\themes\\Dark", TRegValue::FromDword("modifiedItemColor", 0x123456));
    TFont font{"DejaVu Sans", 11, true, true};
    Write(Root() + "\\themes\\Dark", TRegValue::FromBinary("panelHeaderFont", font.ToRecord()));
    // Three bytes are too short for a font record, so currentViewFont keeps its Tahoma 8 default
    // with no error.
    Write(Root() + "\\themes\\Dark", TRegValue::FromBinary("currentViewFont", {1, 2, 3}));
    std::filesystem::create_directories(dir_ / "mine");
    Write(Root() + "\\folders", TRegValue::FromString("reports", (dir_ / "mine").string()));
    // Reports points to an existing folder and is taken; baselines points to a missing one, so the
    // default is kept and the problem is logged and shown once.
    Write(Root() + "\\folders", TRegValue::FromString("baselines", (dir_ / "gone").string()));
    Write(Root() + "\\startup", TRegValue::FromDword("Processes", 0));
    // An item name the catalogue lacks is passed over with no message shown.
    Write(Root() + "\\startup", TRegValue::FromDword("No Such Item", 0));

    TConfiguration::LoadSettings();
    EXPECT_TRUE(options.autoRefreshCurrent);
    EXPECT_EQ(options.outputDelimiter, ',');
    EXPECT_EQ(options.dateFormat, 7);
    EXPECT_EQ(options.baselineWizardDays, 365);
    EXPECT_EQ(options.themeData.modifiedItemColor, 0x123456u);
    EXPECT_EQ(options.themeData.panelHeaderFont, font);
    EXPECT_EQ(options.themeData.currentViewFont, (TFont{"Tahoma", 8}));
    EXPECT_TRUE(ui.errors.empty()) << "a short font value is not reported";
    EXPECT_EQ(options.folders.reports, (dir_ / "mine").string());
    EXPECT_EQ(options.folders.baselines, (dir_ / "data" / "Driftscope" / "baselines").string());
    const std::string gone = "ERROR: The baselines folder " + (dir_ / "gone").string() +
                             " does not exist; " + options.folders.baselines + " is used instead.";
    const auto logged = LogActions();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), gone), 1)
        << "a configured folder that is missing is reported";
    ASSERT_EQ(ui.shown.size(), 1u);
    // The shown text is the logged line without its "ERROR: " prefix.
    EXPECT_EQ("ERROR: " + ui.shown[0].text, gone);
    EXPECT_FALSE(catalogue->FindByName("Processes")->loadAtStartup);
    EXPECT_TRUE(catalogue->FindByName("Services")->loadAtStartup);
}

TEST_F(ConfigurationTest, AValueOfTheWrongKindEndsTheLoadKeepingEarlierValues) {
    Write(Root(), TRegValue::FromDword("autoRefreshCurrent", 1));
    // A string where a DWORD is expected ends the load at this value.
    Write(Root(), TRegValue::FromString("showWelcome", "no")); // read after runBaselineWizard
    Write(Root(), TRegValue::FromDword("checkForUpdate", 1));
    Write(Root() + "\\startup", TRegValue::FromDword("Processes", 0));
    TConfiguration::LoadSettings();
    // Values read before the bad one are kept; showWelcome and everything after it keep their
    // defaults.
    EXPECT_TRUE(options.autoRefreshCurrent);
    EXPECT_TRUE(options.showWelcome);
    EXPECT_FALSE(options.checkForUpdate) << "values after the bad one keep their defaults";
    EXPECT_TRUE(catalogue->FindByName("Processes")->loadAtStartup);
    EXPECT_FALSE(Exists(Root() + "\\folders")) << "folders, theme and start-up are not loaded";
    EXPECT_TRUE(ui.errors.empty());
    const auto actions = LogActions();
    // The warning starts with the fixed prefix and quotes the name of the value that stopped the
    // load.
    EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [](const std::string& a) {
        return a.rfind("WARNING: Settings not loaded past: ", 0) == 0 &&
               a.find("'showWelcome'") != std::string::npos;
    })) << "the log names the value that ended the load";
}

TEST_F(ConfigurationTest, WizardDaysOutsideTheRangeBecomeThirty) {
    // The valid range is 1 to 365: 0 and 366 fall outside, and -5 stored as a DWORD becomes
    // 4294967291.
    for (const int days : {0, 366, -5}) {
        Write(Root(), TRegValue::FromDword("baselineWizardDays", static_cast<std::uint32_t>(days)));
        // Set to 12 first, so the 30 can only come from the load's range check.
        options.baselineWizardDays = 12;
        TConfiguration::LoadSettings();
        EXPECT_EQ(options.baselineWizardDays, 30) << days;
    }
    // Surrounding spaces are trimmed; text that is not a number, or is out of range, gives 30.
    EXPECT_EQ(TConfiguration::ParseBaselineWizardDays(" 1 "), 1);
    EXPECT_EQ(TConfiguration::ParseBaselineWizardDays("365"), 365);
    EXPECT_EQ(TConfiguration::ParseBaselineWizardDays("366"), 30);
    EXPECT_EQ(TConfiguration::ParseBaselineWizardDays("ten"), 30);
}

TEST_F(ConfigurationTest, TheDefaultThemeNameInOtherCaseReadsNoThemeKey) {
    // "(default)" matches the default theme's name regardless of case, so the Dark-style theme key
    // with a colour is never read.
    Write(Root(), TRegValue::FromString("theme", "(default)"));
    Write(Root() + "\\themes\\(default)", TRegValue::FromDword("modifiedItemColor", 1));
    TConfiguration::LoadSettings();
    EXPECT_EQ(options.themeData, TTheme());
}

TEST_F(ConfigurationTest, AFontValueOfTheWrongKindIsReported) {
    Write(Root(), TRegValue::FromString("theme", "Odd"));
    // A font stored as a string keeps the default and yields one error that names the value.
    Write(Root() + "\\themes\\Odd", TRegValue::FromString("navigationTreeFont", "Arial"));
    TConfiguration::LoadSettings();
    EXPECT_EQ(options.themeData.navigationTreeFont, (TFont{"Tahoma", 8}));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].message.find("navigationTreeFont"), std::string::npos);
}

TEST_F(ConfigurationTest, SettersWriteOneValueAndUpdateTheRecord) {
    // Each setter writes one value; SaveShowWelcome leaves options.showWelcome as it was, unlike
    // the others.
    TConfiguration::SaveOutputDelimiter('|');
    TConfiguration::SaveBaselineWizard(false, 7);
    TConfiguration::SaveShowWelcome(false);
    TConfiguration::SaveFolder("reports", "/somewhere");
    EXPECT_EQ(options.outputDelimiter, '|');
    EXPECT_FALSE(options.runBaselineWizard);
    EXPECT_EQ(options.baselineWizardDays, 7);
    EXPECT_TRUE(options.showWelcome) << "the caller sets this field";
    TApplicationOptions fresh;
    // Resetting to a fresh record shows that the values found after the reload came from the
    // registry.
    options = fresh;
    TConfiguration::LoadSettings();
    EXPECT_EQ(options.outputDelimiter, '|');
    EXPECT_EQ(options.baselineWizardDays, 7);
    EXPECT_FALSE(options.showWelcome);
    EXPECT_EQ(registry->ReadValue(TRootKey::CurrentUser, Root() + "\\folders", "reports")
                  .value.AsString(),
              "/somewhere");
}

TEST_F(ConfigurationTest, DeletingGridSettingsTouchesEveryThemeAndNothingForABlankName) {
    for (const char* theme : {"(Default)", "Dark"}) {
        Write(Root() + "\\themes\\" + theme + "\\grids\\MyFolder\\fields",
              TRegValue::FromDword("w", 1));
        Write(Root() + "\\themes\\" + theme + "\\grids\\Other\\sort", TRegValue::FromDword("w", 1));
    }
    // A name of spaces only deletes nothing.
    TConfiguration::DeleteGridSettings("   ");
    EXPECT_TRUE(Exists(Root() + "\\themes\\Dark\\grids\\MyFolder"));
    // The lower-case name removes MyFolder under every theme, so the match ignores case; other
    // grids stay.
    TConfiguration::DeleteGridSettings("myfolder");
    for (const char* theme : {"(Default)", "Dark"}) {
        EXPECT_FALSE(Exists(Root() + "\\themes\\" + theme + "\\grids\\MyFolder"));
        EXPECT_TRUE(Exists(Root() + "\\themes\\" + theme + "\\grids\\Other\\sort"));
    }
}

TEST_F(ConfigurationTest, VersionAndFontRecord) {
    EXPECT_EQ(TConfiguration::VersionText(false), "1.0.3");
    EXPECT_EQ(TConfiguration::VersionText(true), "1.0.3");
    // The face is 32 characters, longer than the record holds; the record is 60 bytes whatever the
    // face.
    const TFont font{"A face with a rather long name!!", 14, false, true, true, true};
    const auto record = font.ToRecord();
    ASSERT_EQ(record.size(), 60u);
    const TFont back = TFont::FromRecord(record);
    EXPECT_EQ(back.face, "A face with a rather long name!") << "31 characters and the zero";
    EXPECT_EQ(back.size, 14);
    EXPECT_TRUE(back.italic && back.underline && back.strikeOut && !back.bold);
    // A value with the top bit set is resolved, here to 0xFFFFFF; one without it passes through
    // unchanged.
    EXPECT_EQ(TTheme::ResolveColor(0x80000005), 0xFFFFFFu);
    EXPECT_EQ(TTheme::ResolveColor(0x00123456), 0x123456u);
}

TEST_F(ConfigurationTest, WorkingFoldersAreCreatedOrTheRunEnds) {
    EXPECT_TRUE(TConfiguration::CreateWorkingFolders());
    EXPECT_TRUE(std::filesystem::is_directory(options.folders.backups));
    // A plain file named blocker makes any folder below it impossible to create.
    std::ofstream(dir_ / "blocker") << "x";
    options.folders.reports = (dir_ / "blocker" / "reports").string();
    EXPECT_FALSE(TConfiguration::CreateWorkingFolders());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Cannot create folder: " + options.folders.reports +
                                    "\r\n\r\nThe application will terminate.");
}

TEST_F(ConfigurationTest, ASmallScreenAsksOnceAndASwitchedOffPromptCountsAsNo) {
    // At the fixture's screen size nothing is asked and the result is false.
    EXPECT_FALSE(TConfiguration::CheckScreenResolution());
    EXPECT_TRUE(ui.shown.empty());
    // A width of 800 is below 1024, so prompt 6 is shown and Yes gives true.
    ui.screenWidth = 800;
    ui.answers.push_back({mrYes, false});
    EXPECT_TRUE(TConfiguration::CheckScreenResolution());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].promptNumber, 6);
    EXPECT_EQ(ui.shown[0].text.rfind("The recommended screen resolution for Driftscope is at least "
                                     "1024 by 768 pixels.  Would",
                                     0),
              0u);
    // No is this prompt's default, so No with the box checked switches it off and later calls
    // return false unseen.
    ui.answers.push_back({mrNo, true});
    EXPECT_FALSE(TConfiguration::CheckScreenResolution());
    EXPECT_FALSE(TConfiguration::CheckScreenResolution()) << "No is the default: now switched off";
    EXPECT_EQ(ui.shown.size(), 2u);
}
