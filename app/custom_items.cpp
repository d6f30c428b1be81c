/*
 * Keeps custom item definitions as subkeys of a registry key under the user's settings path, one
 * per item name, each holding an integer type (0 folder, 1 registry, 2 INI) and values that depend
 * on the kind. Finish checks a wizard definition by kind, shows a warning dialog and returns false
 * on the first problem, and stores the definition only when every check passes. ReadCustomItem
 * turns a stored key back into an item, and TargetExists and SubjectLine describe a built item.
 * FillSummary and SummaryText list all definitions as tables and as text. The registry and file
 * system come from Services(), and when either service is absent the lookup counts as nothing
 * found.
 */
#include "app/custom_items.h"

#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/data_table.h"
#include "platform/file_system.h"
#include "platform/registry_key.h"
#include "reports/text_writer.h"
#include "values/date_time.h"
#include "values/text_utilities.h"

#include <algorithm>

namespace driftscope {
namespace {

// Characters refused in both names and file filters; names refuse '_' as well.
constexpr std::string_view kForbidden = "\\/:*?\"<>|";

std::string NameInUse(std::string_view name) {
    return "The name '" + std::string(name) +
           "' is already in use.  Please enter a custom item name that is not being used.";
}

bool Warn(const std::string& text) {
    TMessageDialog::ShowMessageDialog(text, TMsgKind::Warning, mbOK, mrOk);
    return false;
}

// An empty name opens the key that holds every definition, any other name that item's subkey;
// create is only set when storing.
std::optional<TRegistryKey> OpenDefinitions(std::string_view name, bool create) {
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return std::nullopt;
    }
    return TRegistryKey::Open(*registry, TRootKey::CurrentUser,
                              name.empty() ? TCustomItems::DefinitionsPath()
                                           : TCustomItems::DefinitionPath(name),
                              create);
}

IFileSystem* Files() {
    return Services().fileSystem;
}

// Without a file system service a folder or file counts as missing.
bool FolderExists(const std::string& folder) {
    return Files() != nullptr && Files()->FolderExists(folder);
}

bool FileExists(const std::string& file) {
    return Files() != nullptr && Files()->FileExists(file);
}

// Only ASCII A to Z are lowered; every other byte, including those of multibyte characters, is
// kept.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

} // namespace

std::string TCustomItems::DefinitionsPath() {
    return Services().SettingsPath() + "\\custom";
}

std::string TCustomItems::DefinitionPath(std::string_view name) {
    return DefinitionsPath() + "\\" + std::string(name);
}

// A failure to read the list goes to the handler and gives an empty list, so no custom item loads.
std::vector<std::string> TCustomItems::DefinitionNames() {
    try {
        const auto key = OpenDefinitions({}, false);
        return key ? key->SubkeyNames() : std::vector<std::string>{};
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

bool TCustomItems::DeleteDefinition(std::string_view name) {
    return TRegistryValues::DeleteRegistryEntry(TRootKey::CurrentUser, DefinitionPath(name), "");
}

// Blanks, a comma or both separate entries. Example: "*.txt, *.log" gives {"*.txt", "*.log"};
// "a,,b" gives {"a", "", "b"}; "a," gives {"a", ""}; "a " gives {"a"}; an all-blank text gives an
// empty list.
std::vector<std::string> TCustomItems::SplitFileFilter(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return entries;
    }
    while (true) {
        const std::size_t end = text.find_first_of(", ", at);
        entries.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) {
            return entries;
        }
        // One separator: blanks, at most one comma, blanks. A second comma starts an
        // empty entry.
        std::size_t next = text.find_first_not_of(' ', end);
        // A comma after the blanks belongs to the same separator, and the blanks after it are
        // skipped too.
        if (next != std::string_view::npos && text[next] == ',') {
            next = text.find_first_not_of(' ', next + 1);
        }
        if (next == std::string_view::npos) {
            // A comma at the very end gives one empty entry; trailing blanks give none.
            if (text.back() == ',') {
                entries.emplace_back();
            }
            return entries;
        }
        at = next;
    }
}

