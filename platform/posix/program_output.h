#pragma once

#include <string>
#include <vector>

namespace driftscope {

// The standard output of a program started from an argument vector (never a shell string);
// empty when it cannot run or ends with a failure.
std::string ProgramOutput(const std::vector<std::string>& arguments);

} // namespace driftscope
