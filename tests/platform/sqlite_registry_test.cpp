/*
 * Tests the SQLite registry store against a database file in each test's temporary folder. The
 * first test writes values of several kinds, including an empty name, an empty binary and an
 * unknown kind code, then reads each back through a second store on the same file. The second test
 * checks that a path which is a folder makes the constructor throw. The last test forks two
 * writers that apply two-value batches at the same time and kills one of them. It then checks that
 * no batch was half written, that the other writer's 200 batches all landed, and that the store
 * still takes writes.
 */
#include "../support/registry_test_support.h"
#include "platform/posix/sqlite_registry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace driftscope;

namespace {

class SqliteRegistryTest : public test_support::TTempFolderTest {
protected:
    // Every store in a test opens this one file, so a later TSqliteRegistry sees what an earlier
    // one wrote.
    std::filesystem::path Store() const { return dir_ / "registry.db"; }
};

constexpr TRootKey HKCU = TRootKey::CurrentUser;

} // namespace

TEST_F(SqliteRegistryTest, ValueKindsKeepTheirData) {
    TSqliteRegistry reg(Store());
    const std::vector<TRegValue> values{
        TRegValue::FromString("", "default ä €"),
        TRegValue::FromString("path", "%SystemRoot%\\x", TRegKind::ExpandString),
        TRegValue::FromMultiString("multi", {"one", "two"}),
        TRegValue::FromQword("big", 0x1122334455667788ull),
        TRegValue::FromBinary("empty", {}),
        TRegValue{"raw", static_cast<TRegKind>(0x123), {1, 2, 3}},
    };
    for (const TRegValue& v : values) {
        ASSERT_TRUE(reg.WriteValue(HKCU, "K", v).Ok());
    }
    // Reading through a second instance on the same file shows that the values were written to the
    // database.
    TSqliteRegistry reopened(Store());
    for (const TRegValue& v : values) {
        const auto back = reopened.ReadValue(HKCU, "K", v.name);
        ASSERT_TRUE(back.Ok()) << v.name;
        EXPECT_EQ(back.value, v) << v.name;
    }
    EXPECT_EQ(values[0].AsString(), "default ä €");
    EXPECT_EQ(values[2].AsMultiString(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(SqliteRegistryTest, AStoreThatCannotBeOpenedIsAnError) {
    // A directory stands where the database file should be, so opening fails; the constructor
    // reports this by throwing ERegistryStoreError.
    std::filesystem::create_directories(dir_ / "folder.db");
    EXPECT_THROW(TSqliteRegistry(dir_ / "folder.db"), ERegistryStoreError);
}

TEST_F(SqliteRegistryTest, TwoWritersAtOnceLoseNothingAndAKilledWriterLeavesAReadableStore) {
    { TSqliteRegistry init(Store()); }
    // Two processes write pairs of values in single batches; the second is killed midway,
    // once it has told through a pipe that its first batch is in.
    int written[2];
    ASSERT_EQ(pipe(written), 0);
    const auto writer = [this, &written](const char* key) {
        TSqliteRegistry reg(Store());
        for (std::uint32_t i = 1;; ++i) {
            const std::vector<TRegChange> pair{
                {TRegChange::Op::SetValue, HKCU, key, TRegValue::FromDword("a", i)},
                {TRegChange::Op::SetValue, HKCU, key, TRegValue::FromDword("b", i)},
            };
            if (!reg.Apply(pair).Ok()) {
                _exit(3);
            }
            // Only the killed writer signals, and only after its first batch returned Ok, so at
            // least one batch is committed before the kill.
            if (std::string(key) == "Killed" && i == 1 && write(written[1], "1", 1) != 1) {
                _exit(4);
            }
            if (std::string(key) == "Finite" && i == 200) {
                _exit(0);
            }
        }
    };
    const pid_t finite = fork();
    if (finite == 0) {
        writer("Finite");
    }
    const pid_t killed = fork();
    if (killed == 0) {
        writer("Killed");
    }
    char first = 0;
    // Blocks until the killed writer's first batch is in; only then is SIGKILL sent, so its later
    // batches are cut off at an arbitrary point.
    ASSERT_EQ(read(written[0], &first, 1), 1);
    kill(killed, SIGKILL);
    close(written[0]);
    close(written[1]);
    int status = 0;
    waitpid(killed, &status, 0);
    waitpid(finite, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    TSqliteRegistry reg(Store());
    EXPECT_EQ(reg.ReadValue(HKCU, "Finite", "a").value.AsDword(), 200u);
    const auto a = reg.ReadValue(HKCU, "Killed", "a");
    const auto b = reg.ReadValue(HKCU, "Killed", "b");
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_EQ(a.value.AsDword(), b.value.AsDword()) << "a batch is never half written";
    EXPECT_TRUE(reg.WriteValue(HKCU, "Killed", TRegValue::FromDword("c", 1)).Ok());
}
