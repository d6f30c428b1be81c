/*
 * Moves options between the live application options, the registry and an editable TOptionsValues
 * copy. Load fills the copy, and a dialog edits it. Apply writes it back, first rejecting a bad
 * delimiter and then saving each setting and updating the live fields. The theme helpers save to
 * theme storage at once: switching, creating, deleting and restoring. Delete also changes the live
 * theme and saves its name. Registry errors are handed to the exception handler and reported,
 * never passed to the caller.
 */
#include "app/options_editor.h"

#include "app/custom_items.h"
#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "platform/registry_key.h"
#include "reports/grid_layouts.h"
#include "reports/text_writer.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <stdexcept>

namespace driftscope {
namespace {

// Dereferences the options service without a check, so it must be set before any editor call.
TApplicationOptions& Options() {
    return *Services().options;
}

std::string ThemesPath() {
    return Services().SettingsPath() + "\\themes";
}

std::string StartupPath() {
    return Services().SettingsPath() + "\\startup";
}

// A stored start-up choice: absent or unreadable values count as checked.
bool StartupChoice(const std::string& key, const std::string& name) {
    // Without a registry service, every start-up item counts as checked.
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return true;
    }
    const auto value = registry->ReadValue(TRootKey::CurrentUser, key, name);
    // A failed read or a non-DWORD value falls back to checked. Any nonzero DWORD means checked.
    if (!value.Ok() || value.value.kind != TRegKind::Dword) {
        return true;
    }
    return value.value.AsDword() != 0;
}

} // namespace

TOptionsValues TOptionsEditor::Load() {
    const TApplicationOptions& o = Options();
    TOptionsValues v;
    v.autoRefreshCurrent = o.autoRefreshCurrent;
    v.delimiterText = DelimiterText(o.outputDelimiter);
    // An index outside 0 to 3 becomes -1, and Apply then keeps the stored engine.
    v.webSearch = o.webSearch >= 0 && o.webSearch <= 3 ? o.webSearch : -1;
    v.iconsEnabled = o.iconsEnabled;
    // Any stored format other than 1 is shown as 0.
    v.dateFormat = o.dateFormat == 1 ? 1 : 0;
    v.checkForUpdate = o.checkForUpdate;
    if (const TItemManager* catalogue = Services().catalogue) {
        for (int i = 0; i < catalogue->Count(); ++i) {
            const TItem& item = *catalogue->ItemAt(i);
            // Entries start checked and are overwritten from the registry below.
            TStartupEntry entry{item.id, item.name, TItemCatalogue::Current().IconOf(item), true};
            if (item.isCustom) {
                // A custom item's choice is the "startup" value in its own definition key. A
                // general item's choice is a value named after the item under the start-up key.
                entry.checked = StartupChoice(TCustomItems::DefinitionPath(item.name), "startup");
                v.customItems.push_back(std::move(entry));
            } else {
                entry.checked = StartupChoice(StartupPath(), item.name);
                v.generalItems.push_back(std::move(entry));
            }
        }
    }
    v.loadBaselinesOnStartup = o.loadBaselinesOnStartup;
    v.runBaselineWizard = o.runBaselineWizard;
    // An invalid stored day count is shown as 30.
    v.baselineWizardDays = std::to_string(
        TConfiguration::IsValidBaselineWizardDays(o.baselineWizardDays) ? o.baselineWizardDays
                                                                        : 30);
    v.baselinesFolder = o.folders.baselines;
    v.reportsFolder = o.folders.reports;
    v.backupsFolder = o.folders.backups;
    v.quarantineFolder = o.folders.quarantine;
    v.themes = ThemeNames();
    // The stored name is matched without regard to case, so the list's spelling is shown.
    const auto current = std::find_if(v.themes.begin(), v.themes.end(), [&](const std::string& n) {
        return TTextUtilities::SameText(n, o.theme);
    });
    v.themeName = current != v.themes.end() ? *current : TTheme::kDefaultName;
    // The theme in use is shown as it is in memory; one whose key has gone shows as the
    // default theme it is listed as.
    v.theme = current != v.themes.end() ? o.themeData : TTheme();
    v.prompts = Prompts();
    for (TPromptEntry& prompt : v.prompts) {
        prompt.checked = TMessageDialog::PromptEnabled(prompt.number);
    }
    return v;
}

