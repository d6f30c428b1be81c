/*
 * Tests the web search action. FillTemplate puts the search term in place of each $$SEARCH$$
 * marker, in any letter case. In page text the term is HTML-escaped; inside an address it is
 * percent-encoded. Search reads the chosen engine's template from the webSearch folder, writes the
 * filled page to webSearch.html under the TEMP folder of the environment, and gives that path to
 * the launcher. The fixture puts a fake launcher and the real file system into the services, then
 * points TEMP and the template folder at fresh subfolders of the test directory. Refusals are
 * checked through the messages the fake UI records.
 */
#include "../support/app_fixture.h"
#include "actions/web_search.h"
#include "platform/fake/fake_launcher.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace driftscope;

namespace {

class WebSearchTest : public test_support::TAppTest {
protected:
    void SetUp() override {
        realFiles = CreateSystemFileSystem();
        // The hook captures this, so it hands the services pointers to the fixture's own launcher
        // and file system; it is assigned before the base SetUp runs.
        adjust = [this](TServices& s) {
            s.launcher = &launcher;
            s.fileSystem = realFiles.get();
        };
        TAppTest::SetUp();
        std::filesystem::create_directories(dir_ / "temp");
        std::filesystem::create_directories(dir_ / "webSearch");
        // Search writes its page under this TEMP, which is why the opened path and Output both use
        // temp/webSearch.html.
        facts.environment = {"TEMP=" + (dir_ / "temp").string()};
        options.folders.webSearch = (dir_ / "webSearch").string();
    }
    void WriteTemplate(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the template is complete
        // before the next Search reads it.
        std::ofstream(dir_ / "webSearch" / name) << text;
    }
    // Returns an empty string when no page has been written yet.
    std::string Output() const {
        std::ifstream in(dir_ / "temp" / "webSearch.html");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TFakeLauncher launcher;
    std::unique_ptr<IFileSystem> realFiles;
};

} // namespace

TEST_F(WebSearchTest, TheTermIsEscapedForThePageAndEncodedInAddresses) {
    struct Case {
        const char* page;
        const char* term;
        const char* filled;
    };
    // The marker-as-term case shows that inserted text is not scanned again. The Zürich pair shows
    // non-ASCII text kept as is in the page but encoded as UTF-8 bytes in an address.
    const Case cases[] = {
        {"<b>$$SEARCH$$</b>", "cron daemon", "<b>cron daemon</b>"},
        {"<a href=\"https://s.example/?q=$$SEARCH$$\">$$search$$</a>", "a b&c",
         "<a href=\"https://s.example/?q=a%20b%26c\">a b&amp;c</a>"},
        {"<title>$$Search$$</title>", "<script>alert(\"x\")</script>",
         "<title>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</title>"},
        {"<meta content='0; url=http://e/?p=$$SEARCH$$'>", "x\"'<y>",
         "<meta content='0; url=http://e/?p=x%22%27%3Cy%3E'>"},
        {"<i>$$SEARCH$$</i>", "Zürich", "<i>Zürich</i>"},
        {"<a href=\"http://e/?q=$$SEARCH$$\">", "Zürich", "<a href=\"http://e/?q=Z%C3%BCrich\">"},
        {"$$SEARCH$$$$SEARCH$$", "$$SEARCH$$", "$$SEARCH$$$$SEARCH$$"},
        // Letters whose folded form is longer or shorter do not hide a marker after them.
        {"<p>Ⱥ ẞ $$search$$</p>", "x", "<p>Ⱥ ẞ x</p>"},
        {"none", "x", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TWebSearch::FillTemplate(c.page, c.term), c.filled) << c.page;
    }
}

// The name carries tags and a quote that would close an attribute, so it tests both escaping paths
// at once.
TEST_F(WebSearchTest, APageIsWrittenAndOpenedWithAMaliciousNameInert) {
    // Engine 1 reads yahooSearch.html, the template written next.
    options.webSearch = 1;
    WriteTemplate("yahooSearch.html",
                  "<html><head><title>$$SEARCH$$</title></head><body>"
                  "<a href=\"https://search.example/?q=$$SEARCH$$\">$$SEARCH$$</a></body></html>");
    const std::string name = "evil<script>alert(1)</script>\" onload=\"x";
    ASSERT_TRUE(TWebSearch::Search(name));
    const std::string page = Output();
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_EQ(page.find("\" onload"), std::string::npos) << page;
    EXPECT_NE(page.find("evil&lt;script&gt;alert(1)&lt;/script&gt;&quot; onload=&quot;x"),
              std::string::npos);
    EXPECT_NE(page.find("?q=evil%3Cscript%3Ealert%281%29%3C%2Fscript%3E%22%20onload%3D%22x\""),
              std::string::npos);
    // Exactly one launch, of the written page and not of the template.
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], (dir_ / "temp" / "webSearch.html").string());

    // A second search replaces the page.
    ASSERT_TRUE(TWebSearch::Search("second"));
    EXPECT_NE(Output().find("<title>second</title>"), std::string::npos);
    // A successful search shows no message.
    EXPECT_TRUE(ui.shown.empty());
}

