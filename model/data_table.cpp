/*
 * An in-memory table of typed fields whose rows hold cells allocated in an arena, with strings
 * copied into the same arena. order_ is a permutation of the rows, sorted lazily by the index
 * fields, and positionOf_ is its inverse. Cursor moves and RecNo both go through EnsureOrder.
 * Edits go to a value buffer (Append or Edit, then Post), while BeginRow, the SetRow setters and
 * EndRow build cells directly. Every change bumps version_, which also invalidates the cached
 * case-insensitive locate index. Observers get TableChanging and TableChanged around each change,
 * merged into one pair while DisableControls is in effect.
 */
#include "model/data_table.h"

#include "values/text_utilities.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>

namespace driftscope {

// Every distinct key (without regard to case) once, with the first row that holds it in
// table order, found through the hash of its folded texts.
struct TDataTable::TLocateIndex {
    // The field list this index was built for. It is reused only when a lookup passes the same
    // text.
    std::string fieldNames;
    std::vector<int> fields;
    // Set to the table's version_ when the index is built. Any later change to the table makes the
    // index stale.
    std::uint64_t version = 0;
    // Open addressing: a power-of-two table of slots, probed linearly from the hash.
    struct TSlot {
        std::uint64_t hash = 0;
        // An index into rows_, not a display position.
        std::uint32_t row = 0;
        bool used = false;
    };
    std::vector<TSlot> slots;

    // The mask works only because the slot count is a power of two.
    std::size_t Start(std::uint64_t hash) const { return hash & (slots.size() - 1); }
    std::size_t Next(std::size_t i) const { return (i + 1) & (slots.size() - 1); }
};

namespace {

// A float display format of the "#,##0.00" family: digits after the point, with or
// without thousands grouping.
std::string FormatFloat(std::string_view format, double value) {
    // The decimals are counted from the format. For example, "#,##0.0#" gives decimals 2 and
    // required 1, and 1234.5 prints as "1234.50", is trimmed to "1234.5" and is grouped to
    // "1,234.5".
    const std::size_t point = format.find('.');
    int decimals = 0;
    int required = 0;
    if (point != std::string_view::npos) {
        for (std::size_t i = point + 1; i < format.size(); ++i) {
            if (format[i] == '0') {
                ++decimals;
                ++required;
            } else if (format[i] == '#') {
                ++decimals;
            }
        }
    }
    // If the format has no point, substr(0, npos) covers the whole format, so its commas still
    // turn grouping on.
    const bool group = format.substr(0, point).find(',') != std::string_view::npos;
    std::array<char, 400> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%.*f", decimals, value);
    std::string text(buf.data(), static_cast<std::size_t>(std::max(n, 0)));
    // Optional '#' decimals drop their trailing zeros.
    if (decimals > required) {
        // Zeros are trimmed only past the required places. With "0.##" and the value 3, "3.00"
        // becomes "3." and then "3".
        std::size_t keep = text.find('.') + 1 + static_cast<std::size_t>(required);
        while (text.size() > keep && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    if (group) {
        const std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
        std::size_t end = text.find('.');
        if (end == std::string::npos) {
            end = text.size();
        }
        // Commas are inserted from the point leftwards. For example, "-1234567" has start 1 and
        // end 8, so commas go in at 5 and then at 2, giving "-1,234,567".
        for (std::size_t i = end; i > start + 3; i -= 3) {
            text.insert(i - 3, 1, ',');
        }
    }
    return text;
}

// Marked noreturn, so the switch cases in ParseValue that call it do not fall through into the
// next case.
[[noreturn]] void BadValue(const TFieldDef& def, std::string_view text) {
    throw EDataTableError("'" + std::string(text) + "' is not a valid value for field '" +
                          def.name + "'");
}

} // namespace

TAlignment TFieldDef::DefaultAlignment(TFieldKind kind) {
    return (kind == TFieldKind::Integer || kind == TFieldKind::LargeInt ||
            kind == TFieldKind::Float)
               ? TAlignment::Right
               : TAlignment::Left;
}

TDataTable::TDataTable(std::string name) : name_(std::move(name)) {}
TDataTable::TDataTable(TDataTable&&) noexcept = default;
TDataTable& TDataTable::operator=(TDataTable&&) noexcept = default;
TDataTable::~TDataTable() = default;

int TDataTable::AddField(TFieldDef def) {
    // Fields can be added only while the table is closed.
    if (Active()) {
        throw EDataTableError("Cannot add field '" + def.name + "' to the open table " + name_);
    }
    if (def.name.empty()) {
        throw EDataTableError("A field of table " + name_ + " has no name");
    }
    // FindField folds case, so "Name" and "name" count as duplicates.
    if (FindField(def.name) >= 0) {
        throw EDataTableError("Duplicate field name '" + def.name + "' in table " + name_);
    }
    fields_.push_back(std::move(def));
    RebuildFieldMap();
    return FieldCount() - 1;
}

void TDataTable::ClearFields() {
    // Closing first discards every row, so no stored cell outlives the field layout it was built
    // for.
    Changing(TTableChange::Structure);
    if (Active()) {
        Close();
    }
    fields_.clear();
    fieldMap_.clear();
    indexFields_.clear();
    indexFieldNames_.clear();
    Changed(TTableChange::Structure);
}

void TDataTable::RebuildFieldMap() {
    fieldMap_.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        fieldMap_.emplace(TTextUtilities::FoldCase(fields_[static_cast<std::size_t>(i)].name), i);
    }
}

const TFieldDef& TDataTable::Field(int index) const {
    CheckField(index);
    return fields_[static_cast<std::size_t>(index)];
}

TFieldDef& TDataTable::Field(int index) {
    CheckField(index);
    return fields_[static_cast<std::size_t>(index)];
}

int TDataTable::FindField(std::string_view name) const {
    const auto it = fieldMap_.find(TTextUtilities::FoldCase(name));
    return it == fieldMap_.end() ? -1 : it->second;
}

int TDataTable::FieldIndex(std::string_view name) const {
    const int index = FindField(name);
    if (index < 0) {
        throw EDataTableError(name_ + ": Field '" + std::string(name) + "' not found");
    }
    return index;
}

void TDataTable::CheckField(int field) const {
    if (field < 0 || field >= FieldCount()) {
        throw EDataTableError(name_ + ": field index " + std::to_string(field) + " out of range");
    }
}

// Open is a no-op on an open table, so calling it twice causes no notifications.
void TDataTable::Open() {
    if (Active()) {
        return;
    }
    Changing(TTableChange::Structure);
    // The state must be Browse before the call below, because SetIndexFieldNames resolves names to
    // fields only on an open table.
    state_ = TTableState::Browse;
    // The index may name fields defined after it was set. An announced change is always
    // closed, also when the index names a field the table lacks.
    try {
        SetIndexFieldNames(std::string(indexFieldNames_), descending_);
    } catch (...) {
        Changed(TTableChange::Structure);
        throw;
    }
    First();
    Changed(TTableChange::Structure);
}

void TDataTable::Close() {
    if (!Active()) {
        return;
    }
    Changing(TTableChange::Structure);
    ClearRows();
    // Releases the row storage as well as emptying it.
    rows_.shrink_to_fit();
    state_ = TTableState::Inactive;
    ++version_;
    // Drops the locate index so its memory is freed along with the rows.
    locateIndex_.reset();
    Changed(TTableChange::Structure);
}

// On a closed table only the names are stored and indexFields_ stays empty. Open resolves them
// later. An unknown name throws before anything is changed.
void TDataTable::SetIndexFieldNames(std::string_view names, bool descending) {
    std::vector<int> fields;
    const std::string_view trimmed = TTextUtilities::Trim(names);
    if (!trimmed.empty() && Active()) {
        for (const std::string& part : TTextUtilities::Split(trimmed, ';')) {
            const int index = FindField(TTextUtilities::Trim(part));
            if (index < 0) {
                throw EDataTableError(name_ + ": index field '" + part + "' not found");
            }
            fields.push_back(index);
        }
    }
    Changing(TTableChange::Data);
    indexFieldNames_ = std::string(trimmed);
    descending_ = descending;
    indexFields_ = std::move(fields);
    // Forces a full re-sort the next time the order is needed.
    orderDirty_ = true;
    ++version_;
    Changed(TTableChange::Data);
}

// Keeps the fields and the sort order. Any pending edit is dropped along with the rows.
void TDataTable::EmptyTable() {
    RequireActive();
    Changing(TTableChange::Data);
    ClearRows();
    state_ = TTableState::Browse;
    ++version_;
    Changed(TTableChange::Data);
}

void TDataTable::ClearRows() {
    ++rowsVersion_;
    rows_.clear();
    // Frees every cell and string at once. Cell pointers taken earlier are invalid after this
    // call.
    arena_.Clear();
    pendingRow_ = nullptr;
    order_.clear();
    positionOf_.clear();
    sortedCount_ = 0;
    buffer_.clear();
    cur_ = npos;
    eof_ = bof_ = true;
}

void* TDataTable::TArena::Allocate(std::size_t size, std::size_t align) {
    constexpr std::size_t kBlock = 256 * 1024;
    // Values larger than a quarter of a block get their own block. current_ and used_ are left as
    // they were, so small values keep filling the current block.
    if (size > kBlock / 4) {
        // Large values get a block of their own; the current block stays in use.
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        return blocks_.back().get();
    }
    // Rounds the offset up to the alignment. For example, used 13 with align 8 gives offset 16.
    std::size_t offset = (used_ + align - 1) / align * align;
    // When the value does not fit, a new block is started and the unused tail of the old block is
    // abandoned.
    if (current_ == nullptr || offset + size > capacity_) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlock));
        current_ = blocks_.back().get();
        capacity_ = kBlock;
        offset = 0;
    }
    used_ = offset + size;
    return current_ + offset;
}

