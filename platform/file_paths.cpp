#include "platform/file_paths.h"

#include "platform/process_info.h"

namespace driftscope {

std::filesystem::path TFilePaths::ToPath(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string TFilePaths::ToText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void TFileCloser::operator()(std::FILE* file) const {
    if (file != nullptr) {
        std::fclose(file);
    }
}

std::filesystem::path CreateTemporaryFile(const std::filesystem::path& target,
                                          std::error_code& ec) {
    // The process id ends the name, as in the baselines' temporary files, so a clean-up can
    // tell a file of a run that ended; the number tells this process's writers apart.
    const std::string end = "." + std::to_string(TProcessInfo::CurrentProcessId()) + ".tmp";
    constexpr int kAttempts = 1000;
    for (int n = 1; n <= kAttempts; ++n) {
        std::filesystem::path candidate = target;
        candidate += "." + std::to_string(n) + end;
        switch (CreateNewFile(candidate, ec)) {
        case TClaim::Claimed:
            return candidate;
        case TClaim::Taken:
            continue;
        case TClaim::Failed:
            return {};
        }
    }
    ec = std::make_error_code(std::errc::file_exists);
    return {};
}

} // namespace driftscope
