/*
 * Tests the system-information loaders against the fixture's fake facts: the summary rows, the
 * special-folder rows with fallbacks and icons, the drive summary and the environment-variable
 * rows. Where order matters, the table's index fields are cleared, so rows read back in the order
 * the loader wrote them.
 */
#include "../support/collector_test_support.h"
#include "../support/item_ids.h"
#include "collectors/system_information.h"
#include "icons/icon_manager.h"

#include <gtest/gtest.h>

using namespace driftscope;
using test_support::Rows;

namespace {

class SystemInformationTest : public test_support::TCollectorTest {};

} // namespace

TEST_F(SystemInformationTest, TwelveRowsInOrderWithAFailedNameLeftEmpty) {
    // A failing user name is expected to leave its row empty and show one error with the failure's
    // message. Memory is 3 GiB + 5 MiB, so MB is 3 * 1024 + 5 = 3077 and KB is 3077 * 1024 =
    // 3150848. The 40-character time zone is expected cut to 32.
    facts.userName = TResult<std::string>::Error(TStatus::Failed, "no user");
    facts.totalMemory = (3ull << 30) + (5ull << 20);
    facts.timeZone = std::string(40, 'Z');
    TDataTable& t = data->SystemInformation();
    t.SetIndexFieldNames(""); // collection order
    TSystemInformation::LoadSystemInformation(t);
    EXPECT_EQ(
        Rows(t, {"name", "value"}),
        (std::vector<std::string>{
            "Operating System|Fake OS", "Operating System Version|1.2",
            "Operating System Build Number|3", "Service Pack|", "Windows Folder|",
            "Windows System Folder|", "Computer Name|HOST", "User Name|",
            "Total Physical Memory (MB)|3077", "Total Physical Memory (KB)|3150848",
            "Default Language|English (United States)", "Time Zone|" + std::string(32, 'Z')}));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0].message, "no user");
    // The log is expected to open with a start entry and close with an end entry for this load.
    const auto actions = LogActions();
    EXPECT_EQ(actions.front(), "Start: loading: System Information");
    EXPECT_EQ(actions.back(), "End: loading: System Information");
}

TEST_F(SystemInformationTest, SpecialFoldersFallBackAndTakeIconsOnlyWhenEnabled) {
    // Only two folder codes get paths, one of them a folder that exists on the fake disk; Temp
    // takes its value from the TEMP environment entry.
    facts.specialFolders[0x05] = "/home/tester/Documents";
    facts.specialFolders[0x26] = "/opt";
    files.AddFolder("/opt");
    facts.environment = {"TEMP=/tmp/fake"};
    TDataTable& t = data->SpecialFolders();
    t.SetIndexFieldNames("");
    options.iconsEnabled = false;
    TSystemInformation::LoadSpecialFolders(t);
    const auto rows = Rows(t, {"name", "value", "imageIndex"});
    // All 41 rows are written even where no path is known, leaving the value empty; with icons off
    // the image column stays empty.
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(rows[0], "Desktop||");
    EXPECT_EQ(rows[30], "My Documents|/home/tester/Documents|");
    EXPECT_EQ(rows[39], "Temp|/tmp/fake|");
    EXPECT_EQ(rows[40], "Downloaded Program Files||");

    t.EmptyTable();
    options.iconsEnabled = true;
    // Once this code has a path, row 30 shows it instead of the first one. It is not on the fake
    // disk and gets -1, while the existing /opt gets the folder image.
    facts.specialFolders[0x0C] = "/home/tester/Docs";
    TSystemInformation::LoadSpecialFolders(t);
    const auto withIcons = Rows(t, {"name", "value", "imageIndex"});
    EXPECT_EQ(withIcons[30], "My Documents|/home/tester/Docs|-1");
    EXPECT_EQ(withIcons[34], "Program Files|/opt|" + std::to_string(iiFolder));
}

TEST_F(SystemInformationTest, DrivesWithoutSizeAreSkippedAndUnknownVolumesKeepTheirRow) {
    // The last two numbers are total and free: root has 100 of 400 free, giving 75.00 and 25.00.
    // The zero-size drive is expected skipped. The drive with a false flag keeps its row but loses
    // label, serial and file system, and its 1000 of 1000 free gives 0.00 and 100.00.
    TDriveInfo root{"/", "Fixed", true, "root", "1A2B - 3C4D", "ext4", 400, 100};
    TDriveInfo empty{"/media/card", "Removable", true, "", "", "vfat", 0, 0};
    TDriveInfo unknown{"/mnt/share", "Remote", false, "x", "y", "z", 1000, 1000};
    facts.drives = {root, empty, unknown};
    TDataTable& t = data->DiskDrivesSummary();
    TSystemInformation::LoadDriveSummary(t);
    EXPECT_EQ(Rows(t, {"drive", "driveType", "volumeLabel", "volumeSerialNumber", "fileSystem",
                       "percentUsed", "percentFree"}),
              (std::vector<std::string>{"/|Fixed|root|1A2B - 3C4D|ext4|75.00|25.00",
                                        "/mnt/share|Remote||||0.00|100.00"}));
}

TEST_F(SystemInformationTest, EnvironmentStringsSplitAtTheFirstEqualsSign) {
    // Entries starting with "=", entries with no "=", and entries whose name is only blanks are
    // dropped. Blanks around a kept name stay, and later "=" signs belong to the value.
    facts.environment = {"=C:=C:\\work", "PATH=/usr/bin", "OPTS=a=b=c",
                         " SPACED =x",   "NOEQUALS",      "   =blank"};
    TDataTable& t = *data->CurrentSourceOf(idEnvironmentVariables);
    t.SetIndexFieldNames("");
    TSystemInformation::LoadEnvironmentVariables(t, nullptr);
    EXPECT_EQ(Rows(t, {"name", "value"}),
              (std::vector<std::string>{"PATH|/usr/bin", "OPTS|a=b=c", " SPACED |x"}));
}
