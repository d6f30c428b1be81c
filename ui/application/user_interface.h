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
};

} // namespace driftscope
