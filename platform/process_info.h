#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace driftscope {

// Facts about the running program itself.
class TProcessInfo {
public:
    // The working-set (resident) size of this process in KB, 0 when it cannot be read.
    static std::int64_t WorkingSetKB();
    // Full path of the program file; empty when it cannot be found.
    static std::filesystem::path ProgramFile();
    // True when the user holds administrator rights (Linux: root, or a member of the sudo,
    // wheel or admin group).
    static bool IsAdministrator();
    // True when nothing is closed to the program (Linux: it runs as root; Windows: as an
    // administrator).
    static bool HasFullRights();
    // What the collections leave out without full rights, and why, as told once at
    // start-up; empty where the system has nothing of the kind to tell (Windows asks
    // instead whether to go on without administrator rights).
    static std::string LimitsWithoutFullRights();
    // The exit status the system can carry for a count: Linux keeps 8 bits, so counts
    // above 255 become 255 rather than wrapping round to a false "no error".
    static int ExitStatus(long long count);
    // The system's text for the last error of this thread.
    static std::string LastErrorText();
    static std::uint32_t CurrentProcessId();
    // The program's arguments without its name, as UTF-8 texts (Windows hands main() its
    // arguments in the ANSI code page, so they are read from the wide command line there).
    static std::vector<std::string> Arguments(int argc, char** argv);
    // Whether a process of this id runs (one the user may not signal still counts).
    static bool IsRunning(std::uint32_t processId);
};

} // namespace driftscope
