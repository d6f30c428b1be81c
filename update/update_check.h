#pragma once

#include "update/ftp_manager.h"

#include <string>

namespace driftscope {

class TProgress;

// The server the update check asks, with its account: the maker's by default.
struct TUpdateServer {
    // The settings value (under the settings key) that names another host, such as a
    // company's mirror: "host" or "host:port".
    static constexpr const char* kHostValue = "updateHost";

    std::string host;
    std::string userName;
    std::string encodedPassword;
    std::string remotePath; // folders separated by "\"
    TDownloadLimits limits;
    static TUpdateServer Maker();
    // The maker's server at the host the settings name, when they name one. A value that
    // cannot be read is told and leaves no host: the check then fails rather than ask a
    // server the settings did not name.
    static TUpdateServer Configured();
};

enum class TUpdateAnswer { Newer, NotNewer, Failed };

class TUpdateCheck {
public:
    // Whether the server publishes a newer version than the running one. The version text
    // then holds the published version, otherwise the running one (with the beta mark).
    static bool CheckForNewVersion(std::string& versionText, TProgress* progress,
                                   const TUpdateServer& server = TUpdateServer::Configured());
    // The same, telling a failure (download, unreadable version file, Cancel) apart from an
    // answer. The version file goes into a fresh folder only this user can write and is
    // removed with it afterwards.
    static TUpdateAnswer AskServer(std::string& versionText, TProgress* progress,
                                   const TUpdateServer& server);
    // The whole check the user sees: the question (unless silent), the connection test, the
    // download with its progress rows, and the answer. A failed check says only what failed:
    // it never claims that the running version is the newest. `visit` is set when the user
    // asked to visit the home page, which the caller opens with a browser it watches.
    static TUpdateAnswer CheckForUpdate(bool silent, TProgress* progress,
                                        const TUpdateServer& server = TUpdateServer::Configured(),
                                        bool* visit = nullptr);
    // Its steps, for a window that shows its progress window only around the download: the
    // question (unless silent) and the connection test; then, after AskServer, the answer,
    // true when the user asked to visit the home page.
    static bool MayProceed(bool silent);
    [[nodiscard]] static bool TellAnswer(TUpdateAnswer answer, const std::string& version,
                                         bool silent);
};

} // namespace driftscope
