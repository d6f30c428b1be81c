/*
 * Option frames for report runs: a shared base holding a format list, a merge-to-one-file choice
 * and name, and open and email boxes, plus two frames that lay these out for comparison and export
 * runs and gather them into choice records. The base builds the controls and an empty grid; each
 * subclass places them and calls UpdateStates once, since the base constructor does not. Changing
 * the format rewrites the merge name's extension, Browse sets the name through a save dialog, and
 * ValidateOptions checks it before a run.
 */
#include "ui/wizards/option_pages.h"

#include "platform/file_paths.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace driftscope {
namespace {

// "Text Files (*.txt)|*.TXT" as the save dialog's filter: the part before the bar.
QString DialogFilter(const TReportFormat& format) {
    const std::string_view filter = format.filter;
    return QString::fromUtf8(filter.substr(0, filter.find('|')));
}

} // namespace

// mergedName turns a format name into the default merged file name; the comparison and export
// frames each pass their own.
TframeRunOptions::TframeRunOptions(std::string (*mergedName)(std::string_view format),
                                   QWidget* parent)
    : TframeBaseWizard(parent) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 4, 0, 0);
    formats_ = new QComboBox(this);
    formats_->setObjectName("cbxFormat");
    for (const TReportFormat* format : TReportFormats::Offered()) {
        formats_->addItem(QString::fromUtf8(format->listText), QString::fromUtf8(format->name));
    }
    // The connections are made after this, so selecting row 0 does not call FormatChanged; the
    // merge name starts from the text format's name.
    formats_->setCurrentIndex(0);
    merge_ = new QCheckBox("Merge report to single file", this);
    merge_->setObjectName("chkMerge");
    mergeFile_ = new QLineEdit(QString::fromStdString(mergedName(TReportFormats::kText)), this);
    mergeFile_->setObjectName("edtMergeFile");
    mergeFile_->setReadOnly(true);
    browse_ = new QPushButton("Browse...", this);
    browse_->setObjectName("btnBrowse");
    openFiles_ = new QCheckBox("Open generated file(s)", this);
    openFiles_->setObjectName("chkOpen");
    email_ = new QCheckBox("Attach to email", this);
    email_->setObjectName("chkEmail");
    connect(formats_, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    connect(merge_, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    connect(browse_, &QPushButton::clicked, this, [this] { BrowseMergeFile(); });
}

std::string TframeRunOptions::Format() const {
    return formats_->currentData().toString().toStdString();
}

bool TframeRunOptions::Merging() const {
    return merge_->isChecked();
}

void TframeRunOptions::UpdateStates() {
    mergeFile_->setEnabled(Merging());
    browse_->setEnabled(Merging());
}

void TframeRunOptions::FormatChanged() {
    const std::string before = mergeFile_->text().toStdString();
    const std::string after = TReportRuns::WithFormatExtension(before, Format());
    // Only a real change clears browsed_, so picking a format that leaves the extension alone
    // keeps a name chosen in the dialog as browsed.
    if (after != before) {
        // A name the save dialog did not see: replacing it is asked again.
        browsed_ = false;
        mergeFile_->setText(QString::fromStdString(after));
    }
}

void TframeRunOptions::SetBrowsedMergeFile(const QString& file) {
    mergeFile_->setText(file);
    browsed_ = true;
}

void TframeRunOptions::BrowseMergeFile() {
    const std::filesystem::path current = TFilePaths::ToPath(mergeFile_->text().toStdString());
    QFileDialog dialog(this, "Save As",
                       QString::fromStdString(TFilePaths::ToText(current.parent_path())),
                       DialogFilter(TReportFormats::Named(Format())));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix drops the extension's first character; the dialog opens in the shown name's
    // folder with its file name preselected.
    dialog.setDefaultSuffix(QString::fromUtf8(TReportFormats::Named(Format()).extension.substr(1)));
    dialog.selectFile(QString::fromStdString(TFilePaths::ToText(current.filename())));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        SetBrowsedMergeFile(dialog.selectedFiles().front());
    }
}

bool TframeRunOptions::ValidateOptions() {
    // Not merging always passes; otherwise MayReplace decides from the name and whether the save
    // dialog chose it.
    return !Merging() || TReportRuns::MayReplace(mergeFile_->text().toStdString(), browsed_);
}

