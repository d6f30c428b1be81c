#pragma once

#include "app/main_model.h"
#include "base/application_log.h"
#include "base/options.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "items/item_catalogue.h"
#include "model/item.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_system_facts.h"
#include "platform/file_system.h"

#include <QTemporaryDir>

#include <cstdlib>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace driftscope::gui_test {

// Questions take the answers queued, then their default answer; what was asked and
// reported is kept.
class TAnsweringInterface final : public IUserInterface {
public:
    std::vector<TMessageRequest> shown;
    std::vector<TErrorReport> errors;
    std::deque<int> answers;
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        shown.push_back(request);
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return {answer, false};
        }
        return {request.defaultResult, false};
    }
    void ShowError(const TErrorReport& report) override { errors.push_back(report); }
    void ProcessEvents() override {}
    bool ScreenSize(int& width, int& height) const override {
        width = 1280;
        height = 1024;
        return true;
    }
};

// The services of a run in a temporary folder: a settings store in memory, the real file
// system under the folder, stated system facts and processes, and the main model.
struct TWindowFixture {
    TWindowFixture() {
        root = std::filesystem::path(dir.path().toStdString());
        // Deleted baselines go to a trash of the fixture's own.
        setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
        options.folders.ResetToDefaults(root / "data", root / "program");
        options.folders.baselines = (root / "baselines").string();
        std::filesystem::create_directories(options.folders.baselines);
        std::filesystem::create_directories(root / "temp");
        std::ofstream(root / "temp" / "left-over.tmp") << "x";
        facts.environment = {"HOME=/home/tester", "A=1", "B=2", "TEMP=" + (root / "temp").string()};
        processes.processes = {{100, "/usr/bin/editor"}, {200, "/usr/bin/shell"}};
        catalogue = TItemCatalogue::Current().CreateItems();
        log = std::make_unique<TApplicationLog>("Driftscope", root);
        files = CreateSystemFileSystem();
        TServices s;
        s.options = &options;
        s.log = log.get();
        s.registry = &registry;
        s.fileSystem = files.get();
        s.system = &facts;
        s.processes = &processes;
        s.ui = &ui;
        s.catalogue = catalogue.get();
        scope = std::make_unique<TServicesScope>(s);
        model = std::make_unique<TMainModel>(*catalogue);
    }
    ~TWindowFixture() {
        model.reset();
        scope.reset();
        unsetenv("XDG_DATA_HOME");
    }
    // A baseline file of an item with a time in its name (no rows: an empty packet).
    void Touch(const std::string& name) {
        std::ofstream(std::filesystem::path(options.folders.baselines) / name) << "x";
    }
    // Lists every item's baselines as start-up does.
    void ListAll() {
        for (int i = 0; i < catalogue->Count(); ++i) {
            if (TItemCatalogue::Current().HasBaselines(catalogue->ItemAt(i)->id)) {
                model->ListBaselines(catalogue->ItemAt(i)->id);
            }
        }
    }

    QTemporaryDir dir;
    std::filesystem::path root;
    TFakeRegistry registry;
    TFakeSystemFacts facts;
    TFakeProcessList processes;
    TAnsweringInterface ui;
    TApplicationOptions options;
    std::unique_ptr<TItemManager> catalogue;
    std::unique_ptr<TApplicationLog> log;
    std::unique_ptr<IFileSystem> files;
    std::unique_ptr<TServicesScope> scope;
    std::unique_ptr<TMainModel> model;
};

} // namespace driftscope::gui_test
