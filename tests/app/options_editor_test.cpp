/*
 * Covers TOptionsEditor, the model behind the options dialog. Load fills a TOptionsValues copy
 * from the store and the live options record, and the dialog edits that copy. Apply checks the
 * copy, writes it to the store and updates options, or refuses before writing anything. Theme
 * actions work on the same copy; some write to the store at once, and deleting the current theme
 * switches options to the default immediately. The helpers read and write the settings store
 * directly, so a test can seed values and compare the whole tree before and after.
 */
#include "../support/app_fixture.h"
#include "app/custom_items.h"
#include "app/options_editor.h"
#include "base/configuration.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace driftscope;

namespace {

using TStoreDump = std::map<std::string, std::vector<std::uint8_t>>;

class OptionsEditorTest : public test_support::TAppTest {
protected:
    void Write(const std::string& key, const TRegValue& v) {
        ASSERT_TRUE(registry->WriteValue(TRootKey::CurrentUser, key, v).Ok());
    }
    bool Exists(const std::string& key) {
        return registry->KeyExists(TRootKey::CurrentUser, key).value;
    }
    std::optional<TRegValue> Read(const std::string& key, const std::string& name) {
        const auto v = registry->ReadValue(TRootKey::CurrentUser, key, name);
        return v.Ok() ? std::optional(v.value) : std::nullopt;
    }
    // Every value below the settings key: path and name to kind and bytes.
    void Dump(const std::string& key, TStoreDump& dump) {
        // Each value is keyed by its key path and name, with its kind put before its bytes, so a
        // change of kind alone also makes two dumps differ.
        for (const TRegValue& v : registry->EnumValues(TRootKey::CurrentUser, key).value) {
            std::vector<std::uint8_t> bytes = v.data;
            bytes.insert(bytes.begin(), static_cast<std::uint8_t>(v.kind));
            dump[key + "|" + v.name] = bytes;
        }
        // Subkeys are walked recursively, so the dump covers the whole tree below the key.
        for (const std::string& sub : registry->EnumKeys(TRootKey::CurrentUser, key).value) {
            Dump(key + "\\" + sub, dump);
        }
    }
    TStoreDump Dump() {
        TStoreDump dump;
        Dump(Root(), dump);
        return dump;
    }
    // A named theme with every value stored, and one colour of its own.
    void StoreTheme(const std::string& name, TColor modified) {
        TTheme theme;
        theme.modifiedItemColor = modified;
        theme.panelHeaderFont = TFont{"DejaVu Sans", 12, true, true};
        TConfiguration::SaveTheme(name, theme);
    }
    // A custom folder item in the catalogue with its definition stored.
    TItem* AddCustomItem(const std::string& name) {
        Write(TCustomItems::DefinitionPath(name), TRegValue::FromDword("type", 0));
        auto item = std::make_unique<TCustomFolderItem>();
        item->name = name;
        // If the catalogue holds the 18 general items that Load lists, the first custom item gets
        // 19 + 18 - 18 = 19 and the second gets 20.
        item->id = 19 + catalogue->Count() - 18;
        return catalogue->Add(name, std::move(item));
    }
    // Questions of the dialog answered in turn.
    void Answer(std::initializer_list<int> results) {
        // Each result answers the next question the code asks, in order.
        for (int r : results) {
            ui.answers.push_back({r, false});
        }
    }
};

} // namespace

