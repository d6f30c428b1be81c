/*
 * Keeps an in-memory registry as a tree of keys under each root, with subkeys sorted by their
 * folded names and values kept in the order first written. Every change goes through ApplyOne,
 * which throws a TFault when it cannot be made. The single-step writers catch that fault and turn
 * it into a TRegError, treating anything missing as NotFound. Apply runs a batch on a saved copy,
 * puts the copy back on the first fault, and passes over deletions of things already gone. Readers
 * check Denied first and then walk the tree with Find. Deny stores folded paths that Denied
 * matches against every leading part of a path.
 */
#include "platform/fake/fake_registry.h"

#include "values/registry_case.h"

#include <algorithm>
#include <utility>

namespace driftscope {
namespace {

struct TFault {
    TRegStatus status;
    std::string message;
};

// Joins the root's name and the first `count` parts, each folded and preceded by a backslash. With
// count 0 the result is the root name alone, so denying an empty path denies the whole root.
std::string Folded(TRootKey root, const std::vector<std::string>& parts, std::size_t count) {
    std::string text = TRegistryNames::RootName(root);
    for (std::size_t i = 0; i < count; ++i) {
        text += "\\" + TRegistryCase::Fold(parts[i]);
    }
    return text;
}

} // namespace

// Every known root is seeded here so that Find, which never adds roots, can reach them; Create
// uses operator[] and would add one anyway.
TFakeRegistry::TFakeRegistry() {
    for (const TRootKeyName& r : kRootKeyNames) {
        roots_[r.root].name = r.name;
    }
}

void TFakeRegistry::Deny(TRootKey root, std::string_view path) {
    const std::vector<std::string> parts = TRegistryNames::PathParts(path);
    denied_.insert(Folded(root, parts, parts.size()));
}

// Checks the root alone and then each longer leading path up to the full one. So after Deny(root,
// "A"), Denied(root, "A\B\C") matches at count 1, which denies everything below a denied key.
bool TFakeRegistry::Denied(TRootKey root, std::string_view path) const {
    const std::vector<std::string> parts = TRegistryNames::PathParts(path);
    for (std::size_t count = 0; count <= parts.size(); ++count) {
        if (denied_.count(Folded(root, parts, count)) != 0) {
            return true;
        }
    }
    return false;
}

// An empty path gives the root itself. Any part with no matching subkey gives nullptr. The pointer
// stays valid only until the vector holding that key gains or loses an element.
TFakeRegistry::TKey* TFakeRegistry::Find(TRootKey root, std::string_view path) {
    const auto rootIt = roots_.find(root);
    if (rootIt == roots_.end()) {
        return nullptr;
    }
    TKey* key = &rootIt->second;
    for (const std::string& part : TRegistryNames::PathParts(path)) {
        // A linear search compares names with TRegistryCase::Same, so it does not depend on the
        // sort order.
        const auto it = std::find_if(key->subkeys.begin(), key->subkeys.end(), [&](const TKey& k) {
            return TRegistryCase::Same(k.name, part);
        });
        if (it == key->subkeys.end()) {
            return nullptr;
        }
        key = &*it;
    }
    return key;
}

// Walks the path and adds the parts that are missing. It never fails, and it adds the root too
// when the map lacks it.
TFakeRegistry::TKey& TFakeRegistry::Create(TRootKey root, std::string_view path) {
    TKey* key = &roots_[root];
    for (const std::string& part : TRegistryNames::PathParts(path)) {
        const std::string folded = TRegistryCase::Fold(part);
        // The lower_bound on folded names gives the spot that keeps subkeys sorted. A new key
        // keeps the letter case of the part given here, not the folded form.
        const auto it = std::lower_bound(
            key->subkeys.begin(), key->subkeys.end(), folded,
            [](const TKey& k, const std::string& f) { return TRegistryCase::Fold(k.name) < f; });
        if (it != key->subkeys.end() && TRegistryCase::Fold(it->name) == folded) {
            key = &*it;
        } else {
            key = &*key->subkeys.insert(it, TKey{part, {}, {}});
        }
    }
    return *key;
}

// The Denied check comes before every operation, so a denied change faults even where a missing
// key would not.
void TFakeRegistry::ApplyOne(const TRegChange& c, bool missingIsError) {
    if (Denied(c.root, c.path)) {
        throw TFault{TRegStatus::AccessDenied, "access denied: " + c.path};
    }
    switch (c.op) {
    case TRegChange::Op::CreateKey:
        Create(c.root, c.path);
        return;
    case TRegChange::Op::DeleteKey: {
        const std::vector<std::string> parts = TRegistryNames::PathParts(c.path);
        if (parts.empty()) {
            // With no parts the path names the root itself, which has no parent to erase it from.
            throw TFault{TRegStatus::AccessDenied, "a root key cannot be deleted"};
        }
        std::string parentPath;
        // Joins every part except the last, each followed by a backslash, to name the parent key.
        // For example, "A\B\C" gives "A\B\".
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            parentPath += parts[i] + "\\";
        }
        TKey* parent = Find(c.root, parentPath);
        const auto it =
            parent == nullptr
                ? std::vector<TKey>::iterator{}
                : std::find_if(parent->subkeys.begin(), parent->subkeys.end(), [&](const TKey& k) {
                      return TRegistryCase::Same(k.name, parts.back());
                  });
        // The value-initialised iterator is never compared, because a null parent is tested first.
        if (parent == nullptr || it == parent->subkeys.end()) {
            if (missingIsError) {
                throw TFault{TRegStatus::NotFound, "key not found: " + c.path};
            }
            return;
        }
        // Subkeys are stored inside their parent, so this erase removes the whole subtree with its
        // values.
        parent->subkeys.erase(it);
        return;
    }
    case TRegChange::Op::SetValue: {
        // Create adds any missing keys along the path, so writing a value never answers NotFound.
        TKey& key = Create(c.root, c.path);
        const auto it = std::find_if(key.values.begin(), key.values.end(), [&](const TRegValue& v) {
            return TRegistryCase::Same(v.name, c.value.name);
        });
        if (it == key.values.end()) {
            key.values.push_back(c.value);
        } else {
            // The name keeps the letter case it was first written with.
            it->kind = c.value.kind;
            it->data = c.value.data;
        }
        return;
    }
    case TRegChange::Op::DeleteValue: {
        TKey* key = Find(c.root, c.path);
        if (key == nullptr) {
            if (missingIsError) {
                throw TFault{TRegStatus::NotFound, "key not found: " + c.path};
            }
            return;
        }
        const auto it =
            std::find_if(key->values.begin(), key->values.end(), [&](const TRegValue& v) {
                return TRegistryCase::Same(v.name, c.value.name);
            });
        if (it == key->values.end()) {
            if (missingIsError) {
                throw TFault{TRegStatus::NotFound, "value not found: " + c.value.name};
            }
            return;
        }
        key->values.erase(it);
        return;
    }
    }
}

