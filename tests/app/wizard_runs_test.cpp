/*
 * Exercises TWizardRuns against the model fixture's catalogue and model. It checks which items
 * each wizard kind lists and with what texts, how ticks in the rows go back into the catalogue's
 * selected flags, and when an item counts as lacking a recent baseline. It also checks how the
 * offer marks items, and how the baseline and refresh runs follow the selection and a confirmed
 * cancel. Each test first sets selected flags or the fixture's facts, then calls a static
 * TWizardRuns method. It reads the outcome back through the catalogue, the model's baseline counts
 * and the fixture's logged actions. The ui member's queued answers reply to the "Cancel
 * operation?" question.
 */
#include "../support/item_ids.h"
#include "../support/model_fixture.h"
#include "app/main_model.h"
#include "app/wizard_runs.h"
#include "base/progress.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace driftscope;

namespace {

class WizardRunsTest : public test_support::TModelTest {
protected:
    // Keeps the rows' order, so the result can be checked for sortedness as well as for membership
    // and count.
    std::vector<std::int32_t> Ids(const std::vector<TWizardRow>& rows) {
        std::vector<std::int32_t> ids;
        for (const TWizardRow& row : rows) {
            ids.push_back(row.id);
        }
        return ids;
    }
    static bool Has(const std::vector<std::int32_t>& ids, std::int32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // Matches whole action texts only; a prefix or part of a logged line does not count.
    bool Logged(const std::string& action) {
        const std::vector<std::string> actions = LogActions();
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }
};

} // namespace

TEST_F(WizardRunsTest, EachKindListsItsItemsCheckedAsSelected) {
    // Run is the only item selected before the loop, so in every kind exactly the Run row must
    // come back checked.
    catalogue->FindById(idRun)->selected = true;
    struct TCase {
        TWizardKind kind;
        bool listsItemsWithoutBaselines;
        const char* header;
        const char* topic;
    };
    // Refresh and Export list the three items that have no baselines (System Information, Temp,
    // Most Recently Used), giving 18 rows; Baseline and Comparison leave them out and list 15.
    for (const TCase& c :
         {TCase{TWizardKind::Baseline, false, " Baseline Wizard", "CreatingBaselines"},
          TCase{TWizardKind::Refresh, true, " Refresh Wizard", "Refreshing"},
          TCase{TWizardKind::Comparison, false, " Comparison Wizard", "ComparingBaselines"},
          TCase{TWizardKind::Export, true, " Export Wizard", "Export"}}) {
        const std::vector<TWizardRow> rows = TWizardRuns::Rows(*catalogue, c.kind);
        const std::vector<std::int32_t> ids = Ids(rows);
        for (std::int32_t id : {idSystemInformation, idTemp, idMostRecentlyUsed}) {
            EXPECT_EQ(Has(ids, id), c.listsItemsWithoutBaselines) << c.header << " " << id;
        }
        EXPECT_EQ(ids.size(), c.listsItemsWithoutBaselines ? 18u : 15u) << c.header;
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << c.header;
        for (const TWizardRow& row : rows) {
            EXPECT_EQ(row.checked, row.id == idRun) << row.name;
            EXPECT_FALSE(row.custom);
            // Each row's name is the catalogue's name for its id, and no row of this catalogue is
            // marked custom.
            EXPECT_EQ(row.name, catalogue->NameOfId(row.id));
        }
        EXPECT_EQ(TWizardRuns::Texts(c.kind).header, c.header);
        EXPECT_EQ(TWizardRuns::Texts(c.kind).helpTopic, c.topic);
    }
    // The texts keep the leading space seen in every header as well.
    EXPECT_EQ(TWizardRuns::Texts(TWizardKind::Baseline).subHeader,
              " Create a baseline for the following selected items...");
}

TEST_F(WizardRunsTest, ChecksGoBackByNameAndTheSelectionIsReadInCatalogueOrder) {
    std::vector<TWizardRow> rows = TWizardRuns::Rows(*catalogue, TWizardKind::Refresh);
    for (TWizardRow& row : rows) {
        // Only Temp and Processes are ticked; Services is listed but left unticked.
        row.checked = row.id == idTemp || row.id == idProcesses;
    }
    catalogue->FindById(idServices)->selected = true; // listed, unticked: cleared
    TWizardRuns::ApplyChecks(*catalogue, rows);
    // SelectedItems reads the catalogue in its own order, so Processes comes before Temp, and the
    // unticked Services is gone.
    EXPECT_EQ(TWizardRuns::SelectedItems(*catalogue),
              (std::vector<std::int32_t>{idProcesses, idTemp}));
}

TEST_F(WizardRunsTest, AnItemNeedsABaselineWhenNoneIsYoungerThanTheDays) {
    facts.environment = {"A=1"};
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    TBaselineNode& node = model->View(idEnvironmentVariables)->baselines.at(0);
    // TDateTime counts in days, so one hour is a twenty-fourth of one.
    const TDateTime hour = 1.0 / 24;
    struct TCase {
        TDateTime age; // now minus the file date
        bool needs;
    };
    // With a 30-day limit, an age of 29 days 23 hours is still recent while 30 or more needs a
    // baseline; a file date in the future is treated the same way, so -29d23h passes and -30 needs
    // one.
    for (const TCase& c : {TCase{0, false}, TCase{29 + 23 * hour, false}, TCase{30, true},
                           TCase{31, true}, TCase{-(29 + 23 * hour), false}, TCase{-30, true}}) {
        const TDateTime now = node.file.fileDate + c.age;
        EXPECT_EQ(TWizardRuns::NeedsBaseline(*model, idEnvironmentVariables, now, 30), c.needs)
            << c.age;
    }
    // One recent baseline among old ones is enough.
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    std::vector<TBaselineNode>& nodes = model->View(idEnvironmentVariables)->baselines;
    ASSERT_EQ(nodes.size(), 2u);
    // The older baseline is pushed 100 days back; the newer one has age 0 at the chosen time,
    // which is enough.
    nodes[0].file.fileDate = nodes[1].file.fileDate - 100;
    EXPECT_FALSE(
        TWizardRuns::NeedsBaseline(*model, idEnvironmentVariables, nodes[1].file.fileDate, 30));
    // Processes has no baseline in the model at all, so it needs one whatever the time.
    EXPECT_TRUE(TWizardRuns::NeedsBaseline(*model, idProcesses, nodes[1].file.fileDate, 30));
}

TEST_F(WizardRunsTest, TheOfferMarksTheItemsItNamesAndAsksInItsWords) {
    facts.environment = {"A=1"};
    ASSERT_TRUE(model->CreateBaseline(idEnvironmentVariables, nullptr));
    catalogue->FindById(idTemp)->selected = true; // cleared by the offer
    const TDateTime now = model->View(idEnvironmentVariables)->baselines.at(0).file.fileDate;
    // The offer names every item with baselines that needs one and sets each catalogue item's
    // selected flag to whether it is named; Temp has no baselines, so its earlier selection is
    // cleared.
    const std::vector<std::string> names = TWizardRuns::MarkItemsForOffer(*model, now, 30);
    EXPECT_EQ(names.size(), 14u); // every item with baselines but the environment
    EXPECT_EQ(names.front(), "Processes");
    EXPECT_TRUE(std::find(names.begin(), names.end(), "Environment Variables") == names.end());
    for (int i = 0; i < catalogue->Count(); ++i) {
        const TItem* item = catalogue->ItemAt(i);
        EXPECT_EQ(item->selected, std::find(names.begin(), names.end(), item->name) != names.end())
            << item->name;
    }
    // The day count goes into the sentence, two spaces follow the full stop, and a blank line
    // precedes the names, each ending in CRLF.
    EXPECT_EQ(TWizardRuns::OfferText(30, {"Processes", "Run"}),
              "The items listed below do not have a baseline created within the last 30 days.  "
              "Would you like to run the baseline wizard to create baselines for these "
              "items?\r\n\r\nProcesses\r\nRun\r\n");
}

TEST_F(WizardRunsTest, TheBaselineRunMakesBaselinesOfTheSelectedItemsUntilCancel) {
    facts.environment = {"A=1"};
    catalogue->FindById(idRun)->selected = true;
    catalogue->FindById(idEnvironmentVariables)->selected = true;
    // Without a progress object nothing can cancel, so both selected items get one baseline and
    // the other items none.
    EXPECT_TRUE(TWizardRuns::CreateBaselines(*model, nullptr));
    EXPECT_EQ(model->BaselineCount(idRun), 1);
    EXPECT_EQ(model->BaselineCount(idEnvironmentVariables), 1);
    EXPECT_EQ(model->BaselineCount(idProcesses), 0);
    EXPECT_TRUE(Logged("Start: baseline wizard"));
    EXPECT_TRUE(Logged("End: baseline wizard"));

    // Cancel pressed while Run's baseline is written (its data is loaded: the first events
    // come from that row): "Cancel operation?" Yes ends the run after it.
    TProgress progress;
    // A zero interval makes every event check call ui.onEvents, which requests the cancel during
    // Run's row.
    progress.SetEventInterval(std::chrono::milliseconds(0));
    ui.onEvents = [&] { progress.SetCancelled(true); };
    ui.answers = {{mrYes, false}};
    // Yes ends the run after Run's second baseline, so Environment Variables stays at 1 and the
    // call returns false.
    EXPECT_FALSE(TWizardRuns::CreateBaselines(*model, &progress));
    EXPECT_EQ(model->BaselineCount(idRun), 2);
    EXPECT_EQ(model->BaselineCount(idEnvironmentVariables), 1);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, "Cancel operation?");

