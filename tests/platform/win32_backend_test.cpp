// The Windows backends on this machine (Windows, or Wine on the build machine): the real
// registry below a private key, the file system, processes, services, system facts.
#include "../support/collector_test_support.h"
#include "../support/item_ids.h"
#include "base/file_utilities.h"
#include "collectors/file_collectors.h"
#include "collectors/system_information.h"
#include "platform/file_paths.h"
#include "platform/instance_lock.h"
#include "platform/launcher.h"
#include "platform/process_info.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/registry_file.h"
#include "values/text_utilities.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <fstream>

using namespace driftscope;
using test_support::Rows;

namespace {

constexpr TRootKey HKCU = TRootKey::CurrentUser;

// The registry backend over the real registry, with HKEY_CURRENT_USER redirected to a key
// of its own for the test, so that no setting of the user is touched.
class Win32RegistryTest : public ::testing::Test {
protected:
    // The key is named by process id and a per-process counter, so repeated tests and parallel
    // test processes each get a different key.
    void SetUp() override {
        const std::wstring key = L"Software\\DriftscopeTests\\" +
                                 std::to_wstring(GetCurrentProcessId()) + L"_" +
                                 std::to_wstring(++counter_);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &private_, nullptr),
                  ERROR_SUCCESS);
        // From here on, calls on HKEY_CURRENT_USER in this process go to the private key, and the
        // registry opened next therefore sees that key as its root.
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, private_), ERROR_SUCCESS);
        registry = OpenSystemRegistry();
    }
    // The override is lifted first so that the deletions below reach the real HKEY_CURRENT_USER;
    // RegDeleteTreeW with a null subkey clears the private key's subkeys and values through its
    // handle before the handle is closed.
    void TearDown() override {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegDeleteTreeW(private_, nullptr);
        RegCloseKey(private_);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\DriftscopeTests");
    }

    // Opened in SetUp after the override, so every HKCU path a test uses resolves below the
    // private key.
    std::unique_ptr<IRegistry> registry;

private:
    // Handle of the per-test key; HKEY_CURRENT_USER is mapped onto it from SetUp until TearDown.
    HKEY private_ = nullptr;
    // Incremented on each SetUp, so two tests in one process never reuse a key name.
    static inline int counter_ = 0;
};

// Collector fixture in which the base fixture's services are copied, their file system, system
// facts, process list and service manager are swapped for this machine's backends, and the copy is
// handed to a TServicesScope held for the test.
class Win32BackendTest : public test_support::TCollectorTest {
protected:
    void SetUp() override {
        TCollectorTest::SetUp();
        realFiles = CreateSystemFileSystem();
        realFacts = CreateSystemFacts();
        realProcesses = CreateSystemProcessList();
        realServices = CreateSystemServiceManager();
        TServices s = Services();
        s.fileSystem = realFiles.get();
        s.system = realFacts.get();
        s.processes = realProcesses.get();
        s.services = realServices.get();
        real = std::make_unique<TServicesScope>(s);
    }
    void TearDown() override {
        // The scope is released before the base fixture tears down; the real backends it points to
        // are members and outlive it.
        real.reset();
        TCollectorTest::TearDown();
    }

    std::unique_ptr<IFileSystem> realFiles;
    std::unique_ptr<ISystemFacts> realFacts;
    std::unique_ptr<IProcessList> realProcesses;
    std::unique_ptr<IServiceManager> realServices;
    std::unique_ptr<TServicesScope> real;
};

