#pragma once

#include "app/wizard_runs.h"
#include "base/options.h"

#include <QDialog>
#include <QWidget>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace driftscope {

class TItemManager;
class TPanelButton;

// The base of the option pages a run places into the selection wizard. The wizard asks
// `ValidateOptions` before it closes after OK (and any other closing but Cancel).
class TframeBaseWizard : public QWidget {
    Q_OBJECT

public:
    explicit TframeBaseWizard(QWidget* parent = nullptr) : QWidget(parent) {}
    virtual bool ValidateOptions() { return true; }
};

// The one dialog in which the user ticks the general and custom items of a multi-item run.
// The ticks are the items' `selected` flags: OK writes them back, Cancel clears them all and
// the close box leaves them as they were.
class TfrmSelectionWizard final : public QDialog {
    Q_OBJECT

public:
    // The page, when given, goes into the options area; the caller keeps owning it.
    TfrmSelectionWizard(TItemManager& catalogue, TWizardKind kind, TframeBaseWizard* page,
                        QWidget* parent = nullptr);
    ~TfrmSelectionWizard() override;
    TfrmSelectionWizard(const TfrmSelectionWizard&) = delete;
    TfrmSelectionWizard& operator=(const TfrmSelectionWizard&) = delete;

    QTreeWidget* GeneralList() const { return lists_[0]; }
    QTreeWidget* CustomList() const { return lists_[1]; }
    QString Header() const;
    QString SubHeader() const;
    TPanelButton* OkButton() const { return ok_; }
    TPanelButton* CancelButton() const { return cancel_; }
    TPanelButton* HelpButton() const { return help_; }
    // Select All and Invert Selection of the pop-up menu on one list.
    void SelectAll(QTreeWidget* list);
    void InvertSelection(QTreeWidget* list);
    void Ok();
    void Cancel();

    // Shows the dialog modally; the result is in the items' `selected` flags.
    static void RunSelectionWizard(TItemManager& catalogue, TWizardKind kind,
                                   TframeBaseWizard* page, QWidget* parent);

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidget* NewList(const QString& title, TColor fontColor);
    void RowChanged(QTreeWidgetItem* row);
    void UpdateOk();
    void ShowMenu(QTreeWidget* list, const QPoint& at);

    TItemManager& catalogue_;
    TWizardKind kind_;
    TframeBaseWizard* page_;
    QLabel* header_ = nullptr;
    QLabel* subHeader_ = nullptr;
    QTreeWidget* lists_[2] = {nullptr, nullptr};
    TPanelButton* ok_ = nullptr;
    TPanelButton* cancel_ = nullptr;
    TPanelButton* help_ = nullptr;
    bool cancelling_ = false;
};

} // namespace driftscope
