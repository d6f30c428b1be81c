#pragma once

#include "platform/registry.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace driftscope {

// An in-memory registry for tests: keys and values behave as in the registry store (names
// without regard to case, subkeys in name order, values in first-written order, batches
// applied whole), and a test can deny keys to see how callers take AccessDenied.
class TFakeRegistry final : public IRegistry {
public:
    TFakeRegistry();

    // Every operation on the key or below it answers AccessDenied.
    void Deny(TRootKey root, std::string_view path);

    TRegError CreateKey(TRootKey root, std::string_view path) override;
    TRegResult<bool> KeyExists(TRootKey root, std::string_view path) override;
    TRegResult<std::vector<std::string>> EnumKeys(TRootKey root, std::string_view path) override;
    TRegResult<std::vector<TRegValue>> EnumValues(TRootKey root, std::string_view path) override;
    TRegResult<TRegValue> ReadValue(TRootKey root, std::string_view path,
                                    std::string_view name) override;
    TRegError WriteValue(TRootKey root, std::string_view path, const TRegValue& value) override;
    TRegError DeleteValue(TRootKey root, std::string_view path, std::string_view name) override;
    TRegError DeleteKey(TRootKey root, std::string_view path) override;
    TRegError Apply(const std::vector<TRegChange>& changes) override;

private:
    struct TKey {
        std::string name;
        std::vector<TKey> subkeys; // in the order of their folded names
        std::vector<TRegValue> values;
    };

    TKey* Find(TRootKey root, std::string_view path);
    TKey& Create(TRootKey root, std::string_view path);
    bool Denied(TRootKey root, std::string_view path) const;
    // Throws the fault of a change that cannot be applied.
    void ApplyOne(const TRegChange& change, bool missingIsError);

    std::map<TRootKey, TKey> roots_;
    std::set<std::string> denied_; // "root\folded path"
};

} // namespace driftscope
