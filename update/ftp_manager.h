#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace driftscope {

class TProgress;
class TProgressAction;

// What one download accepts of a server. The connect and response timeouts of the FTP client
// bound each silent wait; these bound a server that keeps sending, too slowly or too much.
struct TDownloadLimits {
    // The whole download, from connecting to the last byte.
    std::chrono::seconds deadline{60};
    // The largest file: the server's files are small, and a server that sends more is not
    // trusted with the disk.
    std::int64_t largestFile = 1 << 20;
};

// One download from an FTP server, with its progress row. Lives for one download.
class TFtpManager {
public:
    explicit TFtpManager(TDownloadLimits limits = {}) : limits_(limits) {}

    // True when the file was downloaded. Empty arguments fail without a message; a local file
    // that cannot be replaced or a folder that cannot be made is told as a warning; a
    // connection, login, folder or transfer error goes to the error handler. The connection
    // is closed on every path. A transfer the user cancelled fails without an error; one past
    // the limits fails with an error that says which.
    bool DownloadFile(const std::string& host, const std::string& userName, TProgress* progress,
                      const std::string& localFile, const std::string& remotePath,
                      const std::string& password);
    bool Cancelled() const { return cancelled_; }

private:
    TDownloadLimits limits_;
    TProgress* progress_ = nullptr;
    TProgressAction* row_ = nullptr;
    std::int64_t total_ = 0;
    bool cancelled_ = false;
};

} // namespace driftscope
