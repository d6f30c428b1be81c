/*
 * Reads and writes the Windows registry. Each call opens its own key handle from a normalized path
 * and closes it on return. Apply runs a batch one change at a time, each successful change pushing
 * a closure that undoes it; on the first failure the closures run newest first. Undoing a key
 * deletion rebuilds a snapshot of its values and subkeys taken just before the delete, and errors
 * name the root and path.
 */
#include "platform/registry.h"

#include "platform/win32/win32_text.h"
#include "values/registry_case.h"

#include <windows.h>

#include <algorithm>
#include <functional>

namespace driftscope {
namespace {

struct TKeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using TKey = std::unique_ptr<std::remove_pointer_t<HKEY>, TKeyCloser>;

// The predefined handle of a root: its 32-bit value, sign-extended as the system's own.
HKEY RootHandle(TRootKey root) {
    // The cast chain sign-extends: a root of 0x80000002 becomes 0xFFFFFFFF80000002 on 64-bit
    // Windows, the form windows.h gives its predefined keys.
    return reinterpret_cast<HKEY>(
        static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<std::uint32_t>(root))));
}

// A key path as the system takes it: the interface allows empty parts ("\\Software\\X\\"),
// RegOpenKeyEx does not.
std::wstring KeyPath(std::string_view path) {
    // Empty parts drop out: "\Software\X\" becomes "Software\X", and an empty path opens the root
    // itself.
    std::string joined;
    for (const std::string& part : TRegistryNames::PathParts(path)) {
        joined += (joined.empty() ? "" : "\\") + part;
    }
    return win32::Wide(joined);
}

std::string KeyText(TRootKey root, std::string_view path) {
    return std::string(TRegistryNames::RootName(root)) +
           (path.empty() ? "" : "\\" + std::string(path));
}

std::string JoinKey(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "\\" + name;
}

// A subtree as it was, to put back when a batch must be undone.
struct TTree {
    // A key's name relative to its parent, with its values and its subkeys in the same form.
    std::string name;
    std::vector<TRegValue> values;
    std::vector<TTree> subkeys;
};

class TWin32Registry final : public IRegistry {
public:
    TRegError CreateKey(TRootKey root, std::string_view path) override {
        LSTATUS rc = ERROR_SUCCESS;
        // KEY_QUERY_VALUE is the least access; an existing key succeeds as well.
        Create(root, path, KEY_QUERY_VALUE, rc);
        return Error(rc, root, path);
    }

