#pragma once

#include <QString>

#include <string>

namespace driftscope::main_window_parts {

// What the main window's source files share.
inline QString Text(const std::string& text) {
    return QString::fromStdString(text);
}
// A view setting of the window ("showTabs") in the settings store.
bool ReadViewSetting(const char* name, bool defaultValue);
void WriteViewSetting(const char* name, bool value);

} // namespace driftscope::main_window_parts
