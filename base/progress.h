#pragma once

#include "base/options.h"
#include "model/data_table.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace driftscope {

class TProgress;

// One row of a progress window: maximum 0 is indeterminate, >= 1 counts steps, -1 is done.
class TProgressAction {
public:
    unsigned Id() const { return id_; }
    int Position() const { return position_; }
    int Maximum() const { return maximum_; }
    bool MovingRight() const { return movingRight_; }
    // The painter turns the marquee at the ends of the cell.
    void SetMovingRight(bool right) { movingRight_ = right; }

    void SetText(std::string_view text);
    // A count of 0 or less marks the row finished at 100%.
    void SetMaximum(int count);
    void Step();
    void SetPosition(int value);

private:
    friend class TProgress;
    TProgressAction(TProgress& owner, unsigned id) : owner_(owner), id_(id) {}
    void Update();

    TProgress& owner_;
    unsigned id_;
    int position_ = 0;
    int maximum_ = 0;
    int shownPercent_ = -1;
    bool movingRight_ = true;
};

// The state behind a progress window: its rows, the Cancel protocol and the pacing of
// event processing. The window that shows it comes with the user interface.
class TProgress {
public:
    TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void ShowCancel(bool visible) { cancelVisible_ = visible; }
    // A run that ends with a summary closes its window first; the window says how.
    void SetCloser(std::function<void()> closer) { closer_ = std::move(closer); }
    void Close() {
        if (closer_) {
            closer_();
        }
    }
    bool CancelVisible() const { return cancelVisible_; }
    TProgressAction& AddAction();
    // The row object of a key; none for a key the window did not make.
    TProgressAction* Action(unsigned id) const;
    // A new row with its text and total, or none when the work runs without a window.
    static TProgressAction* AddRow(TProgress* progress, std::string_view text, int total);

    // True exactly once per confirmed cancellation: the first poll after Cancel asks
    // "Cancel operation?"; No lets the work go on.
    bool CancelRequested();
    bool IsCancelled() const { return cancelled_; }
    void SetCancelled(bool cancelled) { cancelled_ = cancelled; }

    TDataTable& Table() { return table_; }
    // How often work lets events run at most (about 30 times a second by default).
    void SetEventInterval(std::chrono::milliseconds interval) { eventInterval_ = interval; }
    // The once-a-second update of the elapsed times of unfinished rows.
    void Tick();

private:
    friend class TProgressAction;
    // Lets the window repaint and take Cancel, at most about 30 times a second.
    void ProcessEvents();
    bool LocateRow(unsigned id);

    TDataTable table_;
    std::vector<std::unique_ptr<TProgressAction>> actions_;
    unsigned lastKey_ = 0;
    bool cancelVisible_ = false;
    bool cancelled_ = false;
    bool confirmed_ = false;
    std::chrono::steady_clock::time_point lastEvents_{};
    std::chrono::milliseconds eventInterval_{33};
    std::function<void()> closer_;
};

// What the progress column draws for a row, decided without a window.
struct TProgressBar {
    int fillLeft = 0;
    int fillWidth = 0;
    bool text = false; // the percentage is written over the bar
};

class TProgressPainting {
public:
    static constexpr int kMarqueeWidth = 5;
    // Silver, or grey when silver is the view's background or text colour.
    static TColor BarColor(TColor viewColor, TColor fontColor);
    // The bar of a row with its `progress` value inside the bar area; an indeterminate row's
    // marquee turns at the drawing rectangle's edges (the row's direction changes here).
    static TProgressBar Bar(TProgressAction& row, int progress, int barLeft, int barWidth,
                            int rectRight);
};

} // namespace driftscope
