#pragma once

#include "platform/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace driftscope {

// The few FTP steps the update check needs: binary transfers, one working folder, the size of
// a file and its retrieval into a local file.
class IFtpClient {
public:
    virtual ~IFtpClient() = default;
    // How long a server may stay silent before a step gives up.
    virtual void SetTimeout(std::chrono::seconds timeout) = 0;
    // Connects and logs in. The host may carry a port ("host:2121").
    virtual TError Connect(const std::string& host, const std::string& user,
                           const std::string& password) = 0;
    // Enters one subfolder of the working folder.
    virtual TError ChangeDirectory(const std::string& folder) = 0;
    virtual TResult<std::int64_t> FileSize(const std::string& name) = 0;
    // Writes the file into a local file; the callback hears the bytes received so far and
    // stops the transfer by answering false.
    virtual TError Retrieve(const std::string& name, const std::filesystem::path& localFile,
                            const std::function<bool(std::int64_t)>& received) = 0;
    virtual bool Connected() const = 0;
    virtual void Disconnect() = 0;
};

} // namespace driftscope
