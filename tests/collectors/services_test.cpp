/*
 * Tests the service collector against fake data. It checks the text given for each service type
 * and state code, and how an image path becomes the program file whose icon is shown. It also
 * checks the rows loaded from a fake service manager and the single error shown when that manager
 * fails. The rest covers parsing unit files, the loaded-module list and the service manager's unit
 * listing. The tests use the shared collector fixture's files, options, data module and ui.
 */
#include "../support/collector_test_support.h"
#include "../support/item_ids.h"
#include "collectors/process_collectors.h"
#include "collectors/service_list.h"
#include "platform/fake/fake_service_manager.h"
#include "platform/posix/process_text.h"

#include <gtest/gtest.h>

using namespace driftscope;
using test_support::Rows;

namespace {

class ServicesTest : public test_support::TCollectorTest {};

// Builds an entry with fixed names and no type text, so only the type and state codes vary;
// TypeText and StateText are expected to depend on these two codes alone.
TServiceItem Item(std::uint32_t type, std::uint32_t state) {
    return TServiceItem({"s", "S", "", type, state, {}});
}

} // namespace

TEST_F(ServicesTest, StateAndTypeTexts) {
    // 272 is 256 + 16 and 288 is 256 + 32, and both expect the plain process text, so the 256 bit
    // is dropped when joined with a process type; 0x150 is 256 + 64 + 16 and expects <unknown>.
    const std::pair<std::uint32_t, const char*> types[] = {
        {1, "Kernel Driver"},         {2, "File System Driver"}, {4, "Adapter"},
        {8, "Recognizer Driver"},     {16, "Own Process"},       {32, "Share Process"},
        {256, "Interactive Process"}, {272, "Own Process"},      {288, "Share Process"},
        {0x150, "<unknown>"}};
    for (const auto& [type, text] : types) {
        EXPECT_EQ(TServiceList::TypeText(Item(type, 1)), text) << type;
    }
    // Indexed by state code: codes 0 and 8 lie outside 1..7 and both expect <unknown>, so both
    // ends of the known range are checked.
    const char* states[] = {"<unknown>",     "Stopped", "Start Pending",
                            "Stop Pending",  "Running", "Continue Pending",
                            "Pause Pending", "Paused",  "<unknown>"};
    for (std::uint32_t state = 0; state <= 8; ++state) {
        EXPECT_EQ(TServiceList::StateText(Item(16, state)), states[state]) << state;
    }
}

TEST_F(ServicesTest, ImagePathsLeadToTheirProgramFiles) {
    // Windows folder passed to IconFileOf; paths that start with the system root, as a prefix or
    // as a variable, or a bare system32, are expected to resolve under it.
    const std::string w = "C:\\WINDOWS";
    struct Case {
        const char* path;
        const char* file;
    };
    const Case cases[] = {
        {"\\SystemRoot\\System32\\drivers\\x.sys", "C:\\WINDOWS\\System32\\drivers\\x.sys"},
        {"system32\\drivers\\x.sys /param", "C:\\WINDOWS\\system32\\drivers\\x.sys"},
        {"\\??\\C:\\WINDOWS\\system32\\x.exe", "C:\\WINDOWS\\system32\\x.exe"},
        {"%SystemRoot%\\system32\\svchost -k netsvcs", "C:\\WINDOWS\\system32\\svchost.exe"},
        {"\"C:\\Program Files\\App\\App.EXE\" /service", "\"C:\\Program Files\\App\\App.EXE"},
        {"/usr/sbin/Cron", "/usr/sbin/Cron"},
        // Folding "Ⱥ" takes a byte more; the cut still falls after the extension.
        {"C:\\Ⱥpps\\Ⱥ.EXE -x", "C:\\Ⱥpps\\Ⱥ.EXE"},
        {"  N/A ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TServiceList::IconFileOf(c.path, w), c.file) << c.path;
    }
}

TEST_F(ServicesTest, RowsAndAFailingServiceManager) {
    TFakeServiceManager manager;
    // A process service with a program path and its own type text, and a kernel driver with no
    // image path and no type text, which therefore expects its code's text.
    manager.result.value = {{"cron", "Regular background program processing daemon",
                             "/usr/sbin/cron", 16, 4, "forking"},
                            {"ext4", "ext4", "", 1, 4, {}}};
    // Only cron's program exists on the fake disk, so with icons on cron expects the program image
    // and the driver, having no path, the services image.
    files.AddFile("/usr/sbin/cron", "x", 45000, true);
    // Copies the fixture's services bundle, points it at the fake manager and hands it to the
    // scope object, so LoadServices reads these entries.
    TServices s = Services();
    s.services = &manager;
    TServicesScope scope(s);
    options.iconsEnabled = true;
    TDataTable& t = *data->CurrentSourceOf(idServices);
    TProcessCollectors::LoadServices(t, nullptr);
    EXPECT_EQ(
        Rows(t, {"service", "type", "state", "imageIndex"}),
        (std::vector<std::string>{"cron|forking|Running|" + std::to_string(iiProgram),
                                  "ext4|Kernel Driver|Running|" + std::to_string(iiServices)}));

    // The table is emptied before the failing load so the zero count shows nothing is written; the
    // one error joins a fixed heading and the manager's message with CR LF.
    manager.result = TResult<std::vector<TServiceEntry>>::Error(TStatus::Failed, "no bus");
    t.EmptyTable();
    TProcessCollectors::LoadServices(t, nullptr);
    EXPECT_EQ(t.RecordCount(), 0);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].message, "Unable to open Services Control Manager.\r\nno bus");
}

