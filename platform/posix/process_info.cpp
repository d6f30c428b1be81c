/*
 * Answers questions about the running process and the rights it holds on Linux, using /proc, POSIX
 * calls and the group database. Each method stands alone with no shared state. The working set and
 * the program file come from /proc/self, liveness comes from a zero signal, and rights come from
 * the effective user id and the names of the user's groups.
 */
#include "platform/process_info.h"

#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace driftscope {

// Reads the VmRSS line, whose figure /proc gives in kB; stoll skips the blanks after the colon and
// stops at the unit, so "VmRSS:    1234 kB" gives 1234. A missing line or an unreadable figure
// gives 0.
std::int64_t TProcessInfo::WorkingSetKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            try {
                return std::stoll(line.substr(6));
            } catch (const std::exception&) {
                return 0;
            }
        }
    }
    return 0;
}

std::filesystem::path TProcessInfo::ProgramFile() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

// Clamps a count into the exit status range: a negative count gives 255, 300 gives 255 and 7 gives
// 7.
int TProcessInfo::ExitStatus(long long count) {
    return count < 0 ? 255 : static_cast<int>(count > 255 ? 255 : count);
}

// Drops the program name in argv[0]; with argc 0 the range is empty.
std::vector<std::string> TProcessInfo::Arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

std::uint32_t TProcessInfo::CurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

// Signal 0 only tests whether a signal could be delivered. EPERM means the process exists but
// belongs to another user, so it still counts as running.
bool TProcessInfo::IsRunning(std::uint32_t processId) {
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool TProcessInfo::HasFullRights() {
    return geteuid() == 0;
}

std::string TProcessInfo::LimitsWithoutFullRights() {
    return "Driftscope runs without root rights, so some items are incomplete:\r\n\r\n"
           "   Processes and Modules list only your own processes: the programs and libraries "
           "of other users' processes and of the system's services can be read only by "
           "root.\r\n\r\n"
           "   Temp, Program Files and custom folder items name the folders that only "
           "root may read as not read, and their comparisons do not count those files as "
           "removed.\r\n\r\n"
           "The other items are complete. To see everything, start Driftscope as root.";
}

std::string TProcessInfo::LastErrorText() {
    return std::strerror(errno);
}

bool TProcessInfo::IsAdministrator() {
    if (geteuid() == 0) {
        return true;
    }
    // A first call with size 0 returns the number of supplementary groups, which sizes the buffer
    // for the second call.
    const int count = getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (getgroups(count, groups.data()) < 0) {
        return false;
    }
    // Membership in a group named sudo, wheel or admin counts as administrator even without root.
    // Group ids with no database entry are skipped.
    for (const gid_t g : groups) {
        if (const group* entry = getgrgid(g)) {
            for (const char* name : {"sudo", "wheel", "admin"}) {
                if (std::strcmp(entry->gr_name, name) == 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace driftscope
