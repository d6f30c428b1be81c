/*
 * Describes the Shared DLLs item, the files the SharedDLLs registry collector lists, as a
 * descriptor built once on first call. Rows are keyed and sorted by file path. Registry Editor
 * always opens one fixed key, and Properties goes through a local helper that treats the ActiveX
 * cache folder specially. Rows can be checked for missing files, selected when missing, deleted
 * and cleaned as shared-DLL values.
 */
#include "base/system_locations.h"
#include "collectors/registry_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"
#include "values/text_utilities.h"

namespace driftscope {
namespace {

// Columns for file, date and size, finishing on "file", the sort field.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("file", "File", 350)
        .Date("fileDate", "Date", 150)
        .Large("fileSize", "Size (in bytes)", 90)
        .Finish("file");
}

// A library in the ActiveX cache opens its folder instead: the cache shows no properties.
TPropertiesTarget Properties(const TCommandTarget& target) {
    const std::string file = TRowFields::Field(target, "file");
    const std::string cache = TSystemLocations::ActiveXCacheFolder();
    // Both sides lose trailing separators and are compared with SameText, so file "c:\cache\a.ocx"
    // against cache "C:\Cache\" compares "c:\cache" with "C:\Cache" and matches; an empty file or
    // an unknown cache folder skips the test.
    if (!file.empty() && !cache.empty() &&
        TTextUtilities::SameText(TRowFields::WithoutTrailingSeparator(TRowFields::FolderPart(file)),
                                 TRowFields::WithoutTrailingSeparator(cache))) {
        // For a cached library the target is its folder, with the second member set; every other
        // file is shown as it is.
        return {TRowFields::FolderPart(file), true};
    }
    return {file};
}

} // namespace

const TItemDescriptor& SharedDllsItem() {
    static const TItemDescriptor item{
        .name = "Shared DLLs",
        .caption = "Shared DLLs",
        .tableName = "SharedDLLs",
        .keyFields = "file",
        .sortFields = "file",
        .helpTopic = "SharedDlls",
        .hasBaselines = true,
        .supportsDeletion = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector = TPerPlatform<TCollector>::Both(
            &TCollectors::General<&TRegistryCollectors::LoadSharedDlls>),
        .icon = [](const TItem&) { return static_cast<int>(iiLibrary); },
        .optionBar = {TCommand::RegistryEditor, TCommand::Properties, TCommand::SelectNonexistent,
                      TCommand::DeleteEntries},
        .viewMenu = {TCommand::RegistryEditor, TCommand::Properties},
        .viewMenuNotOnReport = {kSeparator, TCommand::SelectNonexistent, TCommand::DeleteEntries},
        .propertiesPath = &Properties,
        .registryKey =
            [](const TCommandTarget&) {
                // The key is the same for every row.
                return std::string(
                    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
            },
        .searchTerm =
            [](const TCommandTarget& target) {
                return TRowFields::FileNamePart(TRowFields::Field(target, "file"));
            },
        .cleanup = TCleanupKind::SharedDllValues,
        .nonexistent = {.offered = true,
                        .allExist = "All shared dll registry entries reference files that exist.",
                        .someMissing = "%s shared dll registry entries reference file(s) that do "
                                       "not exist."},
        .checksMissingFiles = true,
    };
    return item;
}

} // namespace driftscope
