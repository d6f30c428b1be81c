/*
 * Runs the update check against a real FTP server: a Python script started as a child process on
 * 127.0.0.1. The tests check what the check answers, asks and reports for a newer, equal,
 * malformed, missing, slow, oversized or refused version file. Run starts processes through
 * posix_spawn, and TFtpServer waits for the port line the script prints. TTestNetwork hands out
 * the system FTP client with a timeout the test sets, and counts the clients it makes. The fixture
 * wires these into the services and publishes the version file under the server's root before
 * Serve starts the server.
 */
#include "../support/app_fixture.h"
#include "base/maker.h"
#include "base/progress.h"
#include "platform/file_system.h"
#include "platform/network.h"
#include "update/update_check.h"
#include "update/version_code.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

// The process environment, passed on to each spawned child.
extern char** environ;

using namespace driftscope;

namespace {

const std::string kPython = "/usr/bin/python3";
const std::string kServerScript = std::string(DRIFTSCOPE_TEST_SOURCE) + "/update/ftp_server.py";
const std::string kHome = TMaker::kHomePage;

// Spawns arguments[0], which must be a full path because posix_spawn does not search PATH. The
// child's stdout is a pipe and its stderr is discarded. Returns posix_spawn's result, 0 on
// success, or -1 when the pipe cannot be made. The parent closes the write end so reads hit end of
// file once the child exits; the read end goes to output, or is closed when output is null.
int Run(const std::vector<std::string>& arguments, int* output, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        // argv needs char*; the strings stay alive through the spawn because the caller holds
        // arguments.
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto stdout gives the child a descriptor without close-on-exec, while both original
    // pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (output != nullptr) {
        *output = ends[0];
    } else {
        close(ends[0]);
    }
    return rc;
}

