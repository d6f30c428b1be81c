#pragma once

#include "base/user_interface.h"

#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

class TMessageDialog {
public:
    // Asks or tells the user; returns the button's result. In command-line mode, and for a
    // prompt the user switched off, the default result comes back at once. Choosing the
    // default of a numbered prompt stores whether it is shown next time.
    static int ShowMessageDialog(std::string_view text, TMsgKind kind, int buttons,
                                 int defaultResult, int promptNumber = 0,
                                 std::string_view helpTopic = {});
    // The stored "show this prompt" choice (true when absent or unreadable).
    static bool PromptEnabled(int promptNumber);
    static void SetPromptEnabled(int promptNumber, bool enabled);
};

// What the message window shows, decided without a window.
class TMessageLayout {
public:
    static constexpr int kClientWidth = 442;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kCommandBarHeight = 29;
    static constexpr int kBorder = 10;
    static constexpr int kCheckStripHeight = 25;

    static const char* HeaderText(TMsgKind kind);
    // The requested buttons' results from left to right (Yes, No, OK, Cancel); none asked
    // gives OK alone.
    static std::vector<int> ButtonResults(int buttons);
    // The client height for a text of `lines` wrapped lines: the lines, header, command bar
    // and borders (and the check-box strip), one fifth more, at most a third of the screen.
    static int ClientHeight(int lines, int lineHeight, bool checkStrip, int screenHeight);
};

} // namespace driftscope