TEST_F(OptionsEditorTest, OkWithoutChangesRewritesTheStoreAndTheRecordUnchanged) {
    // Themes, settings, a reports folder, a prompt choice and a custom item's start-up value are
    // seeded, and all of them must come through an OK unchanged.
    StoreTheme("Dark", 0x123456);
    StoreTheme("Light", 0x00FF00);
    std::filesystem::create_directories(dir_ / "mine");
    // The name is stored in lower case, and Load must match it to the listed 'Dark'.
    Write(Root(), TRegValue::FromString("theme", "dark"));
    Write(Root(), TRegValue::FromDword("autoRefreshCurrent", 1));
    Write(Root(), TRegValue::FromDword("outputDelimiter", ';'));
    Write(Root(), TRegValue::FromDword("webSearch", 2));
    Write(Root(), TRegValue::FromDword("dateFormat", 1));
    Write(Root(), TRegValue::FromDword("baselineWizardDays", 45));
    Write(Root(), TRegValue::FromDword("runBaselineWizard", 0));
    Write(Root(), TRegValue::FromDword("checkForUpdate", 1));
    Write(Root(), TRegValue::FromDword("iconsEnabled", 0));
    Write(Root(), TRegValue::FromDword("loadBaselinesOnStartup", 1));
    Write(Root() + "\\folders", TRegValue::FromString("reports", (dir_ / "mine").string()));
    Write(Root() + "\\messages", TRegValue::FromDword("2", 0));
    AddCustomItem("Watched");
    Write(TCustomItems::DefinitionPath("Watched"), TRegValue::FromDword("startup", 0));
    TConfiguration::LoadSettings();
    ASSERT_EQ(options.theme, "dark");
    // A first OK writes what was absent (start-up choices, prompts, folders, theme name).
    ASSERT_TRUE(TOptionsEditor::Apply(TOptionsEditor::Load()));
    // Taken after the first OK, so the second OK must write exactly the same bytes.
    const TStoreDump before = Dump();
    const TApplicationOptions record = options;

    const TOptionsValues values = TOptionsEditor::Load();
    EXPECT_EQ(values.themeName, "Dark") << "the listed name, found without regard to case";
    EXPECT_EQ(values.delimiterText, ";");
    EXPECT_EQ(values.customItems.size(), 1u);
    // The custom item's stored start-up value of 0 shows as unchecked.
    EXPECT_FALSE(values.customItems[0].checked);
    ASSERT_TRUE(TOptionsEditor::Apply(values));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(options.theme, record.theme);
    EXPECT_EQ(options.themeData, record.themeData);
    EXPECT_EQ(options.themeData.modifiedItemColor, 0x123456u);
    EXPECT_EQ(options.outputDelimiter, ';');
    EXPECT_EQ(options.webSearch, 2);
    EXPECT_EQ(options.dateFormat, 1);
    EXPECT_EQ(options.baselineWizardDays, 45);
    EXPECT_FALSE(options.runBaselineWizard);
    EXPECT_TRUE(options.checkForUpdate);
    EXPECT_FALSE(options.iconsEnabled);
    EXPECT_TRUE(options.loadBaselinesOnStartup);
    EXPECT_TRUE(options.autoRefreshCurrent);
    EXPECT_EQ(options.folders.reports, (dir_ / "mine").string());
    EXPECT_EQ(options.folders.baselines, record.folders.baselines);
}