    // Answering No lets the run go on.
    TProgress goOn;
    // Cancel is already requested at the start; answering No clears it and both items gain another
    // baseline.
    goOn.SetCancelled(true);
    ui.onEvents = nullptr;
    ui.answers = {{mrNo, false}};
    EXPECT_TRUE(TWizardRuns::CreateBaselines(*model, &goOn));
    EXPECT_EQ(model->BaselineCount(idRun), 3);
    EXPECT_EQ(model->BaselineCount(idEnvironmentVariables), 2);
}

TEST_F(WizardRunsTest, RefreshingTakesTheSelectedItemsOrEveryItem) {
    facts.environment = {"A=1"};
    catalogue->FindById(idEnvironmentVariables)->selected = true;
    // True refreshes only the selected items; false, used below, refreshes every item.
    EXPECT_TRUE(TWizardRuns::RefreshItems(*model, nullptr, true));
    for (int i = 0; i < catalogue->Count(); ++i) {
        const TItem* item = catalogue->ItemAt(i);
        EXPECT_EQ(item->currentLoaded, item->id == idEnvironmentVariables) << item->name;
    }
    EXPECT_TRUE(Logged("End: refresh wizard"));

    // Temp is a small folder of the test's own.
    std::filesystem::create_directories(dir_ / "temp");
    // Pointing TEMP at the test's folder keeps Temp's refresh small, and the environment now holds
    // two records.
    facts.environment = {"A=1", "TEMP=" + (dir_ / "temp").string()};
    EXPECT_TRUE(TWizardRuns::RefreshItems(*model, nullptr, false));
    EXPECT_EQ(model->Data().CurrentTableOf(idEnvironmentVariables)->RecordCount(), 2);
    EXPECT_TRUE(catalogue->FindById(idSystemInformation)->currentLoaded);
    EXPECT_TRUE(catalogue->FindById(idRun)->currentLoaded);
    EXPECT_TRUE(Logged("Start: refresh all"));

    // A confirmed Cancel stops before the next item.
    TProgress progress;
    progress.SetCancelled(true);
    ui.answers = {{mrYes, false}};
    // Run's loaded flag is reset so that staying false shows it was not refreshed after the
    // confirmed cancel.
    catalogue->FindById(idRun)->currentLoaded = false;
    EXPECT_FALSE(TWizardRuns::RefreshItems(*model, &progress, false));
    EXPECT_FALSE(catalogue->FindById(idRun)->currentLoaded);
}
