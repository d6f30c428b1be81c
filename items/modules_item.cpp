/*
 * Describes the Modules item, the modules each running process has loaded, as one descriptor built
 * on first use. Its rows are files filled by the general process-module collector, and the row's
 * "file" field feeds both the folder commands and the search term.
 */
#include "collectors/process_collectors.h"
#include "icons/icon_manager.h"
#include "items/descriptors.h"
#include "items/row_fields.h"
#include "model/table_layouts.h"

namespace driftscope {
namespace {

// Columns for process, module file, date and size; Finish names "process", the same column that
// sortFields sorts by.
void Layout(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("process", "Process", 100)
        .Str("file", "File", 350)
        .Date("fileDate", "Date", 150)
        .Large("fileSize", "Size (in bytes)", 90)
        .Finish("process");
}

} // namespace

const TItemDescriptor& ModulesItem() {
    // The key combines file and process, so the same file under two processes counts as two
    // entries.
    static const TItemDescriptor item{
        .name = "Modules",
        .caption = "Modules",
        .tableName = "Modules",
        .keyFields = "file;process",
        .sortFields = "process",
        .helpTopic = "Modules",
        .hasBaselines = true,
        .rowSource = TRowSource::File,
        .layout = TPerPlatform<TLayoutFunction>::Both(&Layout),
        .collector =
            TPerPlatform<TCollector>::Both(&TCollectors::General<&TProcessCollectors::LoadModules>),
        .icon = [](const TItem&) { return static_cast<int>(iiModules); },
        .optionBar = {TCommand::TaskManager, TCommand::Properties, TCommand::Explore,
                      TCommand::CommandPrompt},
        .viewMenu = {TCommand::TaskManager, TCommand::Explore, TCommand::Properties},
        .folderPath = [](const TCommandTarget& target,
                         bool) { return TRowFields::Field(target, "file"); },
        .searchTerm =
            [](const TCommandTarget& target) {
                // Only the module's file name is searched: "C:\Windows\System32\kernel32.dll"
                // gives "kernel32.dll".
                return TRowFields::FileNamePart(TRowFields::Field(target, "file"));
            },
    };
    return item;
}

} // namespace driftscope