TEST_F(OptionsEditorTest, OkWritesEveryValueFromTheControls) {
    AddCustomItem("Watched");
    AddCustomItem("Gone");
    TOptionsValues v = TOptionsEditor::Load();
    // There are 18 general items, the two custom items added above and five prompts.
    ASSERT_EQ(v.generalItems.size(), 18u);
    ASSERT_EQ(v.customItems.size(), 2u);
    ASSERT_EQ(v.prompts.size(), 5u);
    EXPECT_EQ(v.prompts[0].caption, "Prompt before closing Driftscope");
    v.autoRefreshCurrent = true;
    v.delimiterText = "|";
    v.webSearch = 3;
    v.dateFormat = 1;
    v.baselineWizardDays = "7";
    v.runBaselineWizard = false;
    v.reportsFolder = (dir_ / "out").string();
    v.generalItems[1].checked = false;
    v.customItems[0].checked = false;
    v.customItems[1].checked = false;
    v.prompts[2].checked = false;
    ASSERT_TRUE(TOptionsEditor::Apply(v));
    // Gone's key is deleted between two OKs, and the second OK must not recreate it by writing
    // Gone's start-up value.
    ASSERT_TRUE(
        registry->DeleteKey(TRootKey::CurrentUser, TCustomItems::DefinitionPath("Gone")).Ok());
    ASSERT_TRUE(TOptionsEditor::Apply(v));

    EXPECT_EQ(Read(Root(), "autoRefreshCurrent")->AsDword(), 1u);
    EXPECT_EQ(Read(Root(), "outputDelimiter")->AsDword(), static_cast<unsigned>('|'));
    EXPECT_EQ(Read(Root(), "webSearch")->AsDword(), 3u);
    EXPECT_EQ(Read(Root(), "dateFormat")->AsDword(), 1u);
    EXPECT_EQ(Read(Root(), "baselineWizardDays")->AsDword(), 7u);
    EXPECT_EQ(Read(Root(), "runBaselineWizard")->AsDword(), 0u);
    EXPECT_EQ(Read(Root() + "\\folders", "reports")->AsString(), (dir_ / "out").string());
    EXPECT_EQ(options.folders.reports, (dir_ / "out").string());
    EXPECT_EQ(Read(Root(), "theme")->AsString(), "(Default)");
    EXPECT_FALSE(Exists(Root() + "\\themes")) << "the default theme is never stored";
    // General items keep their choice under the startup key by item name: the unchecked second
    // item stores 0 and the first stores 1.
    const std::string name1 = catalogue->ItemAt(1)->name;
    EXPECT_EQ(Read(Root() + "\\startup", name1)->AsDword(), 0u);
    EXPECT_EQ(Read(Root() + "\\startup", catalogue->ItemAt(0)->name)->AsDword(), 1u);
    // A custom item's choice goes into its own definition key.
    EXPECT_EQ(Read(TCustomItems::DefinitionPath("Watched"), "startup")->AsDword(), 0u);
    EXPECT_FALSE(Exists(TCustomItems::DefinitionPath("Gone")))
        << "a custom item whose key has gone keeps no start-up value";
    // After the third prompt is unchecked, messages '2' holds 0, and '8' holds 1 for a checked
    // prompt.
    EXPECT_EQ(Read(Root() + "\\messages", "2")->AsDword(), 0u);
    EXPECT_EQ(Read(Root() + "\\messages", "8")->AsDword(), 1u);
}

TEST_F(OptionsEditorTest, TheDayFieldTakesDigitsAndStoresOnlyOneToThreeHundredSixtyFive) {
    // Texts outside 1 to 365, and the empty text, store 30. Leading zeros are read as decimal, so
    // '012' stores 12.
    const std::pair<const char*, int> cases[] = {{"0", 30},    {"400", 30}, {"", 30},   {"1", 1},
                                                 {"365", 365}, {"366", 30}, {"012", 12}};
    for (const auto& [text, stored] : cases) {
        TOptionsValues v = TOptionsEditor::Load();
        v.baselineWizardDays = text;
        ASSERT_TRUE(TOptionsEditor::Apply(v));
        EXPECT_EQ(options.baselineWizardDays, stored) << text;
        EXPECT_EQ(Read(Root(), "baselineWizardDays")->AsDword(), static_cast<unsigned>(stored))
            << text;
    }
    // While typing, only digits and the empty text are accepted; signs, spaces, letters and points
    // are not.
    EXPECT_TRUE(TOptionsEditor::IsDayFieldText("0123456789"));
    EXPECT_TRUE(TOptionsEditor::IsDayFieldText(""));
    for (const char* text : {"-1", "1a", " 5", "+3", "1.5"}) {
        EXPECT_FALSE(TOptionsEditor::IsDayFieldText(text)) << text;
    }
    options.baselineWizardDays = 0; // not one the field can show
    // Load shows the same 30 that Apply would store.
    EXPECT_EQ(TOptionsEditor::Load().baselineWizardDays, "30");
}

TEST_F(OptionsEditorTest, DelimiterTextsAndTheCharacterTheyStandFor) {
    // Tab is shown as '<tab>', and the other delimiters as themselves.
    const std::pair<char, const char*> shown[] = {
        {'\t', "<tab>"}, {',', ","}, {'|', "|"}, {';', ";"}};
    for (const auto& [c, text] : shown) {
        EXPECT_EQ(TOptionsEditor::DelimiterText(c), text);
        EXPECT_EQ(TOptionsEditor::DelimiterFromText(text, 'x'), c) << text;
    }
    // '<tab>' is matched regardless of case, and a longer text gives its first character.
    EXPECT_EQ(TOptionsEditor::DelimiterFromText("<TAB>", ','), '\t');
    EXPECT_EQ(TOptionsEditor::DelimiterFromText(":;", ','), ':');
    EXPECT_EQ(TOptionsEditor::DelimiterFromText("", ';'), ';') << "empty keeps the stored one";
}

