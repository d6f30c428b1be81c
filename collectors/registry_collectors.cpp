/*
 * Reads registry keys and values into data tables. ReadKey walks one key, writing either one row
 * per value or one row per subkey, and recurses into subkeys when asked. LoadRegistryKeyContents
 * wraps ReadKey in TCollection::Run, and the Run, Software and custom-item collectors build on it,
 * passing each nested result to their own collection through Include. The COM collectors look each
 * class id up under CLSID in the classes root to find its name and InprocServer32 file. Shared
 * DLLs and most-recently-used lists read value names under fixed keys. Icons are set only when
 * enabled and the table has an imageIndex field.
 */
#include "collectors/registry_collectors.h"

#include "base/exception_handler.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "collectors/collection.h"
#include "icons/icon_manager.h"
#include "model/item.h"
#include "platform/file_system.h"
#include "platform/registry_key.h"
#include "values/text_utilities.h"

#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace driftscope {
namespace {

IRegistry& Registry() {
    return Services().Registry();
}

std::optional<TRegistryKey> OpenRead(TRootKey root, const std::string& path) {
    return TRegistryKey::Open(Registry(), root, path, false);
}

// The text of a value by its kind; none for an empty non-text value.
std::optional<std::string> ValueText(const TRegValue& v) {
    // String kinds are returned as text. A Dword is shown as a signed decimal, so 0xFFFFFFFF
    // becomes "-1". Every other kind falls through to the hex dump below.
    switch (v.kind) {
    case TRegKind::String:
    case TRegKind::ExpandString:
        return v.AsString();
    case TRegKind::Dword:
        return std::to_string(static_cast<std::int32_t>(v.AsDword()));
    default:
        break;
    }
    if (v.data.empty()) {
        return std::nullopt;
    }
    // Each byte becomes two lowercase hex digits, so the bytes {0x0A, 0xFF} give "0aff". The
    // 4-char buffer holds the two digits and the terminator.
    std::string hex;
    std::array<char, 4> buf{};
    for (const std::uint8_t b : v.data) {
        std::snprintf(buf.data(), buf.size(), "%.2x", b);
        hex += buf.data();
    }
    return hex;
}

// The in-process server of a class; throws when the registry cannot be read.
std::string InprocServer(const std::string& classId) {
    // A missing class key or a missing default value gives an empty string rather than an error.
    const auto key = OpenRead(TRootKey::ClassesRoot, "\\CLSID\\" + classId + "\\InprocServer32");
    if (!key || !key->ValueExists("")) {
        return {};
    }
    return key->ReadString("");
}

// False once Cancel was confirmed, which ends the whole walk.
bool ReadKey(TCollection& collection, TRootKey root, const std::string& keyText,
             TProgressAction* row, TDataTable& table, bool listValues, bool includeSubkeys,
             int icon) {
    // Splits keyText at the first backslash. "HKEY_CURRENT_USER\\Software\\X" gives rootText
    // "HKEY_CURRENT_USER" and path "\\Software\\X", keeping the leading backslash. Text with no
    // backslash gives an empty path, which is the root itself. The key is opened with the root
    // argument; rootText only fills the rows.
    const std::size_t slash = keyText.find('\\');
    const std::string rootText = keyText.substr(0, slash);
    const std::string path = slash == std::string::npos ? std::string() : keyText.substr(slash);
    const int fIcon = table.FindField("imageIndex");
    // A key that cannot be opened adds no rows and still returns true, so the walk continues with
    // its siblings.
    if (const auto key = OpenRead(root, path)) {
        if (listValues) {
            const auto values = Registry().EnumValues(root, path);
            // A failed value enumeration is treated as an empty one.
            for (const TRegValue& v : values.Ok() ? values.value : std::vector<TRegValue>{}) {
                if (collection.Cancelled()) {
                    return false;
                }
                table.Append();
                table.SetAsString("rootKey", rootText);
                table.SetAsString("path", path);
                table.SetAsString("name", v.name.empty() ? "(Default)" : v.name);
                // An empty non-text value leaves the value column unset rather than empty.
                if (const auto text = ValueText(v)) {
                    table.SetAsString("value", *text);
                }
                if (icon != iiNone && fIcon >= 0) {
                    table.SetAsInteger(fIcon, icon);
                }
                table.Post();
                if (row != nullptr) {
                    row->Step();
                }
            }
        } else {
            // In subkey mode, each row's path is the child's full path, for example "\\Software"
            // plus "Vendor" gives "\\Software\\Vendor".
            for (const std::string& sub : key->SubkeyNames()) {
                if (collection.Cancelled()) {
                    return false;
                }
                table.Append();
                table.SetAsString("rootKey", rootText);
                table.SetAsString("path", path + "\\" + sub);
                if (icon != iiNone && fIcon >= 0) {
                    table.SetAsInteger(fIcon, icon);
                }
                table.Post();
                if (row != nullptr) {
                    row->Step();
                }
            }
        }
        // Recursion passes keyText with the subkey appended, so the child splits into the same
        // root text. With listValues off, a child appears once as a row of its parent and then
        // lists its own children.
        if (includeSubkeys) {
            for (const std::string& sub : key->SubkeyNames()) {
                if (!ReadKey(collection, root, keyText + "\\" + sub, row, table, listValues, true,
                             icon)) {
                    // A false result from a nested key is passed straight up, so Cancel stops
                    // every level of the walk.
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

bool TRegistryCollectors::LoadRegistryKeyContents(TRootKey rootKey, const std::string& keyText,
                                                  TProgress* progress, TProgressAction* progressRow,
                                                  TDataTable& table, bool listValues,
                                                  bool includeSubkeys) {
    // ReadKey's result is not returned. The icon is iiRegistry when icons are enabled, and iiNone
    // otherwise, which makes ReadKey skip imageIndex.
    return TCollection::Run({}, progress, [&](TCollection& collection) {
        ReadKey(collection, rootKey, keyText, progressRow, table, listValues, includeSubkeys,
                Services().IconsEnabled() ? iiRegistry : iiNone);
    });
}

bool TRegistryCollectors::LoadRun(TDataTable& table, TProgress* progress) {
    const std::string name = "Run";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        // The progress row has a fixed maximum of 12, and each key read below steps it once.
        // Nested calls get no progress object or row of their own, so only this row reports
        // progress.
        TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...", 12);
        const auto read = [&](TRootKey root, const std::string& key) {
            // Each key's completeness is passed to Include, so a key that fails counts against the
            // Run collection while the remaining keys are still read.
            collection.Include(
                LoadRegistryKeyContents(root, key, nullptr, nullptr, table, true, false));
            if (row != nullptr) {
                row->Step();
            }
        };
        // Every name in kRunKeyNames is read under CurrentVersion for both the machine and the
        // user root, listing values only, without subkeys.
        for (const auto& [root, rootName] :
             {std::pair{TRootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
              std::pair{TRootKey::CurrentUser, "HKEY_CURRENT_USER"}}) {
            for (const char* runKey : kRunKeyNames) {
                read(root, std::string(rootName) +
                               "\\Software\\Microsoft\\Windows\\CurrentVersion\\" + runKey);
            }
        }
        // The policy Run keys are read once per root. The split literal joins to the same
        // "HKEY_LOCAL_MACHINE" prefix used above.
        read(TRootKey::LocalMachine,
             "HKEY_LOCAL_"
             "MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run");
        read(TRootKey::CurrentUser,
             "HKEY_CURRENT_"
             "USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run");
    });
}

bool TRegistryCollectors::LoadSoftware(TDataTable& table, TProgress* progress) {
    const std::string name = "Software";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        // Lists only the direct subkeys of Software under both roots, with no values and no
        // recursion, so the row takes exactly two steps.
        TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...", 2);
        collection.Include(LoadRegistryKeyContents(TRootKey::LocalMachine,
                                                   "HKEY_LOCAL_MACHINE\\Software", nullptr, nullptr,
                                                   table, false, false));
        if (row != nullptr) {
            row->Step();
        }
        collection.Include(LoadRegistryKeyContents(TRootKey::CurrentUser,
                                                   "HKEY_CURRENT_USER\\Software", nullptr, nullptr,
                                                   table, false, false));
        if (row != nullptr) {
            row->Step();
        }
    });
}

std::string TRegistryCollectors::InprocServerPath(const std::string& classId) {
    // Any exception from the lookup is passed to the exception handler and turned into an empty
    // path. Inside the collectors, InprocServer is called directly, so its exceptions reach the
    // collection instead.
    try {
        return InprocServer(classId);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return {};
    }
}

namespace {

// Rows of COM objects found by their class ids: the class's name and in-process server,
// the server file's icon when it exists.
void LoadComObjects(TCollection& collection, const std::string& name,
                    const std::vector<std::string>& ids, TDataTable& table) {
    // Every id gets a row, even when its CLSID key is missing; such a row carries only
    // uniqueIdentifier.
    TProgressAction* row = TProgress::AddRow(collection.Progress(), "Loading " + name + "...",
                                             static_cast<int>(ids.size()));
    const bool icons = Services().IconsEnabled();
    const int fIcon = table.FindField("imageIndex");
    for (const std::string& id : ids) {
        if (collection.Cancelled()) {
            return;
        }
        table.Append();
        table.SetAsString("uniqueIdentifier", id);
        if (const auto classKey = OpenRead(TRootKey::ClassesRoot, "\\CLSID\\" + id)) {
            if (classKey->ValueExists("")) {
                table.SetAsString("name", classKey->ReadString(""));
            }
            // An exception from InprocServer ends the whole collector, not just this row.
            const std::string location = InprocServer(id);
            table.SetAsString("location", location);
            IFileSystem* fs = Services().fileSystem;
            // The server file's icon is used only when the path is non-empty and the file exists;
            // otherwise imageIndex is left unset.
            if (icons && fIcon >= 0 && !location.empty() && fs != nullptr &&
                fs->FileExists(location)) {
                table.SetAsInteger(fIcon, TIconManager::FileIconIndex(location));
            }
        }
        table.Post();
        if (row != nullptr) {
            row->Step();
        }
    }
}

} // namespace

bool TRegistryCollectors::LoadShellServiceObjects(TDataTable& table, TProgress* progress) {
    const std::string name = "Shell Service Objects";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        if (const auto key =
                OpenRead(TRootKey::LocalMachine, "\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                                 "ShellServiceObjectDelayLoad")) {
            // Each value name is the object's display name, and its data is the class id looked up
            // under CLSID.
            const std::vector<std::string> names = key->ValueNames();
            TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...",
                                                     static_cast<int>(names.size()));
            const bool icons = Services().IconsEnabled();
            const int fIcon = table.FindField("imageIndex");
            for (const std::string& valueName : names) {
                if (collection.Cancelled()) {
                    return;
                }
                // A value that holds no text stops the collector with a read error.
                const std::string id = key->ReadString(valueName);
                const std::string location = InprocServer(id);
                table.Append();
                table.SetAsString("uniqueIdentifier", id);
                table.SetAsString("name", valueName);
                table.SetAsString("location", location);
                // Here the icon is taken from location without checking that it is non-empty or
                // that the file exists.
                if (icons && fIcon >= 0) {
                    table.SetAsInteger(fIcon, TIconManager::FileIconIndex(location));
                }
                table.Post();
                if (row != nullptr) {
                    row->Step();
                }
            }
        }
    });
}

bool TRegistryCollectors::LoadBrowserHelperObjects(TDataTable& table, TProgress* progress) {
    const std::string name = "Browser Helper Objects";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        if (const auto key = OpenRead(TRootKey::LocalMachine,
                                      "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                      "Browser Helper Objects")) {
            // Browser helper objects are listed by subkey name, each a class id.
            LoadComObjects(collection, name, key->SubkeyNames(), table);
        }
    });
}

