/*
 * Moves browser objects into quarantine and back. For each selected table row it writes a script
 * that can re-register the object, then unregisters the object; other calls later run, list or
 * delete those scripts. Where the path delimiter is a backslash, the script is a batch file that
 * reruns regsvr32 on the server file. Elsewhere it is a shell script that imports a saved .reg
 * file of the object's registration with driftscope-reg. QuarantineObjects drives QuarantineOne,
 * while Restore and Delete take file names such as List returns, relative to the quarantine folder
 * from the options. Steps the user starts ask for confirmation, and quarantine and restore refuse
 * while Internet Explorer runs.
 */
#include "actions/quarantine.h"

#include "actions/system_checks.h"
#include "base/exception_handler.h"
#include "base/file_utilities.h"
#include "base/message_dialog.h"
#include "base/options.h"
#include "base/services.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "platform/file_paths.h"
#include "platform/file_system.h"
#include "platform/launcher.h"
#include "platform/process_info.h"
#include "platform/registry.h"
#include "platform/registry_file.h"
#include "values/text_utilities.h"

#include <algorithm>
#include <stdexcept>

namespace driftscope {
namespace {

// Shown by QuarantineObjects and Restore, which stop before changing anything while an
// iexplore.exe process is found.
constexpr const char* kCloseBrowser =
    "Please close Internet Explorer before attempting to quarantine/restore a browser object.";
// SaveAndRemoveRegistration writes this header once and appends each exported key without its own
// header (WithoutHeader).
constexpr const char* kRegHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

bool Batch(TQuarantineForm form) {
    return form == TQuarantineForm::WindowsBatch;
}

bool IsControl(char c) {
    // The cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 text, from counting as
    // controls where char is signed.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

std::string Raw(const TDataTable& table, std::string_view field) {
    return TTextUtilities::RawText(table.AsString(field));
}

// Matches are replaced left to right without overlap, and the search resumes after each match, so
// inserted text is never searched again; e.g. Replace("a%b", "%", "%%") gives "a%%b".
std::string Replace(std::string_view text, std::string_view pattern, std::string_view by) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, from)) {
        out.append(text.substr(from, at - from)).append(by);
        from = at + pattern.size();
    }
    return out.append(text.substr(from));
}

// A comment line's text: control characters (line breaks among them) become blanks, so
// the text cannot end the comment. A batch file expands "%" even in comments and joins a
// line ending in "^" with the next one.
std::string CommentText(std::string_view text, TQuarantineForm form) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), IsControl, ' ');
    if (Batch(form)) {
        out = Replace(out, "%", "%%");
        // A location ending in "^" is written ending in "^ ", and ServerPath strips that blank
        // again.
        if (!out.empty() && out.back() == '^') {
            out += ' ';
        }
    }
    return out;
}

// A path as one word of the script's language.
std::string Quoted(std::string_view path, TQuarantineForm form) {
    if (!Batch(form)) {
        // Inside single quotes everything is literal except a quote, which closes the word, adds
        // an escaped quote and reopens it: it's becomes 'it'\''s'.
        return "'" + Replace(path, "'", "'\\''") + "'";
    }
    // A double quote or control character is refused rather than escaped. A percent sign is
    // doubled so the batch interpreter does not expand it.
    if (std::any_of(path.begin(), path.end(), [](char c) { return c == '"' || IsControl(c); })) {
        throw std::runtime_error("The path " + std::string(path) +
                                 " cannot be written into a batch file.");
    }
    return "\"" + Replace(path, "%", "%%") + "\"";
}

std::string QuarantineFolder() {
    // The trailing delimiter lets callers append a file name directly, as QuarantineOne, List,
    // Restore and Delete do.
    return IncludeTrailingDelimiter(
        Services().options != nullptr ? Services().options->folders.quarantine : std::string());
}

std::string ProgramFolder() {
    // Used as the working folder for the restore scripts Restore runs.
    return TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path());
}

// driftscope-reg beside the program, else the one on the search path.
std::string RegistryTool() {
    // The copy beside the program is preferred; otherwise the bare name is written, and the shell
    // looks it up on its search path when the script runs.
    const std::string beside =
        TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path() / "driftscope-reg");
    return Services().Files().FileExists(beside) ? beside : std::string("driftscope-reg");
}