// A tab is shown as kTabText, and any other delimiter as its single character.
std::string TOptionsEditor::DelimiterText(char delimiter) {
    if (delimiter == '\t') {
        return kTabText;
    }
    return std::string(1, delimiter);
}

// The inverse of DelimiterText. Empty text keeps the stored delimiter, and longer text uses its
// first character, so ";x" gives ';'.
char TOptionsEditor::DelimiterFromText(std::string_view text, char stored) {
    if (TTextUtilities::SameText(text, kTabText)) {
        return '\t';
    }
    return text.empty() ? stored : text.front();
}

// An empty result means the delimiter is acceptable. Otherwise the writer's problem text gets
// advice appended.
std::string TOptionsEditor::DelimiterTextProblem(std::string_view text) {
    const std::string problem =
        TTextWriter::DelimiterProblem(DelimiterFromText(text, Options().outputDelimiter));
    return problem.empty() ? problem : problem + " Choose another delimiter.";
}

// Format 1 uses the long date and time formats, and anything else the short ones, joined by two
// spaces.
std::string TOptionsEditor::DateFormatSample(int dateFormat, TDateTime time) {
    const TFormatSettings& fs = TDateTimeUtilities::FormatSettings();
    if (dateFormat == 1) {
        return TDateTimeUtilities::FormatDateTime(fs.longDateFormat, time) + "  " +
               TDateTimeUtilities::FormatDateTime(fs.longTimeFormat, time);
    }
    return TDateTimeUtilities::FormatDateTime(fs.shortDateFormat, time) + "  " +
           TDateTimeUtilities::FormatDateTime(fs.shortTimeFormat, time);
}

// Accepts only ASCII digits, with no sign or spaces. Empty text also passes, since all_of on an
// empty range is true.
bool TOptionsEditor::IsDayFieldText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each number is the prompt id passed to the message dialog, and the list order is display order.
// The true values are defaults that Load replaces.
std::vector<TPromptEntry> TOptionsEditor::Prompts() {
    const std::string title = Services().title;
    return {{1, "Prompt before closing " + title, true},
            {7, "Prompt when running application not using administrator account", true},
            {2, "Prompt before using Windows Registry Editor", true},
            {5,
             "Prompt when checking for an update to " + title + " requiring an internet connection",
             true},
            {8, "Prompt before deleting MRU item(s)", true}};
}

