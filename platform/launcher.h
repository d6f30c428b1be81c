#pragma once

#include "platform/result.h"

#include <memory>
#include <string>
#include <vector>

namespace driftscope {

struct TMailMessage {
    std::string subject;
    std::string body;
    std::string toAddress;
    std::string toName;
    std::vector<std::string> attachments;
};

// A program started without waiting for it.
class IStartedProgram {
public:
    virtual ~IStartedProgram() = default;
    // Whether the program has ended; never waits.
    virtual bool HasEnded() = 0;
};

// Starting programs, opening files and folders, and mail. Programs are started with an
// argument vector, never through a shell command string.
class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Starts a program; with wait, gives its exit code when it ends.
    virtual TResult<int> Run(const std::vector<std::string>& arguments, bool wait,
                             const std::string& workingFolder) = 0;
    // Starts a program (its window maximised where the system can say so) and hands back
    // the running program, to be asked whether it has ended.
    virtual TResult<std::unique_ptr<IStartedProgram>>
    Start(const std::vector<std::string>& arguments, const std::string& workingFolder,
          bool maximized) = 0;
    // Opens a file, folder or address with the desktop's default program.
    virtual TError Open(const std::string& target) = 0;
    // Shows the desktop's properties of a file or folder.
    virtual TError ShowProperties(const std::string& path) = 0;
    // Hands a message to the desktop's mail composer, which the user sends.
    virtual TError ComposeMail(const TMailMessage& message) = 0;
    // Whether a program can be started: a path names an executable file, a bare name is
    // found on the search path. Systems that only learn it by starting answer true.
    virtual bool IsInstalled(const std::string& program) {
        (void)program;
        return true;
    }
};

std::unique_ptr<ILauncher> CreateSystemLauncher();

} // namespace driftscope
