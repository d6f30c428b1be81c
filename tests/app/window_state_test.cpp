/*
 * Tests the main window's state helpers: status panel texts, help topics, when each command is
 * enabled, node and tab looks, what the model tells its observers, and that every help topic the
 * program links to is an anchor in the help page. The fixture writes placeholder baseline files
 * straight into the baselines folder. TModelRecorder turns each observer call into a line of text,
 * so a sequence of notifications can be compared as a whole.
 */
#include "../support/item_ids.h"
#include "app/window_state.h"

#include "../support/model_fixture.h"
#include "app/wizard_runs.h"
#include "model/help_topics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

using namespace driftscope;

namespace {

class WindowStateTest : public test_support::TModelTest {
protected:
    // Writes a placeholder file under the given name, which ListBaselines then counts as a
    // baseline.
    void Touch(const std::string& name) { std::ofstream(Baselines() / name) << "x"; }
};

// Records what the model tells its windows.
struct TModelRecorder : IMainModelObserver {
    std::vector<std::string> heard;
    void PageAdded(std::int32_t id) override { heard.push_back("added " + std::to_string(id)); }
    void PageRemoving(std::int32_t id) override {
        heard.push_back("removing " + std::to_string(id));
    }
    void PageRemoved(std::int32_t id) override { heard.push_back("removed " + std::to_string(id)); }
    void BaselinesChanged(std::int32_t id) override {
        heard.push_back("baselines " + std::to_string(id));
    }
    void ViewChanged(std::int32_t id) override { heard.push_back("view " + std::to_string(id)); }
    void ReportChanged() override { heard.push_back("report"); }
};

} // namespace

TEST_F(WindowStateTest, StatusPanelsNameTheItemAndCountItsBaselines) {
    // Three files with the Processes prefix, so the item lists 3 baselines.
    for (const char* name :
         {"Processes_46000.1.xml", "Processes_46000.2.xml", "Processes_46000.3.xml"}) {
        Touch(name);
    }
    model->ListBaselines(idProcesses);
    EXPECT_EQ(TWindowState::ViewPanelText(*model, idProcesses), " View: Processes");
    EXPECT_EQ(TWindowState::BaselinesPanelText(*model, idProcesses), " Baseline(s): 3");
    // Temp and System Information take no baselines and show n/a; Run takes them but has none, so
    // it shows 0.
    EXPECT_EQ(TWindowState::BaselinesPanelText(*model, idTemp), " Baseline(s): n/a");
    EXPECT_EQ(TWindowState::BaselinesPanelText(*model, idSystemInformation), " Baseline(s): n/a");
    EXPECT_EQ(TWindowState::BaselinesPanelText(*model, idRun), " Baseline(s): 0");
    EXPECT_EQ(TWindowState::MemoryPanelText(1234), " Memory Usage (KB): 1234");
    EXPECT_EQ(TWindowState::HelpTopic(*model, idReport), "ComparingBaselines");
    // An unknown page id falls back to the Home topic.
    EXPECT_EQ(TWindowState::HelpTopic(*model, 99), "Home");
    EXPECT_EQ(TWindowState::HelpTopic(*model, idProcesses),
              catalogue->FindById(idProcesses)->helpTopic);
    EXPECT_FALSE(TWindowState::ActsOnCustomTree(idMostRecentlyUsed));
    EXPECT_TRUE(TWindowState::ActsOnCustomTree(idReport));
    EXPECT_TRUE(TWindowState::ActsOnCustomTree(idFirstCustom));
}