TRegError TFakeRegistry::CreateKey(TRootKey root, std::string_view path) {
    return Apply({TRegChange{TRegChange::Op::CreateKey, root, std::string(path), {}}});
}

// Without a denial this always succeeds, with true or false; a missing key is not an error here.
TRegResult<bool> TFakeRegistry::KeyExists(TRootKey root, std::string_view path) {
    if (Denied(root, path)) {
        return TRegResult<bool>::Error(TRegStatus::AccessDenied, "access denied");
    }
    TRegResult<bool> r;
    r.value = Find(root, path) != nullptr;
    return r;
}

TRegResult<std::vector<std::string>> TFakeRegistry::EnumKeys(TRootKey root, std::string_view path) {
    using R = TRegResult<std::vector<std::string>>;
    if (Denied(root, path)) {
        return R::Error(TRegStatus::AccessDenied, "access denied: " + std::string(path));
    }
    const TKey* key = Find(root, path);
    if (key == nullptr) {
        return R::Error(TRegStatus::NotFound, "key not found: " + std::string(path));
    }
    R r;
    // Names come back in the stored order, which is sorted by folded name, with each name's own
    // letter case.
    for (const TKey& sub : key->subkeys) {
        r.value.push_back(sub.name);
    }
    return r;
}

TRegResult<std::vector<TRegValue>> TFakeRegistry::EnumValues(TRootKey root, std::string_view path) {
    using R = TRegResult<std::vector<TRegValue>>;
    if (Denied(root, path)) {
        return R::Error(TRegStatus::AccessDenied, "access denied: " + std::string(path));
    }
    const TKey* key = Find(root, path);
    if (key == nullptr) {
        return R::Error(TRegStatus::NotFound, "key not found: " + std::string(path));
    }
    R r;
    r.value = key->values;
    return r;
}

TRegResult<TRegValue> TFakeRegistry::ReadValue(TRootKey root, std::string_view path,
                                               std::string_view name) {
    using R = TRegResult<TRegValue>;
    if (Denied(root, path)) {
        return R::Error(TRegStatus::AccessDenied, "access denied: " + std::string(path));
    }
    const TKey* key = Find(root, path);
    if (key == nullptr) {
        return R::Error(TRegStatus::NotFound, "key not found: " + std::string(path));
    }
    // The first value whose name matches without regard to case is returned.
    for (const TRegValue& v : key->values) {
        if (TRegistryCase::Same(v.name, name)) {
            R r;
            r.value = v;
            return r;
        }
    }
    return R::Error(TRegStatus::NotFound, "value not found: " + std::string(name));
}

// Passing true makes missing keys and values NotFound; the fault becomes the returned error.
TRegError TFakeRegistry::WriteValue(TRootKey root, std::string_view path, const TRegValue& value) {
    try {
        ApplyOne(TRegChange{TRegChange::Op::SetValue, root, std::string(path), value}, true);
        return {};
    } catch (const TFault& f) {
        return {f.status, f.message};
    }
}

// The name is wrapped in a TRegValue with kind None and no data, because ApplyOne matches only by
// name.
TRegError TFakeRegistry::DeleteValue(TRootKey root, std::string_view path, std::string_view name) {
    try {
        ApplyOne(TRegChange{TRegChange::Op::DeleteValue, root, std::string(path),
                            TRegValue{std::string(name), TRegKind::None, {}}},
                 true);
        return {};
    } catch (const TFault& f) {
        return {f.status, f.message};
    }
}

TRegError TFakeRegistry::DeleteKey(TRootKey root, std::string_view path) {
    try {
        ApplyOne(TRegChange{TRegChange::Op::DeleteKey, root, std::string(path), {}}, true);
        return {};
    } catch (const TFault& f) {
        return {f.status, f.message};
    }
}

// CreateKey also comes through here, as a batch of one change.
TRegError TFakeRegistry::Apply(const std::vector<TRegChange>& changes) {
    // A batch works on a copy that replaces the registry only when every change applied.
    std::map<TRootKey, TKey> before = roots_;
    try {
        for (const TRegChange& c : changes) {
            // In a batch, deleting what is already gone is no fault.
            ApplyOne(c, false);
        }
        return {};
    } catch (const TFault& f) {
        // Restoring the copy undoes the changes the batch made before the faulting one.
        roots_ = std::move(before);
        return {f.status, f.message};
    }
}

} // namespace driftscope
