/*
 * Downloads files over FTP through WinINet and reports whether the system is online. A client
 * holds a session and a connection handle; Connect must succeed before ChangeDirectory, FileSize
 * or Retrieve, which otherwise answer "Not connected.". A timeout set through SetTimeout takes
 * effect at the next Connect. Every WinINet failure goes through Failure, which reads GetLastError
 * at once, maps a few codes to statuses and names the host in the message.
 */
#include "platform/network.h"

#include "platform/file_paths.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <wininet.h>

#include <algorithm>
#include <charconv>

namespace driftscope {
namespace {

struct TInternetCloser {
    void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using TInternetHandle = std::unique_ptr<void, TInternetCloser>;

// WinINet's own text for its errors, which FormatMessage finds only in its module.
std::string InternetErrorText(DWORD error) {
    // This code means the server sent a text reply; the first call only learns its length, the
    // second fetches it.
    if (error == ERROR_INTERNET_EXTENDED_ERROR) {
        DWORD code = 0;
        DWORD length = 0;
        InternetGetLastResponseInfoW(&code, nullptr, &length);
        // One extra character leaves room for the terminator the call writes.
        std::wstring text(length + 1, L'\0');
        if (InternetGetLastResponseInfoW(&code, text.data(), &length) != 0) {
            text.resize(length);
            return win32::Utf8(text);
        }
    }
    wchar_t* buffer = nullptr;
    // The INTERNET error texts live in wininet.dll, so the module handle is given with
    // FORMAT_MESSAGE_FROM_HMODULE.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       GetModuleHandleW(L"wininet.dll"), error, 0,
                       reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The buffer FormatMessage allocated is released with LocalFree on every return; a null buffer
    // is never passed to it.
    const std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(buffer, &LocalFree);
    // Codes wininet.dll has no text for fall back to the system's own table.
    if (length == 0) {
        return win32::ErrorText(error);
    }
    std::string text = win32::Utf8(std::wstring_view(buffer, length));
    // Message texts end in a line break, removed so they join into a one-line error.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

class TWinInetFtpClient final : public IFtpClient {
public:
    void SetTimeout(std::chrono::seconds timeout) override { timeout_ = timeout; }

    TError Connect(const std::string& host, const std::string& user,
                   const std::string& password) override {
        // Reconnecting first drops any earlier connection and session.
        Disconnect();
        host_ = host;
        // The preconfigured type uses the system's proxy settings.
        session_.reset(
            InternetOpenW(L"Driftscope", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
        if (!session_) {
            return Failure();
        }
        // The same value in milliseconds, 20 s giving 20000, goes to connect, receive and send; a
        // failed option is not reported.
        DWORD milliseconds = static_cast<DWORD>(timeout_.count() * 1000);
        for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                                   INTERNET_OPTION_SEND_TIMEOUT}) {
            InternetSetOptionW(session_.get(), option, &milliseconds, sizeof milliseconds);
        }
        // "host:port" names another port than FTP's own.
        std::string name = host;
        INTERNET_PORT port = INTERNET_DEFAULT_FTP_PORT;
        // Only a single colon marks a port: "host:2121" connects to host on 2121, while a name
        // with several colons keeps the default FTP port.
        if (const std::size_t colon = host.rfind(':');
            colon != std::string::npos && host.find(':') == colon) {
            name = host.substr(0, colon);
            const std::string_view digits = std::string_view(host).substr(colon + 1);
            unsigned number = 0;
            // Digits that do not parse leave the number at 0.
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
            port = static_cast<INTERNET_PORT>(number);
        }
        // Passive mode has the client open the data connection.
        connection_.reset(InternetConnectW(session_.get(), win32::Wide(name).c_str(), port,
                                           win32::Wide(user).c_str(), win32::Wide(password).c_str(),
                                           INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0));
        if (!connection_) {
            // The error is read before Disconnect, since closing handles can change GetLastError.
            const TError e = Failure();
            Disconnect();
            return e;
        }
        return {};
    }

    TError ChangeDirectory(const std::string& folder) override {
        if (!connection_) {
            return {TStatus::Failed, "Not connected."};
        }
        if (FtpSetCurrentDirectoryW(connection_.get(), win32::Wide(folder).c_str()) == 0) {
            return Failure();
        }
        return {};
    }

    TResult<std::int64_t> FileSize(const std::string& name) override {
        TInternetHandle file;
        if (const TError e = Open(name, file); !e.Ok()) {
            return TResult<std::int64_t>::Error(e.status, e.message);
        }
        DWORD high = 0;
        // A file opened for reading is the handle WinINet asks for a size; it closes when FileSize
        // returns.
        const DWORD low = FtpGetFileSize(file.get(), &high);
        // INVALID_FILE_SIZE is also a valid low word, as for 0x1FFFFFFFF bytes, so only a set
        // error marks a failure.
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
            return TResult<std::int64_t>::Error(TStatus::Failed,
                                                "The server did not tell the size of " + name);
        }
        return {TStatus::Ok,
                static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low),
                {}};
    }

