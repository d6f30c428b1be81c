#pragma once

#include "model/data_table.h"

namespace driftscope {

enum class TSummaryKind { Folder, Ini, Registry };

// Adds fields to a table in order, so that every layout reads as its field list.
class TTableLayout {
public:
    static constexpr int kDefaultStringSize = 260;

    explicit TTableLayout(TDataTable& table) : table_(table) {}
    // An item table: the common columns first.
    static TTableLayout ForItem(TDataTable& table);

    TTableLayout& Str(const char* name, int size, const char* label, int width) {
        return Add(name, TFieldKind::String, size, label, width);
    }
    TTableLayout& Str(const char* name, const char* label, int width) {
        return Str(name, kDefaultStringSize, label, width);
    }
    TTableLayout& Int(const char* name, const char* label, int width) {
        return Add(name, TFieldKind::Integer, 0, label, width);
    }
    TTableLayout& Large(const char* name, const char* label, int width) {
        return Add(name, TFieldKind::LargeInt, 0, label, width);
    }
    TTableLayout& Bool(const char* name, const char* label, int width) {
        return Add(name, TFieldKind::Boolean, 0, label, width);
    }
    TTableLayout& Date(const char* name, const char* label, int width) {
        return Add(name, TFieldKind::DateTime, 0, label, width);
    }
    TTableLayout& Float(const char* name, const char* label, int width, const char* format);
    TTableLayout& Hidden();
    TTableLayout& Align(TAlignment alignment);
    TTableLayout& Format(const char* format);
    // Orders the table by the fields and completes it (TTableLayouts::FinishTable).
    void Finish(const char* order);

private:
    TTableLayout& Add(const char* name, TFieldKind kind, int size, const char* label, int width);
    TFieldDef& Last() { return table_.Field(last_); }

    TDataTable& table_;
    int last_ = -1;
};

// The field layouts of every table: item tables begin with the hidden common columns
// "imageIndex", "isBaseline" and "modifiedFields"; each definition ends with FinishTable.
class TTableLayouts {
public:
    static constexpr const char* kModifiedTableName = "cdsModified";

    static void DefineCommonColumns(TDataTable& table);
    // Hides the common columns, sizes "modifiedFields" to hold every field name joined by
    // ";", adds "currentOrBaseline" to the Modified report table, and opens the table.
    static void FinishTable(TDataTable& table);

    static void DefineSystemInformationTable(TDataTable& table);
    static void DefineSpecialFoldersTable(TDataTable& table);
    static void DefineDiskDrivesSummaryTable(TDataTable& table);
    // The table of objects registered by a unique identifier.
    static void DefineObjectTable(TDataTable& table);
    static void DefineFolderTable(TDataTable& table);
    static void DefineRegistryTable(TDataTable& table, bool values);
    static void DefineIniTable(TDataTable& table);
    static void DefineLogTable(TDataTable& table);
    static void DefineProgressTable(TDataTable& table);
    static void DefineItemDetailsTable(TDataTable& table);
    static void DefineCustomSummaryTable(TDataTable& table, TSummaryKind kind);
    static void DefineReportTable(TDataTable& table);
};

} // namespace driftscope