// A missing text value reads as empty and a missing flag as false; an absent or unknown type gives
// no item.
std::unique_ptr<TItem> TCustomItems::ReadCustomItem(const std::string& name) {
    const auto key = OpenDefinitions(name, false);
    if (!key || !key->ValueExists("type")) {
        return nullptr;
    }
    const auto text = [&](std::string_view value) {
        return key->ValueExists(value) ? key->ReadString(value) : std::string();
    };
    const auto flag = [&](std::string_view value) {
        return key->ValueExists(value) && key->ReadBool(value);
    };
    std::unique_ptr<TItem> item;
    switch (key->ReadInteger("type")) {
    case 0: {
        auto folder = std::make_unique<TCustomFolderItem>();
        folder->folder = text("folder");
        folder->folderContent = static_cast<std::uint8_t>(
            key->ValueExists("folderContent") ? key->ReadInteger("folderContent") : 2);
        // Without a stored filter fileFilter stays unset, which SubjectLine treats as no filter,
        // unlike a stored filter that splits into an empty list.
        if (key->ValueExists("fileFilter")) {
            folder->fileFilter = SplitFileFilter(key->ReadString("fileFilter"));
        }
        folder->subFolders = flag("subFolders");
        item = std::move(folder);
        break;
    }
    case 1: {
        auto registry = std::make_unique<TCustomRegistryItem>();
        registry->key = text("key");
        // The root key is taken from the stored key text, which holds root and path together.
        registry->rootKey = TRegistryValues::RootKeyFromText(registry->key);
        registry->subKeys = flag("subkeys");
        registry->SetValues(flag("values"));
        item = std::move(registry);
        break;
    }
    case 2: {
        auto ini = std::make_unique<TCustomIniItem>();
        ini->file = text("file");
        item = std::move(ini);
        break;
    }
    default:
        return nullptr;
    }
    item->name = name;
    // An item loads at start-up unless startup is stored as false.
    item->loadAtStartup = !key->ValueExists("startup") || key->ReadBool("startup");
    return item;
}

void TCustomItems::StoreCustomItem(const TCustomItemDefinition& d) {
    try {
        auto key = OpenDefinitions(d.name, true);
        if (!key) {
            return;
        }
        // The kind is written as its integer, which must match the type numbers ReadCustomItem and
        // FillSummary switch on.
        key->WriteInteger("type", static_cast<int>(d.kind));
        switch (d.kind) {
        case TCustomKind::Folder:
            key->WriteString("folder", d.folder);
            key->WriteInteger("folderContent", d.folderContent);
            // A blank filter is not written, so reading it back leaves the filter unset.
            if (!TTextUtilities::Trim(d.fileFilter).empty()) {
                key->WriteString("fileFilter", d.fileFilter);
            }
            key->WriteBool("subFolders", d.subFolders);
            break;
        case TCustomKind::Registry: {
            std::string root;
            std::string path;
            TRegistryValues::SplitRegistryPath(d.registryPath, root, path);
            // Root and path are rejoined with one backslash, or the root alone when the path is
            // blank; TargetExists treats a key without a backslash as a root that always exists.
            key->WriteString("key", TTextUtilities::Trim(path).empty() ? root : root + "\\" + path);
            key->WriteBool("subkeys", d.subKeys);
            key->WriteBool("values", d.values);
            break;
        }
        case TCustomKind::Ini:
            key->WriteString("file", d.file);
            break;
        }
        key->WriteBool("startup", d.startup);
    } catch (...) {
        // A definition that could not be written is simply not found when the item is
        // built; the store's own failure goes to the log.
        TExceptionHandler::HandleCurrent();
    }
}

// Checks run in this order and the first problem found is returned; an empty result means the name
// is acceptable. CharCount counts characters, not bytes.
std::string TCustomItems::NameProblem(std::string_view name) {
    if (TTextUtilities::Trim(name).empty()) {
        return "Please enter a name for the custom item.";
    }
    if (TTextUtilities::CharCount(name) > kMaxNameLength) {
        return "A custom item name can have at most 25 characters.";
    }
    if (IsReservedItemName(name)) {
        return NameInUse(name);
    }
    if (name.find('_') != std::string_view::npos ||
        name.find_first_of(kForbidden) != std::string_view::npos) {
        return "A custom item name cannot contain any of the following characters:\r\n"
               "     \\ / : * ? \" < > | _";
    }
    return {};
}

// Beyond NameProblem, a new name must not match any stored definition regardless of case; loading
// uses NameProblem alone, since the loaded name is itself stored.
bool TCustomItems::CheckName(std::string_view name) {
    if (const std::string problem = NameProblem(name); !problem.empty()) {
        return Warn(problem);
    }
    for (const std::string& stored : DefinitionNames()) {
        if (TTextUtilities::SameText(stored, name)) {
            return Warn(NameInUse(name));
        }
    }
    return true;
}

// field, which may be null, names the input to return to; it stays None when the subfolder check
// fails.
bool TCustomItems::CheckFolder(const std::string& folder, bool subFolders,
                               const std::string& fileFilter, TCustomField* field) {
    const auto about = [field](TCustomField f) {
        if (field != nullptr) {
            *field = f;
        }
    };
    about(TCustomField::None);
    // A root folder only: its first separator is its last character (C:\ or /).
    const std::size_t separator = folder.find_first_of("\\/");
    // Example: "C:\" has its first separator at 2 with size 3, so it counts as a root; "C:\Data"
    // does not, and "D:" has no separator and passes.
    if (subFolders && separator != std::string::npos && separator + 1 == folder.size()) {
        return Warn("Cannot include subfolders when only root drive is selected.");
    }
    if (!FolderExists(folder)) {
        about(TCustomField::Folder);
        return Warn("Folder not found:\r\n" + folder);
    }
    // The filter is only checked once the folder exists, and a blank filter is not checked.
    if (!TTextUtilities::Trim(fileFilter).empty() &&
        fileFilter.find_first_of(kForbidden) != std::string::npos) {
        about(TCustomField::Filter);
        return Warn("A custom folder item file filter cannot contain any of the following "
                    "characters:\r\n     \\ / : * ? \" < > |");
    }
    return true;
}

