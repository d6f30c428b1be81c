#pragma once

#include "../support/model_fixture.h"
#include "app/custom_items.h"

#include <filesystem>
#include <string>

namespace driftscope::test_support {

// The main model with custom item definitions stored as the wizard or a hand stores them.
class TCustomItemsTest : public TModelTest {
protected:
    // A folder item over a new folder of the test, stored as the wizard stores it.
    std::string StoreFolderItem(const std::string& name, const std::string& filter = "") {
        const auto folder = dir_ / ("target_" + name);
        std::filesystem::create_directories(folder);
        TCustomItemDefinition d;
        d.name = name;
        d.folder = folder.string();
        d.fileFilter = filter;
        TCustomItems::StoreCustomItem(d);
        return d.folder;
    }
    void Put(const std::string& name, const TRegValue& value) {
        ASSERT_TRUE(
            registry->WriteValue(TRootKey::CurrentUser, TCustomItems::DefinitionPath(name), value)
                .Ok());
    }
    std::string LastMessage() const { return ui.shown.empty() ? "" : ui.shown.back().text; }
};

} // namespace driftscope::test_support
