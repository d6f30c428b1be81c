/*
 * Tests TFilePaths' conversion between UTF-8 text and paths, the rename helpers, and the creation
 * of temporary and new files beside a target. Everything happens inside the fixture's temporary
 * folder dir_.
 */
#include "../support/registry_test_support.h"
#include "platform/file_paths.h"
#include "platform/process_info.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace driftscope;

namespace {

class FilePathsTest : public test_support::TTempFolderTest {};

} // namespace

TEST_F(FilePathsTest, UtfEightTextsNameFilesAndComeBackUnchanged) {
    // Joined with the system's own separator, as a listing gives them back.
    const std::string folder = TFilePaths::ToText(dir_ / TFilePaths::ToPath("Grüße €"));
    const std::string file =
        TFilePaths::ToText(TFilePaths::ToPath(folder) / TFilePaths::ToPath("Straße.txt"));
    std::filesystem::create_directories(TFilePaths::ToPath(folder));
    {
        const TFilePtr out = OpenCFile(TFilePaths::ToPath(file), "wb");
        ASSERT_TRUE(out);
        ASSERT_NE(std::fputs("x", out.get()), EOF);
    }
    std::ifstream in(TFilePaths::ToPath(file));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "x");
    // The only entry in the folder converts back to the same text it was created from.
    const auto listed = std::filesystem::directory_iterator(TFilePaths::ToPath(folder))->path();
    EXPECT_EQ(TFilePaths::ToText(listed), file);
    EXPECT_EQ(TFilePaths::ToText(TFilePaths::ToPath("")), "");
    // OpenCFile gives an empty handle, not a throw, when the folder does not exist.
    EXPECT_FALSE(OpenCFile(TFilePaths::ToPath(folder + "/missing/none"), "rb"));
}

TEST_F(FilePathsTest, RenamingReplacesOrKeepsAsAsked) {
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string text;
        in >> text;
        return text;
    };
    const auto from = dir_ / "new.txt";
    const auto to = dir_ / "old.txt";
    std::ofstream(to) << "old";
    std::ofstream(from) << "new";
    // RenameWithoutReplacing reports Taken and leaves both files as they were.
    EXPECT_EQ(RenameWithoutReplacing(from, to), TClaim::Taken);
    EXPECT_EQ(read(to), "old");
    RenameReplacing(from, to);
    EXPECT_EQ(read(to), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
    std::error_code ec;
    // from no longer exists, so the error_code form reports the failure and the other form throws;
    // neither touches to.
    RenameReplacing(from, to, ec);
    EXPECT_TRUE(ec) << "nothing left to rename";
    EXPECT_THROW(RenameReplacing(from, to), std::filesystem::filesystem_error);
    EXPECT_EQ(read(to), "new");
}

TEST_F(FilePathsTest, EachWriterGetsATemporaryFileOfItsOwnAndNoFileIsTakenOver) {
    const auto target = dir_ / TFilePaths::ToPath("Grüße.txt");
    const std::string end = "." + std::to_string(TProcessInfo::CurrentProcessId()) + ".tmp";
    // A file left where the first writer would go, and one of the same target's old name.
    const auto left = TFilePaths::ToText(target) + ".1" + end;
    std::ofstream(TFilePaths::ToPath(left)) << "left";
    std::error_code ec;
    const auto first = CreateTemporaryFile(target, ec);
    ASSERT_FALSE(first.empty()) << ec.message();
    const auto second = CreateTemporaryFile(target, ec);
    ASSERT_FALSE(second.empty()) << ec.message();
    EXPECT_NE(first, second);
    // Two calls give two distinct empty files beside the target, each named after it and ending
    // with this process's id.
    for (const auto& made : {first, second}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(made));
        EXPECT_EQ(std::filesystem::file_size(made), 0u);
        EXPECT_EQ(made.parent_path(), target.parent_path()) << "beside the target";
        const std::string name = TFilePaths::ToText(made.filename());
        EXPECT_EQ(name.rfind("Grüße.txt.", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - end.size()), end) << "the writer's process id";
    }
    std::ifstream in(TFilePaths::ToPath(left));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "left");

    // CreateNewFile on a name that exists returns Taken without setting an error.
    EXPECT_EQ(CreateNewFile(first, ec), TClaim::Taken);
    EXPECT_FALSE(ec);
    // A missing folder gives an empty path and sets ec.
    EXPECT_TRUE(CreateTemporaryFile(dir_ / "missing" / "report.txt", ec).empty());
    EXPECT_TRUE(ec) << "a folder that is not there";
}
