/*
 * Tests the TRegistryEdit helpers: converting multi-string values to and from newline-separated
 * text, counting a key's subtree, and renaming keys and values on both stores. The typed fixture
 * seeds Software\Tool with values of several kinds, two levels of subkeys and an empty subkey,
 * next to a sibling Software\Other. Tree exports a subtree as version 5 .reg text with its path
 * replaced, so subtrees at different paths compare as plain strings. The rename tests check that a
 * subtree moves whole and that a refused rename leaves both keys as they were. On the fake only,
 * they also check that a copy failing partway leaves no partial result.
 */
#include "platform/fake/fake_registry.h"
#include "platform/registry_edit.h"
#include "platform/registry_file.h"
#include "registry_stores.h"

#include <gtest/gtest.h>

using namespace driftscope;

namespace {

constexpr TRootKey HKCU = TRootKey::CurrentUser;

using TStrings = std::vector<std::string>;
using TBytes = std::vector<std::uint8_t>;

// Renames on the registry store and on the in-memory registry alike.
template <typename T>
class RegistryEditTest : public test_support::TRegistryStoreTest<T> {
protected:
    void SetUp() override {
        test_support::TRegistryStoreTest<T>::SetUp();
        // A key with values of several kinds, two levels of subkeys and a sibling.
        IRegistry& reg = this->Reg();
        // An empty name is the key's default value.
        reg.WriteValue(HKCU, "Software\\Tool", TRegValue::FromString("", "default"));
        // The empty middle entry checks that empty strings inside a list survive encoding,
        // counting and renaming.
        reg.WriteValue(HKCU, "Software\\Tool", TRegValue::FromMultiString("list", {"a", "", "b"}));
        // This value's kind is given only as a number and holds a single data byte of 7; the
        // rename test later checks that these bytes are kept unchanged.
        reg.WriteValue(HKCU, "Software\\Tool", TRegValue{"raw", static_cast<TRegKind>(0x20), {7}});
        reg.WriteValue(HKCU, "Software\\Tool\\Sub", TRegValue::FromDword("n", 5));
        // The number does not fit in 32 bits, so any narrowing to a DWORD during a rename would
        // show up in the tree comparison.
        reg.WriteValue(HKCU, "Software\\Tool\\Sub\\Deep", TRegValue::FromQword("q", 1ull << 40));
        // A key with neither values nor subkeys; it still counts as a subkey and must move with a
        // rename.
        reg.CreateKey(HKCU, "Software\\Tool\\Empty");
        reg.WriteValue(HKCU, "Software\\Other", TRegValue::FromString("keep", "me"));
    }
    // The subtree as .reg text with the key's own name left out, to compare two subtrees.
    std::string Tree(const std::string& path) {
        const auto text = TRegFile::ExportKey(this->Reg(), HKCU, path, TRegFileFormat::Version5);
        EXPECT_TRUE(text.Ok()) << text.message;
        std::string tree = text.value;
        // Every occurrence of the full path, including the prefix of subkey headers such as its
        // Sub key, becomes KEY, so the text no longer depends on where the subtree sits.
        for (std::size_t at = tree.find(path); at != std::string::npos; at = tree.find(path)) {
            tree.replace(at, path.size(), "KEY");
        }
        return tree;
    }
};

using TStores = ::testing::Types<TSqliteRegistry, TFakeRegistry>;
TYPED_TEST_SUITE(RegistryEditTest, TStores);

} // namespace