// The default name comes first, followed by the subkeys of the themes key. A subkey spelled like
// the default, in any case, is skipped so the default is never listed twice. On an error, the
// names gathered so far are returned.
std::vector<std::string> TOptionsEditor::ThemeNames() {
    std::vector<std::string> names{TTheme::kDefaultName};
    try {
        if (IRegistry* registry = Services().registry) {
            if (const auto key =
                    TRegistryKey::Open(*registry, TRootKey::CurrentUser, ThemesPath(), false)) {
                for (std::string& name : key->SubkeyNames()) {
                    if (!IsDefaultTheme(name)) {
                        names.push_back(std::move(name));
                    }
                }
            }
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return names;
}

bool TOptionsEditor::IsDefaultTheme(std::string_view name) {
    return TTextUtilities::SameText(name, TTheme::kDefaultName);
}

// The default name gives a default-constructed theme. Otherwise the theme is read from storage,
// and after an exception it is returned as the read left it.
TTheme TOptionsEditor::StoredTheme(std::string_view name) {
    TTheme theme;
    if (IsDefaultTheme(name)) {
        return theme;
    }
    try {
        TConfiguration::ReadTheme(name, theme, false);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return theme;
}

// Checked in order: blank or containing a backslash, then the default name, then any listed theme,
// compared without regard to case.
TThemeNameCheck TOptionsEditor::CheckNewThemeName(std::string_view name) {
    // A backslash would make a key below another theme's key, which the list cannot show.
    if (TTextUtilities::Trim(name).empty() || name.find('\\') != std::string_view::npos) {
        return TThemeNameCheck::Invalid;
    }
    if (IsDefaultTheme(name)) {
        return TThemeNameCheck::Exists;
    }
    for (const std::string& theme : ThemeNames()) {
        if (TTextUtilities::SameText(theme, name)) {
            return TThemeNameCheck::Exists;
        }
    }
    return TThemeNameCheck::Accepted;
}

// Replaces the edited theme data with the stored theme, so unsaved edits to the previous theme are
// lost unless they were saved first.
void TOptionsEditor::SelectTheme(TOptionsValues& values, std::string_view name) {
    values.themeName = std::string(name);
    values.theme = StoredTheme(name);
}

// The same exact name does nothing. Otherwise the edited theme is saved under its old name before
// the new one is loaded.
void TOptionsEditor::SwitchTheme(TOptionsValues& values, std::string_view name) {
    if (values.themeName == name) {
        return;
    }
    TConfiguration::SaveTheme(values.themeName, values.theme);
    SelectTheme(values, name);
}

// Asks again after each rejected name until one is accepted or ask returns no value. The new theme
// copies the theme data currently being edited and is saved at once.
bool TOptionsEditor::NewTheme(
    TOptionsValues& values,
    const std::function<std::optional<std::string>(const std::string& proposal)>& ask) {
    for (;;) {
        const std::optional<std::string> name = ask(kNewThemeProposal);
        if (!name) {
            return false;
        }
        switch (CheckNewThemeName(*name)) {
        case TThemeNameCheck::Accepted:
            values.themes.push_back(*name);
            values.themeName = *name;
            TConfiguration::SaveTheme(*name, values.theme);
            return true;
        case TThemeNameCheck::Exists:
            TMessageDialog::ShowMessageDialog("A theme named '" + *name + "' already exists.",
                                              TMsgKind::Warning, mbOK, mrOk);
            break;
        case TThemeNameCheck::Invalid:
            TMessageDialog::ShowMessageDialog(
                "A theme name cannot be blank or contain a backslash (\\).", TMsgKind::Warning,
                mbOK, mrOk);
            break;
        }
    }
}

// The default theme cannot be deleted. A declined confirmation or a registry error returns false
// and leaves values unchanged.
bool TOptionsEditor::DeleteTheme(TOptionsValues& values) {
    const std::string name = values.themeName;
    if (IsDefaultTheme(name)) {
        return false;
    }
    if (TMessageDialog::ShowMessageDialog("Delete theme '" + name +
                                              "'?\r\n\r\nWarning: This action cannot be undone.",
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) != mrYes) {
        return false;
    }
    try {
        if (auto key = TRegistryKey::Open(Services().Registry(), TRootKey::CurrentUser,
                                          ThemesPath(), false)) {
            key->DeleteSubkey(name);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
    // After the key is gone, the list drops the name and the editor shows the default. The live
    // options switch to the default and the theme name is saved, so the deleted theme is not used
    // again.
    values.themes.erase(std::remove(values.themes.begin(), values.themes.end(), name),
                        values.themes.end());
    SelectTheme(values, TTheme::kDefaultName);
    TApplicationOptions& o = Options();
    o.theme = TTheme::kDefaultName;
    o.themeData = TTheme();
    TConfiguration::SaveThemeName();
    return true;
}

// Once confirmed, the edited theme is reset, the theme's saved grid layouts are deleted and the
// defaults are saved under the same name.
bool TOptionsEditor::RestoreDefaults(TOptionsValues& values) {
    const std::string& name = values.themeName;
    if (TMessageDialog::ShowMessageDialog(
            "Restore default settings for theme: " + name +
                "?\r\n\r\nNote: This action will restore the default column width, order and "
                "sort in all views.",
            TMsgKind::Confirmation, mbOK | mbCancel, mrOk) != mrOk) {
        return false;
    }
    values.theme = TTheme();
    TGridLayouts::DeleteThemeGridLayouts(name);
    TConfiguration::SaveTheme(name, values.theme);
    return true;
}

// Any exception, including a delimiter problem, is reported and gives false. Settings written
// before the throw stay written.
bool TOptionsEditor::Apply(const TOptionsValues& values) {
    try {
        ApplyInOrder(values);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

void TOptionsEditor::ApplyInOrder(const TOptionsValues& values) {
    TApplicationOptions& o = Options();
    // Checked first, so an unusable delimiter throws before any setting is saved.
    if (const std::string problem = DelimiterTextProblem(values.delimiterText); !problem.empty()) {
        throw std::invalid_argument(problem);
    }
    const bool defaultTheme = IsDefaultTheme(values.themeName);
    // Any spelling of the default name is stored as the canonical name.
    o.theme = defaultTheme ? std::string(TTheme::kDefaultName) : values.themeName;
    o.themeData = values.theme;
    TConfiguration::SaveAutoRefreshCurrent(values.autoRefreshCurrent);
    // Parsed before SaveBaselineWizard, which saves the parsed value.
    o.baselineWizardDays = TConfiguration::ParseBaselineWizardDays(values.baselineWizardDays);
    TConfiguration::SaveCheckForUpdate(values.checkForUpdate);
    o.checkForUpdate = values.checkForUpdate;
    TConfiguration::SaveBaselineWizard(values.runBaselineWizard, o.baselineWizardDays);
    // No engine chosen (a stored index the list does not have) keeps the stored one.
    TConfiguration::SaveWebSearch(values.webSearch >= 0 ? values.webSearch : o.webSearch);
    TConfiguration::SaveOutputDelimiter(DelimiterFromText(values.delimiterText, o.outputDelimiter));
    TConfiguration::SaveLoadBaselinesOnStartup(values.loadBaselinesOnStartup);
    TConfiguration::SaveIconsEnabled(values.iconsEnabled);
    TConfiguration::SaveDateFormat(values.dateFormat == 1 ? 1 : 0);
    // Pairs each folder's setting name with the edited field and the live field, so each folder is
    // saved and then copied into the options.
    const std::pair<const char*, std::pair<const std::string*, std::string*>> folders[] = {
        {"baselines", {&values.baselinesFolder, &o.folders.baselines}},
        {"quarantine", {&values.quarantineFolder, &o.folders.quarantine}},
        {"reports", {&values.reportsFolder, &o.folders.reports}},
        {"backups", {&values.backupsFolder, &o.folders.backups}}};
    for (const auto& [name, fields] : folders) {
        TConfiguration::SaveFolder(name, *fields.first);
        *fields.second = *fields.first;
    }
    // The default theme is not written to theme storage.
    if (!defaultTheme) {
        TConfiguration::SaveTheme(values.themeName, values.theme);
    }
    TConfiguration::SaveThemeName();

    IRegistry& registry = Services().Registry();
    // Opened with its last argument true, unlike the custom definition keys below, which are
    // opened with false.
    if (auto startup = TRegistryKey::Open(registry, TRootKey::CurrentUser, StartupPath(), true)) {
        for (const TStartupEntry& entry : values.generalItems) {
            startup->WriteBool(entry.name, entry.checked);
        }
    }
    // Only definitions that still exist: a deleted item's key is not made again.
    for (const TStartupEntry& entry : values.customItems) {
        if (auto key = TRegistryKey::Open(registry, TRootKey::CurrentUser,
                                          TCustomItems::DefinitionPath(entry.name), false)) {
            key->WriteBool("startup", entry.checked);
        }
    }
    for (const TPromptEntry& prompt : values.prompts) {
        TMessageDialog::SetPromptEnabled(prompt.number, prompt.checked);
    }
}

} // namespace driftscope
