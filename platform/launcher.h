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
    // How it ended, once it has: its exit code (-1 when it was killed), 0 where the system
    // cannot tell.
    virtual int ExitCode() { return 0; }
};

// The exit code of the desktop's helpers (opener, mail) that found no program for the job.
inline constexpr int kNoProgramExitCode = 3;

// A hand-over that may still be under way: the program doing it, to be asked later how it
// ended, or none when it was done at once.
using TStarted = TResult<std::unique_ptr<IStartedProgram>>;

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
    // Opens as `Open` does, handing back the program that does it where that runs on its
    // own (the desktop's opener), so that its failure can be told when it ends.
    virtual TStarted StartOpen(const std::string& target) {
        const TError error = Open(target);
        return TStarted{error.status, nullptr, error.message};
    }
    // Shows the desktop's properties of a file or folder.
    virtual TError ShowProperties(const std::string& path) = 0;
    // Hands a message to the desktop's mail composer, which the user sends, without waiting
    // for the composer: where it is a program of its own it comes back to be asked later how
    // it ended. NotFound when the system has no mail program.
    virtual TStarted ComposeMail(const TMailMessage& message) = 0;
    // Whether a program can be started: a path names an executable file, a bare name is
    // found on the search path. Systems that only learn it by starting answer true.
    virtual bool IsInstalled(const std::string& program) {
        (void)program;
        return true;
    }
};

std::unique_ptr<ILauncher> CreateSystemLauncher();

} // namespace driftscope
