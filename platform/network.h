#pragma once

#include "platform/ftp_client.h"

#include <memory>

namespace driftscope {

// What the update check needs of the network: whether the system says it is online, and an
// FTP client for one download.
class INetwork {
public:
    virtual ~INetwork() = default;
    virtual bool IsOnline() = 0;
    virtual std::unique_ptr<IFtpClient> CreateFtpClient() = 0;
};

std::unique_ptr<INetwork> CreateSystemNetwork();

} // namespace driftscope
