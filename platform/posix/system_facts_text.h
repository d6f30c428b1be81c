#pragma once

#include "platform/system_facts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// Pure text helpers behind the Linux facts, kept apart so they are tested with strings.
class TSystemFactsText {
public:
    // The PRETTY_NAME of os-release text (split at the first "=", quotes removed).
    static std::string PrettyNameFromOsRelease(std::string_view text);
    // "6.1.0-18-amd64" -> version "6.1", build "0".
    static void SplitKernelRelease(std::string_view release, std::string& version,
                                   std::string& build);
    // System Information's rows about Linux: the kernel release and build, the machine's
    // architecture and the desktop session ("GNOME (wayland)"; desktops listed with ":" are
    // joined with ", ").
    static std::vector<TNamedFact> LinuxDetails(std::string_view release, std::string_view build,
                                                std::string_view machine, std::string_view desktop,
                                                std::string_view sessionType);
    // "de_CH.UTF-8" -> "German (Switzerland)"; "C" and "POSIX" -> "English".
    static std::string LanguageDisplayName(std::string_view locale);
    // The folder user-dirs.dirs text gives for a key ("XDG_DESKTOP_DIR"), quotes removed and
    // "$HOME" replaced; none when the key is not there.
    static std::optional<std::string> UserDirFromText(std::string_view text, std::string_view key,
                                                      std::string_view home);
    // The first eight hex digits of a filesystem UUID as "XXXX - XXXX"; empty when fewer.
    static std::string SerialFromUuid(std::string_view uuid);

    struct TMount {
        std::string device;
        std::string mountPoint;
        std::string fileSystem;
    };
    // /proc/self/mounts text, octal escapes decoded, pseudo filesystems left out.
    static std::vector<TMount> ParseMounts(std::string_view text);
    static std::string DriveTypeOf(std::string_view fileSystem, bool removableDevice);
};

} // namespace driftscope
