/*
 * Lists, for each system tool the program can open, a display title, the Linux commands that can
 * provide it and a hint naming the programs to install when none is present. Small builders
 * produce TToolCommand values: a plain command with an optional wait flag, one flagged to run
 * inside a terminal, and a terminal launcher that also carries the option introducing the command
 * it runs. Placeholders such as %1, %u and %p are left in the arguments as text. Nothing is
 * started and no state is kept; SystemToolChoice builds a new list on each call.
 */
#include "platform/system_tools.h"

#include <cstdlib>
#include <utility>

namespace driftscope {
namespace {

// Without the second argument, wait stays false.
TToolCommand Cmd(std::vector<std::string> arguments, bool wait = false) {
    TToolCommand c;
    c.arguments = std::move(arguments);
    c.wait = wait;
    return c;
}

TToolCommand InTerminal(std::vector<std::string> arguments) {
    TToolCommand c = Cmd(std::move(arguments));
    c.inTerminal = true;
    return c;
}

// execute holds the terminal's own option after which a command to run follows, e.g. "-e" for
// xterm or "--" for gnome-terminal.
TToolCommand Terminal(std::vector<std::string> arguments, std::vector<std::string> execute) {
    TToolCommand c = Cmd(std::move(arguments));
    c.execute = std::move(execute);
    return c;
}

// The user's terminal first ($TERMINAL), then the desktop's chosen one, then the common ones.
std::vector<TToolCommand> Terminals() {
    std::vector<TToolCommand> terminals;
    // A set but empty TERMINAL is ignored; a set one is given "-e" as its option.
    if (const char* own = std::getenv("TERMINAL"); own != nullptr && *own != '\0') {
        terminals.push_back(Terminal({own}, {"-e"}));
    }
    const std::vector<TToolCommand> common{
        Terminal({"x-terminal-emulator"}, {"-e"}),
        Terminal({"gnome-terminal", "--working-directory=%1"}, {"--"}),
        Terminal({"konsole", "--workdir", "%1"}, {"-e"}),
        Terminal({"xfce4-terminal", "--working-directory=%1"}, {"-x"}),
        Terminal({"mate-terminal", "--working-directory=%1"}, {"-x"}),
        Terminal({"xterm"}, {"-e"}),
    };
    // Appended after any $TERMINAL entry, so the user's own choice comes first in the list.
    terminals.insert(terminals.end(), common.begin(), common.end());
    return terminals;
}

} // namespace

TSystemToolChoice SystemToolChoice(TSystemTool tool) {
    switch (tool) {
    case TSystemTool::Terminal:
        return {"Command Prompt", Terminals(),
                "a terminal (xterm, gnome-terminal or konsole), or set TERMINAL"};
    case TSystemTool::FileManager:
        // The D-Bus call to the FileManager1 service comes first and is flagged to wait; xdg-open
        // follows it.
        return {
            "Explore",
            {Cmd({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                  "--type=method_call", "/org/freedesktop/FileManager1",
                  "org.freedesktop.FileManager1.ShowItems", "array:string:%u", "string:"},
                 true),
             Cmd({"xdg-open", "%1"})},
            "a file manager (nautilus, dolphin or thunar) and xdg-utils"};
    case TSystemTool::TaskManager:
        // Graphical monitors come before htop and top, which are flagged to run in a terminal.
        return {"Task Manager",
                {Cmd({"gnome-system-monitor"}), Cmd({"plasma-systemmonitor"}), Cmd({"ksysguard"}),
                 Cmd({"xfce4-taskmanager"}), Cmd({"mate-system-monitor"}), Cmd({"lxtask"}),
                 InTerminal({"htop"}), InTerminal({"top"})},
                "a system monitor (gnome-system-monitor, plasma-systemmonitor or htop)"};
    case TSystemTool::Services:
        // The only candidate is systemctl's list of all service units, flagged to run in a
        // terminal.
        return {"Services",
                {InTerminal({"systemctl", "list-units", "--type=service", "--all"})},
                "systemd and a terminal (xterm, gnome-terminal or konsole)"};
    case TSystemTool::SystemInformation:
        return {"System Information",
                {Cmd({"hardinfo"}), Cmd({"kinfocenter"}),
                 Cmd({"gnome-control-center", "info-overview"}), InTerminal({"inxi", "-F"})},
                "a system information program (hardinfo or kinfocenter)"};
    case TSystemTool::SystemProperties:
        return {"System Properties",
                {Cmd({"gnome-control-center"}), Cmd({"systemsettings"}),
                 Cmd({"xfce4-settings-manager"}), Cmd({"mate-control-center"})},
                "a settings centre (gnome-control-center or systemsettings)"};
    case TSystemTool::AddRemovePrograms:
        return {"Add/Remove Programs",
                {Cmd({"gnome-software"}), Cmd({"plasma-discover"}), Cmd({"synaptic-pkexec"}),
                 Cmd({"synaptic"})},
                "a software centre (gnome-software, plasma-discover or synaptic)"};
    case TSystemTool::InternetOptions:
        return {"Internet Properties",
                {Cmd({"gnome-control-center", "network"}),
                 Cmd({"systemsettings", "kcm_networkmanagement"}), Cmd({"nm-connection-editor"})},
                "the network settings (gnome-control-center or network-manager-gnome)"};
    case TSystemTool::DisplaySettings:
        return {"Display Settings",
                {Cmd({"gnome-control-center", "display"}), Cmd({"systemsettings", "kcm_kscreen"}),
                 Cmd({"xfce4-display-settings"}), Cmd({"arandr"})},
                "the display settings (gnome-control-center or arandr)"};
    case TSystemTool::RecycleBin:
        return {"Recycle Bin",
                {Cmd({"gio", "open", "trash:///"}, true), Cmd({"xdg-open", "trash:///"})},
                "a file manager with a trash view (nautilus, dolphin or thunar)"};
    case TSystemTool::TextEditor:
        return {"Open", {Cmd({"xdg-open", "%1"})}, "xdg-utils and a text editor"};
    case TSystemTool::RegistryEditor:
        // The %p-prefixed path comes before the bare program name.
        return {"Registry Editor",
                {Cmd({"%p/driftscope-regedit"}), Cmd({"driftscope-regedit"})},
                "driftscope-regedit (it comes with Driftscope)"};
    case TSystemTool::WebBrowser:
        return {"Help",
                {Cmd({"x-www-browser", "%1"}), Cmd({"xdg-open", "%1"})},
                "a web browser (firefox-esr or chromium) and xdg-utils"};
    }
    // Reached only for a value outside the enumerators handled above, giving an empty choice.
    return {};
}

} // namespace driftscope
