/*
 * Decides from a TCommandContext which main-window commands are enabled or shown, and derives the
 * status-panel texts, help topics and the colors and fonts of the navigation tree and tabs.
 * TCommandContext::Item resolves the shown page to a model item, and each TCommandRules predicate
 * combines that item's loaded flags with whether the TItemCatalogue gives its kind baselines.
 * TWindowState maps item ids to texts and looks, treating ids at or above the catalogue's first
 * custom id as custom items.
 */
#include "app/window_state.h"

#include "items/item_catalogue.h"
#include "model/help_topics.h"
#include "values/text_utilities.h"

namespace driftscope {

namespace {
// Fill of a selected node while the tree lacks focus.
constexpr TColor kSilver = 0xC0C0C0;
} // namespace

// Null when there is no model, when the report page is shown, or when no item has the shown page's
// id.
const TItem* TCommandContext::Item() const {
    return model != nullptr && !OnReport() ? model->Catalogue().FindById(shownPage) : nullptr;
}

bool TCommandContext::OnReport() const {
    return shownPage == TItemCatalogue::Current().ReportId();
}

namespace {

bool HasBaselines(const TItem* item) {
    return item != nullptr && TItemCatalogue::Current().HasBaselines(item->id);
}

} // namespace

// Creating a baseline needs a current collection loaded to take it from.
bool TCommandRules::CreateBaseline(const TCommandContext& c) {
    const TItem* item = c.Item();
    return HasBaselines(item) && item->currentLoaded;
}

// Deleting or mailing needs only a loaded baseline; the item kind's baseline support is not
// checked.
bool TCommandRules::DeleteBaseline(const TCommandContext& c) {
    const TItem* item = c.Item();
    return item != nullptr && item->baselineLoaded;
}

bool TCommandRules::EmailBaseline(const TCommandContext& c) {
    const TItem* item = c.Item();
    return item != nullptr && item->baselineLoaded;
}

bool TCommandRules::CompareBaseline(const TCommandContext& c) {
    // Without a loaded baseline the command loads the latest or offers to create one, and it
    // collects what it compares: it needs neither to be loaded first.
    return HasBaselines(c.Item());
}

// Dereferencing c.model is sound here: HasBaselines is true only for a non-null Item, which needs
// a model.
bool TCommandRules::DeleteBaselines(const TCommandContext& c) {
    const TItem* item = c.Item();
    return HasBaselines(item) && c.model->BaselineCount(item->id) > 0;
}

bool TCommandRules::DeleteCustomItem(const TCommandContext& c) {
    const TItem* item = c.Item();
    return item != nullptr && item->isCustom;
}

bool TCommandRules::CopyCurrentView(const TCommandContext& c) {
    // On the report page the report is the current view.
    const TItem* item = c.Item();
    return c.OnReport() || (item != nullptr && item->currentLoaded);
}

bool TCommandRules::CopyBaselineView(const TCommandContext& c) {
    const TItem* item = c.Item();
    return HasBaselines(item) && item->baselineLoaded;
}

// On the report page Item is null, so CopyBaselineView is already false there; all views need both
// views loaded.
bool TCommandRules::CopyAllViews(const TCommandContext& c) {
    return !c.OnReport() && CopyCurrentView(c) && CopyBaselineView(c);
}

bool TCommandRules::CloseReport(const TCommandContext& c) {
    return c.OnReport();
}

bool TCommandRules::RowFile(const TCommandContext& c) {
    return !c.rowFileMissing;
}

// Shown only while an item node of a baseline-keeping item is selected.
bool TCommandRules::DeleteBaselinesVisible(const TCommandContext& c) {
    return c.itemNodeSelected && HasBaselines(c.Item());
}

std::string TCommandRules::DeleteBaselinesCaption(const TCommandContext& c) {
    const TItem* item = c.Item();
    // For an item "Processes" this gives "Delete Processes Baselines"; without an item it falls
    // back to the menu caption with its & accelerator.
    return item != nullptr ? "Delete " + item->name + " Baselines" : "D&elete Baselines";
}

bool TCommandRules::DeleteCustomItemVisible(const TCommandContext& c) {
    return DeleteCustomItem(c);
}

std::string TWindowState::ViewPanelText(TMainModel& model, std::int32_t id) {
    return " View: " + model.Catalogue().NameOfId(id);
}

std::string TWindowState::BaselinesPanelText(TMainModel& model, std::int32_t id) {
    // Items whose kind keeps no baselines show "n/a" rather than a count of 0.
    const std::string count = TItemCatalogue::Current().HasBaselines(id)
                                  ? std::to_string(model.BaselineCount(id))
                                  : "n/a";
    return " Baseline(s): " + count;
}

std::string TWindowState::MemoryPanelText(std::int64_t kilobytes) {
    return " Memory Usage (KB): " + std::to_string(kilobytes);
}

bool TWindowState::ActsOnCustomTree(std::int32_t shownPage) {
    // The report id and the custom ids compare as plain numbers, so the report page and every page
    // above it count as the custom tree.
    return shownPage >= TItemCatalogue::Current().ReportId();
}

std::string TWindowState::HelpTopic(TMainModel& model, std::int32_t shownPage) {
    const TItemCatalogue& items = TItemCatalogue::Current();
    // A report page takes its topic from its own catalogue entry; an item without a descriptor
    // falls back to the home topic.
    if (items.IsReport(shownPage)) {
        return items.FindById(shownPage)->helpTopic;
    }
    const TItemDescriptor* item = items.Of(model.Catalogue().FindById(shownPage));
    return item != nullptr ? item->helpTopic : THelpTopics::kHome;
}

bool TWindowState::IsLoadedBaseline(TMainModel& model, std::int32_t id,
                                    const std::string& caption) {
    const TItemViewState* view = model.View(id);
    // An empty caption never matches, even when the trimmed baseline time is empty too.
    return view != nullptr && !caption.empty() &&
           caption == TTextUtilities::Trim(view->baselineTime);
}

TNodeKind TWindowState::NodeKind(std::int32_t id) {
    // The custom-id threshold is tested first, so a custom item is never classed as BaselineItem.
    if (id >= TItemCatalogue::Current().FirstCustomId()) {
        return TNodeKind::CustomItem;
    }
    return TItemCatalogue::Current().HasBaselines(id) ? TNodeKind::BaselineItem
                                                      : TNodeKind::NonBaselineItem;
}

TNodeLook TWindowState::NodeLook(const TTheme& theme, TNodeKind kind, bool baselineNode,
                                 bool selected, bool treeFocused, bool loaded) {
    // A baseline node under a non-baseline item keeps the baseline color. Baseline nodes are
    // regular weight, 2 smaller and italic when loaded.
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
    // A selected node in an unfocused tree, for example, gets a silver fill with its text in
    // navigationTreeColor.
    if (selected) {
        look.fill = true;
        look.background = treeFocused ? color : kSilver;
        look.text = theme.navigationTreeColor;
    }
    return look;
}

// The same kind-to-color mapping as NodeLook, for the page tabs.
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