void WriteText(const std::string& file, const std::string& text) {
    // The fflush result is checked as well as fwrite, so a write failing inside the buffer
    // surfaces here as an exception.
    const TFilePtr out = OpenCFile(TFilePaths::ToPath(file), "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
        std::fflush(out.get()) != 0) {
        throw std::runtime_error("Unable to write " + file);
    }
}

void Tell(const std::string& text, TMsgKind kind) {
    TMessageDialog::ShowMessageDialog(text, kind, mbOK, mrOk);
}

std::string WithoutHeader(const std::string& exported) {
    // Everything after the first CRLF CRLF, which is the export without its header; empty when the
    // export has no blank line.
    const std::size_t end = exported.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : exported.substr(end + 4);
}

// Saves the object's registration (its class key and its browser entry) into the .reg file
// and removes it from the registry in one batch. Only keys and values named by the class
// id are touched; an id that could name something else is refused.
bool SaveAndRemoveRegistration(std::int32_t itemId, const std::string& classId,
                               const std::string& registrationFile) {
    // A blank id would make the class key "CLSID\" itself, and a backslash would reach a different
    // key, so either is refused before anything is read.
    if (TTextUtilities::Trim(classId).empty() || classId.find('\\') != std::string::npos) {
        throw std::runtime_error("The class id '" + classId + "' names no registration key.");
    }
    IRegistry& registry = Services().Registry();
    std::string text = kRegHeader;
    std::vector<TRegChange> removal;
    // Each existing key is exported into `text` and queued for deletion. A missing key adds
    // nothing, while a read or export error throws before any removal.
    const auto saveKey = [&](TRootKey root, const std::string& path) {
        const TRegResult<bool> exists = registry.KeyExists(root, path);
        if (!exists.Ok()) {
            throw std::runtime_error("Unable to read " + path + ": " + exists.message);
        }
        if (!exists.value) {
            return;
        }
        const auto exported = TRegFile::ExportKey(registry, root, path, TRegFileFormat::Version5);
        if (!exported.Ok()) {
            throw std::runtime_error("Unable to save " + path + ": " + exported.message);
        }
        text += WithoutHeader(exported.value);
        removal.push_back({TRegChange::Op::DeleteKey, root, path, {}});
    };
    saveKey(TRootKey::ClassesRoot, "CLSID\\" + classId);
    const TItemDescriptor* item = TItemCatalogue::Current().FindById(itemId);
    // Items marked in the catalogue keep a value named by the class id under the toolbar key; the
    // others have a key of that name under the helper-objects key. A toolbar value that cannot be
    // read adds nothing.
    if (item != nullptr && item->quarantinesToolbarEntry) {
        const auto value =
            registry.ReadValue(TRootKey::LocalMachine, TQuarantine::kToolbarKey, classId);
        if (value.Ok()) {
            const auto exported =
                TRegFile::ExportValues(TRootKey::LocalMachine, TQuarantine::kToolbarKey,
                                       {value.value}, TRegFileFormat::Version5);
            if (!exported.Ok()) {
                throw std::runtime_error("Unable to save the toolbar entry " + classId + ": " +
                                         exported.message);
            }
            text += exported.value;
            TRegChange change{
                TRegChange::Op::DeleteValue, TRootKey::LocalMachine, TQuarantine::kToolbarKey, {}};
            change.value.name = classId;
            removal.push_back(change);
        }
    } else {
        saveKey(TRootKey::LocalMachine,
                std::string(TQuarantine::kHelperObjectsKey) + "\\" + classId);
    }
    // Nothing found means nothing could be restored, so no .reg file is written and the object
    // counts as failed.
    if (removal.empty()) {
        throw std::runtime_error("No registration of " + classId + " was found.");
    }
    // The .reg file is saved under ".new" before the removal. A failed removal deletes that
    // pending file and leaves any earlier .reg file in place; it is renamed over the earlier one
    // only after the removal succeeded.
    const std::string pending = registrationFile + ".new";
    TRegFile::SaveText(TFilePaths::ToPath(pending), text, TRegFileFormat::Version5);
    if (const TRegError e = registry.Apply(removal); !e.Ok()) {
        std::error_code ignored;
        std::filesystem::remove(TFilePaths::ToPath(pending), ignored);
        throw std::runtime_error("Unable to remove the registration of " + classId + ": " +
                                 e.message);
    }
    RenameReplacing(TFilePaths::ToPath(pending), TFilePaths::ToPath(registrationFile));
    return true;
}