// Uses no store: these checks exercise only the conversion helpers.
TEST(RegistryEditText, MultipleStringsGoToLinesAndBackExactly) {
    struct Case {
        TStrings strings;
        std::string text;
    };
    // Each list maps to exactly one text. No strings gives empty text, while one empty string
    // gives "\n", so the two stay distinct. {"a", ""} needs two trailing breaks because a single
    // trailing break only ends the last line.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\n"},
        {{"", ""}, "\n\n"},
        {{"one"}, "one"},
        {{"one", "two"}, "one\ntwo"},
        {{"a", "", "b"}, "a\n\nb"},
        {{"a", "", "", "b"}, "a\n\n\nb"},
        {{"", "a"}, "\na"},
        {{"a", ""}, "a\n\n"},
        {{" lead", "trail ", "in side", "\ttab", "  "}, " lead\ntrail \nin side\n\ttab\n  "},
        {{"no\u00a0break", "\u2603 snow"}, "no\u00a0break\n\u2603 snow"},
    };
    for (const Case& c : cases) {
        const TRegValue value = TRegValue::FromMultiString("m", c.strings);
        EXPECT_EQ(TRegistryEdit::MultiStrings(value), c.strings) << c.text;
        EXPECT_EQ(TRegistryEdit::MultiStringText(c.strings), c.text);
        EXPECT_EQ(TRegistryEdit::MultiStringLines(c.text), c.strings) << c.text;
        // Rebuilding from the text must reproduce the encoded bytes exactly, not just equal
        // strings.
        EXPECT_EQ(TRegValue::FromMultiString("m", TRegistryEdit::MultiStringLines(c.text)).data,
                  value.data)
            << c.text;
    }
    // A line break at the very end only ends the last line.
    EXPECT_EQ(TRegistryEdit::MultiStringLines("a\n"), (TStrings{"a"}));
    // Data whose last zero is missing still shows every string.
    EXPECT_EQ(TRegistryEdit::MultiStrings({"m", TRegKind::MultiString, {'a', 0, 0, 0, 'b', 0}}),
              (TStrings{"a", "b"}));
    // A single zero after "a" with no list terminator still yields the one string.
    EXPECT_EQ(TRegistryEdit::MultiStrings({"m", TRegKind::MultiString, {'a', 0}}), (TStrings{"a"}));
    // Empty data gives no strings rather than one empty string.
    EXPECT_EQ(TRegistryEdit::MultiStrings({"m", TRegKind::MultiString, {}}), TStrings{});
}

TYPED_TEST(RegistryEditTest, CountsEverythingBelowAKey) {
    // The lower-case path still finds Software\Tool.
    const auto counts = TRegistryEdit::CountKey(this->Reg(), HKCU, "software\\tool");
    ASSERT_TRUE(counts.Ok()) << counts.message;
    EXPECT_EQ(counts.value.subkeys, 3u); // Empty, Sub, Sub\Deep
    // Five values: the default, list and raw on Tool, n on Sub and q on Deep. The key's own values
    // count, but the key itself is not one of the subkeys.
    EXPECT_EQ(counts.value.values, 5u);
    const auto none = TRegistryEdit::CountKey(this->Reg(), HKCU, "Software\\Tool\\Empty");
    ASSERT_TRUE(none.Ok());
    EXPECT_EQ(none.value.subkeys + none.value.values, 0u);
    EXPECT_EQ(TRegistryEdit::CountKey(this->Reg(), HKCU, "Software\\Missing").status,
              TRegStatus::NotFound);
}

TYPED_TEST(RegistryEditTest, RenamingAKeyMovesItsWholeSubtree) {
    IRegistry& reg = this->Reg();
    // A snapshot in path-independent form, compared against the moved subtree below.
    const std::string before = this->Tree("Software\\Tool");
    // The new name is a single leaf name; the parent stays Software.
    ASSERT_TRUE(TRegistryEdit::RenameKey(reg, HKCU, "Software\\Tool", "Renamed").Ok());
    EXPECT_FALSE(reg.KeyExists(HKCU, "Software\\Tool").value);
    EXPECT_EQ(this->Tree("Software\\Renamed"), before);
    // The sibling is untouched, and the renamed key takes its place in name order.
    EXPECT_EQ(reg.EnumKeys(HKCU, "Software").value, (TStrings{"Other", "Renamed"}));
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Other", "keep").value.AsString(), "me");

    // A new letter case is a rename too; the same name is none.
    ASSERT_TRUE(TRegistryEdit::RenameKey(reg, HKCU, "Software\\renamed", "RENAMED").Ok());
    EXPECT_EQ(reg.EnumKeys(HKCU, "Software").value, (TStrings{"Other", "RENAMED"}));
    EXPECT_EQ(this->Tree("Software\\RENAMED"), before);
    // Renaming to the exact current name succeeds and changes nothing.
    EXPECT_TRUE(TRegistryEdit::RenameKey(reg, HKCU, "Software\\RENAMED", "RENAMED").Ok());
    EXPECT_EQ(this->Tree("Software\\RENAMED"), before);
}