TframeComparisonWizard::TframeComparisonWizard(QWidget* parent)
    : TframeRunOptions(&TReportRuns::MergedComparisonFileName, parent) {
    setObjectName("frameComparisonWizard");
    generate_ = new QCheckBox("Generate comparison report file(s)", this);
    generate_->setObjectName("chkGenerate");
    QGridLayout* grid = Grid();
    // Rows: 0 generate, 1 format, 2 open, 3 email, 4 merge, 5 name and Browse; column 1 stretches
    // so the combo box and name widen.
    grid->addWidget(generate_, 0, 0, 1, 3);
    grid->addWidget(new QLabel("Format:", this), 1, 0);
    grid->addWidget(Formats(), 1, 1, 1, 2);
    grid->addWidget(OpenFiles(), 2, 0, 1, 3);
    grid->addWidget(Email(), 3, 0, 1, 3);
    grid->addWidget(Merge(), 4, 0, 1, 3);
    grid->addWidget(MergeFile(), 5, 0, 1, 2);
    grid->addWidget(Browse(), 5, 2);
    grid->setColumnStretch(1, 1);
    connect(generate_, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    // With Generate and Merge unchecked, every option, the name field and Browse start disabled.
    UpdateStates();
}

bool TframeComparisonWizard::Merging() const {
    // Merging needs Generate too, so a checked Merge box counts for nothing while Generate is off.
    return generate_->isChecked() && Merge()->isChecked();
}

void TframeComparisonWizard::UpdateStates() {
    const bool generate = generate_->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Formats(), OpenFiles(), Email(), Merge()}) {
        control->setEnabled(generate);
    }
    TframeRunOptions::UpdateStates();
}

TComparisonChoices TframeComparisonWizard::Choices() const {
    // Copies each control as it stands, including ones disabled while Generate is off; merge is
    // the box itself, not Merging.
    TComparisonChoices choices;
    choices.generate = generate_->isChecked();
    choices.format = Format();
    choices.openFiles = OpenFiles()->isChecked();
    choices.email = Email()->isChecked();
    choices.merge = Merge()->isChecked();
    choices.mergeFile = MergeFile()->text().toStdString();
    return choices;
}

TframeExportWizard::TframeExportWizard(QWidget* parent)
    : TframeRunOptions(&TReportRuns::MergedExportFileName, parent) {
    setObjectName("frameExportWizard");
    QGridLayout* grid = Grid();
    grid->addWidget(new QLabel("Format:", this), 0, 0);
    // Rows: 0 format, 1 merge, 2 name and Browse, 3 open, 4 email, 5 the Data group.
    grid->addWidget(Formats(), 0, 1, 1, 2);
    grid->addWidget(Merge(), 1, 0, 1, 3);
    grid->addWidget(MergeFile(), 2, 0, 1, 2);
    grid->addWidget(Browse(), 2, 2);
    grid->addWidget(OpenFiles(), 3, 0, 1, 3);
    grid->addWidget(Email(), 4, 0, 1, 3);
    auto* data = new QGroupBox("  Data:  ", this);
    data->setObjectName("grpData");
    auto* dataLayout = new QHBoxLayout(data);
    current_ = new QCheckBox("Current", data);
    current_->setObjectName("chkCurrent");
    current_->setChecked(true);
    baseline_ = new QCheckBox("Baseline (when applicable)", data);
    baseline_->setObjectName("chkBaseline");
    baseline_->setChecked(true);
    dataLayout->addWidget(current_);
    dataLayout->addWidget(baseline_);
    dataLayout->addStretch(1);
    grid->addWidget(data, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The base constructor does not call UpdateStates, so this disables the name field and Browse
    // while Merge starts unchecked.
    UpdateStates();
}

TExportChoices TframeExportWizard::Choices() const {
    TExportChoices choices;
    choices.format = Format();
    choices.merge = Merge()->isChecked();
    choices.mergeFile = MergeFile()->text().toStdString();
    choices.openFiles = OpenFiles()->isChecked();
    choices.email = Email()->isChecked();
    choices.includeCurrent = current_->isChecked();
    choices.includeBaseline = baseline_->isChecked();
    return choices;
}

} // namespace driftscope