TEST_F(OptionsEditorTest, OkRefusesADelimiterThatCannotDelimitTextBeforeWritingAnything) {
    Write(Root(), TRegValue::FromDword("outputDelimiter", ','));
    TConfiguration::LoadSettings();
    const TStoreDump before = Dump();
    // The refused texts are a double quote, a text starting with one, line-end characters, NUL and
    // a text of two bytes above ASCII.
    const std::vector<std::string> refused{"\"",   "\"quoted\"",         "\r",      "\n",
                                           "\r\n", std::string(1, '\0'), "\xC3\xA9"};
    for (const std::string& text : refused) {
        EXPECT_NE(TOptionsEditor::DelimiterTextProblem(text), "") << text;
        TOptionsValues v = TOptionsEditor::Load();
        // A second change is made as well, so a refusal that still wrote something would show in
        // the dump.
        v.autoRefreshCurrent = !v.autoRefreshCurrent;
        v.delimiterText = text;
        ui.errors.clear();
        EXPECT_FALSE(TOptionsEditor::Apply(v)) << text;
        ASSERT_EQ(ui.errors.size(), 1u) << text;
        EXPECT_NE(ui.errors[0].message.find("The delimiter cannot be"), std::string::npos);
        EXPECT_EQ(Dump(), before) << "nothing written: " << text;
        EXPECT_EQ(options.outputDelimiter, ',');
    }
    EXPECT_EQ(TOptionsEditor::DelimiterTextProblem("\""),
              "The delimiter cannot be a double quote: text written with it could not be read "
              "back. Choose another delimiter.");
    // A space and the empty text pass; the empty text keeps the stored comma.
    for (const char* text : {"<tab>", ",", "|", ";", " ", ""}) {
        EXPECT_EQ(TOptionsEditor::DelimiterTextProblem(text), "") << text;
    }
    // A bad delimiter stored before it was checked is refused too: an empty text keeps it.
    options.outputDelimiter = '"';
    EXPECT_NE(TOptionsEditor::DelimiterTextProblem(""), "");
    EXPECT_EQ(TOptionsEditor::DelimiterTextProblem("|"), "");
}

TEST_F(OptionsEditorTest, TheThemeListAndTheNamesANewThemeMayTake) {
    StoreTheme("Dark", 1);
    // A grids key under a lower-case '(default)' must not add a second default entry to the list.
    Write(Root() + "\\themes\\(default)\\grids\\Processes", TRegValue::FromString("x", "y"));
    StoreTheme("Light", 2);
    EXPECT_EQ(TOptionsEditor::ThemeNames(),
              (std::vector<std::string>{"(Default)", "Dark", "Light"}));
    // Names are compared without regard to case, so 'dark' and '(DEFAULT)' exist. Empty names,
    // blank names and names with a backslash are invalid.
    const std::pair<const char*, TThemeNameCheck> cases[] = {
        {"Blue", TThemeNameCheck::Accepted},     {"dark", TThemeNameCheck::Exists},
        {"LIGHT", TThemeNameCheck::Exists},      {"(DEFAULT)", TThemeNameCheck::Exists},
        {"", TThemeNameCheck::Invalid},          {"   ", TThemeNameCheck::Invalid},
        {"Dark\\Blue", TThemeNameCheck::Invalid}};
    for (const auto& [name, check] : cases) {
        EXPECT_EQ(TOptionsEditor::CheckNewThemeName(name), check) << name;
    }
}

