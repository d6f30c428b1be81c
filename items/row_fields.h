#pragma once

#include "items/item_descriptor.h"

#include <string>
#include <string_view>

namespace driftscope {

// What the descriptors' row commands read from the selected row and its paths.
struct TRowFields {
    static bool HasRow(const TCommandTarget& target);
    // A field of the selected row; empty without a row or such a field.
    static std::string Field(const TCommandTarget& target, std::string_view name);
    // The name under the folder; empty without a folder.
    static std::string Joined(const std::string& folder, const std::string& name);
    // The text after the last path separator ("\" or "/").
    static std::string FileNamePart(const std::string& path);
    // The last part of a path that may end with separators.
    static std::string LastPart(const std::string& path);
    // The text before the last path separator; empty without one.
    static std::string FolderPart(const std::string& path);
    static std::string WithoutTrailingSeparator(std::string path);
    // The search term of registered objects: their name and their file's name.
    static std::string NameAndLocationFile(const TCommandTarget& target);
};

} // namespace driftscope