void TDataTable::TArena::Clear() {
    blocks_.clear();
    current_ = nullptr;
    used_ = 0;
    capacity_ = 0;
}

TDataTable::TCell* TDataTable::NewCells() {
    // The cells are constructed in place in arena memory. They are released only when the whole
    // arena is cleared.
    void* memory = arena_.Allocate(sizeof(TCell) * fields_.size(), alignof(TCell));
    auto* cells = static_cast<TCell*>(memory);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        new (cells + i) TCell();
    }
    return cells;
}

TDataTable::TCell TDataTable::StringCell(std::string_view text) {
    TCell cell;
    cell.kind_ = TCell::Kind::String;
    cell.length_ = static_cast<std::uint32_t>(text.size());
    // Empty text points at a literal, so no arena bytes are used for it.
    if (text.empty()) {
        cell.u_.s = "";
    } else {
        auto* bytes = static_cast<char*>(arena_.Allocate(text.size(), 1));
        std::memcpy(bytes, text.data(), text.size());
        cell.u_.s = bytes;
    }
    return cell;
}

// A monostate value falls through every branch and leaves the cell default-constructed.
TDataTable::TCell TDataTable::MakeCell(const TFieldValue& value) {
    TCell cell;
    if (const auto* text = std::get_if<std::string>(&value)) {
        return StringCell(*text);
    }
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        cell.kind_ = TCell::Kind::Integer;
        cell.u_.i = *i;
    } else if (const auto* l = std::get_if<std::int64_t>(&value)) {
        cell.kind_ = TCell::Kind::LargeInt;
        cell.u_.l = *l;
    } else if (const auto* b = std::get_if<bool>(&value)) {
        cell.kind_ = TCell::Kind::Boolean;
        cell.u_.b = *b;
    } else if (const auto* d = std::get_if<double>(&value)) {
        cell.kind_ = TCell::Kind::Float;
        cell.u_.d = *d;
    }
    return cell;
}

