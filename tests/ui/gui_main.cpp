#include "gui_tests.h"

#include <QApplication>
#include <QTest>

#include <cstring>
#include <iostream>

namespace driftscope::gui_test {

std::vector<TGuiTestEntry>& GuiTests() {
    static std::vector<TGuiTestEntry> tests;
    return tests;
}

} // namespace driftscope::gui_test

// Runs the test class named by the first argument (all of them without one); the other
// arguments go to QTest.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    int failed = 0;
    bool found = false;
    for (const auto& entry : driftscope::gui_test::GuiTests()) {
        if (only != nullptr && std::strcmp(only, entry.name) != 0) {
            continue;
        }
        found = true;
        const auto test = entry.create();
        failed += QTest::qExec(test.get(), 1, argv);
    }
    if (!found) {
        std::cerr << "No GUI test named " << (only ? only : "") << "\n";
        return 1;
    }
    return failed;
}