// The quarantine file is written before the object is unregistered and put in place only
// after, so no object is unregistered without it and a failure leaves an earlier file alone.
bool QuarantineOne(std::int32_t itemId, const std::string& itemName, const std::string& classId,
                   const std::string& name, const std::string& location, const std::string& server,
                   TQuarantineForm form) {
    try {
        const std::string file =
            QuarantineFolder() + TQuarantine::FileName(itemName, classId, form);
        const std::string registration = TQuarantine::RegistrationFile(file);
        // The text is built before anything is written, so a path that Quoted refuses stops this
        // object with nothing changed.
        const std::string text =
            TQuarantine::FileText(classId, name, location, server, registration, form);
        if (!TFileUtilities::EnsureFolder(QuarantineFolder())) {
            throw std::runtime_error("Unable to create the quarantine folder " +
                                     QuarantineFolder());
        }
        const std::string pending = file + ".new";
        WriteText(pending, text);
        bool unregistered = false;
        // The batch form unregisters through regsvr32 /u; the shell form saves and deletes the
        // registry entries itself. Both failure paths, an exception or false, remove the pending
        // script, so no script is put in place for an object still registered.
        try {
            unregistered = Batch(form) ? TQuarantine::UnregisterServer(server)
                                       : SaveAndRemoveRegistration(itemId, classId, registration);
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove(TFilePaths::ToPath(pending), ignored);
            throw;
        }
        if (!unregistered) {
            std::error_code ignored;
            std::filesystem::remove(TFilePaths::ToPath(pending), ignored);
            return false;
        }
        // In the shell form the .reg file is already in place by the time the script is renamed.
        RenameReplacing(TFilePaths::ToPath(pending), TFilePaths::ToPath(file));
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace

TQuarantineForm TQuarantine::NativeForm() {
    // A backslash path delimiter selects the batch form; any other selects the shell form.
    return PathDelimiter() == '\\' ? TQuarantineForm::WindowsBatch : TQuarantineForm::ShellScript;
}

const char* TQuarantine::Extension(TQuarantineForm form) {
    return Batch(form) ? ".bat" : ".sh";
}

std::string TQuarantine::FileName(std::string_view itemName, std::string_view classId,
                                  TQuarantineForm form) {
    // Letters, digits and "{}-." (a class id's own) stay; every other byte is written "_XX"
    // in hexadecimal, so no id leaves the folder or means something to a command interpreter,
    // and two ids never share a file.
    std::string id;
    for (const char c : classId) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (alphanumeric || c == '{' || c == '}' || c == '-' || c == '.') {
            id += c;
        } else {
            constexpr const char* kHex = "0123456789ABCDEF";
            id += '_';
            id += kHex[byte >> 4];
            id += kHex[byte & 0x0F];
        }
    }
    // Only the id is encoded; the item name is used as given.
    return std::string(itemName) + "_" + id + Extension(form);
}

std::string TQuarantine::RegistrationFile(const std::string& scriptPath) {
    std::filesystem::path path = TFilePaths::ToPath(scriptPath);
    // Only the extension changes: "BHO_{X}.sh" gives "BHO_{X}.reg", and a .bat path likewise gives
    // .reg.
    path.replace_extension(".reg");
    return TFilePaths::ToText(path);
}

std::string TQuarantine::FileText(std::string_view classId, std::string_view name,
                                  std::string_view location, std::string_view server,
                                  const std::string& registrationFile, TQuarantineForm form) {
    // Both markers are four characters long, which ServerPath relies on when it strips them.
    const std::string marker = Batch(form) ? "REM " : "### ";
    const std::string end = Batch(form) ? "\r\n" : "\n";
    std::string text = marker + "Quarantined Browser Object" + end;
    // After the header come the id, name and location comments; ServerPath later reads the
    // location back from the fourth line.
    for (const std::string_view comment : {classId, name, location}) {
        text += marker + CommentText(comment, form) + end;
    }
    if (Batch(form)) {
        // The batch form re-registers the server file; the shell form imports the saved
        // registration with the registry tool.
        text += "regsvr32 /s " + Quoted(server, form) + end;
    } else {
        text += Quoted(RegistryTool(), form) + " import " + Quoted(registrationFile, form) + end;
    }
    return text;
}

std::string TQuarantine::ServerPath(std::string_view fileText, TQuarantineForm form) {
    // The text is split on '\n' only, so a batch file's CRLF leaves a '\r', which is removed
    // below.
    const std::vector<std::string> lines = TTextUtilities::Split(fileText, '\n');
    if (lines.size() < 4) {
        return {};
    }
    // The fourth line is FileText's location comment. The code drops the four-character marker
    // and, for batch, the blank added after a trailing "^" and the doubled percent signs; e.g.
    // "REM C:\50%%\x.dll" gives "C:\50%\x.dll". Control characters that CommentText turned into
    // blanks stay blanks.
    std::string line = lines[3];
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // A line holding only the marker, or less, gives empty text.
    if (line.size() <= 4) {
        return {};
    }
    line.erase(0, 4);
    if (Batch(form)) {
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "^ ") == 0) {
            line.pop_back();
        }
        line = Replace(line, "%%", "%");
    }
    return line;
}