TEST_F(WindowStateTest, CommandsFollowWhatIsLoaded) {
    using R = TCommandRules;
    // Builds a context for the given shown page and says whether an item node rather than a
    // baseline node is selected.
    const auto context = [this](std::int32_t page, bool itemNode) {
        TCommandContext c;
        c.model = model.get();
        c.shownPage = page;
        c.itemNodeSelected = itemNode;
        return c;
    };
    // Nothing collected and no baseline yet for the environment item.
    const TCommandContext none = context(idEnvironmentVariables, true);
    EXPECT_FALSE(R::CreateBaseline(none));
    EXPECT_TRUE(R::CompareBaseline(none)) << "it finds a baseline or offers to create one";
    EXPECT_FALSE(R::CompareBaseline(context(idSystemInformation, true))) << "no baselines";
    EXPECT_FALSE(R::DeleteBaselines(none));
    EXPECT_TRUE(R::DeleteBaselinesVisible(none));
    EXPECT_EQ(R::DeleteBaselinesCaption(none), "Delete Environment Variables Baselines");

    // Once a current table exists, it can be baselined and copied; copying all views needs a
    // baseline too.
    ASSERT_TRUE(model->RefreshItem(idEnvironmentVariables, nullptr));
    const TCommandContext current = context(idEnvironmentVariables, true);
    EXPECT_TRUE(R::CreateBaseline(current));
    EXPECT_TRUE(R::CopyCurrentView(current));
    EXPECT_FALSE(R::CopyAllViews(current));
    EXPECT_FALSE(R::DeleteBaseline(current));
    EXPECT_FALSE(R::EmailBaseline(current));

    // The new baseline is loaded; this context has a baseline node selected.
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    const TCommandContext both = context(idEnvironmentVariables, false);
    EXPECT_TRUE(R::CompareBaseline(both));
    EXPECT_TRUE(R::DeleteBaseline(both));
    EXPECT_TRUE(R::EmailBaseline(both));
    EXPECT_TRUE(R::DeleteBaselines(both));
    EXPECT_FALSE(R::DeleteBaselinesVisible(both)) << "a baseline node is selected";
    EXPECT_TRUE(R::CopyAllViews(both));
    EXPECT_FALSE(R::DeleteCustomItem(both));
    EXPECT_FALSE(R::DeleteCustomItemVisible(both));
    EXPECT_FALSE(R::CloseReport(both));

    ASSERT_TRUE(model->RefreshItem(idTemp, nullptr));
    const TCommandContext temp = context(idTemp, true);
    // Temp takes no baselines, so only its current view can be copied.
    EXPECT_FALSE(R::CreateBaseline(temp)) << "Temp has no baselines";
    EXPECT_FALSE(R::DeleteBaselinesVisible(temp));
    EXPECT_TRUE(R::CopyCurrentView(temp));
    EXPECT_FALSE(R::CopyBaselineView(temp));

    // The report page: Close Report and the report as the current view; nothing of an item.
    const TCommandContext report = context(idReport, true);
    EXPECT_TRUE(R::CloseReport(report));
    EXPECT_TRUE(R::CopyCurrentView(report));
    EXPECT_FALSE(R::CopyBaselineView(report));
    EXPECT_FALSE(R::CopyAllViews(report));
    EXPECT_FALSE(R::CreateBaseline(report));
    EXPECT_FALSE(R::DeleteBaseline(report));
    EXPECT_FALSE(R::DeleteBaselinesVisible(report));
}