TFieldValue TDataTable::CellValue(const TFieldDef&, const TCell& cell) {
    switch (cell.kind_) {
    case TCell::Kind::Null:
        return TFieldValue{};
    case TCell::Kind::String:
        return std::string(cell.Text());
    case TCell::Kind::Integer:
        return cell.u_.i;
    case TCell::Kind::LargeInt:
        return cell.u_.l;
    case TCell::Kind::Boolean:
        return cell.u_.b;
    case TCell::Kind::Float:
        return cell.u_.d;
    }
    return TFieldValue{};
}

void TDataTable::RequireActive() const {
    if (!Active()) {
        throw EDataTableError("Table " + name_ + " is not open");
    }
}

void TDataTable::RequireEditing() const {
    if (state_ != TTableState::Insert && state_ != TTableState::Edit) {
        throw EDataTableError("Table " + name_ + " is not in edit or insert mode");
    }
}

void TDataTable::Append() {
    RequireActive();
    // A pending insert or edit is posted before the new row starts.
    if (state_ != TTableState::Browse) {
        Post();
    }
    // The new row starts as one null value per field.
    buffer_.assign(fields_.size(), TFieldValue{});
    state_ = TTableState::Insert;
}

void TDataTable::Edit() {
    RequireActive();
    // Already editing or inserting: the existing buffer is kept.
    if (state_ != TTableState::Browse) {
        return;
    }
    if (cur_ == npos) {
        throw EDataTableError("Table " + name_ + " has no current row to edit");
    }
    buffer_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Copies the current row into the buffer. Reads made during the edit see these values
        // until Post.
        buffer_.push_back(CellValue(fields_[i], rows_[cur_].cells[i]));
    }
    state_ = TTableState::Edit;
}

void TDataTable::Post() {
    RequireEditing();
    if (state_ == TTableState::Insert) {
        // An insert becomes a new row through CommitRow. That path does its own change
        // notifications.
        TCell* cells = NewCells();
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            cells[i] = MakeCell(buffer_[i]);
        }
        buffer_.clear();
        CommitRow(cells);
        return;
    }
    // The replaced strings stay in the arena until the rows are emptied.
    Changing(TTableChange::Data);
    ++rowsVersion_;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // An edit overwrites the cells in place.
        rows_[cur_].cells[i] = MakeCell(buffer_[i]);
    }
    buffer_.clear();
    // Only a sorted table needs a re-sort, because the edited key may move the row.
    if (!indexFields_.empty()) {
        orderDirty_ = true;
        sortedCount_ = 0;
    }
    state_ = TTableState::Browse;
    eof_ = bof_ = false;
    ++version_;
    Changed(TTableChange::Data);
}

void TDataTable::CommitRow(TCell* cells) {
    // The row is known to land at the end of the order only when there are no index fields and the
    // order is fully up to date. Observers then get its position; otherwise they get -1.
    const bool atEnd = indexFields_.empty() && !orderDirty_ && order_.size() == rows_.size();
    Changing(TTableChange::Data, atEnd ? static_cast<int>(rows_.size()) : -1);
    ++rowsVersion_;
    rows_.push_back(TRow{nextId_++, cells});
    cur_ = rows_.size() - 1;
    // Without index fields, the order grows in step with the rows and needs no re-sort.
    if (indexFields_.empty() && !orderDirty_) {
        order_.push_back(static_cast<std::uint32_t>(cur_));
        positionOf_.push_back(static_cast<std::uint32_t>(order_.size() - 1));
        sortedCount_ = order_.size();
    }
    // With an order the new row is merged in when the order is next needed.
    state_ = TTableState::Browse;
    eof_ = bof_ = false;
    ++version_;
    Changed(TTableChange::Data);
    // From the sinkRows_-th row on, the sink is called after every commit for as long as the row
    // count stays at or above that threshold.
    if (sink_ && rows_.size() >= sinkRows_) {
        sink_(*this);
    }
}

void TDataTable::SetAppendSink(std::size_t rows, std::function<void(TDataTable&)> sink) {
    // Zero rows is raised to one.
    sinkRows_ = std::max<std::size_t>(rows, 1);
    sink_ = std::move(sink);
}

void TDataTable::BeginRow() {
    RequireActive();
    if (Editing()) {
        Post();
    }
    // The row is staged outside the edit buffer. Nothing is visible until EndRow commits it.
    pendingRow_ = NewCells();
}

// The setters do no checks: BeginRow must have been called, and field must be a valid index.
void TDataTable::SetRowString(int field, std::string_view text) {
    pendingRow_[field] = StringCell(text);
}

void TDataTable::SetRowInteger(int field, std::int32_t value) {
    pendingRow_[field] = MakeCell(value);
}

void TDataTable::SetRowLargeInt(int field, std::int64_t value) {
    pendingRow_[field] = MakeCell(value);
}

void TDataTable::SetRowBoolean(int field, bool value) {
    pendingRow_[field] = MakeCell(value);
}

void TDataTable::SetRowFloat(int field, double value) {
    pendingRow_[field] = MakeCell(value);
}

void TDataTable::EndRow() {
    TCell* cells = pendingRow_;
    // pendingRow_ is cleared before committing, so an observer or sink that runs during CommitRow
    // sees no staged row.
    pendingRow_ = nullptr;
    CommitRow(cells);
}

// Only the buffer is discarded. A row staged through BeginRow is not affected.
void TDataTable::Cancel() {
    if (state_ == TTableState::Insert || state_ == TTableState::Edit) {
        buffer_.clear();
        state_ = TTableState::Browse;
    }
}

