/*
 * Extends the app fixture so the main model works against the real file system, with baselines and
 * reports folders inside the test folder. SetUp copies the installed services, swaps in the real
 * file system under a second scope, and then builds the model. TearDown undoes this in reverse
 * order.
 */
#pragma once

#include "app/main_model.h"
#include "app_fixture.h"
#include "platform/file_system.h"
#include "test_system.h"

#include <memory>

namespace driftscope::test_support {

// The main model over a real baselines folder (deletions go to a private trash); the
// machine's facts are the fake's.
class TModelTest : public TAppTest {
protected:
    void SetUp() override {
        TAppTest::SetUp();
        realFiles = CreateSystemFileSystem();
        options.folders.baselines = (dir_ / "baselines").string();
        options.folders.reports = (dir_ / "reports").string();
        std::filesystem::create_directories(options.folders.baselines);
        std::filesystem::create_directories(options.folders.reports);
        // Points the trash below the test folder, so deleted files stay inside it and are removed
        // with it.
        SetProcessVariable("XDG_DATA_HOME", (dir_ / "share").string()); // the trash
        TServices s = Services();
        s.fileSystem = realFiles.get();
        scope2 = std::make_unique<TServicesScope>(s);
        model = std::make_unique<TMainModel>(*catalogue);
        facts.environment = {"HOME=/home/tester", "LANG=C"};
    }
    void TearDown() override {
        // The model is released before its scope, so it never outlives the services it was built
        // under.
        model.reset();
        scope2.reset();
        UnsetProcessVariable("XDG_DATA_HOME");
        TAppTest::TearDown();
    }
    std::filesystem::path Baselines() const { return options.folders.baselines; }

    std::unique_ptr<IFileSystem> realFiles;
    std::unique_ptr<TServicesScope> scope2;
    std::unique_ptr<TMainModel> model;
};

} // namespace driftscope::test_support
