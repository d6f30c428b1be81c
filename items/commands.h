#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace driftscope {

// The main window's commands. The window's command table gives each its caption, shortcut,
// picture and enabled-when rule; menus and option bars name commands by these values.
enum class TCommand : std::uint8_t {
    // File, Edit and View
    Export,
    CloseReport,
    Exit,
    CopyCurrentView,
    CopyBaselineView,
    CopyAllViews,
    CopyToClipboard,
    Refresh,
    RefreshAll,
    NavigationTree,
    NavigationTabs,
    Toolbar,
    ToolbarCaptions,
    CustomItemsSummary,
    Log,
    // Tools
    CreateBaseline,
    DeleteBaseline,
    DeleteBaselines,
    DeleteAllBaselines,
    EmailBaseline,
    CompareBaseline,
    CreateCustomItem,
    DeleteCustomItem,
    BaselineWizard,
    RefreshWizard,
    ComparisonWizard,
    ExportWizard,
    CheckForUpdate,
    Options,
    // Help
    Help,
    HomePage,
    SendFeedback,
    About,
    // The navigation pane
    SelectAll,
    ExpandAll,
    CollapseAll,
    AlignLeft,
    AlignRight,
    // The item views' shared commands
    Explore,
    CommandPrompt,
    Properties,
    Open,
    RegistryEditor,
    TaskManager,
    Services,
    SystemInformation,
    SystemProperties,
    AddRemovePrograms,
    InternetProperties,
    WebSearch,
    InvertSelection,
    // Clean-up and quarantine
    DeleteEntries,
    Backup,
    SelectNonexistent,
    Quarantine,
    ViewQuarantine,
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommand::ViewQuarantine) + 1;

// An entry of a menu: a command, or none for a separator.
using TMenuEntry = std::optional<TCommand>;
inline constexpr TMenuEntry kSeparator{};

} // namespace driftscope
