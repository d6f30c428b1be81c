/*
 * Implements the test system hooks with the C runtime's environment call and the shell's recycle
 * bin query.
 */
#include "test_system.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

namespace driftscope::test_support {

void SetProcessVariable(const char* name, const std::string& value) {
    _putenv_s(name, value.c_str());
}

// An empty value removes the variable on Windows.
void UnsetProcessVariable(const char* name) {
    _putenv_s(name, "");
}

// Both arguments are ignored. The result is true only when the query succeeds and the bin holds at
// least one item, whichever file it is.
bool InRecycleBin(const std::filesystem::path&, const std::string&) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(SHQueryRecycleBinW(nullptr, &info)) && info.i64NumItems > 0;
}

} // namespace driftscope::test_support