    TRegResult<bool> KeyExists(TRootKey root, std::string_view path) override {
        LSTATUS rc = ERROR_SUCCESS;
        const TKey key = Open(root, path, KEY_QUERY_VALUE, rc);
        // A missing key is an answer, not an error: a default result comes back rather than a
        // failure.
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
            return {};
        }
        if (rc != ERROR_SUCCESS) {
            return Failure<bool>(rc, root, path);
        }
        return {TStatus::Ok, true, {}};
    }

    TRegResult<std::vector<std::string>> EnumKeys(TRootKey root, std::string_view path) override {
        using R = TRegResult<std::vector<std::string>>;
        LSTATUS rc = ERROR_SUCCESS;
        const TKey key = Open(root, path, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, rc);
        if (!key) {
            return Failure<std::vector<std::string>>(rc, root, path);
        }
        DWORD longest = 0;
        // Longest subkey name without its terminator; a failed query leaves 0, and the floor of
        // 255 covers it.
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
        std::wstring name(std::max<DWORD>(longest, 255) + 1, L'\0');
        R r;
        for (DWORD index = 0;; ++index) {
            DWORD length = static_cast<DWORD>(name.size());
            rc = RegEnumKeyExW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                               nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            if (rc != ERROR_SUCCESS) {
                return Failure<std::vector<std::string>>(rc, root, path);
            }
            r.value.push_back(win32::Utf8(std::wstring_view(name.data(), length)));
        }
        // Sorted by the registry's own case rules, not byte order.
        std::sort(r.value.begin(), r.value.end(), [](const std::string& a, const std::string& b) {
            return TRegistryCase::Compare(a, b) < 0;
        });
        return r;
    }

    TRegResult<std::vector<TRegValue>> EnumValues(TRootKey root, std::string_view path) override {
        using R = TRegResult<std::vector<TRegValue>>;
        LSTATUS rc = ERROR_SUCCESS;
        const TKey key = Open(root, path, KEY_QUERY_VALUE, rc);
        if (!key) {
            return Failure<std::vector<TRegValue>>(rc, root, path);
        }
        DWORD longestName = 0;
        DWORD longestData = 0;
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longestName, &longestData, nullptr, nullptr);
        std::wstring name(std::max<DWORD>(longestName, 255) + 1, L'\0');
        std::vector<std::uint8_t> data(std::max<DWORD>(longestData, 256));
        R r;
        for (DWORD index = 0;;) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD kind = 0;
            DWORD size = static_cast<DWORD>(data.size());
            rc = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &kind,
                               data.data(), &size);
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            // The index is not advanced, so the same value is asked again; the name grows too,
            // since the code cannot tell which buffer was short.
            if (rc == ERROR_MORE_DATA) {
                // The value grew while listing: ask again with room for it.
                data.resize(std::max<std::size_t>(data.size() * 2, size));
                name.resize(name.size() * 2);
                continue;
            }
            if (rc != ERROR_SUCCESS) {
                return Failure<std::vector<TRegValue>>(rc, root, path);
            }
            // Only the first size bytes are data; the rest of the buffer is leftover room.
            r.value.push_back(TRegValue{win32::Utf8(std::wstring_view(name.data(), nameLength)),
                                        static_cast<TRegKind>(kind),
                                        {data.begin(), data.begin() + size}});
            ++index;
        }
        return r;
    }

    TRegResult<TRegValue> ReadValue(TRootKey root, std::string_view path,
                                    std::string_view name) override {
        LSTATUS rc = ERROR_SUCCESS;
        const TKey key = Open(root, path, KEY_QUERY_VALUE, rc);
        if (!key) {
            return Failure<TRegValue>(rc, root, path);
        }
        const std::wstring wideName = win32::Wide(name);
        TRegResult<TRegValue> r;
        r.value.name = std::string(name);
        std::vector<std::uint8_t>& data = r.value.data;
        // 256 bytes first; on ERROR_MORE_DATA size gives the exact room needed.
        data.resize(256);
        for (;;) {
            DWORD kind = 0;
            DWORD size = static_cast<DWORD>(data.size());
            rc = RegQueryValueExW(key.get(), wideName.c_str(), nullptr, &kind, data.data(), &size);
            if (rc == ERROR_MORE_DATA) {
                data.resize(size);
                continue;
            }
            if (rc != ERROR_SUCCESS) {
                return TRegResult<TRegValue>::Error(
                    win32::StatusOf(static_cast<std::uint32_t>(rc)),
                    "value " + std::string(name) + " of " + KeyText(root, path) + ": " +
                        win32::ErrorText(static_cast<std::uint32_t>(rc)));
            }
            // Shrinks the buffer to the bytes the value holds.
            data.resize(size);
            r.value.kind = static_cast<TRegKind>(kind);
            return r;
        }
    }

    TRegError WriteValue(TRootKey root, std::string_view path, const TRegValue& value) override {
        LSTATUS rc = ERROR_SUCCESS;
        // Writing a value creates the missing keys of its path, unlike DeleteValue, which only
        // opens.
        const TKey key = Create(root, path, KEY_SET_VALUE, rc);
        if (key) {
            rc = RegSetValueExW(key.get(), win32::Wide(value.name).c_str(), 0,
                                static_cast<DWORD>(value.kind), value.data.data(),
                                static_cast<DWORD>(value.data.size()));
        }
        return Error(rc, root, path);
    }

    TRegError DeleteValue(TRootKey root, std::string_view path, std::string_view name) override {
        LSTATUS rc = ERROR_SUCCESS;
        const TKey key = Open(root, path, KEY_SET_VALUE, rc);
        if (key) {
            rc = RegDeleteValueW(key.get(), win32::Wide(name).c_str());
        }
        return Error(rc, root, path);
    }

    TRegError DeleteKey(TRootKey root, std::string_view path) override {
        // A path with no parts is a root.
        if (TRegistryNames::PathParts(path).empty()) {
            return {TStatus::AccessDenied, "a root key cannot be deleted"};
        }
        // RegDeleteTreeW removes the key with all its subkeys and values.
        return Error(RegDeleteTreeW(RootHandle(root), KeyPath(path).c_str()), root, path);
    }

    // The system has no batch of its own that every Windows offers, so each change records
    // how to undo it, and a failure undoes the changes made so far in reverse order.
    TRegError Apply(const std::vector<TRegChange>& changes) override {
        // Each closure captures what it needs by value, plus this; its own failures are ignored.
        std::vector<std::function<void()>> undo;
        for (const TRegChange& c : changes) {
            TRegError e = ApplyOne(c, undo);
            if (!e.Ok()) {
                // Reverse order, so a value set in a key created earlier in the batch is undone
                // before that key is.
                for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
                    (*it)();
                }
                return e;
            }
        }
        return {};
    }

