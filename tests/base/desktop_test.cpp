/*
 * Tests how TDesktop hands mail and files to outside programs, using a TFakeLauncher that the
 * fixture installs through adjust. SendMail and OpenFile return as soon as the program is started.
 * The program's end is watched through ui, and the test triggers it with ui.EndWatched to see what
 * the user is then told. The launcher's endCode, pollsUntilEnd, onEnd and nextResult script each
 * outcome. Its mails and opened lists record what was started.
 */
#include "../support/app_fixture.h"
#include "base/desktop.h"
#include "base/maker.h"
#include "platform/fake/fake_launcher.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace driftscope;

namespace {

class DesktopTest : public test_support::TAppTest {
protected:
    void SetUp() override {
        // Set before the base SetUp so the services it builds use this launcher.
        adjust = [this](TServices& s) { s.launcher = &launcher; };
        TAppTest::SetUp();
        file = (dir_ / "reports" / "Processes.html").string();
        std::filesystem::create_directories(dir_ / "reports");
        // The report file must exist on disk, as a real attachment would.
        std::ofstream(file) << "<html>";
    }

    TFakeLauncher launcher;
    std::string file;
};

} // namespace

TEST_F(DesktopTest, MailIsHandedOverWithoutWaitingAndItsEndTellsWhatWentWrong) {
    const std::string noMail = "No mail program is set up on this computer to send "
                               "Processes.html.\r\n\r\nOpen the folder that holds it?";
    struct Case {
        int endCode;       // how the composer ends
        int answer;        // to the question, when one comes
        const char* shown; // what the user is told then (empty: nothing)
        bool folderOpened;
    };
    const std::string failed = "MapiSendMail: MAPI_E_FAILURE - the mail program ended with code 4";
    // Code 0 says nothing; kNoProgramExitCode offers to open the report's folder, opened only on
    // Yes; code 4 shows the failure with its code.
    const Case cases[] = {
        {0, mrYes, "", false},
        {kNoProgramExitCode, mrYes, noMail.c_str(), true},
        {kNoProgramExitCode, mrNo, noMail.c_str(), false},
        {4, mrOk, failed.c_str(), false},
    };
    for (const Case& c : cases) {
        // Reset per case so the mails, opened and polls records start empty.
        launcher = {};
        launcher.endCode = c.endCode;
        launcher.pollsUntilEnd = 3;
        // What is started after the composer ended (the folder's opener) goes well.
        launcher.onEnd = [this] { launcher.endCode = 0; };
        ui.shown.clear();
        ui.answers = {{c.answer, false}};
        // Handed over at once: nothing is waited for and nothing is said yet.
        EXPECT_TRUE(TDesktop::SendMail("Driftscope:Report", "", {" " + file + " "}));
        ASSERT_EQ(launcher.mails.size(), 1u);
        EXPECT_EQ(launcher.mails[0].attachments, std::vector<std::string>{file});
        EXPECT_EQ(launcher.polls, 0) << "the composer is not waited for";
        EXPECT_TRUE(ui.shown.empty());
        ASSERT_EQ(ui.watched.size(), 1u);

        // Ending the watched composer is what brings its end code to TDesktop and any message to
        // the user.
        ui.EndWatched();
        if (*c.shown == '\0') {
            EXPECT_TRUE(ui.shown.empty()) << c.endCode;
        } else {
            ASSERT_EQ(ui.shown.size(), 1u) << c.endCode;
            EXPECT_EQ(ui.shown[0].text, c.shown);
            EXPECT_EQ(ui.shown[0].kind, TMsgKind::Warning);
        }
        EXPECT_EQ(launcher.opened, c.folderOpened
                                       ? std::vector<std::string>{(dir_ / "reports").string()}
                                       : std::vector<std::string>{})
            << c.endCode << " " << c.answer;
    }
}

TEST_F(DesktopTest, WithoutAMailProgramTheUserIsToldSoAtOnce) {
    // No mail program at all: one sentence, and the folder of the files is offered.
    launcher.nextResult = {TStatus::NotFound, "xdg-email: not installed"};
    ui.answers = {{mrNo, false}};
    // With two attachments the wording turns plural ("these files", "them").
    EXPECT_FALSE(TDesktop::SendMail("Driftscope:Report", "", {file, file}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "No mail program is set up on this computer to send these "
                                "files.\r\n\r\nOpen the folder that holds them?");
    EXPECT_EQ(ui.shown[0].buttons, mbYes | mbNo);
    EXPECT_TRUE(launcher.opened.empty()) << "declined";
    EXPECT_TRUE(ui.watched.empty());

    // A mail without attachments (feedback, an error report): the sentence alone.
    launcher = {};
    launcher.nextResult = {TStatus::NotFound, "xdg-email: not installed"};
    ui.shown.clear();
    // With no attachments there is no folder to offer: only OK and the address to write to.
    EXPECT_FALSE(TDesktop::SendMail("Driftscope:FEEDBACK", "text", {}, TMaker::kSupportAddress));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, std::string("No mail program is set up on this computer: please "
                                            "write to ") +
                                    TMaker::kSupportAddress +
                                    " with a mail program of your choice.");
    EXPECT_EQ(ui.shown[0].buttons, mbOK);
    EXPECT_TRUE(launcher.opened.empty());

    // Any other failure to start keeps its reason.
    launcher = {};
    // A start failure other than NotFound appends the launcher's reason to the fixed prefix.
    launcher.nextResult = {TStatus::Failed, "xdg-email: Permission denied"};
    ui.shown.clear();
    EXPECT_FALSE(TDesktop::SendMail("s", "", {file}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "MapiSendMail: MAPI_E_FAILURE - xdg-email: Permission denied");
}

TEST_F(DesktopTest, AnOpenerThatEndsWithAFailureIsTold) {
    struct Case {
        int endCode;
        const char* reason; // empty: nothing is said
    };
    const Case cases[] = {
        {0, ""},
        {kNoProgramExitCode, "No program on this computer could open it."},
        {4, "The program that opens it ended with code 4."},
    };
    for (const Case& c : cases) {
        launcher = {};
        launcher.endCode = c.endCode;
        ui.shown.clear();
        // The opener is not waited for; a failure at its end is shown as the file path, a blank
        // line and the reason.
        EXPECT_TRUE(TDesktop::OpenFile(file, true));
        EXPECT_EQ(launcher.opened, std::vector<std::string>{file});
        EXPECT_TRUE(ui.shown.empty()) << "not waited for";
        ui.EndWatched();
        if (*c.reason == '\0') {
            EXPECT_TRUE(ui.shown.empty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1u) << c.endCode;
            EXPECT_EQ(ui.shown[0].text, "Unable to open file:\r\n" + file + "\r\n\r\n" + c.reason);
        }
    }
}
