/*
 * Supplies the desktop entry points for a build without a window. These are a headless interface,
 * no splash and no handover, and interactive runs print a notice and exit with status 1.
 */
#include "app/entry.h"
#include "app/startup.h"

#include <cstdio>

namespace driftscope {

std::unique_ptr<IUserInterface> CreateInteractiveUserInterface(int&, char**) {
    return std::make_unique<THeadlessUserInterface>();
}

std::unique_ptr<IStartupSplash> CreateStartupSplash() {
    return nullptr;
}

void HandOverToRunningInstance() {}

int RunInteractive(IUserInterface&, TMainModel&) {
    std::fputs("Driftscope was built without its desktop interface.\n"
               "Run it with command-line arguments instead.\n",
               stderr);
    return 1;
}

} // namespace driftscope
