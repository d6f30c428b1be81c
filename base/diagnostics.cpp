/*
 * Builds the plain-text error reports and feedback mails out of sections of lines. Each Append
 * method pushes a bracketed heading and its "Name: value" lines onto a shared vector.
 * MessageMailBody and ErrorReportText put their own heading first, separate the sections with
 * blank lines and end with the comments section. JoinLines then turns the vector into CR LF text.
 * Facts come from the process information and from the system-facts service, which may be absent.
 */
#include "base/diagnostics.h"

#include "base/configuration.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "platform/file_paths.h"
#include "platform/process_info.h"
#include "platform/system_facts.h"
#include "values/date_time.h"

#include <filesystem>

namespace driftscope {

// Only ASCII a to z are raised; every other byte, including non-ASCII letters, stays as it is, so
// "Memory" gives "[MEMORY]".
std::string TDiagnostics::Heading(std::string_view title) {
    std::string upper(title);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return "[" + upper + "]";
}

std::string TDiagnostics::JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    // The separator goes only between lines, so each empty string in `lines` adds exactly one line
    // break.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines[i];
    }
    return text;
}

std::string TDiagnostics::LastErrorText() {
    return TProcessInfo::LastErrorText();
}

std::int64_t TDiagnostics::ApplicationMemoryUsageKB() {
    return TProcessInfo::WorkingSetKB();
}

void TDiagnostics::AppendApplicationInformation(std::vector<std::string>& lines) {
    const std::filesystem::path program = TProcessInfo::ProgramFile();
    std::string fileDate;
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(program, ec);
    // A date that cannot be read leaves the "File Date:" line with an empty value instead of
    // dropping the line.
    if (!ec) {
        fileDate =
            TDateTimeUtilities::FormatDateTimeText(TDateTimeUtilities::FromFileTime(written));
    }
    lines.push_back(Heading("Application Information"));
    lines.push_back(std::string("Title: ") + kProductName);
    lines.push_back("Version: " + TConfiguration::VersionText(true));
    lines.push_back("File: " + TFilePaths::ToText(program.filename()));
    lines.push_back("File Date: " + fileDate);
}

void TDiagnostics::AppendSystemInformation(std::vector<std::string>& lines) {
    ISystemFacts* facts = Services().system;
    // Calls one ISystemFacts getter through a member pointer, so that with no system-facts service
    // every line below still appears, with an empty value.
    const auto fact = [facts](std::string (ISystemFacts::*get)()) {
        return facts != nullptr ? (facts->*get)() : std::string();
    };
    lines.push_back(Heading("System Information"));
    lines.push_back("Operating System: " + fact(&ISystemFacts::OperatingSystemName));
    lines.push_back("Operating System Version: " + fact(&ISystemFacts::OperatingSystemVersion));
    lines.push_back("Windows Folder: " + fact(&ISystemFacts::WindowsFolder));
    lines.push_back("Windows System Folder: " + fact(&ISystemFacts::SystemFolder));
    lines.push_back("Operating System Build Number: " + fact(&ISystemFacts::BuildNumber));
    lines.push_back("Service Pack: " + fact(&ISystemFacts::ServicePack));
}

void TDiagnostics::AppendMemoryInformation(std::vector<std::string>& lines) {
    ISystemFacts* facts = Services().system;
    lines.push_back(Heading("Memory"));
    lines.push_back("Application Memory Usage (KB): " +
                    std::to_string(TProcessInfo::WorkingSetKB()));
    lines.push_back("Total Physical Memory (KB): " +
                    std::to_string((facts != nullptr ? facts->TotalPhysicalMemory() : 0) >> 10));
}

// One blank line before the heading and two empty strings after it; joined, the text ends "[ADD
// COMMENTS HERE]\r\n\r\n", leaving room for the user's words.
void TDiagnostics::AppendCommentsSection(std::vector<std::string>& lines) {
    lines.emplace_back();
    lines.push_back(Heading("Add comments here"));
    lines.emplace_back();
    lines.emplace_back();
}

std::string TDiagnostics::MessageMailSubject(TMsgKind kind) {
    const std::string heading = Heading(TMessageLayout::HeaderText(kind));
    // Takes Heading's result without its brackets, so a warning gives "<title>:WARNING".
    return Services().title + ":" + heading.substr(1, heading.size() - 2);
}

std::string TDiagnostics::MessageMailBody(std::string_view text, TMsgKind kind) {
    // The trailing empty string makes a blank line between the message and the application
    // section.
    std::vector<std::string> lines{Heading(TMessageLayout::HeaderText(kind)), std::string(text),
                                   ""};
    AppendApplicationInformation(lines);
    lines.emplace_back();
    AppendSystemInformation(lines);
    lines.emplace_back();
    AppendMemoryInformation(lines);
    AppendCommentsSection(lines);
    return JoinLines(lines);
}

std::string TDiagnostics::ErrorReportText(const TErrorReport& report) {
    std::vector<std::string> lines{Heading("Error"), "Message: " + report.message,
                                   "Exception Class: " + report.className,
                                   "Address: " + report.address, ""};
    AppendApplicationInformation(lines);
    lines.emplace_back();
    AppendSystemInformation(lines);
    lines.emplace_back();
    AppendMemoryInformation(lines);
    AppendCommentsSection(lines);
    return JoinLines(lines);
}

std::string TDiagnostics::ErrorMailSubject() {
    return Services().title + ":" + "ERROR";
}

} // namespace driftscope