// Engine 3 reads askSearch.html, so each refusal is met in turn by adding what the previous one
// lacked.
TEST_F(WebSearchTest, TheThreeRefusalsOpenNothing) {
    // No template for the chosen engine.
    options.webSearch = 3;
    EXPECT_FALSE(TWebSearch::Search("x"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text,
              "File not found:\r\n" + (dir_ / "webSearch" / "askSearch.html").string());
    EXPECT_EQ(ui.shown[0].kind, TMsgKind::Warning);

    // A template without the marker.
    WriteTemplate("askSearch.html", "<html>$$SEARCH</html>");
    EXPECT_FALSE(TWebSearch::Search("x"));
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, "Required web search character sequence not found in:\r\n" +
                                    (dir_ / "webSearch" / "askSearch.html").string());

    // An old page that cannot be deleted: its folder is read-only.
    WriteTemplate("askSearch.html", "<html>$$search$$</html>");
    std::ofstream(dir_ / "temp" / "webSearch.html") << "old";
    // With write permission removed from the temp folder, the old page cannot be deleted.
    std::filesystem::permissions(dir_ / "temp", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Root ignores folder permissions, so a probe file decides whether the delete refusal can be
    // seen here.
    const bool asRoot = std::ofstream(dir_ / "temp" / "probe").good();
    if (!asRoot) {
        EXPECT_FALSE(TWebSearch::Search("x"));
        ASSERT_EQ(ui.shown.size(), 3u);
        EXPECT_EQ(ui.shown[2].text,
                  "Unable to delete file " + (dir_ / "temp" / "webSearch.html").string() + ".");
        EXPECT_EQ(Output(), "old");
    }
    // Write permission is restored so the last search succeeds and the test folder can be removed.
    std::filesystem::permissions(dir_ / "temp", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // None of the three refusals reached the launcher.
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(TWebSearch::Search("x"));
    EXPECT_EQ(Output(), "<html>x</html>");
}

TEST_F(WebSearchTest, TheShippedTemplatesBesideTheProgramCarryTheMarker) {
    const std::filesystem::path shipped =
        std::filesystem::path(DRIFTSCOPE_PROGRAM).parent_path() / "webSearch";
    // Engines 0 to 3, one shipped template each.
    for (int engine = 0; engine < 4; ++engine) {
        const std::filesystem::path page = shipped / TWebSearch::WebSearchPageName(engine);
        std::ifstream in(page);
        ASSERT_TRUE(in) << page;
        std::ostringstream text;
        text << in.rdbuf();
        const std::string filled = TWebSearch::FillTemplate(text.str(), "a<b c");
        EXPECT_EQ(filled.find("$$SEARCH$$"), std::string::npos) << page;
        // The conditional gives 0 when the q= form is found, and otherwise the position of the p=
        // form. The check passes when either address form holds the encoded term.
        EXPECT_NE(filled.find("q=a%3Cb%20c") == std::string::npos ? filled.find("p=a%3Cb%20c") : 0,
                  std::string::npos)
            << "the address searches for the words: " << page;
        EXPECT_NE(filled.find("<b>a&lt;b c</b>"), std::string::npos) << page;
        // The raw term never reaches the page.
        EXPECT_EQ(filled.find("a<b"), std::string::npos) << page;
    }
}
