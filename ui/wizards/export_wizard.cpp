/*
 * A three-page export dialog for one item: file format, which data (current and baseline), and the
 * destination file, with Finish running the export under a progress window. A stacked widget holds
 * the pages in TPage order; ShowPage switches pages, sets the matching sub-header and re-derives
 * the buttons' enabled states, which Next, Previous and Finish also check before acting. The Data
 * page is skipped when the item has no baselines or is not found. ShowExportWizard loads the
 * item's current data if needed, then shows the dialog modally.
 */
#include "ui/wizards/export_wizard.h"

#include "actions/launch_manager.h"
#include "app/main_model.h"
#include "app/report_runs.h"
#include "base/exception_handler.h"
#include "items/item_catalogue.h"
#include "model/help_topics.h"
#include "platform/file_paths.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/progress_window.h"
#include "ui/widgets/panel_button.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace driftscope {
namespace {

// Indexed by TPage, so their order must match pgFileType, pgData, pgDestination.
constexpr const char* kSubHeaders[] = {" Select file format...", " Select data to export...",
                                       " Select destination..."};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TfrmExportWizard::TfrmExportWizard(TMainModel& model, std::int32_t id, QWidget* parent)
    : QDialog(parent), model_(model), id_(id) {
    setObjectName("frmExportWizard");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    std::vector<TLines> headers;
    std::vector<TGridView> grids;
    // The headers from the export set feed the export name in the title below.
    TReportRuns::BuildExportSet(model_, id_, headers, grids);
    const TItem* item = model_.Catalogue().FindById(id_);
    // The Data page is used only when the item both has baselines and exists in the model's
    // catalogue.
    hasDataPage_ = TItemCatalogue::Current().HasBaselines(id_) && item != nullptr;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TDialogParts::Header(
        this, Text(" Export " + TReportRuns::ExportName(model_, id_, headers)), nullptr, &header_));
    auto* sub = new QFrame(this);
    sub->setObjectName("pnlSubHeader");
    TQtTheme::SetTag(sub, prSubHeader);
    auto* subLayout = new QHBoxLayout(sub);
    subLayout->setContentsMargins(0, 2, 0, 2);
    subHeader_ = new QLabel(sub);
    subHeader_->setObjectName("lblSubHeader");
    subLayout->addWidget(subHeader_);
    layout->addWidget(sub);

    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_, 1);
    auto* typePage = new QWidget(pages_);
    auto* typeLayout = new QVBoxLayout(typePage);
    formats_ = new QListWidget(typePage);
    formats_->setObjectName("lstFormats");
    for (const TReportFormat* format : TReportFormats::Offered()) {
        auto* entry = new QListWidgetItem(QString::fromUtf8(format->listText), formats_);
        // Each entry keeps the format's name under UserRole; Format reads it back.
        entry->setData(Qt::UserRole, QString::fromUtf8(format->name));
    }
    // Row 0 is selected so Format has an entry from the start.
    formats_->setCurrentRow(0);
    typeLayout->addWidget(formats_);
    pages_->addWidget(typePage);

    auto* dataPage = new QWidget(pages_);
    auto* dataLayout = new QVBoxLayout(dataPage);
    current_ = new QCheckBox("Current", dataPage);
    current_->setObjectName("chkCurrent");
    current_->setChecked(true);
    baseline_ = new QCheckBox("Baseline", dataPage);
    baseline_->setObjectName("chkBaseline");
    baseline_->setChecked(true);
    // The Baseline box shows only when the item's baseline data is loaded; while hidden it does
    // not count toward the Data page's choice.
    baseline_->setVisible(item != nullptr && item->baselineLoaded);
    dataLayout->addWidget(current_);
    dataLayout->addWidget(baseline_);
    dataLayout->addStretch(1);
    pages_->addWidget(dataPage);
    for (QCheckBox* box : {current_, baseline_}) {
        connect(box, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    }

    auto* destinationPage = new QWidget(pages_);
    auto* destinationLayout = new QVBoxLayout(destinationPage);
    auto* fileRow = new QHBoxLayout();
    fileName_ = new QLineEdit(destinationPage);
    fileName_->setObjectName("edtFileName");
    fileName_->setReadOnly(true);
    auto* browse = new QPushButton("Browse...", destinationPage);
    browse->setObjectName("btnBrowse");
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(browse);
    destinationLayout->addLayout(fileRow);
    openFile_ = new QCheckBox("Open generated file", destinationPage);
    openFile_->setObjectName("chkOpen");
    openFile_->setChecked(true);
    email_ = new QCheckBox("Attach to email", destinationPage);
    email_->setObjectName("chkEmail");
    destinationLayout->addWidget(openFile_);
    destinationLayout->addWidget(email_);
    destinationLayout->addStretch(1);
    pages_->addWidget(destinationPage);

    QFrame* bar = TDialogParts::CommandBar(this);
    help_ = TDialogParts::Button(bar, "Help", false,
                                 [] { TLaunchManager::OpenHelp(THelpTopics::kExport); });
    // Right end, left to right: < Previous, Next >, Finish, Cancel.
    cancel_ = TDialogParts::Button(bar, "Cancel", true, [this] { reject(); });
    finish_ = TDialogParts::Button(bar, "Finish", true, [this] { Finish(); });
    next_ = TDialogParts::Button(bar, "Next >", true, [this] { Next(); });
    previous_ = TDialogParts::Button(bar, "< Previous", true, [this] { Previous(); });
    layout->addWidget(bar);
    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(header_);
    // ShowPage runs after the buttons exist, since UpdateButtons uses them.
    ShowPage(pgFileType);
    setFixedSize(420, 300);
}