    TError Retrieve(const std::string& name, const std::filesystem::path& localFile,
                    const std::function<bool(std::int64_t)>& received) override {
        TInternetHandle remote;
        if (const TError e = Open(name, remote); !e.Ok()) {
            return e;
        }
        // The local file is created only once the remote one opened, so a missing remote file
        // leaves nothing behind.
        TFilePtr file = OpenCFile(localFile, "wb");
        if (!file) {
            return {TStatus::Failed, "Cannot write " + TFilePaths::ToText(localFile)};
        }
        std::int64_t total = 0;
        char buffer[16384];
        for (;;) {
            // A read asks only for what has arrived (at least one byte), so that it returns
            // as each piece comes and the callback hears of a server that trickles. Before
            // anything has arrived the question may fail (Wine says "pending"); the one-byte
            // read then waits, and tells a broken connection itself.
            DWORD available = 0;
            if (InternetQueryDataAvailable(remote.get(), &available, 0, 0) == 0) {
                available = 0;
            }
            // Clamped to the buffer: 0 available reads 1 byte, 40000 reads 16384.
            const DWORD wanted = std::clamp<DWORD>(available, 1, sizeof buffer);
            DWORD read = 0;
            if (InternetReadFile(remote.get(), buffer, wanted, &read) == 0) {
                return Failure();
            }
            // A successful read of zero bytes is the end of the file.
            if (read == 0) {
                break;
            }
            if (std::fwrite(buffer, 1, read, file.get()) != read) {
                return {TStatus::Failed, "Cannot write " + TFilePaths::ToText(localFile)};
            }
            total += read;
            // The callback sees the running total; answering false stops the transfer and leaves
            // the partial local file.
            if (received && !received(total)) {
                return {TStatus::Failed, "The transfer was stopped."};
            }
        }
        // Buffered data may fail only on closing, so fclose's result is checked; release keeps
        // TFilePtr from closing it a second time.
        if (std::fclose(file.release()) != 0) {
            return {TStatus::Failed, "Cannot write " + TFilePaths::ToText(localFile)};
        }
        return {};
    }

    bool Connected() const override { return connection_ != nullptr; }

    void Disconnect() override {
        // The connection is closed before the session it was made from.
        connection_.reset();
        session_.reset();
    }

private:
    TError Open(const std::string& name, TInternetHandle& file) {
        if (!connection_) {
            return {TStatus::Failed, "Not connected."};
        }
        // Binary transfer keeps bytes unchanged, and INTERNET_FLAG_RELOAD fetches from the server
        // rather than a cache.
        file.reset(FtpOpenFileW(connection_.get(), win32::Wide(name).c_str(), GENERIC_READ,
                                FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, 0));
        return file ? TError{} : Failure();
    }

    // Must run straight after the failing WinINet call, while GetLastError still holds its code.
    TError Failure() const {
        const DWORD error = GetLastError();
        const std::string text = InternetErrorText(error);
        // The server's own answer: 550 is a file or folder it does not have.
        const TStatus status =
            error == ERROR_INTERNET_LOGIN_FAILURE       ? TStatus::AccessDenied
            : error == ERROR_INTERNET_NAME_NOT_RESOLVED ? TStatus::NotFound
            : error == ERROR_INTERNET_EXTENDED_ERROR && text.find("550") != std::string::npos
                ? TStatus::NotFound
                : TStatus::Failed;
        // The host as given to Connect, port included, names the server in every message.
        return {status, "FTP " + host_ + ": " + text};
    }

    TInternetHandle session_;
    TInternetHandle connection_;
    std::string host_;
    std::chrono::seconds timeout_{20};
};

class TWin32Network final : public INetwork {
public:
    bool IsOnline() override {
        DWORD flags = 0;
        // Reports only the system's connected state; the flags describing the connection are
        // ignored.
        return InternetGetConnectedState(&flags, 0) != 0;
    }

    std::unique_ptr<IFtpClient> CreateFtpClient() override {
        return std::make_unique<TWinInetFtpClient>();
    }
};

} // namespace

std::unique_ptr<INetwork> CreateSystemNetwork() {
    return std::make_unique<TWin32Network>();
}

} // namespace driftscope
