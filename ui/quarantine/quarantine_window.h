#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace driftscope {

// The quarantine window of one category (helper objects or toolbars): the quarantine files
// with check boxes, the shown file's text, Delete, Restore and Close.
class TfrmQuarantine final : public QDialog {
    Q_OBJECT

public:
    // Lists the files that begin with `prefix` ("Browser Helper Objects_").
    TfrmQuarantine(QWidget* parent, const std::string& prefix, const std::string& category);

    // Builds, fills and shows the window modally; it goes when closed.
    static void ShowQuarantine(QWidget* parent, const std::string& prefix,
                               const std::string& category);

    // Lists the category's quarantine files afresh.
    void Fill();
    QTreeWidget* List() const { return list_; }
    QLabel* ContentLabel() const { return label_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QAction* RestoreCommand() const { return restore_; }
    QAction* DeleteCommand() const { return delete_; }

private:
    void ShowEntry(QTreeWidgetItem* item);
    void ClearContent();
    void UpdateCommands();
    std::vector<std::string> CheckedNames() const;
    void Restore();
    void Delete();

    std::string prefix_;
    QTreeWidget* list_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* label_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QAction* restore_ = nullptr;
    QAction* delete_ = nullptr;
};

} // namespace driftscope
