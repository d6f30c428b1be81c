#pragma once

#include <string>
#include <vector>

namespace driftscope {

// Files opened with the desktop's program for them, and mail handed to the user's mail program.
// Neither waits for the program it starts: a failure it reports when it ends is told then.
class TDesktop {
public:
    // Opens a file with the desktop's program for it; failures are told to the user.
    // (`showNormal` is the window's show mode; desktops choose it themselves.)
    static bool OpenFile(const std::string& path, bool showNormal);
    // Hands a message to the user's mail program with its compose window shown; true when
    // handed over. Without a mail program the user is told so and offered the folder that
    // holds the attachment; another failure is told as "MapiSendMail: <name> - <reason>".
    // Without an address the user chooses the recipient.
    static bool SendMail(const std::string& subject, const std::string& body,
                         const std::vector<std::string>& attachments,
                         const std::string& toAddress = {});
    // The one sentence that says there is no mail program, and the offer of the folder
    // when there are attachments.
    static std::string NoMailProgramText(const std::vector<std::string>& attachments,
                                         const std::string& toAddress);
};

} // namespace driftscope
