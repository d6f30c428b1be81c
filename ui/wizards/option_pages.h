#pragma once

#include "app/report_runs.h"
#include "ui/wizards/selection_wizard.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace driftscope {

// What the comparison and export pages share: the format list, the merge file with
// Browse..., "Open generated file(s)" and "Attach to email". The merge file's name follows
// the format; an existing merge file not chosen with Browse... is replaced only after a Yes.
class TframeRunOptions : public TframeBaseWizard {
    Q_OBJECT

public:
    QComboBox* Formats() const { return formats_; }
    QCheckBox* Merge() const { return merge_; }
    QLineEdit* MergeFile() const { return mergeFile_; }
    QPushButton* Browse() const { return browse_; }
    QCheckBox* OpenFiles() const { return openFiles_; }
    QCheckBox* Email() const { return email_; }
    // The merge file as if chosen with Browse... (the save dialog asked about replacing it).
    void SetBrowsedMergeFile(const QString& file);

    bool ValidateOptions() override;

protected:
    // `mergedName` gives the default merge file of a format.
    TframeRunOptions(std::string (*mergedName)(std::string_view format), QWidget* parent);
    // Whether the merge file will be written (the comparison page also needs "Generate").
    virtual bool Merging() const;
    virtual void UpdateStates();
    // The name of the format chosen.
    std::string Format() const;
    QGridLayout* Grid() const { return grid_; }

private:
    void FormatChanged();
    void BrowseMergeFile();

    QGridLayout* grid_ = nullptr;
    QComboBox* formats_ = nullptr;
    QCheckBox* merge_ = nullptr;
    QLineEdit* mergeFile_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* openFiles_ = nullptr;
    QCheckBox* email_ = nullptr;
    bool browsed_ = false;
};

// The comparison run's options: "Generate comparison report file(s)" enables the rest.
class TframeComparisonWizard final : public TframeRunOptions {
    Q_OBJECT

public:
    explicit TframeComparisonWizard(QWidget* parent = nullptr);
    QCheckBox* Generate() const { return generate_; }
    // The choices without the items.
    TComparisonChoices Choices() const;

protected:
    bool Merging() const override;
    void UpdateStates() override;

private:
    QCheckBox* generate_ = nullptr;
};

// The export run's options, with the data group: "Current" and "Baseline (when applicable)".
class TframeExportWizard final : public TframeRunOptions {
    Q_OBJECT

public:
    explicit TframeExportWizard(QWidget* parent = nullptr);
    QCheckBox* Current() const { return current_; }
    QCheckBox* Baseline() const { return baseline_; }
    TExportChoices Choices() const;

private:
    QCheckBox* current_ = nullptr;
    QCheckBox* baseline_ = nullptr;
};

} // namespace driftscope
