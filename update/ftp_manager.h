#pragma once

#include <cstdint>
#include <string>

namespace driftscope {

class TProgress;
class TProgressAction;

// One download from an FTP server, with its progress row. Lives for one download.
class TFtpManager {
public:
    // True when the file was downloaded. Empty arguments fail without a message; a local file
    // that cannot be replaced or a folder that cannot be made is told as a warning; a
    // connection, login, folder or transfer error goes to the error handler. The connection
    // is closed on every path. A transfer the user cancelled fails without an error.
    bool DownloadFile(const std::string& host, const std::string& userName, TProgress* progress,
                      const std::string& localFile, const std::string& remotePath,
                      const std::string& password);
    bool Cancelled() const { return cancelled_; }

    // The largest file a download accepts: the server's files are small, and a server that
    // sends more is not trusted with the disk.
    static constexpr std::int64_t kLargestFile = 1 << 20;

private:
    TProgress* progress_ = nullptr;
    TProgressAction* row_ = nullptr;
    std::int64_t total_ = 0;
    bool cancelled_ = false;
};

} // namespace driftscope
