#pragma once

#include <string>
#include <vector>

namespace driftscope {

// The system programs the launch manager starts.
enum class TSystemTool {
    Terminal,    // a command prompt in a folder
    FileManager, // a folder shown, its item selected
    TaskManager,
    Services,
    SystemInformation,
    SystemProperties,
    AddRemovePrograms,
    InternetOptions,
    DisplaySettings,
    RecycleBin,
    TextEditor, // the hosts file
    RegistryEditor,
    WebBrowser, // a page address, its anchor kept
};

// One way to start a tool, as an argument vector (empty: the argument is opened with the
// desktop's program for it). "%1" in an argument stands for the
// tool's argument (a folder, a file address). A waited command that ends with a non-zero
// code counts as unavailable, as does a program that is not installed.
struct TToolCommand {
    std::vector<std::string> arguments;
    bool wait = false;
    // Started in a terminal (one of the Terminal tool's commands, then "-e" and these
    // arguments).
    bool inTerminal = false;
    // Terminal commands: the arguments after which a terminal runs a program ("-e").
    std::vector<std::string> execute;
};

// The commands that stand for a tool on this system, tried in order, and what to install
// when none of them is there.
struct TSystemToolChoice {
    std::string caption; // "Task Manager"
    std::vector<TToolCommand> commands;
    std::string toInstall;
};

TSystemToolChoice SystemToolChoice(TSystemTool tool);

} // namespace driftscope
