#pragma once

#include "app/window_state.h"
#include "items/commands.h"

#include <QKeySequence>

#include <string>

namespace driftscope {

// One row of the main window's command table.
struct TCommandRow {
    TCommand command;
    const char* objectName; // the action's object name, which tests and saved layouts use
    const char* caption;    // "{title}" stands for the program's title
    QKeySequence shortcut;
    int icon;
    bool checkable;
    // The enabled-when rule; none: always enabled. A command without a handler is disabled.
    bool (*enabledWhen)(const TCommandContext&);
    // Where the command shows in menus; none: always.
    bool (*visibleWhen)(const TCommandContext&);
    // A caption that follows the window; none: the caption above.
    std::string (*captionWhen)(const TCommandContext&);
};

class TCommandTable {
public:
    static const TCommandRow& Row(TCommand command);
    // The caption with the program's title filled in.
    static std::string Caption(const TCommandRow& row, const std::string& title);
};

} // namespace driftscope
