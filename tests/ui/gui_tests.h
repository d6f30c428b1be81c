#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace driftscope::gui_test {

// The GUI test classes of the one test program; ctest runs each by its name.
struct TGuiTestEntry {
    const char* name;
    std::function<std::unique_ptr<QObject>()> create;
};

std::vector<TGuiTestEntry>& GuiTests();

struct TRegisterGuiTest {
    TRegisterGuiTest(const char* name, std::function<std::unique_ptr<QObject>()> create) {
        GuiTests().push_back({name, std::move(create)});
    }
};

} // namespace driftscope::gui_test

#define DRIFTSCOPE_GUI_TEST(Class)                                                                 \
    static const ::driftscope::gui_test::TRegisterGuiTest registered##Class(                       \
        #Class, [] { return std::make_unique<Class>(); })
