/*
 * Builds registry edits on top of IRegistry. It turns multiple-string data into a list of strings
 * and into editable text and back, counts a key's subtree, and renames keys and values. The
 * renames read the current contents first and collect the resulting writes and deletions as a list
 * of TRegChange. They then hand the whole list to IRegistry::Apply in one call. CopyChanges
 * gathers a subtree recursively through EnumValues and EnumKeys for RenameKey. Nothing is written
 * before Apply, so a failed read leaves the registry untouched.
 */
#include "platform/registry_edit.h"

#include "values/registry_case.h"

namespace driftscope {
namespace {

// Joins the first count parts with backslashes: {Software, X, Y} with count 2 gives "Software\X",
// and count 0 gives the empty root path.
std::string Join(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        path += (path.empty() ? "" : "\\") + parts[i];
    }
    return path;
}

// The path of a child key; under the root (the empty path) it is the name alone.
std::string Below(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "\\" + name;
}

// Wraps a refusal message in the Failed status.
TRegError Refused(std::string message) {
    return TRegError{TRegStatus::Failed, std::move(message)};
}

// The changes that make `to` a copy of the key `from` with everything below it.
TRegError CopyChanges(IRegistry& registry, TRootKey root, const std::string& from,
                      const std::string& to, std::vector<TRegChange>& changes) {
    // The key is created first, so a subtree with no values still yields its empty key, and every
    // parent comes before its children in the batch.
    changes.push_back({TRegChange::Op::CreateKey, root, to, {}});
    // Values keep the names, kinds and data that EnumValues returns, in that order.
    const auto values = registry.EnumValues(root, from);
    if (!values.Ok()) {
        return {values.status, values.message};
    }
    for (const TRegValue& value : values.value) {
        changes.push_back({TRegChange::Op::SetValue, root, to, value});
    }
    const auto keys = registry.EnumKeys(root, from);
    if (!keys.Ok()) {
        return {keys.status, keys.message};
    }
    // Recurses depth-first. On the first failed read the partly filled changes are left behind
    // with the error, and RenameKey then applies nothing.
    for (const std::string& name : keys.value) {
        const TRegError copied =
            CopyChanges(registry, root, Below(from, name), Below(to, name), changes);
        if (!copied.Ok()) {
            return copied;
        }
    }
    return {};
}

} // namespace

// Walks the data one UTF-16 unit at a time and cuts at each zero unit; stepping by two keeps a
// zero high byte next to the zero low byte of the next unit from counting. Units a,0,0,b,0,0 give
// "a", "", "b" and a final "" that is dropped as the list's end.
std::vector<std::string> TRegistryEdit::MultiStrings(const TRegValue& value) {
    std::vector<std::string> strings;
    const std::vector<std::uint8_t>& data = value.data;
    std::size_t start = 0;
    bool lastEmpty = false;
    for (std::size_t pos = 0; pos + 1 < data.size(); pos += 2) {
        if (data[pos] == 0 && data[pos + 1] == 0) {
            // A piece holds no zero unit, so AsString decodes all of it, kept-byte surrogates
            // included.
            TRegValue piece{"", TRegKind::String, {data.begin() + start, data.begin() + pos}};
            strings.push_back(piece.AsString());
            // Records whether the latest cut was an empty string, so that it can be dropped as the
            // terminator when nothing follows it.
            lastEmpty = pos == start;
            start = pos + 2;
        }
    }
    // A single odd byte left over counts as nothing. Data of only 0,0 yields one empty string,
    // which is dropped below, and empty data yields no strings.
    if (data.size() - start >= 2) {
        // Text after the last zero: a string whose zero is missing.
        TRegValue piece{"", TRegKind::String, {data.begin() + start, data.end()}};
        strings.push_back(piece.AsString());
    } else if (lastEmpty) {
        strings.pop_back(); // the list's end
    }
    return strings;
}

// {"a", ""} gives "a\n\n": the join makes "a\n", and the extra line break keeps the empty last
// string, which MultiStringLines turns back into "a" and "".
std::string TRegistryEdit::MultiStringText(const std::vector<std::string>& strings) {
    std::string text;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        text += (i == 0 ? "" : "\n") + strings[i];
    }
    if (!strings.empty() && strings.back().empty()) {
        text += '\n';
    }
    return text;
}

