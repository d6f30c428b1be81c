/*
 * Parses the text the Linux system facts are read from: os-release files, kernel release strings,
 * locale names, user-dirs.dirs, filesystem UUIDs and /proc/self/mounts, and names a drive type
 * from a filesystem name. Every function takes strings and returns values without touching files
 * or global state, so each can be run on sample text. Fixed tables at the top turn language and
 * territory codes into English names and list the filesystem types that ParseMounts drops.
 */
#include "platform/posix/system_facts_text.h"

#include "values/text_utilities.h"

#include <array>

namespace driftscope {
namespace {

// Pairs a code with its English name for Lookup.
struct TCodeName {
    const char* code;
    const char* name;
};

constexpr std::array<TCodeName, 30> kLanguages{{
    {"ar", "Arabic"},    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},
    {"da", "Danish"},    {"de", "German"},    {"el", "Greek"},      {"en", "English"},
    {"es", "Spanish"},   {"et", "Estonian"},  {"fi", "Finnish"},    {"fr", "French"},
    {"he", "Hebrew"},    {"hr", "Croatian"},  {"hu", "Hungarian"},  {"it", "Italian"},
    {"ja", "Japanese"},  {"ko", "Korean"},    {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"nb", "Norwegian"}, {"nl", "Dutch"},     {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},  {"ru", "Russian"},   {"sk", "Slovak"},     {"sv", "Swedish"},
    {"tr", "Turkish"},   {"zh", "Chinese"},
}};

constexpr std::array<TCodeName, 28> kTerritories{{
    {"AT", "Austria"},       {"AU", "Australia"},      {"BE", "Belgium"},
    {"BR", "Brazil"},        {"CA", "Canada"},         {"CH", "Switzerland"},
    {"CN", "China"},         {"CZ", "Czech Republic"}, {"DE", "Germany"},
    {"DK", "Denmark"},       {"ES", "Spain"},          {"FI", "Finland"},
    {"FR", "France"},        {"GB", "United Kingdom"}, {"IE", "Ireland"},
    {"IN", "India"},         {"IT", "Italy"},          {"JP", "Japan"},
    {"KR", "Korea"},         {"MX", "Mexico"},         {"NL", "Netherlands"},
    {"NO", "Norway"},        {"NZ", "New Zealand"},    {"PL", "Poland"},
    {"PT", "Portugal"},      {"RU", "Russia"},         {"SE", "Sweden"},
    {"US", "United States"},
}};

// Linear search of a code table; an unknown code comes back unchanged, e.g. "sr" gives "sr".
template <std::size_t N>
std::string Lookup(const std::array<TCodeName, N>& table, std::string_view code) {
    for (const TCodeName& e : table) {
        if (code == e.code) {
            return e.name;
        }
    }
    return std::string(code);
}

// Pseudo filesystems that hold no files of their own.
constexpr std::array<const char*, 21> kPseudo{
    "proc",    "sysfs",       "cgroup",   "cgroup2",    "devpts",   "mqueue",   "debugfs",
    "tracefs", "securityfs",  "pstore",   "bpf",        "configfs", "fusectl",  "hugetlbfs",
    "autofs",  "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",     "devtmpfs", "selinuxfs"};

// Decodes the kernel's three-digit octal escapes, e.g. "/mnt/my\040disk" becomes "/mnt/my disk"
// since 4*8+0 = 32, a blank; other characters are copied as is.
std::string DecodeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7') {
            const int v =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(v));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

} // namespace

std::string TSystemFactsText::PrettyNameFromOsRelease(std::string_view text) {
    for (const std::string& line : TTextUtilities::Split(text, '\n')) {
        const std::size_t eq = line.find('=');
        // Only the first PRETTY_NAME line counts; lines with no "=" or another key are skipped,
        // and the result is empty when none matches.
        if (eq == std::string::npos || TTextUtilities::Trim(line.substr(0, eq)) != "PRETTY_NAME") {
            continue;
        }
        std::string_view value = TTextUtilities::Trim(std::string_view(line).substr(eq + 1));
        // Quotes are removed only as a matching pair of either kind, so a value with a lone
        // opening quote is kept whole.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return {};
}

void TSystemFactsText::SplitKernelRelease(std::string_view release, std::string& version,
                                          std::string& build) {
    const auto parts = TTextUtilities::Split(release, '.');
    // Keeps only the leading digits of a part, so "0-18-amd64" gives "0" and a part that starts
    // with a letter gives empty.
    const auto digits = [](const std::string& s) {
        std::size_t n = 0;
        while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
            ++n;
        }
        return s.substr(0, n);
    };
    // With fewer than three parts the build is empty, e.g. "5.15" gives version "5.15" and no
    // build; with one part the version is just its digits.
    version = parts.size() >= 2 ? digits(parts[0]) + "." + digits(parts[1]) : digits(parts[0]);
    build = parts.size() >= 3 ? digits(parts[2]) : std::string();
}

