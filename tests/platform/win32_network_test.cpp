// The Windows FTP client (WinINet) under the download's limits, against a loopback FTP server
// of the test's own that never stops sending: a few bytes a second, or as fast as it can.
#include "../support/app_fixture.h"
#include "platform/file_system.h"
#include "platform/network.h"
#include "update/ftp_manager.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace driftscope;

namespace {

// Logs anyone in, says every file has 42 bytes and sends it without end, one byte at a time
// a few times a second (trickle) or in large pieces as fast as they are taken, on one
// connection after another until it is destroyed.
class TEndlessFtpServer {
public:
    // WSAStartup's result is recorded so the destructor calls WSACleanup only after a successful
    // start. The worker thread starts only when a listening socket exists, so when Listening() is
    // false no thread runs and the test stops at its assertion.
    explicit TEndlessFtpServer(bool trickle) : trickle_(trickle) {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        // Listen stores the port the system picked in port_ before the thread starts, so Host() is
        // right as soon as the constructor returns.
        listener_ = Listen(port_);
        if (listener_ != INVALID_SOCKET) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~TEndlessFtpServer() {
        // Set before the sockets close, so when a blocked call fails in Serve or Flow, the loop
        // sees the flag and ends instead of accepting again or sending on.
        stopping_ = true;
        {
            // Closing the sockets ends every wait of the server's thread.
            const std::lock_guard<std::mutex> lock(mutex_);
            // open_ holds every socket made through Track: the listener, each control and data
            // connection and each passive listener. The mutex is needed because the server thread
            // adds to open_ while this loop runs.
            for (const SOCKET s : open_) {
                closesocket(s);
            }
        }
        if (thread_.joinable()) {
            // Joined only after the closes, since until then the thread may wait in accept or recv
            // forever, or send without end.
            thread_.join();
        }
        if (started_) {
            // Comes after the join, so no socket call from the server thread can follow the
            // cleanup.
            WSACleanup();
        }
    }
    TEndlessFtpServer(const TEndlessFtpServer&) = delete;
    TEndlessFtpServer& operator=(const TEndlessFtpServer&) = delete;

    bool Listening() const { return listener_ != INVALID_SOCKET; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // The zeroed address leaves port 0, so bind takes any free loopback port and getsockname reads
    // back which one. On any failed step it returns INVALID_SOCKET and leaves port untouched.
    SOCKET Listen(unsigned short& port) {
        // Tracked before the checks, so a socket whose bind or listen fails is still closed by the
        // destructor.
        const SOCKET s = Track(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (s == INVALID_SOCKET ||
            bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(s, 4) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return INVALID_SOCKET;
        }
        port = ntohs(address.sin_port);
        return s;
    }
    // Passes INVALID_SOCKET through untracked, so callers can wrap socket() or accept() and test
    // the result in one line.
    SOCKET Track(SOCKET s) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (s != INVALID_SOCKET) {
            open_.push_back(s);
        }
        return s;
    }
    // A single send call; a partial send and SOCKET_ERROR both count as failure, which ends Flow
    // and the session.
    static bool Send(SOCKET s, const std::string& text) {
        return send(s, text.data(), static_cast<int>(text.size()), 0) ==
               static_cast<int>(text.size());
    }

    void Serve() {
        while (!stopping_) {
            // One client at a time: the next connection is accepted only after the previous
            // session returns. An accept that fails because the listener was closed ends the
            // thread.
            const SOCKET control = Track(accept(listener_, nullptr, nullptr));
            if (control == INVALID_SOCKET) {
                return;
            }
            Session(control);
        }
    }

    // Bytes are collected in pending because a command may arrive split over several recv calls,
    // or several may come in one; each complete CRLF-ended line is answered in order.
    void Session(SOCKET control) {
        SOCKET passive = INVALID_SOCKET;
        std::string pending;
        if (!Send(control, "220 ready\r\n")) {
            return;
        }
        char buffer[512];
        // recv gives 0 when the client closes and a negative value on an error, including the
        // destructor's close; both end the session.
        for (int got; (got = recv(control, buffer, sizeof buffer, 0)) > 0;) {
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                // Only the word before the first space or CR counts, so "retr some\\file.dat"
                // becomes RETR and every file name gets the same answers.
                std::string command = pending.substr(0, pending.find_first_of(" \r"));
                pending.erase(0, end + 2);
                for (char& c : command) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                std::string reply;
                if (command == "PASV") {
                    unsigned short port = 0;
                    passive = Listen(port);
                    // The port goes out as its high and low byte: 50000 is sent as 195,80, since
                    // 195 * 256 + 80 = 50000.
                    reply = "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) +
                            "," + std::to_string(port % 256) + ")";
                } else if (command == "RETR" && passive != INVALID_SOCKET) {
                    // Without an earlier PASV this branch is skipped and RETR gets the 502 reply
                    // below; accept waits for the client's data connection on the passive port.
                    const SOCKET data = Track(accept(passive, nullptr, nullptr));
                    if (!Send(control, "150 Sending\r\n")) {
                        return;
                    }
                    // Returns only when a send fails, which happens when the client drops the data
                    // connection, or when the server is stopping.
                    Flow(data);
                    // The client went away from the data connection; the session goes on.
                    reply = "426 Transfer aborted";
                } else if (command == "QUIT") {
                    // Returning hands control back to Serve, which then waits for the next
                    // connection.
                    Send(control, "221 Goodbye\r\n");
                    return;
                } else {
                    reply = command == "USER"   ? "331 Password required"
                            : command == "PASS" ? "230 Logged in"
                            : command == "PWD"  ? "257 \"/\""
                            : command == "CWD"  ? "250 Folder entered"
                            : command == "TYPE" ? "200 Type set"
                            : command == "SIZE" ? "213 42"
                                                : "502 Not implemented";
                }
                if (!Send(control, reply + "\r\n")) {
                    return;
                }
            }
        }
    }

    // Sends until the client stops taking.
    void Flow(SOCKET data) {
        // Trickle mode sends one byte every 250 ms, four bytes a second; otherwise it sends
        // 65536-byte pieces with no pause.
        const std::string piece(trickle_ ? 1 : 65536, '0');
        while (!stopping_ && Send(data, piece)) {
            if (trickle_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        }
    }

    bool trickle_;
    bool started_ = false;
    // Written once by Listen in the constructor, before the thread starts.
    unsigned short port_ = 0;
    SOCKET listener_ = INVALID_SOCKET;
    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> stopping_{false};
    // Guards open_, which both threads touch.
    std::mutex mutex_;
    std::vector<SOCKET> open_;
    std::thread thread_;
};

// Puts the system file system and network into the services, so the FTP manager talks over real
// sockets and writes under dir_.
class Win32NetworkTest : public test_support::TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        // Set before Install() so that the installed services hold the system implementations.
        adjust = [this](TServices& s) {
            s.fileSystem = realFiles.get();
            s.network = realNetwork.get();
        };
        Install();
    }
    std::string LocalFile() const { return (dir_ / "download" / "version.dat").string(); }

