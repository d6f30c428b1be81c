/*
 * Keeps the per-page state of the main window and carries out its actions: collecting an item's
 * current rows, managing baseline files, creating and deleting custom items, and comparing current
 * rows with a baseline into the added, removed and modified tables and a report table. views_
 * holds one TItemViewState per page and is indexed by item id, so id, page index and command tag
 * have to stay equal; DeleteCustomItem renumbers everything after a removed item to keep that.
 * Baselines are files named "<item name>_<stamp>.xml" in the options' baselines folder. Observers
 * registered with AddObserver hear ViewChanged, BaselinesChanged, PageAdded, PageRemoving,
 * PageRemoved and ReportChanged as the state changes.
 */
#include "app/main_model.h"

#include "app/custom_items.h"
#include "base/application_log.h"
#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "base/system_locations.h"
#include "collectors/collector_table.h"
#include "collectors/system_information.h"
#include "compare/comparison.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "model/data_packet.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/process_info.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace driftscope {

// One view state is built for every page id from 0 through the report's id, so views_[id] is the
// page of item id. A page without a catalogue item keeps empty captions. Custom items are appended
// later by LoadCustomItem.
TMainModel::TMainModel(TItemManager& catalogue)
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
    TTableLayouts::DefineReportTable(data_.Report());
}