void TDataTable::Delete() {
    RequireActive();
    Cancel();
    if (cur_ == npos) {
        throw EDataTableError("Table " + name_ + " has no current row to delete");
    }
    // The display position is read before the erase shifts the row indices.
    const int position = RecNo();
    Changing(TTableChange::Data);
    ++rowsVersion_;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cur_));
    // The row indices behind the erased row shift down, so the order is rebuilt in full.
    orderDirty_ = true;
    sortedCount_ = 0;
    ++version_;
    // The cursor stays at the same position, or moves to the new last row. For example, deleting
    // position 2 of 3 rows gives min(2, 1) = 1, and deleting the only row gives -1, which leaves
    // no current row.
    SetCursorToPosition(std::min(position, RecordCount() - 1));
    Changed(TTableChange::Data);
}

bool TDataTable::RowLess(std::uint32_t a, std::uint32_t b) const {
    const TCell* ra = rows_[a].cells;
    const TCell* rb = rows_[b].cells;
    for (const int f : indexFields_) {
        const TCell& va = ra[f];
        const TCell& vb = rb[f];
        int c = 0;
        // Nulls sort before any value when ascending. Because the descending branch below flips c,
        // they sort after every value when descending.
        if (va.IsNull() || vb.IsNull()) {
            c = va.IsNull() == vb.IsNull() ? 0 : (va.IsNull() ? -1 : 1);
        } else {
            // The kind of the first cell decides the comparison. Both cells belong to the same
            // field.
            switch (va.kind_) {
            case TCell::Kind::String:
                c = TTextUtilities::CompareText(va.Text(), vb.Text());
                break;
            case TCell::Kind::Integer:
                c = va.u_.i < vb.u_.i ? -1 : (va.u_.i > vb.u_.i ? 1 : 0);
                break;
            case TCell::Kind::LargeInt:
                c = va.u_.l < vb.u_.l ? -1 : (va.u_.l > vb.u_.l ? 1 : 0);
                break;
            case TCell::Kind::Boolean:
                c = static_cast<int>(va.u_.b) - static_cast<int>(vb.u_.b);
                break;
            case TCell::Kind::Float:
                c = va.u_.d < vb.u_.d ? -1 : (va.u_.d > vb.u_.d ? 1 : 0);
                break;
            case TCell::Kind::Null:
                break;
            }
        }
        if (c != 0) {
            return descending_ ? c > 0 : c < 0;
        }
    }
    // A full tie returns false, so this is a strict weak ordering as the sort algorithms require.
    return false;
}

namespace {

// The sixteen bytes of a text from `offset` on, folded, as two numbers that order as
// CompareText orders the texts: ASCII letters lower-cased, any other byte (a character past
// ASCII) a mark above all ASCII with nothing after it, the end padded with zeros. Equal keys
// say nothing; the texts are compared then.
std::array<std::uint64_t, 2> SortKey(std::string_view text, std::size_t offset) {
    // For example, "Ab" puts 'a' in the top byte of key[0] and 'b' in the byte below it. Every
    // remaining byte is zero.
    std::array<std::uint64_t, 2> key{};
    for (std::size_t k = 0; k < 16 && offset + k < text.size(); ++k) {
        auto c = static_cast<unsigned char>(text[offset + k]);
        const bool ascii = c < 0x80;
        c = !ascii ? 0x80 : (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
        key[k / 8] |= static_cast<std::uint64_t>(c) << (56 - 8 * (k % 8));
        if (!ascii) {
            break;
        }
    }
    return key;
}

} // namespace

void TDataTable::SortRows(std::vector<std::uint32_t>::iterator first,
                          std::vector<std::uint32_t>::iterator last) const {
    const auto less = [this](std::uint32_t a, std::uint32_t b) { return RowLess(a, b); };
    // Rows often come in order already (a folder walk, a file written in order): one pass
    // finds that, and stops at the first row out of place otherwise.
    if (std::is_sorted(first, last, less)) {
        // Sorted input, or a range of fewer than two rows, returns here without changing anything.
        return;
    }
    const int field = indexFields_.front();
    // The prefix keys are built only for a string first field. Other kinds use a plain stable
    // sort.
    if (fields_[static_cast<std::size_t>(field)].kind != TFieldKind::String || last - first < 2) {
        std::stable_sort(first, last, less);
        return;
    }
    // Rows named by paths share long beginnings: the keys start after the bytes every text
    // shares, at a character boundary, so most comparisons are two numbers in one array.
    const auto text = [&](std::uint32_t r) {
        const TCell& cell = rows_[r].cells[field];
        return cell.IsNull() ? std::string_view() : cell.Text();
    };
    // The first text is compared with every other text in the range. For example, "C:\data\a.log"
    // and "C:\data\b.log" share 8 bytes, so their keys start at 'a' and 'b'.
    const std::string_view head = text(*first);
    std::size_t shared = head.size();
    for (auto it = first; it != last && shared > 0; ++it) {
        const std::string_view t = text(*it);
        shared = std::min(shared, t.size());
        shared = static_cast<std::size_t>(
            std::mismatch(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(shared),
                          t.begin())
                .first -
            head.begin());
    }
    // Backs off so the key never starts inside a multi-byte character.
    while (shared > 0 && static_cast<unsigned char>(head[shared - 1]) >= 0x80) {
        --shared;
    }
    struct TKeyed {
        std::array<std::uint64_t, 2> key;
        std::uint32_t row;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) {
        keyed.push_back({SortKey(text(*it), shared), *it});
    }
    // The rows come in ascending numbers, so ties broken by the number keep their order as
    // a stable sort would, without its buffer.
    std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
        if (a.key != b.key) {
            // Descending flips only the key comparison. RowLess already carries the direction.
            return descending_ ? a.key > b.key : a.key < b.key;
        }
        if (RowLess(a.row, b.row)) {
            return true;
        }
        // Rows that are equal under RowLess fall back to their row numbers.
        return !RowLess(b.row, a.row) && a.row < b.row;
    });
    for (const TKeyed& k : keyed) {
        *first++ = k.row;
    }
}