TEST_F(WindowStateTest, TheLoadedBaselineIsTheOneInItalics) {
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    // The caption of the baseline just created, which is also the one loaded.
    const std::string caption = model->View(idEnvironmentVariables)->baselines.front().caption;
    EXPECT_TRUE(TWindowState::IsLoadedBaseline(*model, idEnvironmentVariables, caption));
    EXPECT_FALSE(TWindowState::IsLoadedBaseline(*model, idEnvironmentVariables, "other"));
    // After the baseline view is cleared, no caption counts as loaded.
    model->ClearBaselineView(idEnvironmentVariables);
    EXPECT_FALSE(TWindowState::IsLoadedBaseline(*model, idEnvironmentVariables, caption));

    TTheme theme;
    struct TCase {
        TNodeKind kind;
        bool baselineNode, selected, focused, loaded;
        TNodeLook look;
    };
    const TColor navy = theme.navigationNonBaselineItemColor;
    const TColor black = theme.navigationBaselineItemColor;
    const TColor maroon = theme.navigationCustomItemColor;
    const TColor tree = theme.navigationTreeColor;
    // Selected nodes take the tree colour first; focused, the second value is the node kind's
    // colour, otherwise 0xC0C0C0. Only a loaded baseline node has the fifth value set, and
    // baseline nodes carry -2 last.
    const TCase cases[] = {
        {TNodeKind::NonBaselineItem, false, false, false, false, {navy, 0, false, true, false, 0}},
        {TNodeKind::NonBaselineItem, false, true, true, false, {tree, navy, true, true, false, 0}},
        {TNodeKind::NonBaselineItem,
         false,
         true,
         false,
         false,
         {tree, 0xC0C0C0, true, true, false, 0}},
        {TNodeKind::BaselineItem, false, false, false, false, {black, 0, false, true, false, 0}},
        {TNodeKind::CustomItem, false, true, true, false, {tree, maroon, true, true, false, 0}},
        {TNodeKind::BaselineItem, true, false, false, true, {black, 0, false, false, true, -2}},
        {TNodeKind::CustomItem, true, false, false, false, {maroon, 0, false, false, false, -2}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(
            TWindowState::NodeLook(theme, c.kind, c.baselineNode, c.selected, c.focused, c.loaded),
            c.look);
    }
    EXPECT_EQ(TWindowState::NodeKind(idTemp), TNodeKind::NonBaselineItem);
    EXPECT_EQ(TWindowState::NodeKind(idRun), TNodeKind::BaselineItem);
    EXPECT_EQ(TWindowState::NodeKind(idFirstCustom), TNodeKind::CustomItem);
    // Tab colours follow the page kind; page 20 takes the custom item colour.
    EXPECT_EQ(TWindowState::TabTextColor(theme, idSystemInformation), navy);
    EXPECT_EQ(TWindowState::TabTextColor(theme, idProcesses), black);
    EXPECT_EQ(TWindowState::TabTextColor(theme, 20), maroon);
}

TEST_F(WindowStateTest, TheModelTellsItsWindowsWhatChanged) {
    TModelRecorder recorder;
    model->AddObserver(&recorder);
    facts.environment = {"A=1"};
    // Creating a baseline sends three notifications: the view after collecting, the baselines
    // after listing, and the view again after loading.
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    const std::string id = std::to_string(idEnvironmentVariables);
    EXPECT_EQ(recorder.heard,
              (std::vector<std::string>{"view " + id, "baselines " + id, "view " + id}))
        << "collected, listed, loaded";
    recorder.heard.clear();
    facts.environment = {"A=2"};
    model->RefreshItem(idEnvironmentVariables, nullptr);
    // One changed variable gives 1 difference, reported as a view change and then a report change.
    EXPECT_EQ(model->CompareItem(idEnvironmentVariables,
                                 model->LatestBaselineNode(idEnvironmentVariables), nullptr, false),
              1);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"view " + id, "report"}));
    recorder.heard.clear();
    // The report closes while the recorder is still attached; ListBaselines after removal goes
    // unheard.
    model->CloseReport();
    model->RemoveObserver(&recorder);
    model->ListBaselines(idEnvironmentVariables);
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"report"});
}

TEST_F(WindowStateTest, EveryHelpTopicTheProgramLinksToIsAnAnchorOfTheShippedHelpPage) {
    // The help page is found relative to the test source's folder.
    const std::filesystem::path page =
        std::filesystem::path(DRIFTSCOPE_TEST_SOURCE).parent_path() / "help" / "Driftscope.html";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> anchors;
    // Each id attribute in the page is collected as an anchor.
    const std::regex id("id=\"([^\"]+)\"");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), id); m != std::sregex_iterator();
         ++m) {
        anchors.insert((*m)[1].str());
    }

    // The links: the fixed topics of the windows and dialogs, each wizard's, the help of
    // every page the main window shows (items, the report, a custom item, no item), and the
    // links inside the page itself.
    std::vector<std::string> topics(THelpTopics::kAll.begin(), THelpTopics::kAll.end());
    for (const TWizardKind kind : {TWizardKind::Baseline, TWizardKind::Refresh,
                                   TWizardKind::Comparison, TWizardKind::Export}) {
        topics.push_back(TWizardRuns::Texts(kind).helpTopic);
    }
    auto folder = std::make_unique<TCustomFolderItem>();
    folder->id = model->Catalogue().Count() + 1; // the report page comes first
    ASSERT_NE(model->Catalogue().Add("Custom Folder", std::move(folder)), nullptr);
    // Page ids from -1 up to the catalogue count cover no item, the report page and the custom
    // folder just added.
    for (std::int32_t page = -1; page < model->Catalogue().Count() + 1; ++page) {
        topics.push_back(TWindowState::HelpTopic(*model, page));
    }
    // Links inside the page must point at its own anchors too.
    const std::regex link("href=\"#([^\"]+)\"");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), link); m != std::sregex_iterator();
         ++m) {
        topics.push_back((*m)[1].str());
    }
    for (const std::string& topic : topics) {
        EXPECT_FALSE(topic.empty());
        // The anchors are a set, so the count is 1 exactly when the topic has an anchor.
        EXPECT_EQ(anchors.count(topic), 1u) << "no anchor for the help topic " << topic;
    }
}
