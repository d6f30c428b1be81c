#pragma once

#include <string>
#include <vector>

namespace driftscope {

class TDataTable;
class TItem;
class TProgress;

// A collector: appends the rows of an item to its table; true when the collection is
// complete (no error, no Cancel). Folders that exist but could not be read are added to
// `notRead`: the table lacks their rows, which are therefore not known to be gone.
using TCollector = bool (*)(const TItem& item, TDataTable& table, TProgress* progress,
                            std::vector<std::string>& notRead);

// Collectors in the common form, for the item descriptors to name.
class TCollectors {
public:
    // A general item's collector takes only its table and progress.
    template <bool (*Load)(TDataTable&, TProgress*)>
    static bool General(const TItem&, TDataTable& table, TProgress* progress,
                        std::vector<std::string>&) {
        return Load(table, progress);
    }

    // A general item that reads folders also names those it could not read.
    template <bool (*Load)(TDataTable&, TProgress*, std::vector<std::string>*)>
    static bool Folders(const TItem&, TDataTable& table, TProgress* progress,
                        std::vector<std::string>& notRead) {
        return Load(table, progress, &notRead);
    }

    // Custom items carry their definition in their own class.
    static bool CustomFolder(const TItem& item, TDataTable& table, TProgress* progress,
                             std::vector<std::string>& notRead);
    static bool CustomRegistry(const TItem& item, TDataTable& table, TProgress* progress,
                               std::vector<std::string>& notRead);
    static bool CustomIni(const TItem& item, TDataTable& table, TProgress* progress,
                          std::vector<std::string>& notRead);
};

} // namespace driftscope