TfrmExportWizard::TPage TfrmExportWizard::Page() const {
    return static_cast<TPage>(pages_->currentIndex());
}

QString TfrmExportWizard::Header() const {
    return header_->text();
}

std::string TfrmExportWizard::Format() const {
    const QListWidgetItem* entry = formats_->currentItem();
    // With no current entry, e.g. an empty format list, the text format is used.
    return entry != nullptr ? entry->data(Qt::UserRole).toString().toStdString()
                            : std::string(TReportFormats::kText);
}

QString TfrmExportWizard::SubHeader() const {
    return subHeader_->text();
}

void TfrmExportWizard::ShowPage(TPage page) {
    pages_->setCurrentIndex(page);
    subHeader_->setText(kSubHeaders[page]);
    if (page == pgDestination) {
        // The save dialog's filter and extension follow the format; the name starts anew.
        fileName_->setText(Text(TReportRuns::ExportWizardFileName(model_, id_, Format())));
        // The regenerated name did not come from the save dialog, so browsed_ is cleared for
        // MayReplace.
        browsed_ = false;
    }
    UpdateButtons();
}

void TfrmExportWizard::UpdateButtons() {
    const TPage page = Page();
    // isVisibleTo ignores a Baseline box hidden for lack of loaded baseline data; e.g. with it
    // hidden and Current unchecked, Next stays disabled on the Data page.
    const bool dataChosen =
        current_->isChecked() || (baseline_->isVisibleTo(this) && baseline_->isChecked());
    previous_->Action()->setEnabled(page != pgFileType);
    next_->Action()->setEnabled(page != pgDestination && (page != pgData || dataChosen));
    finish_->Action()->setEnabled(page == pgDestination);
}

void TfrmExportWizard::Next() {
    // Next, Previous and Finish are public, so each rechecks its button's enabled state to keep
    // the same page rules when called directly.
    if (!next_->Action()->isEnabled()) {
        return;
    }
    // File Type leads to Data only when there is a Data page, otherwise straight to Destination;
    // Data leads to Destination.
    ShowPage(Page() == pgFileType && hasDataPage_ ? pgData : pgDestination);
}

void TfrmExportWizard::Previous() {
    if (!previous_->Action()->isEnabled()) {
        return;
    }
    // Destination goes back to Data when there is one, else to File Type; Data goes back to File
    // Type.
    ShowPage(Page() == pgDestination && hasDataPage_ ? pgData : pgFileType);
}

void TfrmExportWizard::Browse() {
    const TReportFormat& format = TReportFormats::Named(Format());
    const std::filesystem::path current = TFilePaths::ToPath(fileName_->text().toStdString());
    // The dialog opens in the shown name's folder with its file name preselected; the filter is
    // the part of the format's filter before the bar, and the default suffix drops the extension's
    // first character.
    QFileDialog dialog(this, "Save As", Text(TFilePaths::ToText(current.parent_path())),
                       QString::fromUtf8(format.filter.substr(0, format.filter.find('|'))));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromUtf8(format.extension.substr(1)));
    dialog.selectFile(Text(TFilePaths::ToText(current.filename())));
    // Cancelling leaves the name and browsed_ unchanged.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        fileName_->setText(dialog.selectedFiles().front());
        browsed_ = true;
    }
}

void TfrmExportWizard::Finish() {
    if (!finish_->Action()->isEnabled()) {
        return;
    }
    // The replace question comes before the progress window; the answer holds for Finish.
    const std::string file = fileName_->text().toStdString();
    // MayReplace gets the name and whether the save dialog chose it; false keeps the wizard open
    // on the Destination page.
    if (!TReportRuns::MayReplace(file, browsed_)) {
        return;
    }
    TExportWizardChoices choices;
    choices.item = id_;
    choices.format = Format();
    // Without a Data page both kinds of data are included, whatever the unseen boxes hold.
    choices.includeCurrent = !hasDataPage_ || current_->isChecked();
    choices.includeBaseline = !hasDataPage_ || baseline_->isChecked();
    choices.fileName = file;
    choices.chosenWithBrowse = true;
    choices.openFile = openFile_->isChecked();
    choices.email = email_->isChecked();
    // Any result other than BackToDialog closes the dialog, including the initial Aborted if the
    // run leaves it unchanged.
    TWizardResult result = TWizardResult::Aborted;
    TfrmProgress::Run(this, true, [&](TProgress& progress) {
        result = TReportRuns::FinishExportWizard(model_, choices, &progress);
    });
    if (result != TWizardResult::BackToDialog) {
        accept();
    }
}

void TfrmExportWizard::keyPressEvent(QKeyEvent* event) {
    // F1 runs the Help button's command, as clicking it would.
    if (event->key() == Qt::Key_F1) {
        help_->Action()->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmExportWizard::ShowExportWizard(TMainModel& model, std::int32_t id, QWidget* parent) {
    try {
        const TItem* item = model.Catalogue().FindById(id);
        // Loading current data runs before the wizard is built, since the constructor builds the
        // export set from the model.
        if (item != nullptr && !item->currentLoaded) {
            TfrmProgress::Run(parent, true,
                              [&](TProgress& progress) { model.RefreshItem(id, &progress); });
        }
        TfrmExportWizard wizard(model, id, parent);
        wizard.exec();
    } catch (...) {
        // Any exception from loading, building or running the wizard goes to the shared handler
        // instead of leaving this call.
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
