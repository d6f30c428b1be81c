/*
 * Feeds a collection's batches to a packet writer only while each batch continues the single
 * ascending text key of the rows already written. Take checks the order, writes, remembers the
 * batch's last key and empties the table. Once a batch breaks the order or a write throws, the
 * sink stays stopped and refuses every later batch, so the rows stay in the table.
 */
#include "app/collect_sink.h"

#include "values/text_utilities.h"

namespace driftscope {

TCollectSink::TCollectSink(const TDataTable& table, const std::filesystem::path& path)
    : writer_(table, path), key_(table.FieldIndex(table.IndexFieldNames())) {}

bool TCollectSink::Takes(const TDataTable& table) {
    const std::string& names = table.IndexFieldNames();
    // A compound index (a ';' in the names), an empty one or a descending one cannot be followed
    // by comparing one key's text.
    if (names.empty() || names.find(';') != std::string::npos || table.IndexDescending()) {
        return false;
    }
    const int field = table.FindField(names);
    return field >= 0 && table.Field(field).kind == TFieldKind::String;
}

bool TCollectSink::Take(TDataTable& table) {
    if (stopped_) {
        return false;
    }
    try {
        if (!InOrder(table)) {
            stopped_ = true;
            return false;
        }
        writer_.Append(table);
        if (!table.IsEmpty()) {
            // Only the batch's last key is kept, because the next batch must start at or after it.
            const TDataTable::TCell& last = table.CellsAt(table.RecordCount() - 1)[key_];
            lastKey_ = last.IsNull() ? std::nullopt : std::optional(std::string(last.Text()));
        }
        table.EmptyTable();
        return true;
    } catch (...) {
        failure_ = std::current_exception();
        stopped_ = true;
        return false;
    }
}

bool TCollectSink::InOrder(const TDataTable& table) const {
    for (int p = 0; p < table.RecordCount(); ++p) {
        // Each row's position must equal the order it was added in; any row placed elsewhere means
        // the batch is not in the order it was collected.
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

} // namespace driftscope