    // Made with the fixture object, so both exist before SetUp hands out their pointers and live
    // until the test ends.
    std::unique_ptr<IFileSystem> realFiles = CreateSystemFileSystem();
    std::unique_ptr<INetwork> realNetwork = CreateSystemNetwork();
};

} // namespace

// With the trickle server, the 1 s limit comes long before 1 MiB arrives at four bytes a second.
// With the fast server, the 65536-byte limit is passed after little more than one piece, well
// within 60 s.
TEST_F(Win32NetworkTest, ADownloadEndsAtItsLimitsHoweverTheServerSends) {
    struct Case {
        bool trickle;
        TDownloadLimits limits;
        const char* error;
    };
    const Case cases[] = {
        {true, {std::chrono::seconds(1), 1 << 20}, "was given up after 1 s."},
        {false, {std::chrono::seconds(60), 64 * 1024}, "is too large (more than 65536 bytes)."},
    };
    for (const Case& c : cases) {
        // Built inside the loop so each case gets a fresh server; its destructor closes the
        // sockets and joins the thread before the next case.
        const TEndlessFtpServer server(c.trickle);
        ASSERT_TRUE(server.Listening());
        // Cleared so the count below holds only this case's errors.
        ui.errors.clear();
        TFtpManager ftp(c.limits);
        EXPECT_FALSE(ftp.DownloadFile(server.Host(), "Driftscope", nullptr, LocalFile(),
                                      "onlinestorage\\versionInformation.dat", "secret"))
            << c.error;
        // Each failed download reports exactly one error, naming the limit that ended it.
        ASSERT_EQ(ui.errors.size(), 1u) << c.error;
        EXPECT_NE(ui.errors[0].message.find(c.error), std::string::npos) << ui.errors[0].message;
    }
}
