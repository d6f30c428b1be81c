#include "platform/file_paths.h"

namespace driftscope {

// File names are bytes here; the path holds the UTF-8 text as it is.
TFilePtr OpenCFile(const std::filesystem::path& path, const char* mode) {
    return TFilePtr(std::fopen(path.c_str(), mode));
}

} // namespace driftscope
