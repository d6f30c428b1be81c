#pragma once

#include "../support/registry_test_support.h"
#include "platform/posix/sqlite_registry.h"

#include <memory>
#include <type_traits>

namespace driftscope::test_support {

// A fresh registry of kind T per test (the SQLite store in the test's folder, or the in-memory
// registry), so that the same tests run against both.
template <typename T>
class TRegistryStoreTest : public TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        if constexpr (std::is_same_v<T, TSqliteRegistry>) {
            store_ = std::make_unique<TSqliteRegistry>(dir_ / "registry.db");
        } else {
            store_ = std::make_unique<T>();
        }
    }
    IRegistry& Reg() { return *store_; }

private:
    std::unique_ptr<IRegistry> store_;
};

} // namespace driftscope::test_support
