/*
 * Reads fields of a command target's selected row and splits paths on either "\" or "/". Field is
 * the base of the row readers: it yields an empty string for a missing table, an empty table or an
 * unknown field name.
 */
#include "items/row_fields.h"

#include "model/data_table.h"
#include "platform/file_paths.h"

namespace driftscope {

bool TRowFields::HasRow(const TCommandTarget& target) {
    return target.table != nullptr && !target.table->IsEmpty();
}

std::string TRowFields::Field(const TCommandTarget& target, std::string_view name) {
    if (!HasRow(target)) {
        return {};
    }
    // FindField returns a negative index for an unknown name, which becomes an empty result.
    const int index = target.table->FindField(name);
    return index < 0 ? std::string() : target.table->AsString(index);
}

std::string TRowFields::Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return {};
    }
    return TFilePaths::ToText(TFilePaths::ToPath(folder) / TFilePaths::ToPath(name));
}

std::string TRowFields::FileNamePart(const std::string& path) {
    // Either separator counts: "C:\dir/a.txt" gives "a.txt", and text without a separator comes
    // back whole.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TRowFields::LastPart(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) {
        trimmed.pop_back();
    }
    // Trailing separators are dropped first, so "Software\Vendor\" gives "Vendor" instead of the
    // empty string FileNamePart alone would return.
    return FileNamePart(trimmed);
}

std::string TRowFields::FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string TRowFields::WithoutTrailingSeparator(std::string path) {
    // The size check keeps at least one character, so a lone "\" stays as it is, while "C:\"
    // becomes "C:".
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

std::string TRowFields::NameAndLocationFile(const TCommandTarget& target) {
    return Field(target, "name") + " " + FileNamePart(Field(target, "location"));
}

} // namespace driftscope