bool TCustomItems::CheckRegistry(const std::string& registryPath, bool subKeys,
                                 TCustomField* field) {
    if (field != nullptr) {
        *field = TCustomField::None;
    }
    if (TTextUtilities::Trim(registryPath).empty()) {
        return Warn("Registry path not specified.");
    }
    std::string root;
    std::string path;
    TRegistryValues::SplitRegistryPath(registryPath, root, path);
    if (TTextUtilities::Trim(root).empty()) {
        return Warn("Root key not specified.  Valid root keys are:\r\n\r\n" +
                    TRegistryValues::RootKeyNames());
    }
    if (!TRegistryValues::IsRootKeyName(root)) {
        return Warn("Invalid root key.  Valid root keys are:\r\n\r\n" +
                    TRegistryValues::RootKeyNames());
    }
    // A root alone is never opened, as a root key always exists; with a path, a missing registry
    // service counts as key not found.
    const bool rootOnly = TTextUtilities::Trim(path).empty();
    if (rootOnly && subKeys) {
        return Warn("Cannot include subkeys when only root key is entered.");
    }
    IRegistry* registry = Services().registry;
    if (!rootOnly &&
        (registry == nullptr ||
         !TRegistryKey::Open(*registry, TRegistryValues::RootKeyFromText(root), path, false))) {
        if (field != nullptr) {
            *field = TCustomField::RegistryPath;
        }
        return Warn("Registry key not found:\r\n" + registryPath);
    }
    return true;
}

// Only a blank file is refused here; whether the file exists is checked when the item is built.
bool TCustomItems::CheckIni(const std::string& file) {
    if (TTextUtilities::Trim(file).empty()) {
        return Warn("File not selected.");
    }
    return true;
}

