#pragma once

#include "base/user_interface.h"

#include <memory>

namespace driftscope {

class IStartupSplash;
class TMainModel;

// The interactive face: built from ui/ with the GUI, from app/no_gui.cpp without it.
// The user interface is created first, so that start-up questions can be asked in it.
std::unique_ptr<IUserInterface> CreateInteractiveUserInterface(int& argc, char** argv);
// The splash window of an interactive start (none without the GUI).
std::unique_ptr<IStartupSplash> CreateStartupSplash();
// A second interactive start tells the running instance to come to the front.
void HandOverToRunningInstance();
// Runs the main window until it closes; returns the exit code.
int RunInteractive(IUserInterface& ui, TMainModel& model);

} // namespace driftscope
