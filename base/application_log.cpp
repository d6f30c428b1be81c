/*
 * Keeps the run's log records in a table and saves it to a file when the run ends. AddEntry
 * numbers and stamps each record; LogRecord and TLogScope reach the installed log through the
 * services, and in command-line mode also show errors and warnings to the user. Failures inside
 * the log go to the failure handler, which may itself record into the log, so AddEntry guards
 * against being re-entered.
 */
#include "base/application_log.h"

#include "base/services.h"
#include "base/user_interface.h"
#include "model/data_packet.h"
#include "model/table_layouts.h"
#include "platform/file_paths.h"
#include "platform/process_info.h"
#include "platform/user_folders.h"
#include "values/text_utilities.h"

#include <cctype>
#include <fstream>

namespace driftscope {
namespace {

// Probes a folder by creating and then removing a small file; the stream is closed by its scope
// before the removal. A failed removal still counts as writable.
bool CanWriteIn(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / ".driftscope-write-test";
    {
        std::ofstream out(probe);
        if (!out) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
}

} // namespace

TApplicationLog::TApplicationLog(std::string_view title, std::filesystem::path folder,
                                 TFailureHandler onFailure)
    : table_("cdsLog"), onFailure_(onFailure), folder_(std::move(folder)) {
    try {
        std::error_code ec;
        // A missing previous log is not an error; the error code swallows it.
        std::filesystem::remove(RunLogFileName(), ec);
        TTableLayouts::DefineLogTable(table_);
    } catch (...) {
        Failed();
    }
    // Written even when setting up the table failed.
    AddEntry("Start: " + std::string(title));
}

std::filesystem::path TApplicationLog::DefaultFolder() {
    const std::filesystem::path program = TProcessInfo::ProgramFile();
    if (!program.empty() && CanWriteIn(program.parent_path())) {
        return program.parent_path();
    }
    std::filesystem::path state = TUserFolders::StateFolder() / "driftscope";
    std::error_code ec;
    std::filesystem::create_directories(state, ec);
    return state;
}

std::string TApplicationLog::TitleFromProgramFile(const std::filesystem::path& programFile) {
    std::string title = TFilePaths::ToText(programFile.stem());
    // Starts at index 1, so the first letter keeps its case: a stem REPORTER gives Reporter.
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

void TApplicationLog::AddEntry(std::string_view action, bool isError) {
    // A record asked for while one is being added, by the failure handler above all, is dropped.
    if (adding_) {
        return;
    }
    adding_ = true;
    // The number is taken before the append, so a record that fails still uses up its number.
    const int number = ++lastNumber_;
    try {
        table_.Append();
        table_.SetAsInteger(0, number);
        table_.SetAsDateTime(1, TDateTimeUtilities::Now());
        table_.SetAsInteger(2, static_cast<std::int32_t>(TProcessInfo::WorkingSetKB()));
        table_.SetAsString(3, action);
        table_.Post();
        // Counted only after the record was posted.
        if (isError) {
            errorFlag_ = true;
            ++errorCount_;
        }
    } catch (...) {
        table_.Cancel();
        // Still marked as adding, so the handler's own record cannot recurse into here.
        Failed();
    }
    adding_ = false;
}

std::filesystem::path TApplicationLog::RunLogFileName() const {
    return folder_ / (std::string(kProductName) + "Log.xml");
}

std::filesystem::path TApplicationLog::ErrorLogFileName() const {
    return folder_ / (std::string(kProductName) + "Error" + "Log_" +
                      TDateTimeUtilities::FloatToText(TDateTimeUtilities::Now()) + ".xml");
}

bool TApplicationLog::SaveRunLog() {
    try {
        TDataPacket::SaveToFile(table_, errorFlag_ ? ErrorLogFileName() : RunLogFileName());
        return true;
    } catch (...) {
        Failed();
        return false;
    }
}

bool TApplicationLog::SaveCopy(std::string_view fileName) {
    const std::string_view name = TTextUtilities::Trim(fileName);
    if (name.empty()) {
        return false;
    }
    try {
        const std::filesystem::path path = TFilePaths::ToPath(name);
        std::error_code ec;
        // An existing file that cannot be removed gives false without reaching the failure
        // handler.
        if (std::filesystem::exists(path, ec) && !std::filesystem::remove(path, ec)) {
            return false;
        }
        TDataPacket::SaveToFile(table_, path);
        return true;
    } catch (...) {
        Failed();
        return false;
    }
}

void LogRecord(std::string_view action, bool isError) {
    const TServices& services = Services();
    if (TApplicationLog* log = services.log) {
        log->AddEntry(action, isError);
    }
    // Without windows the log alone would know why a run failed.
    if ((isError || action.starts_with("WARNING: ")) && services.CommandLineMode() &&
        services.ui != nullptr) {
        services.ui->TellFailure(action);
    }
}

void TApplicationLog::Failed() const {
    if (onFailure_ != nullptr) {
        // The handler gets an empty context.
        onFailure_({});
    }
}

TLogScope::TLogScope(std::string action) : action_(std::move(action)) {
    LogRecord("Start: " + action_);
}

TLogScope::~TLogScope() {
    LogRecord("End: " + action_);
}

void TApplicationLog::Finish() {
    AddEntry("End: " + std::string(kProductName));
    // The save result is not used here; a failure has already gone to the handler.
    SaveRunLog();
}

} // namespace driftscope
