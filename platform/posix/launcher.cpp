/*
 * Starts external programs with posix_spawnp, either waiting for their exit code or handing back
 * an object that polls for it later, and uses xdg-open, xdg-email and a D-Bus call to the file
 * manager to open targets, compose mail and show file properties. Spawn builds the argument vector
 * and working folder for every start; Run blocks in waitpid at once, while Start leaves that to
 * HasEnded. IsInstalled searches PATH for an executable before xdg-email is started.
 */
#include "platform/launcher.h"

#include "values/percent_encoding.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

// Passed to posix_spawnp so each child gets this process's environment.
extern char** environ;

namespace driftscope {
namespace {

// file:// address of a path, reserved characters escaped.
std::string FileUri(const std::string& path) {
    return "file://" +
           TPercentEncoding::Encoded(std::filesystem::absolute(path).string(), TUrlPart::Path);
}

// Starts a program from its argument vector in a folder; the error names the program.
TError Spawn(const std::vector<std::string>& arguments, const std::string& workingFolder,
             pid_t& pid) {
    if (arguments.empty()) {
        return {TStatus::Failed, "No program to start"};
    }
    std::vector<char*> argv;
    // argv points into the strings of arguments, which outlive the spawn call; the const_cast only
    // fits posix_spawnp's char* parameter.
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) {
        // The child changes folder before exec, so this process's working folder stays as it is;
        // the result of adding the action is not checked.
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    // posix_spawnp searches PATH when argv[0] has no slash; an ENOENT result becomes NotFound.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return {rc == ENOENT ? TStatus::NotFound : TStatus::Failed,
                arguments[0] + ": " + std::strerror(rc)};
    }
    return {};
}

class TPosixStartedProgram final : public IStartedProgram {
public:
    explicit TPosixStartedProgram(pid_t pid) : pid_(pid) {}
    bool HasEnded() override {
        if (!ended_) {
            int status = 0;
            pid_t rc = 0;
            // WNOHANG returns 0 while the child runs; EINTR is retried.
            while ((rc = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
            }
            // Gone (or no longer ours to ask about) counts as ended.
            ended_ = rc != 0;
            if (rc == pid_) {
                // Once ended_ is set waitpid is not called again, since a reaped child cannot be
                // asked twice; death by a signal gives -1, and if waitpid failed the code stays 0.
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return ended_;
    }
    int ExitCode() override { return exitCode_; }

private:
    pid_t pid_;
    bool ended_ = false;
    int exitCode_ = 0;
};

class TPosixLauncher final : public ILauncher {
public:
    TResult<int> Run(const std::vector<std::string>& arguments, bool wait,
                     const std::string& workingFolder) override {
        using R = TResult<int>;
        pid_t pid = 0;
        if (const TError error = Spawn(arguments, workingFolder, pid); !error.Ok()) {
            return R::Error(error.status, error.message);
        }
        R result;
        if (wait) {
            int status = 0;
            // Blocks until the child ends, retrying on EINTR.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.value = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // An exit status of 127 is reported as NotFound, so a program that exits with 127
            // itself is reported the same way.
            if (result.value == 127) {
                return R::Error(TStatus::NotFound, arguments[0] + ": not found");
            }
        }
        return result;
    }

    TResult<std::unique_ptr<IStartedProgram>> Start(const std::vector<std::string>& arguments,
                                                    const std::string& workingFolder,
                                                    bool) override {
        using R = TResult<std::unique_ptr<IStartedProgram>>;
        pid_t pid = 0;
        if (const TError error = Spawn(arguments, workingFolder, pid); !error.Ok()) {
            return R::Error(error.status, error.message);
        }
        R result;
        result.value = std::make_unique<TPosixStartedProgram>(pid);
        return result;
    }

    bool IsInstalled(const std::string& program) override {
        if (program.empty()) {
            return false;
        }
        if (program.find('/') != std::string::npos) {
            // A name with a slash is checked as given, not searched for.
            return access(program.c_str(), X_OK) == 0;
        }
        const char* path = std::getenv("PATH");
        // Without a PATH variable a fixed list of folders is searched.
        std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
        while (true) {
            const std::size_t colon = rest.find(':');
            const std::string folder(rest.substr(0, colon));
            // An empty PATH entry stands for the current folder, e.g. "/bin::/usr/bin" tries
            // "/bin", ".", then "/usr/bin".
            const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) {
                return true;
            }
            if (colon == std::string_view::npos) {
                return false;
            }
            rest.remove_prefix(colon + 1);
        }
    }

    TError Open(const std::string& target) override {
        // Not waited for: only a failure to start is reported, not how xdg-open ends.
        const auto r = Run({"xdg-open", target}, false, {});
        return {r.status, r.message};
    }

    TStarted StartOpen(const std::string& target) override {
        return Start({"xdg-open", target}, {}, false);
    }

    TError ShowProperties(const std::string& path) override {
        // Waited for, so the exit status of dbus-send can tell whether the file manager took the
        // call.
        const auto r = Run({"dbus-send", "--session", "--dest=org.freedesktop.FileManager1",
                            "--type=method_call", "/org/freedesktop/FileManager1",
                            "org.freedesktop.FileManager1.ShowItemProperties",
                            "array:string:" + FileUri(path), "string:"},
                           true, {});
        // A start that worked but an exit status other than 0 is a failure; start errors pass
        // through as they are.
        if (r.Ok() && r.value != 0) {
            return {TStatus::Failed, "The file manager cannot show the properties of " + path};
        }
        return {r.status, r.message};
    }

    TStarted ComposeMail(const TMailMessage& m) override {
        // The composer can take long to come up (or wait for the user), so it is not waited
        // for: how it ended is asked later.
        if (!IsInstalled("xdg-email")) {
            // Checked first so a missing tool gives a clear NotFound rather than a spawn failure.
            return TStarted::Error(TStatus::NotFound, "xdg-email: not installed");
        }
        std::vector<std::string> args{"xdg-email", "--utf8"};
        if (!m.subject.empty()) {
            args.insert(args.end(), {"--subject", m.subject});
        }
        if (!m.body.empty()) {
            args.insert(args.end(), {"--body", m.body});
        }
        for (const std::string& a : m.attachments) {
            args.insert(args.end(), {"--attach", a});
        }
        if (!m.toAddress.empty()) {
            // The address goes last, as a plain argument after the options.
            args.push_back(m.toAddress);
        }
        return Start(args, {}, false);
    }
};

} // namespace

std::unique_ptr<ILauncher> CreateSystemLauncher() {
    return std::make_unique<TPosixLauncher>();
}

} // namespace driftscope