// True only when python3 starts, imports pyftpdlib and exits with status 0.
bool ServerLibraryPresent() {
    pid_t pid = 0;
    if (Run({kPython, "-c", "import pyftpdlib"}, nullptr, pid) != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test FTP server on 127.0.0.1 as a child process, killed at the end of the test.
class TFtpServer {
public:
    // If the spawn fails, pid_ stays 0 and port_ empty, so Listening is false and the destructor
    // kills nothing.
    explicit TFtpServer(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{kPython, kServerScript};
        command.insert(command.end(), arguments.begin(), arguments.end());
        int output = -1;
        if (Run(command, &output, pid_) != 0) {
            pid_ = 0;
            return;
        }
        // The server prints its port once it listens: waiting for that line is waiting for
        // the server.
        std::string line;
        char c = 0;
        // Reads one byte at a time up to the first newline or end of file. If the script exits
        // before printing, the line stays empty.
        while (read(output, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(output);
        port_ = line;
    }
    ~TFtpServer() {
        if (pid_ > 0) {
            // SIGKILL and then waitpid reaps the child, so no server outlives the test.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Listening() const { return !port_.empty(); }
    std::string Host() const { return "127.0.0.1:" + port_; }

private:
    pid_t pid_ = 0;
    std::string port_;
};

// The system's FTP client, with a short patience for the silent server, and an online state
// the test chooses.
class TTestNetwork final : public INetwork {
public:
    // What IsOnline reports; false makes the check stop before creating any client.
    bool online = true;
    // Applied to every client made; 20 s by default, cut to 1 s for the silent server.
    std::chrono::seconds timeout{20};
    // Counts CreateFtpClient calls, so tests can show that no connection was tried.
    int clients = 0;
    bool IsOnline() override { return online; }
    std::unique_ptr<IFtpClient> CreateFtpClient() override {
        ++clients;
        auto client = system_->CreateFtpClient();
        client->SetTimeout(timeout);
        return client;
    }

private:
    // The real system network, used only to make the clients.
    std::unique_ptr<INetwork> system_ = CreateSystemNetwork();
};

class UpdateCheckTest : public test_support::TAppTest {
protected:
    // GTEST_SKIP in SetUp skips the test body, so the folders are made only when the server can
    // run. TEMP points at a private folder, so TempEmpty can check that the download leaves no
    // file behind. adjust is set before Install so the installed services use the real file system
    // and the test network.
    void SetUp() override {
        TAppTest::SetUp();
        if (!ServerLibraryPresent()) {
            GTEST_SKIP() << "no FTP server to test against: needs " << kPython
                         << " with the pyftpdlib module (Debian's python3-pyftpdlib)";
        }
        std::filesystem::create_directories(dir_ / "temp");
        std::filesystem::create_directories(dir_ / "ftp" / "onlinestorage");
        facts.environment.push_back("TEMP=" + (dir_ / "temp").string());
        adjust = [this](TServices& s) {
            s.fileSystem = systemFiles.get();
            s.network = &network;
        };
        Install();
    }

    // Writes the content byte for byte, with no newline translation, as the file the server offers
    // under onlinestorage.
    void Publish(const std::string& content) {
        std::ofstream(dir_ / "ftp" / "onlinestorage" / "versionInformation.dat", std::ios::binary)
            << content;
    }
    // The default password is the one the client's credentials match; any other makes the login
    // fail, as the refused-login case relies on.
    TFtpServer Serve(const std::string& password = "k7Qv2mWx9R") {
        return TFtpServer({(dir_ / "ftp").string(), "Driftscope", password});
    }
    // Server settings for the check: host with port, user, encoded password and a
    // backslash-separated remote path. The last member is value-initialised, and tests set limits
    // on the copy.
    static TUpdateServer At(const TFtpServer& server) {
        return {server.Host(),
                "Driftscope",
                TMaker::kEncodedUpdatePassword,
                "onlinestorage\\versionInformation.dat",
                {}};
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TMessageRequest& r : ui.shown) {
            texts.push_back(r.text);
        }
        return texts;
    }
    bool TempEmpty() const { return std::filesystem::is_empty(dir_ / "temp"); }

    std::unique_ptr<IFileSystem> systemFiles = CreateSystemFileSystem();
    TTestNetwork network;
};

// The first question of every check started with false as its first argument, the non-silent
// check.
const std::string kProceed = "This action will determine if an updated version of Driftscope is "
                             "available.  An internet connection is required for this action.  "
                             "Do you wish to proceed?";

} // namespace

// The first question is answered Yes and the offer to visit No, so the answer is Newer and visit
// comes back false. The downloaded copy is gone from TEMP afterwards.
TEST_F(UpdateCheckTest, ANewerVersionIsOfferedWithItsHomePage) {
    Publish(TVersionCode::EncodeText("1.0.4") + "\r\n");
    const TFtpServer server = Serve();
    ASSERT_TRUE(server.Listening());
    TProgress progress;
    ui.answers = {{mrYes, false}, {mrNo, false}};
    bool visit = true;
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(false, &progress, At(server), &visit),
              TUpdateAnswer::Newer);
    EXPECT_FALSE(visit);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           kProceed, "An updated version (v1.0.4) of Driftscope is available at " +
                                         kHome + ".\r\n\r\nWould you like to visit " + kHome +
                                         " to download and install the latest version?"}));
    EXPECT_EQ(ui.shown[0].promptNumber, 5);
    EXPECT_TRUE(ui.errors.empty());
    // One progress row, at its end: five encoded characters and the line break.
    TDataTable& rows = progress.Table();
    ASSERT_EQ(rows.RecordCount(), 1);
    rows.First();
    EXPECT_EQ(rows.AsString("action"), "Downloading (42 of 42) bytes...");
    EXPECT_EQ(rows.AsString("progress_str"), "100%");
    EXPECT_TRUE(TempEmpty());

    std::string version;
    // Even with no progress object, CheckForNewVersion fetches and reads the published version
    // text.
    EXPECT_TRUE(TUpdateCheck::CheckForNewVersion(version, nullptr, At(server)));
    EXPECT_EQ(version, "1.0.4");
    // Yes asks for the home page, which the caller opens with a browser it watches.
    ui.answers = {{mrYes, false}};
    EXPECT_TRUE(TUpdateCheck::TellAnswer(TUpdateAnswer::Newer, version, false));
}

// The download must not write through a link already sitting at its fixed name in TEMP: the link's
// target keeps its text, and the link itself stays in place.
TEST_F(UpdateCheckTest, TheSameVersionIsTheNewestAndAPlantedLinkIsNeverFollowed) {
    Publish(TVersionCode::EncodeText("1.0.3"));
    // Another user's link at the fixed name in the temporary folder leads nowhere.
    std::ofstream(dir_ / "victim") << "keep";
    std::filesystem::create_symlink(dir_ / "victim", dir_ / "temp" / "versionInformation.dat");
    const TFtpServer server = Serve();
    ASSERT_TRUE(server.Listening());
    // 1.0.3 is the running version here, so the same version on the server gives NotNewer.
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(false, nullptr, At(server)), TUpdateAnswer::NotNewer);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           kProceed, "You are currently running the most updated version of "
                                     "Driftscope: 1.0.3."}));
    std::ifstream victim(dir_ / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "temp" / "versionInformation.dat"));
}

