#include "app/startup.h"

#include "actions/launch_manager.h"
#include "app/command_line.h"
#include "base/configuration.h"
#include "base/exception_handler.h"
#include "base/message_dialog.h"
#include "icons/icon_manager.h"
#include "items/item_catalogue.h"
#include "platform/process_info.h"
#include "platform/user_folders.h"

#include <cstdio>

namespace driftscope {

TStartup::TStartup(int argc, char** argv, TInterfaceFactory interactiveInterface)
    : argc_(argc), argv_(argv), interactiveInterface_(interactiveInterface),
      arguments_(TProcessInfo::Arguments(argc, argv)) {
    // The log exists before anything else, under the title the program file gives.
    const std::filesystem::path program = TProcessInfo::ProgramFile();
    log_ = std::make_unique<TApplicationLog>(
        TApplicationLog::TitleFromProgramFile(program.empty() ? kProductName : program),
        TApplicationLog::DefaultFolder(), &TExceptionHandler::HandleCurrent);
    options_.folders.ResetToDefaults(TUserFolders::DataFolder(), program.parent_path());
    catalogue_ = TItemCatalogue::Current().CreateItems();
}

TStartup::~TStartup() = default;

bool TStartup::FindRunningInstance(std::unique_ptr<TInstanceLock>& lock,
                                   const std::function<void()>& showRunning) {
    lock = TInstanceLock::Acquire("driftscope");
    if (lock) {
        return false;
    }
    if (showRunning) {
        showRunning();
    }
    return true;
}

std::optional<int> TStartup::Begin() {
    // Only an interactive start hands over to a running instance: a command-line run must
    // always do its work, or a script would read "success" for a run that did nothing.
    const bool commandLine = !arguments_.empty();
    if (!commandLine && FindRunningInstance(instance_, handOver_)) {
        return 0;
    }
    try {
        registry_ = OpenSystemRegistry();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Driftscope cannot start: %s\n", e.what());
        log_->AddEntry("ERROR: " + std::string(e.what()), true);
        return TCommandLine::kFailedRun;
    }
    ui_ = commandLine ? std::make_unique<THeadlessUserInterface>()
                      : interactiveInterface_(argc_, argv_);
    TServices services;
    services.options = &options_;
    services.log = log_.get();
    services.registry = registry_.get();
    fileSystem_ = CreateSystemFileSystem();
    system_ = CreateSystemFacts();
    services.fileSystem = fileSystem_.get();
    services.system = system_.get();
    launcher_ = CreateSystemLauncher();
    services.launcher = launcher_.get();
    network_ = CreateSystemNetwork();
    services.network = network_.get();
    processes_ = CreateSystemProcessList();
    services.processes = processes_.get();
    serviceManager_ = CreateSystemServiceManager();
    services.services = serviceManager_.get();
    services.ui = ui_.get();
    services.catalogue = catalogue_.get();
    services_ = std::make_unique<TServicesScope>(services);

    // The mode is known before the settings load, so that a command-line run tells what the
    // load could not read.
    options_.commandLineMode = commandLine;
    TConfiguration::LoadSettings();
    if (!commandLine && TConfiguration::CheckScreenResolution()) {
        TLaunchManager::OpenDisplaySettings();
    }
    if (!ConfirmRights(TProcessInfo::IsAdministrator(),
                       TProcessInfo::HasFullRights() ? std::string()
                                                     : TProcessInfo::LimitsWithoutFullRights())) {
        return 0;
    }
    try {
        log_->AddEntry("Start: creating main form");
        model_ = std::make_unique<TMainModel>(*catalogue_);
    } catch (const std::exception& e) {
        if (!commandLine) { // a command-line run hears the handler's record
            std::fprintf(stderr, "Driftscope cannot start: %s\n", e.what());
        }
        TExceptionHandler::HandleException(e);
        return TCommandLine::kFailedRun;
    }
    if (!commandLine && splashFactory_ != nullptr) {
        splash_ = splashFactory_();
    }
    // The icon pictures are drawn when first shown.
    SplashText("Loading system icons...");
    SplashText("Building application folder structure...");
    if (std::string folder; !TConfiguration::CreateWorkingFolders(&folder)) {
        if (!commandLine) { // a command-line run hears the log's record
            std::fprintf(stderr, "Driftscope cannot start: cannot create folder %s\n",
                         folder.c_str());
        }
        return TCommandLine::kFailedRun;
    }
    SplashText("Initializing...");
    model_->RemoveStaleTemporaryFiles();
    // The navigation tree: every general item's baselines are listed, then the custom items
    // are built with theirs.
    for (int i = 0; i < catalogue_->Count(); ++i) {
        const std::int32_t id = catalogue_->ItemAt(i)->id;
        if (TItemCatalogue::Current().HasBaselines(id)) {
            model_->ListBaselines(id);
        }
    }
    model_->LoadCustomItems();
    if (!commandLine) {
        LoadStartupItems();
    }
    splash_.reset();
    return std::nullopt;
}

bool TStartup::ConfirmRights(bool administrator, const std::string& limits) {
    // Where the system can say what stays incomplete, it is told (and nothing is asked):
    // running without full rights is the normal case there.
    if (!limits.empty()) {
        TMessageDialog::ShowMessageDialog(limits, TMsgKind::Information, mbOK, mrOk, kRightsPrompt);
        return true;
    }
    return administrator ||
           TMessageDialog::ShowMessageDialog(kNotAdministratorText, TMsgKind::Warning, mbYes | mbNo,
                                             mrYes, kRightsPrompt) == mrYes;
}

void TStartup::SplashText(const std::string& text) {
    if (splash_) {
        splash_->SetText(text);
    }
}

void TStartup::LoadStartupItems() {
    try {
        TProgress* progress = splash_ ? splash_->Progress() : nullptr;
        if (splash_) {
            splash_->SetMaximum(catalogue_->Count());
        }
        for (int i = 0; i < catalogue_->Count(); ++i) {
            const TItem& item = *catalogue_->ItemAt(i);
            const std::int32_t id = item.id;
            if (splash_) {
                splash_->ShowItem(TItemCatalogue::Current().IconOf(item));
                splash_->SetText(item.isCustom ? "Loading Custom Item '" + item.name + "'..."
                                               : "Loading " + item.name + "...");
            }
            if (item.loadAtStartup) {
                model_->RefreshItem(id, progress);
                if (TItemCatalogue::Current().HasBaselines(id) && options_.loadBaselinesOnStartup) {
                    if (const TBaselineNode* latest = model_->LatestBaselineNode(id)) {
                        // The node is copied: loading may list the item's baselines anew.
                        const TBaselineNode node = *latest;
                        model_->LoadBaselineNode(id, node, progress);
                    }
                }
            }
            if (splash_) {
                splash_->Step();
            }
        }
    } catch (...) {
        // The window comes up with what was loaded so far.
        TExceptionHandler::HandleCurrent();
    }
}

void TStartup::Finish() {
    log_->Finish();
}

} // namespace driftscope