std::vector<std::string> TQuarantine::StartArguments(const std::string& file,
                                                     TQuarantineForm form) {
    if (Batch(form)) {
        // A batch file is started directly; a shell script is handed to /bin/sh, so it need not be
        // executable itself.
        return {file};
    }
    return {"/bin/sh", file};
}

bool TQuarantine::UnregisterServer(const std::string& dllPath) {
    // Waits for regsvr32 /u /s from the program's folder. A non-zero exit code is reported through
    // the handler and gives false; a missing launcher, or a start that fails, gives false without
    // a report.
    try {
        if (Services().launcher == nullptr) {
            return false;
        }
        const TResult<int> result =
            Services().launcher->Run({"regsvr32", "/u", "/s", dllPath}, true,
                                     TFilePaths::ToText(TProcessInfo::ProgramFile().parent_path()));
        if (!result.Ok()) {
            return false; // not started
        }
        if (result.value != 0) {
            throw std::runtime_error("regsvr32 /u " + dllPath + " ended with code " +
                                     std::to_string(result.value));
        }
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

TCleanupOutcome TQuarantine::QuarantineObjects(std::int32_t itemId, const TCleanupView& view,
                                               TQuarantineForm form) {
    try {
        // With no rows or no selection there is nothing to act on: NotRun without any message.
        if (view.table == nullptr || view.table->IsEmpty() || view.selected.empty()) {
            return TCleanupOutcome::NotRun;
        }
        if (TSystemChecks::IsInternetExplorerRunning()) {
            Tell(kCloseBrowser, TMsgKind::Warning);
            return TCleanupOutcome::NotRun;
        }
        if (TMessageDialog::ShowMessageDialog("Quarantine selected browser object(s)?",
                                              TMsgKind::Confirmation, mbYes | mbNo,
                                              mrYes) != mrYes) {
            return TCleanupOutcome::NotRun;
        }
        const std::string itemName =
            Services().catalogue != nullptr ? Services().catalogue->NameOfId(itemId) : "";
        TDataTable& table = *view.table;
        // Bookmarks no longer found are skipped. QuarantineOne reports its own errors and answers
        // false, so a failed object gets a warning and the loop goes on.
        for (const TBookmark bookmark : view.selected) {
            if (!table.GotoBookmark(bookmark)) {
                continue;
            }
            const std::string classId = Raw(table, "uniqueIdentifier");
            const std::string name = Raw(table, "name");
            const std::string location = Raw(table, "location");
            // The message names the object by its shown name, or by its shown id when the raw name
            // is blank.
            const std::string shown = TTextUtilities::Trim(name).empty()
                                          ? table.AsString("uniqueIdentifier")
                                          : table.AsString("name");
            const std::string server = TFileUtilities::CanonicalPath(location);
            if (QuarantineOne(itemId, itemName, classId, name, location, server, form)) {
                Tell("Browser object '" + shown + "' has been successfully quarantined.",
                     TMsgKind::Information);
            } else {
                // When CanonicalPath gives nothing, the warning falls back to the location as the
                // table shows it.
                Tell("Unable to unregister browser object server dll '" +
                         (server.empty() ? table.AsString("location") : server) + "'.",
                     TMsgKind::Warning);
            }
        }
        if (view.refresh) {
            view.refresh();
        }
        // Completed even when every object failed; only an exception outside QuarantineOne gives
        // Aborted.
        return TCleanupOutcome::Completed;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return TCleanupOutcome::Aborted;
    }
}

std::vector<std::string> TQuarantine::List(std::string_view prefix, TQuarantineForm form) {
    std::vector<std::string> names;
    try {
        // An empty prefix lists nothing rather than every script in the folder.
        if (prefix.empty()) {
            return names;
        }
        const std::string folder = QuarantineFolder();
        if (!Services().Files().FolderExists(folder)) {
            return names;
        }
        const auto listing = Services().Files().ListFolder(folder, false);
        if (!listing.Ok()) {
            throw std::runtime_error("Unable to read " + folder + ": " + listing.message);
        }
        const std::string_view extension = Extension(form);
        for (const TFileEntry& entry : listing.value) {
            const std::string_view n = entry.name;
            // Folders are skipped; prefix and extension match case-insensitively. E.g. prefix
            // "BHO" with ".sh" keeps "bho_{x}.SH", but not "BHO_{x}.bat" or "BHO_{x}.reg".
            if (!entry.isFolder && n.size() >= prefix.size() + extension.size() &&
                TTextUtilities::SameText(n.substr(0, prefix.size()), prefix) &&
                TTextUtilities::SameText(n.substr(n.size() - extension.size()), extension)) {
                names.push_back(entry.name);
            }
        }
        // A case-insensitive order; stable, so names differing only in case keep the folder's
        // listing order.
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) {
                             return TTextUtilities::CompareText(a, b) < 0;
                         });
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
    return names;
}

std::string TQuarantine::LabelText(const std::string& path) {
    const std::string backups =
        Services().options != nullptr ? Services().options->folders.backups : std::string();
    const std::filesystem::path relative =
        TFilePaths::ToPath(path).lexically_relative(TFilePaths::ToPath(backups).parent_path());
    return relative.empty() ? path : TFilePaths::ToText(relative);
}

bool TQuarantine::Restore(const std::vector<std::string>& fileNames, TQuarantineForm form,
                          const std::function<void()>& started) {
    try {
        if (fileNames.empty()) {
            return false;
        }
        if (TSystemChecks::IsInternetExplorerRunning()) {
            Tell(kCloseBrowser, TMsgKind::Warning);
            return false;
        }
        if (TMessageDialog::ShowMessageDialog("Restore selected quarantined browser object(s)?",
                                              TMsgKind::Confirmation, mbYes | mbNo,
                                              mrYes) != mrYes) {
            return false;
        }
        // Called after the user confirmed and before the first script runs.
        if (started) {
            started();
        }
        if (Services().launcher == nullptr) {
            throw std::logic_error("no launcher installed");
        }
        // Scripts run one at a time, each awaited. The first that cannot start or ends with a
        // non-zero code throws, leaving it and every later file in the folder.
        for (const std::string& name : fileNames) {
            const std::string file = QuarantineFolder() + name;
            const TResult<int> run =
                Services().launcher->Run(StartArguments(file, form), true, ProgramFolder());
            // A file that did not run restored nothing: it stays, so the object can still be
            // restored.
            if (!run.Ok()) {
                throw std::runtime_error("Unable to start " + file + ": " + run.message);
            }
            if (run.value != 0) {
                throw std::runtime_error(file + " ended with code " + std::to_string(run.value) +
                                         "; the browser object was not restored.");
            }
            // A script is removed only after it ran successfully; one that cannot be removed gives
            // a warning without stopping the loop.
            if (!TFileUtilities::RemoveFile(file, true)) {
                Tell("Unable to delete file " + file + ".", TMsgKind::Warning);
            }
            const std::string registration = RegistrationFile(file);
            // The shell form also removes its .reg file; the batch form writes none.
            if (!Batch(form) && Services().Files().FileExists(registration) &&
                !TFileUtilities::RemoveFile(registration, true)) {
                Tell("Unable to delete file " + registration + ".", TMsgKind::Warning);
            }
        }
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

std::string TQuarantine::DeleteQuestion(const std::vector<std::string>& fileNames,
                                        TQuarantineForm form) {
    IFileSystem& files = Services().Files();
    std::vector<std::string> servers;
    // Only server paths that still exist count; an unreadable script or a blank location adds
    // nothing.
    for (const std::string& name : fileNames) {
        const TResult<std::string> text = files.ReadFile(QuarantineFolder() + name);
        const std::string server = text.Ok() ? ServerPath(text.value, form) : std::string();
        if (!server.empty() && files.FileExists(server)) {
            servers.push_back(server);
        }
    }
    // A long selection names the first few files and counts the others.
    constexpr std::size_t kNamed = 10;
    const auto list = [](const std::vector<std::string>& names) {
        std::string text;
        for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
            text += "\r\n" + names[i];
        }
        // E.g. 13 names list the first 10, then "... and 3 more".
        if (names.size() > kNamed) {
            text += "\r\n... and " + std::to_string(names.size() - kNamed) + " more";
        }
        return text;
    };
    // When no program file would be deleted, the question is about the quarantine files alone.
    if (servers.empty()) {
        return (fileNames.size() == 1 ? std::string("Delete this quarantine file?\r\n")
                                      : "Delete these " + std::to_string(fileNames.size()) +
                                            " quarantine files?\r\n") +
               list(fileNames) + "\r\n\r\nThe browser object" +
               (fileNames.size() == 1 ? " " : "s ") + "can then no longer be restored.";
    }
    return (servers.size() == 1 ? std::string("Delete this program file for good?\r\n")
                                : "Delete these " + std::to_string(servers.size()) +
                                      " program files for good?\r\n") +
           list(servers) +
           (servers.size() == 1
                ? "\r\n\r\nIt is deleted at once, not moved to the recycle bin, and cannot be "
                  "restored."
                : "\r\n\r\nThey are deleted at once, not moved to the recycle bin, and cannot "
                  "be restored.") +
           " The quarantine files of the selected objects go as well.";
}

bool TQuarantine::Delete(const std::vector<std::string>& fileNames, TQuarantineForm form,
                         const std::function<void()>& started) {
    try {
        if (fileNames.empty()) {
            return false;
        }
        // The question is computed from the files at this moment, so it names the program files
        // that will really be deleted.
        if (TMessageDialog::ShowMessageDialog(DeleteQuestion(fileNames, form),
                                              TMsgKind::Confirmation, mbYes | mbNo,
                                              mrYes) != mrYes) {
            return false;
        }
        if (started) {
            started();
        }
        IFileSystem& files = Services().Files();
        for (const std::string& name : fileNames) {
            const std::string file = QuarantineFolder() + name;
            const TResult<std::string> text = files.ReadFile(file);
            const std::string server = text.Ok() ? ServerPath(text.value, form) : std::string();
            // The server file goes first. If it cannot be deleted, a warning is shown and Delete
            // answers false, leaving this script and every later one untouched.
            if (!server.empty() && files.FileExists(server) &&
                !TFileUtilities::RemoveFile(server, false)) {
                Tell("Unable to delete file " + server + ".", TMsgKind::Warning);
                return false;
            }
            // The script and its .reg file are removed without checking the result.
            if (files.FileExists(file)) {
                TFileUtilities::RemoveFile(file, false);
            }
            const std::string registration = RegistrationFile(file);
            if (!Batch(form) && files.FileExists(registration)) {
                TFileUtilities::RemoveFile(registration, false);
            }
        }
        return true;
    } catch (...) {
        TExceptionHandler::HandleCurrent();
        return false;
    }
}

} // namespace driftscope