TEST_F(OptionsEditorTest, ANewThemeRefusesTakenNamesAsksAgainAndSavesWhatIsShown) {
    StoreTheme("Dark", 1);
    TOptionsValues v = TOptionsEditor::Load();
    v.theme.currentViewColor = 0x0A0B0C;
    std::vector<std::string> proposals;
    std::deque<std::optional<std::string>> names{"DARK", "Blue"};
    // Each question records the proposed name and answers with the next queued name; nullopt
    // stands for cancelling.
    const auto ask = [&](const std::string& proposal) {
        proposals.push_back(proposal);
        const auto name = names.front();
        names.pop_front();
        return name;
    };
    ASSERT_TRUE(TOptionsEditor::NewTheme(v, ask));
    // A refused name leaves the proposal unchanged, so the second question proposes 'NewTheme'
    // again.
    EXPECT_EQ(proposals, (std::vector<std::string>{"NewTheme", "NewTheme"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "A theme named 'DARK' already exists.");
    EXPECT_EQ(ui.shown[0].kind, TMsgKind::Warning);
    EXPECT_EQ(v.themeName, "Blue");
    EXPECT_EQ(v.themes.back(), "Blue");
    // The new theme is saved with the colour being shown.
    EXPECT_EQ(TOptionsEditor::StoredTheme("Blue").currentViewColor, 0x0A0B0Cu);
    EXPECT_EQ(options.theme, "(Default)") << "the theme in use changes only with OK";

    names = {std::nullopt};
    EXPECT_FALSE(TOptionsEditor::NewTheme(v, ask)) << "cancelling the question ends it";
    // The list still holds (Default), Dark and Blue, so cancelling added nothing.
    EXPECT_EQ(v.themes.size(), 3u);
}

TEST_F(OptionsEditorTest, SwitchingSavesWhatWasShownUnderTheThemeSelectedBefore) {
    StoreTheme("Dark", 0x111111);
    StoreTheme("Light", 0x222222);
    TOptionsValues v = TOptionsEditor::Load();
    TOptionsEditor::SwitchTheme(v, "Dark");
    EXPECT_EQ(v.theme.modifiedItemColor, 0x111111u);
    EXPECT_EQ(v.theme.panelHeaderFont, (TFont{"DejaVu Sans", 12, true, true}));
    v.theme.modifiedItemColor = 0x333333;
    // Leaving Dark saves the edited 0x333333 under Dark before Light is loaded.
    TOptionsEditor::SwitchTheme(v, "Light");
    EXPECT_EQ(v.theme.modifiedItemColor, 0x222222u);
    EXPECT_EQ(TOptionsEditor::StoredTheme("Dark").modifiedItemColor, 0x333333u);
    v.theme.modifiedItemColor = 0x444444;
    // Leaving Light saves 0x444444 under Light, and the default theme loads as TTheme().
    TOptionsEditor::SwitchTheme(v, "(Default)");
    EXPECT_EQ(v.theme, TTheme());
    v.theme.modifiedItemColor = 0x555555;
    // The 0x555555 set on the default theme is lost, so Light shows what was saved when it was
    // left.
    TOptionsEditor::SwitchTheme(v, "Light");
    EXPECT_EQ(v.theme.modifiedItemColor, 0x444444u) << "nothing is saved for the default theme";
    EXPECT_FALSE(Exists(Root() + "\\themes\\(Default)"));
}

TEST_F(OptionsEditorTest, DeletingAThemeMakesTheDefaultCurrentAtOnce) {
    StoreTheme("Dark", 0x111111);
    Write(Root() + "\\themes\\Dark\\grids\\Processes", TRegValue::FromString("fields", "x"));
    Write(Root(), TRegValue::FromString("theme", "Dark"));
    TConfiguration::LoadSettings();
    TOptionsValues v = TOptionsEditor::Load();
    ASSERT_EQ(v.themeName, "Dark");

    // Answering No keeps the theme and its key.
    Answer({mrNo});
    EXPECT_FALSE(TOptionsEditor::DeleteTheme(v));
    EXPECT_TRUE(Exists(Root() + "\\themes\\Dark"));
    EXPECT_EQ(ui.shown.back().text,
              "Delete theme 'Dark'?\r\n\r\nWarning: This action cannot be undone.");
    EXPECT_EQ(ui.shown.back().kind, TMsgKind::Confirmation);
    EXPECT_EQ(ui.shown.back().buttons, mbYes | mbNo);

    Answer({mrYes});
    // Yes removes the key together with its grids and makes the default current in the copy and in
    // options. It also writes the default's name to the store.
    ASSERT_TRUE(TOptionsEditor::DeleteTheme(v));
    EXPECT_FALSE(Exists(Root() + "\\themes\\Dark"));
    EXPECT_EQ(v.themes, (std::vector<std::string>{"(Default)"}));
    EXPECT_EQ(v.themeName, "(Default)");
    EXPECT_EQ(v.theme, TTheme());
    EXPECT_EQ(options.theme, "(Default)");
    EXPECT_EQ(options.themeData, TTheme());
    EXPECT_EQ(Read(Root(), "theme")->AsString(), "(Default)");
    EXPECT_FALSE(TOptionsEditor::DeleteTheme(v)) << "the default theme cannot be deleted";
}

TEST_F(OptionsEditorTest, DefaultsDeleteTheThemesGridLayoutsAndSaveTheDefaults) {
    StoreTheme("Dark", 0x111111);
    // Grid layouts are stored under three themes, and restoring Dark must remove only Dark's.
    for (const char* theme : {"Dark", "(Default)", "Light"}) {
        Write(Root() + "\\themes\\" + theme + "\\grids\\Processes",
              TRegValue::FromString("fields", "x"));
    }
    TOptionsValues v = TOptionsEditor::Load();
    TOptionsEditor::SelectTheme(v, "Dark");
    // Cancel leaves the shown theme as it was.
    Answer({mrCancel});
    EXPECT_FALSE(TOptionsEditor::RestoreDefaults(v));
    EXPECT_EQ(v.theme.modifiedItemColor, 0x111111u);
    EXPECT_EQ(ui.shown.back().text,
              "Restore default settings for theme: Dark?\r\n\r\nNote: This action will restore "
              "the default column width, order and sort in all views.");
    EXPECT_EQ(ui.shown.back().buttons, mbOK | mbCancel);

    Answer({mrOk});
    // OK resets the shown values, writes Dark's defaults as stored values and deletes only Dark's
    // grids.
    ASSERT_TRUE(TOptionsEditor::RestoreDefaults(v));
    EXPECT_EQ(v.theme, TTheme());
    EXPECT_EQ(TOptionsEditor::StoredTheme("Dark"), TTheme());
    EXPECT_EQ(Read(Root() + "\\themes\\Dark", "modifiedItemColor")->AsDword(), 0x0000FFu);
    EXPECT_FALSE(Exists(Root() + "\\themes\\Dark\\grids"));
    EXPECT_TRUE(Exists(Root() + "\\themes\\(Default)\\grids"));

    TOptionsEditor::SelectTheme(v, "(Default)");
    Answer({mrOk});
    // For the default theme the grids are removed but no theme values are written, and Light keeps
    // its grids.
    ASSERT_TRUE(TOptionsEditor::RestoreDefaults(v));
    EXPECT_FALSE(Exists(Root() + "\\themes\\(Default)\\grids"));
    EXPECT_FALSE(Read(Root() + "\\themes\\(Default)", "modifiedItemColor"))
        << "nothing is saved for the default theme";
    EXPECT_TRUE(Exists(Root() + "\\themes\\Light\\grids"));
}

TEST_F(OptionsEditorTest, StartupChoicesThatCannotBeReadCountAsChecked) {
    // A dword 0 unchecks Processes, while the string value for Services is not read as a choice
    // and counts as checked.
    Write(Root() + "\\startup", TRegValue::FromDword("Processes", 0));
    Write(Root() + "\\startup", TRegValue::FromString("Services", "no"));
    AddCustomItem("Watched");
    // The same holds for a custom item: a string '0' is not read as unchecked.
    Write(TCustomItems::DefinitionPath("Watched"), TRegValue::FromString("startup", "0"));
    const TOptionsValues v = TOptionsEditor::Load();
    for (const TStartupEntry& e : v.generalItems) {
        EXPECT_EQ(e.checked, e.name != "Processes") << e.name;
    }
    ASSERT_EQ(v.customItems.size(), 1u);
    EXPECT_TRUE(v.customItems[0].checked);
    EXPECT_EQ(v.customItems[0].name, "Watched");
}
