/*
 * Tests the shared helpers against the fixture's fake registry, files and options. It covers
 * root-key parsing and registry path splitting, and value and font round trips through the
 * registry. It also covers colour and font texts, web search page names, backup file naming, icon
 * classification of disk entries, and icon export to JPEG. Each test reads and writes the
 * fixture's members (files, registry, options, dir_), so it relies on TAppTest setting those up
 * before the body runs.
 */
#include "../support/app_fixture.h"
#include "../support/item_ids.h"
#include "actions/backup_names.h"
#include "actions/web_search.h"
#include "base/registry_values.h"
#include "base/theme_texts.h"
#include "icons/icon_manager.h"
#include "icons/icon_pictures.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace driftscope;

namespace {

// Adds nothing to the fixture; it only gives TEST_F a name for these tests.
class SystemHelpersTest : public test_support::TAppTest {};

} // namespace

TEST_F(SystemHelpersTest, RootKeysAndRegistryPaths) {
    // A text with no root name in it yields CurrentUser.
    EXPECT_EQ(TRegistryValues::RootKeyFromText("Software\\x"), TRootKey::CurrentUser);
    EXPECT_EQ(TRegistryValues::RootKeyFromText("hkey_local_machine\\Software"),
              TRootKey::LocalMachine);
    // HKEY_USERS comes first in the text, yet ClassesRoot is returned, because the names are tried
    // in the list's order and not by where they appear in the text.
    EXPECT_EQ(TRegistryValues::RootKeyFromText("HKEY_USERS\\x\\HKEY_CLASSES_ROOT"),
              TRootKey::ClassesRoot)
        << "the first name in the list's order wins";
    // The match is case-insensitive but must cover the whole text, so a trailing subkey makes the
    // next check false.
    EXPECT_TRUE(TRegistryValues::IsRootKeyName("hkey_dyn_data"));
    EXPECT_FALSE(TRegistryValues::IsRootKeyName("HKEY_DYN_DATA\\x"));
    // 36 characters are the first name (17), the CRLF separator (2) and the second name (17), so
    // this pins both the order and the separator.
    EXPECT_EQ(TRegistryValues::RootKeyNames().substr(0, 36),
              "HKEY_CLASSES_ROOT\r\nHKEY_CURRENT_USER");
    struct Case {
        const char* text;
        const char* root;
        const char* sub;
    };
    // A bare root gives an empty subkey, and text before the root name is skipped. A lower-case
    // root name is not split, unlike RootKeyFromText, and blank text gives two empty strings.
    const Case cases[] = {
        {"HKEY_USERS", "HKEY_USERS", ""},
        {"  x HKEY_CURRENT_USER\\Software\\A", "HKEY_CURRENT_USER", "Software\\A"},
        {"hkey_current_user\\Software", "", ""},
        {"   ", "", ""}};
    for (const Case& c : cases) {
        std::string root;
        std::string sub;
        TRegistryValues::SplitRegistryPath(c.text, root, sub);
        EXPECT_EQ(root, c.root) << c.text;
        EXPECT_EQ(sub, c.sub) << c.text;
    }
}

TEST_F(SystemHelpersTest, RegistryValueHelpersAndFonts) {
    const std::string key = "Software\\Driftscope\\test";
    // The value does not exist yet, so the default 7 comes back.
    EXPECT_EQ(TRegistryValues::ReadIntegerValue(TRootKey::CurrentUser, key, 7, "n"), 7);
    TRegistryValues::WriteIntegerValue(TRootKey::CurrentUser, key, 42, "n");
    TRegistryValues::WriteBoolValue(TRootKey::CurrentUser, key, true, "b");
    EXPECT_EQ(TRegistryValues::ReadIntegerValue(TRootKey::CurrentUser, key, 7, "n"), 42);
    EXPECT_TRUE(TRegistryValues::ReadBoolValue(TRootKey::CurrentUser, key, false, "b"));
    const TFont font{"DejaVu Sans Mono", 12, true, false, true, false};
    TRegistryValues::SaveFont(TRootKey::CurrentUser, key, font, "f");
    // Font fields round-trip through one named entry: name, size and the four style flags.
    EXPECT_EQ(TRegistryValues::LoadFont(TRootKey::CurrentUser, key, "f"), font);
    // A missing entry yields a default-constructed TFont.
    EXPECT_EQ(TRegistryValues::LoadFont(TRootKey::CurrentUser, key, "missing"), TFont{});
    EXPECT_TRUE(TRegistryValues::DeleteRegistryEntry(TRootKey::CurrentUser, key, "n"));
    // The second delete finds nothing, so it returns false.
    EXPECT_FALSE(TRegistryValues::DeleteRegistryEntry(TRootKey::CurrentUser, key, "n"));
    // An empty value name deletes the whole key, as the KeyExists check after it confirms.
    EXPECT_TRUE(TRegistryValues::DeleteRegistryEntry(TRootKey::CurrentUser, key, ""));
    EXPECT_FALSE(registry->KeyExists(TRootKey::CurrentUser, key).value);
}

