#pragma once

#include <string>
#include <vector>

namespace driftscope {

// Files opened with the desktop's program for them, and mail handed to the user's mail program.
class TDesktop {
public:
    // Opens a file with the desktop's program for it; failures are told to the user.
    // (`showNormal` is the window's show mode; desktops choose it themselves.)
    static bool OpenFile(const std::string& path, bool showNormal);
    // Hands a message to the user's mail program with its compose window shown; true when
    // handed over. A failure is told as "MapiSendMail: <name> - <reason>". Without an
    // address the user chooses the recipient.
    static bool SendMail(const std::string& subject, const std::string& body,
                         const std::vector<std::string>& attachments,
                         const std::string& toAddress = {});
};

} // namespace driftscope
