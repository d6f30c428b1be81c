/*
 * Runs the update check: asks the user and tests the connection, downloads the published version
 * file by FTP into a private temporary folder, decodes it and compares it with the running
 * version, then reports the answer in dialogs. CheckForUpdate calls MayProceed, AskServer and
 * TellAnswer in that order, and callers that show progress only around the download call the same
 * three in that order. A TDownloadFolder lives for exactly one AskServer call, so the downloaded
 * file is removed on every return path.
 */
#include "update/update_check.h"

#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/launcher.h"
#include "platform/network.h"
#include "platform/registry_key.h"
#include "update/ftp_manager.h"
#include "update/version_code.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace driftscope {
namespace {

void Warn(const std::string& text) {
    TMessageDialog::ShowMessageDialog(text, TMsgKind::Warning, mbOK, mrOk);
}

// The private folder of one check, removed with whatever it holds when the check ends.
class TDownloadFolder {
public:
    // An empty path from CreatePrivateFolder means failure. It is warned about here and reported
    // through Made, so AskServer returns Failed before downloading.
    TDownloadFolder() {
        const std::string temp = TSystemLocations::TempFolder();
        folder_ = CreatePrivateFolder(TFilePaths::ToPath(temp), "driftscope-update-");
        if (folder_.empty()) {
            Warn("Cannot create folder: " + temp);
        }
    }
    // Copying is deleted because each copy's destructor would remove the same folder.
    TDownloadFolder(const TDownloadFolder&) = delete;
    TDownloadFolder& operator=(const TDownloadFolder&) = delete;
    ~TDownloadFolder() {
        if (folder_.empty()) {
            return;
        }
        // The error_code overload of remove_all does not throw, which keeps the destructor free of
        // exceptions; a failure is only warned about.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (ec) {
            Warn("Unable to delete file " + File() + ".");
        }
    }
    bool Made() const { return !folder_.empty(); }
    std::string File() const { return TFilePaths::ToText(folder_ / "versionInformation.dat"); }

private:
    std::filesystem::path folder_;
};

} // namespace

TUpdateServer TUpdateServer::Maker() {
    return {TMaker::kUpdateHost,
            Services().title,
            TMaker::kEncodedUpdatePassword,
            TMaker::kVersionFile,
            {}};
}

// Only the host can differ from Maker's. With no registry service the maker's server comes back
// unchanged.
TUpdateServer TUpdateServer::Configured() {
    TUpdateServer server = Maker();
    IRegistry* registry = Services().registry;
    if (registry == nullptr) {
        return server;
    }
    try {
        const auto key =
            TRegistryKey::Open(*registry, TRootKey::CurrentUser, Services().SettingsPath(), false);
        // A key that cannot be opened, or that lacks the value, leaves the maker's host.
        if (key && key->ValueExists(kHostValue)) {
            // An empty value names no host: the maker's stays.
            if (const std::string host(TTextUtilities::Trim(key->ReadString(kHostValue)));
                !host.empty()) {
                server.host = host;
            }
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        server.host.clear();
    }
    return server;
}

TUpdateAnswer TUpdateCheck::AskServer(std::string& versionText, TProgress* progress,
                                      const TUpdateServer& server) {
    // Set first so that on Failed and NotNewer the text holds the running version, which
    // TellAnswer then shows.
    versionText = TConfiguration::VersionText(true);
    const TDownloadFolder folder;
    if (!folder.Made()) {
        return TUpdateAnswer::Failed;
    }
    TFtpManager ftp(server.limits);
    if (!ftp.DownloadFile(server.host, server.userName, progress, folder.File(), server.remotePath,
                          TVersionCode::DecodeText(server.encodedPassword))) {
        return TUpdateAnswer::Failed;
    }
    const TResult<std::string> content = Services().Files().ReadFile(folder.File());
    if (!content.Ok()) {
        Warn(content.message);
        return TUpdateAnswer::Failed;
    }
    bool decoded = false;
    // JoinLines drops a final line break, so one line of groups ending in "\r\n" decodes as that
    // line alone.
    const std::string published =
        TVersionCode::DecodeText(TVersionCode::JoinLines(content.value), decoded);
    // DecodeText has already shown the invalid-decryption dialog.
    if (!decoded) {
        return TUpdateAnswer::Failed; // already told
    }
    // A text of another shape is told as well, so that a failed check never passes in silence.
    if (std::count(published.begin(), published.end(), '.') != 2) {
        TExceptionHandler::HandleException(std::runtime_error(
            "The published version \"" + published + "\" is not a version number."));
        return TUpdateAnswer::Failed;
    }
    const std::optional<TVersionNumber> number = TVersionNumbers::Parse(published);
    if (!number) {
        return TUpdateAnswer::Failed;
    }
    // The defaulted comparison orders by major, then minor, then release, so 2.10.0 is newer than
    // 2.9.5. An equal version gives NotNewer.
    if (*number > TVersionNumbers::Running()) {
        versionText = published;
        return TUpdateAnswer::Newer;
    }
    return TUpdateAnswer::NotNewer;
}

bool TUpdateCheck::CheckForNewVersion(std::string& versionText, TProgress* progress,
                                      const TUpdateServer& server) {
    return AskServer(versionText, progress, server) == TUpdateAnswer::Newer;
}

bool TUpdateCheck::MayProceed(bool silent) {
    // Silent skips the question; otherwise any answer but Yes ends the check. The connection test
    // below runs, and warns, even when silent.
    if (!silent &&
        TMessageDialog::ShowMessageDialog(
            "This action will determine if an updated version of " + Services().title +
                " is available.  An internet connection is required for this action.  Do you "
                "wish to proceed?",
            TMsgKind::Confirmation, mbYes | mbNo, mrYes, 5) != mrYes) {
        return false;
    }
    if (!Services().Network().IsOnline()) {
        Warn("No connection to the Internet is currently available.");
        return false;
    }
    return true;
}

bool TUpdateCheck::TellAnswer(TUpdateAnswer answer, const std::string& version, bool silent) {
    const std::string& title = Services().title;
    // A newer version is announced even when silent, and the user's Yes or No becomes the return
    // value. Failed shows nothing here.
    if (answer == TUpdateAnswer::Newer) {
        const std::string home = TMaker::kHomePage;
        return TMessageDialog::ShowMessageDialog(
                   "An updated version (v" + version + ") of " + title + " is available at " +
                       home + ".\r\n\r\nWould you like to visit " + home +
                       " to download and install the latest version?",
                   TMsgKind::Confirmation, mbYes | mbNo, mrYes) == mrYes;
    }
    if (answer == TUpdateAnswer::NotNewer && !silent) {
        TMessageDialog::ShowMessageDialog("You are currently running the most updated version of " +
                                              title + ": " + version + ".",
                                          TMsgKind::Information, mbOK, mrOk);
    }
    return false;
}

TUpdateAnswer TUpdateCheck::CheckForUpdate(bool silent, TProgress* progress,
                                           const TUpdateServer& server, bool* visit) {
    // On a refusal or a missing connection, Failed comes back and visit is left unwritten.
    if (!MayProceed(silent)) {
        return TUpdateAnswer::Failed;
    }
    std::string version;
    const TUpdateAnswer answer = AskServer(version, progress, server);
    const bool wanted = TellAnswer(answer, version, silent);
    if (visit != nullptr) {
        *visit = wanted;
    }
    return answer;
}

} // namespace driftscope
