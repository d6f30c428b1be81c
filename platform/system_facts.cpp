/*
 * Gives the Windows rows of the operating-system facts, each filled by one virtual call, so a
 * subclass only needs to supply those values.
 */
#include "platform/system_facts.h"

namespace driftscope {

std::vector<TNamedFact> ISystemFacts::OperatingSystemDetails() {
    return {{"Operating System Version", OperatingSystemVersion()},
            {"Operating System Build Number", BuildNumber()},
            {"Service Pack", ServicePack()},
            {"Windows Folder", WindowsFolder()},
            {"Windows System Folder", SystemFolder()}};
}

} // namespace driftscope
