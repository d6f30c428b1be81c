/*
 * Manages the saved baselines of each item. A baseline is a file named item name + "_" + time +
 * ".xml" in the baselines folder. ListBaselines rebuilds a view's node list from that folder,
 * sorted by time, and notifies the observers. CreateBaseline collects the item's current data,
 * either into memory or, in an unattended run, streamed into a file. It stores the data under the
 * first free millisecond name, lists the baselines again and, in a window, loads the new one. The
 * load methods fill the item's baseline table. The delete methods remove files, then clear the
 * baseline view and list again. All of them share the TModelPages catalogue, view states and
 * tables, and the item flags currentLoaded and baselineLoaded.
 */
#include "app/baseline_store.h"

#include "app/collect_sink.h"
#include "base/application_log.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/progress.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "model/data_packet.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/process_info.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <stdexcept>

namespace driftscope {

namespace {

std::string BaselinesFolder() {
    // Without options the folder is empty. RemoveStaleTemporaryFiles then does nothing, and
    // ListBaselines finds no baselines.
    return Services().options != nullptr ? Services().options->folders.baselines : std::string();
}

bool EndsWithText(const std::string& text, std::string_view suffix) {
    // The suffix is compared without regard to case; a text shorter than the suffix never matches.
    return text.size() >= suffix.size() &&
           TTextUtilities::SameText(std::string_view(text).substr(text.size() - suffix.size()),
                                    suffix);
}

} // namespace

TBaselineStore::TBaselineStore(TModelPages& pages) : pages_(pages) {}

TDateTime TBaselineStore::BaselineTime(const std::string& folder, const std::string& fileName,
                                       const std::string& prefix) {
    // Every occurrence of the prefix and of ".xml" is removed. For prefix "Run_" and file
    // "Run_45000.5.xml" the stamp is "45000.5", which reads back as time 45000.5.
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

void TBaselineStore::RemoveStaleTemporaryFiles() {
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
            // A file is stale only when its name marks it as the temporary file of a writer
            // process and that process no longer runs. Files of running writers are kept.
            if (!entry.isFolder && entry.validName &&
                TDataPacket::TemporaryWriter(entry.name, writer) &&
                !TProcessInfo::IsRunning(writer)) {
                stale.push_back(IncludeTrailingDelimiter(folder) + entry.name);
            }
        }
        if (!stale.empty()) {
            LogRecord("Removing " + std::to_string(stale.size()) +
                      " temporary file(s) of runs that ended");
            // All stale files are removed in one call, and its result is not checked here.
            files->Delete(stale, false);
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TBaselineStore::ListBaselines(std::int32_t id) {
    TItem* item = pages_.Catalogue().FindById(id);
    TItemViewState* view = pages_.View(id);
    if (item == nullptr || view == nullptr) {
        return;
    }
    // The list is cleared before the try block. A failed listing therefore leaves an empty list,
    // and the observers at the end are told even then.
    view->baselines.clear();
    const std::string prefix = item->name + "_";
    const std::string action = "loading baselines for: " + item->name;
    LogRecord("Start: " + action);
    try {
        const std::string folder = BaselinesFolder();
        IFileSystem* files = Services().fileSystem;
        // With no file system or no folder, the empty default listing yields no nodes.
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
            TBaselineNode node;
            node.time = BaselineTime(folder, entry.name, prefix);
            node.caption = TDateTimeUtilities::FormatDateTimeText(node.time);
            node.file = TFileRec{entry.name, IncludeTrailingDelimiter(folder), entry.date};
            view->baselines.push_back(std::move(node));
        }
        // Listings come in no defined order; the tree shows the baselines by time.
        std::stable_sort(view->baselines.begin(), view->baselines.end(),
                         [](const TBaselineNode& a, const TBaselineNode& b) {
                             // Equal times are ordered by file name, so the order does not depend
                             // on the listing.
                             return a.time != b.time ? a.time < b.time
                                                     : a.file.fileName < b.file.fileName;
                         });
        LogRecord("End: " + action);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    pages_.Notify([id](IMainModelObserver& o) { o.BaselinesChanged(id); });
}

const TBaselineNode* TBaselineStore::LatestBaselineNode(std::int32_t id) {
    TItemViewState* view = pages_.View(id);
    if (view == nullptr || view->baselines.empty()) {
        return nullptr;
    }
    // Baseline times against baseline times: copied or restored files carry newer file
    // dates than their names say, and must not make an older baseline look latest.
    const TBaselineNode* choice = &view->baselines.front();
    // The strict comparison keeps the first of equal times, which after ListBaselines' sort is the
    // one with the smallest file name.
    for (const TBaselineNode& node : view->baselines) {
        if (node.time > choice->time) {
            choice = &node;
        }
    }
    return choice;
}

std::string TBaselineStore::BaselineFileName(const TItem& item, TDateTime stamp) {
    // The shortest digits that read back as exactly this time: a baseline's time is then the
    // time it was stamped with, and data collected in the same millisecond is not "older".
    std::array<char, 64> digits{};
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // double. A stamp of 45000.5 therefore gives "Name_45000.5.xml", and BaselineTime recovers
    // exactly 45000.5.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), stamp);
    return item.name + "_" + std::string(digits.data(), written.ptr) + ".xml";
}

std::string TBaselineStore::NameBaseline(const TItem& item, const std::string& folder,
                                         const std::function<bool(const std::string&)>& claim) {
    // The name carries the time; a name another run took in the same millisecond is never
    // replaced: the next millisecond is tried.
    constexpr TDateTime kMillisecond = 1.0 / 86400000.0;
    TDateTime stamp = TDateTimeUtilities::Now();
    // Attempts 0 through 100 are tried, which is 101 names a millisecond apart, before the throw.
    for (int attempt = 0;; ++attempt, stamp += kMillisecond) {
        std::string file = BaselineFileName(item, stamp);
        // claim receives the full path and must answer false when the name is already taken. Only
        // the bare file name is returned, so callers join it to the folder themselves.
        if (claim(folder + file)) {
            return file;
        }
        if (attempt == 100) {
            throw std::runtime_error("No free baseline name for " + item.name);
        }
    }
}

TBaselineStore::TCollected TBaselineStore::CollectIntoBaseline(std::int32_t id, TProgress* progress,
                                                               const std::string& folder,
                                                               std::string& file) {
    // These are dereferenced without checks; CreateBaseline has already checked that the item and
    // the table exist.
    TItem& item = *pages_.Catalogue().FindById(id);
    TDataTable& table = *pages_.CurrentTable(id);
    if (!TCollectSink::Takes(table)) {
        // A table that the sink cannot take is collected into memory as usual.
        return pages_.RefreshItem(id, progress) ? TCollected::InTable : TCollected::Failed;
    }
    // The temporary file is named after the start; the baseline takes its name at the end.
    const std::string start = BaselineFileName(item, TDateTimeUtilities::Now());
    TCollectSink sink(table, TFilePaths::ToPath(folder + start));
    // During the refresh, each batch of kBaselineBatchRows rows leaves the table for the sink's
    // temporary file.
    table.SetAppendSink(kBaselineBatchRows, [&sink](TDataTable& rows) { sink.Take(rows); });
    // The guard detaches the callback on every exit, including exceptions, because the callback
    // holds the address of the local sink.
    struct TSinkOff {
        TDataTable& table;
        ~TSinkOff() { table.SetAppendSink(0, {}); }
    } off{table};
    if (!pages_.RefreshItem(id, progress)) {
        return TCollected::Failed;
    }
    // The sink is detached explicitly before the remaining rows are handed over, so no further
    // batches arrive.
    table.SetAppendSink(0, {});
    const std::size_t written = sink.Writer().RowCount();
    if (written == 0) {
        return TCollected::InTable; // no batch left: every row is still in the table
    }
    // The total is counted before Take moves the rest of the rows. For example, 2000 rows already
    // written and 150 still in the table give 2150.
    const std::size_t total = written + static_cast<std::size_t>(table.RecordCount());
    if (!sink.Take(table)) {
        // A write failure that the sink recorded is rethrown to CreateBaseline's handler. Only the
        // out-of-order case is collected again.
        if (sink.Failure()) {
            std::rethrow_exception(sink.Failure());
        }
        // Rows came out of order after some had left: the item is collected again whole.
        LogRecord("Collecting " + item.name + " again: its rows did not come in order");
        return pages_.RefreshItem(id, progress) ? TCollected::InTable : TCollected::Failed;
    }
    file = NameBaseline(item, folder, [&](const std::string& path) {
        // The written rows are committed under the first name that claims successfully, and `file`
        // receives that name.
        return sink.Writer().Commit(TFilePaths::ToPath(path), false);
    });
    // The rows are in the file, not in memory: a later use collects them again.
    pages_.View(id)->currentCount = " (" + std::to_string(total) + ")";
    // The rows are no longer in memory, so the item counts as not loaded and its next use collects
    // it again.
    item.currentLoaded = false;
    return TCollected::Written;
}

bool TBaselineStore::CreateBaseline(std::int32_t id, TProgress* progress) {
    TItem* item = pages_.Catalogue().FindById(id);
    TDataTable* table = pages_.CurrentTable(id);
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
        // The folder ends in a delimiter, so folder + file is the full path that is compared
        // below.
        const std::string folder = IncludeTrailingDelimiter(BaselinesFolder());
        std::string file;
        TCollected collected = TCollected::InTable;
        // A baseline of a collection that did not finish would record rows as missing.
        if (!item->currentLoaded) {
            // Only unattended runs stream the rows into a file; a window run refreshes the item
            // into memory.
            collected = unattended ? CollectIntoBaseline(id, progress, folder, file)
                        : pages_.RefreshItem(id, progress) ? TCollected::InTable
                                                           : TCollected::Failed;
        }
        if (collected == TCollected::Failed) {
            return false;
        }
        TProgressAction* row =
            TProgress::AddRow(progress, "Creating baseline for " + item->name + "...", 1);
        if (collected == TCollected::InTable) {
            // Every in-memory case (already loaded, refreshed, or declined by the sink) saves the
            // whole table into a newly claimed file.
            file = NameBaseline(*item, folder, [&](const std::string& path) {
                return TDataPacket::SaveToNewFile(*table, TFilePaths::ToPath(path));
            });
        }
        if (row != nullptr) {
            row->Step();
        }
        ListBaselines(id);
        const std::vector<TBaselineNode>& nodes = pages_.View(id)->baselines;
        // The new file is found again in the rebuilt list by a case-insensitive path comparison;
        // when it is not found, nothing is loaded.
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

bool TBaselineStore::LoadBaselineNode(std::int32_t id, const TBaselineNode& node,
                                      TProgress* progress) {
    TItem* item = pages_.Catalogue().FindById(id);
    TItemViewState* view = pages_.View(id);
    if (item == nullptr || view == nullptr) {
        return false;
    }
    // baselineTime is stored with two trailing blanks (see below), so it is trimmed before it is
    // compared with the caption. A match while the baseline is loaded skips reading the file.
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
        // The count comes from the baseline table just filled, shown as " (n)".
        view->baselineCount = " (" + std::to_string(pages_.BaselineTable(id)->RecordCount()) + ")";
        view->baselineTime = node.caption + "  ";
        // The item takes the file's date, not the time read from its name.
        item->baselineTime = node.file.fileDate;
        pages_.Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
        LogRecord("End: " + action);
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

bool TBaselineStore::LoadBaselineFile(const std::string& path, std::int32_t id) {
    TItem* item = pages_.Catalogue().FindById(id);
    TDataTable* table = pages_.BaselineTable(id);
    if (item == nullptr || table == nullptr) {
        return false;
    }
    const std::string action = "loading baseline from file: " + path;
    try {
        LogRecord("Start: " + action);
        // Only an active table is emptied. baselineLoaded is cleared before reading, so a failed
        // load leaves it false.
        if (table->Active()) {
            table->EmptyTable();
        }
        item->baselineLoaded = false;
        TDataPacket::LoadFromFile(*table, TFilePaths::ToPath(path));
        // These fields are hidden only when the loaded file has them.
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

void TBaselineStore::ClearBaselineView(std::int32_t id) {
    // The table, the count and time captions and the loaded flag are cleared independently, each
    // only when it exists. The observers are notified in every case.
    if (TDataTable* table = pages_.BaselineTable(id); table != nullptr && table->Active()) {
        table->EmptyTable();
    }
    if (TItemViewState* view = pages_.View(id)) {
        view->baselineCount.clear();
        view->baselineTime.clear();
    }
    if (TItem* item = pages_.Catalogue().FindById(id)) {
        item->baselineLoaded = false;
    }
    pages_.Notify([id](IMainModelObserver& o) { o.ViewChanged(id); });
}

int TBaselineStore::BaselineCount(std::int32_t id) {
    const TItemViewState* view = pages_.View(id);
    // The answer is zero for an item that the current catalogue gives no baselines, even when
    // nodes are listed.
    return TItemCatalogue::Current().HasBaselines(id) && view != nullptr
               ? static_cast<int>(view->baselines.size())
               : 0;
}

bool TBaselineStore::DeleteBaseline(std::int32_t id, const TBaselineNode& node) {
    TItem* item = pages_.Catalogue().FindById(id);
    if (item == nullptr) {
        return false;
    }
    // The node is copied because ListBaselines clears the vector that `node` may refer to.
    const TBaselineNode target = node; // the node goes when the list is rebuilt
    const std::string action = "deleting baseline for: " + item->name;
    LogRecord("Start: " + action);
    // Declining returns without writing an End record and without touching any file.
    if (TMessageDialog::ShowMessageDialog("Delete baseline '" + target.caption + "' from " +
                                              item->name + "?",
                                          TMsgKind::Confirmation, mbYes | mbNo, mrYes) != mrYes) {
        return false;
    }
    const bool deleted = TFileUtilities::RemoveFile(target.file.Path(), true);
    if (deleted) {
        ClearBaselineView(id);
        ListBaselines(id);
    }
    LogRecord("End: " + action);
    return deleted;
}

bool TBaselineStore::DeleteItemBaselines(std::int32_t id) {
    TItem* item = pages_.Catalogue().FindById(id);
    TItemViewState* view = pages_.View(id);
    if (item == nullptr || view == nullptr) {
        return false;
    }
    const std::string action = "deleting baselines for: " + item->name;
    LogRecord("Start: " + action);
    // The front node is deleted and erased each time until the list is empty. On a failure the
    // list is rebuilt from the folder to show the files that remain, the loaded baseline is
    // cleared, and the answer is false.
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

bool TBaselineStore::DeleteAllBaselines(TProgress* progress) {
    std::string listing;
    for (int i = 0; i < pages_.Catalogue().Count(); ++i) {
        const TItem* item = pages_.Catalogue().ItemAt(i);
        if (!TItemCatalogue::Current().HasBaselines(item->id)) {
            continue;
        }
        // A blank line goes before each custom item that starts the catalogue or follows an item
        // that is not custom, setting the custom items apart in the listing.
        if (item->isCustom && (i == 0 || !pages_.Catalogue().ItemAt(i - 1)->isCustom)) {
            listing += "\r\n";
        }
        listing += item->name + "\r\n";
        // Without a view an empty temporary list is walked, whose lifetime the range-for extends.
        for (const TBaselineNode& node : pages_.View(item->id) ? pages_.View(item->id)->baselines
                                                               : std::vector<TBaselineNode>{}) {
            listing += "   " + node.caption + "\r\n";
        }
    }
    if (TMessageDialog::ShowMessageDialog(
            "This action will delete baselines for all general and custom items.  Do you wish "
            "to proceed?\r\n\r\nThe baselines are moved to " +
                TFileUtilities::RecycleBinText() +
                ", from where they can be restored.\r\n\r\nThe following baseline(s) will be "
                "deleted:\r\n\r\n" +
                listing,
            // Enter keeps the baselines: deleting all of them is never the default.
            TMsgKind::Warning, mbYes | mbNo, mrNo) != mrYes) {
        return false;
    }
    const std::string action = "deleting all baselines";
    LogRecord("Start: " + action);
    TProgressAction* row = nullptr;
    if (progress != nullptr) {
        row = &progress->AddAction();
        row->SetMaximum(pages_.Catalogue().Count());
    }
    bool all = true;
    for (int i = 0; i < pages_.Catalogue().Count(); ++i) {
        // Cancelling stops between items; the items already handled stay deleted.
        if (progress != nullptr && progress->CancelRequested()) {
            break;
        }
        const TItem* item = pages_.Catalogue().ItemAt(i);
        if (TItemCatalogue::Current().HasBaselines(item->id) && pages_.View(item->id) != nullptr) {
            if (row != nullptr) {
                row->SetText("Deleting baselines for " + item->name + "...");
            }
            // The call comes before `&& all`, so every item is still attempted after one has
            // failed.
            all = DeleteItemBaselines(item->id) && all;
        }
        if (row != nullptr) {
            row->Step();
        }
    }
    LogRecord("End: " + action);
    return all;
}

void TBaselineStore::ReloadAllBaselines() {
    LogRecord("Start: reloading baselines");
    // All baseline views are cleared in a first pass before any listing is rebuilt in the second.
    for (int i = 0; i < pages_.Catalogue().Count(); ++i) {
        const std::int32_t id = pages_.Catalogue().ItemAt(i)->id;
        if (TItemCatalogue::Current().HasBaselines(id)) {
            ClearBaselineView(id);
        }
    }
    for (int i = 0; i < pages_.Catalogue().Count(); ++i) {
        const std::int32_t id = pages_.Catalogue().ItemAt(i)->id;
        if (TItemCatalogue::Current().HasBaselines(id)) {
            ListBaselines(id);
        }
    }
    LogRecord("End: reloading baselines");
}

std::vector<std::string> TBaselineStore::BaselineSelector(std::int32_t id, int& selected) {
    std::vector<std::string> captions;
    selected = -1;
    const TItemViewState* view = pages_.View(id);
    if (view == nullptr || !TItemCatalogue::Current().HasBaselines(id)) {
        return captions;
    }
    // The preselected entry is the first caption equal to the trimmed loaded time; `selected`
    // stays -1 when none matches, when there is no view, or when the item has no baselines.
    const std::string_view loaded = TTextUtilities::Trim(view->baselineTime);
    for (const TBaselineNode& node : view->baselines) {
        if (selected < 0 && TTextUtilities::SameText(node.caption, loaded)) {
            selected = static_cast<int>(captions.size());
        }
        captions.push_back(node.caption);
    }
    return captions;
}

} // namespace driftscope