// Each case republishes the file and restarts the server. Only the wrong-length file ends at a
// decoding message with no error report; the others report one error and leave the proceed
// question as the last message. No case may answer NotNewer or leave a file in TEMP.
TEST_F(UpdateCheckTest, AFailedCheckSaysWhatFailedAndNeverClaimsTheNewestVersion) {
    const std::string wrongLength = TVersionCode::EncodeText("1.0.4") + "123";
    struct Case {
        const char* what;
        std::optional<std::string> published; // none: no file on the server
        std::string password;
        std::size_t errors;  // in the error window
        std::string message; // the last message shown, after the question
    };
    const Case cases[] = {
        {"wrong length", wrongLength, "k7Qv2mWx9R", 0,
         "An invalid decrytption has been attempted.\r\n\r\nValue:\r\n" + wrongLength},
        {"two parts", TVersionCode::EncodeText("1.1"), "k7Qv2mWx9R", 1, kProceed},
        {"four parts", TVersionCode::EncodeText("1.0.4.1"), "k7Qv2mWx9R", 1, kProceed},
        {"not numbers", TVersionCode::EncodeText("1.0.x"), "k7Qv2mWx9R", 1, kProceed},
        {"missing file", std::nullopt, "k7Qv2mWx9R", 1, kProceed},
        {"refused login", TVersionCode::EncodeText("1.0.4"), "another", 1, kProceed},
    };
    for (const Case& c : cases) {
        // remove does nothing when the file is absent; the missing-file case then skips Publish.
        std::filesystem::remove(dir_ / "ftp" / "onlinestorage" / "versionInformation.dat");
        if (c.published) {
            Publish(*c.published);
        }
        const TFtpServer server = Serve(c.password);
        ASSERT_TRUE(server.Listening());
        ui.shown.clear();
        ui.errors.clear();
        EXPECT_EQ(TUpdateCheck::CheckForUpdate(false, nullptr, At(server)), TUpdateAnswer::Failed)
            << c.what;
        EXPECT_EQ(ui.errors.size(), c.errors) << c.what;
        ASSERT_FALSE(ui.shown.empty()) << c.what;
        EXPECT_EQ(ui.shown.back().text, c.message) << c.what;
        EXPECT_TRUE(TempEmpty()) << c.what;
    }
}

TEST_F(UpdateCheckTest, AServerThatNeverAnswersIsGivenUp) {
    // The script's silent mode never answers, so the 1 s client timeout ends the check with one
    // error. The silent check shows no message.
    const TFtpServer server({"--silent"});
    ASSERT_TRUE(server.Listening());
    network.timeout = std::chrono::seconds(1);
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(true, nullptr, At(server)), TUpdateAnswer::Failed);
    EXPECT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(ui.shown.empty());
}

// A progress object already cancelled makes the download ask the cancel question. Yes ends it as
// Failed with no error report, and version keeps the running 1.0.3.
TEST_F(UpdateCheckTest, CancelStopsTheDownload) {
    Publish(TVersionCode::EncodeText("1.0.4"));
    const TFtpServer server = Serve();
    ASSERT_TRUE(server.Listening());
    TProgress progress;
    progress.SetCancelled(true);   // the window's Cancel, pressed while the download runs
    ui.answers = {{mrYes, false}}; // "Cancel operation?"
    std::string version;
    EXPECT_EQ(TUpdateCheck::AskServer(version, &progress, At(server)), TUpdateAnswer::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cancel operation?"});
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(version, "1.0.3");
}

// Offline, the silent check warns once and creates no FTP client.
TEST_F(UpdateCheckTest, WithoutAConnectionTheSilentCheckWarnsOnce) {
    network.online = false;
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(true, nullptr), TUpdateAnswer::Failed);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"No connection to the Internet is currently available."});
    EXPECT_EQ(ui.shown[0].kind, TMsgKind::Warning);
    EXPECT_EQ(network.clients, 0);
    // Answering No to the question of the menu's check ends it before anything else.
    ui.shown.clear();
    ui.answers = {{mrNo, false}};
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(false, nullptr), TUpdateAnswer::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{kProceed});
}

