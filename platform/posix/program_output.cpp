/*
 * Runs a program found on PATH with posix_spawnp, sends its standard output into a pipe and its
 * standard error to /dev/null, and collects everything it writes.
 */
#include "platform/posix/program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace driftscope {

std::string ProgramOutput(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return {};
    }
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child after exec. The dup2 copy on standard output
    // is not close-on-exec, so only that copy survives in the child.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read sees end of file once the child is done;
    // without this the loop would never end.
    close(pipeEnds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Output from a program killed by a signal, or one that ends with a non-zero status, is
        // thrown away.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            output.clear();
        }
    }
    close(pipeEnds[0]);
    return output;
}

} // namespace driftscope
