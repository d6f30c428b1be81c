// Fills the settings store with values of any kind and content, taken from the input, and
// reads everything back the way the program does: the options, folders, theme colours and
// fonts, start-up selections, custom item definitions, grid layouts, fonts one at a time and
// the texts of the values themselves.
#include "app/custom_items.h"
#include "base/configuration.h"
#include "base/options.h"
#include "base/registry_values.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "fuzz_input.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "model/table_layouts.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_registry.h"
#include "platform/registry_key.h"
#include "reports/grid_layouts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace driftscope;

namespace {

constexpr TRootKey kUser = TRootKey::CurrentUser;
// This is the root of every slot: a slot's key is appended after a backslash, and an empty key
// stands for the root itself.
const std::string kRoot = "Software\\Driftscope";

// Every value the program reads back: its key under the settings root and its name.
std::vector<std::pair<std::string, std::string>> Slots() {
    // Pairs of (key under kRoot, value name); the first group sits directly under the root.
    std::vector<std::pair<std::string, std::string>> slots;
    for (const char* name :
         {"autoRefreshCurrent", "outputDelimiter", "runBaselineWizard", "showWelcome",
          "checkForUpdate", "webSearch", "loadBaselinesOnStartup", "iconsEnabled", "dateFormat",
          "baselineWizardDays", "theme", "navigationAlignmet", "showNavigation", "useRecycleBin"}) {
        slots.emplace_back("", name);
    }
    for (const char* name : {"baselines", "quarantine", "reports", "backups"}) {
        slots.emplace_back("folders", name);
    }
    // The colour and font slots share the one theme key "T", which is also where the fonts are
    // read back one by one further down.
    for (const TTheme::TColorSlot& slot : TTheme::ColorSlots()) {
        slots.emplace_back("themes\\T", slot.name);
    }
    for (const TTheme::TFontSlot& slot : TTheme::FontSlots()) {
        slots.emplace_back("themes\\T", slot.name);
    }
    for (const char* name : {"Processes", "Services", "Nobody"}) {
        slots.emplace_back("startup", name);
    }
    for (const char* name : {"1", "2", "8"}) {
        slots.emplace_back("messages", name);
    }
    // Both custom definitions get every value name, so a definition can hold any mix of kinds and
    // contents.
    for (const char* item : {"custom\\One", "custom\\Two"}) {
        for (const char* name : {"type", "folder", "folderContent", "fileFilter", "subFolders",
                                 "key", "subkeys", "values", "file", "startup"}) {
            slots.emplace_back(item, name);
        }
    }
    // The grid key is built from the set "Set" and the grid "dbGrid", the same names passed to
    // SetGridLayoutSet and RestoreGridLayout below.
    for (const char* name : {"fields", "sort"}) {
        slots.emplace_back("themes\\T\\grids\\Set\\dbGrid", name);
    }
    return slots;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and kept across runs; the list is never empty, so the modulo below cannot divide
    // by zero.
    static const auto slots = Slots();
    fuzz::TFuzzInput input(data, size);
    TFakeRegistry registry;
    // Each round consumes a slot byte, a kind byte and a text until the input runs out; e.g. a
    // kind byte of 0x0E picks kind 14 % 12 = 2.
    while (!input.Empty()) {
        const auto& [key, name] = slots[input.Byte() % slots.size()];
        // Any of twelve kind numbers, 0 to 11, whatever the bytes that follow; the content need
        // not suit the kind.
        const auto kind = static_cast<TRegKind>(input.Byte() % 12);
        const std::string bytes = input.Text();
        registry.WriteValue(kUser, key.empty() ? kRoot : kRoot + "\\" + key,
                            TRegValue{name, kind, {bytes.begin(), bytes.end()}});
    }
    TApplicationOptions options;
    THeadlessUserInterface ui;
    TFakeFileSystem files;
    const auto catalogue = TItemCatalogue::Current().CreateItems();
    TServices services;
    services.options = &options;
    services.registry = &registry;
    services.fileSystem = &files;
    services.ui = &ui;
    services.catalogue = catalogue.get();
    // Installs the services for this run; it is declared last so it is torn down before the
    // options, fakes and catalogue it points at.
    const TServicesScope scope(services);

    // Whatever was stored, loading must leave the wizard days within 1 to 365.
    TConfiguration::LoadSettings();
    if (options.baselineWizardDays < 1 || options.baselineWizardDays > 365) {
        std::abort();
    }
    for (const std::string& name : TCustomItems::DefinitionNames()) {
        // Only ERegistryError is expected here; any other exception escapes and ends the run as a
        // crash.
        try {
            TCustomItems::ReadCustomItem(name);
        } catch (const ERegistryError&) {
            // A value of the wrong kind: the caller reports it and keeps the definition.
        }
    }
    TDataTable folders("cdsFolders");
    TDataTable keys("cdsKeys");
    TDataTable ini("cdsIni");
    // Each summary table needs the layout for its kind before FillSummary fills it.
    TTableLayouts::DefineCustomSummaryTable(folders, TSummaryKind::Folder);
    TTableLayouts::DefineCustomSummaryTable(keys, TSummaryKind::Registry);
    TTableLayouts::DefineCustomSummaryTable(ini, TSummaryKind::Ini);
    TCustomItems::FillSummary(folders, keys, ini);
    for (const TTheme::TFontSlot& slot : TTheme::FontSlots()) {
        TRegistryValues::LoadFont(kUser, kRoot + "\\themes\\T", slot.name);
    }
    // The grid's stored columns and sort; what reads back writes back to the same.
    TDataTable table("cdsGrid");
    TTableLayouts::DefineIniTable(table);
    // The default columns are built from the opened table's fields, so the definition and the
    // opening come first.
    table.Open();
    TGridLayouts::SetGridLayoutSet("Set");
    std::vector<TColumnLayout> columns = TGridLayouts::BuildDefaultColumns(table);
    TGridSort sort;
    // Overlays whatever columns and sort are stored for this grid onto the defaults; the round
    // trip that follows must reproduce them exactly.
    TGridLayouts::RestoreGridLayout("dbGrid", "Set", columns, sort, table);
    const auto fields = TGridLayouts::ParseFieldsText(TGridLayouts::FieldsText(columns));
    const auto sortAgain = TGridLayouts::ParseSortText(TGridLayouts::SortText(sort));
    if (!fields || *fields != columns || !sortAgain || *sortAgain != sort) {
        std::abort();
    }
    for (const TRegValue& value :
         registry.EnumValues(kUser, kRoot + "\\themes\\T\\grids\\Set\\dbGrid").value) {
        const std::string text = value.AsString();
        if (const auto parsed = TGridLayouts::ParseFieldsText(text)) {
            if (TGridLayouts::ParseFieldsText(TGridLayouts::FieldsText(*parsed)) != parsed) {
                std::abort();
            }
        }
        if (const auto parsed = TGridLayouts::ParseSortText(text)) {
            if (TGridLayouts::ParseSortText(TGridLayouts::SortText(*parsed)) != parsed) {
                std::abort();
            }
        }
    }
    // The texts of every value, of whatever kind it is.
    for (const std::string& key : {std::string(), std::string("\\themes\\T"),
                                   std::string("\\custom\\One"), std::string("\\folders")}) {
        // Keys are appended with their leading backslash, and the empty one is the root. Each
        // conversion is called only for its effect, with the result discarded, so that every kind
        // and content is passed through all four.
        for (const TRegValue& value : registry.EnumValues(kUser, kRoot + key).value) {
            value.AsString();
            value.AsMultiString();
            value.AsDword();
            value.AsQword();
        }
    }
    return 0;
}
