#pragma once

#include "app/main_model.h"
#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "model/item.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/launcher.h"
#include "platform/network.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/system_facts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace driftscope {

class TProgress;

// The window shown while the program comes up: the step or item being loaded with its
// icon, the share of items done, and a progress window of its own for the collections.
class IStartupSplash {
public:
    virtual ~IStartupSplash() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void ShowItem(int iconIndex) = 0;
    virtual void SetMaximum(int count) = 0;
    virtual void Step() = 0;
    virtual TProgress* Progress() = 0;
};

// How the program comes up: the log first, then the options and the catalogue, the
// settings store, the mode, the administrator question, the main model and the working
// folders. The mode's own work follows (the main window, or the command line).
class TStartup {
public:
    // A factory for the interactive user interface, called only in interactive mode.
    using TInterfaceFactory = std::unique_ptr<IUserInterface> (*)(int&, char**);
    // The splash window, made once the interactive interface exists.
    using TSplashFactory = std::unique_ptr<IStartupSplash> (*)();
    // Tells the running instance to come to the front.
    using THandOver = void (*)();

    TStartup(int argc, char** argv, TInterfaceFactory interactiveInterface);
    ~TStartup();
    TStartup(const TStartup&) = delete;
    TStartup& operator=(const TStartup&) = delete;

    // The interactive start's splash window and the hand-over to a running instance.
    void SetInteractiveParts(TSplashFactory splash, THandOver handOver) {
        splashFactory_ = splash;
        handOver_ = handOver;
    }
    // Runs the start-up steps; an exit code means the run ends here. An interactive start
    // ends with the items marked for start-up collected (and their latest baselines loaded
    // when the option asks).
    std::optional<int> Begin();
    bool CommandLineMode() const { return options_.commandLineMode; }
    IUserInterface& UserInterface() { return *ui_; }
    TMainModel& Model() { return *model_; }
    const std::vector<std::string>& Arguments() const { return arguments_; }
    // The last record, and the log saved.
    void Finish();

    // The single-instance test of an interactive start: takes the one-instance lock into
    // `lock`; when another instance holds it, has that instance shown maximised
    // (`showRunning`) and answers true.
    static bool FindRunningInstance(std::unique_ptr<TInstanceLock>& lock,
                                    const std::function<void()>& showRunning);

    // The word on the user's rights: with `limits` (what stays incomplete, where the system
    // can say) a notice; otherwise, without administrator rights, the question whether to go
    // on. Both can be switched off. False when the user chose to end.
    static bool ConfirmRights(bool administrator, const std::string& limits);
    static constexpr int kRightsPrompt = 7;
    static constexpr const char* kNotAdministratorText =
        "You are not recognized as an administrator of this computer.  It is recommended "
        "that you use this application when logged on as an administrator.  Do you wish to "
        "proceed?";

private:
    void SplashText(const std::string& text);
    void LoadStartupItems();

    int argc_;
    char** argv_;
    TInterfaceFactory interactiveInterface_;
    TSplashFactory splashFactory_ = nullptr;
    THandOver handOver_ = nullptr;
    std::vector<std::string> arguments_;
    std::unique_ptr<TApplicationLog> log_;
    TApplicationOptions options_;
    std::unique_ptr<TItemManager> catalogue_;
    std::unique_ptr<IRegistry> registry_;
    std::unique_ptr<IFileSystem> fileSystem_;
    std::unique_ptr<ISystemFacts> system_;
    std::unique_ptr<ILauncher> launcher_;
    std::unique_ptr<INetwork> network_;
    std::unique_ptr<IProcessList> processes_;
    std::unique_ptr<IServiceManager> serviceManager_;
    std::unique_ptr<IUserInterface> ui_;
    std::unique_ptr<TInstanceLock> instance_;
    std::unique_ptr<TServicesScope> services_;
    std::unique_ptr<TMainModel> model_;
    std::unique_ptr<IStartupSplash> splash_;
};

} // namespace driftscope
