#pragma once

#include "actions/cleanup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace driftscope {

// How a quarantined browser object is kept. Either way the quarantine file has five lines:
// three comments (a title, the class id, the name), the server path as collected after a
// four-character comment marker (Delete reads it back), and the line that restores it.
enum class TQuarantineForm {
    // Windows: "REM " comments; the server is unregistered with regsvr32 and the last line
    // registers it again ("regsvr32 /s <path>"). Lines end with CR LF.
    WindowsBatch,
    // Linux: "### " comments; the object's registration keys are saved into a .reg file
    // beside the script and removed from the registry store; the last line imports that file
    // with driftscope-reg. Lines end with LF. Started as "/bin/sh <file>".
    ShellScript,
};

// The quarantine of browser helper objects and toolbars, and the quarantine window's logic.
class TQuarantine {
public:
    static TQuarantineForm NativeForm();
    static const char* Extension(TQuarantineForm form); // ".bat", ".sh"
    // Item name + "_" + class id + extension; class id characters other than letters,
    // digits and "{}-." are written "_XX" (hexadecimal).
    static std::string FileName(std::string_view itemName, std::string_view classId,
                                TQuarantineForm form);
    // The saved registration beside a shell script: the same name ending in ".reg".
    static std::string RegistrationFile(const std::string& scriptPath);
    // The file's five lines. Machine texts stay inert: comment lines carry no line break or
    // control character, and the restore line's paths are quoted for the script's language.
    // Throws when a path cannot be written safely (a batch path holding a double quote or a
    // control character).
    static std::string FileText(std::string_view classId, std::string_view name,
                                std::string_view location, std::string_view server,
                                const std::string& registrationFile, TQuarantineForm form);
    // The server path of a quarantine file: its fourth line from the fifth character on.
    static std::string ServerPath(std::string_view fileText, TQuarantineForm form);
    // The argument vector that runs a quarantine file.
    static std::vector<std::string> StartArguments(const std::string& file, TQuarantineForm form);

    // Runs "regsvr32 /u /s <path>" and waits: true on exit code 0; another code is reported
    // through the error handler and gives false; a program that cannot be started gives
    // false without a message.
    static bool UnregisterServer(const std::string& dllPath);

    // The Quarantine command on the selected rows of the Browser Helper Objects or Browser
    // Toolbars view; refreshes the item when it ran.
    static TCleanupOutcome QuarantineObjects(std::int32_t itemId, const TCleanupView& view,
                                             TQuarantineForm form = NativeForm());

    // The quarantine window: file names in the quarantine folder that begin with the prefix
    // and end with the form's extension, sorted by text.
    static std::vector<std::string> List(std::string_view prefix,
                                         TQuarantineForm form = NativeForm());
    // The label of a shown file: its path relative to the backups folder's parent.
    static std::string LabelText(const std::string& path);
    // Restore and Delete of the checked file names; false when nothing ran (not asked,
    // declined) or one failed. `started` is called once the user said Yes.
    static bool Restore(const std::vector<std::string>& fileNames,
                        TQuarantineForm form = NativeForm(),
                        const std::function<void()>& started = {});
    // The question Delete asks: the program files that exist are named, with the warning
    // that they are deleted at once and cannot be restored; without any, the quarantine
    // files are named.
    static std::string DeleteQuestion(const std::vector<std::string>& fileNames,
                                      TQuarantineForm form = NativeForm());
    static bool Delete(const std::vector<std::string>& fileNames,
                       TQuarantineForm form = NativeForm(),
                       const std::function<void()>& started = {});

    static constexpr const char* kHelperObjectsKey =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";
    static constexpr const char* kToolbarKey = "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
};

} // namespace driftscope
