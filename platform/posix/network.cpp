/*
 * Provides the online check and the FTP client used by the update check. IsOnline takes
 * NetworkManager's connectivity answer when nmcli gives one and otherwise reads the kernel's
 * routing tables and interface states. The FTP client wraps one libcurl easy handle: Connect sets
 * options and logs in with a request that transfers no body, ChangeDirectory and FileSize reuse
 * the handle with URLs built from the host and the stack of folders, and Retrieve writes a file
 * while reporting progress. Connect must come first: the other requests answer "Not connected."
 * while there is no handle, and Retrieve points the write callback at its file only for its own
 * transfer.
 */
#include "platform/network.h"

#include "platform/file_paths.h"
#include "platform/posix/network_text.h"
#include "platform/posix/program_output.h"

#include <curl/curl.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace driftscope {
namespace {

std::string ReadText(const char* file) {
    std::ifstream in(file);
    // A file that cannot be opened gives an empty string, which the parsers treat as holding no
    // routes.
    return in ? std::string{std::istreambuf_iterator<char>(in), {}} : std::string();
}

struct TCurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using TCurlPtr = std::unique_ptr<CURL, TCurlCleanup>;

struct TCurlFree {
    void operator()(char* text) const { curl_free(text); }
};

TStatus StatusOf(CURLcode code) {
    // Every code not listed, timeouts included, becomes Failed.
    switch (code) {
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
        return TStatus::AccessDenied;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return TStatus::NotFound;
    default:
        return TStatus::Failed;
    }
}

// libcurl's FTP: each step is one request on a handle that keeps its connection, so the
// login happens once. Folders and file names are sent one "CWD" per folder.
class TCurlFtpClient final : public IFtpClient {
public:
    TCurlFtpClient() {
        static std::once_flag once;
        // curl_global_init must run once per process before handles are used and is not safe to
        // run concurrently, so the first client built does it through call_once.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    void SetTimeout(std::chrono::seconds timeout) override { timeout_ = timeout; }

    TError Connect(const std::string& host, const std::string& user,
                   const std::string& password) override {
        // Any earlier connection is dropped, and the folder stack is cleared so paths start again
        // at the server's root.
        Disconnect();
        handle_.reset(curl_easy_init());
        if (!handle_) {
            return {TStatus::Failed, "The FTP client could not be created."};
        }
        host_ = host;
        folders_.clear();
        CURL* h = handle_.get();
        // libcurl copies string options, so user and password need not outlive this call.
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        // Keeps libcurl from using signals for its timeouts.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L); // binary
        // One CWD per path part, matching Url, which escapes each folder on its own.
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
        // With the default of 20 s this bounds the connect, each server reply, and any stall in a
        // transfer.
        const long seconds = static_cast<long>(timeout_.count());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        // A transfer that stalls gives up as well: less than one byte a second for that long.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
        // errorText_ lives as long as the handle, so libcurl can write its message there on every
        // request.
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText_);
        Discard(h);
        // The URL is the host and folders ending in "/", with no body asked for, so libcurl logs
        // in and changes folder without transferring a file.
        const TError login = Perform(Url(""), true);
        connected_ = login.Ok();
        return login;
    }

    TError ChangeDirectory(const std::string& folder) override {
        // The folder is pushed first so Url includes it, and popped on failure so the stack keeps
        // matching the last folder that worked.
        folders_.push_back(folder);
        const TError entered = Perform(Url(""), true);
        if (!entered.Ok()) {
            folders_.pop_back();
        }
        return entered;
    }

    TResult<std::int64_t> FileSize(const std::string& name) override {
        // With no body asked for, libcurl asks the server about the file without downloading it.
        const TError asked = Perform(Url(name), true);
        if (!asked.Ok()) {
            return TResult<std::int64_t>::Error(asked.status, asked.message);
        }
        curl_off_t size = -1;
        // The size stays -1 when the server did not give one.
        curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        if (size < 0) {
            return TResult<std::int64_t>::Error(TStatus::Failed,
                                                "The server did not tell the size of " + name);
        }
        return {TStatus::Ok, static_cast<std::int64_t>(size), {}};
    }

