/*
 * Downloads one file from an FTP server to a local path while reporting on a progress row.
 * `DownloadFile` checks its arguments, replaces any existing local file and makes its folder. It
 * then connects, walks the remote folders and asks for the file size, refusing early when that
 * size is over the limit. The transfer's callback updates the row and stops the transfer on too
 * much data, on the deadline, or on the user's cancel. `TConnection` disconnects on every exit,
 * and `checkStep` turns a failed step or a passed deadline into an exception that the single catch
 * passes to the handler. The members `progress_`, `row_`, `total_` and `cancelled_` are shared
 * between `DownloadFile` and that callback.
 */
#include "update/ftp_manager.h"

#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/progress.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/network.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace driftscope {
namespace {

// Disconnects on every path out of a download.
class TConnection {
public:
    explicit TConnection(std::unique_ptr<IFtpClient> client) : client_(std::move(client)) {}
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    // Disconnects only if connected, so a failed `Connect` leaves nothing to close.
    ~TConnection() {
        if (client_->Connected()) {
            client_->Disconnect();
        }
    }
    IFtpClient* operator->() const { return client_.get(); }

private:
    std::unique_ptr<IFtpClient> client_;
};

void Check(const TError& error) {
    if (!error.Ok()) {
        throw std::runtime_error(error.message);
    }
}

// Progress rows take an `int`; 3,000,000,000 bytes clamps to 2,147,483,647.
int Clamped(std::int64_t bytes) {
    return static_cast<int>(std::min<std::int64_t>(bytes, INT_MAX));
}

} // namespace

bool TFtpManager::DownloadFile(const std::string& host, const std::string& userName,
                               TProgress* progress, const std::string& localFile,
                               const std::string& remotePath, const std::string& password) {
    progress_ = progress;
    // Reset for each call, so `Cancelled` reports only the last download.
    cancelled_ = false;
    // Arguments made only of whitespace count as empty; a host of "  " fails without a message.
    if (TTextUtilities::Trim(host).empty() || TTextUtilities::Trim(userName).empty() ||
        TTextUtilities::Trim(remotePath).empty() || TTextUtilities::Trim(localFile).empty()) {
        return false;
    }
    IFileSystem& files = Services().Files();
    if (files.FileExists(localFile) && !files.Delete({localFile}, true).Ok()) {
        TMessageDialog::ShowMessageDialog("Unable to delete file " + localFile + ".",
                                          TMsgKind::Warning, mbOK, mrOk);
        return false;
    }
    // A bare file name such as "update.zip" gives an empty folder, and no folder is created.
    const std::string folder = TFilePaths::ToText(TFilePaths::ToPath(localFile).parent_path());
    if (!folder.empty() && !files.FolderExists(folder) && !files.CreateFolders(folder)) {
        TMessageDialog::ShowMessageDialog("Cannot create folder: " + folder, TMsgKind::Warning,
                                          mbOK, mrOk);
        return false;
    }
    // Every later use of `row_` checks it for null.
    row_ = TProgress::AddRow(progress_, "Establishing connection...", 0);
    using TClock = std::chrono::steady_clock;
    // Fixed once; with the default limits the whole download has 60 s from here.
    const TClock::time_point deadline = TClock::now() + limits_.deadline;
    // The client's timeouts end each silent wait; the deadline ends a server that keeps a
    // step alive by sending a little now and then.
    const auto checkStep = [&](const TError& error) {
        // The deadline is tested before the error, so an overrun is reported as such even when the
        // step itself also failed.
        if (TClock::now() >= deadline) {
            throw std::runtime_error("The download of " + remotePath + " from " + host +
                                     " was given up after " +
                                     std::to_string(limits_.deadline.count()) + " s.");
        }
        Check(error);
    };
    try {
        const TConnection client(Services().Network().CreateFtpClient());
        checkStep(client->Connect(host, userName, password));
        // Remote paths separate their folders with "\"; the last part is the file.
        const std::size_t cut = remotePath.rfind('\\');
        const std::string name = cut == std::string::npos ? remotePath : remotePath.substr(cut + 1);
        if (cut != std::string::npos) {
            std::size_t start = 0;
            for (std::size_t end; start <= cut; start = end + 1) {
                end = remotePath.find('\\', start);
                if (end > start) {
                    checkStep(client->ChangeDirectory(remotePath.substr(start, end - start)));
                }
            }
        }
        const TResult<std::int64_t> size = client->FileSize(name);
        checkStep({size.status, size.message});
        total_ = size.value;
        const std::string tooLargeText =
            "The file " + remotePath + " on " + host + " is too large (";
        // A size the server reports over the limit is refused before anything is transferred.
        if (total_ > limits_.largestFile) {
            throw std::runtime_error(tooLargeText + std::to_string(total_) + " bytes).");
        }
        if (row_ != nullptr) {
            row_->SetText("Downloading...");
            // The floor of 1 gives a zero-byte file a nonzero maximum.
            row_->SetMaximum(std::max(1, Clamped(total_)));
        }
        bool tooLarge = false;
        // Returning false stops the transfer. The flags tell a size overrun and a cancel apart; a
        // deadline stop sets neither and is caught by `checkStep` below.
        const TError retrieved =
            client->Retrieve(name, TFilePaths::ToPath(localFile), [&](std::int64_t received) {
                // Whatever the server said of the size: it may send more, or never stop.
                if (received > limits_.largestFile) {
                    tooLarge = true;
                    return false;
                }
                if (TClock::now() >= deadline) {
                    return false;
                }
                if (row_ != nullptr) {
                    row_->SetText("Downloading (" + std::to_string(received) + " of " +
                                  std::to_string(total_) + ") bytes...");
                    row_->SetPosition(Clamped(received));
                }
                if (progress_ != nullptr && progress_->CancelRequested()) {
                    cancelled_ = true;
                    return false;
                }
                return true;
            });
        // A cancel ends without an error; the caller can tell it apart through `Cancelled`.
        if (cancelled_) {
            return false;
        }
        // Only the limit is known here, because the transfer was stopped before it finished.
        if (tooLarge) {
            throw std::runtime_error(tooLargeText + "more than " +
                                     std::to_string(limits_.largestFile) + " bytes).");
        }
        // Because `checkStep` tests the clock first, a transfer stopped by the deadline gets the
        // deadline message rather than the client's error.
        checkStep(retrieved);
        if (row_ != nullptr) {
            row_->SetPosition(Clamped(total_));
        }
        return true;
    } catch (const std::exception& e) {
        TExceptionHandler::HandleException(e);
        return false;
    }
}

} // namespace driftscope
