#pragma once

#include "platform/launcher.h"

#include <map>
#include <set>

namespace driftscope {

// Records what would have been started; answers with preset results.
class TFakeLauncher final : public ILauncher {
public:
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> opened;
    std::vector<std::string> properties;
    std::vector<TMailMessage> mails;
    std::vector<std::string> workingFolders;
    TError nextResult;
    int exitCode = 0;
    // Programs that are not installed (Run answers NotFound) and the exit codes of others.
    std::set<std::string> missing;
    std::map<std::string, int> exitCodes;

    TResult<int> Run(const std::vector<std::string>& arguments, bool,
                     const std::string& workingFolder) override {
        if (!arguments.empty() && missing.count(arguments[0]) != 0) {
            return TResult<int>::Error(TStatus::NotFound, arguments[0] + ": not found");
        }
        runs.push_back(arguments);
        workingFolders.push_back(workingFolder);
        const auto code = arguments.empty() ? exitCodes.end() : exitCodes.find(arguments[0]);
        return {nextResult.status, code != exitCodes.end() ? code->second : exitCode,
                nextResult.message};
    }
    bool IsInstalled(const std::string& program) override { return missing.count(program) == 0; }
    TError Open(const std::string& target) override {
        opened.push_back(target);
        return nextResult;
    }
    TError ShowProperties(const std::string& path) override {
        properties.push_back(path);
        return nextResult;
    }
    TError ComposeMail(const TMailMessage& message) override {
        mails.push_back(message);
        return nextResult;
    }
};

} // namespace driftscope