void TDataTable::EnsureOrder() const {
    const std::size_t n = rows_.size();
    // The order is already complete and nothing is dirty.
    if (!orderDirty_ && sortedCount_ == n && order_.size() == n) {
        return;
    }
    const auto less = [this](std::uint32_t a, std::uint32_t b) { return RowLess(a, b); };
    // The order is rebuilt from scratch when it is marked dirty, or when it lists more rows than
    // exist, which happens after a delete.
    if (orderDirty_ || order_.size() > n) {
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0u);
        if (!indexFields_.empty()) {
            SortRows(order_.begin(), order_.end());
        }
    } else {
        // Rows appended since the last sort: sort them, then merge (ties keep append order).
        const std::size_t old = order_.size();
        order_.resize(n);
        std::iota(order_.begin() + static_cast<std::ptrdiff_t>(old), order_.end(),
                  static_cast<std::uint32_t>(old));
        if (!indexFields_.empty()) {
            const auto mid = order_.begin() + static_cast<std::ptrdiff_t>(old);
            SortRows(mid, order_.end());
            // inplace_merge is stable, so older rows stay ahead of new rows with equal keys.
            std::inplace_merge(order_.begin(), mid, order_.end(), less);
        }
    }
    sortedCount_ = n;
    orderDirty_ = false;
    // positionOf_ is the inverse of order_. For example, order_ [2,0,1] gives positionOf_ [1,2,0].
    positionOf_.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        positionOf_[order_[p]] = static_cast<std::uint32_t>(p);
    }
}

int TDataTable::RecNo() const {
    // Returns -1 when there is no current row. Otherwise it returns the row's position in display
    // order.
    if (cur_ == npos || cur_ >= rows_.size()) {
        return -1;
    }
    EnsureOrder();
    return static_cast<int>(positionOf_[cur_]);
}

void TDataTable::SetCursorToPosition(int position) {
    EnsureOrder();
    // An out-of-range position leaves no current row, with both eof_ and bof_ set.
    if (position < 0 || position >= RecordCount()) {
        cur_ = npos;
        eof_ = bof_ = true;
        return;
    }
    cur_ = order_[static_cast<std::size_t>(position)];
}

void TDataTable::MoveTo(int position) {
    RequireActive();
    Cancel();
    // The clamp means any position lands on a row. The flags are true only for an empty table.
    SetCursorToPosition(std::clamp(position, 0, std::max(RecordCount() - 1, 0)));
    eof_ = bof_ = rows_.empty();
    Changed(TTableChange::Cursor);
}

void TDataTable::First() {
    RequireActive();
    Cancel();
    SetCursorToPosition(0);
    // bof_ is always true after First. eof_ is true only when the table has no rows.
    eof_ = rows_.empty();
    bof_ = true;
    Changed(TTableChange::Cursor);
}

void TDataTable::Last() {
    RequireActive();
    Cancel();
    SetCursorToPosition(RecordCount() - 1);
    eof_ = true;
    bof_ = rows_.empty();
    Changed(TTableChange::Cursor);
}

void TDataTable::Next() {
    RequireActive();
    Cancel();
    const int position = RecNo();
    // On the last row this sets eof_ without moving the cursor and without notifying observers.
    if (position < 0 || position + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    SetCursorToPosition(position + 1);
    bof_ = false;
    Changed(TTableChange::Cursor);
}

void TDataTable::Prior() {
    RequireActive();
    Cancel();
    const int position = RecNo();
    // On the first row this sets bof_ without moving the cursor and without notifying observers.
    if (position <= 0) {
        bof_ = true;
        return;
    }
    SetCursorToPosition(position - 1);
    eof_ = false;
    Changed(TTableChange::Cursor);
}

const TDataTable::TCell& TDataTable::CurrentCell(int field) const {
    CheckField(field);
    RequireActive();
    if (cur_ == npos) {
        throw EDataTableError("Table " + name_ + " has no current row");
    }
    return rows_[cur_].cells[field];
}

TFieldValue TDataTable::Value(int field) const {
    // During an insert or edit, reads come from the buffer, not from the stored row.
    if (Editing()) {
        CheckField(field);
        return buffer_[static_cast<std::size_t>(field)];
    }
    return CellValue(fields_[static_cast<std::size_t>(field)], CurrentCell(field));
}

bool TDataTable::IsNull(int field) const {
    if (Editing()) {
        CheckField(field);
        return std::holds_alternative<std::monostate>(buffer_[static_cast<std::size_t>(field)]);
    }
    return CurrentCell(field).IsNull();
}

std::string TDataTable::ValueText(const TFieldDef& def, const TFieldValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    // The value's alternative must match the kind, as NormalizeValue ensures. Otherwise std::get
    // throws std::bad_variant_access.
    switch (def.kind) {
    case TFieldKind::String:
        return std::get<std::string>(value);
    case TFieldKind::Integer:
        return std::to_string(std::get<std::int32_t>(value));
    case TFieldKind::LargeInt:
        return std::to_string(std::get<std::int64_t>(value));
    case TFieldKind::Boolean:
        return std::get<bool>(value) ? "True" : "False";
    case TFieldKind::DateTime:
        return def.displayFormat.empty()
                   ? TDateTimeUtilities::FormatDateTimeText(std::get<double>(value))
                   : TDateTimeUtilities::FormatDateTime(def.displayFormat, std::get<double>(value));
    case TFieldKind::Float:
        return def.displayFormat.empty() ? TDateTimeUtilities::FloatToText(std::get<double>(value))
                                         : FormatFloat(def.displayFormat, std::get<double>(value));
    }
    return {};
}

TFieldValue TDataTable::ParseValue(const TFieldDef& def, std::string_view text) {
    // String fields keep their text as given, untrimmed. Other kinds are trimmed, and blank text
    // becomes null.
    if (def.kind == TFieldKind::String) {
        return std::string(text);
    }
    const std::string_view t = TTextUtilities::Trim(text);
    if (t.empty()) {
        return TFieldValue{};
    }
    switch (def.kind) {
    case TFieldKind::Integer: {
        std::int32_t v = 0;
        // from_chars does not accept a leading '+', so it is removed first. "+42" gives 42, while
        // "42x" fails the end check and "99999999999" fails with out_of_range; both go to
        // BadValue.
        const std::string_view digits = t.front() == '+' ? t.substr(1) : t;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) {
            BadValue(def, text);
        }
        return v;
    }
    case TFieldKind::LargeInt: {
        std::int64_t v = 0;
        const std::string_view digits = t.front() == '+' ? t.substr(1) : t;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) {
            BadValue(def, text);
        }
        return v;
    }
    case TFieldKind::Boolean:
        // Matched without regard to case, so "TRUE" and "false" are both accepted.
        if (TTextUtilities::SameText(t, "true")) {
            return true;
        }
        if (TTextUtilities::SameText(t, "false")) {
            return false;
        }
        BadValue(def, text);
    case TFieldKind::DateTime:
        if (auto v = TDateTimeUtilities::ParseText(t)) {
            return *v;
        }
        BadValue(def, text);
    case TFieldKind::Float:
        if (auto v = TDateTimeUtilities::TextToFloat(t)) {
            return *v;
        }
        BadValue(def, text);
    case TFieldKind::String:
        break;
    }
    return TFieldValue{};
}

