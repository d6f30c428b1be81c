#pragma once

#include <filesystem>
#include <string>

// What the tests do differently on each system they run on.
namespace driftscope::test_support {

// Sets or removes a variable of this process's environment.
void SetProcessVariable(const char* name, const std::string& value);
void UnsetProcessVariable(const char* name);

// Whether a deleted file went to the recycle bin: on Linux the freedesktop trash below the
// data folder `dataHome`; Windows tells only whether its recycle bin holds anything.
bool InRecycleBin(const std::filesystem::path& dataHome, const std::string& fileName);

} // namespace driftscope::test_support
