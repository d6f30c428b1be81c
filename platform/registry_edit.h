#pragma once

#include "platform/registry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// What deleting a key takes with it: every key below it and every value of it and of them.
struct TKeyCounts {
    std::size_t subkeys = 0;
    std::size_t values = 0;
};

// The editing a registry editor does beyond single writes: multiple strings as editable
// text, renames of keys and values, and the size of a key before it is deleted.
class TRegistryEdit {
public:
    // Every string of a multiple-string value, empty strings between others included. The
    // data ends with an empty string (the list's end), which is not one of them.
    static std::vector<std::string> MultiStrings(const TRegValue& value);
    // The strings one per line. A last empty string is shown as an empty last line, so the
    // text then ends with a line break; MultiStringLines reads it back exactly.
    static std::string MultiStringText(const std::vector<std::string>& strings);
    // One string per line, blanks and empty lines kept; a line break at the very end only
    // ends the last line (so "a\n" is one string and "a\n\n" is "a" and an empty string).
    static std::vector<std::string> MultiStringLines(std::string_view text);

    static TRegResult<TKeyCounts> CountKey(IRegistry& registry, TRootKey root,
                                           std::string_view path);
    // Gives the key (its last name) a new name: the whole subtree is copied under the new
    // name and the old key deleted, in one batch, so a copy that fails leaves the old key as
    // it was. A name that a sibling key has already is refused; so is a root.
    static TRegError RenameKey(IRegistry& registry, TRootKey root, std::string_view path,
                               std::string_view newName);
    // Gives a value a new name in one batch; a name another value of the key has is refused.
    static TRegError RenameValue(IRegistry& registry, TRootKey root, std::string_view path,
                                 std::string_view from, std::string_view to);
};

} // namespace driftscope