TEST_F(UpdateCheckTest, AServerThatTricklesIsGivenUpAtTheDeadline) {
    // A few bytes a second of a file said to be almost a mebibyte: days of downloading,
    // though no single wait is long enough for a timeout.
    const TFtpServer server({"--trickle", "1000000"});
    ASSERT_TRUE(server.Listening());
    TUpdateServer at = At(server);
    // A 1 s deadline bounds the whole download, unlike the client timeout, which bounds each wait.
    at.limits.deadline = std::chrono::seconds(1);
    TProgress progress;
    std::string version;
    EXPECT_EQ(TUpdateCheck::AskServer(version, &progress, at), TUpdateAnswer::Failed);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].message.find("The download of onlinestorage\\versionInformation.dat "
                                        "from " +
                                        server.Host() + " was given up after 1 s."),
              std::string::npos)
        << ui.errors[0].message;
    EXPECT_EQ(version, "1.0.3");
    EXPECT_TRUE(TempEmpty());
}

TEST_F(UpdateCheckTest, AServerThatSendsTooMuchIsStopped) {
    struct Case {
        const char* size; // what the server says of the file's size; it sends without end
        const char* error;
    };
    const Case cases[] = {
        // Said as it is: refused before the transfer.
        {"1099511627776", "is too large (1099511627776 bytes)."},
        // Said too small: the transfer stops where the size or the limit is passed.
        {"42", nullptr},
    };
    for (const Case& c : cases) {
        const TFtpServer server({"--flood", c.size});
        ASSERT_TRUE(server.Listening());
        TUpdateServer at = At(server);
        // The limit is 64 KiB. A claimed size of 2^40 bytes is over it and is refused before the
        // transfer. A claimed 42 bytes passes that check, so the endless flood must be cut off
        // during the transfer.
        at.limits.largestFile = 64 * 1024;
        ui.errors.clear();
        std::string version;
        EXPECT_EQ(TUpdateCheck::AskServer(version, nullptr, at), TUpdateAnswer::Failed) << c.size;
        ASSERT_EQ(ui.errors.size(), 1u) << c.size;
        // Only the refused case has a fixed message text to look for.
        if (c.error != nullptr) {
            EXPECT_NE(ui.errors[0].message.find(c.error), std::string::npos)
                << ui.errors[0].message;
        }
        EXPECT_TRUE(TempEmpty()) << c.size;
    }
}

// TUpdateServer::Configured reads updateHost from the current user's settings. A missing or blank
// value gives the built-in host, and surrounding spaces are trimmed. A non-text value is reported
// and leaves the host empty. Every case keeps the built-in remote path and a 60 s deadline.
TEST_F(UpdateCheckTest, TheSettingsNameAnotherServer) {
    const std::string root = "Software\\Driftscope";
    struct Case {
        std::optional<TRegValue> stored;
        std::string host;
        std::size_t errors;
    };
    const Case cases[] = {
        {std::nullopt, TMaker::kUpdateHost, 0},
        {TRegValue::FromString("updateHost", "  "), TMaker::kUpdateHost, 0},
        {TRegValue::FromString("updateHost", " mirror.example.com:2121 "),
         "mirror.example.com:2121", 0},
        // Not a text: told, and no server is asked rather than one the settings did not name.
        {TRegValue::FromDword("updateHost", 1), "", 1},
    };
    for (const Case& c : cases) {
        // Removes the value left by the previous case.
        registry->DeleteValue(TRootKey::CurrentUser, root, "updateHost");
        if (c.stored) {
            ASSERT_TRUE(registry->WriteValue(TRootKey::CurrentUser, root, *c.stored).Ok());
        }
        ui.errors.clear();
        const TUpdateServer configured = TUpdateServer::Configured();
        EXPECT_EQ(configured.host, c.host) << c.host;
        EXPECT_EQ(ui.errors.size(), c.errors) << c.host;
        EXPECT_EQ(configured.remotePath, TMaker::kVersionFile);
        EXPECT_EQ(configured.limits.deadline, std::chrono::seconds(60));
    }
    // With the empty host from the last case, the check fails without creating a client.
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(true, nullptr), TUpdateAnswer::Failed);
    EXPECT_EQ(network.clients, 0) << "no host, no connection";

    // The check asks the server the settings name.
    Publish(TVersionCode::EncodeText("1.0.4"));
    const TFtpServer server = Serve();
    ASSERT_TRUE(server.Listening());
    // Points the settings at the test server, which CheckForUpdate then reads through Configured.
    ASSERT_TRUE(registry
                    ->WriteValue(TRootKey::CurrentUser, root,
                                 TRegValue::FromString("updateHost", server.Host()))
                    .Ok());
    ui.errors.clear();
    // No is queued for the offer of the newer version, and the answer is still Newer.
    ui.answers = {{mrNo, false}};
    EXPECT_EQ(TUpdateCheck::CheckForUpdate(true, nullptr), TUpdateAnswer::Newer);
    EXPECT_TRUE(ui.errors.empty());
}
