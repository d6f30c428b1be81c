/*
 * Builds the field layouts of the program's tables with TTableLayout, a chained builder. A type
 * call such as Float adds a field, and Hidden, Align and Format then change the field just added.
 * Most Define functions start with ForItem, which first adds three hidden common columns, and end
 * with Finish, which sets the index order and hands over to FinishTable. FinishTable adjusts the
 * finished field list and opens the table as its last step.
 */
#include "model/table_layouts.h"

#include "values/text_utilities.h"

namespace driftscope {

// The common columns come first, so they sit ahead of the item's own fields in every table built
// this way.
TTableLayout TTableLayout::ForItem(TDataTable& table) {
    TTableLayouts::DefineCommonColumns(table);
    return TTableLayout(table);
}

// Float takes its display format directly, so callers do not need a separate Format call
// afterwards.
TTableLayout& TTableLayout::Float(const char* name, const char* label, int width,
                                  const char* format) {
    Add(name, TFieldKind::Float, 0, label, width);
    Last().displayFormat = format;
    return *this;
}

// Hidden, Align and Format change whatever Last() returns, so each of them must follow a call that
// added a field.
TTableLayout& TTableLayout::Hidden() {
    Last().visible = false;
    return *this;
}

TTableLayout& TTableLayout::Align(TAlignment alignment) {
    Last().alignment = alignment;
    return *this;
}

TTableLayout& TTableLayout::Format(const char* format) {
    Last().displayFormat = format;
    return *this;
}

// The index order is set before FinishTable runs, so it is in place when the table is opened.
void TTableLayout::Finish(const char* order) {
    table_.SetIndexFieldNames(order);
    TTableLayouts::FinishTable(table_);
}

TTableLayout& TTableLayout::Add(const char* name, TFieldKind kind, int size, const char* label,
                                int width) {
    TFieldDef def;
    def.name = name;
    def.kind = kind;
    def.size = size;
    def.displayLabel = label;
    def.displayWidth = width;
    def.alignment = TFieldDef::DefaultAlignment(kind);
    // last_ holds what AddField returns, and the modifier calls use it to reach this new field.
    last_ = table_.AddField(std::move(def));
    return *this;
}

void TTableLayouts::DefineCommonColumns(TDataTable& table) {
    TTableLayout(table)
        .Int("imageIndex", "", 0)
        .Hidden()
        .Bool("isBaseline", "", 0)
        .Hidden()
        .Str("modifiedFields", TTableLayout::kDefaultStringSize, "", 0)
        .Hidden();
}

void TTableLayouts::FinishTable(TDataTable& table) {
    // These columns are hidden again here because some tables never pass through
    // DefineCommonColumns. DefineCustomSummaryTable adds its own imageIndex, for example, and this
    // loop hides that one too.
    for (const char* common : {"imageIndex", "isBaseline", "modifiedFields"}) {
        const int index = table.FindField(common);
        if (index >= 0) {
            table.Field(index).visible = false;
        }
    }
    const int modified = table.FindField("modifiedFields");
    if (modified >= 0) {
        // The size leaves room for every field name with one character between each pair. For
        // fields "a", "bb" and "ccc" it is 3 - 1 + 6 = 8, the length of "a,bb,ccc".
        int length = table.FieldCount() - 1;
        for (const TFieldDef& f : table.Fields()) {
            length += static_cast<int>(f.name.size());
        }
        table.Field(modified).size = length;
    }
    if (TTextUtilities::SameText(table.Name(), kModifiedTableName)) {
        // This column is added after the length is summed, so its own name is not counted in
        // modifiedFields.
        TTableLayout(table).Str("currentOrBaseline", 25, "Current/Baseline", 100);
    }
    // Opening comes last, after every field has been added and sized.
    table.Open();
}

void TTableLayouts::DefineSystemInformationTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", 50, "Name", 200)
        .Str("value", "Value", 350)
        .Finish("name");
}

void TTableLayouts::DefineSpecialFoldersTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", 25, "Name", 200)
        .Str("value", "Value", 350)
        .Finish("name");
}

