#pragma once

#include "app/startup.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace driftscope {

class TfrmProgress;

// The window shown while the program comes up: the product, the step or item being
// loaded with its icon, the share of items done, and the progress rows of the collections.
class TfrmSplash final : public QWidget, public IStartupSplash {
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    void SetText(const std::string& text) override;
    void ShowItem(int iconIndex) override;
    void SetMaximum(int count) override;
    void Step() override;
    TProgress* Progress() override;

    QLabel* TextLabel() const { return text_; }
    QLabel* ItemIcon() const { return icon_; }
    QProgressBar* Bar() const { return bar_; }
    TfrmProgress* ProgressWindow() const { return progress_; }

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    TfrmProgress* progress_ = nullptr;
};

} // namespace driftscope
