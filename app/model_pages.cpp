/*
 * Keeps one view state per page, indexed by item id, and refreshes an item's current table from
 * the collector its catalogue descriptor names. Pages for the general items and the report are
 * made at construction. Custom item pages are appended and removed later, and the later pages are
 * renumbered so that page index and position stay equal. General ids read their tables from the
 * data module, and custom ids read the tables their page owns. Each change is announced to the
 * observers through Notify.
 */
#include "app/model_pages.h"

#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/progress.h"
#include "collectors/collector_table.h"
#include "collectors/system_information.h"
#include "items/item_catalogue.h"
#include "model/table_layouts.h"
#include "values/text_utilities.h"

#include <algorithm>

namespace driftscope {

// Creates pages 0 through the report id inclusive. When the catalogue has no item for a page, its
// captions stay empty.
TModelPages::TModelPages(TItemManager& catalogue)
    : catalogue_(catalogue), data_(TItemCatalogue::Current().Tables()) {
    // Pages in page order: the general items, then the comparison report.
    for (std::int32_t page = 0; page <= TItemCatalogue::Current().ReportId(); ++page) {
        TItemViewState view;
        view.pageIndex = page;
        if (const TItem* item = catalogue_.FindById(page)) {
            view.currentCaption = item->name + " (current)";
            view.baselineCaption = item->name + " (baseline)";
        }
        views_.push_back(std::move(view));
    }
    // The report table's layout is defined once, here, before any comparison fills it.
    TTableLayouts::DefineReportTable(data_.Report());
}

void TModelPages::AddObserver(IMainModelObserver* observer) {
    // Duplicates are ignored, so an observer hears each event once.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void TModelPages::RemoveObserver(IMainModelObserver* observer) {
    // Erase-remove drops every copy of the pointer and does nothing if it is absent.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

TItemViewState* TModelPages::View(std::int32_t pageIndex) {
    if (pageIndex < 0 || pageIndex >= PageCount()) {
        return nullptr;
    }
    return &views_[static_cast<std::size_t>(pageIndex)];
}

TItemViewState& TModelPages::AddPage(TItemViewState view) {
    // The index is the page's position. With 20 pages, the new page gets index 20.
    view.pageIndex = static_cast<std::int32_t>(views_.size());
    views_.push_back(std::move(view));
    return views_.back();
}

void TModelPages::RemovePage(std::int32_t id) {
    // The id must be a valid page index. Removing page 19 of 22 renumbers the old pages 20 and 21
    // to 19 and 20.
    views_.erase(views_.begin() + id);
    for (std::size_t page = static_cast<std::size_t>(id); page < views_.size(); ++page) {
        views_[page].pageIndex = static_cast<std::int32_t>(page);
    }
}

void TModelPages::RefreshSystemInformation(TProgress* progress) {
    const std::int32_t id = TItemCatalogue::Current().IdOfPage(TPageKind::SystemInformation);
    TItemViewState& view = views_[static_cast<std::size_t>(id)];
    // Cleared first, so a failed load leaves the time label blank.
    view.currentTime.clear();
    try {
        // Three progress steps, one per system information table.
        TProgressAction* row = TProgress::AddRow(progress, "Loading System Information...", 3);
        // Empties, fills and rewinds one table, then advances the progress row. The collector's
        // return value is ignored.
        const auto load = [row](TDataTable& table, bool (*collector)(TDataTable&)) {
            table.EmptyTable();
            collector(table);
            table.First();
            if (row != nullptr) {
                row->Step();
            }
        };
        load(data_.SystemInformation(), &TSystemInformation::LoadSystemInformation);
        load(data_.SpecialFolders(), &TSystemInformation::LoadSpecialFolders);
        load(data_.DiskDrivesSummary(), &TSystemInformation::LoadDriveSummary);
        const TDateTime now = TDateTimeUtilities::Now();
        view.currentTime = TimeText(now);
        if (TItem* item = catalogue_.FindById(id)) {
            item->currentTime = now;
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
}

// An unknown id returns false without notifying anyone.
bool TModelPages::RefreshItem(std::int32_t id, TProgress* progress) {
    TItem* item = catalogue_.FindById(id);
    if (item == nullptr) {
        return false;
    }
    const TLogScope log("refreshing " + item->name);
    bool result = false;
    // Custom items collect into their page's own table, and general items into the data module.
    TDataTable* table = item->isCustom ? CurrentTable(id) : data_.CurrentTableOf(id);
    const TItemDescriptor* kind = TItemCatalogue::Current().Of(item);
    // The system information page is refreshed through its three tables, whatever table lookup
    // returned.
    if (kind != nullptr && kind->page == TPageKind::SystemInformation) {
        RefreshSystemInformation(progress);
        result = true;
    } else if (table != nullptr) {
        TItemViewState& view = views_[static_cast<std::size_t>(id)];
        view.currentCount.clear();
        view.currentTime.clear();
        table->EmptyTable();
        // Views hear one change when the collection is done, not one per row.
        table->DisableControls();
        const TCollector collector = kind != nullptr ? kind->collector.Here() : nullptr;
        view.foldersNotRead.clear();
        // The collector records the folders it could not read in the view, and these were cleared
        // just before.
        const bool complete =
            collector != nullptr && collector(*item, *table, progress, view.foldersNotRead);
        const bool cancelled = progress != nullptr && progress->IsCancelled();
        // Set only when a collector ran, reported failure and was not cancelled.
        view.collectionIncomplete = collector != nullptr && !complete && !cancelled;
        table->EnableControls();
        // An incomplete collection still counts as loaded. Only cancellation or a missing
        // collector gives false.
        result = collector != nullptr && !cancelled;
        if (result) {
            // With 12 records, the text is " (12)".
            view.currentCount = " (" + std::to_string(table->RecordCount()) + ")";
            item->currentTime = TDateTimeUtilities::Now();
            view.currentTime = TimeText(item->currentTime);
        } else {
            // A cancelled or collector-less run leaves the table empty, with no partial rows.
            table->EmptyTable();
        }
        table->First();
    }
    // When there is no table and the page is not system information, the result stays false and
    // the item is marked not loaded.
    item->currentLoaded = result;
    Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
    return result;
}

const std::vector<std::string>& TModelPages::FoldersNotRead(std::int32_t id) {
    // Static, so a reference can be returned for ids without a page.
    static const std::vector<std::string> kNone;
    const TItemViewState* view = View(id);
    return view != nullptr ? view->foldersNotRead : kNone;
}

TDataTable* TModelPages::CurrentTable(std::int32_t id) {
    // Ids from the first custom id up use the page-owned table, which is null until the page holds
    // one.
    if (id >= TItemCatalogue::Current().FirstCustomId()) {
        const TItemViewState* view = View(id);
        return view != nullptr ? view->customCurrent.get() : nullptr;
    }
    return data_.CurrentSourceOf(id);
}

TDataTable* TModelPages::BaselineTable(std::int32_t id) {
    if (id >= TItemCatalogue::Current().FirstCustomId()) {
        const TItemViewState* view = View(id);
        return view != nullptr ? view->customBaseline.get() : nullptr;
    }
    return data_.BaselineSourceOf(id);
}

void TModelPages::DefineItemTable(std::int32_t id, TDataTable& table) const {
    const TItem* item = catalogue_.FindById(id);
    // Unknown ids and general items take the data module's layout. Custom items are chosen by
    // kind: registry items by their value list, then ini items, then folder items.
    if (item == nullptr || !item->isCustom) {
        data_.DefineItemTable(id, table);
    } else if (const auto* registry = dynamic_cast<const TCustomRegistryItem*>(item)) {
        TdmMain::DefineRegistryTable(table, registry->values);
    } else if (item->customKind == TCustomKind::Ini) {
        TdmMain::DefineIniTable(table);
    } else {
        TdmMain::DefineFolderTable(table);
    }
}

void TModelPages::RewriteTimeTexts() {
    for (int i = 0; i < catalogue_.Count(); ++i) {
        const TItem& item = *catalogue_.ItemAt(i);
        TItemViewState* view = View(item.id);
        if (view == nullptr) {
            continue;
        }
        // Only pages that show a time are rewritten, so unloaded pages keep a blank label.
        if (!view->currentTime.empty()) {
            view->currentTime = TimeText(item.currentTime);
        }
        // The loaded baseline is the node its label names, so both change together.
        const std::string loaded(TTextUtilities::Trim(view->baselineTime));
        bool loadedFound = false;
        for (TBaselineNode& node : view->baselines) {
            // The match is tested before the caption is reformatted. Only the first matching node
            // relabels the loaded time, even when captions repeat.
            const bool isLoaded = !loadedFound && !loaded.empty() && node.caption == loaded;
            node.caption = TDateTimeUtilities::FormatDateTimeText(node.time);
            if (isLoaded) {
                view->baselineTime = node.caption + "  ";
                loadedFound = true;
            }
        }
        // Every item with a page is announced, whether or not anything was rewritten.
        Notify([id = item.id](IMainModelObserver& o) {
            o.BaselinesChanged(id);
            o.ViewChanged(id);
        });
    }
}

std::string TModelPages::TimeText(TDateTime time) {
    // Two trailing spaces separate this label from the next one.
    return TDateTimeUtilities::FormatDateTimeText(time) + "  ";
}

} // namespace driftscope
