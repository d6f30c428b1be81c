#include "platform/file_paths.h"
#include "registry_test_support.h"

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
    const auto listed = std::filesystem::directory_iterator(TFilePaths::ToPath(folder))->path();
    EXPECT_EQ(TFilePaths::ToText(listed), file);
    EXPECT_EQ(TFilePaths::ToText(TFilePaths::ToPath("")), "");
    EXPECT_FALSE(OpenCFile(TFilePaths::ToPath(folder + "/missing/none"), "rb"));
}
