#pragma once

#include "base/user_interface.h"

#include <cstdint>
#include <string>
#include <string_view>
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
    // "[" + the title in upper case + "]".
    static std::string Heading(std::string_view title);
    // The lines joined with CR LF, as mails carry them.
    static std::string JoinLines(const std::vector<std::string>& lines);
    // The mail to the maker about a message: title + ":" + the header in upper case, and the
    // message with the sections.
    static std::string MessageMailSubject(TMsgKind kind);
    static std::string MessageMailBody(std::string_view text, TMsgKind kind);
    // The report the error window copies and mails: the error's fields and the sections; its
    // mail's subject is title + ":" + "ERROR".
    static std::string ErrorReportText(const TErrorReport& report);
    static std::string ErrorMailSubject();
};

} // namespace driftscope