std::vector<TNamedFact> TSystemFactsText::LinuxDetails(std::string_view release,
                                                       std::string_view build,
                                                       std::string_view machine,
                                                       std::string_view desktop,
                                                       std::string_view sessionType) {
    std::string session;
    // Each ':' becomes ", " and the session type is appended in parentheses, e.g. "ubuntu:GNOME"
    // and "wayland" give "ubuntu, GNOME (wayland)"; an empty desktop with "x11" gives "(x11)".
    for (const char c : desktop) {
        session += c == ':' ? std::string(", ") : std::string(1, c);
    }
    if (!sessionType.empty()) {
        session += (session.empty() ? "(" : " (") + std::string(sessionType) + ")";
    }
    // Always four rows in this order, even when their values are empty.
    return {{"Kernel", std::string(release)},
            {"Kernel Build", std::string(build)},
            {"Architecture", std::string(machine)},
            {"Desktop Session", session}};
}

std::string TSystemFactsText::LanguageDisplayName(std::string_view locale) {
    // Codeset and modifier (after '.' or '@') are ignored, e.g. "sr_RS@latin" has base "sr_RS";
    // neither code is in the tables, so the result is "sr (RS)".
    const std::size_t stop = locale.find_first_of(".@");
    const std::string_view base = locale.substr(0, stop);
    if (base.empty() || base == "C" || base == "POSIX") {
        return "English";
    }
    const std::size_t underscore = base.find('_');
    const std::string language = Lookup(kLanguages, base.substr(0, underscore));
    if (underscore == std::string_view::npos) {
        return language;
    }
    return language + " (" + Lookup(kTerritories, base.substr(underscore + 1)) + ")";
}

std::optional<std::string> TSystemFactsText::UserDirFromText(std::string_view text,
                                                             std::string_view key,
                                                             std::string_view home) {
    for (const std::string& line : TTextUtilities::Split(text, '\n')) {
        const std::size_t eq = line.find('=');
        // The first line whose trimmed key matches wins.
        if (eq == std::string::npos || TTextUtilities::Trim(line.substr(0, eq)) != key) {
            continue;
        }
        std::string value(TTextUtilities::Trim(std::string_view(line).substr(eq + 1)));
        // Unlike the os-release parser, only double quotes are stripped here.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // $HOME is replaced only at the start, e.g. "$HOME/Bilder" with home "/home/u" gives
        // "/home/u/Bilder"; a matching key with an empty value still returns an empty string
        // rather than none.
        if (value.rfind("$HOME", 0) == 0) {
            value = std::string(home) + value.substr(5);
        }
        return value;
    }
    return std::nullopt;
}

std::string TSystemFactsText::SerialFromUuid(std::string_view uuid) {
    std::string hex;
    for (const char c : uuid) {
        // Non-hex characters such as dashes are skipped; lower-case digits are shifted by 32 to
        // upper case.
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            hex.push_back(static_cast<char>(c >= 'a' ? c - 32 : c));
        }
        // Stops at the eighth digit, e.g. "d3f1e2a4-..." gives "D3F1 - E2A4".
        if (hex.size() == 8) {
            return hex.substr(0, 4) + " - " + hex.substr(4);
        }
    }
    return {};
}

std::vector<TSystemFactsText::TMount> TSystemFactsText::ParseMounts(std::string_view text) {
    std::vector<TMount> mounts;
    for (const std::string& line : TTextUtilities::Split(text, '\n')) {
        std::vector<std::string> fields;
        // Runs of blanks leave empty pieces, which are dropped so the fields stay in order:
        // device, mount point, filesystem type.
        for (std::string& f : TTextUtilities::Split(line, ' ')) {
            if (!f.empty()) {
                fields.push_back(std::move(f));
            }
        }
        // Lines with fewer than three fields, such as a trailing empty line, are skipped.
        if (fields.size() < 3) {
            continue;
        }
        bool pseudo = false;
        for (const char* p : kPseudo) {
            pseudo = pseudo || fields[2] == p;
        }
        if (!pseudo) {
            // Device and mount point are decoded; the filesystem type is kept raw.
            mounts.push_back({DecodeMountField(fields[0]), DecodeMountField(fields[1]), fields[2]});
        }
    }
    return mounts;
}

std::string TSystemFactsText::DriveTypeOf(std::string_view fs, bool removableDevice) {
    // Checks run in order: network filesystems, then optical, then memory-backed, so tmpfs is "RAM
    // Disk" whatever the removable flag; only the remaining filesystems fall back to that flag.
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs == "smbfs" ||
        fs == "9p" || fs == "afs" || fs == "ceph" || fs == "fuse.sshfs" || fs == "davfs") {
        return "Remote";
    }
    if (fs == "iso9660" || fs == "udf") {
        return "CD-ROM";
    }
    if (fs == "tmpfs" || fs == "ramfs") {
        return "RAM Disk";
    }
    return removableDevice ? "Removable" : "Fixed";
}

} // namespace driftscope
