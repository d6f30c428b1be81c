#pragma once

#include "platform/launcher.h"

#include <functional>
#include <map>
#include <set>

namespace driftscope {

// A started program that ends after a number of questions with an exit code; `onEnd` runs
// when it ends (as what the program did before it closed).
class TFakeStartedProgram final : public IStartedProgram {
public:
    TFakeStartedProgram(int pollsUntilEnd, std::function<void()> onEnd, int& polls,
                        int exitCode = 0)
        : left_(pollsUntilEnd), onEnd_(std::move(onEnd)), polls_(polls), exitCode_(exitCode) {}
    bool HasEnded() override {
        ++polls_;
        if (left_ > 0 && --left_ == 0 && onEnd_) {
            onEnd_();
        }
        return left_ == 0;
    }
    int ExitCode() override { return exitCode_; }

private:
    int left_;
    std::function<void()> onEnd_;
    int& polls_;
    int exitCode_;
};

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
    // Started programs: what was started, how, and how they end.
    std::vector<std::vector<std::string>> started;
    bool startedMaximized = false;
    int pollsUntilEnd = 1;
    std::function<void()> onEnd;
    int polls = 0;   // questions asked of started programs
    int endCode = 0; // how started programs, openers and mail composers end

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
    TResult<std::unique_ptr<IStartedProgram>> Start(const std::vector<std::string>& arguments,
                                                    const std::string& workingFolder,
                                                    bool maximized) override {
        using R = TResult<std::unique_ptr<IStartedProgram>>;
        if (!arguments.empty() && missing.count(arguments[0]) != 0) {
            return R::Error(TStatus::NotFound, arguments[0] + ": not found");
        }
        if (!nextResult.Ok()) {
            return R::Error(nextResult.status, nextResult.message);
        }
        started.push_back(arguments);
        workingFolders.push_back(workingFolder);
        startedMaximized = maximized;
        R result;
        result.value = std::make_unique<TFakeStartedProgram>(pollsUntilEnd, onEnd, polls, endCode);
        return result;
    }
    bool IsInstalled(const std::string& program) override { return missing.count(program) == 0; }
    TError Open(const std::string& target) override {
        opened.push_back(target);
        return nextResult;
    }
    TStarted StartOpen(const std::string& target) override {
        opened.push_back(target);
        return Started();
    }
    TError ShowProperties(const std::string& path) override {
        properties.push_back(path);
        return nextResult;
    }
    TStarted ComposeMail(const TMailMessage& message) override {
        mails.push_back(message);
        return Started();
    }

private:
    // The preset failure, else a program that ends as preset.
    TStarted Started() {
        if (!nextResult.Ok()) {
            return TStarted::Error(nextResult.status, nextResult.message);
        }
        TStarted result;
        result.value = std::make_unique<TFakeStartedProgram>(pollsUntilEnd, onEnd, polls, endCode);
        return result;
    }
};

} // namespace driftscope
