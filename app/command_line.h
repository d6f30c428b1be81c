#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class TMainModel;

// The unattended run: "/b:item" creates baselines, "/c:item" compares with the latest
// baseline and writes a report; item is an id, 0 for all, or a name. Switches "/html",
// "/xls" and "/diffAsErrors".
class TCommandLine {
public:
    static constexpr int kFailedRun = 2147483647;

    static bool IsKnownSwitch(std::string_view text);
    // Every character a digit or "-" (so the empty text too).
    static bool IsNumberText(std::string_view text);

    // One command argument taken apart: "/b:Processes" gives 'b', "Processes", -1.
    struct TArgument {
        bool wellFormed = false; // a "/" before a ":"
        char letter = '\0';      // the command's first letter
        std::string target;      // what follows the ":"
        int number = -1;         // the target as an id; -1 for a name
        // False for a number text that is no valid integer ("", "1-2", "99999999999"): the
        // argument is invalid, as one naming no item is.
        bool validNumber = true;
    };
    static TArgument ParseArgument(std::string_view argument);
    // Returns the exit code: the errors (invalid arguments, items without a baseline, items
    // that failed), with "/diffAsErrors" plus the number of differences; kFailedRun when the
    // run broke off on an unexpected error. Each error is logged and, without windows, told
    // on the interface's error stream.
    static int ProcessCommandLine(TMainModel& model, const std::vector<std::string>& arguments);
};

} // namespace driftscope