TEST_F(SystemHelpersTest, ColoursFontsAndNames) {
    // The low byte is the red channel, so 0x0000FF prints as red.
    EXPECT_EQ(TThemeTexts::ColorToHtml(0x0000FF), "#ff0000");
    EXPECT_EQ(TThemeTexts::ColorToHtml(0x80000005), "#ffffff") << "system colours resolve";
    // ShiftColor moves each channel 0x32 (50) toward the middle: 0xFF-0x32=0xCD for white and
    // 0x00+0x32=0x32 for black.
    EXPECT_EQ(TThemeTexts::ShiftColor(0xFFFFFF), 0xCDCDCDu);
    EXPECT_EQ(TThemeTexts::ShiftColor(0x000000), 0x323232u);
    EXPECT_EQ(TThemeTexts::FontDescription(TFont{"Tahoma", 8}), "Tahoma, 8");
    // The style names go in brackets, joined by commas with no spaces, and only the set flags are
    // listed.
    EXPECT_EQ(TThemeTexts::FontDescription(TFont{"Tahoma", 10, true, false, false, true}),
              "Tahoma, 10, [Bold,StrikeOut]");
    // The second flag is italic; a font without the first flag (bold) gets the weight "normal".
    EXPECT_EQ(TThemeTexts::CssFontStyle(TFont{"A", 8, false, true}), "italic");
    EXPECT_EQ(TThemeTexts::CssFontWeight(TFont{"A", 8, false, true}), "normal");
    EXPECT_EQ(TWebSearch::WebSearchPageName(2), "windowsLiveSearch.html");
    EXPECT_EQ(TWebSearch::WebSearchPageName(9), "googleSearch.html");
    // The name is the backups folder, then root_subkey_, then a date-time number, then a
    // 4-character extension that the substr below cuts off.
    const std::string backup = TBackupNames::BackupFileName("HKEY_CURRENT_USER", "RunOnce");
    const std::string prefix =
        (std::filesystem::path(options.folders.backups) / "HKEY_CURRENT_USER_RunOnce_").string();
    // rfind with position 0 only matches at the start, so this checks for a prefix.
    ASSERT_EQ(backup.rfind(prefix, 0), 0u);
    const auto stamp = TDateTimeUtilities::TextToFloat(
        backup.substr(prefix.size(), backup.size() - prefix.size() - 4));
    ASSERT_TRUE(stamp);
    // The stamp is in days, so 1.0/24 allows it to be up to an hour from now.
    EXPECT_NEAR(*stamp, TDateTimeUtilities::Now(), 1.0 / 24);
}

// Each path is classified by what is on disk: folder, shared library, the flagged tool as a
// program, and the .conf as text. Anything else is a plain file, and missing or empty paths give
// -1.
TEST_F(SystemHelpersTest, IconsClassifyWhatIsOnDiskAndBecomeJpegFiles) {
    files.AddFolder("/usr/lib");
    files.AddFile("/usr/lib/libz.so.1", "x");
    files.AddFile("/usr/bin/tool", "x", 45000, true);
    files.AddFile("/etc/x.conf", "x");
    files.AddFile("/tmp/data.bin", "x");
    EXPECT_EQ(TIconManager::FileIconIndex("/usr/lib"), iiFolder);
    EXPECT_EQ(TIconManager::FileIconIndex("/usr/lib/libz.so.1"), iiLibrary);
    EXPECT_EQ(TIconManager::FileIconIndex("/usr/bin/tool"), iiProgram);
    EXPECT_EQ(TIconManager::FileIconIndex("/etc/x.conf"), iiText);
    EXPECT_EQ(TIconManager::FileIconIndex("/tmp/data.bin"), iiFile);
    EXPECT_EQ(TIconManager::FileIconIndex("/missing"), -1);
    EXPECT_EQ(TIconManager::FileIconIndex(""), -1);
    // Every general item except the five skipped ones must have a built-in picture index of at
    // least 1.
    for (std::int32_t id = 0; id < kGeneralItemCount; ++id) {
        if (id == idScheduledTasks || id == idStartup || id == idHostsFile ||
            id == idProgramFiles || id == idTemp) {
            continue; // pictures of what is on disk
        }
        const TItemDescriptor* item = TItemCatalogue::Standard().FindById(id);
        ASSERT_NE(item, nullptr) << id;
        TItem shown;
        shown.id = id;
        shown.name = item->name;
        EXPECT_GE(TItemCatalogue::Standard().IconOf(shown), 1) << id;
    }
    TItem report;
    report.id = idReport;
    report.name = "Report";
    // The report item has no picture, so -1.
    EXPECT_EQ(TItemCatalogue::Standard().IconOf(report), -1);
    // Pictures 1 up to iiIconCount-1 must each have at least one non-zero ARGB pixel; index 0 is
    // not checked.
    for (int i = 1; i < iiIconCount; ++i) {
        const auto argb = TIconPictures::Argb(i);
        EXPECT_TRUE(std::any_of(argb.begin(), argb.end(), [](std::uint32_t p) { return p != 0; }))
            << "picture " << i;
    }

    const auto jpeg = dir_ / "_images" / "icon.jpg";
    std::filesystem::create_directories(jpeg.parent_path());
    ASSERT_TRUE(TIconPictures::IconToJpeg(iiFolder, jpeg.string()));
    std::ifstream in(jpeg, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 100u);
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    // A blank path fails, and so does a file in a folder that does not exist: IconToJpeg does not
    // create folders.
    EXPECT_FALSE(TIconPictures::IconToJpeg(iiFolder, "  "));
    EXPECT_FALSE(TIconPictures::IconToJpeg(iiFolder, (dir_ / "no" / "folder.jpg").string()));
}