TEST_F(ServicesTest, UnitFilesAndModules) {
    // ExecStartPre is ignored; ExecStart's leading "-" and its arguments are removed to give the
    // program.
    const auto unit = TServiceText::ParseUnit(
        "[Unit]\nDescription=OpenBSD Secure Shell server\n[Service]\n"
        "ExecStartPre=/usr/sbin/sshd -t\nExecStart=-/usr/sbin/sshd -D $OPTS\nType=notify\n");
    EXPECT_EQ(unit.description, "OpenBSD Secure Shell server");
    EXPECT_EQ(unit.program, "/usr/sbin/sshd");
    EXPECT_EQ(unit.type, "notify");
    // Without Type= the type is the one systemd takes.
    const std::pair<const char*, const char*> defaults[] = {
        {"[Service]\nExecStart=/bin/true\n", "simple"},
        {"[Service]\nExecStart=/bin/true\nBusName=org.example\n", "dbus"},
        {"[Service]\nRemainAfterExit=yes\n", "oneshot"},
        {"[Service]\nType=forking\nType=exec\nExecStart=/bin/true\n", "exec"},
        {"[Install]\nType=forking\n[Service]\nExecStart=/bin/true\n", "simple"},
    };
    // No ExecStart gives oneshot, a BusName gives dbus, a later Type= replaces an earlier one, and
    // a Type= outside [Service] is ignored.
    for (const auto& [text, type] : defaults) {
        EXPECT_EQ(TServiceText::ParseUnit(text).type, type) << text;
    }
    // Each line of the module list gives its first space-separated word.
    EXPECT_EQ(TServiceText::LoadedModules("ext4 1 2 - Live 0x0\nnf_tables 3 0 - Live 0x0\n"),
              (std::vector<std::string>{"ext4", "nf_tables"}));
}

TEST_F(ServicesTest, TheServiceManagersListOfUnits) {
    // Only ".service" units are kept, with the suffix cut from the name, so the device line is
    // dropped and three remain.
    const auto units = TServiceText::ParseListUnits(
        "cron.service loaded active running Regular background program processing daemon\n"
        "apt-daily.service loaded inactive dead Daily apt download activities\n"
        "boot.service loaded activating start Boot things\n"
        "dev-sda.device loaded active plugged Disk\n");
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].name, "cron");
    EXPECT_EQ(units[0].description, "Regular background program processing daemon");
    // The sub-state words map to codes: running to 4, dead to 1 and start to 2, which the state
    // texts above show as Running, Stopped and Start Pending.
    EXPECT_EQ(units[0].state, 4u);
    EXPECT_EQ(units[1].state, 1u);
    EXPECT_EQ(units[2].state, 2u);
}