std::string TDataTable::AsString(int field) const {
    // A string field outside editing is read straight from its cell, without building a
    // TFieldValue.
    if (!Editing() && fields_.at(static_cast<std::size_t>(field)).kind == TFieldKind::String) {
        return std::string(CurrentCell(field).Text());
    }
    return ValueText(Field(field), Value(field));
}

std::int32_t TDataTable::AsInteger(int field) const {
    const TFieldValue v = Value(field);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        return *i;
    }
    if (const auto* l = std::get_if<std::int64_t>(&v)) {
        // A 32-bit reading of a larger value saturates rather than wraps.
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(*l, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    }
    if (std::holds_alternative<std::monostate>(v)) {
        return 0;
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? 1 : 0;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        // Rounds half away from zero, so 2.5 gives 3.
        return static_cast<std::int32_t>(std::llround(*d));
    }
    // The only alternative left is a string. Trimmed text that is not a whole integer reads as 0.
    const std::string_view text = TTextUtilities::Trim(std::get<std::string>(v));
    std::int32_t parsed = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), parsed);
    return (res.ec == std::errc() && res.ptr == text.data() + text.size()) ? parsed : 0;
}

bool TDataTable::AsBoolean(int field) const {
    const TFieldValue v = Value(field);
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b;
    }
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        return *i != 0;
    }
    if (const auto* l = std::get_if<std::int64_t>(&v)) {
        return *l != 0;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        // A string is true only for "true", in any case. A null value gives false.
        return TTextUtilities::SameText(*s, "true");
    }
    return false;
}

double TDataTable::AsFloat(int field) const {
    const TFieldValue v = Value(field);
    if (const auto* d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
        return *i;
    }
    if (const auto* l = std::get_if<std::int64_t>(&v)) {
        return static_cast<double>(*l);
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        return TDateTimeUtilities::TextToFloat(*s).value_or(0);
    }
    return 0;
}

TDateTime TDataTable::AsDateTime(int field) const {
    const TFieldValue v = Value(field);
    // Text is parsed as a date, and anything else is read as a number.
    if (const auto* s = std::get_if<std::string>(&v)) {
        return TDateTimeUtilities::ParseText(*s).value_or(0);
    }
    return AsFloat(field);
}

TFieldValue TDataTable::NormalizeValue(const TFieldDef& def, TFieldValue value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return value;
    }
    switch (def.kind) {
    case TFieldKind::String:
        if (std::holds_alternative<std::string>(value)) {
            return value;
        }
        break;
    case TFieldKind::Integer:
        if (std::holds_alternative<std::int32_t>(value)) {
            return value;
        }
        break;
    case TFieldKind::LargeInt:
        if (std::holds_alternative<std::int64_t>(value)) {
            return value;
        }
        // A 32-bit integer widens to 64 bits without going through text.
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            return static_cast<std::int64_t>(*i);
        }
        break;
    case TFieldKind::Boolean:
        if (std::holds_alternative<bool>(value)) {
            return value;
        }
        break;
    case TFieldKind::DateTime:
    case TFieldKind::Float:
        if (std::holds_alternative<double>(value)) {
            return value;
        }
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            return static_cast<double>(*i);
        }
        break;
    }
    // Any other combination goes through the value's text.
    const std::string text = std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<V, std::int32_t> ||
                                 std::is_same_v<V, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<V, double>) {
                return TDateTimeUtilities::FloatToText(v);
            } else {
                return {};
            }
        },
        value);
    return ParseValue(def, text);
}

void TDataTable::SetValue(int field, TFieldValue value) {
    RequireEditing();
    buffer_[static_cast<std::size_t>(field)] = NormalizeValue(Field(field), std::move(value));
}

void TDataTable::SetNull(int field) {
    SetValue(field, TFieldValue{});
}

void TDataTable::SetAsString(int field, std::string_view text) {
    RequireEditing();
    const TFieldDef& def = Field(field);
    // For string fields, only text for which NeedsStoring holds is replaced by StoredText. Every
    // other case is parsed by field kind.
    buffer_[static_cast<std::size_t>(field)] =
        def.kind == TFieldKind::String && TTextUtilities::NeedsStoring(text)
            ? TFieldValue(TTextUtilities::StoredText(text))
            : ParseValue(def, text);
}

