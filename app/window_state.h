#pragma once

#include "app/main_model.h"
#include "base/options.h"

#include <cstdint>
#include <string>

namespace driftscope {

// What the main window's enabled-when rules read: the page shown and its navigation node.
struct TCommandContext {
    TMainModel* model = nullptr;
    std::int32_t shownPage = -1;
    // The item's own node is selected, not one of its baselines.
    bool itemNodeSelected = false;
    // On the Most Recently Used page, the selected row's file does not exist.
    bool rowFileMissing = false;

    // The item shown; none on the report page and before a page is shown.
    const TItem* Item() const;
    bool OnReport() const;
};

// The main window's enabled-when rules, one per command whose state follows the window.
class TCommandRules {
public:
    static bool CreateBaseline(const TCommandContext& c);
    static bool DeleteBaseline(const TCommandContext& c);
    static bool EmailBaseline(const TCommandContext& c);
    static bool CompareBaseline(const TCommandContext& c);
    static bool DeleteBaselines(const TCommandContext& c);
    static bool DeleteCustomItem(const TCommandContext& c);
    static bool CopyCurrentView(const TCommandContext& c);
    static bool CopyBaselineView(const TCommandContext& c);
    static bool CopyAllViews(const TCommandContext& c);
    static bool CloseReport(const TCommandContext& c);
    // Open, Properties, Explore and Command Prompt: on the Most Recently Used page with
    // rows, exactly when the selected row's file exists; on any other page always.
    static bool RowFile(const TCommandContext& c);

    // Delete Baselines shows on an item node of an item with baselines, named after it.
    static bool DeleteBaselinesVisible(const TCommandContext& c);
    static std::string DeleteBaselinesCaption(const TCommandContext& c);
    // Delete Custom Item shows on custom items only.
    static bool DeleteCustomItemVisible(const TCommandContext& c);
};

// The kinds of navigation nodes, by the colour of the theme they are drawn in.
enum class TNodeKind : std::uint8_t { NonBaselineItem, BaselineItem, CustomItem };

struct TNodeLook {
    TColor text = 0;
    TColor background = 0; // when `fill`
    bool fill = false;
    bool bold = false;
    bool italic = false;
    int sizeDelta = 0; // points, against the tree's font

    bool operator==(const TNodeLook&) const = default;
};

// What the main window shows and enables, decided from the main model and the theme so that
// the window only renders it.
class TWindowState {
public:
    // Status bar panels 0, 1 and 3.
    static std::string ViewPanelText(TMainModel& model, std::int32_t id);
    static std::string BaselinesPanelText(TMainModel& model, std::int32_t id);
    static std::string MemoryPanelText(std::int64_t kilobytes);
    // Expand All and Collapse All act on the Custom tree above the general pages.
    static bool ActsOnCustomTree(std::int32_t shownPage);
    static std::string HelpTopic(TMainModel& model, std::int32_t shownPage);
    // The baseline now loaded: its caption equals the trimmed baseline time text.
    static bool IsLoadedBaseline(TMainModel& model, std::int32_t id, const std::string& caption);
    static TNodeKind NodeKind(std::int32_t id);
    static TNodeLook NodeLook(const TTheme& theme, TNodeKind kind, bool baselineNode, bool selected,
                              bool treeFocused, bool loaded);
    static TColor TabTextColor(const TTheme& theme, std::int32_t id);
};

} // namespace driftscope
