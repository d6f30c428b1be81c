/*
 * Keeps grid column lists and title-click sorts in the current user's registry, one key per theme,
 * layout set and grid, and applies them to a TDataTable. The layout-set name lives in one
 * function-local static. SetGridLayoutSet writes it, and both StoreGridLayout and
 * RestoreGridLayout need it to be non-blank before they touch the registry. Columns travel as
 * tab-separated lines through FieldsText and ParseFieldsText, and the sort travels as one
 * field=flag entry through SortText and ParseSortText. ConfigureGrid resets columns and sort to
 * the table's defaults and then calls RestoreGridLayout, so stored values replace the defaults
 * only where they parse.
 */
#include "reports/grid_layouts.h"

#include "base/exception_handler.h"
#include "base/options.h"
#include "base/services.h"
#include "model/data_table.h"
#include "platform/registry_key.h"
#include "values/text_utilities.h"

#include <charconv>
#include <stdexcept>

namespace driftscope {

namespace {

// A function-local static, so the name exists on first use whatever the order of static
// initialization; it starts empty, which turns storing and restoring off.
std::string& LayoutSet() {
    static std::string name;
    return name;
}

// Falls back to the theme's default name when no options object is installed, so the key path
// always has a theme segment.
std::string ThemeName() {
    return Services().options != nullptr ? Services().options->theme
                                         : std::string(TTheme::kDefaultName);
}

// Builds settings\themes\<theme>\grids\<set>\<grid> under the current user; an empty optional
// means the key did not open, and callers then write or read nothing.
std::optional<TRegistryKey> OpenGridKey(const std::string& setName, const std::string& gridName) {
    return TRegistryKey::Open(Services().Registry(), TRootKey::CurrentUser,
                              Services().SettingsPath() + "\\themes\\" + ThemeName() + "\\grids\\" +
                                  setName + "\\" + gridName,
                              true);
}

// True for text that SortText must wrap in double quotes: a comma, a double quote, a space or any
// byte below 0x20. For example "Name=0" passes as is, while "Last Name=0" is quoted.
bool NeedsQuotes(std::string_view text) {
    for (const char c : text) {
        if (c == ',' || c == '"' || c == ' ' || static_cast<unsigned char>(c) < 0x20) {
            return true;
        }
    }
    return false;
}

// Parses the whole text as one integer: "12" gives 12, while "12px", "" or an out-of-range number
// gives none, because from_chars must succeed and also consume every character. A leading minus is
// accepted here.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

void TGridLayouts::SetGridLayoutSet(std::string name) {
    LayoutSet() = std::move(name);
}

// Returns a reference to the shared static, so the caller sees later SetGridLayoutSet calls.
const std::string& TGridLayouts::GridLayoutSet() {
    return LayoutSet();
}

// Hidden fields get no column at all; each column kept starts visible, with the field's display
// width.
std::vector<TColumnLayout> TGridLayouts::BuildDefaultColumns(const TDataTable& table) {
    std::vector<TColumnLayout> columns;
    for (const TFieldDef& field : table.Fields()) {
        if (field.visible) {
            columns.push_back({field.name, field.Label(), field.displayWidth, true});
        }
    }
    return columns;
}

// Example: {"size", "Size", 80, true} becomes "size\tSize\t80\t1\n"; an empty list gives empty
// text.
std::string TGridLayouts::FieldsText(const std::vector<TColumnLayout>& columns) {
    std::string text;
    for (const TColumnLayout& c : columns) {
        text += c.field + '\t' + c.title + '\t' + std::to_string(c.width) + '\t' +
                (c.visible ? "1" : "0") + '\n';
    }
    return text;
}

// Empty lines are skipped, so the trailing newline FieldsText writes is harmless, and empty text
// gives an empty list rather than none.
std::optional<std::vector<TColumnLayout>> TGridLayouts::ParseFieldsText(std::string_view text) {
    std::vector<TColumnLayout> columns;
    for (const std::string& line : TTextUtilities::Split(text, '\n')) {
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> parts = TTextUtilities::Split(line, '\t');
        // The width is parsed only when the line has exactly four parts; any other count leaves it
        // empty, which rejects the whole text.
        const auto width = parts.size() == 4 ? ParseInt(parts[2]) : std::nullopt;
        // One bad line rejects the whole text: an empty field name, a negative width, or a
        // visibility other than "0" or "1". An empty title is accepted.
        if (!width || parts[0].empty() || *width < 0 || (parts[3] != "0" && parts[3] != "1")) {
            return std::nullopt;
        }
        columns.push_back({parts[0], parts[1], *width, parts[3] == "1"});
    }
    return columns;
}

// Example: {"size", true} gives size=-1, and {"a,b", false} gives "a,b=0", with any inner double
// quote doubled.
std::string TGridLayouts::SortText(const TGridSort& sort) {
    const std::string entry = sort.index + "=" + (sort.descending ? "-1" : "0");
    if (!NeedsQuotes(entry)) {
        return entry;
    }
    return '"' + TTextUtilities::ReplaceAllText(entry, "\"", "\"\"") + '"';
}

// Inverse of SortText. Text that starts with a quote must also end with one, and every quote
// inside must be doubled, or the text is rejected; unquoted text is taken as it is.
std::optional<TGridSort> TGridLayouts::ParseSortText(std::string_view text) {
    std::string entry;
    if (!text.empty() && text.front() == '"') {
        // A lone quote character has size 1 and is rejected here, before substr is called on it.
        if (text.size() < 2 || text.back() != '"') {
            return std::nullopt;
        }
        const std::string_view inner = text.substr(1, text.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '"') {
                if (i + 1 >= inner.size() || inner[i + 1] != '"') {
                    return std::nullopt;
                }
                // Skips the second quote of a pair, so the pair yields one character.
                ++i;
            }
            entry += inner[i];
        }
    } else {
        entry = std::string(text);
    }
    // The last '=' splits the entry, so an index name that holds '=' survives: "a=b=-1" gives
    // index "a=b", descending.
    const std::size_t equals = entry.rfind('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view flag = std::string_view(entry).substr(equals + 1);
    if (flag != "-1" && flag != "0") {
        return std::nullopt;
    }
    return TGridSort{entry.substr(0, equals), flag == "-1"};
}

// Registry errors go to the exception handler rather than to the caller.
void TGridLayouts::StoreGridLayout(const std::string& gridName,
                                   const std::vector<TColumnLayout>& columns,
                                   const TGridSort& sort) {
    try {
        if (TTextUtilities::Trim(GridLayoutSet()).empty() || gridName.empty()) {
            return;
        }
        auto key = OpenGridKey(GridLayoutSet(), gridName);
        if (!key) {
            return;
        }
        key->WriteString("fields", FieldsText(columns));
        if (!TTextUtilities::Trim(sort.index).empty()) {
            key->WriteString("sort", SortText(sort));
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TGridLayouts::RestoreGridLayout(const std::string& gridName, const std::string& setName,
                                     std::vector<TColumnLayout>& columns, TGridSort& sort,
                                     TDataTable& table) {
    try {
        if (TTextUtilities::Trim(GridLayoutSet()).empty() || gridName.empty()) {
            return;
        }
        // The key is opened under the setName argument; the guard above tests the shared set name.
        auto key = OpenGridKey(setName, gridName);
        if (!key) {
            return;
        }
        // A missing "fields" value leaves the caller's columns as they are. An unreadable one
        // throws into the catch below, which reports it, and the columns stay too, because the
        // move happens only after a successful parse.
        if (key->ValueExists("fields")) {
            auto stored = ParseFieldsText(key->ReadString("fields"));
            if (!stored) {
                throw std::runtime_error("The stored columns of grid " + gridName +
                                         " cannot be read");
            }
            columns = std::move(*stored);
        }
        if (key->ValueExists("sort")) {
            const auto stored = ParseSortText(key->ReadString("sort"));
            // A stored sort is applied only when it parses, is non-empty and names a field the
            // table still has. The table's index is set before sort is assigned, so sort stays
            // unchanged if SetIndexFieldNames throws.
            if (stored && !stored->index.empty() && table.FindField(stored->index) >= 0) {
                table.SetIndexFieldNames(stored->index, stored->descending);
                sort = *stored;
            }
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TGridLayouts::ConfigureGrid(const std::string& gridName, const std::string& defaultSort,
                                 const std::string& setName, std::vector<TColumnLayout>& columns,
                                 TGridSort& sort, TDataTable& table) {
    try {
        // Resets first, so the restore starts from the table's own visible fields and no sort.
        columns = BuildDefaultColumns(table);
        sort = {};
        // An inactive table gets an empty index name instead of defaultSort.
        table.SetIndexFieldNames(table.Active() ? defaultSort : std::string());
        RestoreGridLayout(gridName, setName, columns, sort, table);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TGridLayouts::SortByColumn(TDataTable& table, TGridSort& sort, const std::string& field) {
    try {
        // An empty or unknown field name is ignored, and sort keeps its previous value.
        if (field.empty() || table.FindField(field) < 0) {
            return;
        }
        // The match ignores case: clicking "Size" after a sort by "size" flips the direction, and
        // any other field starts again ascending.
        const bool descending =
            TTextUtilities::SameText(sort.index, field) ? !sort.descending : false;
        table.SetIndexFieldNames(field, descending);
        sort = {field, descending};
        // Moves to the first row only when there is a row to move to.
        if (table.Active() && !table.IsEmpty()) {
            table.First();
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

// Removes the whole grids subkey, so every set and grid of the theme goes at once; a theme key
// that does not open leaves nothing to delete.
void TGridLayouts::DeleteThemeGridLayouts(const std::string& theme) {
    try {
        if (auto key =
                TRegistryKey::Open(Services().Registry(), TRootKey::CurrentUser,
                                   Services().SettingsPath() + "\\themes\\" + theme, false)) {
            key->DeleteSubkey("grids");
        }
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
