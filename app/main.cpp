/*
 * Runs one start of the program through TStartup: a code from Begin ends the run at once, and
 * otherwise the command line or the main window does the work. Finish is called on both paths
 * before the code becomes the exit status.
 */
#include "app/command_line.h"
#include "app/entry.h"
#include "app/startup.h"
#include "platform/process_info.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace driftscope;
    try {
        TStartup startup(argc, argv, &CreateInteractiveUserInterface);
        startup.SetInteractiveParts(&CreateStartupSplash, &HandOverToRunningInstance);
        if (const auto exitCode = startup.Begin()) {
            startup.Finish();
            return TProcessInfo::ExitStatus(*exitCode);
        }
        const int code =
            startup.CommandLineMode()
                ? TCommandLine::ProcessCommandLine(startup.Model(), startup.Arguments())
                : RunInteractive(startup.UserInterface(), startup.Model());
        startup.Finish();
        return TProcessInfo::ExitStatus(code);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Driftscope: %s\n", e.what());
        return TProcessInfo::ExitStatus(TCommandLine::kFailedRun);
    }
}