bool TRegistryCollectors::LoadBrowserToolbars(TDataTable& table, TProgress* progress) {
    const std::string name = "Browser Toolbars";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        if (const auto key = OpenRead(TRootKey::LocalMachine,
                                      "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar")) {
            // Toolbars are listed by value name instead, each a class id.
            LoadComObjects(collection, name, key->ValueNames(), table);
        }
    });
}

bool TRegistryCollectors::LoadDownloadedProgramFiles(TDataTable& table, TProgress* progress) {
    const std::string name = "Downloaded Program Files";
    const std::string units = "\\SOFTWARE\\Microsoft\\Code Store Database\\Distribution Units";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        if (const auto key = OpenRead(TRootKey::LocalMachine, units)) {
            const std::vector<std::string> ids = key->SubkeyNames();
            TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...",
                                                     static_cast<int>(ids.size()));
            const int fIcon = table.FindField("imageIndex");
            // iiBrowser is the fallback icon. It is replaced by the server file's icon when that
            // file exists, and restored when the file icon index comes back negative.
            const int itemIcon = static_cast<int>(iiBrowser);
            // Yields an empty string when the key is absent or lacks the value, so each column
            // below is always written, even if empty.
            const auto text = [](const std::optional<TRegistryKey>& k, const char* value) {
                return k && k->ValueExists(value) ? k->ReadString(value) : std::string();
            };
            for (const std::string& id : ids) {
                if (collection.Cancelled()) {
                    return;
                }
                table.Append();
                table.SetAsString("uniqueIdentifier", id);
                int icon = itemIcon;
                if (const auto classKey = OpenRead(TRootKey::ClassesRoot, "\\CLSID\\" + id)) {
                    table.SetAsString("name", text(classKey, ""));
                    const std::string location = text(
                        OpenRead(TRootKey::ClassesRoot, "\\CLSID\\" + id + "\\InprocServer32"), "");
                    table.SetAsString("location", location);
                    IFileSystem* fs = Services().fileSystem;
                    if (!location.empty() && fs != nullptr && fs->FileExists(location)) {
                        icon = TIconManager::FileIconIndex(location);
                    }
                }
                if (Services().IconsEnabled() && fIcon >= 0) {
                    table.SetAsInteger(fIcon, icon < 0 ? itemIcon : icon);
                }
                // The version is the default value of InstalledVersion. The codebase and the INF
                // and OSD files come from DownloadInformation. Either subkey may be missing.
                const auto installed =
                    OpenRead(TRootKey::LocalMachine, units + "\\" + id + "\\InstalledVersion");
                table.SetAsString("version", text(installed, ""));
                table.SetAsString("lastModified", text(installed, "LastModified"));
                const auto download =
                    OpenRead(TRootKey::LocalMachine, units + "\\" + id + "\\DownloadInformation");
                table.SetAsString("codebase", text(download, "CODEBASE"));
                table.SetAsString("informationFile", text(download, "INF"));
                table.SetAsString("openSoftwareDescriptionFile", text(download, "OSD"));
                table.Post();
                if (row != nullptr) {
                    row->Step();
                }
            }
        }
    });
}

