#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace driftscope {

// What error reports and feedback mails say about the program and the machine.
class TDiagnostics {
public:
    static std::string LastErrorText();
    static std::int64_t ApplicationMemoryUsageKB();
    // The diagnostic sections of error reports and feedback mails; each appends lines.
    static void AppendApplicationInformation(std::vector<std::string>& lines);
    static void AppendSystemInformation(std::vector<std::string>& lines);
    static void AppendMemoryInformation(std::vector<std::string>& lines);
    static void AppendCommentsSection(std::vector<std::string>& lines);
};

} // namespace driftscope