void TDataTable::SetAsInteger(int field, std::int32_t value) {
    SetValue(field, value);
}
void TDataTable::SetAsLargeInt(int field, std::int64_t value) {
    SetValue(field, value);
}
void TDataTable::SetAsBoolean(int field, bool value) {
    SetValue(field, value);
}
void TDataTable::SetAsFloat(int field, double value) {
    SetValue(field, value);
}
void TDataTable::SetAsDateTime(int field, TDateTime value) {
    SetValue(field, value);
}

void TDataTable::CopyFieldsFrom(const TDataTable& source) {
    RequireEditing();
    // Source fields are matched by name, ignoring case. FieldIndex throws for a field this table
    // lacks. If the source is editing, its values come from its buffer.
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TFieldDef& from = source.fields_[static_cast<std::size_t>(i)];
        const int to = FieldIndex(from.name);
        TFieldValue v = source.Value(i);
        // Same kinds copy the value itself, which reads as the same text; other kinds go
        // through the display text.
        if (fields_[static_cast<std::size_t>(to)].kind == from.kind) {
            SetValue(to, std::move(v));
        } else if (std::holds_alternative<std::monostate>(v)) {
            SetNull(to);
        } else {
            SetAsString(to, ValueText(from, v));
        }
    }
}

void TDataTable::AppendRow(std::vector<TFieldValue> values) {
    RequireActive();
    if (values.size() != fields_.size()) {
        throw EDataTableError("Table " + name_ + ": a row needs one value per field");
    }
    // Every value is normalized before a pending edit is posted, so a bad value throws before the
    // table changes.
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = NormalizeValue(fields_[i], std::move(values[i]));
    }
    if (state_ != TTableState::Browse) {
        Post();
    }
    buffer_ = std::move(values);
    state_ = TTableState::Insert;
    Post();
}

void TDataTable::AdoptContent(TDataTable&& other) {
    Changing(TTableChange::Structure);
    // Everything is taken from other except the table's identity: its name, its observers and the
    // state of held-back notifications.
    std::string name = std::move(name_);
    std::vector<ITableObserver*> observers = std::move(observers_);
    const int disableCount = disableCount_;
    const std::optional<TTableChange> pending = pendingChange_;
    const bool announced = changingAnnounced_;
    // The rows version ends above both tables' values, so anything that recorded either old value
    // sees a change.
    const std::uint64_t rowsVersion = std::max(rowsVersion_, other.rowsVersion_) + 1;
    *this = std::move(other);
    rowsVersion_ = rowsVersion;
    name_ = std::move(name);
    observers_ = std::move(observers);
    disableCount_ = disableCount;
    pendingChange_ = pending;
    changingAnnounced_ = announced;
    ++version_;
    locateIndex_.reset();
    Changed(TTableChange::Structure);
}

TBookmark TDataTable::GetBookmark() const {
    // 0 means no row, and GotoBookmark rejects it.
    return (Active() && cur_ != npos) ? rows_[cur_].id : 0;
}

bool TDataTable::GotoBookmark(TBookmark bookmark) {
    RequireActive();
    // Row ids grow with every append and deletion keeps their order, so the rows stay
    // sorted by id.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), bookmark,
                                     [](const TRow& r, TBookmark b) { return r.id < b; });
    if (bookmark == 0 || it == rows_.end() || it->id != bookmark) {
        return false;
    }
    Cancel();
    cur_ = static_cast<std::size_t>(it - rows_.begin());
    eof_ = bof_ = false;
    Changed(TTableChange::Cursor);
    return true;
}

std::string TDataTable::BookmarkText() const {
    return std::to_string(GetBookmark());
}

bool TDataTable::GotoBookmarkText(std::string_view text) {
    TBookmark bookmark = 0;
    // Accepts exactly the digits that BookmarkText produced and nothing else.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), bookmark);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
        return false;
    }
    return GotoBookmark(bookmark);
}

// Non-string values are formatted into scratch, so the returned view is valid only until scratch
// is next written or destroyed.
std::string_view TDataTable::KeyText(int field, const TCell& cell, std::string& scratch) const {
    if (cell.kind_ == TCell::Kind::String) {
        return cell.Text();
    }
    if (cell.IsNull()) {
        return {};
    }
    const TFieldDef& def = fields_[static_cast<std::size_t>(field)];
    scratch = ValueText(def, CellValue(def, cell));
    return scratch;
}

std::uint64_t TDataTable::KeyHash(const std::vector<int>& fields, const TCell* row) const {
    std::uint64_t hash = TTextUtilities::kHashSeed;
    std::string scratch;
    for (const int f : fields) {
        hash = TTextUtilities::HashFoldedInto(hash, KeyText(f, row[f], scratch));
        // Mixes a separator and the FNV-1a prime after each field, so field boundaries enter the
        // hash. FindFirstCells repeats exactly this mixing over the searched values.
        hash = (hash ^ 0x1f) * 1099511628211ull;
    }
    return hash;
}