bool TRegistryCollectors::LoadCustomRegistryItem(const std::string& itemName, TRootKey rootKey,
                                                 TProgress* progress, bool listValues,
                                                 bool includeSubkeys, TDataTable& table,
                                                 const std::string& keyText) {
    return TCollection::Run(itemName, progress, [&](TCollection& collection) {
        // An action row is created only when progress exists. Both progress and this row go to
        // LoadRegistryKeyContents, so ReadKey steps the row once per written row, with no maximum
        // set beforehand.
        TProgressAction* row = nullptr;
        if (progress != nullptr) {
            row = &progress->AddAction();
            row->SetText("Loading contents of: " + itemName + "...");
        }
        collection.Include(LoadRegistryKeyContents(rootKey, keyText, progress, row, table,
                                                   listValues, includeSubkeys));
        if (row != nullptr) {
            row->SetMaximum(-1);
        }
    });
}

bool TRegistryCollectors::LoadSharedDlls(TDataTable& table, TProgress* progress) {
    const std::string name = "Shared DLLs";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const std::string path = "\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
        if (const auto key = OpenRead(TRootKey::LocalMachine, path)) {
            // Each value name is a file path; its date, size and icon come from examining that
            // file.
            const std::vector<std::string> files = key->ValueNames();
            TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...",
                                                     static_cast<int>(files.size()));
            const bool icons = Services().IconsEnabled();
            const int fIcon = table.FindField("imageIndex");
            for (const std::string& file : files) {
                if (collection.Cancelled()) {
                    return;
                }
                table.Append();
                table.SetAsString("file", file);
                IFileSystem* fs = Services().fileSystem;
                // Without a file-system service the file is treated as not found, so the row keeps
                // only its name.
                if (const auto found = fs != nullptr
                                           ? fs->Examine(file)
                                           : TResult<TFileEntry>{TStatus::NotFound, {}, {}};
                    found.Ok()) {
                    table.SetAsDateTime(table.FieldIndex("fileDate"), found.value.date);
                    table.SetAsLargeInt(table.FieldIndex("fileSize"), found.value.size);
                    if (icons && fIcon >= 0) {
                        table.SetAsInteger(fIcon, TIconManager::EntryIconIndex(found.value));
                    }
                }
                table.Post();
                if (row != nullptr) {
                    row->Step();
                }
            }
        }
    });
}