// field is reset first so that it reports None whenever the failing check does not name an input.
bool TCustomItems::Finish(const TCustomItemDefinition& d, TCustomField* field) {
    if (field != nullptr) {
        *field = TCustomField::None;
    }
    try {
        bool passed = false;
        switch (d.kind) {
        case TCustomKind::Folder:
            passed = CheckFolder(d.folder, d.subFolders, d.fileFilter, field);
            break;
        case TCustomKind::Registry:
            passed = CheckRegistry(d.registryPath, d.subKeys, field);
            break;
        case TCustomKind::Ini:
            passed = CheckIni(d.file);
            break;
        }
        if (passed) {
            StoreCustomItem(d);
        }
        return passed;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

// Chosen by the item's dynamic type; an item of any other kind gives an empty target.
std::string TCustomItems::Target(const TItem& item) {
    if (const auto* folder = dynamic_cast<const TCustomFolderItem*>(&item)) {
        return folder->folder;
    }
    if (const auto* registry = dynamic_cast<const TCustomRegistryItem*>(&item)) {
        return registry->key;
    }
    if (const auto* ini = dynamic_cast<const TCustomIniItem*>(&item)) {
        return ini->file;
    }
    return {};
}

// The missing message is set before the test whatever its outcome, and the caller reads it only on
// false. The cast for registry items relies on customKind matching the item's real type.
bool TCustomItems::TargetExists(const TItem& item, std::string& missing) {
    const std::string target = Target(item);
    switch (item.customKind) {
    case TCustomKind::Folder:
        missing = "Folder not found:\r\n" + target;
        return FolderExists(target);
    case TCustomKind::Registry: {
        missing = "Registry key not found:\r\n" + target;
        const std::size_t slash = target.find('\\');
        if (slash == std::string::npos) {
            return true; // a root alone is always there
        }
        const auto& registry = static_cast<const TCustomRegistryItem&>(item);
        return Services().registry != nullptr &&
               TRegistryKey::Open(*Services().registry, registry.rootKey, target.substr(slash),
                                  false)
                   .has_value();
    }
    case TCustomKind::Ini:
        missing = "File not found:\r\n" + target;
        return FileExists(target);
    }
    // A customKind outside the three kinds counts as missing.
    return false;
}

// Example: folder C:\Logs with filter {"*.TXT", "*.Log"} gives " C:\Logs : (*.txt,*.log)"; without
// a filter only " C:\Logs".
std::string TCustomItems::SubjectLine(const TItem& item) {
    std::string line = " " + Target(item);
    if (const auto* folder = dynamic_cast<const TCustomFolderItem*>(&item);
        folder != nullptr && folder->fileFilter) {
        std::string joined;
        for (const std::string& entry : *folder->fileFilter) {
            joined += (joined.empty() ? "" : ",") + Lower(entry);
        }
        line += " : (" + joined + ")";
    }
    return line;
}

// Each definition becomes one row in the table for its type; definitions without a readable type
// are skipped, and an exception on one definition is handled so the others are still listed.
void TCustomItems::FillSummary(TDataTable& folders, TDataTable& registry, TDataTable& ini) {
    for (const std::string& name : DefinitionNames()) {
        try {
            const auto key = OpenDefinitions(name, false);
            if (!key || !key->ValueExists("type")) {
                continue;
            }
            const int type = key->ReadInteger("type");
            TDataTable* table = type == 0   ? &folders
                                : type == 1 ? &registry
                                : type == 2 ? &ini
                                            : nullptr;
            if (table == nullptr) {
                continue;
            }
            // A value that is not stored leaves its field unset.
            const auto copyText = [&](const char* value, const char* field) {
                if (key->ValueExists(value)) {
                    table->SetAsString(field, key->ReadString(value));
                }
            };
            const auto copyFlag = [&](const char* value, const char* field) {
                if (key->ValueExists(value)) {
                    table->SetAsBoolean(table->FieldIndex(field), key->ReadBool(value));
                }
            };
            table->Append();
            table->SetAsString("name", name);
            copyFlag("startup", "startup");
            if (type == 0) {
                copyText("folder", "folder");
                copyText("fileFilter", "fileFilter");
                copyFlag("subFolders", "subFolders");
                // 0 shows folders only, 1 files only, any other value folders and files, with 2
                // used when nothing is stored.
                const int content =
                    key->ValueExists("folderContent") ? key->ReadInteger("folderContent") : 2;
                table->SetAsString("content", content == 0   ? "folders only"
                                              : content == 1 ? "files only"
                                                             : "folders and files");
                table->SetAsInteger(table->FieldIndex("imageIndex"),
                                    TIconManager::FileIconIndex(key->ValueExists("folder")
                                                                    ? key->ReadString("folder")
                                                                    : std::string()));
            } else if (type == 1) {
                copyText("key", "key");
                // The stored value is named "subkeys" while the table field is "subKeys".
                copyFlag("subkeys", "subKeys");
                // Content is set only when values is stored; otherwise the field stays unset.
                if (key->ValueExists("values")) {
                    table->SetAsString("content", key->ReadBool("values") ? "values" : "keys");
                }
                table->SetAsInteger(table->FieldIndex("imageIndex"), iiRegistry);
            } else {
                copyText("file", "file");
                table->SetAsInteger(table->FieldIndex("imageIndex"),
                                    TIconManager::FileIconIndex(key->ValueExists("file")
                                                                    ? key->ReadString("file")
                                                                    : std::string()));
            }
            table->Post();
        } catch (...) {
            TExceptionHandler::HandleCurrent();
        }
        // Each table is moved to its first row after every definition, so all three end on their
        // first row.
        for (TDataTable* t : {&folders, &registry, &ini}) {
            t->First();
        }
    }
}

std::vector<std::string> TCustomItems::SummaryHeader() {
    return {"Custom Items",
            "As of: " + TDateTimeUtilities::FormatDateTimeText(TDateTimeUtilities::Now()),
            "Computer Name: " + TSystemLocations::ComputerName(),
            "User: " + TSystemLocations::UserName()};
}

const std::array<const char*, 3>& TCustomItems::SummaryHeadings() {
    static const std::array<const char*, 3> headings{
        "Custom folder items:", "Custom registry items:", "Custom ini file items:"};
    return headings;
}

void TCustomItems::SummaryText(TDataTable& folders, TDataTable& registry, TDataTable& ini,
                               std::vector<std::string>& lines) {
    // The output delimiter comes from the options, or a tab when there is no options service.
    const char delimiter =
        Services().options != nullptr ? Services().options->outputDelimiter : '\t';
    const std::vector<std::string> header = SummaryHeader();
    lines.insert(lines.end(), header.begin(), header.end());
    const std::array<TDataTable*, 3> tables{&folders, &registry, &ini};
    // Each table follows two blank lines under its heading, in the folder, registry, INI order of
    // SummaryHeadings.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        lines.emplace_back();
        lines.emplace_back();
        const std::vector<std::string> heading{SummaryHeadings()[i]};
        TTextWriter::WriteGridText(lines, {tables[i], "dbGrid", 2}, nullptr, &heading, delimiter,
                                   true);
    }
}

} // namespace driftscope