const TDataTable::TLocateIndex& TDataTable::LocateIndex(std::string_view fieldNames) const {
    RequireActive();
    if (locateIndex_ && locateIndex_->version == version_ &&
        locateIndex_->fieldNames == fieldNames) {
        return *locateIndex_;
    }
    auto index = std::make_unique<TLocateIndex>();
    index->fieldNames = std::string(fieldNames);
    for (const std::string& part : TTextUtilities::Split(fieldNames, ';')) {
        // Each name is trimmed and resolved, and FieldIndex throws for an unknown name.
        index->fields.push_back(FieldIndex(TTextUtilities::Trim(part)));
    }
    EnsureOrder();
    std::size_t capacity = 16;
    // At least twice the row count, so at most half the slots are used and every probe reaches an
    // empty slot. For example, 20 rows give 64 slots.
    while (capacity < rows_.size() * 2) {
        capacity *= 2;
    }
    index->slots.resize(capacity);
    std::string scratchA;
    std::string scratchB;
    // Rows are walked in display order. For a repeated key, the first row wins and later rows are
    // not inserted.
    for (const std::uint32_t r : order_) {
        const TCell* row = rows_[r].cells;
        const std::uint64_t hash = KeyHash(index->fields, row);
        std::size_t i = index->Start(hash);
        bool known = false;
        for (; index->slots[i].used; i = index->Next(i)) {
            if (index->slots[i].hash != hash) {
                continue;
            }
            const TCell* other = rows_[index->slots[i].row].cells;
            // An equal hash is only a hint, so the key texts are compared without regard to case.
            known = std::all_of(index->fields.begin(), index->fields.end(), [&](int f) {
                return TTextUtilities::SameText(KeyText(f, row[f], scratchA),
                                                KeyText(f, other[f], scratchB));
            });
            if (known) {
                break;
            }
        }
        if (!known) {
            index->slots[i] = {hash, r, true};
        }
    }
    index->version = version_;
    locateIndex_ = std::move(index);
    return *locateIndex_;
}

const TDataTable::TCell* TDataTable::FindFirstCells(std::string_view fieldNames,
                                                    const std::vector<std::string_view>& values,
                                                    std::uint32_t& rowNumber) const {
    const TLocateIndex& index = LocateIndex(fieldNames);
    if (values.size() != index.fields.size()) {
        throw EDataTableError(name_ + ": locate needs one value per field");
    }
    std::uint64_t hash = TTextUtilities::kHashSeed;
    // The searched texts must match KeyText's form. For example, a boolean key is searched as
    // "True" or "False".
    for (const std::string_view v : values) {
        hash = TTextUtilities::HashFoldedInto(hash, v);
        hash = (hash ^ 0x1f) * 1099511628211ull;
    }
    std::string scratch;
    for (std::size_t i = index.Start(hash); index.slots[i].used; i = index.Next(i)) {
        if (index.slots[i].hash != hash) {
            continue;
        }
        const TCell* row = rows_[index.slots[i].row].cells;
        bool same = true;
        for (std::size_t k = 0; k < values.size() && same; ++k) {
            same = TTextUtilities::SameText(KeyText(index.fields[k], row[index.fields[k]], scratch),
                                            values[k]);
        }
        if (same) {
            // rowNumber is an index into rows_. FindFirst turns it into a display position.
            rowNumber = index.slots[i].row;
            return row;
        }
    }
    return nullptr;
}

int TDataTable::FindFirst(std::string_view fieldNames,
                          const std::vector<std::string_view>& values) const {
    std::uint32_t row = 0;
    if (FindFirstCells(fieldNames, values, row) == nullptr) {
        return -1;
    }
    EnsureOrder();
    return static_cast<int>(positionOf_[row]);
}

// position is a display position, and it is mapped to the stored row through order_.
const TDataTable::TCell* TDataTable::CellsAt(int position) const {
    EnsureOrder();
    if (position < 0 || position >= RecordCount()) {
        throw EDataTableError(name_ + ": no row at position " + std::to_string(position));
    }
    return rows_[order_[static_cast<std::size_t>(position)]].cells;
}

std::uint32_t TDataTable::RowNumberAt(int position) const {
    EnsureOrder();
    if (position < 0 || position >= RecordCount()) {
        throw EDataTableError(name_ + ": no row at position " + std::to_string(position));
    }
    return order_[static_cast<std::size_t>(position)];
}

std::string TDataTable::CellText(int field, const TCell& cell) const {
    std::string scratch;
    // Copied because the view may point into the local scratch string.
    return std::string(KeyText(field, cell, scratch));
}

bool TDataTable::Locate(std::string_view fieldNames, const std::vector<std::string_view>& values) {
    const int position = FindFirst(fieldNames, values);
    if (position < 0) {
        return false;
    }
    Cancel();
    // The cursor moves only when a match is found.
    SetCursorToPosition(position);
    eof_ = bof_ = false;
    Changed(TTableChange::Cursor);
    return true;
}

void TDataTable::DisableControls() {
    // Calls nest: only the matching last EnableControls releases the held notifications.
    ++disableCount_;
}

void TDataTable::EnableControls() {
    // Observers get one TableChanged for the whole disabled span, carrying the broadest held
    // change.
    if (disableCount_ > 0 && --disableCount_ == 0 && pendingChange_) {
        const TTableChange change = *pendingChange_;
        pendingChange_.reset();
        changingAnnounced_ = false;
        for (ITableObserver* o : observers_) {
            o->TableChanged(*this, change);
        }
    }
}

void TDataTable::AddObserver(ITableObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void TDataTable::RemoveObserver(ITableObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TDataTable::Changing(TTableChange change, int appended) {
    if (observers_.empty()) {
        return;
    }
    if (disableCount_ > 0) {
        if (changingAnnounced_) {
            return;
        }
        // Only the first change in a disabled span is announced, and its appended hint is dropped
        // because later changes may follow.
        changingAnnounced_ = true;
        appended = -1;
    }
    for (ITableObserver* o : observers_) {
        o->TableChanging(*this, change, appended);
    }
}

void TDataTable::Changed(TTableChange change) {
    if (observers_.empty()) {
        return;
    }
    if (disableCount_ > 0) {
        // Held back until updates resume; the broadest change wins.
        if (!pendingChange_ || static_cast<int>(change) < static_cast<int>(*pendingChange_)) {
            pendingChange_ = change;
        }
        return;
    }
    for (ITableObserver* o : observers_) {
        o->TableChanged(*this, change);
    }
}

} // namespace driftscope
