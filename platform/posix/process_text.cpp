/*
 * Parses Linux text sources into plain values: /proc/<pid>/maps lines, systemd unit files,
 * systemctl list-units output and /proc/modules. Each parser splits its input on newlines through
 * TTextUtilities, skips lines that do not fit, and keeps no state between calls.
 */
#include "platform/posix/process_text.h"

#include "values/text_utilities.h"

#include <algorithm>

namespace driftscope {

std::vector<std::string> TProcessText::ExecutableMappings(std::string_view maps) {
    std::vector<std::string> files;
    for (const std::string& line : TTextUtilities::Split(maps, '\n')) {
        // address perms offset dev inode path; the path may hold blanks.
        std::size_t pos = 0;
        // Takes the first five blank-separated fields; whatever follows, once trimmed, is the
        // path, so a path that holds blanks stays whole.
        std::string_view fields[5];
        std::string_view rest = line;
        for (auto& field : fields) {
            // On an all-blank rest, find_first_not_of gives npos; min clamps it to the size, so
            // substr yields an empty view instead of throwing.
            rest = rest.substr(std::min(rest.find_first_not_of(' '), rest.size()));
            pos = rest.find(' ');
            field = rest.substr(0, pos);
            rest = pos == std::string_view::npos ? std::string_view() : rest.substr(pos);
        }
        const std::string_view path = TTextUtilities::Trim(rest);
        // The perms field reads like r-xp, and its third character x marks the mapping executable.
        // Pseudo entries such as [vdso] and anonymous maps have no leading slash and are dropped.
        if (fields[1].size() < 3 || fields[1][2] != 'x' || path.empty() || path.front() != '/') {
            continue;
        }
        // Keeps only the first occurrence of each path, so the result follows the order of the
        // maps file.
        if (std::find(files.begin(), files.end(), path) == files.end()) {
            files.emplace_back(path);
        }
    }
    return files;
}

TServiceText::TUnitFile TServiceText::ParseUnit(std::string_view text) {
    TUnitFile unit;
    bool busName = false;
    bool execStart = false;
    std::string section;
    for (const std::string& raw : TTextUtilities::Split(text, '\n')) {
        const std::string_view line = TTextUtilities::Trim(raw);
        // In unit files, blank lines and lines that start with # or ; are comments.
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            section = std::string(line);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        const std::string_view key = TTextUtilities::Trim(line.substr(0, eq));
        std::string_view value = TTextUtilities::Trim(line.substr(eq + 1));
        // Only the first Description in [Unit] is kept; every other key counts only inside
        // [Service].
        if (section == "[Unit]" && key == "Description" && unit.description.empty()) {
            unit.description = std::string(value);
        } else if (section != "[Service]") {
            continue;
        } else if (key == "Type") {
            unit.type = std::string(value); // the last assignment holds
        } else if (key == "BusName") {
            busName = !value.empty();
        } else if (key == "ExecStart") {
            execStart = true;
            // Only the first ExecStart names the program; later ones only mark that a program
            // exists. For "-/usr/bin/foo --bar", stripping the prefix and cutting at the first
            // blank gives /usr/bin/foo.
            if (unit.program.empty()) {
                // Prefixes that change how the line is run: "-", "@", "+", "!", ":".
                while (!value.empty() &&
                       std::string_view("-@+!:").find(value.front()) != std::string_view::npos) {
                    value.remove_prefix(1);
                }
                unit.program = std::string(value.substr(0, value.find_first_of(" \t")));
            }
        }
    }
    // Without Type= systemd takes dbus for a unit with a bus name, oneshot for one without a
    // program, and simple otherwise.
    if (unit.type.empty()) {
        // Example: with no Type, no BusName and one ExecStart, the type is simple. A non-empty
        // BusName gives dbus even without an ExecStart.
        unit.type = busName ? "dbus" : execStart ? "simple" : "oneshot";
    }
    return unit;
}

std::vector<TServiceText::TUnitState> TServiceText::ParseListUnits(std::string_view text) {
    std::vector<TUnitState> units;
    for (const std::string& raw : TTextUtilities::Split(text, '\n')) {
        std::string_view rest = TTextUtilities::Trim(raw);
        std::string_view fields[4];
        for (auto& field : fields) {
            // Splits off four fields at blanks or tabs, trimming between them; what remains is the
            // description, which may hold blanks.
            const std::size_t gap = rest.find_first_of(" \t");
            field = rest.substr(0, gap);
            rest = gap == std::string_view::npos ? std::string_view()
                                                 : TTextUtilities::Trim(rest.substr(gap));
        }
        const std::string_view unit = fields[0];
        // Keeps only names longer than ".service", so "nginx.service" gives the name nginx; other
        // kinds of unit are skipped.
        if (unit.size() <= 8 || unit.substr(unit.size() - 8) != ".service") {
            continue;
        }
        TUnitState state;
        state.name = std::string(unit.substr(0, unit.size() - 8));
        state.description = std::string(rest);
        // A sub state of running wins. Otherwise the active state picks activating, deactivating
        // or reloading, and anything else, such as active with exited or inactive, gives 1.
        state.state = fields[3] == "running"        ? 4
                      : fields[2] == "activating"   ? 2
                      : fields[2] == "deactivating" ? 3
                      : fields[2] == "reloading"    ? 5
                                                    : 1;
        units.push_back(std::move(state));
    }
    return units;
}

std::vector<std::string> TServiceText::LoadedModules(std::string_view text) {
    std::vector<std::string> names;
    for (const std::string& line : TTextUtilities::Split(text, '\n')) {
        // The module name is the first blank-separated field of each line.
        const std::string name = line.substr(0, line.find(' '));
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace driftscope
