#pragma once

#include "base/options.h"

#include <string>
#include <string_view>

namespace driftscope {

// Loads the options record from the settings store (HKEY_CURRENT_USER\Software\<title>)
// and writes each value back when it changes. Works on the installed services.
class TConfiguration {
public:
    // The program's version, as the build defines it.
    static constexpr const char* kVersion = DRIFTSCOPE_VERSION;

    static void LoadSettings();
    static void LoadFolders();
    static void LoadTheme();
    static void LoadStartupSelections();
    // Reads the colours and fonts stored under a theme's key over `theme` (a font value of
    // the wrong kind or size is reported and becomes Tahoma 8 points); read errors raise.
    static void ReadTheme(std::string_view name, TTheme& theme, bool create);
    // Writes the 14 colours as integers and the 5 fonts as 60-byte values under the theme's
    // key, creating it; nothing for the default theme.
    static void SaveTheme(std::string_view name, const TTheme& theme);

    static void SaveAutoRefreshCurrent(bool value);
    static void SaveLoadBaselinesOnStartup(bool value);
    static void SaveIconsEnabled(bool value);
    static void SaveOutputDelimiter(char value);
    static void SaveWebSearch(int value);
    static void SaveDateFormat(int value);
    static void SaveBaselineWizard(bool run, int days);
    static void SaveShowWelcome(bool value);
    static void SaveCheckForUpdate(bool value);
    static void SaveThemeName();
    static void SaveFolder(std::string_view valueName, std::string_view path);

    static int ParseBaselineWizardDays(std::string_view text);
    static bool IsValidBaselineWizardDays(int days);
    static std::string VersionText(bool withBetaMark);
    // Deletes the stored grid layouts of one set (an item) under every theme.
    static void DeleteGridSettings(std::string_view name);

    // Below 1024 x 768 pixels asks whether to adjust the display (prompt 6; a switched-off
    // prompt counts as No). True when the user answered Yes.
    static bool CheckScreenResolution();

    // Creates the working folders with their parents, in order; on failure tells the user
    // "Cannot create folder: ..." and returns false (the program then ends).
    // The baselines, quarantine, reports and backups folders; false (and the folder) when one
    // cannot be created.
    static bool CreateWorkingFolders(std::string* failedFolder = nullptr);
};

} // namespace driftscope
