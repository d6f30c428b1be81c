#pragma once

#include "base/user_interface.h"

namespace driftscope {

// The Qt face of the user-interaction port: the message and error windows, event
// processing and the screen. A QApplication must exist while it is used.
class TQtUserInterface final : public IUserInterface {
public:
    TMessageAnswer ShowMessage(const TMessageRequest& request) override;
    void ShowError(const TErrorReport& report) override;
    void ProcessEvents() override;
    bool ScreenSize(int& width, int& height) const override;
    // A modal folder browser over the active window, titled "Select folder location:",
    // folders only, at the initial folder when it exists.
    std::string SelectFolder(const std::string& initialFolder) override;
    TTextExtent TextExtent(const TFont& font, const std::string& text) const override;
    // The visible main window (a QMainWindow among the top-level windows) is minimised.
    bool IsApplicationMinimized() const override;
    // Asks the program a few times a second from the event loop whether it has ended.
    void WhenEnded(std::unique_ptr<IStartedProgram> program,
                   std::function<void(int)> ended) override;
    static constexpr int kEndPollMilliseconds = 200;
};

} // namespace driftscope