// Adding the same observer twice is ignored, so each observer hears every notice once.
void TMainModel::AddObserver(IMainModelObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

// Removes every entry of the observer. An observer that is not registered leaves the list as it
// is.
void TMainModel::RemoveObserver(IMainModelObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

namespace {

// Writes a table's rows to a baseline packet as they are collected, a batch at a time, for
// as long as they come in the table's order (one text field, ascending), so that each batch
// can leave memory. The first batch out of that order, or a write that fails, stops it: the
// collection then keeps its rows and the caller learns that what was written is no packet.
class TCollectSink {
public:
    // Only built for a table that Takes accepted, so the index names hold exactly one field and
    // key_ is that field's position.
    TCollectSink(const TDataTable& table, const std::filesystem::path& path)
        : writer_(table, path), key_(table.FieldIndex(table.IndexFieldNames())) {}

    // Only an ascending index on exactly one text field qualifies. A compound index (names joined
    // by ';'), a descending one, a missing field or a non-string field all answer false, and the
    // caller then collects into the table the usual way.
    static bool Takes(const TDataTable& table) {
        const std::string& names = table.IndexFieldNames();
        if (names.empty() || names.find(';') != std::string::npos || table.IndexDescending()) {
            return false;
        }
        const int field = table.FindField(names);
        return field >= 0 && table.Field(field).kind == TFieldKind::String;
    }

    // Writes the rows and empties the table; false (the rows kept) once stopped.
    bool Take(TDataTable& table) {
        // Once stopped, later batches are left in the table, so every row after the stop is still
        // in memory for the caller.
        if (stopped_) {
            return false;
        }
        try {
            if (!InOrder(table)) {
                stopped_ = true;
                return false;
            }
            writer_.Append(table);
            // The last row's key becomes the lower bound for the next batch. A null last key
            // leaves no bound, so the next batch is then judged by its row order alone.
            if (!table.IsEmpty()) {
                const TDataTable::TCell& last = table.CellsAt(table.RecordCount() - 1)[key_];
                lastKey_ = last.IsNull() ? std::nullopt : std::optional(std::string(last.Text()));
            }
            // Emptying comes only after Append returned, so a write that throws keeps the batch's
            // rows in the table.
            table.EmptyTable();
            return true;
        } catch (...) {
            // The exception is kept rather than thrown because Take runs inside the table's append
            // callback. CollectIntoBaseline rethrows it once the collection is over.
            failure_ = std::current_exception();
            stopped_ = true;
            return false;
        }
    }

    // The write's failure, if one stopped it.
    std::exception_ptr Failure() const { return failure_; }
    TPacketWriter& Writer() { return writer_; }

private:
    // The rows sort to where they were added, after every row written before them.
    bool InOrder(const TDataTable& table) const {
        // Each row must sit at the position of its row number, meaning the index did not move any
        // row of the batch. The batch's first key must also not sort before the last key written,
        // by CompareText. Example: after a batch ending in "m", a batch starting with "k" fails
        // and stops the sink.
        for (int p = 0; p < table.RecordCount(); ++p) {
            if (table.RowNumberAt(p) != static_cast<std::uint32_t>(p)) {
                return false;
            }
        }
        if (table.IsEmpty() || !lastKey_) {
            return true;
        }
        const TDataTable::TCell& first = table.CellsAt(0)[key_];
        return !first.IsNull() && TTextUtilities::CompareText(*lastKey_, first.Text()) <= 0;
    }

    TPacketWriter writer_;
    int key_;
    std::optional<std::string> lastKey_; // none while nothing or only a null key was written
    bool stopped_ = false;
    std::exception_ptr failure_;
};

// The two trailing blanks are part of the label. Code that matches a label against a caption trims
// them first, as LoadBaselineNode and BaselineSelector do.
std::string TimeText(TDateTime time) {
    return TDateTimeUtilities::FormatDateTimeText(time) + "  ";
}

// Empty when no options service is set. ListBaselines and RemoveStaleTemporaryFiles then list
// nothing.
std::string BaselinesFolder() {
    return Services().options != nullptr ? Services().options->folders.baselines : std::string();
}

// A baseline that cannot be compared, named by its file.
EFieldMismatch Uncomparable(const TBaselineNode& node, const EFieldMismatch& e) {
    return EFieldMismatch("The baseline " + node.file.Path() + " cannot be compared: " + e.what());
}

// The fields a comparison left out, for the report's header and the log.
std::string NotComparedText(const TFieldMatch& fields) {
    // Joins the names with ", " and appends the reason only when there is at least one name.
    // Example: notInBaseline {"size", "owner"} and notInCurrent {"hash"} give "size, owner (not in
    // the baseline); hash (unknown to this version)", and either half alone comes without the ";
    // ".
    const auto listed = [](const std::vector<std::string>& names, const char* why) {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return names.empty() ? text : text + why;
    };
    const std::string missing = listed(fields.notInBaseline, " (not in the baseline)");
    const std::string unknown = listed(fields.notInCurrent, " (unknown to this version)");
    return missing + (missing.empty() || unknown.empty() ? "" : "; ") + unknown;
}

// Case-insensitive suffix test. A text shorter than the suffix never matches, and that length test
// also keeps substr in range.
bool EndsWithText(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           TTextUtilities::SameText(std::string_view(text).substr(text.size() - suffix.size()),
                                    suffix);
}

} // namespace

// The system information page is filled by three loaders instead of a collector, and their results
// are not checked. currentTime is cleared first, so a load that throws leaves the page without a
// time. Observers hear ViewChanged either way.
void TMainModel::RefreshSystemInformation(TProgress* progress) {
    const std::int32_t id = TItemCatalogue::Current().IdOfPage(TPageKind::SystemInformation);
    TItemViewState& view = views_[static_cast<std::size_t>(id)];
    view.currentTime.clear();
    try {
        // Three steps, one per loader below. With no progress the row is null, and the lambda
        // skips stepping it.
        TProgressAction* row = TProgress::AddRow(progress, "Loading System Information...", 3);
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

// Collects an item's current rows into its table and records the outcome. The result is true when
// a collector ran and was not cancelled, even if it did not read everything. currentLoaded mirrors
// the result, and observers hear ViewChanged for any item that exists.
bool TMainModel::RefreshItem(std::int32_t id, TProgress* progress) {
    TItem* item = catalogue_.FindById(id);
    if (item == nullptr) {
        return false;
    }
    const TLogScope log("refreshing " + item->name);
    bool result = false;
    // Custom items keep their tables in their view state; general items keep theirs in the shared
    // data module.
    TDataTable* table = item->isCustom ? CurrentTable(id) : data_.CurrentTableOf(id);
    const TItemDescriptor* kind = TItemCatalogue::Current().Of(item);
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
        // The collector answers whether it read everything, and it lists the folders it could not
        // read in foldersNotRead for the report.
        const bool complete =
            collector != nullptr && collector(*item, *table, progress, view.foldersNotRead);
        const bool cancelled = progress != nullptr && progress->IsCancelled();
        // Incomplete only counts for a run that was not cancelled. A cancelled run is emptied
        // below instead, and RunComparison refuses data marked incomplete.
        view.collectionIncomplete = collector != nullptr && !complete && !cancelled;
        table->EnableControls();
        result = collector != nullptr && !cancelled;
        if (result) {
            view.currentCount = " (" + std::to_string(table->RecordCount()) + ")";
            item->currentTime = TDateTimeUtilities::Now();
            view.currentTime = TimeText(item->currentTime);
        } else {
            table->EmptyTable();
        }
        table->First();
    }
    item->currentLoaded = result;
    Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
    return result;
}

// Unknown ids get a static empty list, so callers always receive a valid reference.
const std::vector<std::string>& TMainModel::FoldersNotRead(std::int32_t id) {
    static const std::vector<std::string> kNone;
    const TItemViewState* view = View(id);
    return view != nullptr ? view->foldersNotRead : kNone;
}

// Ids from FirstCustomId on belong to custom items, whose table lives in their view; such an id
// with no view gives null.
TDataTable* TMainModel::CurrentTable(std::int32_t id) {
    if (id >= TItemCatalogue::Current().FirstCustomId()) {
        const TItemViewState* view = View(id);
        return view != nullptr ? view->customCurrent.get() : nullptr;
    }
    return data_.CurrentSourceOf(id);
}

// Same split as CurrentTable: custom ids use the view's baseline table and general ids use the
// data module's.
TDataTable* TMainModel::BaselineTable(std::int32_t id) {
    if (id >= TItemCatalogue::Current().FirstCustomId()) {
        const TItemViewState* view = View(id);
        return view != nullptr ? view->customBaseline.get() : nullptr;
    }
    return data_.BaselineSourceOf(id);
}

// General items and unknown ids take the data module's layout. Registry items take a layout chosen
// by whether they include values, INI items the INI layout, and every other custom item the folder
// layout.
void TMainModel::DefineItemTable(std::int32_t id, TDataTable& table) const {
    const TItem* item = catalogue_.FindById(id);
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

// The three tables are created anew on each call, in the order folder, registry, INI, which is
// also the order FillSummary takes them.
void TMainModel::FillCustomItemsSummary() {
    const std::array<std::pair<const char*, TSummaryKind>, 3> kinds{
        {{"cdsCustomFolders", TSummaryKind::Folder},
         {"cdsCustomRegistry", TSummaryKind::Registry},
         {"cdsCustomIni", TSummaryKind::Ini}}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        summary_[i] = std::make_unique<TDataTable>(kinds[i].first);
        TTableLayouts::DefineCustomSummaryTable(*summary_[i], kinds[i].second);
    }
    TCustomItems::FillSummary(*summary_[0], *summary_[1], *summary_[2]);
}

// Built on first use. Checking the first table is enough because all three are created together.
// index 0 is folders, 1 registry, 2 INI.
TDataTable& TMainModel::SummaryTable(int index) {
    if (!summary_[0]) {
        FillCustomItemsSummary();
    }
    return *summary_[static_cast<std::size_t>(index)];
}

// Loads each stored definition in the store's order. LoadCustomItem catches its own failures, so
// one bad definition does not stop the rest.
void TMainModel::LoadCustomItems() {
    LogRecord("Start: loading custom tree nodes");
    for (const std::string& name : TCustomItems::DefinitionNames()) {
        LoadCustomItem(name);
    }
    LogRecord("End: loading custom tree nodes");
}

// Builds one custom item from its stored definition and appends its page. The result is null when
// the name breaks the naming rules, the definition cannot be read, the target is missing, or
// something throws. On success observers hear PageAdded and the item's baselines are listed.
TItem* TMainModel::LoadCustomItem(const std::string& name) {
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
        std::unique_ptr<TItem> built = TCustomItems::ReadCustomItem(name);
        // No definition, no "type" or an unknown type: nothing is created, and the name is not
        // recorded as unavailable.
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
            // In the window the user may remove the definition. Either answer leaves the item
            // uncreated for this run.
            if (TMessageDialog::ShowMessageDialog(
                    "Cannot create custom item '" + name + "'.\r\n\r\n" + missing +
                        "\r\n\r\nRemove reference to custom item?",
                    TMsgKind::Warning, mbYes | mbNo, mrYes) == mrYes) {
                TCustomItems::DeleteDefinition(name);
            }
            return nullptr;
        }
        TItemViewState view;
        // The page goes at the end, so the item's id equals its page index like every other page.
        view.pageIndex = static_cast<std::int32_t>(views_.size());
        view.currentCaption = name + " (current)";
        view.baselineCaption = name + " (baseline)";
        view.subjectLine = TCustomItems::SubjectLine(*built);
        // The catalogue's serial keeps the two table names of each custom item distinct from those
        // of any other.
        const std::string serial = std::to_string(catalogue_.NextSerial());
        view.customCurrent = std::make_unique<TDataTable>("cdsCustom" + serial);
        view.customBaseline = std::make_unique<TDataTable>("cdsCustomBaseline" + serial);
        built->id = view.pageIndex;
        TItem* item = catalogue_.Add(name, std::move(built));
        views_.push_back(std::move(view));
        // The item has to be in the catalogue already, because DefineItemTable finds it by id to
        // choose the registry, INI or folder layout.
        DefineItemTable(item->id, *views_.back().customCurrent);
        DefineItemTable(item->id, *views_.back().customBaseline);
        Notify([id = item->id](IMainModelObserver& o) { o.PageAdded(id); });
        ListBaselines(item->id);
        LogRecord("End: " + action);
        return item;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return nullptr;
    }
}

// The one-call form of the two steps the wizard uses: Begin only writes the log's Start record.
TItem* TMainModel::CreateCustomItem(const std::string& name, TProgress* progress) {
    BeginCreateCustomItem();
    return FinishCreateCustomItem(name, progress);
}

void TMainModel::BeginCreateCustomItem() {
    LogRecord("Start: creating custom item");
}

TItem* TMainModel::FinishCreateCustomItem(const std::string& name, TProgress* progress) {
    const std::string action = "creating custom item";
    // A blank or all-space name ends with only the log's End record and creates nothing.
    if (TTextUtilities::Trim(name).empty()) {
        LogRecord("End: " + action);
        return nullptr;
    }
    TItem* item = LoadCustomItem(name);
    if (item == nullptr) {
        return nullptr;
    }
    const int icon = TItemCatalogue::Current().IconOf(*item);
    // A created item gets a menu and a toolbar command tagged with its id, and it is collected at
    // once so its page shows data.
    customMenu_.push_back({item->name, item->id, icon});
    customToolbar_.push_back({item->name, item->id, icon});
    RefreshItem(item->id, progress);
    LogRecord("End: " + action);
    return item;
}

// Deletes a custom item after confirmation: its baselines, definition and grid settings, its
// commands and its page. Every later page is then renumbered. False for a general item, a refusal
// or a thrown failure.
bool TMainModel::DeleteCustomItem(std::int32_t id) {
    TItem* item = catalogue_.FindById(id);
    if (item == nullptr || !item->isCustom) {
        return false;
    }
    const std::string name = item->name;
    const std::string action = "deleting custom item: " + name;
    LogRecord("Start: " + action);
    if (TMessageDialog::ShowMessageDialog("Delete custom item '" + name +
                                              "'?\r\n\r\nWarning: This action cannot be undone.",
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) != mrYes) {
        return false;
    }
    try {
        // A baseline that cannot be deleted is reported and kept; the item still goes.
        DeleteItemBaselines(id);
        TCustomItems::DeleteDefinition(name);
        TConfiguration::DeleteGridSettings(name);
        if (report_.comparedItem == id) {
            CloseReport();
        }
        // Menu captions are matched with every '&' removed, while toolbar captions are matched as
        // they stand.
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
        // PageRemoving is sent while the item and its view still exist; PageRemoved follows after
        // the renumbering.
        Notify([id](IMainModelObserver& o) { o.PageRemoving(id); });
        catalogue_.Remove(name);
        // Erasing at position id relies on id being the page index.
        views_.erase(views_.begin() + id);
        // Every later custom item moves down by one, so that id = page index = tag again.
        for (int i = 0; i < catalogue_.Count(); ++i) {
            TItem* later = catalogue_.ItemAt(i);
            if (later->isCustom && later->id > id) {
                --later->id;
            }
        }
        // Example: deleting id 12 with custom items 13 and 14 turns them into 12 and 13. Their
        // views shift down and their pageIndex fields are rewritten here.
        for (std::size_t page = static_cast<std::size_t>(id); page < views_.size(); ++page) {
            views_[page].pageIndex = static_cast<std::int32_t>(page);
        }
        // Command tags follow the ids, so a tag of 14 becomes 13; tags below the removed id stay.
        for (auto* commands : {&customMenu_, &customToolbar_}) {
            for (TCustomCommand& command : *commands) {
                if (command.tag > id) {
                    --command.tag;
                }
            }
        }
        // A report about a later custom item follows its page down. A report about the deleted
        // item was closed above.
        if (report_.comparedItem > id) {
            --report_.comparedItem;
        }
        Notify([id](IMainModelObserver& o) { o.PageRemoved(id); });
        LogRecord("End: " + action);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

// Takes the time from the file name: the prefix and ".xml" are removed and the rest is parsed, the
// inverse of BaselineFileName. Example: "Drivers_45000.5.xml" with prefix "Drivers_" parses
// "45000.5". A name that does not parse falls back to the file's date. The result is 0 when there
// is no file system or the file cannot be examined.
TDateTime TMainModel::BaselineTime(const std::string& folder, const std::string& fileName,
                                   const std::string& prefix) {
    std::string stamp = TTextUtilities::ReplaceAllText(fileName, prefix, "");
    stamp = TTextUtilities::ReplaceAllText(stamp, ".xml", "");
    if (const auto time = TDateTimeUtilities::TextToFloat(stamp)) {
        return *time;
    }
    IFileSystem* files = Services().fileSystem;
    if (files == nullptr) {
        return 0;
    }
    const auto entry = files->Examine(IncludeTrailingDelimiter(folder) + fileName);
    return entry.Ok() ? entry.value.date : 0;
}

// Deletes temporary packet files in the baselines folder whose writing process, as TemporaryWriter
// reads it from the name, is no longer running. Files of running processes are kept, since a run
// may still be writing them. Failures are handled here and do not reach the caller.
void TMainModel::RemoveStaleTemporaryFiles() {
    try {
        const std::string folder = BaselinesFolder();
        IFileSystem* files = Services().fileSystem;
        if (files == nullptr || folder.empty()) {
            return;
        }
        const auto listing = files->ListFolder(folder, false);
        std::vector<std::string> stale;
        for (const TFileEntry& entry : listing.value) {
            std::uint32_t writer = 0;
            if (!entry.isFolder && entry.validName &&
                TDataPacket::TemporaryWriter(entry.name, writer) &&
                !TProcessInfo::IsRunning(writer)) {
                stale.push_back(IncludeTrailingDelimiter(folder) + entry.name);
            }
        }
        if (!stale.empty()) {
            LogRecord("Removing " + std::to_string(stale.size()) +
                      " temporary file(s) of runs that ended");
            files->Delete(stale, false);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

// Rebuilds a view's baseline list from the files in the baselines folder named "<item name>_" ...
// ".xml", matched without regard to case. The list is cleared first, so a failure leaves it empty
// or partly filled. Observers hear BaselinesChanged in every case once the item exists.
void TMainModel::ListBaselines(std::int32_t id) {
    TItem* item = catalogue_.FindById(id);
    TItemViewState* view = View(id);
    if (item == nullptr || view == nullptr) {
        return;
    }
    view->baselines.clear();
    const std::string prefix = item->name + "_";
    const std::string action = "loading baselines for: " + item->name;
    LogRecord("Start: " + action);
    try {
        const std::string folder = BaselinesFolder();
        IFileSystem* files = Services().fileSystem;
        const auto listing = files != nullptr && !folder.empty()
                                 ? files->ListFolder(folder)
                                 : TResult<std::vector<TFileEntry>>{};
        for (const TFileEntry& entry : listing.value) {
            // The mask prefix + "*.xml", without regard to case.
            if (entry.isFolder || !entry.validName || entry.name.size() < prefix.size() ||
                !TTextUtilities::SameText(std::string_view(entry.name).substr(0, prefix.size()),
                                          prefix) ||
                !EndsWithText(entry.name, ".xml")) {
                continue;
            }
            // Each node takes its time from the name (or the file date), a caption formatted from
            // that time, and the file's name, folder and date.
            TBaselineNode node;
            node.time = BaselineTime(folder, entry.name, prefix);
            node.caption = TDateTimeUtilities::FormatDateTimeText(node.time);
            node.file = TFileRec{entry.name, IncludeTrailingDelimiter(folder), entry.date};
            view->baselines.push_back(std::move(node));
        }
        // Listings come in no defined order; the tree shows the baselines by time.
        std::stable_sort(view->baselines.begin(), view->baselines.end(),
                         [](const TBaselineNode& a, const TBaselineNode& b) {
                             // Equal times fall back to the file name, so the order stays the same
                             // from one listing to the next.
                             return a.time != b.time ? a.time < b.time
                                                     : a.file.fileName < b.file.fileName;
                         });
        LogRecord("End: " + action);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    Notify([id](IMainModelObserver& o) { o.BaselinesChanged(id); });
}

// The first of several equal latest times is chosen, since only a strictly later time replaces the
// choice.
const TBaselineNode* TMainModel::LatestBaselineNode(std::int32_t id) {
    TItemViewState* view = View(id);
    if (view == nullptr || view->baselines.empty()) {
        return nullptr;
    }
    // Baseline times against baseline times: copied or restored files carry newer file
    // dates than their names say, and must not make an older baseline look latest.
    const TBaselineNode* choice = &view->baselines.front();
    for (const TBaselineNode& node : view->baselines) {
        if (node.time > choice->time) {
            choice = &node;
        }
    }
    return choice;
}

// Item name, underscore, the stamp as FloatToText writes it, ".xml"; BaselineTime parses the stamp
// back out of this form.
std::string TMainModel::BaselineFileName(const TItem& item, TDateTime stamp) {
    return item.name + "_" + TDateTimeUtilities::FloatToText(stamp) + ".xml";
}

// claim is expected to create the file only under a free name and to answer false for a taken one.
// At most 101 stamps a millisecond apart are tried, starting now, before a runtime_error ends the
// attempt.
std::string TMainModel::NameBaseline(const TItem& item, const std::string& folder,
                                     const std::function<bool(const std::string&)>& claim) {
    // The name carries the time; a name another run took in the same millisecond is never
    // replaced: the next millisecond is tried.
    constexpr TDateTime kMillisecond = 1.0 / 86400000.0;
    TDateTime stamp = TDateTimeUtilities::Now();
    for (int attempt = 0;; ++attempt, stamp += kMillisecond) {
        std::string file = BaselineFileName(item, stamp);
        if (claim(folder + file)) {
            return file;
        }
        if (attempt == 100) {
            throw std::runtime_error("No free baseline name for " + item.name);
        }
    }
}

// Collects an unattended baseline while writing the rows out in batches. Written means the packet
// was committed and its file name is in file. InTable means every row is in the table (the table
// does not qualify, nothing was written, or the item was collected again). Failed means the
// collection failed. A write error is rethrown.
TMainModel::TCollected TMainModel::CollectIntoBaseline(std::int32_t id, TProgress* progress,
                                                       const std::string& folder,
                                                       std::string& file) {
    TItem& item = *catalogue_.FindById(id);
    TDataTable& table = *CurrentTable(id);
    // A table without a single ascending text index cannot be checked for order, so it is
    // collected the ordinary way.
    if (!TCollectSink::Takes(table)) {
        return RefreshItem(id, progress) ? TCollected::InTable : TCollected::Failed;
    }
    // The temporary file is named after the start; the baseline takes its name at the end.
    const std::string start = BaselineFileName(item, TDateTimeUtilities::Now());
    TCollectSink sink(table, TFilePaths::ToPath(folder + start));
    // Every kBaselineBatchRows appended rows go to the sink, which writes and empties them. A
    // stopped sink just leaves later rows in the table, so Take's answer is not needed here.
    table.SetAppendSink(kBaselineBatchRows, [&sink](TDataTable& rows) { sink.Take(rows); });
    // off is declared after sink, so on every exit, including an exception or an early return, the
    // callback is detached before the sink itself goes.
    struct TSinkOff {
        TDataTable& table;
        ~TSinkOff() { table.SetAppendSink(0, {}); }
    } off{table};
    if (!RefreshItem(id, progress)) {
        return TCollected::Failed;
    }
    // From here the table's remaining rows are handed to the sink by hand.
    table.SetAppendSink(0, {});
    const std::size_t written = sink.Writer().RowCount();
    if (written == 0) {
        return TCollected::InTable; // no batch left: every row is still in the table
    }
    // Counted before Take empties the table. Example: 3 full batches written plus 120 rows left
    // give 3 × kBaselineBatchRows + 120.
    const std::size_t total = written + static_cast<std::size_t>(table.RecordCount());
    // The remaining rows pass the same order check. On a fresh collection the callback is already
    // off, so that second collection keeps every row in the table.
    if (!sink.Take(table)) {
        if (sink.Failure()) {
            std::rethrow_exception(sink.Failure());
        }
        // Rows came out of order after some had left: the item is collected again whole.
        LogRecord("Collecting " + item.name + " again: its rows did not come in order");
        return RefreshItem(id, progress) ? TCollected::InTable : TCollected::Failed;
    }
    // Commit gives the written packet its final baseline name. A false answer counts as a taken
    // name, and NameBaseline tries the next millisecond.
    file = NameBaseline(item, folder, [&](const std::string& path) {
        return sink.Writer().Commit(TFilePaths::ToPath(path), false);
    });
    // The rows are in the file, not in memory: a later use collects them again.
    views_[static_cast<std::size_t>(id)].currentCount = " (" + std::to_string(total) + ")";
    item.currentLoaded = false;
    return TCollected::Written;
}

// Writes a baseline of an item's current rows. The item is collected first when its current data
// is not loaded. Afterwards the baselines are listed again and, in the window, the new file is
// loaded as the shown baseline. False when the item or table is missing, the collection failed, or
// something threw.
bool TMainModel::CreateBaseline(std::int32_t id, TProgress* progress) {
    TItem* item = catalogue_.FindById(id);
    TDataTable* table = CurrentTable(id);
    if (item == nullptr || table == nullptr) {
        return false;
    }
    const std::string action = "creating baseline for: " + item->name;
    LogRecord("Start: " + action);
    try {
        // The window shows the new baseline; an unattended run has nothing to show, and
        // writes the rows as they are collected so that they need not all be held.
        const bool unattended =
            Services().options != nullptr && Services().options->commandLineMode;
        const std::string folder = IncludeTrailingDelimiter(BaselinesFolder());
        std::string file;
        TCollected collected = TCollected::InTable;
        // A baseline of a collection that did not finish would record rows as missing.
        if (!item->currentLoaded) {
            // Unattended runs stream the rows to the file as they come; the window collects into
            // the table so the data can be shown.
            collected = unattended ? CollectIntoBaseline(id, progress, folder, file)
                        : RefreshItem(id, progress) ? TCollected::InTable
                                                    : TCollected::Failed;
        }
        if (collected == TCollected::Failed) {
            return false;
        }
        TProgressAction* row =
            TProgress::AddRow(progress, "Creating baseline for " + item->name + "...", 1);
        // Rows held in the table are saved whole under the first free stamped name.
        if (collected == TCollected::InTable) {
            file = NameBaseline(*item, folder, [&](const std::string& path) {
                return TDataPacket::SaveToNewFile(*table, TFilePaths::ToPath(path));
            });
        }
        if (row != nullptr) {
            row->Step();
        }
        ListBaselines(id);
        const std::vector<TBaselineNode>& nodes = View(id)->baselines;
        // The new file is found again among the relisted nodes by its full path, compared without
        // regard to case.
        const auto written = std::find_if(nodes.begin(), nodes.end(), [&](const TBaselineNode& n) {
            return TTextUtilities::SameText(n.file.Path(), folder + file);
        });
        if (!unattended && written != nodes.end()) {
            LoadBaselineNode(id, *written, nullptr);
        }
        LogRecord("End: " + action);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

// Makes a node the shown baseline. A node whose caption already matches the shown time, trimmed of
// its trailing blanks, is not read again while a baseline is loaded. On success the view's count
// and time label are set and the item's baselineTime takes the file's date, not the time in its
// name.
bool TMainModel::LoadBaselineNode(std::int32_t id, const TBaselineNode& node, TProgress* progress) {
    TItem* item = catalogue_.FindById(id);
    TItemViewState* view = View(id);
    if (item == nullptr || view == nullptr) {
        return false;
    }
    if (TTextUtilities::SameText(TTextUtilities::Trim(view->baselineTime), node.caption) &&
        item->baselineLoaded) {
        return true; // already loaded
    }
    try {
        TProgressAction* row = TProgress::AddRow(
            progress, "Loading baseline (" + item->name + " - " + node.caption + ")...", 1);
        const std::string action = "loading baseline for: " + item->name;
        LogRecord("Start: " + action);
        if (!LoadBaselineFile(node.file.Path(), id)) {
            return false;
        }
        if (row != nullptr) {
            row->Step();
        }
        view->baselineCount = " (" + std::to_string(BaselineTable(id)->RecordCount()) + ")";
        view->baselineTime = node.caption + "  ";
        item->baselineTime = node.file.fileDate;
        Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
        LogRecord("End: " + action);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

// Reads a baseline file whole into the item's baseline table. baselineLoaded is false from before
// the read until it succeeds, so a failed read never leaves an earlier baseline marked loaded.
bool TMainModel::LoadBaselineFile(const std::string& path, std::int32_t id) {
    TItem* item = catalogue_.FindById(id);
    TDataTable* table = BaselineTable(id);
    if (item == nullptr || table == nullptr) {
        return false;
    }
    const std::string action = "loading baseline from file: " + path;
    try {
        LogRecord("Start: " + action);
        if (table->Active()) {
            table->EmptyTable();
        }
        item->baselineLoaded = false;
        TDataPacket::LoadFromFile(*table, TFilePaths::ToPath(path));
        // These bookkeeping fields stay in the table but are hidden from its grid when present.
        for (const char* hidden : {"imageIndex", "isBaseline", "modifiedFields"}) {
            const int f = table->FindField(hidden);
            if (f >= 0) {
                table->Field(f).visible = false;
            }
        }
        item->baselineLoaded = true;
        LogRecord("End: " + action);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

// Empties the shown baseline, its count and its time label and marks the item as having none
// loaded. The baseline files themselves are not touched.
void TMainModel::ClearBaselineView(std::int32_t id) {
    if (TDataTable* table = BaselineTable(id); table != nullptr && table->Active()) {
        table->EmptyTable();
    }
    if (TItemViewState* view = View(id)) {
        view->baselineCount.clear();
        view->baselineTime.clear();
    }
    if (TItem* item = catalogue_.FindById(id)) {
        item->baselineLoaded = false;
    }
    Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
}

// Pages that keep no baselines, and unknown ids, count 0.
int TMainModel::BaselineCount(std::int32_t id) {
    const TItemViewState* view = View(id);
    return TItemCatalogue::Current().HasBaselines(id) && view != nullptr
               ? static_cast<int>(view->baselines.size())
               : 0;
}

bool TMainModel::DeleteBaseline(std::int32_t id, const TBaselineNode& node) {
    TItem* item = catalogue_.FindById(id);
    if (item == nullptr) {
        return false;
    }
    const TBaselineNode target = node; // the node goes when the list is rebuilt
    const std::string action = "deleting baseline for: " + item->name;
    LogRecord("Start: " + action);
    if (TMessageDialog::ShowMessageDialog("Delete baseline '" + target.caption + "' from " +
                                              item->name + "?",
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) != mrYes) {
        return false;
    }
    // Only a removed file clears the shown baseline and relists. The shown baseline is cleared
    // whichever node was deleted.
    const bool deleted = TFileUtilities::RemoveFile(target.file.Path(), true);
    if (deleted) {
        ClearBaselineView(id);
        ListBaselines(id);
    }
    LogRecord("End: " + action);
    return deleted;
}

// Deletes files from the front of the list, dropping each node as its file goes. At the first file
// that cannot be removed it warns, lists again from disk so the tree shows what is left, and
// answers false. Either way the shown baseline is cleared.
bool TMainModel::DeleteItemBaselines(std::int32_t id) {
    TItem* item = catalogue_.FindById(id);
    TItemViewState* view = View(id);
    if (item == nullptr || view == nullptr) {
        return false;
    }
    const std::string action = "deleting baselines for: " + item->name;
    LogRecord("Start: " + action);
    while (!view->baselines.empty()) {
        const std::string path = view->baselines.front().file.Path();
        if (!TFileUtilities::RemoveFile(path, true)) {
            TMessageDialog::ShowMessageDialog("Unable to delete file " + path + ".",
                                              TMsgKind::Warning, mbOK, mrOk);
            ListBaselines(id);
            ClearBaselineView(id);
            return false;
        }
        view->baselines.erase(view->baselines.begin());
    }
    ListBaselines(id);
    ClearBaselineView(id);
    LogRecord("End: " + action);
    return true;
}

bool TMainModel::DeleteAllBaselines(TProgress* progress) {
    std::string listing;
    for (int i = 0; i < catalogue_.Count(); ++i) {
        const TItem* item = catalogue_.ItemAt(i);
        if (!TItemCatalogue::Current().HasBaselines(item->id)) {
            continue;
        }
        // A blank line separates the custom items from the general ones in the confirmation text.
        // It goes before a custom item that is first or follows a non-custom one.
        if (item->isCustom && (i == 0 || !catalogue_.ItemAt(i - 1)->isCustom)) {
            listing += "\r\n";
        }
        listing += item->name + "\r\n";
        for (const TBaselineNode& node :
             View(item->id) ? View(item->id)->baselines : std::vector<TBaselineNode>{}) {
            listing += "   " + node.caption + "\r\n";
        }
    }
    if (TMessageDialog::ShowMessageDialog(
            "This action will delete baselines for all general and custom items.  Do you wish "
            "to proceed?\r\n\r\nThe following baseline(s) will be deleted:\r\n\r\n" +
                listing,
            TMsgKind::Warning, mbYes | mbNo, mrYes) != mrYes) {
        return false;
    }
    const std::string action = "deleting all baselines";
    LogRecord("Start: " + action);
    TProgressAction* row = nullptr;
    if (progress != nullptr) {
        row = &progress->AddAction();
        row->SetMaximum(catalogue_.Count());
    }
    bool all = true;
    // A cancel stops between items; baselines already deleted stay deleted.
    for (int i = 0; i < catalogue_.Count(); ++i) {
        if (progress != nullptr && progress->CancelRequested()) {
            break;
        }
        const TItem* item = catalogue_.ItemAt(i);
        if (TItemCatalogue::Current().HasBaselines(item->id) && View(item->id) != nullptr) {
            if (row != nullptr) {
                row->SetText("Deleting baselines for " + item->name + "...");
            }
            // The call comes first, so one failing item does not skip the deletion of the later
            // ones.
            all = DeleteItemBaselines(item->id) && all;
        }
        if (row != nullptr) {
            row->Step();
        }
    }
    LogRecord("End: " + action);
    return all;
}

// Every shown baseline is cleared before any list is rebuilt.
void TMainModel::ReloadAllBaselines() {
    LogRecord("Start: reloading baselines");
    for (int i = 0; i < catalogue_.Count(); ++i) {
        const std::int32_t id = catalogue_.ItemAt(i)->id;
        if (TItemCatalogue::Current().HasBaselines(id)) {
            ClearBaselineView(id);
        }
    }
    for (int i = 0; i < catalogue_.Count(); ++i) {
        const std::int32_t id = catalogue_.ItemAt(i)->id;
        if (TItemCatalogue::Current().HasBaselines(id)) {
            ListBaselines(id);
        }
    }
    LogRecord("End: reloading baselines");
}

// Formats the current-time label and every baseline caption again from the stored times. A page
// whose current time is empty keeps it empty. The shown baseline's label is rewritten together
// with the node it names, which is found by its old caption before that caption changes.
void TMainModel::RewriteTimeTexts() {
    for (int i = 0; i < catalogue_.Count(); ++i) {
        const TItem& item = *catalogue_.ItemAt(i);
        TItemViewState* view = View(item.id);
        if (view == nullptr) {
            continue;
        }
        if (!view->currentTime.empty()) {
            view->currentTime = TimeText(item.currentTime);
        }
        // The loaded baseline is the node its label names, so both change together.
        const std::string loaded(TTextUtilities::Trim(view->baselineTime));
        bool loadedFound = false;
        for (TBaselineNode& node : view->baselines) {
            // Only the first node whose old caption equals the label counts as loaded.
            const bool isLoaded = !loadedFound && !loaded.empty() && node.caption == loaded;
            node.caption = TDateTimeUtilities::FormatDateTimeText(node.time);
            if (isLoaded) {
                view->baselineTime = node.caption + "  ";
                loadedFound = true;
            }
        }
        Notify([id = item.id](IMainModelObserver& o) {
            o.BaselinesChanged(id);
            o.ViewChanged(id);
        });
    }
}

// Returns the captions in list order. selected is the position of the first caption that equals
// the shown baseline's time without regard to case, and -1 when none matches or the page keeps no
// baselines.
std::vector<std::string> TMainModel::BaselineSelector(std::int32_t id, int& selected) {
    std::vector<std::string> captions;
    selected = -1;
    const TItemViewState* view = View(id);
    if (view == nullptr || !TItemCatalogue::Current().HasBaselines(id)) {
        return captions;
    }
    const std::string_view loaded = TTextUtilities::Trim(view->baselineTime);
    for (const TBaselineNode& node : view->baselines) {
        if (selected < 0 && TTextUtilities::SameText(node.caption, loaded)) {
            selected = static_cast<int>(captions.size());
        }
        captions.push_back(node.caption);
    }
    return captions;
}

void TMainModel::InitializeReportTables() {
    LogRecord("Start: initializing report grids");
    if (data_.Report().Active()) {
        data_.Report().EmptyTable();
    }
    // The three result tables are emptied, closed and stripped of their fields, so ConfigureReport
    // can lay them out for another item.
    for (TDataTable* table : {&data_.Added(), &data_.Removed(), &data_.Modified()}) {
        if (table->Active()) {
            table->EmptyTable();
            table->Close();
        }
        table->ClearFields();
    }
    report_.addedCount.clear();
    report_.removedCount.clear();
    report_.modifiedCount.clear();
    LogRecord("End: initializing report grids");
}

// The result tables take the compared item's own layout through DefineItemTable.
void TMainModel::ConfigureReport(std::int32_t id) {
    const TItem* item = catalogue_.FindById(id);
    const std::string action = "configuring report for: " + (item ? item->name : std::string());
    LogRecord("Start: " + action);
    for (TDataTable* table : {&data_.Added(), &data_.Removed(), &data_.Modified()}) {
        DefineItemTable(id, *table);
    }
    LogRecord("End: " + action);
}

void TMainModel::AddReportLine(const std::string& label, const std::string& text) {
    TDataTable& report = data_.Report();
    report.Append();
    // Labels are stored with one leading blank.
    report.SetAsString("name", " " + label);
    report.SetAsString("value", text);
    report.Post();
}

// Only items whose descriptor asks for it are checked. The check counts rows whose "file" field
// names no existing file; example: 3 such rows ask "3 shared dll registry entries ... Continue?".
// True when there is nothing to check, nothing is missing, or the user answers Yes.
bool TMainModel::CheckSharedDllFiles(std::int32_t id) {
    TDataTable* table = CurrentTable(id);
    IFileSystem* files = Services().fileSystem;
    const TItemDescriptor* kind = TItemCatalogue::Current().FindById(id);
    if (kind == nullptr || !kind->checksMissingFiles || table == nullptr || files == nullptr) {
        return true;
    }
    int missing = 0;
    const int field = table->FieldIndex("file");
    for (int position = 0; position < table->RecordCount(); ++position) {
        const TDataTable::TCell& cell = table->CellsAt(position)[field];
        // The table holds the stored form of the path; the file system needs the path itself.
        missing += files->FileExists(TTextUtilities::RawText(table->CellText(field, cell))) ? 0 : 1;
    }
    return missing == 0 ||
           TMessageDialog::ShowMessageDialog(
               std::to_string(missing) +
                   " shared dll registry entries reference file(s) that do not exist.\r\n"
                   "Continue with baseline comparison?",
               TMsgKind::Confirmation, mbYes | mbNo, mrYes) == mrYes;
}

// Names are matched without regard to case.
bool TMainModel::IsUnavailableCustomItem(std::string_view name) const {
    return std::any_of(unavailableCustomItems_.begin(), unavailableCustomItems_.end(),
                       [name](const std::string& n) { return TTextUtilities::SameText(n, name); });
}

// Resets the report for the item and fills only its type and the failure reason.
void TMainModel::ReportFailure(std::int32_t id, const std::string& reason) {
    InitializeReportTables();
    ConfigureReport(id);
    if (const TItem* item = catalogue_.FindById(id)) {
        AddReportLine("Comparison type:", item->name);
    }
    AddReportLine("Comparison failed:", reason);
}

// The window's comparison: the baseline is expected to be loaded already, since a baseline not
// read whole is a failure here.
int TMainModel::CompareItem(std::int32_t id, const TBaselineNode* node, TProgress* progress,
                            bool show) {
    bool baselineRead = true;
    return RunComparison(id, node, progress, show, false, baselineRead);
}

// The unattended comparison against a file, streamed where possible. baselineRead tells whether
// the file could be read.
int TMainModel::CompareWithBaselineFile(std::int32_t id, const TBaselineNode& node,
                                        bool& baselineRead) {
    baselineRead = true;
    return RunComparison(id, &node, nullptr, false, true, baselineRead);
}

// Compares the current rows with a baseline file read in batches, never holding the baseline
// whole. False when streaming does not fit the table and key fields or the batches could not be
// read; rows already fed are then left in the result tables. A field mismatch is rethrown naming
// the file.
bool TMainModel::StreamBaseline(TItem& item, const TBaselineNode& node,
                                const std::vector<std::string>& notRead, TFieldMatch& fields) {
    TDataTable* current = CurrentTable(item.id);
    if (current == nullptr || !TStreamedComparison::Applies(*current, item.keyFields)) {
        return false;
    }
    TStreamedComparison streamed(*current, data_.Modified(), data_.Removed(), data_.Added(),
                                 item.keyFields, notRead);
    const std::string action = "loading baseline from file: " + node.file.Path();
    LogRecord("Start: " + action);
    bool read = false;
    try {
        read = TDataPacket::ReadFileInBatches(
            TFilePaths::ToPath(node.file.Path()), BaselineTable(item.id)->Name(),
            [&streamed](const TDataTable& rows) { return streamed.Feed(rows); });
    } catch (const EFieldMismatch& e) {
        throw Uncomparable(node, e);
    }
    if (!read) {
        return false;
    }
    streamed.Finish();
    fields = streamed.Fields();
    LogRecord("End: " + action);
    return true;
}

int TMainModel::RunComparison(std::int32_t id, const TBaselineNode* node, TProgress* progress,
                              bool show, bool fromFile, bool& baselineRead) {
    // Cleared first, so a failure of an earlier run is never reported for this one.
    comparisonFailure_.clear();
    if (node == nullptr) {
        // No node gives 0 before the notice below exists, so observers hear no ReportChanged.
        return 0;
    }
    TItem* item = catalogue_.FindById(id);
    if (item == nullptr || !CheckSharedDllFiles(id)) {
        return 0;
    }
    const TBaselineNode baselineNode = *node; // a refresh must not pull the node away
    const std::string action = "comparing baseline for: " + item->name;
    // The window hears of the report however the comparison ends.
    struct TReportNotice {
        TMainModel& model;
        ~TReportNotice() {
            model.Notify([](IMainModelObserver& o) { o.ReportChanged(); });
        }
    } notice{*this};
    // -1 marks a failure, keeping it apart from 0 differences; the reason stays in
    // comparisonFailure_.
    const auto fail = [this](std::string reason) {
        comparisonFailure_ = std::move(reason);
        return -1;
    };
    const std::string unread = "the baseline could not be read: " + baselineNode.file.Path();
    try {
        LogRecord("Start: " + action);
        if (show) {
            // The report is marked shown before any work, so a comparison that fails still leaves
            // it shown.
            report_.shown = true;
            report_.comparedItem = id;
            report_.closeReportEnabled = true;
        }
        InitializeReportTables();
        ConfigureReport(id);
        // Current data older than the baseline would hide every change made since it was
        // collected: the comparison would give a false all-clear.
        const bool older = item->currentLoaded && item->currentTime < baselineNode.time;
        if ((Services().options != nullptr && Services().options->autoRefreshCurrent) ||
            !item->currentLoaded || older) {
            RefreshItem(id, progress);
            if (progress != nullptr && progress->IsCancelled()) {
                return fail("the comparison was cancelled");
            }
        }
        // Rows a failed collection missed would show as removed: such data is incomplete.
        if (View(id)->collectionIncomplete) {
            return fail("the current data is incomplete (see the log)");
        }
        TDataTable* current = CurrentTable(id);
        TDataTable* baseline = BaselineTable(id);
        // Without tables or key fields no comparison can run, so the file is loaded whole only to
        // learn whether it can be read.
        if (fromFile && (current == nullptr || baseline == nullptr ||
                         TTextUtilities::Trim(item->keyFields).empty())) {
            baselineRead = LoadBaselineNode(id, baselineNode, nullptr);
        }
        // Without a baseline that was read whole every row would read as added.
        if (!fromFile && !item->baselineLoaded) {
            return fail(unread);
        }
        // Nothing to compare: 0 when the baseline read, a failure otherwise.
        if (current == nullptr || baseline == nullptr ||
            TTextUtilities::Trim(item->keyFields).empty()) {
            return baselineRead ? 0 : fail(unread);
        }
        // Rows are kept in their stored form, so the folders are matched in it too.
        std::vector<std::string> notRead;
        // The trailing delimiter lets a folder match only paths below it.
        for (const std::string& folder : View(id)->foldersNotRead) {
            notRead.push_back(TTextUtilities::StoredText(IncludeTrailingDelimiter(folder)));
        }
        // Keeps the result tables' controls off for the block and turns them on again on any exit.
        struct TControlsOff {
            std::vector<TDataTable*> tables;
            explicit TControlsOff(std::vector<TDataTable*> t) : tables(std::move(t)) {
                for (TDataTable* table : tables) {
                    table->DisableControls();
                }
            }
            ~TControlsOff() {
                for (TDataTable* table : tables) {
                    table->EnableControls();
                }
            }
        };
        bool compared = false;
        TFieldMatch fields;
        {
            const TControlsOff off({&data_.Added(), &data_.Removed(), &data_.Modified()});
            // A baseline file read as it is compared holds only the current rows in memory.
            // Rows out of order there, or a file the batches cannot read, drop what was
            // written: the baseline is then loaded whole (which names any fault) and
            // compared the usual way.
            compared = fromFile && StreamBaseline(*item, baselineNode, notRead, fields);
            // Rows a broken stream already produced are emptied before the whole file is loaded
            // and compared again.
            if (fromFile && !compared) {
                for (TDataTable* t : {&data_.Added(), &data_.Removed(), &data_.Modified()}) {
                    if (t->Active()) {
                        t->EmptyTable();
                    }
                }
                baselineRead = LoadBaselineNode(id, baselineNode, nullptr);
            }
            if (!compared) {
                if (!item->baselineLoaded) {
                    return fail(unread);
                }
                try {
                    // A field mismatch here is rethrown naming the baseline file, and the catch
                    // below turns it into the failure reason.
                    fields = TGridManager::MatchFields(*current, *baseline, item->keyFields);
                } catch (const EFieldMismatch& e) {
                    throw Uncomparable(baselineNode, e);
                }
                compared = TGridManager::CompareTables(*current, *baseline, progress, item->name,
                                                       data_.Modified(), data_.Removed(),
                                                       data_.Added(), item->keyFields, notRead);
            }
        }
        if (!compared) {
            // A comparison stopped by the user is told apart from one that failed.
            return fail(progress != nullptr && progress->CancelRequested()
                            ? "the comparison was cancelled"
                            : "the comparison failed (see the log)");
        }
        AddReportLine("Comparison type:", item->name);
        AddReportLine("Current (as of):", View(id)->currentTime);
        AddReportLine("Baseline (created on):", baselineNode.caption);
        AddReportLine("Generated:",
                      TDateTimeUtilities::FormatDateTimeText(TDateTimeUtilities::Now()));
        AddReportLine("Computer Name:", TSystemLocations::ComputerName());
        AddReportLine("User:", TSystemLocations::UserName());
        for (const std::string& folder : View(id)->foldersNotRead) {
            AddReportLine("Folder not read:", folder);
        }
        if (!fields.Complete()) {
            const std::string text = NotComparedText(fields);
            AddReportLine("Fields not compared:", text);
            LogRecord("Fields not compared for " + item->name + ": " + text);
        }
        // Still older after collecting again: the baseline's time lies ahead of the clock.
        if (item->currentTime < baselineNode.time) {
            const std::string warning = "The current data is older than the baseline.";
            AddReportLine("Warning:", warning);
            LogRecord("WARNING: " + item->name + ": " + warning);
        }
        data_.Report().First();
        const int added = data_.Added().RecordCount();
        const int removed = data_.Removed().RecordCount();
        // The Modified table's row count is halved: 10 rows report 5 modified.
        const int modified = data_.Modified().RecordCount() / 2;
        report_.addedCount = " (" + std::to_string(added) + ")";
        report_.removedCount = " (" + std::to_string(removed) + ")";
        report_.modifiedCount = " (" + std::to_string(modified) + ")";
        LogRecord("End: " + action);
        // The sum of all three counts. Only a shown comparison with no differences opens the
        // dialog.
        const int result = added + removed + modified;
        if (show && result == 0) {
            TMessageDialog::ShowMessageDialog("No differences found.", TMsgKind::Information, mbOK,
                                              mrOk);
        }
        return result;
    } catch (const std::exception& e) {
        // The exception's message becomes the failure reason.
        TExceptionHandler::HandleException(e);
        return fail(e.what());
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return fail("the comparison failed (see the log)");
    }
}

// Empties all report tables, clears the report's shown and close flags, and notifies observers.
void TMainModel::CloseReport() {
    LogRecord("Start: closing report");
    InitializeReportTables();
    if (data_.Report().Active()) {
        data_.Report().EmptyTable();
    }
    report_.shown = false;
    report_.closeReportEnabled = false;
    Notify([](IMainModelObserver& o) { o.ReportChanged(); });
    LogRecord("End: closing report");
}

TItemViewState* TMainModel::View(std::int32_t pageIndex) {
    // Ids outside 0 to PageCount() - 1 give null.
    if (pageIndex < 0 || pageIndex >= PageCount()) {
        return nullptr;
    }
    return &views_[static_cast<std::size_t>(pageIndex)];
}

} // namespace driftscope
