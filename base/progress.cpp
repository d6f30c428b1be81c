/*
 * Keeps the rows of a progress window in a data table with one row per TProgressAction, keyed 1,
 * 2, 3 in order of creation. An action changes its row by locating it through its owner and then
 * editing and posting it, after which it lets pending events run. TProgress paces that event
 * processing, refreshes elapsed times on each Tick and runs the confirm-before-cancel exchange.
 * TProgressPainting turns a row's maximum and stored progress value into bar geometry and a bar
 * colour without needing a window.
 */
#include "base/progress.h"

#include "base/message_dialog.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "model/table_layouts.h"

#include <string>

namespace driftscope {
namespace {

// Column positions used with the table's indexed accessors, with the key at 0.
enum TProgressField { fKey = 0, fAction, fProgress, fProgressText, fStart, fElapsed };

} // namespace

TProgress::TProgress() : table_("cdsProgress") {
    // The columns must exist before AddAction appends its first row.
    TTableLayouts::DefineProgressTable(table_);
}

TProgressAction& TProgress::AddAction() {
    // Incremented before use, so the first key is 1. Action relies on this by indexing actions_
    // with id - 1, and rows are never removed here.
    const unsigned key = ++lastKey_;
    // Each action lives on the heap, so the reference returned below stays valid when actions_
    // grows.
    actions_.push_back(std::unique_ptr<TProgressAction>(new TProgressAction(*this, key)));
    table_.Append();
    table_.SetAsInteger(fKey, static_cast<std::int32_t>(key));
    // The start time is stamped on creation. Tick measures elapsed time from it.
    table_.SetAsDateTime(fStart, TDateTimeUtilities::Now());
    table_.SetAsInteger(fProgress, 0);
    table_.Post();
    return *actions_.back();
}

TProgressAction* TProgress::Action(unsigned id) const {
    // Keys are 1, 2, 3... in the order the rows were added.
    if (id == 0 || id > actions_.size()) {
        // 0, or a key past the number of rows made, gives nullptr.
        return nullptr;
    }
    return actions_[id - 1].get();
}

TProgressAction* TProgress::AddRow(TProgress* progress, std::string_view text, int total) {
    // Work running without a window gets nullptr, so callers must check before using the row.
    if (progress == nullptr) {
        return nullptr;
    }
    TProgressAction& row = progress->AddAction();
    row.SetText(text);
    row.SetMaximum(total);
    return &row;
}

// Finds the row by the key's decimal text. It moves the table's current row, which is why every
// Edit and Post on an action's row follows a successful LocateRow.
bool TProgress::LocateRow(unsigned id) {
    return table_.Locate("key", {std::to_string(id)});
}

bool TProgress::CancelRequested() {
    // Nothing is asked until SetCancelled(true). Once a cancel is confirmed, later polls return
    // false, so the caller sees true only once.
    if (!cancelled_ || confirmed_) {
        return false;
    }
    if (TMessageDialog::ShowMessageDialog("Cancel operation?", TMsgKind::Confirmation, mbYes | mbNo,
                                          mrYes) == mrYes) {
        confirmed_ = true;
        return true;
    }
    // Answering No clears the flag, so a later Cancel asks again.
    confirmed_ = false;
    cancelled_ = false;
    return false;
}

void TProgress::Tick() {
    try {
        // Views stop redrawing for each edited row. The bookmark restores the current row
        // afterwards, so the view does not jump.
        table_.DisableControls();
        const TBookmark current = table_.GetBookmark();
        const TDateTime now = TDateTimeUtilities::Now();
        for (table_.First(); !table_.Eof(); table_.Next()) {
            // Rows at 100 or above count as finished, and their elapsed time stays frozen.
            if (table_.AsInteger(fProgress) < 100) {
                const TDateTime start = table_.AsDateTime(fStart);
                table_.Edit();
                table_.SetAsDateTime(fElapsed, now - start);
                table_.Post();
            }
        }
        table_.GotoBookmark(current);
        table_.EnableControls();
        ProcessEvents();
    } catch (...) {
        // A failed tick only misses one update of the clock.
        table_.Cancel();
        // Controls are re-enabled here too, since DisableControls ran before the failure.
        table_.EnableControls();
    }
}

void TProgress::ProcessEvents() {
    IUserInterface* ui = Services().ui;
    // Without a user interface there is nothing to pump.
    if (ui == nullptr) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // lastEvents_ starts at the clock's epoch, so the first call always runs. With the 33 ms
    // default, calls within 33 ms of the last run are skipped.
    if (now - lastEvents_ >= eventInterval_) {
        lastEvents_ = now;
        ui->ProcessEvents();
    }
}

void TProgressAction::SetText(std::string_view text) {
    // A row that cannot be found is left alone, but events still run.
    if (owner_.LocateRow(id_)) {
        owner_.table_.Edit();
        owner_.table_.SetAsString(fAction, text);
        owner_.table_.Post();
    }
    owner_.ProcessEvents();
}

void TProgressAction::SetMaximum(int count) {
    maximum_ = count;
    // Resetting shownPercent_ to -1 makes the next Update write the percentage even if it equals
    // the last one shown.
    position_ = 0;
    shownPercent_ = -1;
    // A count of 0 or less becomes -1, the finished state that Bar draws as a full bar.
    if (count <= 0) {
        maximum_ = -1;
        if (owner_.LocateRow(id_)) {
            owner_.table_.Edit();
            owner_.table_.SetAsInteger(fProgress, 100);
            owner_.table_.SetAsString(fProgressText, "100%");
            owner_.table_.Post();
        }
    }
}

// Counting rows store a percentage: position 2 of maximum 3 gives 200 / 3 = 66. The 64-bit product
// keeps position_ * 100 from overflowing an int for large positions.
void TProgressAction::Update() {
    TDataTable& table = owner_.table_;
    if (maximum_ >= 1) {
        // Truncated and not clamped: a fourth step of three shows 133%.
        const auto percent =
            static_cast<std::int32_t>(static_cast<std::int64_t>(position_) * 100 / maximum_);
        // A long run steps millions of times; the row changes only with its percentage.
        if (percent != shownPercent_ && owner_.LocateRow(id_)) {
            shownPercent_ = percent;
            table.Edit();
            table.SetAsInteger(fProgress, percent);
            table.SetAsString(fProgressText, std::to_string(percent) + "%");
            table.Post();
        }
    } else if (owner_.LocateRow(id_)) {
        // Indeterminate: the marquee offset moves one pixel in its direction.
        table.Edit();
        // The progress column holds the marquee's pixel offset, which Bar adds to the bar's left
        // edge.
        table.SetAsInteger(fProgress, table.AsInteger(fProgress) + (movingRight_ ? 1 : -1));
        table.Post();
    }
    owner_.ProcessEvents();
}

void TProgressAction::Step() {
    // Only counting rows advance. The other rows still go through Update, which moves their
    // marquee.
    if (maximum_ >= 1) {
        ++position_;
    }
    Update();
}

void TProgressAction::SetPosition(int value) {
    if (maximum_ >= 1) {
        // The value is stored as given, with no clamp to the maximum.
        position_ = value;
    }
    Update();
}

TColor TProgressPainting::BarColor(TColor viewColor, TColor fontColor) {
    constexpr TColor silver = 0xC0C0C0;
    constexpr TColor grey = 0x808080;
    // Both colours are resolved first, so a system-colour reference that resolves to silver is
    // caught too. A view of 0xC0C0C0 gives grey.
    const TColor view = TTheme::ResolveColor(viewColor);
    const TColor font = TTheme::ResolveColor(fontColor);
    return view != silver && font != silver ? silver : grey;
}

TProgressBar TProgressPainting::Bar(TProgressAction& row, int progress, int barLeft, int barWidth,
                                    int rectRight) {
    TProgressBar bar;
    if (row.Maximum() >= 1) {
        bar.fillLeft = barLeft;
        // Counting rows fill a share of the bar: progress 50 of a 200-pixel bar gives 100 pixels.
        bar.fillWidth = static_cast<int>(barWidth * progress * 0.01);
        bar.text = true;
    } else if (row.Maximum() < 0) {
        bar.fillLeft = barLeft;
        bar.fillWidth = barWidth;
        bar.text = true;
    } else {
        // Indeterminate rows draw a 5-pixel block at the stored offset. With barLeft 10, progress
        // 86 and rectRight 100, fillLeft is 96, and 96 + 5 is not below 100, so the row turns
        // left.
        bar.fillLeft = barLeft + progress;
        bar.fillWidth = kMarqueeWidth;
        if (row.MovingRight()) {
            row.SetMovingRight(bar.fillLeft + kMarqueeWidth < rectRight);
        } else if (progress <= 0) {
            row.SetMovingRight(true);
        }
    }
    return bar;
}

} // namespace driftscope