bool TRegistryCollectors::LoadMostRecentlyUsed(TDataTable& table, TProgress* progress) {
    const std::string name = "Most Recently Used";
    return TCollection::Run(name, progress, [&](TCollection& collection) {
        const std::string path =
            "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
        if (const auto key = OpenRead(TRootKey::CurrentUser, path)) {
            // Each subkey names a file type. Its values are named by letters and hold file names,
            // apart from the MRUList value, which is skipped.
            const std::vector<std::string> types = key->SubkeyNames();
            TProgressAction* row = TProgress::AddRow(progress, "Loading " + name + "...",
                                                     static_cast<int>(types.size()));
            const bool icons = Services().IconsEnabled();
            const int fIcon = table.FindField("imageIndex");
            // Cancel is checked once per type, so all the values of one type are written before
            // the next check.
            for (const std::string& type : types) {
                if (collection.Cancelled()) {
                    return;
                }
                if (const auto sub = OpenRead(TRootKey::CurrentUser, path + "\\" + type)) {
                    for (const std::string& letter : sub->ValueNames()) {
                        if (TTextUtilities::SameText(letter, "MRUList")) {
                            continue;
                        }
                        // A value that holds no text stops the collector with a read error, as in
                        // the shell service objects.
                        const std::string file = sub->ReadString(letter);
                        table.Append();
                        table.SetAsString("type", type);
                        table.SetAsString("file", file);
                        table.SetAsString("value", letter);
                        if (icons && fIcon >= 0) {
                            // The "*" type, which stands for all files, gets the iiAllFiles icon;
                            // other types take the icon of the listed file.
                            table.SetAsInteger(fIcon, type == "*"
                                                          ? static_cast<int>(iiAllFiles)
                                                          : TIconManager::FileIconIndex(file));
                        }
                        table.Post();
                    }
                }
                if (row != nullptr) {
                    row->Step();
                }
            }
        }
    });
}

} // namespace driftscope
