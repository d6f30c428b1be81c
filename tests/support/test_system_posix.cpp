/*
 * Implements the test system hooks with the POSIX environment calls and a check of the freedesktop
 * trash's files folder.
 */
#include "test_system.h"

#include <cstdlib>

namespace driftscope::test_support {

void SetProcessVariable(const char* name, const std::string& value) {
    // An overwrite flag of 1 replaces any existing value.
    setenv(name, value.c_str(), 1);
}

void UnsetProcessVariable(const char* name) {
    unsetenv(name);
}

bool InRecycleBin(const std::filesystem::path& dataHome, const std::string& fileName) {
    return std::filesystem::exists(dataHome / "Trash" / "files" / fileName);
}

} // namespace driftscope::test_support
