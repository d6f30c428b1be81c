#pragma once

#include "app/main_model.h"
#include "base/options.h"

#include <cstdint>
#include <string>

namespace driftscope {

// The enabled state of the main window's commands after a navigation node was selected.
struct TCommandStates {
    bool createBaseline = false;
    bool deleteBaseline = false;
    bool emailBaseline = false;
    bool compareBaseline = false;
    bool deleteBaselines = false;
    bool deleteBaselinesVisible = false;
    std::string deleteBaselinesCaption;
    bool deleteCustomItem = false;
    bool copyCurrentView = false;
    bool copyBaselineView = false;
    bool copyAllViews = false;

    bool operator==(const TCommandStates&) const = default;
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
    static TCommandStates CommandStates(TMainModel& model, std::int32_t id, bool itemNodeSelected);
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
