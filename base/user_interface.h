#pragma once

#include "base/options.h"
#include "platform/launcher.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace driftscope {

enum class TMsgKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };

// Button flags and the results of pressing them.
enum TMsgButtons : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
enum TMsgResult : int { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct TMessageRequest {
    std::string text;
    TMsgKind kind = TMsgKind::Information;
    int buttons = mbOK;
    int defaultResult = mrOk;
    int promptNumber = 0; // > 0: the window offers "Do not show this message again"
    std::string helpTopic;
};

struct TMessageAnswer {
    int result = mrOk;
    bool doNotShowAgain = false;
};

// The size of a text on the screen, in pixels; 0, 0 when it cannot be measured.
struct TTextExtent {
    int width = 0;
    int height = 0;
};

struct TErrorReport {
    std::string message;
    std::string className;
    std::string address;
};

// What the engine needs from whoever shows windows: the Qt windows in the GUI, nothing in
// command-line mode, preset answers in tests.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // Shows the message window modally and returns what the user chose.
    virtual TMessageAnswer ShowMessage(const TMessageRequest& request) = 0;
    // Shows the error window modally.
    virtual void ShowError(const TErrorReport& report) = 0;
    // Lets pending window events run (repaint, Cancel); called from progress steps.
    virtual void ProcessEvents() = 0;
    // The primary screen's size in pixels; false when there is no screen.
    virtual bool ScreenSize(int& width, int& height) const = 0;
    // The folder picker; the initial folder when the user cancels. Without windows (and by
    // default) nothing is asked and the initial folder is the answer.
    virtual std::string SelectFolder(const std::string& initialFolder) { return initialFolder; }
    // The size of the text in the font on the screen; 0, 0 without a screen.
    virtual TTextExtent TextExtent(const TFont&, const std::string&) const { return {}; }
    // Whether the application's main window is minimised; never without windows.
    virtual bool IsApplicationMinimized() const { return false; }
    // Hands `ended` the program's exit code once it has ended, asking now and then while
    // the window goes on working. Without windows there is nobody to tell: the program is
    // let go.
    virtual void WhenEnded(std::unique_ptr<IStartedProgram> program,
                           std::function<void(int exitCode)> ended) {
        (void)program;
        (void)ended;
    }
    // An error or warning record of the log, as the log words it. Windows have told the user
    // in their own way already; without windows this is the only word the user gets.
    virtual void TellFailure(std::string_view) {}
};

// Command-line mode: nothing is shown; questions take their default answer. Each failure is
// one line on the error stream (standard error unless a test hands its own), so that a
// script reads why a run failed while standard output stays free for data.
class THeadlessUserInterface final : public IUserInterface {
public:
    THeadlessUserInterface();
    explicit THeadlessUserInterface(std::ostream& errors) : errors_(&errors) {}
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        return {request.defaultResult, false};
    }
    void ShowError(const TErrorReport&) override {}
    void ProcessEvents() override {}
    bool ScreenSize(int&, int&) const override { return false; }
    void TellFailure(std::string_view record) override;

private:
    std::ostream* errors_;
};

} // namespace driftscope
