/*
 * Builds and runs the modal custom items summary. The constructor fills three owned data tables
 * (folder, registry and INI items) from the stored definitions, binds each to a grid under its own
 * subheader, and adds a command bar with the mail button, Copy, Export... and Close. ShowSummary
 * keeps the summary's grid-layout set in force for the window's whole life, so the grids'
 * Configure and the StoreLayout calls in done both use that set. SummaryText renders the same
 * three tables as lines, which Copy and the feedback mail share.
 */
#include "ui/customitems/custom_items_window.h"

#include "app/custom_items.h"
#include "base/desktop.h"
#include "base/diagnostics.h"
#include "base/exception_handler.h"
#include "base/maker.h"
#include "base/services.h"
#include "model/data_table.h"
#include "model/table_layouts.h"
#include "ui/application/theme.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/panel_button.h"
#include "ui/wizards/export_wizard.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QLabel>

namespace driftscope {

namespace {

// The leading space belongs to the header caption; SendMail drops that first character for the
// mail heading.
constexpr const char* kCaption = " Custom Items Summary";

struct TSummaryGrid {
    const char* caption;
    const char* table;
    TSummaryKind kind;
};

// Top to bottom: folder, registry and INI items. The grids are named as in the summary's
// export set.
const std::array<TSummaryGrid, 3> kGrids{{
    {" Custom folder items:", "cdsCustomFolders", TSummaryKind::Folder},
    {" Custom registry items:", "cdsCustomRegistry", TSummaryKind::Registry},
    {" Custom ini file items:", "cdsCustomIni", TSummaryKind::Ini},
}};

} // namespace

TfrmCustomItems::TfrmCustomItems(TMainModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName("frmCustomItems");
    setModal(true);
    resize(600, 473);
    // Each table gets its kGrids name and the columns of its kind before FillSummary writes rows;
    // index 0, 1 and 2 match FillSummary's folder, registry and INI argument order.
    for (std::size_t i = 0; i < kGrids.size(); ++i) {
        tables_[i] = std::make_unique<TDataTable>(kGrids[i].table);
        TTableLayouts::DefineCustomSummaryTable(*tables_[i], kGrids[i].kind);
    }
    TCustomItems::FillSummary(*tables_[0], *tables_[1], *tables_[2]);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* header = nullptr;
    layout->addWidget(TDialogParts::Header(this, kCaption, nullptr, &header));
    for (std::size_t i = 0; i < kGrids.size(); ++i) {
        auto* caption = new QFrame(this);
        TQtTheme::SetTag(caption, prSubHeader);
        auto* row = new QHBoxLayout(caption);
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(new QLabel(kGrids[i].caption, caption));
        layout->addWidget(caption);
        // Names run dbGridCustomItems0 to dbGridCustomItems2, so the registry grid is
        // dbGridCustomItems1. A stretch of 1 for each grid shares the spare height equally among
        // the three.
        grids_[i] = new TDataGrid(QString("dbGridCustomItems%1").arg(i), gtNeutral, this);
        grids_[i]->SetShowsIcons(true);
        grids_[i]->SetTable(tables_[i].get());
        grids_[i]->Configure("", TGridLayouts::GridLayoutSet());
        layout->addWidget(grids_[i], 1);
    }

    QFrame* bar = TDialogParts::CommandBar(this);
    // MailButton puts its label at index 0 of the bar's layout, so mail sits at the left end while
    // the three commands go right.
    TDialogParts::MailButton(bar, "   e-mail:", [this] { SendMail(); });
    // Close, Export..., then Copy, from the right end inwards.
    TDialogParts::Button(bar, "Close", true, [this] { accept(); });
    TDialogParts::Button(bar, "Export...", true, [this] { Export(); });
    TDialogParts::Button(bar, "Copy", true, [this] { Copy(); });
    layout->addWidget(bar);
    TQtTheme::ApplyTheme(this);
    TDialogParts::HeaderFont(header);
}

// The grids are child widgets, freed only in the QDialog destructor, after tables_ is already
// destroyed; without this detach the grids would briefly point at freed tables.
TfrmCustomItems::~TfrmCustomItems() {
    // The grids let go of the tables before the tables go.
    for (TDataGrid* grid : grids_) {
        grid->SetTable(nullptr);
    }
}

// Close (accept), Escape and closing the window all end here through done, so the layouts are
// stored on every way out.
void TfrmCustomItems::done(int result) {
    // The layouts go into the set in use, which is still the summary's.
    for (TDataGrid* grid : grids_) {
        grid->StoreLayout();
    }
    QDialog::done(result);
}

void TfrmCustomItems::ShowSummary(TMainModel& model, QWidget* parent) {
    // The scope is declared before the try, so it outlives the window and is still in force during
    // done; a throw from building or running the window goes to the handler instead of
    // propagating.
    TGridLayoutSetScope set(kLayoutSet);
    try {
        TfrmCustomItems window(model, parent);
        window.exec();
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

// Reads the window's three tables as filled at construction, not the stored definitions again.
std::string TfrmCustomItems::SummaryText() const {
    std::vector<std::string> lines;
    TCustomItems::SummaryText(*tables_[0], *tables_[1], *tables_[2], lines);
    return TDiagnostics::JoinLines(lines);
}

void TfrmCustomItems::Copy() {
    try {
        QApplication::clipboard()->setText(QString::fromStdString(SummaryText()));
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

void TfrmCustomItems::Export() {
    // The wizard's set: the header block, then the three grids with their headings.
    TfrmExportWizard::ShowExportWizard(model_, -1, this);
}

void TfrmCustomItems::SendMail() {
    try {
        // Feedback to the maker with the summary in it.
        std::vector<std::string> lines{TDiagnostics::Heading(std::string(kCaption).substr(1)),
                                       SummaryText(), ""};
        // The body runs: heading, summary, blank line, application information, blank line, system
        // information, then the comments section; the subject is the services title plus
        // ":FEEDBACK".
        TDiagnostics::AppendApplicationInformation(lines);
        lines.emplace_back();
        TDiagnostics::AppendSystemInformation(lines);
        TDiagnostics::AppendCommentsSection(lines);
        TDesktop::SendMail(Services().title + ":FEEDBACK", TDiagnostics::JoinLines(lines), {},
                           TMaker::kSupportAddress);
    } catch (...) {
        TExceptionHandler::HandleCurrent();
    }
}

} // namespace driftscope