private:
    // The key is null on failure, and rc tells why.
    static TKey Open(TRootKey root, std::string_view path, REGSAM access, LSTATUS& rc) {
        HKEY key = nullptr;
        rc = RegOpenKeyExW(RootHandle(root), KeyPath(path).c_str(), 0, access, &key);
        return TKey(rc == ERROR_SUCCESS ? key : nullptr);
    }

    static TKey Create(TRootKey root, std::string_view path, REGSAM access, LSTATUS& rc) {
        HKEY key = nullptr;
        rc = RegCreateKeyExW(RootHandle(root), KeyPath(path).c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
        return TKey(rc == ERROR_SUCCESS ? key : nullptr);
    }

    static TRegError Error(LSTATUS rc, TRootKey root, std::string_view path) {
        if (rc == ERROR_SUCCESS) {
            return {};
        }
        return win32::ErrorOf(static_cast<std::uint32_t>(rc), KeyText(root, path));
    }

    template <typename T>
    static TRegResult<T> Failure(LSTATUS rc, TRootKey root, std::string_view path) {
        return win32::FailureOf<T>(static_cast<std::uint32_t>(rc), KeyText(root, path));
    }

    bool Exists(TRootKey root, const std::string& path) {
        // Any error, not just a missing key, counts as absent.
        const auto exists = KeyExists(root, path);
        return exists.Ok() && exists.value;
    }

    // The highest key of the path that does not exist yet; empty when the whole path does.
    std::string FirstMissing(TRootKey root, const std::string& path) {
        // Example: with A present and B missing, "A\B\C" gives "A\B"; deleting it also removes C.
        std::string prefix;
        for (const std::string& part : TRegistryNames::PathParts(path)) {
            prefix = JoinKey(prefix, part);
            if (!Exists(root, prefix)) {
                return prefix;
            }
        }
        return {};
    }

    // Recurses through every subkey and stops at the first failure, leaving the tree partly
    // filled.
    TRegError Snapshot(TRootKey root, const std::string& path, TTree& tree) {
        auto values = EnumValues(root, path);
        if (!values.Ok()) {
            return {values.status, values.message};
        }
        tree.values = std::move(values.value);
        auto keys = EnumKeys(root, path);
        if (!keys.Ok()) {
            return {keys.status, keys.message};
        }
        for (const std::string& name : keys.value) {
            TTree sub;
            sub.name = name;
            if (TRegError e = Snapshot(root, JoinKey(path, name), sub); !e.Ok()) {
                return e;
            }
            tree.subkeys.push_back(std::move(sub));
        }
        return {};
    }

    void Restore(TRootKey root, const std::string& path, const TTree& tree) {
        // Best effort: errors are ignored, and each key is made before its values and subkeys.
        CreateKey(root, path);
        for (const TRegValue& v : tree.values) {
            WriteValue(root, path, v);
        }
        for (const TTree& sub : tree.subkeys) {
            Restore(root, JoinKey(path, sub.name), sub);
        }
    }

    // Undoing a change that created keys deletes the highest one it created.
    void UndoCreated(TRootKey root, const std::string& created,
                     std::vector<std::function<void()>>& undo) {
        // Nothing to undo when every key already existed.
        if (!created.empty()) {
            undo.emplace_back([this, root, created] { DeleteKey(root, created); });
        }
    }

    TRegError ApplyOne(const TRegChange& c, std::vector<std::function<void()>>& undo) {
        switch (c.op) {
        case TRegChange::Op::CreateKey: {
            // Found before creating; afterwards the whole path would exist and the answer would be
            // empty.
            const std::string created = FirstMissing(c.root, c.path);
            TRegError e = CreateKey(c.root, c.path);
            if (e.Ok()) {
                UndoCreated(c.root, created, undo);
            }
            return e;
        }
        case TRegChange::Op::SetValue: {
            const std::string created = FirstMissing(c.root, c.path);
            const auto old = ReadValue(c.root, c.path, c.value.name);
            // A missing value or key is allowed, since the write creates it; other errors stop
            // before any change.
            if (!old.Ok() && old.status != TStatus::NotFound) {
                return {old.status, old.message};
            }
            TRegError e = WriteValue(c.root, c.path, c.value);
            if (!e.Ok()) {
                return e;
            }
            // Deleting the highest created key removes the new value with it, so no value undo is
            // needed.
            if (!created.empty()) {
                UndoCreated(c.root, created, undo);
            } else if (old.Ok()) {
                // An old value is written back as it was, kind and bytes.
                undo.emplace_back([this, c, old] { WriteValue(c.root, c.path, old.value); });
            } else {
                // A value that did not exist is removed again.
                undo.emplace_back([this, c] { DeleteValue(c.root, c.path, c.value.name); });
            }
            return {};
        }
        case TRegChange::Op::DeleteValue: {
            // In a batch, deleting what is already gone is no fault.
            const auto old = ReadValue(c.root, c.path, c.value.name);
            if (old.status == TStatus::NotFound) {
                return {};
            }
            if (!old.Ok()) {
                return {old.status, old.message};
            }
            TRegError e = DeleteValue(c.root, c.path, c.value.name);
            if (e.Ok()) {
                undo.emplace_back([this, c, old] { WriteValue(c.root, c.path, old.value); });
            }
            return e;
        }
        case TRegChange::Op::DeleteKey: {
            if (TRegistryNames::PathParts(c.path).empty()) {
                return {TStatus::AccessDenied, "a root key cannot be deleted"};
            }
            const auto exists = KeyExists(c.root, c.path);
            if (!exists.Ok()) {
                return {exists.status, exists.message};
            }
            // A key already gone is no fault in a batch either.
            if (!exists.value) {
                return {};
            }
            // The snapshot is taken before deleting, so it holds the tree the undo rebuilds.
            TTree tree;
            if (TRegError e = Snapshot(c.root, c.path, tree); !e.Ok()) {
                return e;
            }
            TRegError e = DeleteKey(c.root, c.path);
            if (e.Ok()) {
                // The tree is copied into the closure, outliving this call.
                undo.emplace_back([this, c, tree] { Restore(c.root, c.path, tree); });
            }
            return e;
        }
        }
        // Reached only for an op value outside the cases above.
        return {TStatus::Failed, "unknown registry change"};
    }
};

} // namespace

std::unique_ptr<IRegistry> OpenSystemRegistry() {
    return std::make_unique<TWin32Registry>();
}

} // namespace driftscope
