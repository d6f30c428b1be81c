#pragma once

#include "items/item_descriptor.h"
#include "model/data_module.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace driftscope {

// The list of item descriptors in page order. An item's stored id (the number that settings,
// the command line and the window's pages use) is its position here; the comparison report
// page follows the items, and custom items follow the report page.
class TItemCatalogue {
public:
    explicit TItemCatalogue(std::vector<const TItemDescriptor*> items);

    // The program's items.
    static const TItemCatalogue& Standard();
    // The catalogue in use: the standard one, or one a test puts in place with TUse.
    static const TItemCatalogue& Current();
    class TUse {
    public:
        explicit TUse(const TItemCatalogue& catalogue);
        ~TUse();
        TUse(const TUse&) = delete;
        TUse& operator=(const TUse&) = delete;

    private:
        const TItemCatalogue* previous_;
    };

    // Appends an item after the others (its id is the report page's so far).
    void Add(const TItemDescriptor& item) { items_.push_back(&item); }

    const std::vector<const TItemDescriptor*>& Items() const { return items_; }
    // A general item or special page by its stable name, without regard to case.
    const TItemDescriptor* FindByName(std::string_view name) const;
    // The general item or special page with the stored id; none for custom ids.
    const TItemDescriptor* FindById(std::int32_t id) const;
    // The descriptor of an item of the runtime catalogue, custom items by their kind.
    const TItemDescriptor* Of(const TItem* item) const;
    std::int32_t IdOf(std::string_view name) const;

    std::int32_t ReportId() const { return static_cast<std::int32_t>(items_.size()); }
    std::int32_t FirstCustomId() const { return ReportId() + 1; }
    bool IsReport(std::int32_t id) const { return id == ReportId(); }
    // What the page with the id is (an item for custom ids and ids without a page).
    TPageKind PageOf(std::int32_t id) const;
    // The first page of the kind; -1 when there is none.
    std::int32_t IdOfPage(TPageKind page) const;
    bool IsCustomId(std::int32_t id) const { return id >= FirstCustomId(); }
    bool HasBaselines(std::int32_t id) const;
    bool SupportsDeletion(std::int32_t id) const;
    // The picture of a whole item (navigation, wizards, the report's tab).
    int IconOf(const TItem& item) const;

    // The runtime catalogue with one item per general item.
    std::unique_ptr<TItemManager> CreateItems() const;
    // The tables the data module holds for the general items, by id.
    std::vector<TdmMain::TItemTables> Tables() const;
    // Defines the named general item's table layout on the table.
    void DefineTable(std::string_view name, TDataTable& table) const;

    static const TItemDescriptor& ReportPage();
    static const TItemDescriptor& CustomKind(TCustomKind kind);

private:
    std::vector<const TItemDescriptor*> items_;
};

} // namespace driftscope