// Splits at each line feed. The loop stops once start reaches the end, so a final line break adds
// no empty line: "\n" gives one empty string and "" gives none. Carriage returns stay in the
// lines.
std::vector<std::string> TRegistryEdit::MultiStringLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Counts the key's own values, then adds, for each subkey, one for the subkey plus its own counts.
// A key with 2 values and one subkey that holds 1 value and one further subkey gives 2 subkeys and
// 3 values. The first failed read anywhere in the subtree ends the count with that error.
TRegResult<TKeyCounts> TRegistryEdit::CountKey(IRegistry& registry, TRootKey root,
                                               std::string_view path) {
    using R = TRegResult<TKeyCounts>;
    const auto values = registry.EnumValues(root, path);
    if (!values.Ok()) {
        return R::Error(values.status, values.message);
    }
    const auto keys = registry.EnumKeys(root, path);
    if (!keys.Ok()) {
        return R::Error(keys.status, keys.message);
    }
    R counts;
    counts.value.values = values.value.size();
    for (const std::string& name : keys.value) {
        const R below = CountKey(registry, root, Below(std::string(path), name));
        if (!below.Ok()) {
            return below;
        }
        counts.value.subkeys += 1 + below.value.subkeys;
        counts.value.values += below.value.values;
    }
    return counts;
}

TRegError TRegistryEdit::RenameKey(IRegistry& registry, TRootKey root, std::string_view path,
                                   std::string_view newName) {
    // The parts come without empty pieces, so from is the path in normalized form; no parts means
    // the root itself.
    const std::vector<std::string> parts = TRegistryNames::PathParts(path);
    if (parts.empty()) {
        return {TRegStatus::AccessDenied, "A root key cannot be renamed."};
    }
    if (newName.empty() || newName.find('\\') != std::string_view::npos) {
        return Refused("A key name cannot be empty or contain a backslash.");
    }
    const std::string from = Join(parts, parts.size());
    // The new key sits beside the old one: renaming Software\A\B to C gives Software\A\C.
    const std::string to = Below(Join(parts, parts.size() - 1), std::string(newName));
    // An identical name is done with nothing applied. The comparison is exact, so a change of
    // letter case goes on.
    if (parts.back() == newName) {
        return {};
    }
    // A read error is passed on as it is; a key that is missing becomes NotFound.
    const auto exists = registry.KeyExists(root, from);
    if (!exists.Ok() || !exists.value) {
        return exists.Ok() ? TRegError{TRegStatus::NotFound, "The key " + from + " does not exist."}
                           : TRegError{exists.status, exists.message};
    }
    // Names compare without regard to case: a new letter case names the same key.
    const bool sameKey = TRegistryCase::Same(parts.back(), newName);
    // The clash check is skipped for a new letter case, because the existing key it would find is
    // the one being renamed.
    if (!sameKey) {
        const auto taken = registry.KeyExists(root, to);
        if (!taken.Ok()) {
            return {taken.status, taken.message};
        }
        if (taken.value) {
            return Refused("Cannot rename " + parts.back() + ": a key named " +
                           std::string(newName) + " exists already.");
        }
    }
    std::vector<TRegChange> changes;
    // The copy is collected from the current contents before anything is deleted.
    const TRegError copied = CopyChanges(registry, root, from, to, changes);
    if (!copied.Ok()) {
        return copied;
    }
    // The batch is applied whole or not at all. Only a new letter case must delete first,
    // as the copy would land in the old key itself.
    const TRegChange remove{TRegChange::Op::DeleteKey, root, from, {}};
    // Otherwise the delete goes last, after the copy under the new name.
    if (sameKey) {
        changes.insert(changes.begin(), remove);
    } else {
        changes.push_back(remove);
    }
    return registry.Apply(changes);
}

TRegError TRegistryEdit::RenameValue(IRegistry& registry, TRootKey root, std::string_view path,
                                     std::string_view from, std::string_view to) {
    // The default value's empty name may be the source but not the target.
    if (to.empty()) {
        return Refused("A value name cannot be empty.");
    }
    // Exactly equal names are done with nothing applied; a change of letter case goes on.
    if (from == to) {
        return {};
    }
    // A missing source value comes back with the read's own error status.
    const auto value = registry.ReadValue(root, path, from);
    if (!value.Ok()) {
        return {value.status, value.message};
    }
    if (!TRegistryCase::Same(from, to)) {
        // Only NotFound lets the rename go on. A value found under the new name is a clash, and
        // any other error is passed on.
        const auto taken = registry.ReadValue(root, path, to);
        if (taken.Ok()) {
            return Refused("Cannot rename " + std::string(from) + ": a value named " +
                           std::string(to) + " exists already.");
        }
        if (taken.status != TRegStatus::NotFound) {
            return {taken.status, taken.message};
        }
    }
    TRegValue renamed = value.value;
    renamed.name = std::string(to);
    // DeleteValue needs only the name, so the kind and data of old stay empty.
    TRegValue old;
    old.name = std::string(from);
    // Deleted first, so that a new letter case of the same name is written afresh.
    return registry.Apply({{TRegChange::Op::DeleteValue, root, std::string(path), old},
                           {TRegChange::Op::SetValue, root, std::string(path), renamed}});
}

} // namespace driftscope
