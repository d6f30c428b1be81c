/*
 * Maps each system tool the program can open on Windows to three things: a caption, the commands
 * that open it, and a text naming the program or applet that serves it. Commands are argument
 * lists built by Cmd. Control-panel applets all open through the same rundll32 form. Some commands
 * carry a "%1" argument for a path or file.
 */
#include "platform/system_tools.h"

#include <utility>

namespace driftscope {
namespace {

// Sets only the argument list; every other command field keeps its default.
TToolCommand Cmd(std::vector<std::string> arguments) {
    TToolCommand c;
    c.arguments = std::move(arguments);
    return c;
}

} // namespace

TSystemToolChoice SystemToolChoice(TSystemTool tool) {
    // Builds the single rundll32 command that opens the control-panel applet named by applet.
    const auto control = [](const char* applet) {
        return std::vector<TToolCommand>{
            Cmd({"rundll32.exe", "shell32.dll,Control_RunDLL", applet})};
    };
    switch (tool) {
    case TSystemTool::Terminal:
        return {"Command Prompt",
                {[] {
                    // /k keeps the window open after the command runs; "cd /d" changes the drive
                    // as well as the folder.
                    TToolCommand c = Cmd({"cmd.exe", "/k", "cd", "/d", "%1"});
                    c.execute = {"/k"};
                    return c;
                }()},
                "cmd.exe"};
    case TSystemTool::FileManager:
        return {"Explore", {Cmd({"explorer.exe", "%1"})}, "explorer.exe"};
    case TSystemTool::TaskManager:
        return {"Task Manager", {Cmd({"taskmgr.exe"})}, "taskmgr.exe"};
    case TSystemTool::Services:
        return {"Services", {Cmd({"mmc.exe", "services.msc"})}, "mmc.exe"};
    case TSystemTool::SystemInformation:
        return {"System Information", {Cmd({"msinfo32.exe"})}, "msinfo32.exe"};
    case TSystemTool::SystemProperties:
        return {"System Properties", control("sysdm.cpl"), "sysdm.cpl"};
    case TSystemTool::AddRemovePrograms:
        return {"Add/Remove Programs", control("appwiz.cpl"), "appwiz.cpl"};
    case TSystemTool::InternetOptions:
        return {"Internet Properties", control("inetcpl.cpl"), "inetcpl.cpl"};
    case TSystemTool::DisplaySettings:
        return {"Display Settings", control("desk.cpl"), "desk.cpl"};
    case TSystemTool::RecycleBin:
        return {"Recycle Bin",
                {Cmd({"explorer.exe", "::{645FF040-5081-101B-9F08-00AA002F954E}"})},
                "explorer.exe"};
    case TSystemTool::TextEditor:
        return {"Open", {Cmd({"notepad.exe", "%1"})}, "notepad.exe"};
    case TSystemTool::RegistryEditor:
        return {"Registry Editor", {Cmd({"regedit.exe"})}, "regedit.exe"};
    case TSystemTool::WebBrowser:
        // A default command with no arguments; the third text names no program.
        return {"Help", {TToolCommand()}, "a web browser"};
    }
    // Reached only for a value outside the listed tools, and returns an empty choice.
    return {};
}

} // namespace driftscope
