/*
 * Loads and saves the program's settings under the current user's settings key in the registry:
 * root values, the folders, the themes, and which items load at start-up. Options() and
 * OpenSettings tie every method to the installed services: the options must be installed, and a
 * missing registry service makes each load and save do nothing. LoadSettings reads the root values
 * first and then, when none of them failed, the folders, the current theme and the start-up
 * selections, in that order. The save methods hand exceptions to the central handler instead of
 * passing them on.
 */
#include "base/configuration.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "model/item.h"
#include "platform/file_paths.h"
#include "platform/registry_key.h"
#include "values/text_utilities.h"

#include <charconv>
#include <filesystem>
#include <functional>

namespace driftscope {
namespace {

// The options service must be installed before any method here that reads or writes an option.
TApplicationOptions& Options() {
    return *Services().options;
}

// The settings path is the services' path plus a backslash and the subkey, under the current
// user's root; an empty subkey opens the path itself. No registry service gives no key.
std::optional<TRegistryKey> OpenSettings(std::string_view subkey, bool create = true) {
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return std::nullopt;
    }
    std::string path = Services().SettingsPath();
    if (!subkey.empty()) {
        path.append("\\").append(subkey);
    }
    return TRegistryKey::Open(*registry, TRootKey::CurrentUser, std::move(path), create);
}

// One root value: a key that cannot be opened writes nothing and still updates the field;
// a failed write is reported and leaves the field as it was.
void SaveRootValue(const std::function<void(TRegistryKey&)>& write,
                   const std::function<void()>& update) {
    try {
        auto key = OpenSettings("");
        if (key) {
            write(*key);
        }
        // Write-only callers pass an empty function, which is skipped.
        if (update) {
            update();
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

// Every name here is one FolderField maps, so its result is never null for these.
constexpr const char* kFolderNames[] = {"baselines", "quarantine", "backups", "reports"};

std::string* FolderField(TFolders& folders, std::string_view name) {
    if (name == "baselines") {
        return &folders.baselines;
    }
    if (name == "quarantine") {
        return &folders.quarantine;
    }
    if (name == "backups") {
        return &folders.backups;
    }
    if (name == "reports") {
        return &folders.reports;
    }
    return nullptr;
}

} // namespace

void TConfiguration::LoadSettings() {
    TApplicationOptions& o = Options();
    try {
        if (auto key = OpenSettings("")) {
            // The first value that cannot be read ends the whole load; later values keep
            // their defaults.
            const auto readBool = [&](const char* name, bool& field) {
                if (key->ValueExists(name)) {
                    field = key->ReadBool(name);
                }
            };
            const auto readInt = [&](const char* name, int& field) {
                if (key->ValueExists(name)) {
                    field = key->ReadInteger(name);
                }
            };
            readBool("autoRefreshCurrent", o.autoRefreshCurrent);
            if (key->ValueExists("outputDelimiter")) {
                // Stored as an integer character code; SaveOutputDelimiter writes it as 0 to 255.
                o.outputDelimiter = static_cast<char>(key->ReadInteger("outputDelimiter"));
            }
            readBool("runBaselineWizard", o.runBaselineWizard);
            readBool("showWelcome", o.showWelcome);
            readBool("checkForUpdate", o.checkForUpdate);
            readInt("webSearch", o.webSearch);
            readBool("loadBaselinesOnStartup", o.loadBaselinesOnStartup);
            readBool("iconsEnabled", o.iconsEnabled);
            readInt("dateFormat", o.dateFormat);
            readInt("baselineWizardDays", o.baselineWizardDays);
            // A stored value outside 1 to 365, such as 0 or 400, falls back to 30.
            if (!IsValidBaselineWizardDays(o.baselineWizardDays)) {
                o.baselineWizardDays = 30;
            }
            if (key->ValueExists("theme")) {
                o.theme = key->ReadString("theme");
            }
        }
    } catch (const ERegistryError& e) {
        // The load ends here by its rules; the log says which value ended it.
        LogRecord(std::string("WARNING: Settings not loaded past: ") + e.what());
        // The date format read before the failure still takes effect, but folders, theme and
        // start-up selections are not loaded.
        TDateTimeUtilities::SetDateFormatOption(o.dateFormat);
        return;
    }
    TDateTimeUtilities::SetDateFormatOption(o.dateFormat);
    // LoadTheme must follow the root values, since it reads the theme name they set.
    LoadFolders();
    LoadTheme();
    LoadStartupSelections();
}

void TConfiguration::LoadFolders() {
    try {
        auto key = OpenSettings("folders");
        if (!key) {
            return;
        }
        for (const char* name : kFolderNames) {
            if (!key->ValueExists(name)) {
                continue;
            }
            const std::string path = key->ReadString(name);
            std::error_code ec;
            // A stored folder that no longer exists is not used, and the run says so: its
            // files (the baselines above all) are not the default folder's.
            if (std::filesystem::is_directory(TFilePaths::ToPath(path), ec)) {
                *FolderField(Options().folders, name) = path;
            } else {
                // Built before any change, so the folder named as used instead is the field's
                // current value.
                const std::string text =
                    std::string("The ") + name + " folder " + path + " does not exist; " +
                    *FolderField(Options().folders, name) + " is used instead.";
                // Logged as an error, so the run is saved as an error log, and also shown to the
                // user as a warning.
                LogRecord("ERROR: " + text, true);
                TMessageDialog::ShowMessageDialog(text, TMsgKind::Warning, mbOK, mrOk);
            }
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TConfiguration::LoadTheme() {
    TApplicationOptions& o = Options();
    // The default theme is compared without case and is never read from the registry.
    if (TTextUtilities::SameText(o.theme, TTheme::kDefaultName)) {
        return;
    }
    try {
        ReadTheme(o.theme, o.themeData, true);
    } catch (...) {
        // A theme that cannot be read leaves what was read so far.
    }
}

void TConfiguration::ReadTheme(std::string_view name, TTheme& theme, bool create) {
    auto key = OpenSettings("themes\\" + std::string(name), create);
    if (!key) {
        return;
    }
    // Slots map value names to theme members through member pointers; a missing value keeps the
    // member's current colour.
    for (const TTheme::TColorSlot& slot : TTheme::ColorSlots()) {
        if (key->ValueExists(slot.name)) {
            theme.*slot.field = static_cast<TColor>(key->ReadInteger(slot.name));
        }
    }
    for (const TTheme::TFontSlot& slot : TTheme::FontSlots()) {
        const auto value = key->Read(slot.name);
        if (!value) {
            continue;
        }
        TFont font; // Tahoma 8 points, regular
        // A value that is not binary or is longer than a font record is reported to the handler
        // and the slot gets the default font; a shorter binary value also leaves the default; only
        // an exact record size is decoded.
        if (value->kind != TRegKind::Binary || value->data.size() > TFont::kRecordSize) {
            TExceptionHandler::HandleException(
                ERegistryError("Invalid font value '" + std::string(slot.name) + "'"));
        } else if (value->data.size() == TFont::kRecordSize) {
            font = TFont::FromRecord(value->data);
        }
        theme.*slot.field = font;
    }
}

void TConfiguration::SaveTheme(std::string_view name, const TTheme& theme) {
    // The default theme is never written, matching LoadTheme, which never reads it.
    if (TTextUtilities::SameText(name, TTheme::kDefaultName)) {
        return;
    }
    try {
        auto key = OpenSettings("themes\\" + std::string(name));
        if (!key) {
            return;
        }
        for (const TTheme::TColorSlot& slot : TTheme::ColorSlots()) {
            // Every slot is written, so a saved theme holds all colours and fonts.
            key->WriteInteger(slot.name, static_cast<std::int32_t>(theme.*slot.field));
        }
        for (const TTheme::TFontSlot& slot : TTheme::FontSlots()) {
            key->WriteBinary(slot.name, (theme.*slot.field).ToRecord());
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TConfiguration::LoadStartupSelections() {
    try {
        auto key = OpenSettings("startup");
        TItemManager* catalogue = Services().catalogue;
        if (!key || catalogue == nullptr) {
            return;
        }
        // Value names are item names; names with no matching item are ignored.
        for (const std::string& name : key->ValueNames()) {
            if (TItem* item = catalogue->FindByName(name)) {
                item->loadAtStartup = key->ReadBool(name);
            }
        }
    } catch (...) {
        // Unreadable selections leave the items as they are.
    }
}

void TConfiguration::SaveAutoRefreshCurrent(bool value) {
    SaveRootValue([&](TRegistryKey& k) { k.WriteBool("autoRefreshCurrent", value); },
                  [&] { Options().autoRefreshCurrent = value; });
}

void TConfiguration::SaveLoadBaselinesOnStartup(bool value) {
    SaveRootValue([&](TRegistryKey& k) { k.WriteBool("loadBaselinesOnStartup", value); },
                  [&] { Options().loadBaselinesOnStartup = value; });
}

void TConfiguration::SaveIconsEnabled(bool value) {
    SaveRootValue([&](TRegistryKey& k) { k.WriteBool("iconsEnabled", value); },
                  [&] { Options().iconsEnabled = value; });
}

void TConfiguration::SaveOutputDelimiter(char value) {
    SaveRootValue(
        [&](TRegistryKey& k) {
            // Through unsigned char, so a character above 127 is stored as 128 to 255, not
            // negative.
            k.WriteInteger("outputDelimiter", static_cast<unsigned char>(value));
        },
        [&] { Options().outputDelimiter = value; });
}

void TConfiguration::SaveWebSearch(int value) {
    SaveRootValue([&](TRegistryKey& k) { k.WriteInteger("webSearch", value); },
                  [&] { Options().webSearch = value; });
}

void TConfiguration::SaveDateFormat(int value) {
    SaveRootValue([&](TRegistryKey& k) { k.WriteInteger("dateFormat", value); },
                  [&] {
                      Options().dateFormat = value;
                      // The new format takes effect at once, not only at the next load.
                      TDateTimeUtilities::SetDateFormatOption(value);
                  });
}

void TConfiguration::SaveBaselineWizard(bool run, int days) {
    try {
        // Unlike the root-value saves, a key that cannot be opened updates no option.
        auto key = OpenSettings("");
        if (!key) {
            return;
        }
        key->WriteBool("runBaselineWizard", run);
        Options().runBaselineWizard = run;
        // Each option changes only after its own write, so a failing second write leaves
        // runBaselineWizard already saved and changed.
        key->WriteInteger("baselineWizardDays", days);
        Options().baselineWizardDays = days;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TConfiguration::SaveShowWelcome(bool value) {
    // Writes only: the option field is left as it is.
    SaveRootValue([&](TRegistryKey& k) { k.WriteBool("showWelcome", value); }, {});
}

void TConfiguration::SaveCheckForUpdate(bool value) {
    SaveRootValue([&](TRegistryKey& k) { k.WriteBool("checkForUpdate", value); }, {});
}

void TConfiguration::SaveThemeName() {
    SaveRootValue([&](TRegistryKey& k) { k.WriteString("theme", Options().theme); }, {});
}

void TConfiguration::SaveFolder(std::string_view valueName, std::string_view path) {
    try {
        if (auto key = OpenSettings("folders")) {
            key->WriteString(valueName, path);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

int TConfiguration::ParseBaselineWizardDays(std::string_view text) {
    const std::string_view t = TTextUtilities::Trim(text);
    int days = 0;
    // from_chars must take the whole trimmed text: " 45 " gives 45, while "45x", "+5", an empty
    // text and "0" give 30.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), days);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !IsValidBaselineWizardDays(days)) {
        return 30;
    }
    return days;
}

bool TConfiguration::IsValidBaselineWizardDays(int days) {
    return days >= 1 && days <= 365;
}

std::string TConfiguration::VersionText(bool withBetaMark) {
    std::string text = kVersion;
    // The beta mark needs the options installed and a beta build.
    if (withBetaMark && Services().options != nullptr && Options().betaBuild) {
        text += " (Beta)";
    }
    return text;
}

void TConfiguration::DeleteGridSettings(std::string_view name) {
    const std::string_view trimmed = TTextUtilities::Trim(name);
    // A name that is empty after trimming deletes nothing.
    if (trimmed.empty()) {
        return;
    }
    try {
        auto themes = OpenSettings("themes");
        if (!themes) {
            return;
        }
        // The grid settings of that name are deleted under every theme's grids key.
        for (const std::string& theme : themes->SubkeyNames()) {
            if (auto grids = OpenSettings("themes\\" + theme + "\\grids")) {
                grids->DeleteSubkey(name);
            }
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

bool TConfiguration::CheckScreenResolution() {
    int width = 0;
    int height = 0;
    IUserInterface* ui = Services().ui;
    // No user interface, an unknown screen size or a screen of at least 1024 by 768 asks nothing
    // and gives false.
    if (ui == nullptr || !ui->ScreenSize(width, height) || (width >= 1024 && height >= 768)) {
        return false;
    }
    // True only when the user answers Yes; No is the default answer.
    return TMessageDialog::ShowMessageDialog(
               "The recommended screen resolution for " + Services().title +
                   " is at least 1024 by 768 pixels.  Would you like to launch the control panel "
                   "applet to adjust your display settings?",
               TMsgKind::Information, mbYes | mbNo, mrNo, 6) == mrYes;
}

bool TConfiguration::CreateWorkingFolders(std::string* failedFolder) {
    const std::string action = "creating required application folders";
    LogRecord("Start: " + action);
    const TFolders& f = Options().folders;
    // Only the user's own folders: the shipped ones (web-search pages) are never created, so
    // a program in a folder the user cannot write still runs.
    for (const std::string* folder : {&f.baselines, &f.quarantine, &f.reports, &f.backups}) {
        std::error_code ec;
        // Errors of the creation are ignored; whether the folder is there afterwards decides.
        std::filesystem::create_directories(TFilePaths::ToPath(*folder), ec);
        if (!std::filesystem::is_directory(TFilePaths::ToPath(*folder), ec)) {
            LogRecord("ERROR: Cannot create folder: " + *folder, true);
            TMessageDialog::ShowMessageDialog("Cannot create folder: " + *folder +
                                                  "\r\n\r\nThe application will terminate.",
                                              TMsgKind::Error, mbOK, mrOk);
            if (failedFolder != nullptr) {
                *failedFolder = *folder;
            }
            // The first folder that fails ends the loop: later folders are not tried and no End
            // record is written.
            return false;
        }
    }
    LogRecord("End: " + action);
    return true;
}

} // namespace driftscope
