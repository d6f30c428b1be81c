/*
 * Runs one typed test suite against both the SQLite-backed registry and the in-memory fake, so the
 * two keep the same contract. Each test works through the IRegistry returned by the fixture's
 * Reg(). The tests check that key paths and value names match regardless of case while keeping
 * their first-written spelling and order. They also cover recursive key deletion, all-or-nothing
 * batches through Apply, and byte-exact storage of text that is not valid UTF-8.
 */
#include "platform/fake/fake_registry.h"
#include "registry_stores.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

// The registry store and the in-memory registry the tests use must behave alike: the same
// tests run against both.
template <typename T>
class RegistryContractTest : public test_support::TRegistryStoreTest<T> {};

using TStores = ::testing::Types<TSqliteRegistry, TFakeRegistry>;
// TYPED_TEST_SUITE instantiates every TYPED_TEST below once per type in TStores, so a failing run
// names the store that diverged.
TYPED_TEST_SUITE(RegistryContractTest, TStores);

constexpr TRootKey HKCU = TRootKey::CurrentUser;

} // namespace

TYPED_TEST(RegistryContractTest, KeysAndValuesIgnoreCaseAndKeepTheirOrder) {
    IRegistry& reg = this->Reg();
    ASSERT_TRUE(reg.WriteValue(HKCU, "Software\\Driftscope", TRegValue::FromDword("zeta", 1)).Ok());
    ASSERT_TRUE(
        reg.WriteValue(HKCU, "software\\DRIFTSCOPE", TRegValue::FromString("Alpha", "a")).Ok());
    // This write differs from the first only in letter case, so it replaces the data of "zeta"
    // (now 2) and keeps the first spelling and position. The key ends up with two values, not
    // three.
    ASSERT_TRUE(reg.WriteValue(HKCU, "Software\\Driftscope", TRegValue::FromDword("ZETA", 2)).Ok());
    ASSERT_TRUE(reg.CreateKey(HKCU, "Software\\Driftscope\\themes").Ok());
    ASSERT_TRUE(reg.CreateKey(HKCU, "Software\\Driftscope\\Folders").Ok());

    const auto values = reg.EnumValues(HKCU, "SOFTWARE\\driftscope");
    ASSERT_TRUE(values.Ok());
    ASSERT_EQ(values.value.size(), 2u);
    EXPECT_EQ(values.value[0].name, "zeta") << "first written first, name as first written";
    EXPECT_EQ(values.value[0].AsDword(), 2u);
    EXPECT_EQ(values.value[1].AsString(), "a");
    // Subkeys were created "themes" first yet come back "Folders" first, so key enumeration
    // follows name order rather than creation order, unlike value enumeration.
    const auto keys = reg.EnumKeys(HKCU, "Software\\Driftscope");
    ASSERT_TRUE(keys.Ok());
    EXPECT_EQ(keys.value, (std::vector<std::string>{"Folders", "themes"}));
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Driftscope", "missing").status, TRegStatus::NotFound);
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\None", "x").status, TRegStatus::NotFound);
    // The same path under another root is a separate key, so writing under CurrentUser creates
    // nothing under LocalMachine.
    EXPECT_FALSE(reg.KeyExists(TRootKey::LocalMachine, "Software\\Driftscope").value);
}

TYPED_TEST(RegistryContractTest, DeletingAKeyTakesItsSubkeysAndValues) {
    IRegistry& reg = this->Reg();
    // The statuses are not checked; both writes create every key on their path, so A\B\C and A\D
    // exist afterwards.
    reg.WriteValue(HKCU, "A\\B\\C", TRegValue::FromDword("v", 1));
    reg.WriteValue(HKCU, "A\\D", TRegValue::FromDword("v", 1));
    // The lower-case path still matches A\B, and deleting it removes C and C's value with it.
    ASSERT_TRUE(reg.DeleteKey(HKCU, "a\\b").Ok());
    EXPECT_FALSE(reg.KeyExists(HKCU, "A\\B\\C").value);
    EXPECT_TRUE(reg.KeyExists(HKCU, "A\\D").value);
    // A second delete reports NotFound rather than succeeding silently.
    EXPECT_EQ(reg.DeleteKey(HKCU, "A\\B").status, TRegStatus::NotFound);
    // An empty path names the root itself, which is refused with AccessDenied instead of clearing
    // the root.
    EXPECT_EQ(reg.DeleteKey(HKCU, "").status, TRegStatus::AccessDenied);
    EXPECT_EQ(reg.DeleteValue(HKCU, "A\\D", "w").status, TRegStatus::NotFound);
    // Value names match regardless of case as well: "V" removes "v".
    EXPECT_TRUE(reg.DeleteValue(HKCU, "A\\D", "V").Ok());
}

TYPED_TEST(RegistryContractTest, ABatchIsAppliedWholeOrNotAtAll) {
    IRegistry& reg = this->Reg();
    reg.WriteValue(HKCU, "Keep", TRegValue::FromDword("v", 1));
    // The second change fails (a root cannot be deleted), so the first must not stay.
    const std::vector<TRegChange> changes{
        {TRegChange::Op::SetValue, HKCU, "Keep", TRegValue::FromDword("v", 2)},
        {TRegChange::Op::DeleteKey, HKCU, "", {}},
    };
    // Apply reports the failure, and the read below shows that the SetValue placed before the
    // failing DeleteKey was undone.
    EXPECT_FALSE(reg.Apply(changes).Ok());
    EXPECT_EQ(reg.ReadValue(HKCU, "Keep", "v").value.AsDword(), 1u);
}

TYPED_TEST(RegistryContractTest, TextThatIsNotUtf8IsKeptAsItIs) {
    IRegistry& reg = this->Reg();
    // Three kinds of invalid UTF-8: a byte that never starts a sequence, a lead byte followed by a
    // plain letter, and a sequence cut off at the end of the string.
    const std::vector<std::string> texts{"/tmp/a\xFF"
                                         "bcdef",
                                         "/tmp/a\xC3"
                                         "bcdef",
                                         "end \xE2\x82"};
    for (const std::string& text : texts) {
        // Each text serves as both the value name and the data; the key path also carries a stray
        // byte.
        ASSERT_TRUE(reg.WriteValue(HKCU, "Odd\\a\xFF", TRegValue::FromString(text, text)).Ok());
    }
    // The ASCII letters differ in case from the written path and the stray byte is unchanged, so
    // case-insensitive matching still works around bytes that are not UTF-8.
    const auto values = reg.EnumValues(HKCU, "odd\\A\xFF");
    ASSERT_TRUE(values.Ok());
    ASSERT_EQ(values.value.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The names come back in write order and byte for byte, none replaced or folded.
        EXPECT_EQ(values.value[i].name, texts[i]);
        EXPECT_EQ(values.value[i].AsString(), texts[i]);
        EXPECT_EQ(reg.ReadValue(HKCU, "Odd\\a\xFF", texts[i]).value.AsString(), texts[i]);
    }
}
