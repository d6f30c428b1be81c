/*
 * Checks the line layout of the diagnostics text: the four sections append 5, 7, 3 and 4 lines,
 * with headings and label prefixes at fixed positions.
 */
#include "base/diagnostics.h"
#include "platform/file_paths.h"
#include "platform/process_info.h"
#include "platform/system_facts.h"

#include <gtest/gtest.h>

using namespace driftscope;

TEST(Diagnostics, SectionsCarryTheirHeadingsAndLabels) {
    std::vector<std::string> lines;
    TDiagnostics::AppendApplicationInformation(lines);
    TDiagnostics::AppendSystemInformation(lines);
    TDiagnostics::AppendMemoryInformation(lines);
    TDiagnostics::AppendCommentsSection(lines);
    ASSERT_EQ(lines.size(), 5u + 7u + 3u + 4u);
    EXPECT_EQ(lines[0], "[APPLICATION INFORMATION]");
    EXPECT_EQ(lines[1], "Title: Driftscope");
    EXPECT_EQ(lines[2], "Version: 1.0.3");
    EXPECT_EQ(lines[3], "File: " + TFilePaths::ToText(TProcessInfo::ProgramFile().filename()));
    // The program file here is the test binary itself.
    EXPECT_EQ(lines[3].rfind("File: driftscope_tests", 0), 0u);
    EXPECT_GT(lines[4].size(), std::string("File Date: ").size());
    EXPECT_EQ(lines[5], "[SYSTEM INFORMATION]");
    EXPECT_EQ(lines[6], "Operating System: ");
    EXPECT_EQ(lines[8], "Windows Folder: ");
    EXPECT_EQ(lines[12], "[MEMORY]");
    EXPECT_EQ(lines[13].rfind("Application Memory Usage (KB): ", 0), 0u);
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[16], "[ADD COMMENTS HERE]");
}