void TTableLayouts::DefineDiskDrivesSummaryTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        // Wide enough for mount points: a cut one would make two drives equal.
        .Str("drive", 260, "Drive", 50)
        .Str("volumeLabel", 50, "Volume Label", 100)
        .Str("volumeSerialNumber", 25, "Volume Serial Number", 125)
        .Str("driveType", 25, "Type", 75)
        .Float("percentUsed", "%Used", 50, "0.00")
        .Float("percentFree", "%Free", 50, "0.00")
        .Float("capacity", "Capacity (GB)", 75, "0.00")
        .Float("freeSpace", "Free Space (GB)", 100, "0.00")
        .Float("usedSpace", "Used Space (GB)", 100, "0.00")
        .Str("fileSystem", 25, "File System", 75)
        .Finish("drive");
}

void TTableLayouts::DefineObjectTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("uniqueIdentifier", 38, "Unique Identifier", 250)
        .Str("name", "Name", 150)
        .Str("location", "Location", 300)
        .Finish("uniqueIdentifier");
}

void TTableLayouts::DefineFolderTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", "Name", 350)
        .Date("date", "Date", 150)
        .Large("size", "Size (in bytes)", 90)
        .Finish("name");
}

void TTableLayouts::DefineRegistryTable(TDataTable& table, bool values) {
    TTableLayout layout = TTableLayout::ForItem(table);
    // Path is 275 wide alone, or 125 when name and value follow: 450 in total without values, 700
    // with them.
    layout.Str("rootKey", "Root Key", 175).Str("path", "Path", values ? 125 : 275);
    if (values) {
        layout.Str("name", "Name", 150).Str("value", "Value", 250);
    }
    layout.Finish("rootKey");
}

void TTableLayouts::DefineIniTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("section", "Section", 225)
        .Str("entry", "Entry", 225)
        .Str("value", "Value", 225)
        .Finish("section");
}

void TTableLayouts::DefineLogTable(TDataTable& table) {
    // There is no ForItem here, so the log table gets none of the common columns.
    TTableLayout(table)
        .Int("itemNumber", "#", 35)
        .Align(TAlignment::Left)
        .Date("dateTime", "Date/Time", 150)
        .Int("memUsage", "Memory Usage (KB)", 100)
        .Align(TAlignment::Left)
        .Str("action", "Action", 300)
        .Finish("itemNumber");
}

void TTableLayouts::DefineProgressTable(TDataTable& table) {
    // Progress and start_time are kept but hidden. The user sees progress_str and elapsed_time,
    // the latter shown as hh:mm:ss.
    TTableLayout(table)
        .Int("key", "Key", 35)
        .Hidden()
        .Str("action", "Action", 250)
        .Int("progress", "Progress", 0)
        .Hidden()
        .Str("progress_str", 4, "Progress", 100)
        .Align(TAlignment::Center)
        .Date("start_time", "Start Time", 0)
        .Hidden()
        .Date("elapsed_time", "Elapsed Time", 100)
        .Align(TAlignment::Right)
        .Format("hh:mm:ss")
        .Finish("key");
}

void TTableLayouts::DefineItemDetailsTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", "Name", 175)
        .Str("value", 8192, "Value", 275)
        .Finish("");
}

void TTableLayouts::DefineCustomSummaryTable(TDataTable& table, TSummaryKind kind) {
    TTableLayout layout(table);
    layout.Str("name", "Name", 100);
    switch (kind) {
    case TSummaryKind::Folder:
        layout.Str("folder", "Folder", 150)
            .Str("content", 25, "Content", 100)
            .Bool("subFolders", "Subfolders", 75)
            .Str("fileFilter", "File Filter", 75);
        break;
    case TSummaryKind::Ini:
        layout.Str("file", "File", 200);
        break;
    case TSummaryKind::Registry:
        layout.Str("key", "Key", 200)
            .Str("content", 25, "Content", 100)
            .Bool("subKeys", "Subkeys", 75);
        break;
    }
    // These columns are shared by every summary kind and come after the kind-specific ones.
    layout.Bool("startup", "Startup", 50).Int("imageIndex", "", 0).Hidden().Finish("name");
}

void TTableLayouts::DefineReportTable(TDataTable& table) {
    TTableLayout::ForItem(table)
        .Str("name", "Name", 300)
        .Str("value", 8192, "Value", 300)
        .Finish("");
}

} // namespace driftscope
