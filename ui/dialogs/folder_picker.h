#pragma once

#include <string>

class QWidget;

namespace driftscope {

// The folder picker: folders of the file system only, with the prompt "Select folder
// location:", starting at the given folder when it exists.
class TFolderPicker {
public:
    // The folder chosen, or the initial folder when the user cancels.
    static std::string SelectFolder(QWidget* parent, const std::string& initialFolder);
};

} // namespace driftscope
