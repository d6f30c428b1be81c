#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace driftscope {

class TMainModel;
class TPanelButton;

// The single-item Export wizard: File Type, Data (items with baselines only) and
// Destination, then Finish writes the item's export set and opens or mails the file.
class TfrmExportWizard final : public QDialog {
    Q_OBJECT

public:
    enum TPage : int { pgFileType = 0, pgData = 1, pgDestination = 2 };

    TfrmExportWizard(TMainModel& model, std::int32_t id, QWidget* parent = nullptr);

    TPage Page() const;
    QString Header() const;
    QString SubHeader() const;
    QListWidget* Formats() const { return formats_; }
    // The name of the format chosen.
    std::string Format() const;
    QCheckBox* Current() const { return current_; }
    QCheckBox* Baseline() const { return baseline_; }
    QLineEdit* FileName() const { return fileName_; }
    QCheckBox* OpenFile() const { return openFile_; }
    QCheckBox* Email() const { return email_; }
    TPanelButton* PreviousButton() const { return previous_; }
    TPanelButton* NextButton() const { return next_; }
    TPanelButton* FinishButton() const { return finish_; }
    TPanelButton* CancelButton() const { return cancel_; }
    void Next();
    void Previous();
    void Finish();

    // The wizard for an item (the report's id, or -1 for the custom items summary); an item
    // whose current data is not loaded is collected first.
    static void ShowExportWizard(TMainModel& model, std::int32_t id, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPage(TPage page);
    void UpdateButtons();
    void Browse();

    TMainModel& model_;
    std::int32_t id_;
    bool hasDataPage_ = false;
    bool browsed_ = false;
    QLabel* header_ = nullptr;
    QLabel* subHeader_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QListWidget* formats_ = nullptr;
    QCheckBox* current_ = nullptr;
    QCheckBox* baseline_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QCheckBox* openFile_ = nullptr;
    QCheckBox* email_ = nullptr;
    TPanelButton* previous_ = nullptr;
    TPanelButton* next_ = nullptr;
    TPanelButton* finish_ = nullptr;
    TPanelButton* cancel_ = nullptr;
    TPanelButton* help_ = nullptr;
};

} // namespace driftscope
