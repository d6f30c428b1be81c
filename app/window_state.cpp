#include "app/window_state.h"

#include "items/item_catalogue.h"
#include "model/help_topics.h"
#include "values/text_utilities.h"

namespace driftscope {

namespace {
constexpr TColor kSilver = 0xC0C0C0;
} // namespace

TCommandStates TWindowState::CommandStates(TMainModel& model, std::int32_t id,
                                           bool itemNodeSelected) {
    TCommandStates states;
    const TItem* item = model.Catalogue().FindById(id);
    if (item == nullptr) {
        return states;
    }
    const bool baselines = TItemCatalogue::Current().HasBaselines(id);
    states.createBaseline = baselines && item->currentLoaded;
    states.deleteBaseline = item->baselineLoaded;
    states.emailBaseline = item->baselineLoaded;
    states.compareBaseline = item->baselineLoaded && item->currentLoaded;
    states.deleteBaselines = baselines && model.BaselineCount(id) > 0;
    states.deleteBaselinesVisible = itemNodeSelected && baselines;
    states.deleteBaselinesCaption = "Delete " + item->name + " Baselines";
    states.deleteCustomItem = item->isCustom;
    states.copyCurrentView = item->currentLoaded;
    states.copyBaselineView = baselines && item->baselineLoaded;
    states.copyAllViews = states.copyCurrentView && states.copyBaselineView;
    return states;
}

std::string TWindowState::ViewPanelText(TMainModel& model, std::int32_t id) {
    return " View: " + model.Catalogue().NameOfId(id);
}

std::string TWindowState::BaselinesPanelText(TMainModel& model, std::int32_t id) {
    const std::string count = TItemCatalogue::Current().HasBaselines(id)
                                  ? std::to_string(model.BaselineCount(id))
                                  : "n/a";
    return " Baseline(s): " + count;
}

std::string TWindowState::MemoryPanelText(std::int64_t kilobytes) {
    return " Memory Usage (KB): " + std::to_string(kilobytes);
}

bool TWindowState::ActsOnCustomTree(std::int32_t shownPage) {
    return shownPage >= TItemCatalogue::Current().ReportId();
}

std::string TWindowState::HelpTopic(TMainModel& model, std::int32_t shownPage) {
    const TItemCatalogue& items = TItemCatalogue::Current();
    if (items.IsReport(shownPage)) {
        return items.FindById(shownPage)->helpTopic;
    }
    const TItemDescriptor* item = items.Of(model.Catalogue().FindById(shownPage));
    return item != nullptr ? item->helpTopic : THelpTopics::kHome;
}

bool TWindowState::IsLoadedBaseline(TMainModel& model, std::int32_t id,
                                    const std::string& caption) {
    const TItemViewState* view = model.View(id);
    return view != nullptr && !caption.empty() &&
           caption == TTextUtilities::Trim(view->baselineTime);
}

TNodeKind TWindowState::NodeKind(std::int32_t id) {
    if (id >= TItemCatalogue::Current().FirstCustomId()) {
        return TNodeKind::CustomItem;
    }
    return TItemCatalogue::Current().HasBaselines(id) ? TNodeKind::BaselineItem
                                                      : TNodeKind::NonBaselineItem;
}

TNodeLook TWindowState::NodeLook(const TTheme& theme, TNodeKind kind, bool baselineNode,
                                 bool selected, bool treeFocused, bool loaded) {
    TColor color = theme.navigationBaselineItemColor;
    if (kind == TNodeKind::CustomItem) {
        color = theme.navigationCustomItemColor;
    } else if (kind == TNodeKind::NonBaselineItem && !baselineNode) {
        color = theme.navigationNonBaselineItemColor;
    }
    TNodeLook look;
    look.bold = !baselineNode;
    look.italic = baselineNode && loaded;
    look.sizeDelta = baselineNode ? -2 : 0;
    look.text = color;
    if (selected) {
        look.fill = true;
        look.background = treeFocused ? color : kSilver;
        look.text = theme.navigationTreeColor;
    }
    return look;
}

TColor TWindowState::TabTextColor(const TTheme& theme, std::int32_t id) {
    switch (NodeKind(id)) {
    case TNodeKind::CustomItem:
        return theme.navigationCustomItemColor;
    case TNodeKind::BaselineItem:
        return theme.navigationBaselineItemColor;
    case TNodeKind::NonBaselineItem:
        break;
    }
    return theme.navigationNonBaselineItemColor;
}

} // namespace driftscope