TYPED_TEST(RegistryEditTest, ARenameThatCannotBeDoneChangesNothing) {
    IRegistry& reg = this->Reg();
    const std::string tool = this->Tree("Software\\Tool");
    const std::string other = this->Tree("Software\\Other");
    struct Case {
        const char* path;
        const char* name;
        TRegStatus status;
    };
    // The cases are: "other" collides with the sibling Other regardless of case; an empty name and
    // a name containing a backslash are both refused as Failed; the root gives AccessDenied; a
    // missing key gives NotFound.
    const Case cases[] = {
        {"Software\\Tool", "other", TRegStatus::Failed}, // a sibling's name, in any case
        {"Software\\Tool", "", TRegStatus::Failed},
        {"Software\\Tool", "a\\b", TRegStatus::Failed},
        {"", "Root", TRegStatus::AccessDenied},
        {"Software\\Missing", "X", TRegStatus::NotFound},
    };
    for (const Case& c : cases) {
        const TRegError e = TRegistryEdit::RenameKey(reg, HKCU, c.path, c.name);
        EXPECT_EQ(e.status, c.status) << c.path << " -> " << c.name;
        // Every refusal carries a message as well as a status.
        EXPECT_FALSE(e.message.empty());
    }
    EXPECT_NE(TRegistryEdit::RenameKey(reg, HKCU, "Software\\Tool", "Other")
                  .message.find("exists already"),
              std::string::npos);
    // After all the refusals, both subtrees equal their snapshots, and no key named X was made.
    EXPECT_EQ(this->Tree("Software\\Tool"), tool);
    EXPECT_EQ(this->Tree("Software\\Other"), other);
    EXPECT_FALSE(reg.KeyExists(HKCU, "Software\\X").value);
    // Deny exists only on the fake, so this check runs only in the TFakeRegistry instantiation. if
    // constexpr keeps the cast out of the SQLite instantiation.
    if constexpr (std::is_same_v<TypeParam, TFakeRegistry>) {
        // The copy fails half way (a subkey cannot be written): the old key stays whole and
        // no part of the copy is left.
        static_cast<TFakeRegistry&>(reg).Deny(HKCU, "Software\\Moved\\Sub\\Deep");
        EXPECT_EQ(TRegistryEdit::RenameKey(reg, HKCU, "Software\\Tool", "Moved").status,
                  TRegStatus::AccessDenied);
        EXPECT_EQ(this->Tree("Software\\Tool"), tool);
        EXPECT_FALSE(reg.KeyExists(HKCU, "Software\\Moved").value);
    }
}

TYPED_TEST(RegistryEditTest, RenamingAValueKeepsItsKindAndBytes) {
    IRegistry& reg = this->Reg();
    // Kept to compare kind and bytes after the rename.
    const TRegValue list = reg.ReadValue(HKCU, "Software\\Tool", "list").value;
    ASSERT_TRUE(TRegistryEdit::RenameValue(reg, HKCU, "Software\\Tool", "list", "items").Ok());
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Tool", "list").status, TRegStatus::NotFound);
    TRegValue expected = list;
    expected.name = "items";
    // The whole value compares equal to the old one, with only the name changed.
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Tool", "items").value, expected);
    ASSERT_TRUE(TRegistryEdit::RenameValue(reg, HKCU, "Software\\Tool", "items", "ITEMS").Ok());
    expected.name = "ITEMS";
    // Reading with the old lower-case spelling finds ITEMS, because lookup ignores case.
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Tool", "items").value, expected);

    // Refused: a name another value has, in any case; an empty name.
    for (const char* taken : {"raw", "RAW"}) {
        // Both spellings of an existing value's name are refused, since names collide regardless
        // of case.
        const TRegError e = TRegistryEdit::RenameValue(reg, HKCU, "Software\\Tool", "ITEMS", taken);
        EXPECT_EQ(e.status, TRegStatus::Failed) << taken;
        EXPECT_NE(e.message.find("exists already"), std::string::npos);
    }
    EXPECT_EQ(TRegistryEdit::RenameValue(reg, HKCU, "Software\\Tool", "ITEMS", "").status,
              TRegStatus::Failed);
    // A missing source value gives NotFound rather than Failed.
    EXPECT_EQ(TRegistryEdit::RenameValue(reg, HKCU, "Software\\Tool", "none", "x").status,
              TRegStatus::NotFound);
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Tool", "items").value, expected);
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Tool", "raw").value.data, (TBytes{7}));
    // Still three values (default, ITEMS, raw): none duplicated or lost by the refused renames.
    EXPECT_EQ(reg.EnumValues(HKCU, "Software\\Tool").value.size(), 3u);
}
