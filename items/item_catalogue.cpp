/*
 * Maps stored ids and names to item descriptors, and builds the runtime items and data-module
 * tables from them. Ids from 0 to ReportId() - 1 are positions in the list, ReportId() is the
 * comparison report page, and larger ids belong to custom items, which have no descriptor by id. A
 * process-wide pointer lets TUse put another catalogue in place for its lifetime and restore the
 * previous one afterwards.
 */
#include "items/item_catalogue.h"

#include "items/descriptors.h"
#include "values/text_utilities.h"

namespace driftscope {
namespace {

// Current and TUse share this pointer; nullptr means the standard catalogue is in use.
const TItemCatalogue*& InUse() {
    static const TItemCatalogue* current = nullptr;
    return current;
}

} // namespace

TItemCatalogue::TItemCatalogue(std::vector<const TItemDescriptor*> items)
    : items_(std::move(items)) {}

// Inserting or reordering a line changes the id of every later item and of the report page.
const TItemCatalogue& TItemCatalogue::Standard() {
    // One line per item, in page order: the position is the id stored files use.
    static const TItemCatalogue standard({
        &SystemInformationPage(),
        &ProcessesItem(),
        &ServicesItem(),
        &ModulesItem(),
        &ScheduledTasksItem(),
        &RunItem(),
        &StartupItem(),
        &ShellServiceObjectsItem(),
        &BrowserHelperObjectsItem(),
        &BrowserToolbarsItem(),
        &DownloadedProgramFilesItem(),
        &HostsFileItem(),
        &SoftwareItem(),
        &ProgramFilesItem(),
        &SharedDllsItem(),
        &EnvironmentVariablesItem(),
        &TempItem(),
        &MostRecentlyUsedItem(),
    });
    return standard;
}

const TItemCatalogue& TItemCatalogue::Current() {
    const TItemCatalogue* current = InUse();
    return current != nullptr ? *current : Standard();
}

// Saves the pointer in place at construction so the destructor can restore it; uses must therefore
// end in the reverse order of their creation.
TItemCatalogue::TUse::TUse(const TItemCatalogue& catalogue) : previous_(InUse()) {
    InUse() = &catalogue;
}

TItemCatalogue::TUse::~TUse() {
    InUse() = previous_;
}

const TItemDescriptor& TItemCatalogue::ReportPage() {
    return ComparisonReportPage();
}

// Folder is also the result for any value outside the listed cases, because its case breaks out to
// the final return.
const TItemDescriptor& TItemCatalogue::CustomKind(TCustomKind kind) {
    switch (kind) {
    case TCustomKind::Registry:
        return CustomRegistryItem();
    case TCustomKind::Ini:
        return CustomIniItem();
    case TCustomKind::Folder:
        break;
    }
    return CustomFolderItem();
}

// A linear search ignoring case; the first match wins, and nullptr means no match. The report page
// is not in the list, so it is not found here.
const TItemDescriptor* TItemCatalogue::FindByName(std::string_view name) const {
    for (const TItemDescriptor* item : items_) {
        if (TTextUtilities::SameText(item->name, name)) {
            return item;
        }
    }
    return nullptr;
}

// With the 18 standard items, ids 0 to 17 are list positions, 18 is the report page, and 19 and
// above give nullptr.
const TItemDescriptor* TItemCatalogue::FindById(std::int32_t id) const {
    if (id >= 0 && id < ReportId()) {
        return items_[static_cast<std::size_t>(id)];
    }
    // Negative ids fall through here as well and give nullptr.
    return IsReport(id) ? &ReportPage() : nullptr;
}

const TItemDescriptor* TItemCatalogue::Of(const TItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    // Custom items are matched by kind rather than by name, because every item of one kind shares
    // one descriptor.
    return item->isCustom ? &CustomKind(item->customKind) : FindByName(item->name);
}

// Returns -1 when no name matches, including "Report", which is not in the list.
std::int32_t TItemCatalogue::IdOf(std::string_view name) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (TTextUtilities::SameText(items_[i]->name, name)) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Custom ids and unknown ids count as ordinary item pages.
TPageKind TItemCatalogue::PageOf(std::int32_t id) const {
    const TItemDescriptor* item = FindById(id);
    return item != nullptr ? item->page : TPageKind::Item;
}

std::int32_t TItemCatalogue::IdOfPage(TPageKind page) const {
    // The loop includes ReportId(), so a search for the Report kind can find the report page.
    for (std::int32_t id = 0; id <= ReportId(); ++id) {
        if (PageOf(id) == page) {
            return id;
        }
    }
    return -1;
}

bool TItemCatalogue::HasBaselines(std::int32_t id) const {
    const TItemDescriptor* item = FindById(id);
    // An id without a descriptor has baselines only if it is a custom id; with 18 items, id 25
    // gives true and -1 gives false.
    return item != nullptr ? item->hasBaselines : IsCustomId(id);
}

bool TItemCatalogue::SupportsDeletion(std::int32_t id) const {
    const TItemDescriptor* item = FindById(id);
    return item != nullptr && item->supportsDeletion;
}

int TItemCatalogue::IconOf(const TItem& item) const {
    const TItemDescriptor* descriptor = Of(&item);
    // Returns -1 when the item has no descriptor or its descriptor has no icon function.
    return descriptor != nullptr && descriptor->icon != nullptr ? descriptor->icon(item) : -1;
}

std::unique_ptr<TItemManager> TItemCatalogue::CreateItems() const {
    auto catalogue = std::make_unique<TItemManager>();
    // Creates only general items, each with an id equal to its position; the report page and
    // custom items are not created here.
    for (std::size_t id = 0; id < items_.size(); ++id) {
        const TItemDescriptor& d = *items_[id];
        auto item = std::make_unique<TItem>();
        item->id = static_cast<std::int32_t>(id);
        item->name = d.name;
        item->keyFields = d.keyFields;
        item->sortFields = d.sortFields;
        item->helpTopic = d.helpTopic;
        catalogue->Add(d.name, std::move(item));
    }
    return catalogue;
}

std::vector<TdmMain::TItemTables> TItemCatalogue::Tables() const {
    std::vector<TdmMain::TItemTables> tables;
    for (const TItemDescriptor* item : items_) {
        // Each entry follows the item's id, and its layout can be null on the platform being built
        // for.
        tables.push_back({item->tableName, item->layout.Here(), item->hasBaselines});
    }
    return tables;
}

void TItemCatalogue::DefineTable(std::string_view name, TDataTable& table) const {
    const TItemDescriptor* item = FindByName(name);
    // An unknown name, or an item with no layout on this platform, leaves the table unchanged.
    if (item != nullptr && item->layout.Here() != nullptr) {
        item->layout.Here()(table);
    }
}

} // namespace driftscope