// Compares only the first prefix.size() characters of text, ignoring case; a text shorter than the
// prefix yields its whole self, compared against the longer prefix.
bool StartsWithText(const std::string& text, const std::string& prefix) {
    return TTextUtilities::SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

TEST_F(Win32RegistryTest, KeysAndValuesIgnoreCaseAndKeepTheirOrder) {
    IRegistry& reg = *registry;
    // The same key is written under three spellings and the value name zeta twice in different
    // case, so everything lands in one key.
    ASSERT_TRUE(reg.WriteValue(HKCU, "Software\\Driftscope", TRegValue::FromDword("zeta", 1)).Ok());
    ASSERT_TRUE(
        reg.WriteValue(HKCU, "software\\DRIFTSCOPE", TRegValue::FromString("Alpha", "ä€")).Ok());
    // ZETA replaces zeta because value names ignore case; this is why two values are expected and
    // the dword read back is 2.
    ASSERT_TRUE(reg.WriteValue(HKCU, "Software\\Driftscope", TRegValue::FromDword("ZETA", 2)).Ok());
    ASSERT_TRUE(reg.CreateKey(HKCU, "Software\\Driftscope\\themes").Ok());
    ASSERT_TRUE(reg.CreateKey(HKCU, "Software\\Driftscope\\Folders").Ok());

    // The key is queried in yet another spelling of its case.
    auto values = reg.EnumValues(HKCU, "SOFTWARE\\driftscope");
    ASSERT_TRUE(values.Ok());
    ASSERT_EQ(values.value.size(), 2u);
    // Values come in the system's order: first written first on Windows, by name under Wine.
    std::sort(values.value.begin(), values.value.end(), [](const TRegValue& a, const TRegValue& b) {
        return TTextUtilities::CompareText(a.name, b.name) < 0;
    });
    EXPECT_EQ(values.value[0].AsString(), "ä€") << "UTF-8 in, UTF-16 stored, UTF-8 out";
    EXPECT_EQ(values.value[0].kind, TRegKind::String);
    EXPECT_TRUE(TTextUtilities::SameText(values.value[1].name, "zeta"));
    EXPECT_EQ(values.value[1].AsDword(), 2u);
    const auto keys = reg.EnumKeys(HKCU, "Software\\Driftscope");
    ASSERT_TRUE(keys.Ok());
    // Subkeys come sorted by name, not in creation order: themes was created before Folders.
    EXPECT_EQ(keys.value, (std::vector<std::string>{"Folders", "themes"})) << "name order";
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\Driftscope", "missing").status, TRegStatus::NotFound);
    EXPECT_EQ(reg.ReadValue(HKCU, "Software\\None", "x").status, TRegStatus::NotFound);
    EXPECT_EQ(reg.EnumKeys(HKCU, "Software\\None").status, TRegStatus::NotFound);
    EXPECT_FALSE(reg.KeyExists(HKCU, "Software\\None").value);
    // An empty path names the root itself, which always exists.
    EXPECT_TRUE(reg.KeyExists(HKCU, "").value);
    // Leading, doubled and trailing backslashes are skipped when the path is split into parts.
    EXPECT_TRUE(reg.KeyExists(HKCU, "\\Software\\\\Driftscope\\").value) << "empty parts";
    EXPECT_EQ(reg.ReadValue(HKCU, "\\Software\\Driftscope", "ZETA").value.AsDword(), 2u);

    const TRegValue binary = TRegValue::FromBinary("b", {0, 1, 255});
    const TRegValue multi = TRegValue::FromMultiString("m", {"one", "two"});
    const TRegValue qword = TRegValue::FromQword("q", 1ull << 40);
    // Binary, multi-string and qword values must each compare equal to what was written when read
    // back.
    for (const TRegValue& v : {binary, multi, qword}) {
        ASSERT_TRUE(reg.WriteValue(HKCU, "Kinds", v).Ok());
        EXPECT_EQ(reg.ReadValue(HKCU, "Kinds", v.name).value, v) << v.name;
    }
}

TEST_F(Win32RegistryTest, DeletingAKeyTakesItsSubkeysAndValues) {
    IRegistry& reg = *registry;
    reg.WriteValue(HKCU, "A\\B\\C", TRegValue::FromDword("v", 1));
    reg.WriteValue(HKCU, "A\\D", TRegValue::FromDword("v", 1));
    // The lower-case path deletes A\B together with its subkey C, while the sibling A\D stays.
    ASSERT_TRUE(reg.DeleteKey(HKCU, "a\\b").Ok());
    EXPECT_FALSE(reg.KeyExists(HKCU, "A\\B\\C").value);
    EXPECT_TRUE(reg.KeyExists(HKCU, "A\\D").value);
    EXPECT_EQ(reg.DeleteKey(HKCU, "A\\B").status, TRegStatus::NotFound);
    // An empty path is the root, and deleting it is refused with AccessDenied rather than
    // NotFound.
    EXPECT_EQ(reg.DeleteKey(HKCU, "").status, TRegStatus::AccessDenied);
    EXPECT_EQ(reg.DeleteValue(HKCU, "A\\D", "w").status, TRegStatus::NotFound);
    // Value names match regardless of case: V deletes the value written as v.
    EXPECT_TRUE(reg.DeleteValue(HKCU, "A\\D", "V").Ok());
}

TEST_F(Win32RegistryTest, AFailedBatchIsUndone) {
    IRegistry& reg = *registry;
    reg.WriteValue(HKCU, "Keep", TRegValue::FromDword("v", 1));
    reg.WriteValue(HKCU, "Gone\\Sub", TRegValue::FromString("s", "kept"));
    reg.WriteValue(HKCU, "Keep", TRegValue::FromDword("drop", 5));
    // The last change fails (a root cannot be deleted), so none of the others may stay.
    const std::vector<TRegChange> changes{
        {TRegChange::Op::SetValue, HKCU, "Keep", TRegValue::FromDword("v", 2)},
        {TRegChange::Op::SetValue, HKCU, "New\\Deep", TRegValue::FromDword("n", 1)},
        {TRegChange::Op::DeleteKey, HKCU, "Gone", {}},
        {TRegChange::Op::DeleteValue, HKCU, "Keep", TRegValue{"drop", TRegKind::None, {}}},
        {TRegChange::Op::DeleteValue, HKCU, "Nothing", TRegValue{"x", TRegKind::None, {}}},
        {TRegChange::Op::DeleteKey, HKCU, "", {}},
    };
    // The batch reports the failing change's status. The reads below show each earlier change
    // undone: the overwritten v, the deleted drop, the created New tree, and the deleted Gone tree
    // with its value.
    EXPECT_EQ(reg.Apply(changes).status, TRegStatus::AccessDenied);
    EXPECT_EQ(reg.ReadValue(HKCU, "Keep", "v").value.AsDword(), 1u);
    EXPECT_EQ(reg.ReadValue(HKCU, "Keep", "drop").value.AsDword(), 5u);
    EXPECT_FALSE(reg.KeyExists(HKCU, "New").value);
    EXPECT_EQ(reg.ReadValue(HKCU, "Gone\\Sub", "s").value.AsString(), "kept");

    // Without the root deletion the batch succeeds, so deleting a value from the missing key
    // Nothing does not fail a batch.
    ASSERT_TRUE(reg.Apply({changes.begin(), changes.end() - 1}).Ok());
    EXPECT_EQ(reg.ReadValue(HKCU, "New\\Deep", "n").value.AsDword(), 1u);
    EXPECT_FALSE(reg.KeyExists(HKCU, "Gone").value);
}

TEST_F(Win32BackendTest, FilesAreListedExaminedReadAndDeleted) {
    // root is the folder as text. Grüße.txt is created through that text, so listing it back
    // checks that non-ASCII names survive the round trip.
    const std::string root = TFilePaths::ToText(dir_ / "Tree");
    std::filesystem::create_directories(dir_ / "Tree" / "Sub");
    std::ofstream(dir_ / "Tree" / "Tool.EXE") << "12";
    std::ofstream(TFilePaths::ToPath(root + "\\Grüße.txt")) << "hello";
    IFileSystem& files = *realFiles;

    auto listed = files.ListFolder(root);
    ASSERT_TRUE(listed.Ok()) << listed.message;
    std::vector<std::string> seen;
    for (const TFileEntry& e : listed.value) {
        seen.push_back(e.name + "|" + std::to_string(e.isFolder) + "|" +
                       std::to_string(e.executable) + "|" + std::to_string(e.size));
        EXPECT_GT(e.date, 40000.0) << e.name;
    }
    // The listing order is the system's, so rows are sorted before comparing. Tool.EXE counts as
    // executable and the text file does not; the folder reports size 0.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Grüße.txt|0|0|5", "Sub|1|0|0", "Tool.EXE|0|1|2"}));

    EXPECT_EQ(files.ListFolder(root + "\\none").status, TStatus::NotFound);
    EXPECT_EQ(files.Examine(root + "\\none").status, TStatus::NotFound);
    EXPECT_EQ(files.ReadFile(root + "\\none").status, TStatus::NotFound);
    EXPECT_EQ(files.ReadFile(root + "\\Grüße.txt").value, "hello");
    // Case is ignored, so tool.exe finds Tool.EXE and reports the stored spelling. grüsse, spelled
    // with ss, does not match Grüße.
    EXPECT_EQ(files.Examine(root + "\\grüsse.txt").status, TStatus::NotFound);
    EXPECT_EQ(files.Examine(root + "\\tool.exe").value.name, "Tool.EXE") << "as stored";
    // A trailing backslash still examines the folder itself.
    EXPECT_TRUE(files.Examine(root + "\\Sub\\").value.isFolder);
    EXPECT_TRUE(files.FolderExists(root + "\\sub"));
    EXPECT_FALSE(files.FolderExists(root + "\\Tool.EXE"));

    // The .. is resolved and the stored spelling restored; only the last 14 characters,
    // \Tree\Tool.EXE, are compared, leaving the spelling of the folders above out of the check.
    const std::string canonical = files.CanonicalPath(root + "\\SUB\\..\\tool.exe");
    EXPECT_EQ(canonical.substr(canonical.size() - 14), "\\Tree\\Tool.EXE") << canonical;
    // A path that does not exist gives an empty string rather than an error.
    EXPECT_EQ(files.CanonicalPath(root + "\\none"), "");

    EXPECT_TRUE(files.CreateFolders(root + "\\x\\y\\z"));
    // One call removes both the folder x, with its nested y and z, and a plain file; deleting x
    // again reports NotFound.
    EXPECT_TRUE(files.Delete({root + "\\x", root + "\\Tool.EXE"}, false).Ok());
    EXPECT_FALSE(files.FileExists(root + "\\x"));
    EXPECT_FALSE(files.FileExists(root + "\\Tool.EXE"));
    EXPECT_EQ(files.Delete({root + "\\x"}, false).status, TStatus::NotFound);
    EXPECT_EQ(PathDelimiter(), '\\');
}

TEST_F(Win32BackendTest, SystemFactsHaveWindowsShapes) {
    ISystemFacts& facts = *realFacts;
    const std::string windows = facts.WindowsFolder();
    ASSERT_GE(windows.size(), 3u);
    // The Windows folder must begin with a drive letter followed by a colon and a backslash.
    EXPECT_EQ(windows.substr(1, 2), ":\\") << windows;
    EXPECT_TRUE(StartsWithText(facts.SystemFolder(), windows + "\\system32"));
    EXPECT_TRUE(StartsWithText(facts.HostsFilePath(), facts.SystemFolder() + "\\drivers\\etc\\"));
    EXPECT_TRUE(facts.ComputerName().Ok());
    EXPECT_FALSE(facts.UserName().value.empty());
    EXPECT_GT(facts.TotalPhysicalMemory(), 0u);
    EXPECT_FALSE(facts.OperatingSystemName().empty());
    EXPECT_NE(facts.OperatingSystemVersion().find('.'), std::string::npos);
    EXPECT_FALSE(facts.DefaultLanguage().empty());
    // A folder id that names no folder gives an empty string.
    EXPECT_FALSE(facts.SpecialFolder(0x1A).empty()) << "Application Data";
    EXPECT_EQ(facts.SpecialFolder(0x7777), "");

    // The variable is set through the Win32 API in this process. It is looked up in lower case, so
    // names must match ignoring case, and the value with € must come back as the same text.
    SetEnvironmentVariableW(L"DRIFTSCOPE_TEST_VARIABLE", L"Wert €");
    EXPECT_EQ(facts.EnvironmentVariable("driftscope_test_variable"), "Wert €");
    // Block entries have the form NAME=value, with the name in the case it was set.
    const auto block = facts.EnvironmentBlock();
    EXPECT_NE(std::find(block.begin(), block.end(), "DRIFTSCOPE_TEST_VARIABLE=Wert €"),
              block.end());

    const auto drives = facts.Drives();
    const auto c = std::find_if(drives.begin(), drives.end(),
                                [](const TDriveInfo& d) { return d.root == "C:\\"; });
    ASSERT_NE(c, drives.end());
    EXPECT_EQ(c->type, "Fixed");
    EXPECT_GT(c->totalBytes, 0u);
    ASSERT_TRUE(c->volumeKnown);
    // The serial is 11 characters: four, then " - " at positions 4 to 6, then four more.
    EXPECT_EQ(c->serial.size(), 11u) << c->serial;
    EXPECT_EQ(c->serial.substr(4, 3), " - ");
}

TEST_F(Win32BackendTest, CollectorsReadThisMachine) {
    TDataTable& info = data->SystemInformation();
    TSystemInformation::LoadSystemInformation(info);
    // Loading system information yields twelve rows. The row named Windows System Folder must hold
    // a value containing system32 in some case.
    EXPECT_EQ(info.RecordCount(), 12);
    ASSERT_TRUE(info.Locate("name", {"Windows System Folder"}));
    EXPECT_NE(TTextUtilities::FoldCase(info.AsString(info.FieldIndex("value"))).find("system32"),
              std::string::npos);

    TDataTable& drives = data->DiskDrivesSummary();
    TSystemInformation::LoadDriveSummary(drives);
    EXPECT_TRUE(drives.Locate("drive", {"C:\\"}));

    TDataTable& hosts = *data->CurrentSourceOf(idHostsFile);
    // Loading the real hosts file must leave ui.errors empty.
    TFileCollectors::LoadHostsFile(hosts, nullptr);
    EXPECT_TRUE(ui.errors.empty()) << (ui.errors.empty() ? "" : ui.errors[0].message);
}

TEST(Win32Processes, TheTestProgramIsListedWithItsModules) {
    const auto processes = CreateSystemProcessList();
    const auto list = processes->Processes();
    ASSERT_TRUE(list.Ok()) << list.message;
    // The test program finds itself by process id; the executable listed for it must equal this
    // program's file, ignoring case.
    const std::uint32_t self = TProcessInfo::CurrentProcessId();
    const auto own = std::find_if(list.value.begin(), list.value.end(),
                                  [self](const TProcessEntry& p) { return p.pid == self; });
    ASSERT_NE(own, list.value.end());
    EXPECT_TRUE(
        TTextUtilities::SameText(own->executable, TFilePaths::ToText(TProcessInfo::ProgramFile())));

    const auto modules = processes->Modules(self);
    ASSERT_TRUE(modules.Ok()) << modules.message;
    ASSERT_GT(modules.value.size(), 2u);
    // The first module is the executable itself, and kernel32.dll must be among the rest, loaded
    // from system32.
    EXPECT_TRUE(TTextUtilities::SameText(modules.value.front(), own->executable));
    EXPECT_NE(std::find_if(modules.value.begin(), modules.value.end(),
                           [](const std::string& m) {
                               return TTextUtilities::FoldCase(m).find(
                                          "\\system32\\kernel32.dll") != std::string::npos;
                           }),
              modules.value.end());
    // An id that is not expected to belong to any process makes Modules fail rather than return an
    // empty list.
    EXPECT_FALSE(processes->Modules(0xFFFFFFF0u).Ok());
    EXPECT_TRUE(TProcessInfo::IsRunning(self));
}

TEST(Win32Services, TheManagerListsServicesWithStates) {
    const auto services = CreateSystemServiceManager()->Services();
    ASSERT_TRUE(services.Ok()) << services.message;
    ASSERT_FALSE(services.value.empty());
    for (const TServiceEntry& s : services.value) {
        EXPECT_FALSE(s.name.empty());
        // 1 to 7 is the range of the service control manager's state codes, from stopped to
        // paused.
        EXPECT_GE(s.state, 1u) << s.name;
        EXPECT_LE(s.state, 7u) << s.name;
        EXPECT_NE(s.type, 0u) << s.name;
    }
}

TEST(Win32Launcher, StartsProgramsWithArgumentsAsTheyAre) {
    const auto launcher = CreateSystemLauncher();
    // The arguments are passed as given: cmd gets exit 7 as one argument, and its exit code 7
    // comes back as the value.
    const auto code = launcher->Run({"cmd.exe", "/c", "exit 7"}, true, {});
    ASSERT_TRUE(code.Ok()) << code.message;
    EXPECT_EQ(code.value, 7);
    // A program that cannot be found gives NotFound, and an empty argument list gives Failed
    // without starting anything.
    EXPECT_EQ(launcher->Run({"no-such-program-here.exe"}, true, {}).status, TStatus::NotFound);
    EXPECT_EQ(launcher->Run({}, true, {}).status, TStatus::Failed);
}

TEST(Win32ProcessInfo, ExitStatusesCarryThirtyTwoBits) {
    EXPECT_EQ(TProcessInfo::ExitStatus(300), 300);
    // 300 passes through unchanged, while a negative status or one beyond 32 bits maps to INT_MAX.
    EXPECT_EQ(TProcessInfo::ExitStatus(-1), INT_MAX) << "a run that broke off";
    EXPECT_EQ(TProcessInfo::ExitStatus(1ll << 40), INT_MAX);
    EXPECT_GT(TProcessInfo::WorkingSetKB(), 0);
    EXPECT_EQ(TFilePaths::ToText(TProcessInfo::ProgramFile().extension()), ".exe");
}

TEST(Win32InstanceLock, OneHolderAtATime) {
    auto first = TInstanceLock::Acquire("driftscope_test_lock");
    ASSERT_TRUE(first);
    // A second acquire with the same name fails while the first holder lives; resetting the holder
    // frees the name for the next acquire.
    EXPECT_FALSE(TInstanceLock::Acquire("driftscope_test_lock"));
    first.reset();
    EXPECT_TRUE(TInstanceLock::Acquire("driftscope_test_lock"));
}

TEST(Win32RegFile, ABackupReadsBackInTheSystemsEditor) {
    // The system's editor runs as a process of its own, which no redirected root reaches:
    // the key is a fresh one below the real HKEY_CURRENT_USER, removed at the end.
    const std::string key =
        "Software\\DriftscopeTests\\Backup" + std::to_string(TProcessInfo::CurrentProcessId());
    const auto registry = OpenSystemRegistry();
    IRegistry& reg = *registry;
    // Each kind appears, along with text that a .reg file must escape: quotes, a backslash,
    // non-ASCII letters, and the empty default name.
    const std::vector<TRegValue> written{
        TRegValue::FromString("", "default"),
        TRegValue::FromString("Grüße", "€ \"quoted\" \\ back"),
        TRegValue::FromString("Path", "%SystemRoot%\\x", TRegKind::ExpandString),
        TRegValue::FromDword("Count", 0xDEADBEEF),
        TRegValue::FromQword("Big", 1ull << 40),
        TRegValue::FromBinary("Bytes", std::vector<std::uint8_t>(100, 0xAB)),
        TRegValue::FromMultiString("List", {"one", "zwei"}),
    };
    for (const TRegValue& v : written) {
        ASSERT_TRUE(reg.WriteValue(HKCU, key, v).Ok()) << v.name;
    }
    ASSERT_TRUE(reg.WriteValue(HKCU, key + "\\Sub", TRegValue::FromDword("inner", 1)).Ok());
    // Values are sorted by name because enumeration order is the system's, and the export and
    // import may not keep it.
    const auto sorted = [&reg](const std::string& path) {
        auto values = reg.EnumValues(HKCU, path).value;
        std::sort(values.begin(), values.end(),
                  [](const TRegValue& a, const TRegValue& b) { return a.name < b.name; });
        return values;
    };
    const auto before = sorted(key);

    // The key is exported as Version5 text, saved, deleted, and then restored by reg.exe; its
    // values and its subkey must come back unchanged.
    const auto text = TRegFile::ExportKey(reg, HKCU, key, TRegFileFormat::Version5);
    ASSERT_TRUE(text.Ok()) << text.message;
    const auto file = std::filesystem::temp_directory_path() / "driftscope_backup_test.reg";
    TRegFile::SaveText(file, text.value, TRegFileFormat::Version5);
    ASSERT_TRUE(reg.DeleteKey(HKCU, key).Ok());
    const auto imported =
        CreateSystemLauncher()->Run({"reg.exe", "import", TFilePaths::ToText(file)}, true, {});
    // The file is removed before the asserts, so a failed import leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(imported.Ok()) << imported.message;
    EXPECT_EQ(imported.value, 0);

    EXPECT_EQ(sorted(key), before);
    EXPECT_EQ(reg.ReadValue(HKCU, key + "\\Sub", "inner").value.AsDword(), 1u);
    // Cleanup, with results ignored. RegDeleteKeyW removes the shared parent only when no other
    // key is left below it.
    reg.DeleteKey(HKCU, key);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\DriftscopeTests");
}
