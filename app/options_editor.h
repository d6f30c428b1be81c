#pragma once

#include "base/options.h"
#include "values/date_time.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// One entry of a start-up list: an item of the catalogue and whether it loads at start-up.
struct TStartupEntry {
    std::int32_t id = -1;
    std::string name;
    int imageIndex = 0;
    bool checked = true;
};

// One prompt the user may switch off; checked means it is shown.
struct TPromptEntry {
    int number = 0;
    std::string caption;
    bool checked = true;
};

// What the options dialog's controls hold while it is open: copies of the options, which
// only OK writes back.
struct TOptionsValues {
    // General
    bool autoRefreshCurrent = false;
    std::string delimiterText; // "<tab>", "," or "|"; another character as itself
    int webSearch = 0;         // the list index; -1 for none
    bool iconsEnabled = true;
    int dateFormat = 0; // 0 Short, 1 Long
    // Startup
    bool checkForUpdate = false;
    std::vector<TStartupEntry> generalItems;
    std::vector<TStartupEntry> customItems;
    bool loadBaselinesOnStartup = false;
    bool runBaselineWizard = true;
    std::string baselineWizardDays; // the day field's text
    // Folder Locations
    std::string baselinesFolder;
    std::string reportsFolder;
    std::string backupsFolder;
    std::string quarantineFolder;
    // Themes: the list, the selected name and the colours and fonts shown.
    std::vector<std::string> themes;
    std::string themeName = TTheme::kDefaultName;
    TTheme theme;
    // Prompts
    std::vector<TPromptEntry> prompts;
};

// A name asked for a new theme: accepted, the name of an existing theme (or of the
// default one), or not usable as a key name (blank, or holding a backslash).
enum class TThemeNameCheck { Accepted, Exists, Invalid };

// The options dialog without its window: loading the working copies, the theme commands
// and OK. Theme commands write to the settings store at once; OK writes every option through
// the configuration's setters.
class TOptionsEditor {
public:
    static constexpr const char* kNewThemeProposal = "NewTheme";
    static constexpr const char* kTabText = "<tab>";
    static constexpr const char* kRegistryWarning =
        "Using the Registry Editor incorrectly can cause serious problems which may require "
        "you to reinstall your operating system.  Please see Help or press F1 for more "
        "information.";

    // The working copies from the options record and the settings store.
    static TOptionsValues Load();

    // The delimiter list's text of a delimiter: "<tab>", ",", "|", else the character.
    static std::string DelimiterText(char delimiter);
    // The delimiter a text stands for: TAB for "<tab>" (any case), else its first character;
    // an empty text keeps the delimiter stored, so the option stays one character.
    static char DelimiterFromText(std::string_view text, char stored);
    // Why the delimiter a text stands for (an empty text: the one stored) cannot delimit text
    // reports, and what to do; empty when it can. OK refuses such a text before it writes
    // anything.
    static std::string DelimiterTextProblem(std::string_view text);
    // The date-time in the format of the option (0 Short, 1 Long), as the Short and Long
    // captions show it.
    static std::string DateFormatSample(int dateFormat, TDateTime time);
    // The wizard day field takes digits only (and backspace, which removes text).
    static bool IsDayFieldText(std::string_view text);

    // The prompts the user may switch off, in the order the dialog lists them.
    static std::vector<TPromptEntry> Prompts();

    // "(Default)", then every theme stored, in the store's order.
    static std::vector<std::string> ThemeNames();
    static bool IsDefaultTheme(std::string_view name);
    // The default theme with every colour and font stored under the name on top.
    static TTheme StoredTheme(std::string_view name);
    static TThemeNameCheck CheckNewThemeName(std::string_view name);

    // Selecting a theme in the list shows it: the defaults, then what is stored under it.
    static void SelectTheme(TOptionsValues& values, std::string_view name);
    // The list closed on another theme: what was shown is saved under the one selected
    // before (not for the default theme), then the new one is shown.
    static void SwitchTheme(TOptionsValues& values, std::string_view name);

    // "New": asks for names until one is accepted or the question is cancelled (`ask`
    // returns none); a taken name is refused with a warning. The accepted name joins the
    // list, is selected, and the colours and fonts shown are saved under it.
    static bool
    NewTheme(TOptionsValues& values,
             const std::function<std::optional<std::string>(const std::string& proposal)>& ask);
    // "Delete" of the selected named theme, after the question: the key goes with its
    // subkeys, "(Default)" is selected and shown, and becomes the current theme at once.
    static bool DeleteTheme(TOptionsValues& values);
    // "Defaults", after the question: the default colours and fonts are shown, the theme's
    // grid layouts deleted, and the defaults saved under a named theme.
    static bool RestoreDefaults(TOptionsValues& values);

    // OK: every option written through its setter, in order, and the record updated. False
    // after an error (reported); what was written by then stays written. A delimiter text
    // that cannot be taken is such an error, found before anything is written.
    static bool Apply(const TOptionsValues& values);

private:
    static void ApplyInOrder(const TOptionsValues& values);
};

} // namespace driftscope