    TError Retrieve(const std::string& name, const std::filesystem::path& localFile,
                    const std::function<bool(std::int64_t)>& received) override {
        if (!handle_) {
            return {TStatus::Failed, "Not connected."};
        }
        // The local file is opened before the request, so a file that cannot be written stops
        // before the server is asked.
        TFilePtr file = OpenCFile(localFile, "wb");
        if (!file) {
            return {TStatus::Failed, "Cannot write " + TFilePaths::ToText(localFile)};
        }
        CURL* h = handle_.get();
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TCurlFtpClient::Write);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, file.get());
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TCurlFtpClient::Progress);
        // The address of the caller's function is only valid during this call, which is why
        // progress is switched off again right after Perform.
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &received);
        TError result = Perform(Url(name), false);
        // Progress is turned off and output discarded again so later requests never call into the
        // closed file or the finished callback.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
        Discard(h);
        // fclose flushes the last buffered data; its failure counts only when the transfer itself
        // worked, so a transfer error takes precedence, and release keeps TFilePtr from closing
        // twice.
        if (std::fclose(file.release()) != 0 && result.Ok()) {
            result = {TStatus::Failed, "Cannot write " + TFilePaths::ToText(localFile)};
        }
        return result;
    }

    bool Connected() const override { return connected_; }

    void Disconnect() override {
        handle_.reset(); // closes the connection, saying goodbye to the server
        connected_ = false;
    }

private:
    // What the server says outside a retrieval (the size, the headers libcurl makes of
    // them) is not the program's output.
    static void Discard(CURL* h) {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TCurlFtpClient::Ignore);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    }
    static std::size_t Ignore(char*, std::size_t size, std::size_t count, void*) {
        return size * count;
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* file) {
        // A count shorter than libcurl passed makes it end the transfer with a write error.
        return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
    }

    static int Progress(void* callback, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
        const auto& received = *static_cast<const std::function<bool(std::int64_t)>*>(callback);
        // A nonzero return stops the transfer, which Perform reports as "The transfer was
        // stopped."; an empty function never stops it.
        return !received || received(static_cast<std::int64_t>(now)) ? 0 : 1;
    }

    std::string Escape(const std::string& part) const {
        std::unique_ptr<char, TCurlFree> escaped(
            curl_easy_escape(handle_.get(), part.c_str(), static_cast<int>(part.size())));
        // Each part is escaped on its own, so a "/" inside a folder or file name cannot split the
        // path; an escape failure gives an empty part.
        return escaped ? std::string(escaped.get()) : std::string();
    }

    std::string Url(const std::string& name) const {
        std::string url = "ftp://" + host_ + "/";
        for (const std::string& folder : folders_) {
            url += Escape(folder) + "/";
        }
        return url + Escape(name);
    }

    TError Perform(const std::string& url, bool headersOnly) {
        if (!handle_) {
            return {TStatus::Failed, "Not connected."};
        }
        CURL* h = handle_.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, headersOnly ? 1L : 0L);
        // Cleared so a message left from an earlier request is not reported.
        errorText_[0] = '\0';
        const CURLcode code = curl_easy_perform(h);
        if (code == CURLE_OK) {
            return {};
        }
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            return {TStatus::Failed, "The transfer was stopped."};
        }
        // libcurl's own message is preferred as more specific than the code's generic text.
        std::string message = errorText_[0] != '\0' ? errorText_ : curl_easy_strerror(code);
        return {StatusOf(code), "FTP " + host_ + ": " + message};
    }

    TCurlPtr handle_;
    std::string host_;
    std::vector<std::string> folders_;
    std::chrono::seconds timeout_{20};
    bool connected_ = false;
    char errorText_[CURL_ERROR_SIZE] = {};
};

class TSystemNetwork final : public INetwork {
public:
    // NetworkManager's own answer where it runs; otherwise a default route over an interface
    // other than loopback that is up.
    bool IsOnline() override {
        // No answer (nmcli missing or an unknown word) falls through to the routing tables.
        if (const auto online = TNetworkText::ConnectivityOnline(
                ProgramOutput({"nmcli", "-t", "-f", "CONNECTIVITY", "general"}))) {
            return *online;
        }
        for (const std::string& name : TNetworkText::DefaultRouteInterfaces(
                 ReadText("/proc/net/route"), ReadText("/proc/net/ipv6_route"))) {
            // operstate holds a word and a newline, e.g. "up\n"; the prefix comparisons ignore the
            // newline.
            const std::string state = ReadText(("/sys/class/net/" + name + "/operstate").c_str());
            // Tunnels and some virtual interfaces never say "up" but carry traffic.
            if (state.rfind("up", 0) == 0 || state.rfind("unknown", 0) == 0) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<IFtpClient> CreateFtpClient() override {
        return std::make_unique<TCurlFtpClient>();
    }
};

} // namespace

std::unique_ptr<INetwork> CreateSystemNetwork() {
    return std::make_unique<TSystemNetwork>();
}

} // namespace driftscope
