#pragma once

#include "app/custom_items.h"

#include <QDialog>

#include <array>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace driftscope {

// The custom item wizard: the type, the name, then the folder, registry key or INI file of
// the new item. It only creates: Finish runs the checks of the chosen kind and stores the
// definition.
class TfrmCustomItem final : public QDialog {
    Q_OBJECT

public:
    enum TPage : int { pgType = 0, pgName = 1, pgFolder = 2, pgRegistry = 3, pgIni = 4 };

    explicit TfrmCustomItem(QWidget* parent = nullptr);

    // Shows the wizard modally; the new item's name when it ended with Finish and the
    // definition was stored, else empty.
    static std::string RunCustomItemWizard(QWidget* parent);

    int PageIndex() const;
    // "Help", "Cancel", "Finish", "Next" and "Previous".
    QAction* Command(const QString& name) const;
    // What the pages hold now, as Finish stores it.
    TCustomItemDefinition Definition() const;
    // The item stored by Finish (empty before).
    const std::string& StoredName() const { return storedName_; }

    void Next();
    void Previous();
    void Finish();
    // Browse on the Folder page: the folder picker at the field's folder.
    void BrowseFolder();
    // Browse on the INI page: the file-open dialog.
    void BrowseIniFile();
    // The registry editor step: a warning, the editor until it ends, then its last key.
    void RunRegistryEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPage(int page);
    void UpdateCommands();
    void TypeChosen();
    void ContentChosen();
    void FocusField(TCustomField field);

    QStackedWidget* pages_ = nullptr;
    QLabel* title_ = nullptr;
    std::array<QRadioButton*, 3> types_{};
    QLabel* description_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* startup_ = nullptr;
    QLineEdit* folder_ = nullptr;
    std::array<QRadioButton*, 3> contents_{}; // folders and files, files only, folders only
    QCheckBox* subFolders_ = nullptr;
    QLabel* filterLabel_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QLineEdit* registryPath_ = nullptr;
    QRadioButton* keys_ = nullptr;
    QRadioButton* values_ = nullptr;
    QCheckBox* subKeys_ = nullptr;
    QLineEdit* iniFile_ = nullptr;
    QAction* help_ = nullptr;
    QAction* cancel_ = nullptr;
    QAction* finish_ = nullptr;
    QAction* next_ = nullptr;
    QAction* previous_ = nullptr;
    std::string storedName_;
};

} // namespace driftscope
