/*
 * Builds custom items from their stored definitions into the catalogue, each with a page holding a
 * current and a baseline table, plus a menu entry and a toolbar button, and takes them out again.
 * LoadCustomItem is the shared building path: it checks the name, reads the definition, confirms
 * the target exists, then gives the item the current page count as its id before adding it, so id,
 * page index and command tag stay equal. Creating from the wizard goes through
 * BeginCreateCustomItem and then FinishCreateCustomItem, which adds the commands and collects the
 * item. DeleteCustomItem reverses this and renumbers every later custom item and command. The
 * summary tables are built on first use.
 */
#include "app/custom_item_pages.h"

#include "app/custom_items.h"
#include "base/application_log.h"
#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/services.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/table_layouts.h"
#include "values/text_utilities.h"

#include <algorithm>

namespace driftscope {

TCustomItemPages::TCustomItemPages(TModelPages& pages, TBaselineStore& baselines,
                                   TComparisonRun& comparison)
    : pages_(pages), baselines_(baselines), comparison_(comparison) {}

void TCustomItemPages::FillCustomItemsSummary() {
    // The order here fixes the summary_ slots (0 folders, 1 registry, 2 INI), and FillSummary
    // receives them by that position.
    const std::array<std::pair<const char*, TSummaryKind>, 3> kinds{
        {{"cdsCustomFolders", TSummaryKind::Folder},
         {"cdsCustomRegistry", TSummaryKind::Registry},
         {"cdsCustomIni", TSummaryKind::Ini}}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Assigning a new table releases the one filled before, so each call starts from empty
        // tables.
        summary_[i] = std::make_unique<TDataTable>(kinds[i].first);
        TTableLayouts::DefineCustomSummaryTable(*summary_[i], kinds[i].second);
    }
    TCustomItems::FillSummary(*summary_[0], *summary_[1], *summary_[2]);
}

TDataTable& TCustomItemPages::SummaryTable(int index) {
    // Only slot 0 is tested because FillCustomItemsSummary always fills all three together; index
    // must be 0 to 2 in that same order.
    if (!summary_[0]) {
        FillCustomItemsSummary();
    }
    return *summary_[static_cast<std::size_t>(index)];
}

void TCustomItemPages::LoadCustomItems() {
    LogRecord("Start: loading custom tree nodes");
    // A definition that cannot be built gives no item and is skipped, so the remaining definitions
    // still load.
    for (const std::string& name : TCustomItems::DefinitionNames()) {
        LoadCustomItem(name);
    }
    LogRecord("End: loading custom tree nodes");
}

TItem* TCustomItemPages::LoadCustomItem(const std::string& name) {
    const std::string action = "creating custom tree node for: " + name;
    try {
        LogRecord("Start: " + action);
        // A definition written by hand that breaks the naming rules could clash with another
        // item or name files outside the baselines folder: it is reported and kept.
        if (const std::string problem = TCustomItems::NameProblem(name); !problem.empty()) {
            LogRecord("ERROR: Custom item '" + name + "' not created: " + problem, true);
            unavailableCustomItems_.push_back(name);
            return nullptr;
        }
        // No item comes back when the definition has no type or an unknown type; that case writes
        // only the end record and does not mark the name unavailable.
        std::unique_ptr<TItem> built = TCustomItems::ReadCustomItem(name);
        if (!built) {
            LogRecord("End: " + action);
            return nullptr;
        }
        std::string missing;
        if (!TCustomItems::TargetExists(*built, missing)) {
            // Unattended, a missing target (an unmounted share, a renamed folder) never costs
            // the definition: the item fails and the run says so.
            if (Services().CommandLineMode()) {
                LogRecord("ERROR: Cannot create custom item '" + name + "': " + missing, true);
                unavailableCustomItems_.push_back(name);
                return nullptr;
            }
            // Interactive runs let the user drop the definition (Yes is the default button); with
            // either answer no item is built.
            if (TMessageDialog::ShowMessageDialog(
                    "Cannot create custom item '" + name + "'.\r\n\r\n" + missing +
                        "\r\n\r\nRemove reference to custom item?",
                    TMsgKind::Warning, mbYes | mbNo, mrYes) == mrYes) {
                TCustomItems::DeleteDefinition(name);
            }
            return nullptr;
        }
        TItemViewState view;
        view.currentCaption = name + " (current)";
        view.baselineCaption = name + " (baseline)";
        view.subjectLine = TCustomItems::SubjectLine(*built);
        // Table names take the catalogue's next serial rather than the id, because a deletion can
        // lower ids and a name built from the id could then repeat.
        const std::string serial = std::to_string(pages_.Catalogue().NextSerial());
        view.customCurrent = std::make_unique<TDataTable>("cdsCustom" + serial);
        view.customBaseline = std::make_unique<TDataTable>("cdsCustomBaseline" + serial);
        // The id is set to the page count before the page is added, so it equals the index the new
        // page gets and the rule id = page index holds.
        built->id = pages_.PageCount();
        TItem* item = pages_.Catalogue().Add(name, std::move(built));
        const TItemViewState& page = pages_.AddPage(std::move(view));
        pages_.DefineItemTable(item->id, *page.customCurrent);
        pages_.DefineItemTable(item->id, *page.customBaseline);
        pages_.Notify([id = item->id](IMainModelObserver& o) { o.PageAdded(id); });
        // Baselines are listed only once the item is in the catalogue and has its page and tables
        // under its id.
        baselines_.ListBaselines(item->id);
        LogRecord("End: " + action);
        return item;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return nullptr;
    }
}

TItem* TCustomItemPages::CreateCustomItem(const std::string& name, TProgress* progress) {
    BeginCreateCustomItem();
    return FinishCreateCustomItem(name, progress);
}

void TCustomItemPages::BeginCreateCustomItem() {
    LogRecord("Start: creating custom item");
}

TItem* TCustomItemPages::FinishCreateCustomItem(const std::string& name, TProgress* progress) {
    const std::string action = "creating custom item";
    // A blank name means the wizard was cancelled; only the end record is written.
    if (TTextUtilities::Trim(name).empty()) {
        LogRecord("End: " + action);
        return nullptr;
    }
    TItem* item = LoadCustomItem(name);
    // When the item could not be built, no end record is written here.
    if (item == nullptr) {
        return nullptr;
    }
    // Menu entry and toolbar button share the icon and the tag, which is the item's id.
    const int icon = TItemCatalogue::Current().IconOf(*item);
    customMenu_.push_back({item->name, item->id, icon});
    customToolbar_.push_back({item->name, item->id, icon});
    pages_.RefreshItem(item->id, progress);
    LogRecord("End: " + action);
    return item;
}

bool TCustomItemPages::DeleteCustomItem(std::int32_t id) {
    TItem* item = pages_.Catalogue().FindById(id);
    // Only custom items can be deleted; an unknown id or a built-in item gives false without
    // asking.
    if (item == nullptr || !item->isCustom) {
        return false;
    }
    // The name is copied because the catalogue entry is removed further down.
    const std::string name = item->name;
    const std::string action = "deleting custom item: " + name;
    LogRecord("Start: " + action);
    // Answering No returns false with a start record but no end record.
    if (TMessageDialog::ShowMessageDialog("Delete custom item '" + name +
                                              "'?\r\n\r\nWarning: This action cannot be undone.",
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) != mrYes) {
        return false;
    }
    try {
        // A baseline that cannot be deleted is reported and kept; the item still goes.
        baselines_.DeleteItemBaselines(id);
        TCustomItems::DeleteDefinition(name);
        TConfiguration::DeleteGridSettings(name);
        // The report of this item is closed before its page goes away.
        if (comparison_.Report().comparedItem == id) {
            comparison_.CloseReport();
        }
        // Menu captions are compared with their '&' marks stripped; toolbar captions are compared
        // as they are.
        const auto sameCaption = [&](const TCustomCommand& c) {
            return TTextUtilities::SameText(TTextUtilities::ReplaceAllText(c.caption, "&", ""),
                                            name);
        };
        customMenu_.erase(std::remove_if(customMenu_.begin(), customMenu_.end(), sameCaption),
                          customMenu_.end());
        customToolbar_.erase(std::remove_if(customToolbar_.begin(), customToolbar_.end(),
                                            [&](const TCustomCommand& c) {
                                                return TTextUtilities::SameText(c.caption, name);
                                            }),
                             customToolbar_.end());
        // Observers hear PageRemoving while the item and page still exist, and PageRemoved only
        // after ids and tags have been renumbered.
        pages_.Notify([id](IMainModelObserver& o) { o.PageRemoving(id); });
        pages_.Catalogue().Remove(name);
        pages_.RemovePage(id);
        // Every later custom item moves down by one, so that id = page index = tag again.
        for (int i = 0; i < pages_.Catalogue().Count(); ++i) {
            TItem* later = pages_.Catalogue().ItemAt(i);
            if (later->isCustom && later->id > id) {
                --later->id;
            }
        }
        for (auto* commands : {&customMenu_, &customToolbar_}) {
            for (TCustomCommand& command : *commands) {
                if (command.tag > id) {
                    --command.tag;
                }
            }
        }
        // The comparison moves a report that belongs to a later page down in the same way.
        comparison_.PageRemoved(id);
        pages_.Notify([id](IMainModelObserver& o) { o.PageRemoved(id); });
        LogRecord("End: " + action);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TCustomItemPages::IsUnavailableCustomItem(std::string_view name) const {
    return std::any_of(unavailableCustomItems_.begin(), unavailableCustomItems_.end(),
                       [name](const std::string& n) { return TTextUtilities::SameText(n, name); });
}

} // namespace driftscope
